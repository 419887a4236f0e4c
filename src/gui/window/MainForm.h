#pragma once
#include "core/operations/AppOperations.h"
#include "core/app/AppView.h"
#include "core/collections/SubscriptionStore.h"
#include "core/util/Task.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QKeyEvent;
class QMessageBox;
class QMenu;
class QAction;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TAppCore;
class TKeepAwake;
class TClipboardBar;
class TAboutForm;
class TBatchAddForm;
class TEncodingSelectionForm;
class TFormatSelectionForm;
class TLogForm;
class TProgressForm;
class TSubtitleSelectionForm;
class TUpdateForm;
class TFeedbackForm;
class THistoryForm;
class TSubscriptionsForm;
class TVideoListModel;
class TVideoRowState;
class TVideoListView;
class TVideoRowController;
class TVideoRowDelegate;
class TProgramUpdate;
class TEngineUpdate;
class TFeedbackController;
class TListStore;

// The windows the main window works with; created once at start, never recreated.
struct TMainFormWindows
{
    TProgressForm *Progress = nullptr;
    TLogForm *Log = nullptr;
    TBatchAddForm *BatchAdd = nullptr;
    TAboutForm *About = nullptr;
    TUpdateForm *Update = nullptr;
    TFormatSelectionForm *FormatSelection = nullptr;
    TSubtitleSelectionForm *SubtitleSelection = nullptr;
    TEncodingSelectionForm *EncodingSelection = nullptr;
    TFeedbackForm *Feedback = nullptr;
};

// The main window. It owns the application's core and shows it: toolbar, menus,
// the list of rows, the status bar. Every command is forwarded to the core's classes.
class TMainForm : public QMainWindow, public IAppView
{
    Q_OBJECT
public:
    // exeFolder: the program folder (empty: the executable's folder). The creation
    // sequence of the core runs here; a fatal folder problem is shown and ends the run.
    explicit TMainForm(const QString &exeFolder = QString());
    ~TMainForm() override;

    TAppCore &Core() const { return *FCore; }
    TVideoAdder &Adder() const { return *FOps->Adder; }
    TProjectController &Project() const { return *FOps->Project; }
    TDownloadsController &Downloads() const { return *FOps->Downloads; }
    bool IsInitialized() const { return FInitialized; }
    void SetWindows(const TMainFormWindows &windows);
    const TMainFormWindows &Windows() const { return FWindows; }
    TFormatSelectionForm *FormatSelectionForm() const { return FWindows.FormatSelection; }
    TSubtitleSelectionForm *SubtitleSelectionForm() const { return FWindows.SubtitleSelection; }
    TEncodingSelectionForm *EncodingSelectionForm() const { return FWindows.EncodingSelection; }

    // IAppView
    void ShowProgressWindow(bool show, const QString &text = QString(), bool abortEnabled = true,
                            bool marquee = false) override;
    void SetProgressBar(int position, int max) override;
    void SetProgressText(const QString &text) override;
    void SetProgressBarStyle(bool marquee) override;
    bool IsProgressWindowVisible() const override;
    bool ShowsProgressOnScreen() const override { return IsProgressWindowVisible(); }
    void ShowError(const QString &text) override;
    bool Confirm(const QString &text, const QString &caption = tr("Confirm")) override;
    void ShowInfo(const QString &caption, const QString &text) override;
    void ShowLogWindow() override;
    void ShowNote(const QString &text) override;
    void ScrollToItem(int itemIndex) override;
    void LockUIForBatch() override;
    void UnlockUIAfterBatch() override;

    // The list of rows: the model over the core's items, the view, its painter and what
    // the rows' buttons do.
    TVideoListModel &RowModel() const { return *FRowModel; }
    TVideoRowDelegate &RowDelegate() const { return *FRowDelegate; }
    TVideoRowController &RowController() const { return *FRowController; }

