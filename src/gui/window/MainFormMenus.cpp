// The main window's toolbar, menus and the commands behind them.
#include "gui/window/MainForm.h"

#include "gui/dialogs/AboutForm.h"
#include "gui/dialogs/BatchAddForm.h"
#include "gui/dialogs/EngineCheckForm.h"
#include "gui/log/FeedbackForm.h"
#include "gui/history/HistoryForm.h"
#include "gui/widgets/Icons.h"
#include "gui/log/LogForm.h"
#include "gui/window/MessageBoxes.h"
#include "gui/settings/SettingsForm.h"
#include "gui/subscriptions/SubscriptionsForm.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadHistory.h"
#include "core/update/EngineUpdate.h"
#include "core/feedback/FeedbackController.h"
#include "core/project/ProjectController.h"
#include "core/collections/SubscriptionCheck.h"
#include "core/util/Methods.h"
#include "core/adding/VideoAdder.h"
#include "core/settings/SettingsManager.h"

#include <QCoreApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Builds one captioned button for CreateToolBar. The width passed in is a minimum: with a caption
// 70 pixels wide the text needs 70 + 14 = 84, so a width of 60 becomes 84 while 92 stays 92. The
// parent owns the button, so nobody deletes it by hand.
QToolButton *MakeToolButton(QWidget *parent, const QString &name, const QString &caption, int image, int width)
{
    auto *btn = new QToolButton(parent);
    btn->setObjectName(name);
    btn->setText(caption);
    btn->setIcon(TIcons::Toolbar(image));
    btn->setIconSize(QSize(24, 24));
    btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btn->setAutoRaise(true);
    btn->setCursor(Qt::PointingHandCursor);
    // Keep the caption whole even with a wider font than the design's.
    const int textWidth = btn->fontMetrics().horizontalAdvance(caption) + 14;
    // The height fits the bar exactly: CreateToolBar fixes it at 60 and its row keeps margins of 3
    // above and below, which leaves 54. Change the three numbers together.
    btn->setFixedSize(qMax(width, textWidth), 54);
    return btn;
}
// The add-link box, wide enough for a long link.
// With subscribe set, the dialog also offers "Subscribe", which sets it to true.
QString AskLink(QWidget *parent, const QString &title, bool *subscribe = nullptr)
{
    // Cancel and an accepted empty field both return an empty string, so a caller cannot tell them
    // apart. A caller that passes subscribe has to look at the flag as well as the text.
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AddLinkDialog"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(QCoreApplication::translate("TMainFormMenus", "Enter link here:"));
    dialog.setInputMode(QInputDialog::TextInput);
    // Room for about 80 letters, but at least 560 pixels: an "x" of 8 pixels gives 640, one of 6
    // gives 480 and so 560.
    const int wide = qMax(560, dialog.fontMetrics().horizontalAdvance(QLatin1Char('x')) * 80);
    dialog.resize(wide, dialog.sizeHint().height());
    if (subscribe) {
        *subscribe = false;
        // QInputDialog creates its button box only when its layout is first needed. The sizeHint()
        // call above has forced that, so the box can be found here; without that call the search
        // would come back empty and the extra button would be missing.
        if (auto *box = dialog.findChild<QDialogButtonBox *>()) {
            QPushButton *button = box->addButton(QCoreApplication::translate("TMainFormMenus", "Subscribe"), QDialogButtonBox::ActionRole);
            button->setObjectName(QStringLiteral("SubscribeBtn"));
            button->setToolTip(QCoreApplication::translate("TMainFormMenus", "Follow this playlist: \"Check subscriptions\" downloads its new entries"));
            // A button with ActionRole does not close the dialog by itself, hence the accept().
            // Capturing the local dialog and the caller's pointer works because exec() below
            // blocks until the dialog is closed, and the connection ends with the dialog.
            QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, subscribe] {
                *subscribe = true;
                dialog.accept();
            });
        }
    }
    // OK and Subscribe both end as Accepted and return the text untrimmed; only the flag tells
    // them apart.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}
} // namespace

