#pragma once
#include "gui/window/DialogPrompts.h"

#include <QDialog>
#include <QRect>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TAppCore;
class TMediaSettingsBox;
class TSettingsActions;

// The settings dialog: every user setting, the order of the catalogue's formats, the
// look and the project file association. Created per use and shown modally; settings.ini
// is written only by Save and Reset, while Up and Down write the catalogue at once.
class TSettingsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSettingsForm(TAppCore &Core, QWidget *parent = nullptr);
    ~TSettingsForm() override;

    // Message boxes; tests replace them.
    TDialogPrompts Prompts = TDialogPrompts::Standard();

    // Settings to controls / catalogue to the format list.
    void ShowSettings();
    // Sizes the dialog for a screen's free area: the designed size, or smaller with
    // scrolling pages.
    void FitScreen(const QRect &Available);
    static constexpr int DesignWidth = 615;
    static constexpr int DesignHeight = 417;
    void PopulateFormatList();

    // The buttons' handlers (public so the window and tests can drive them).
    void SaveBtnClick();
    void ResetBtnClick();
    void CancelBtnClick();
    void AsscBtnClick();
    void SkinListChange(int index);
    void UserPassBtnClick();
    // Enables the cookie controls that belong to the chosen source.
    void CookiesSourceChange();
    void MoveSelectedFormatUpBtnClick();
    void MoveSelectedFormatDownBtnClick();

    QTabWidget *PageControl = nullptr;
    // General
    QCheckBox *CheckUpdateBtn = nullptr;
    QCheckBox *CheckBackendBtn = nullptr;
    QCheckBox *RestoreSessionBtn = nullptr;
    QCheckBox *WatchClipboardBtn = nullptr;
    QLineEdit *EnginePathEdit = nullptr;
    QToolButton *EnginePathBrowseBtn = nullptr;
    QCheckBox *NotifyBatchEndBtn = nullptr;
    QCheckBox *NotifyFailureBtn = nullptr;
    QCheckBox *NotifySubscriptionBtn = nullptr;
    QPushButton *AsscBtn = nullptr;
    QComboBox *SkinList = nullptr;
    QComboBox *EngineChannelList = nullptr;
    QCheckBox *KeepEngineVersionBtn = nullptr;
    QCheckBox *ImpersonateBtn = nullptr;
    QLineEdit *ExtraEngineArgsEdit = nullptr;
    QComboBox *LanguageList = nullptr; // "" (the system's) and the shipped languages, as item data
    QLineEdit *SitePacingEdit = nullptr;
    QSpinBox *AutoRetriesEdit = nullptr;
    // Format Preferences
    QCheckBox *ShowImageBtn = nullptr;
    QCheckBox *PlaylistFoldersBtn = nullptr;
    QComboBox *PreferedLangList = nullptr;
    QListWidget *PreferedFormatList = nullptr;
    QPushButton *MoveSelectedFormatUpBtn = nullptr;
    QPushButton *MoveSelectedFormatDownBtn = nullptr;
    // Downloads
    QSpinBox *CpuEdit = nullptr;
    QLineEdit *OutputFolderEdit = nullptr;
    QToolButton *OutputFolderBrowseBtn = nullptr;
    QSpinBox *SpeedLimitEdit = nullptr;
    QComboBox *OverwriteList = nullptr;
    QLineEdit *ProxyEdit = nullptr;
    QComboBox *DownloadEngineList = nullptr;
    QCheckBox *UseOnlineCacheBtn = nullptr;
    TMediaSettingsBox *MediaSettings = nullptr; // name, cuts, metadata, chapters, subtitle file
    // Account
    QCheckBox *UserPassBtn = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QLabel *Label10 = nullptr;
    QComboBox *CookiesSourceList = nullptr;
    QComboBox *CookiesBrowserList = nullptr;
    QLineEdit *CookiesProfileEdit = nullptr;
    QLineEdit *CookiesFileEdit = nullptr;
    QToolButton *CookiesFileBrowseBtn = nullptr;
    // Bottom row
    QPushButton *ResetBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *CreateGeneralPage();
    QWidget *CreateFormatPage();
    // The engine program, the clipboard and the desktop notices.
    QWidget *CreateProgramPage();
    QWidget *CreateDownloadsPage();
    QWidget *CreateAccountPage();
    void BrowseOutputFolder();
    void BrowseCookiesFile();
    // Writes the settings file; a failure is shown and reported as false.
    bool TrySave(const std::function<void()> &save);

    TAppCore &FCore;
    std::unique_ptr<TSettingsActions> FActions;
};