    // Commands of the menus and the toolbar.
    void PasteLinkClick();
    void PastePlaylistClick();
    void SubscribePastedClick();
    void AddSingleLinkClick();
    void AddPlaylistClick();
    void AddBatchClick();
    void ImportFromTextClick();
    void ExportToTextClick();
    void ImportProjectClick();
    void ExportProjectClick();
    void ClearListClick();
    void SettingsClick();
    void LogsClick();
    void OutputFolderClick();
    void DonateClick();
    void UpdateEngineClick();
    void RollBackEngineClick();
    void CheckEnginesClick();
    void SendFeedbackClick();
    void ChangeLogClick();
    void AboutClick();
    void DownloadAllBtnClick();
    void StopAllBtnClick();
    void PauseAllBtnClick();
    void ResumeAllBtnClick();
    void RetryFailedClick();
    // The download history and the subscriptions (windows made on first use).
    void HistoryClick();
    void SubscriptionsClick();
    void CheckSubscriptionsClick();
    THistoryForm *HistoryForm();
    TSubscriptionsForm *SubscriptionsForm();
    // Rows show again whether their video is in the history (after it changed).
    void RefreshDownloadedBefore();
    // Follows a playlist link: asks whether today's entries come at the next check.
    void SubscribeLink(const QString &link);
    // Follows a playlist whose entries of today the user has seen (the picker).
    void SubscribeListed(const QString &link, const TPlaylistEntryList &entries);
    TTask<void> Subscribe(TSubscription subscription, bool fromNow);
    // Shows a row's choices (then) once its details, still being learned, are known.
    TTask<void> ChoicesAfterDetails(TVideoItemPtr item, std::function<void()> then);
    // A second start handed over its parameters.
    void SecondStartParams(const QStringList &args);
    // The links among parameters (a web link, "morvane://add?url=...") become rows at once;
    // gives the number of parameters that were links.
    int AddHandedLinks(const QStringList &args);
    // The clipboard changed: its new links are offered in the bar (the setting allowing).
    void ClipboardChanged();
    // Ctrl+F: the search box over the list; rows whose title or link lack its text hide.
    void ShowSearch();
    void ApplySearch();
    // Escape and Down in the search box; true when the key was taken.
    bool SearchKey(QKeyEvent *event);
    QLineEdit *SearchEdit = nullptr;
    // The open dialog of "Import": the chosen project file, empty when cancelled.
    // Replaceable, so the command can be driven without a file dialog.
    std::function<QString()> AskProjectFileToImport;
    // The links of the batch window.
    void AddLinksInBatch(const QStringList &lines);
    // A link dropped on the list; then one of the drop menu's choices.
    void LinkDropped(const QString &text, const QPoint &globalPos);
    void DropChoice(bool asSingleVideo);

    // Quitting: the number of downloads running now, and the clean end that closing the
    // window performs after the user agreed: every engine tree is stopped, and once they
    // have ended (QuitWaitMs at most, the window still shown and painted meanwhile) the
    // list is kept for the next start, the temporary folder emptied and the window closes.
    // True when the end is complete now; false when the window closes itself later.
    int RunningDownloads() const;
    bool ShutDown();
    // The downloads are being stopped for a close that follows.
    bool IsClosing() const { return FClosing; }
    // A stop signal or the desktop's session end: the same clean end as closing the window,
    // without questions, then the program ends.
    void EndSession();
    int QuitWaitMs = 10000;
    // The file that keeps the list between runs (app-data folder), written as the list
    // changes; the list as a project file of older versions, read once and removed.
    QString SessionFile() const;
    QString OldSessionFile() const;
    // Brings back the list of the last run (the setting allowing) and keeps it from then on.
    void RestoreLastSession();
    // The store that keeps the list; null before the window is first shown.
    TListStore *KeptList() const { return FKeptList.get(); }

    // Commands whose web service has no address are switched off, with the reason in their tooltip.
    void ApplyServiceAvailability();

    // The text of the last desktop notice (a batch's end); the tray shows it when there is one.
    QString LastNotice() const { return FLastNotice; }
    // New videos of a subscription came with a check: a notice, the setting allowing.
    void NotifySubscriptionEntries(const QString &name, int count);
    // The tray icon's text while a batch runs.
    QString TrayText() const { return FTrayText; }

    // Status panel 1 from the rows' states and speeds.
    void UpdateActiveDownloadsStatus();
    QString StatusPanel0() const;
    QString StatusPanel1() const;