// Appends the button strip and a separator line to the layout and fills the button members.
// LockUIForBatch, UnlockUIAfterBatch and ApplyServiceAvailability use those members directly, so
// this has to run before any of them.
void TMainForm::CreateToolBar(QWidget *parent, QVBoxLayout *layout)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("TopToolBar"));
    bar->setFixedHeight(60);
    bar->setFrameShape(QFrame::NoFrame);
    PasteBtn = MakeToolButton(bar, QStringLiteral("PasteBtn"), tr("Paste Link"), TIcons::tiPaste, 60);
    AddLinkBtn = MakeToolButton(bar, QStringLiteral("AddLinkBtn"), tr("Add Link"), TIcons::tiAddLink, 60);
    OpenOutputFolderBtn = MakeToolButton(bar, QStringLiteral("OpenOutputFolderBtn"), tr("Download Folder"),
                                         TIcons::tiFolder, 92);
    DonateBtn = MakeToolButton(bar, QStringLiteral("DonateBtn"), tr("Donate"), TIcons::tiDonate, 60);
    SettingsBtn = MakeToolButton(bar, QStringLiteral("SettingsBtn"), tr("Settings"), TIcons::tiSettings, 60);
    DownloadAllBtn = MakeToolButton(bar, QStringLiteral("DownloadAllBtn"), tr("Download All"),
                                    TIcons::tiDownloadAll, 80);
    StopAllBtn = MakeToolButton(bar, QStringLiteral("StopAllBtn"), tr("Stop All"), TIcons::tiStopAll, 80);
    // Download All and Stop All take turns in the same corner: LockUIForBatch shows this one and
    // hides the other, UnlockUIAfterBatch swaps them back. The window starts in the state without
    // a batch.
    StopAllBtn->hide();
    PauseAllBtn = MakeToolButton(bar, QStringLiteral("PauseAllBtn"), tr("Pause All"), TIcons::tiPauseAll, 70);
    ResumeAllBtn =
        MakeToolButton(bar, QStringLiteral("ResumeAllBtn"), tr("Resume All"), TIcons::tiResumeAll, 70);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(2);
    row->addWidget(PasteBtn);
    row->addWidget(AddLinkBtn);
    // The stretch takes the spare width, which keeps the two adding buttons at the left edge and
    // pushes the others to the right.
    row->addStretch(1);
    row->addWidget(OpenOutputFolderBtn);
    row->addWidget(DonateBtn);
    row->addWidget(SettingsBtn);
    row->addWidget(PauseAllBtn);
    row->addWidget(ResumeAllBtn);
    row->addWidget(DownloadAllBtn);
    row->addWidget(StopAllBtn);
    layout->addWidget(bar);

    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    // The menu belongs to the window and is built once; a click on Add Link only pops it up. Its
    // entries lead to the same slots as those in the Links menu, so a change to a slot shows in
    // both places.
    AddLinkMenu = new QMenu(this);
    AddLinkMenu->setObjectName(QStringLiteral("AddLinkMenu"));
    AddLinkMenu->addAction(tr("Add Single Link"), this, &TMainForm::AddSingleLinkClick);
    AddLinkMenu->addAction(tr("Add Playlist / User"), this, &TMainForm::AddPlaylistClick);
    AddLinkMenu->addAction(tr("Add Links in Batch"), this, &TMainForm::AddBatchClick);
    AddLinkMenu->addAction(tr("Paste Playlist"), this, &TMainForm::PastePlaylistClick);
    AddLinkMenu->addAction(tr("Subscribe to Pasted Playlist"), this, &TMainForm::SubscribePastedClick);

    connect(PasteBtn, &QToolButton::clicked, this, &TMainForm::PasteLinkClick);
    connect(AddLinkBtn, &QToolButton::clicked, this, [this] {
        // The point (0, height) is the button's lower left corner, turned into screen coordinates
        // because popup() expects those. popup() returns at once, unlike exec(), and the chosen
        // action calls its slot later.
        AddLinkMenu->popup(AddLinkBtn->mapToGlobal(QPoint(0, AddLinkBtn->height())));
    });
    connect(DownloadAllBtn, &QToolButton::clicked, this, &TMainForm::DownloadAllBtnClick);
    connect(StopAllBtn, &QToolButton::clicked, this, &TMainForm::StopAllBtnClick);
    connect(PauseAllBtn, &QToolButton::clicked, this, &TMainForm::PauseAllBtnClick);
    connect(ResumeAllBtn, &QToolButton::clicked, this, &TMainForm::ResumeAllBtnClick);
    connect(SettingsBtn, &QToolButton::clicked, this, &TMainForm::SettingsClick);
    connect(DonateBtn, &QToolButton::clicked, this, &TMainForm::DonateClick);
    connect(OpenOutputFolderBtn, &QToolButton::clicked, this, &TMainForm::OutputFolderClick);
}

