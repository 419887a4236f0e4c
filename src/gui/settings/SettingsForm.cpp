#include "gui/settings/SettingsForm.h"
#include "gui/settings/LanguageList.h"
#include "gui/settings/MediaSettingsBox.h"

#include "gui/widgets/Skin.h"
#include "core/app/AppCore.h"
#include "core/operations/SettingsActions.h"
#include "core/engine/EngineOptions.h"
#include "core/settings/SettingsManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>
#include <stdexcept>

namespace {

// A number box reads as 0 when it is empty; its validator lets only digits in.
int NumberBoxValue(const QSpinBox *box)
{
    return box->cleanText().trimmed().isEmpty() ? 0 : box->value();
}

QSpinBox *NumberBox(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(110);
    return box;
}

// A page that scrolls when the dialog is smaller than the page (a small screen).
QScrollArea *Scrollable(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setObjectName(page->objectName().isEmpty() ? QStringLiteral("PageScroll") : page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    page->setAutoFillBackground(false);
    area->setWidget(page);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

QLabel *FieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TSettingsForm::TSettingsForm(TAppCore &Core, QWidget *parent)
    : QDialog(parent), FCore(Core), FActions(std::make_unique<TSettingsActions>(Core))
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(tr("Settings"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(Scrollable(CreateGeneralPage()), tr("General"));
    PageControl->addTab(Scrollable(CreateFormatPage()), tr("Format Preferences"));
    PageControl->addTab(Scrollable(CreateDownloadsPage()), tr("Downloads"));
    PageControl->addTab(Scrollable(CreateAccountPage()), tr("Account"));
    PageControl->addTab(Scrollable(MediaSettings->FilesPage), tr("Files"));
    PageControl->addTab(Scrollable(CreateProgramPage()), tr("Program"));
    PageControl->setCurrentIndex(0);

    ResetBtn = new QPushButton(tr("Reset"), this);
    ResetBtn->setObjectName(QStringLiteral("ResetBtn"));
    SaveBtn = new QPushButton(tr("Save"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(tr("Close"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton *b : {ResetBtn, SaveBtn, CancelBtn}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ResetBtn);
    buttons->addStretch(1);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    connect(SaveBtn, &QPushButton::clicked, this, &TSettingsForm::SaveBtnClick);
    connect(ResetBtn, &QPushButton::clicked, this, &TSettingsForm::ResetBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSettingsForm::CancelBtnClick);
    connect(AsscBtn, &QPushButton::clicked, this, &TSettingsForm::AsscBtnClick);
    // "activated" comes only from the user, so selecting from code keeps the look.
    connect(SkinList, &QComboBox::activated, this, &TSettingsForm::SkinListChange);
    connect(UserPassBtn, &QCheckBox::clicked, this, &TSettingsForm::UserPassBtnClick);
    connect(MoveSelectedFormatUpBtn, &QPushButton::clicked, this, &TSettingsForm::MoveSelectedFormatUpBtnClick);
    connect(MoveSelectedFormatDownBtn, &QPushButton::clicked, this, &TSettingsForm::MoveSelectedFormatDownBtnClick);
    connect(OutputFolderBrowseBtn, &QToolButton::clicked, this, &TSettingsForm::BrowseOutputFolder);
    connect(CookiesFileBrowseBtn, &QToolButton::clicked, this, &TSettingsForm::BrowseCookiesFile);
    connect(CookiesSourceList, &QComboBox::currentIndexChanged, this, &TSettingsForm::CookiesSourceChange);

    // FormCreate: ranges and the known languages.
    CpuEdit->setRange(1, TSettingsActions::MaxProcessCount());
    SpeedLimitEdit->setRange(0, std::numeric_limits<int>::max());
    for (const TLangCode &lang : FCore.KnownLangCodes)
        PreferedLangList->addItem(lang.Name);
    PreferedLangList->setCurrentIndex(-1);

    FitScreen(screen() ? screen()->availableGeometry() : QRect(0, 0, DesignWidth, DesignHeight));
}

void TSettingsForm::FitScreen(const QRect &Available)
{
    // The designed size, or less on a small screen, where the pages scroll.
    setFixedSize(qMin(DesignWidth, Available.width()), qMin(DesignHeight, Available.height()));
}

TSettingsForm::~TSettingsForm() = default;

QWidget *TSettingsForm::CreateGeneralPage()
{
    auto *page = new QWidget;
    CheckUpdateBtn = new QCheckBox(tr("Check program updates at start"), page);
    CheckUpdateBtn->setObjectName(QStringLiteral("CheckUpdateBtn"));
    CheckBackendBtn = new QCheckBox(tr("Check download engine updates at start"), page);
    CheckBackendBtn->setObjectName(QStringLiteral("CheckBackendBtn"));
    RestoreSessionBtn = new QCheckBox(tr("Keep the list between runs"), page);
    RestoreSessionBtn->setObjectName(QStringLiteral("RestoreSessionBtn"));
    RestoreSessionBtn->setToolTip(
        tr("Save the videos and their choices when the program closes and bring them back at the next start"));
    AsscBtn = new QPushButton(tr("Associate Project File Types"), page);
    AsscBtn->setObjectName(QStringLiteral("AsscBtn"));
    AsscBtn->setAutoDefault(false);
    // Room on both sides of the caption, whatever padding the look gives buttons.
    AsscBtn->setMinimumWidth(AsscBtn->fontMetrics().horizontalAdvance(AsscBtn->text()) + 40);
    SkinList = new QComboBox(page);
    SkinList->setObjectName(QStringLiteral("SkinList"));
    SkinList->addItems({tr("Light"), tr("Dark")});
    SkinList->setMinimumWidth(160);

    EngineChannelList = new QComboBox(page);
    EngineChannelList->setObjectName(QStringLiteral("EngineChannelList"));
    EngineChannelList->addItems({tr("Stable"), tr("Nightly")});
    EngineChannelList->setMinimumWidth(160);
    EngineChannelList->setToolTip(tr("Nightly builds follow site changes within a day."));
    KeepEngineVersionBtn = new QCheckBox(tr("Keep this engine version (no automatic update)"), page);
    KeepEngineVersionBtn->setObjectName(QStringLiteral("KeepEngineVersionBtn"));
    ExtraEngineArgsEdit = new QLineEdit(page);
    ExtraEngineArgsEdit->setObjectName(QStringLiteral("ExtraEngineArgsEdit"));
    ExtraEngineArgsEdit->setPlaceholderText(QStringLiteral("--extractor-args \"youtube:player_client=default\""));
    ExtraEngineArgsEdit->setToolTip(
        tr("Added to every run of the download engine, for site workarounds. Double quotes group words."));

    LanguageList = TLanguageList::Create(page, FCore.ExeFolder());

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(LanguageList);
    languageRow->addStretch(1);
    form->addRow(FieldLabel(tr("Language:"), page), languageRow);
    auto *skinRow = new QHBoxLayout;
    skinRow->addWidget(SkinList);
    skinRow->addStretch(1);
    auto *channelRow = new QHBoxLayout;
    channelRow->addWidget(EngineChannelList);
    channelRow->addStretch(1);
    form->addRow(FieldLabel(tr("Skin:"), page), skinRow);
    form->addRow(FieldLabel(tr("yt-dlp channel:"), page), channelRow);
    form->addRow(FieldLabel(tr("Extra engine arguments:"), page), ExtraEngineArgsEdit);
    auto *assocRow = new QHBoxLayout;
    assocRow->addWidget(AsscBtn);
    assocRow->addStretch(1);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(CheckUpdateBtn);
    layout->addWidget(CheckBackendBtn);
    layout->addWidget(KeepEngineVersionBtn);
    layout->addWidget(RestoreSessionBtn);
    layout->addLayout(assocRow);
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

QWidget *TSettingsForm::CreateFormatPage()
{
    auto *page = new QWidget;
    ShowImageBtn = new QCheckBox(tr("Show preview image"), page);
    ShowImageBtn->setObjectName(QStringLiteral("ShowImageBtn"));
    PlaylistFoldersBtn = new QCheckBox(tr("Put a playlist's videos in a folder of its own, numbered"), page);
    PlaylistFoldersBtn->setObjectName(QStringLiteral("PlaylistFoldersBtn"));
    PreferedLangList = new QComboBox(page);
    PreferedLangList->setObjectName(QStringLiteral("PreferedLangList"));
    PreferedLangList->setMinimumWidth(200);
    PreferedLangList->setMaxVisibleItems(20);
    PreferedFormatList = new QListWidget(page);
    PreferedFormatList->setObjectName(QStringLiteral("PreferedFormatList"));
    PreferedFormatList->setSelectionMode(QAbstractItemView::SingleSelection);
    MoveSelectedFormatUpBtn = new QPushButton(tr("Up"), page);
    MoveSelectedFormatUpBtn->setObjectName(QStringLiteral("MoveSelectedFormatUpBtn"));
    MoveSelectedFormatDownBtn = new QPushButton(tr("Down"), page);
    MoveSelectedFormatDownBtn->setObjectName(QStringLiteral("MoveSelectedFormatDownBtn"));
    for (QPushButton *b : {MoveSelectedFormatUpBtn, MoveSelectedFormatDownBtn})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    grid->addWidget(ShowImageBtn, 0, 0, 1, 3);
    grid->addWidget(FieldLabel(tr("Preferred Subtitle Language:"), page), 1, 0);
    grid->addWidget(PreferedLangList, 1, 1, Qt::AlignLeft);
    grid->addWidget(FieldLabel(tr("Preferred format order:"), page), 2, 0, Qt::AlignTop);
    grid->addWidget(PreferedFormatList, 2, 1);
    auto *moveButtons = new QVBoxLayout;
    moveButtons->addWidget(MoveSelectedFormatUpBtn);
    moveButtons->addWidget(MoveSelectedFormatDownBtn);
    moveButtons->addStretch(1);
    grid->addLayout(moveButtons, 2, 2);
    grid->addWidget(PlaylistFoldersBtn, 3, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TSettingsForm::CreateDownloadsPage()
{
    auto *page = new QWidget;
    CpuEdit = NumberBox(page, "CpuEdit", 1, 4);
    OutputFolderEdit = new QLineEdit(page);
    OutputFolderEdit->setObjectName(QStringLiteral("OutputFolderEdit"));
    OutputFolderEdit->setMaxLength(255);
    OutputFolderBrowseBtn = new QToolButton(page);
    OutputFolderBrowseBtn->setObjectName(QStringLiteral("OutputFolderBrowseBtn"));
    OutputFolderBrowseBtn->setText(QStringLiteral("..."));
    OutputFolderBrowseBtn->setToolTip(tr("Choose a folder"));
    SpeedLimitEdit = NumberBox(page, "SpeedLimitEdit", 0, std::numeric_limits<int>::max());
    OverwriteList = new QComboBox(page);
    OverwriteList->setObjectName(QStringLiteral("OverwriteList"));
    OverwriteList->addItems(
        {tr("Overwrite"), tr("Add index to file name"), tr("Skip download")});
    ProxyEdit = new QLineEdit(page);
    ProxyEdit->setObjectName(QStringLiteral("ProxyEdit"));
    const QString proxyForm = QStringLiteral("http://user:password@proxy.example.com:8080");
    ProxyEdit->setPlaceholderText(proxyForm);
    ProxyEdit->setToolTip(proxyForm);
    DownloadEngineList = new QComboBox(page);
    DownloadEngineList->setObjectName(QStringLiteral("DownloadEngineList"));
    DownloadEngineList->addItems({tr("youtube-dl (Default)"), QStringLiteral("yt-dlp")});
    UseOnlineCacheBtn = new QCheckBox(tr("Use online video info cache"), page);
    UseOnlineCacheBtn->setObjectName(QStringLiteral("UseOnlineCacheBtn"));

    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(4);
    folderRow->addWidget(OutputFolderEdit, 1);
    folderRow->addWidget(OutputFolderBrowseBtn);
    auto *speedRow = new QHBoxLayout;
    speedRow->setSpacing(8);
    speedRow->addWidget(SpeedLimitEdit);
    speedRow->addWidget(FieldLabel(tr("(KB per second, 0 = no limit)"), page));
    speedRow->addStretch(1);
    auto *cpuRow = new QHBoxLayout;
    cpuRow->addWidget(CpuEdit);
    cpuRow->addStretch(1);
    auto *overwriteRow = new QHBoxLayout;
    overwriteRow->addWidget(OverwriteList);
    overwriteRow->addStretch(1);
    auto *engineRow = new QHBoxLayout;
    engineRow->addWidget(DownloadEngineList);
    engineRow->addStretch(1);
    OverwriteList->setMinimumWidth(200);
    DownloadEngineList->setMinimumWidth(200);

    auto *form = new QFormLayout(page);
    form->setContentsMargins(16, 16, 16, 16);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(FieldLabel(tr("Parallel Download Count:"), page), cpuRow);
    form->addRow(FieldLabel(tr("Output Folder:"), page), folderRow);
    form->addRow(FieldLabel(tr("Download Speed Limit:"), page), speedRow);
    form->addRow(FieldLabel(tr("Overwrite option:"), page), overwriteRow);
    form->addRow(FieldLabel(tr("Proxy:"), page), ProxyEdit);
    form->addRow(FieldLabel(tr("Download engine:"), page), engineRow);
    form->addRow(UseOnlineCacheBtn);
    MediaSettings = new TMediaSettingsBox(form, page);
    return page;
}

void TSettingsForm::showEvent(QShowEvent *event)
{
    // The file is read again every time the dialog opens.
    if (!event->spontaneous()) {
        FActions->Load();
        ShowSettings();
    }
    QDialog::showEvent(event);
}

void TSettingsForm::ShowSettings()
{
    const TSettings &s = FCore.SettingsManager->Settings();
    OutputFolderEdit->setText(s.OutputFolderPath);
    CheckUpdateBtn->setChecked(s.CheckUpdateAtStart);
    CheckBackendBtn->setChecked(s.CheckBackendAtStart);
    CpuEdit->setValue(s.ProcessCount);
    ShowImageBtn->setChecked(s.ShowImage);
    PlaylistFoldersBtn->setChecked(s.PlaylistFolders);
    OverwriteList->setCurrentIndex(s.Overwrite >= 0 && s.Overwrite < OverwriteList->count() ? s.Overwrite : -1);
    SpeedLimitEdit->setValue(s.SpeedLimit);
    UserPassBtn->setChecked(s.UseUserName);
    UserEdit->setText(s.UserName);
    PasswordEdit->setText(s.Password);
    Label10->setText(FCore.SettingsManager->KeyringAvailable()
                         ? tr("The password is kept in the desktop's keyring, not in the settings file.")
                         : tr("No keyring answers: the password is kept in memory only, until the program "
                                          "ends, and asked for when it is needed again."));
    UserPassBtnClick();
    ProxyEdit->setText(s.Proxy);
    SkinList->setCurrentIndex(s.SkinIndex >= 0 && s.SkinIndex < SkinList->count() ? s.SkinIndex : -1);
    UseOnlineCacheBtn->setChecked(s.UseOnlineCache);
    // Without a cache address there is nothing to use.
    const bool cacheConfigured = !s.Services.VideoInfoCacheUrl.trimmed().isEmpty();
    UseOnlineCacheBtn->setEnabled(cacheConfigured);
    UseOnlineCacheBtn->setToolTip(cacheConfigured ? QString()
                                                  : tr("No video info cache address is configured"));
    RestoreSessionBtn->setChecked(s.RestoreSession);
    WatchClipboardBtn->setChecked(s.WatchClipboard);
    EnginePathEdit->setText(s.EnginePath);
    NotifyBatchEndBtn->setChecked(s.NotifyBatchEnd);
    NotifyFailureBtn->setChecked(s.NotifyFailure);
    NotifySubscriptionBtn->setChecked(s.NotifySubscription);
    // The program's update check asks the maker's site; without its address it is off.
    const bool siteConfigured = !s.Services.MakerSiteUrl.trimmed().isEmpty();
    CheckUpdateBtn->setEnabled(siteConfigured);
    if (!siteConfigured)
        CheckUpdateBtn->setChecked(false); // a check that cannot run is not shown as on
    CheckUpdateBtn->setToolTip(siteConfigured ? QString()
                                              : tr("No web site address is configured to check for updates"));
    DownloadEngineList->setCurrentIndex(s.UseYoutubeDl ? 0 : 1);
    EngineChannelList->setCurrentIndex(s.EngineChannel == 1 ? 1 : 0);
    KeepEngineVersionBtn->setChecked(s.KeepEngineVersion);
    ImpersonateBtn->setChecked(s.Impersonate);
    // Offered where the engine knows the option; "Check engines" tells whether its build can.
    const bool canImpersonate = !s.UseYoutubeDl && EngineKnowsImpersonation(FCore.EngineFacts.YtDlpVersion);
    ImpersonateBtn->setEnabled(canImpersonate || s.Impersonate);
    ImpersonateBtn->setToolTip(canImpersonate
                                   ? tr("Needs an engine build with an impersonation library; Help > \"Check "
                                                    "engines\" says whether yours has one.")
                                   : tr("This engine cannot pass for a browser: yt-dlp 2024.03.10 or later "
                                                    "is needed, in a build that brings impersonation."));
    ExtraEngineArgsEdit->setText(s.ExtraEngineArgs);
    LanguageList->setCurrentIndex(qMax(0, LanguageList->findData(s.Language)));
    SitePacingEdit->setText(s.SitePacing);
    AutoRetriesEdit->setValue(s.AutoRetries);
    CookiesSourceList->setCurrentIndex(s.CookiesSource >= csNone && s.CookiesSource <= csFile ? s.CookiesSource : 0);
    const qsizetype browser = CookieBrowsers().indexOf(s.CookiesBrowser);
    CookiesBrowserList->setCurrentIndex(browser >= 0 ? int(browser) : 0);
    CookiesProfileEdit->setText(s.CookiesBrowserProfile);
    CookiesFileEdit->setText(s.CookiesFile);
    CookiesSourceChange();
    for (int i = 0; i < FCore.KnownLangCodes.size(); ++i) {
        if (FCore.KnownLangCodes.at(i).Code == s.PreferedSubLang) {
            PreferedLangList->setCurrentIndex(i);
            break;
        }
    }
    MediaSettings->Show(s);
    PopulateFormatList();
    if (PreferedFormatList->count() > 0 && PreferedFormatList->currentRow() < 0)
        PreferedFormatList->setCurrentRow(0);
}

void TSettingsForm::PopulateFormatList()
{
    PreferedFormatList->clear();
    PreferedFormatList->addItems(FActions->FormatTexts());
}

bool TSettingsForm::TrySave(const std::function<void()> &save)
{
    try {
        save();
        return true;
    } catch (const std::exception &e) {
        // A settings file that cannot be written must not end the program; the user
        // sees why and the dialog keeps the choices.
        if (Prompts.Error)
            Prompts.Error(this, tr("Error"), QString::fromStdString(e.what()));
        return false;
    }
}

void TSettingsForm::SaveBtnClick()
{
    TSettings s = FCore.SettingsManager->Settings();
    s.OutputFolderPath = OutputFolderEdit->text();
    // A switched-off box keeps the stored choice for when the address comes back.
    if (CheckUpdateBtn->isEnabled())
        s.CheckUpdateAtStart = CheckUpdateBtn->isChecked();
    s.CheckBackendAtStart = CheckBackendBtn->isChecked();
    // No language selected (the stored code is not a known one): keep the stored code.
    const int lang = PreferedLangList->currentIndex();
    if (lang >= 0 && lang < FCore.KnownLangCodes.size())
        s.PreferedSubLang = FCore.KnownLangCodes.at(lang).Code;
    s.ProcessCount = NumberBoxValue(CpuEdit);
    s.Overwrite = OverwriteList->currentIndex();
    s.ShowImage = ShowImageBtn->isChecked();
    s.PlaylistFolders = PlaylistFoldersBtn->isChecked();
    s.SpeedLimit = NumberBoxValue(SpeedLimitEdit);
    s.UseUserName = UserPassBtn->isChecked();
    s.UserName = UserEdit->text();
    s.Password = PasswordEdit->text();
    s.Proxy = ProxyEdit->text();
    s.UseYoutubeDl = DownloadEngineList->currentIndex() == 0;
    s.SkinIndex = SkinList->currentIndex();
    s.UseOnlineCache = UseOnlineCacheBtn->isChecked();
    s.RestoreSession = RestoreSessionBtn->isChecked();
    s.WatchClipboard = WatchClipboardBtn->isChecked();
    s.EnginePath = EnginePathEdit->text().trimmed();
    s.NotifyBatchEnd = NotifyBatchEndBtn->isChecked();
    s.NotifyFailure = NotifyFailureBtn->isChecked();
    s.NotifySubscription = NotifySubscriptionBtn->isChecked();
    s.EngineChannel = EngineChannelList->currentIndex() == 1 ? 1 : 0;
    s.KeepEngineVersion = KeepEngineVersionBtn->isChecked();
    s.Impersonate = ImpersonateBtn->isChecked();
    s.ExtraEngineArgs = ExtraEngineArgsEdit->text().trimmed();
    s.Language = LanguageList->currentData().toString();
    s.SitePacing = SitePacingEdit->text().trimmed();
    s.AutoRetries = NumberBoxValue(AutoRetriesEdit);
    s.CookiesSource = qMax(0, CookiesSourceList->currentIndex());
    s.CookiesBrowser = CookieBrowsers().value(CookiesBrowserList->currentIndex());
    s.CookiesBrowserProfile = CookiesProfileEdit->text().trimmed();
    s.CookiesFile = CookiesFileEdit->text().trimmed();
    MediaSettings->Save(s);
    if (TrySave([&] { FActions->Save(s); }))
        accept();
}

void TSettingsForm::ResetBtnClick()
{
    if (!Prompts.Confirm || !Prompts.Confirm(this, tr("Reset all settings to defaults?")))
        return;
    TrySave([&] { FActions->ResetToDefaults(); });
    ShowSettings();
}

void TSettingsForm::CancelBtnClick()
{
    reject();
}

void TSettingsForm::AsscBtnClick()
{
    FActions->AssociateProjectFiles();
}

void TSettingsForm::SkinListChange(int index)
{
    TSkin::Apply(index == 0 ? 0 : 1);
}

void TSettingsForm::UserPassBtnClick()
{
    const bool on = UserPassBtn->isChecked();
    UserEdit->setEnabled(on);
    PasswordEdit->setEnabled(on);
}

void TSettingsForm::CookiesSourceChange()
{
    const int source = CookiesSourceList->currentIndex();
    CookiesBrowserList->setEnabled(source == csBrowser);
    CookiesProfileEdit->setEnabled(source == csBrowser);
    CookiesFileEdit->setEnabled(source == csFile);
    CookiesFileBrowseBtn->setEnabled(source == csFile);
}

void TSettingsForm::BrowseCookiesFile()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Cookies file"), CookiesFileEdit->text(),
                                                      tr("Cookies files (*.txt);;All files (*)"));
    if (!file.isEmpty())
        CookiesFileEdit->setText(file);
}

void TSettingsForm::MoveSelectedFormatUpBtnClick()
{
    const int i = PreferedFormatList->currentRow();
    const int selectAfter = FActions->MoveFormatUp(i);
    if (selectAfter < 0)
        return;
    PopulateFormatList();
    PreferedFormatList->setCurrentRow(selectAfter);
}

void TSettingsForm::MoveSelectedFormatDownBtnClick()
{
    const int i = PreferedFormatList->currentRow();
    const int selectAfter = FActions->MoveFormatDown(i);
    if (selectAfter < 0)
        return;
    PopulateFormatList();
    PreferedFormatList->setCurrentRow(selectAfter);
}

void TSettingsForm::BrowseOutputFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Output Folder"), OutputFolderEdit->text());
    if (!folder.isEmpty())
        OutputFolderEdit->setText(folder);
}