    // Widgets tests and the windows reach by name.
    QToolButton *PasteBtn = nullptr;
    QToolButton *AddLinkBtn = nullptr;
    QToolButton *DownloadAllBtn = nullptr;
    QToolButton *StopAllBtn = nullptr;
    QToolButton *PauseAllBtn = nullptr;
    QToolButton *ResumeAllBtn = nullptr;
    QToolButton *SettingsBtn = nullptr;
    QToolButton *DonateBtn = nullptr;
    QToolButton *OpenOutputFolderBtn = nullptr;
    TVideoListView *VideoList = nullptr;
    TClipboardBar *ClipboardBar = nullptr;
    QMenu *LinksMenu = nullptr;
    QMenu *EditMenu = nullptr;
    QMenu *HelpMenu = nullptr;
    QMenu *AddLinkMenu = nullptr;
    QMenu *DropMenu = nullptr;
    QAction *ClearListAction = nullptr;
    QAction *DonateAction = nullptr;
    QAction *UpdateEngineAction = nullptr;
    QAction *RollBackEngineAction = nullptr;
    QAction *FeedbackAction = nullptr;
    QSystemTrayIcon *TrayIcon = nullptr;
    QTimer *ActiveDownloadsUITimer = nullptr;
    QTimer *UpdateProgramCheckDelayTimer = nullptr;
    QTimer *UpdateBackendCheckDelayTimer = nullptr;
    QTimer *DragAndDropDelayTimer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateMenus();
    void CreateToolBar(QWidget *parent, QVBoxLayout *layout);
    void CreateVideoList(QWidget *parent, QVBoxLayout *layout);
    void CreateClipboardBar(QWidget *parent, QVBoxLayout *layout);
    void CreateSearchBar(QWidget *parent, QVBoxLayout *layout);
    QWidget *FSearchBar = nullptr;
    // Signals of the list for the search and the notices, once the list is made.
    void WireReach();
    // Where a new row's picture comes from, as the settings say now.
    void DecorateRow(TVideoRowState &row);
    void UpdateTray();
    // "Roll back" is on only when a previous version of the engine is kept.
    void UpdateRollBackAction();
    // The status bar's note of the last batch goes when a new batch starts or one is stopped.
    void ClearBatchSummary();
    // allowed: the user's switch for this kind of notice (the text is kept either way).
    void Notify(const QString &title, const QString &text, bool allowed = true);
    void RowFailed(const TVideoItem *item);
    QList<std::weak_ptr<TVideoItem>> FFailedRows;
    void RestorePlacement();
    void SavePlacement();
    QString PlacementFile() const;
    void UpdateProgramCheckTick();
    void UpdateBackendCheckTick();
    void DragAndDropTick();
    bool ProgressOrWaitBusy() const;
    void StartProgramUpdateCheck();
    // userAsked: the menu command, whose failure is shown in a message.
    void StartEngineUpdate(bool abortEnabled, bool userAsked = false);
    // The engine update of the window (youtube-dl, yt-dlp, the runtime, then the project of
    // the command line), ready to run.
    TTask<void> EngineUpdateChain(bool abortEnabled, bool userAsked);
    // The kept list comes back, then an older version's list is read once.
    TTask<void> RestoreKeptList();

    // Runs a long operation of the core as a job of the window; the job goes by itself once
    // it has told its end (connect to its Finished for the result). The window's end cancels
    // the jobs still running before anything they use goes.
    template <typename T>
    TResultJob<T> *StartJob(TTask<T> task)
    {
        auto *job = new TResultJob<T>(this);
        connect(job, &TJob::Finished, job, &QObject::deleteLater);
        job->Start(std::move(task));
        return job;
    }
    TVoidJob *StartJob(TTask<void> task);

    std::unique_ptr<TAppCore> FCore;
    std::unique_ptr<TAppOperations> FOps;
    std::unique_ptr<TListStore> FKeptList;
    // Held while downloads run so the machine does not suspend under them.
    std::unique_ptr<TKeepAwake> FKeepAwake;
    bool FInitialized = false;
    bool FShownOnce = false;
    TMainFormWindows FWindows;
    TVideoListModel *FRowModel = nullptr;
    TVideoRowDelegate *FRowDelegate = nullptr;
    TVideoRowController *FRowController = nullptr;
    QLabel *FStatusPanel0 = nullptr;
    QLabel *FStatusPanel1 = nullptr;
    int FUpdateDelayCounter = 0;
    QString FDroppedUrl;
    int FDropDelayCounter = 0;
    bool FDropAsSingleVideo = true;
    // The next engine check was asked for by the user (not the one at start-up).
    bool FEngineUpdateAsked = false;
    bool FShutDown = false;
    bool FClosing = false;
    bool FEndingSession = false;
    // The rest of the clean end, once no engine runs any more.
    bool FinishShutDown();
    QList<TVideoItemPtr> FPausedAtQuit;
    QElapsedTimer FShutDownClock;
    bool FListFlushed = false;
    QString FLastNotice;
    QPointer<QMessageBox> FStopQuestion;
    QString FTrayText;
    // The objects whose tasks the window's jobs run.
    std::unique_ptr<TProgramUpdate> FProgramUpdate;
    std::unique_ptr<TEngineUpdate> FEngineUpdate;
    std::unique_ptr<TEngineUpdate> FRollBack;
    std::unique_ptr<TFeedbackController> FFeedback;
    // Last, so they go before everything they read.
    std::unique_ptr<THistoryForm> FHistoryForm;
    std::unique_ptr<TSubscriptionsForm> FSubscriptionsForm;
    // The playlist link being added (paste, the add box, a drop), for the picker's "Subscribe".
    QString FPlaylistLink;
};