// Builds the menu bar and keeps pointers to the actions that are switched on and off later.
// ApplyServiceAvailability and the batch lock use them directly, so the menus must exist before
// either runs. The object names are fixed strings, so they stay the same when tr() changes the
// captions.
void TMainForm::CreateMenus()
{
    LinksMenu = menuBar()->addMenu(tr("&Links"));
    LinksMenu->setObjectName(QStringLiteral("LinksMenu"));
    QAction *a = LinksMenu->addAction(tr("&Paste Link"), this, &TMainForm::PasteLinkClick);
    a->setObjectName(QStringLiteral("PasteLinkAction"));
    // The shortcuts in these menus keep Qt's default window context: they work while the main
    // window is the active one, not from a separate top-level window.
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    a = LinksMenu->addAction(tr("Paste Pla&ylist"), this, &TMainForm::PastePlaylistClick);
    a->setObjectName(QStringLiteral("PastePlaylistAction"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    a = LinksMenu->addAction(tr("Subscribe to Pasted Playlist"), this, &TMainForm::SubscribePastedClick);
    a->setObjectName(QStringLiteral("SubscribePastedAction"));
    QMenu *add = LinksMenu->addMenu(tr("&Add"));
    add->setObjectName(QStringLiteral("AddMenu"));
    add->addAction(tr("Add &Single Link"), this, &TMainForm::AddSingleLinkClick);
    add->addAction(tr("Add &Playlist / User"), this, &TMainForm::AddPlaylistClick);
    add->addAction(tr("Add Links in &Batch"), this, &TMainForm::AddBatchClick);
    LinksMenu->addSeparator();
    LinksMenu->addAction(tr("Import from &text"), this, &TMainForm::ImportFromTextClick);
    LinksMenu->addAction(tr("Export t&o text"), this, &TMainForm::ExportToTextClick);
    LinksMenu->addSeparator();
    a = LinksMenu->addAction(tr("&Import"), this, &TMainForm::ImportProjectClick);
    a->setObjectName(QStringLiteral("ImportProjectAction"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    a = LinksMenu->addAction(tr("&Export"), this, &TMainForm::ExportProjectClick);
    a->setObjectName(QStringLiteral("ExportProjectAction"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    LinksMenu->addSeparator();
    // Exit takes the same way as closing the window by its title bar, so a close event handler
    // gets its say here too.
    a = LinksMenu->addAction(tr("E&xit"), this, &QWidget::close);
    a->setObjectName(QStringLiteral("ExitAction"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    EditMenu = menuBar()->addMenu(tr("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    a = EditMenu->addAction(tr("&Clear List"), this, &TMainForm::ClearListClick);
    a->setObjectName(QStringLiteral("ClearListAction"));
    // Kept in a member because LockUIForBatch disables it while a batch runs. A disabled action
    // also ignores its shortcut, so Shift+Delete cannot clear the list under running downloads
    // either.
    ClearListAction = a;
    a->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    a = EditMenu->addAction(tr("&Retry failed"), this, &TMainForm::RetryFailedClick);
    a->setObjectName(QStringLiteral("RetryFailedAction"));
    a = EditMenu->addAction(tr("&Find in List"), this, &TMainForm::ShowSearch);
    a->setObjectName(QStringLiteral("FindAction"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    EditMenu->addAction(tr("&Settings"), this, &TMainForm::SettingsClick);
    EditMenu->addAction(tr("&Logs"), this, &TMainForm::LogsClick);
    EditMenu->addAction(tr("&Output Folder"), this, &TMainForm::OutputFolderClick);
    EditMenu->addSeparator();
    a = EditMenu->addAction(tr("&History"), this, &TMainForm::HistoryClick);
    a->setObjectName(QStringLiteral("HistoryAction"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    a = EditMenu->addAction(tr("Su&bscriptions"), this, &TMainForm::SubscriptionsClick);
    a->setObjectName(QStringLiteral("SubscriptionsAction"));
    a = EditMenu->addAction(tr("Check s&ubscriptions"), this, &TMainForm::CheckSubscriptionsClick);
    a->setObjectName(QStringLiteral("CheckSubscriptionsAction"));

    HelpMenu = menuBar()->addMenu(tr("&Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    // Switched-off commands say why in their tooltip.
    HelpMenu->setToolTipsVisible(true);
    DonateAction = HelpMenu->addAction(tr("&Donate"), this, &TMainForm::DonateClick);
    DonateAction->setObjectName(QStringLiteral("DonateAction"));
    UpdateEngineAction = HelpMenu->addAction(tr("&Update download engine"), this, &TMainForm::UpdateEngineClick);
    UpdateEngineAction->setObjectName(QStringLiteral("UpdateEngineAction"));
    RollBackEngineAction =
        HelpMenu->addAction(tr("&Roll back download engine"), this, &TMainForm::RollBackEngineClick);
    RollBackEngineAction->setObjectName(QStringLiteral("RollBackEngineAction"));
    // The roll back action is refreshed each time the menu is about to open, in addition to the
    // refresh at the end of a batch, so its state is current when the user sees it.
    connect(HelpMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateRollBackAction);
    HelpMenu->addAction(tr("&Check engines"), this, &TMainForm::CheckEnginesClick);
    FeedbackAction = HelpMenu->addAction(tr("Send &feedback"), this, &TMainForm::SendFeedbackClick);
    FeedbackAction->setObjectName(QStringLiteral("FeedbackAction"));
    HelpMenu->addAction(tr("Change &log"), this, &TMainForm::ChangeLogClick);
    a = HelpMenu->addAction(tr("&About"), this, &TMainForm::AboutClick);
    a->setObjectName(QStringLiteral("AboutAction"));
    // The about box is the program's help: what it is, its version, where to read more.
    a->setShortcut(QKeySequence(Qt::Key_F1));
}

// Only a visible progress window holds this command back, while the playlist commands below ask
// ProgressOrWaitBusy(). The clipboard text is handed on trimmed, even when it is empty.
void TMainForm::PasteLinkClick()
{
    // The row comes at once and learns its details by itself: nothing to wait for here.
    if (IsProgressWindowVisible())
        return;
    FOps->Adder->AddLinkAsRow(QGuiApplication::clipboard()->text().trimmed());
}

void TMainForm::PastePlaylistClick()
{
    if (ProgressOrWaitBusy())
        return;
    // The link is stored before the job starts, so it is already in place when the job's first
    // steps run.
    FPlaylistLink = QGuiApplication::clipboard()->text().trimmed();
    StartJob(FOps->Adder->PastePlaylist(QGuiApplication::clipboard()->text()));
}

// An empty clipboard is passed over in silence. Any other text goes to SubscribeLink, which checks
// it and shows an error if it is no link.
void TMainForm::SubscribePastedClick()
{
    if (ProgressOrWaitBusy())
        return;
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (!text.isEmpty())
        SubscribeLink(text);
}

void TMainForm::AddSingleLinkClick()
{
    if (ProgressOrWaitBusy())
        return;
    const QString answer = AskLink(this, tr("Enter video link"));
    if (!answer.isEmpty())
        FOps->Adder->AddLinkAsRow(answer);
}

void TMainForm::AddPlaylistClick()
{
    if (ProgressOrWaitBusy())
        return;
    bool subscribe = false;
    const QString answer = AskLink(this, tr("Enter playlist / user link"), &subscribe);
    // The flag is tested before the text. Subscribe with an empty field therefore still reaches
    // SubscribeLink and its link check, while OK with an empty field does nothing.
    if (subscribe)
        SubscribeLink(answer);
    else if (!answer.isEmpty()) {
        FPlaylistLink = answer.trimmed();
        StartJob(FOps->Adder->AddPlaylistLink(answer));
    }
}

void TMainForm::AddBatchClick()
{
    // ShowOverMain() opens the entry window; the lines typed there are not available here, so
    // nothing is added by this click itself.
    if (FWindows.BatchAdd)
        FWindows.BatchAdd->ShowOverMain();
}

void TMainForm::AddLinksInBatch(const QStringList &lines)
{
    // The history window's AddLinks callback starts the same job, so links from there and from
    // here are added in the same way.
    StartJob(FOps->Adder->AddVideosInBatch(lines));
}

void TMainForm::ImportFromTextClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), tr("Text files (*.txt)"));
    if (!path.isEmpty())
        StartJob(FOps->Project->ImportFromText(path));
}

void TMainForm::ExportToTextClick()
{
    if (FCore->Rows.IsEmpty())
        return;
    // A dialog object is used because the static save function offers no default suffix. With it a
    // typed "list" is saved as "list.txt", while a name that has a suffix keeps its own.
    QFileDialog dialog(this, QString(), QString(), tr("Text Files (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FOps->Project->ExportToText(dialog.selectedFiles().first());
}

void TMainForm::ImportProjectClick()
{
    // The file question is a replaceable callback. If none is set, the path stays empty and the
    // command ends as if the user had cancelled.
    const QString path = AskProjectFileToImport ? AskProjectFileToImport() : QString();
    if (!path.isEmpty())
        StartJob(FOps->Project->ImportProject(path));
}

void TMainForm::ExportProjectClick()
{
    if (FCore->Rows.IsEmpty())
        return;
    // Same pattern as the text export, with "list" becoming "list.mrq". The difference is that
    // this export runs as a job through StartJob, while ExportToText is called directly.
    QFileDialog dialog(this, QString(), QString(), tr("Morvane Video Downloader Export Files (*.mrq)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("mrq"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        StartJob(FOps->Project->ExportProject(dialog.selectedFiles().first()));
}

void TMainForm::ClearListClick()
{
    FOps->Project->ClearList();
}

void TMainForm::SettingsClick()
{
    // A new dialog per use, modal, gone when closed.
    const QString engineBefore = FCore->SettingsManager ? FCore->SettingsManager->Settings().EnginePath : QString();
    // The dialog's result is not looked at. Whether the engine changed is found by comparing the
    // path copied before the dialog with the one in the settings afterwards, however the dialog
    // was closed.
    TSettingsForm dialog(*FCore, this);
    dialog.exec();
    ApplyServiceAvailability();
    // Another engine program: what it is and whether it runs is shown at once.
    if (FCore->SettingsManager && FCore->SettingsManager->Settings().EnginePath != engineBefore) {
        // The probe is started first because CheckEnginesClick blocks in its modal window until
        // the user closes it. If other work keeps the program busy, that window does not open, but
        // the probe has still been started.
        FCore->StartEngineProbe();
        CheckEnginesClick();
    }
}

// Brings the donate, engine update, feedback and homepage controls in line with the current
// settings, and gives a switched-off one a tooltip with the reason. It can be called again at any
// time once toolbar and menus exist. Without a settings manager the default service settings
// count.
void TMainForm::ApplyServiceAvailability()
{
    const TServiceSettings services = FCore->SettingsManager ? FCore->SettingsManager->Settings().Services : TServiceSettings();
    const bool site = !services.MakerSiteUrl.trimmed().isEmpty();
    const QString noSite = tr("No web site address is configured (MakerSiteUrl in settings.ini)");
    // A tool button and an action both have setEnabled() and setToolTip(), but share no base class
    // that declares them. The loop goes over plain QObjects and casts each one back.
    for (QObject *o : {static_cast<QObject *>(DonateBtn), static_cast<QObject *>(DonateAction)}) {
        if (auto *b = qobject_cast<QToolButton *>(o)) {
            b->setEnabled(site);
            b->setToolTip(site ? QString() : noSite);
        } else if (auto *a = qobject_cast<QAction *>(o)) {
            a->setEnabled(site);
            a->setToolTip(site ? tr("Donate") : noSite);
        }
    }
    const bool engineSource = !FCore->SettingsManager || TEngineUpdate::HasAnySource(FCore->SettingsManager->Settings());
    // The batch test matters because the settings and the about box can be opened during a batch,
    // and both lead here. Without it this call would undo the lock set by LockUIForBatch.
    // UnlockUIAfterBatch later enables the action by the same source rule.
    UpdateEngineAction->setEnabled(engineSource && !FCore->IsBatchDownloadMode);
    UpdateEngineAction->setToolTip(engineSource ? tr("Update download engine")
                                                : tr("No engine update address is configured (YtDlpLatestUrl "
                                                                 "in settings.ini)"));
    const bool feedback = !services.FeedbackUrl.trimmed().isEmpty();
    FeedbackAction->setEnabled(feedback);
    FeedbackAction->setToolTip(feedback ? tr("Send feedback")
                                        : tr("No feedback address is configured (FeedbackUrl in settings.ini)"));
    if (FWindows.About && FWindows.About->HomepageLinkLabel) {
        QLabel *homepage = FWindows.About->HomepageLinkLabel;
        homepage->setEnabled(site);
        // Without a site the label holds plain text instead of an anchor, so there is no link left
        // to click.
        homepage->setText(site ? tr("<a href=\"homepage\">Homepage</a>") : tr("Homepage"));
        homepage->setToolTip(site ? QString() : noSite);
    }
}

void TMainForm::LogsClick()
{
    if (FWindows.Log) {
        // show() does nothing for a window that is already visible. Hiding it first makes the
        // window appear anew even if it was open behind others.
        FWindows.Log->hide();
        FWindows.Log->show();
        FWindows.Log->raise();
    }
}

void TMainForm::OutputFolderClick()
{
    if (!FCore->SettingsManager)
        return;
    const QString folder = FCore->SettingsManager->Settings().OutputFolderPath;
    // An empty path, a folder that does not exist or a path that names a file opens nothing, and
    // no message is shown.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void TMainForm::DonateClick()
{
    // No site configured: nothing to open.
    const QString site = FCore->SettingsManager ? FCore->SettingsManager->Settings().Services.MakerSiteUrl : QString();
    if (!site.isEmpty())
        QDesktopServices::openUrl(QUrl(site + QStringLiteral("/donate")));
}

void TMainForm::UpdateEngineClick()
{
    // The click only notes the wish and starts the delay timer; the update itself is not begun
    // here. The flag is set first so that it is there when the timer fires. Another click during
    // the delay starts the wait over instead of adding a second one.
    FEngineUpdateAsked = true;
    UpdateBackendCheckDelayTimer->start();
}

void TMainForm::RollBackEngineClick()
{
    if (ProgressOrWaitBusy())
        return;
    // Without a settings manager the choice falls to yt-dlp. The same flag picks the name in the
    // question and the engine that is rolled back, so the two always agree.
    const bool youtubeDl = FCore->SettingsManager && FCore->SettingsManager->Settings().UseYoutubeDl;
    const QString name = youtubeDl ? QStringLiteral("youtube-dl") : QStringLiteral("yt-dlp");
    if (!Confirm(tr("Put the previous version of %1 back in place?").arg(name)))
        return;
    // An update that began while the question was open keeps the engine's files to itself.
    if (ProgressOrWaitBusy())
        return;
    // Held in a member because the job goes on after this method has returned; a local object
    // would be destroyed while the job still uses it. The assignment also destroys the object of
    // the previous roll back.
    FRollBack = std::make_unique<TEngineUpdate>(*FCore);
    TResultJob<bool> *job = StartJob(FRollBack->RollBack(youtubeDl ? TManagedEngine::YoutubeDl : TManagedEngine::YTDlp));
    // A job without a result and one that returned false are both treated as failure and open the
    // log. On success the newest log entry serves as the message, so RollBack must leave its
    // closing message as the last entry, and the log must not be empty.
    connect(job, &TJob::Finished, this, [this, job] {
        if (!job->HasResult() || !job->Result())
            ShowLogWindow();
        else
            ShowInfo(tr("Roll back download engine"), FCore->Logs().constLast().Msg);
    });
}

void TMainForm::CheckEnginesClick()
{
    if (ProgressOrWaitBusy())
        return;
    // A new window per use, modal, gone when closed (like the settings).
    TEngineCheckForm dialog(*FCore, this);
    dialog.exec();
}

void TMainForm::SendFeedbackClick()
{
    // The window is checked before packing, so no log files are packed when there is nowhere to
    // show them.
    if (!FWindows.Feedback || ProgressOrWaitBusy())
        return;
    // A member for the same reason as FRollBack: the controller has to outlive this method while
    // its job packs the files.
    FFeedback = std::make_unique<TFeedbackController>(*FCore);
    TResultJob<QString> *job = StartJob(FFeedback->PackLogFiles());
    // The window is tested again since time has passed while the job ran. If packing gave no
    // result, the window still opens, with an empty string in place of the result.
    connect(job, &TJob::Finished, this, [this, job] {
        if (FWindows.Feedback)
            FWindows.Feedback->ShowFor(job->HasResult() ? job->Result() : QString());
    });
}

void TMainForm::ChangeLogClick()
{
    // The text is looked for beside the program; if it is not there, the command does nothing.
    const QString path = QDir(FCore->ExeFolder()).filePath(QStringLiteral("changelog.txt"));
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TMainForm::AboutClick()
{
    // Run before the window is shown, so its homepage link matches the settings as they are now.
    ApplyServiceAvailability();
    if (FWindows.About)
        FWindows.About->ShowOverMain();
}

// ---------------------------------------------------------------- history and subscriptions

THistoryForm *TMainForm::HistoryForm()
{
    // Created on first use and then kept, so later calls return the same window. This object owns
    // it: callers must not delete the returned pointer, and the callbacks may capture this because
    // the form does not outlive its owner.
    if (!FHistoryForm) {
        FHistoryForm = std::make_unique<THistoryForm>(*FCore);
        FHistoryForm->SetMainWindow(this);
        FHistoryForm->AddLinks = [this](const QStringList &links) { StartJob(FOps->Adder->AddVideosInBatch(links)); };
        FHistoryForm->HistoryChanged = [this] { RefreshDownloadedBefore(); };
    }
    return FHistoryForm.get();
}

TSubscriptionsForm *TMainForm::SubscriptionsForm()
{
    if (!FSubscriptionsForm) {
        FSubscriptionsForm = std::make_unique<TSubscriptionsForm>(*FCore, *FOps);
        FSubscriptionsForm->SetMainWindow(this);
        // A count of 0 ends silently in NotifySubscriptionEntries; 3 gives the text "3 new videos
        // of your subscriptions", if the settings allow the notice.
        FSubscriptionsForm->CheckDownloaded = [this](int downloaded) {
            NotifySubscriptionEntries(tr("your subscriptions"), downloaded);
        };
        // A change made here also affects the marks in the main list and an open history window.
        // The member is tested instead of calling HistoryForm(), which would create the window
        // just to reload it.
        FSubscriptionsForm->HistoryChanged = [this] {
            RefreshDownloadedBefore();
            if (FHistoryForm && FHistoryForm->isVisible())
                FHistoryForm->Reload();
        };
    }
    return FSubscriptionsForm.get();
}

void TMainForm::HistoryClick()
{
    THistoryForm *form = HistoryForm();
    // show() alone would leave an already open window behind the others, so it is also raised and
    // given the focus.
    form->show();
    form->raise();
    form->activateWindow();
}

void TMainForm::SubscriptionsClick()
{
    TSubscriptionsForm *form = SubscriptionsForm();
    form->show();
    form->raise();
    form->activateWindow();
}

void TMainForm::CheckSubscriptionsClick()
{
    // This call has to come first: it creates FSubscriptionsForm on first use, and the lines below
    // use that pointer directly.
    SubscriptionsClick();
    if (FSubscriptionsForm->List()->model()->rowCount() == 0) {
        TMessageBoxes::Info(this, QCoreApplication::translate("TMessageBoxes", "Subscriptions"),
                            QCoreApplication::translate("TMessageBoxes", "No subscriptions yet: \"Subscribe to Pasted Playlist\", \"Subscribe\" in the "
                                           "playlist dialogs or in the drop menu follows a playlist."));
        return;
    }
    FSubscriptionsForm->CheckSubscriptions();
}

// Works out the "downloaded before" mark again after the history has changed. Finished rows and
// rows being downloaded are skipped, so their state text is left alone.
void TMainForm::RefreshDownloadedBefore()
{
    for (const TVideoItemPtr &item : FCore->Rows) {
        if (item->IsDone() || item->State() == tdsDownloading)
            continue;
        // The old mark is remembered and cleared before MarkRow looks at the history again. If a
        // marked row's entry was deleted, the mark stays invalid and its text goes back to "Idle".
        // A row that keeps its mark, or never had one, is not touched by that last step. A row may
        // have no view yet, hence the View() test.
        const bool was = item->DownloadedBefore.isValid();
        item->DownloadedBefore = QDateTime();
        DownloadHistory::MarkRow(*FCore, *item);
        if (was && !item->DownloadedBefore.isValid() && item->View())
            item->View()->UpdateState(tr("Idle"));
    }
}

// Both the pasted link and the Subscribe button of the playlist dialog end up here. The link is
// checked before the question, so a wrong one gets an error straight away.
void TMainForm::SubscribeLink(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (!IsValidLink(trimmed)) {
        ShowError(TVideoAdder::NotALinkMessage(link));
        return;
    }
    const bool everything =
        TMessageBoxes::Confirm(this,
                               QCoreApplication::translate("TMessageBoxes", "Download the entries the playlist has today at the next check?\n"
                                              "No: only entries that come later are downloaded."),
                               QCoreApplication::translate("TMessageBoxes", "Subscribe"));
    TSubscription subscription;
    subscription.Link = trimmed;
    // The answer is turned round for the parameter fromNow: Yes, download today's entries, passes
    // false; No passes true, so only later entries count as new.
    StartJob(Subscribe(subscription, !everything));
}

// Subscribes to a playlist whose entries have already been listed. It needs no job and no progress
// window: the entries at hand supply the title and the seen links, and both are written straight
// to the store.
void TMainForm::SubscribeListed(const QString &link, const TPlaylistEntryList &entries)
{
    QString error;
    // Two causes share this exit. If the history is not open, that is the reason shown, even when
    // the link is wrong as well.
    if (!IsValidLink(link) || !FCore->History) {
        ShowError(tr("Unable to subscribe: ") + (FCore->History ? TVideoAdder::NotALinkMessage(link)
                                                                        : tr("the download history cannot be opened")));
        return;
    }
    TSubscription subscription;
    subscription.Link = link;
    // The first title that is not empty wins: "", "Mix", "Other" gives "Mix". If no entry has one,
    // the title stays empty.
    for (const TPlaylistEntry &e : entries)
        if (subscription.Title.isEmpty())
            subscription.Title = e.PlaylistTitle;
    QStringList seen;
    for (const TPlaylistEntry &e : entries)
        seen.append(e.Link);
    // What the picker listed is known: only what comes later is new.
    TSubscriptionStore store(*FCore->History);
    // The order counts: the links are marked as seen only after the subscription was added, since
    // || stops at the first failure. The error text then comes from the step that failed.
    if (!store.Add(subscription, error) || !store.MarkSeen(link, seen, error)) {
        ShowError(tr("Unable to subscribe: ") + error);
        return;
    }
    if (FSubscriptionsForm)
        FSubscriptionsForm->Reload();
}

// A coroutine that takes the subscription by value: SubscribeLink returns while the check may
// still be waiting, and a reference to its local variable would then dangle.
TTask<void> TMainForm::Subscribe(TSubscription subscription, bool fromNow)
{
    // The progress window is opened only for fromNow and closed below under the same condition.
    // Keep the two tests alike, or the window stays open or is closed without having been opened.
    if (fromNow)
        ShowProgressWindow(true, tr("Extracting playlist info"), true, true);
    // Cleared before the check begins, so that an abort requested during earlier work does not
    // count for this one.
    FCore->AbortCurrentProgress = false;
    TSubscriptionCheck check(*FCore);
    // The method is suspended here and the window keeps handling events. The check object lives in
    // the coroutine's frame, so it survives the wait.
    const TSubscriptionCheck::TOutcome outcome = co_await check.Subscribe(subscription, fromNow);
    if (fromNow)
        ShowProgressWindow(false, QString(), false, false);
    if (!outcome.Ok) {
        ShowError(tr("Unable to subscribe: ") + outcome.ErrorMsg);
        co_return;
    }
    // Tested after the wait, because the user may have opened the subscriptions window for the
    // first time in the meantime.
    if (FSubscriptionsForm)
        FSubscriptionsForm->Reload();
    const QString trimmed = subscription.Link;
    TMessageBoxes::Info(this, QCoreApplication::translate("TMessageBoxes", "Subscribe"),
                        QCoreApplication::translate("TMessageBoxes", "Subscribed to %1.\n\"Check now\" in the Subscriptions window downloads its new entries.")
                            .arg(DisplayText(trimmed)));
}
