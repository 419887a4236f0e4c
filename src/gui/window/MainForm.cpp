#include "gui/window/MainForm.h"
#include "core/project/ListStore.h"
#include "gui/widgets/ScreenFit.h"
#include "gui/history/HistoryForm.h"
#include "gui/subscriptions/SubscriptionsForm.h"
#include "core/app/KeepAwake.h"

#include "gui/dialogs/AboutForm.h"
#include "gui/dialogs/EngineCheckForm.h"
#include "gui/dialogs/BatchAddForm.h"
#include "gui/dialogs/EncodingSelectionForm.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "gui/widgets/Icons.h"
#include "gui/log/LogForm.h"
#include "gui/window/MessageBoxes.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/settings/SettingsForm.h"
#include "gui/log/FeedbackForm.h"
#include "gui/dialogs/UpdateForm.h"
#include "gui/widgets/Skin.h"
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoListView.h"
#include "gui/rows/VideoRowController.h"
#include "gui/rows/VideoRowDelegate.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/update/EngineUpdate.h"
#include "core/feedback/FeedbackController.h"
#include "core/update/ProgramUpdate.h"
#include "core/project/ProjectController.h"
#include "core/adding/VideoAdder.h"
#include "gui/dialogs/PlaylistPicker.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"
#include "core/engine/FailureReason.h"
#include "core/log/FileLogger.h"
#include "core/download/StatusText.h"
#include "core/util/Methods.h"
#include "core/history/HistoryStore.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

TMainForm::TMainForm(const QString &exeFolder) : FCore(std::make_unique<TAppCore>(exeFolder))
{
    setObjectName(QStringLiteral("MainForm"));
    AskProjectFileToImport = [this] {
        QFileDialog dialog(this, QString(), QString(), tr("Morvane Video Downloader Export Files (*.mrq)"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("mrq"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                     : QString();
    };
    setWindowTitle(FCore->ProgramTitle());
    setWindowIcon(TIcons::ProgramIcon());

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolBar(central, layout);
    setCentralWidget(central);
    CreateMenus();

    FStatusPanel0 = new QLabel(this);
    FStatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    FStatusPanel0->setMinimumWidth(200);
    FStatusPanel1 = new QLabel(tr("0 active downloads, Speed: N/A"), this);
    FStatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    FStatusPanel1->setMinimumWidth(250);
    FStatusPanel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->addWidget(FStatusPanel0);
    statusBar()->addPermanentWidget(FStatusPanel1);

    ActiveDownloadsUITimer = new QTimer(this);
    ActiveDownloadsUITimer->setInterval(500);
    connect(ActiveDownloadsUITimer, &QTimer::timeout, this, &TMainForm::UpdateActiveDownloadsStatus);
    UpdateProgramCheckDelayTimer = new QTimer(this);
    UpdateProgramCheckDelayTimer->setInterval(100);
    connect(UpdateProgramCheckDelayTimer, &QTimer::timeout, this, &TMainForm::UpdateProgramCheckTick);
    UpdateBackendCheckDelayTimer = new QTimer(this);
    UpdateBackendCheckDelayTimer->setInterval(100);
    connect(UpdateBackendCheckDelayTimer, &QTimer::timeout, this, &TMainForm::UpdateBackendCheckTick);
    DragAndDropDelayTimer = new QTimer(this);
    DragAndDropDelayTimer->setInterval(100);
    connect(DragAndDropDelayTimer, &QTimer::timeout, this, &TMainForm::DragAndDropTick);

    // The design's client area of 626 x 463, plus menu and status bar.
    resize(626, 463 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());

    FCore->SetView(this);
    QString errorMsg;
    FInitialized = FCore->Initialize(errorMsg);
    if (!FInitialized) {
        TMessageBoxes::Error(nullptr, errorMsg, tr("Fatal Error"));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    FOps = std::make_unique<TAppOperations>(*FCore);
    // A playlist shows its rows straight from the listing; the user picks the entries first.
    FOps->Adder->ListingFirst = true;
    FOps->Adder->PickEntries = [this](const TPlaylistEntryList &entries, TPlaylistEntryList &chosen) {
        ShowProgressWindow(false);
        TPlaylistPicker picker(this);
        picker.SetEntries(entries);
        if (picker.exec() != QDialog::Accepted)
            return false;
        chosen = picker.Chosen();
        if (picker.SubscribeChecked())
            SubscribeListed(FPlaylistLink, entries);
        return true;
    };
    CreateClipboardBar(central, layout);
    CreateSearchBar(central, layout);
    CreateVideoList(central, layout);
    // Rows keep no picture bytes while their list is kept: the store has them.
    FRowModel->StoredPicture = [this](const TVideoItem *item) {
        return FKeptList ? FKeptList->Picture(item) : QByteArray();
    };
    WireReach();
    // A project keeps the picture the row shows, in its own encoding.
    FOps->Project->RowPicture = [this](int index) { return FRowModel->PictureData(index); };
    // The same for an export's writer: where the picture is, gathered here, read there.
    FOps->Project->PictureReader = [this](const TVideoItem &item) -> std::function<QByteArray()> {
        const TVideoRowState *row = FRowModel->StateOf(&item);
        const QByteArray bytes = item.ImageData;
        const QString path = row ? row->PicturePath : QString();
        const std::function<QByteArray()> stored = FKeptList ? FKeptList->PictureReader(&item) : nullptr;
        return [bytes, path, stored] { return TVideoListModel::ReadablePicture(bytes, stored, path); };
    };
    TSkin::Apply(FCore->SettingsManager ? FCore->SettingsManager->Settings().SkinIndex : 0);
    RestorePlacement();
    ApplyServiceAvailability();
    ActiveDownloadsUITimer->start();

    // The tray shows a running batch and announces its end; a click brings the window up.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon = new QSystemTrayIcon(windowIcon(), this);
        TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
        TrayIcon->setToolTip(FCore->ProgramTitle());
        auto bringUp = [this] {
            if (isMinimized())
                showNormal();
            show();
            raise();
            activateWindow();
        };
        connect(TrayIcon, &QSystemTrayIcon::activated, this, bringUp);
        connect(TrayIcon, &QSystemTrayIcon::messageClicked, this, bringUp);
    }
    // Without a tray to announce it, the end of a batch stays in the status bar.
    connect(FCore.get(), &TAppCore::BatchEnded, this, [this](const QString &summary) {
        if (!TrayIcon || !QSystemTrayIcon::supportsMessages())
            statusBar()->showMessage(tr("Downloads finished: ") + summary);
    });
}

TMainForm::~TMainForm()
{
    // Operations still under way end first, while the core and its operations are there.
    const QList<TJob *> jobs = findChildren<TJob *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(jobs);
    // What the store was handed is written; a change of the last moment without a close is
    // lost as in a crash.
    FKeptList.reset();
    ActiveDownloadsUITimer->stop();
    FKeepAwake.reset();
    // The list goes first; its rows are the items' views.
    if (VideoList)
        VideoList->setModel(nullptr);
    delete FRowModel;
    FRowModel = nullptr;
    FCore->SetView(nullptr);
    // Running children end with their rows.
    for (const TVideoItemPtr &item : FCore->Rows)
        item->Stop();
}

TVoidJob *TMainForm::StartJob(TTask<void> task)
{
    auto *job = new TVoidJob(this);
    connect(job, &TJob::Finished, job, &QObject::deleteLater);
    job->Start(std::move(task));
    return job;
}

void TMainForm::SetWindows(const TMainFormWindows &windows)
{
    FWindows = windows;
    if (FWindows.Progress)
        FWindows.Progress->OnAbort = [this] { FCore->AbortCurrentProgress = true; };
    FRowController->SetChoiceDialogs(FWindows.FormatSelection, FWindows.SubtitleSelection, FWindows.EncodingSelection);
    if (FWindows.BatchAdd)
        FWindows.BatchAdd->OnAddLinks = [this](const QStringList &lines) { AddLinksInBatch(lines); };
    if (FWindows.About) {
        FWindows.About->VersionText = [this] { return StatusPanel0(); };
        FWindows.About->OnHomepage = [this] {
            const QString site = FCore->SettingsManager ? FCore->SettingsManager->Settings().Services.MakerSiteUrl : QString();
            if (!site.isEmpty())
                QDesktopServices::openUrl(QUrl(site + QStringLiteral("/product/detail/1/morvane-video-downloader")));
        };
    }
}

// ---------------------------------------------------------------- placement

QString TMainForm::PlacementFile() const
{
    return QDir(FCore->AppDataFolder).filePath(QStringLiteral("pos1.ini"));
}

void TMainForm::RestorePlacement()
{
    if (FCore->AppDataFolder.isEmpty() || !QFileInfo::exists(PlacementFile())) {
        // First start: about 60% of the screen, room for a few rows, centred.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize wanted = QSize(area.width() * 6 / 10, area.height() * 6 / 10).expandedTo(size()).boundedTo(area.size());
            resize(wanted);
            move(area.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
        }
        return;
    }
    QSettings ini(PlacementFile(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("MainForm"));
    const QRect rect(ini.value(QStringLiteral("Left"), -1).toInt(), ini.value(QStringLiteral("Top"), -1).toInt(),
                     ini.value(QStringLiteral("Width"), 0).toInt(), ini.value(QStringLiteral("Height"), 0).toInt());
    const bool maximized = ini.value(QStringLiteral("Maximized"), false).toBool();
    ini.endGroup();
    // Only a place that is still on one of the screens is taken over, and only as much of
    // it as that screen holds now (a size saved at 1x is larger than a 2x screen).
    QRect area;
    for (QScreen *screen : QGuiApplication::screens())
        if (area.isNull() && screen->availableGeometry().intersects(rect))
            area = screen->availableGeometry();
    if (rect.width() >= 300 && rect.height() >= 200 && !area.isNull())
        setGeometry(TScreenFit::Fit(rect, area));
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::SavePlacement()
{
    if (FCore->AppDataFolder.isEmpty() || !QFileInfo(FCore->AppDataFolder).isDir())
        return;
    QSettings ini(PlacementFile(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("MainForm"));
    const QRect rect = isMaximized() ? normalGeometry() : geometry();
    ini.setValue(QStringLiteral("Left"), rect.left());
    ini.setValue(QStringLiteral("Top"), rect.top());
    ini.setValue(QStringLiteral("Width"), rect.width());
    ini.setValue(QStringLiteral("Height"), rect.height());
    ini.setValue(QStringLiteral("Maximized"), isMaximized());
    ini.endGroup();
    ini.sync();
}

// ---------------------------------------------------------------- window events

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FShownOnce || !FInitialized)
        return;
    FShownOnce = true;
    FCore->ClearTempFolder();
    TProjectController::RemoveLeftoverSaves(SessionFile());
    StartJob(FCore->ClearOldLogs());
    StartJob(FCore->ClearOldBackendOutputs());
    FStatusPanel0->setText(FCore->VersionText());
    UpdateRollBackAction();
    // Engine runs need yt-dlp's version (which options it takes); ask it in the background.
    FCore->StartEngineProbe();
    // A chosen engine that is not installed is told at once, in the window (and the log).
    if (!FCore->MissingEngineMessage().isEmpty())
        statusBar()->showMessage(FCore->MissingEngineMessage());
    // A history found damaged was replaced at start: said once, in plain words.
    if (FCore->History && !FCore->History->Damage().isEmpty()) {
        const QString damage = FCore->History->Damage();
        QTimer::singleShot(0, this, [this, damage] { ShowError(damage); });
    }
    const TSettings &s = FCore->SettingsManager->Settings();
    // The list is kept as it changes from now on; an earlier one comes back first.
    QTimer::singleShot(0, this, &TMainForm::RestoreLastSession);
    // Without the maker's site there is no program update to look for.
    if (s.CheckUpdateAtStart && !s.Services.MakerSiteUrl.trimmed().isEmpty())
        UpdateProgramCheckDelayTimer->start();
    else if (s.CheckBackendAtStart && TEngineUpdate::HasAnySource(s))
        UpdateBackendCheckDelayTimer->start();
    else if (!FCore->ParamProjectFilePath.isEmpty())
        // The update chain would open it at its end; without the chain, open it here.
        QTimer::singleShot(500, this, [this] {
            if (!FCore->ParamProjectFilePath.isEmpty())
                SecondStartParams({FCore->ParamProjectFilePath});
        });
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FInitialized && !FShutDown && FClosing) {
        // The downloads are ending; the window closes itself after them.
        event->ignore();
        return;
    }
    if (FInitialized && !FShutDown) {
        if (ProgressOrWaitBusy()) {
            // An operation waits in its own loop (adding, importing): it is asked to end,
            // and the window closes when it has.
            FCore->AbortCurrentProgress = true;
            event->ignore();
            QTimer::singleShot(200, this, &QWidget::close);
            return;
        }
        const int running = FEndingSession ? 0 : RunningDownloads();
        if (FEndingSession) {
            // Nobody is there to answer; the list is kept as on a normal close.
        } else if (running > 0) {
            const QString question = running == 1 ? tr("1 download is running. Stop it and quit?")
                                                  : tr("%1 downloads are running. Stop them and quit?").arg(running);
            if (!TMessageBoxes::Confirm(this, question, tr("Quit"))) {
                event->ignore();
                return;
            }
        } else if (!FCore->Rows.IsEmpty() && FCore->SettingsManager
                   && !FCore->SettingsManager->Settings().RestoreSession) {
            // Nothing keeps the list: say so before it goes.
            if (!TMessageBoxes::Confirm(this,
                                        tr("The list of %1 video(s) is not kept after quitting. Quit anyway?")
                                            .arg(FCore->Rows.Count()),
                                        tr("Quit"))) {
                event->ignore();
                return;
            }
        }
        if (!ShutDown()) {
            event->ignore();
            return;
        }
    }
    SavePlacement();
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        // The other windows end with the program.
        for (QWidget *w : {static_cast<QWidget *>(FWindows.Progress), static_cast<QWidget *>(FWindows.Log),
                           static_cast<QWidget *>(FWindows.BatchAdd), static_cast<QWidget *>(FWindows.About),
                           static_cast<QWidget *>(FWindows.Update), static_cast<QWidget *>(FWindows.FormatSelection),
                           static_cast<QWidget *>(FWindows.SubtitleSelection),
                           static_cast<QWidget *>(FWindows.EncodingSelection), static_cast<QWidget *>(FWindows.Feedback)})
            if (w)
                w->hide();
        if (FEndingSession)
            QCoreApplication::quit(); // also ends the loop of a dialog that is still open
    }
}

void TMainForm::EndSession()
{
    FEndingSession = true;
    if (FInitialized)
        FCore->AbortCurrentProgress = true;
    // A question or dialog that is open gets its "No"; its caller then returns.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this)
        modal->close();
    if (!close())
        QTimer::singleShot(200, this, &TMainForm::EndSession);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (VideoList && watched == VideoList->viewport()) {
        switch (event->type()) {
        case QEvent::Wheel:
            // The list does not move under an operation in progress.
            if (IsProgressWindowVisible())
                return true;
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::ProgressOrWaitBusy() const
{
    return IsProgressWindowVisible() || (FCore && FCore->BusyCount() > 0);
}

// ---------------------------------------------------------------- IAppView

void TMainForm::ShowProgressWindow(bool show, const QString &text, bool abortEnabled, bool marquee)
{
    TProgressForm *p = FWindows.Progress;
    if (!p)
        return;
    if (show) {
        setEnabled(false);
        p->SetText(text);
        p->SetAbortEnabled(abortEnabled);
        p->SetMarquee(marquee);
        p->show();
        p->raise();
        return;
    }
    p->SetMarquee(false);
    p->Finish();
    setEnabled(true);
    raise();
    activateWindow();
}

void TMainForm::SetProgressBar(int position, int max)
{
    if (FWindows.Progress)
        FWindows.Progress->SetBar(position, max);
}

void TMainForm::SetProgressText(const QString &text)
{
    if (FWindows.Progress)
        FWindows.Progress->SetText(text);
}

void TMainForm::SetProgressBarStyle(bool marquee)
{
    if (FWindows.Progress)
        FWindows.Progress->SetMarquee(marquee);
}

bool TMainForm::IsProgressWindowVisible() const
{
    return FWindows.Progress && FWindows.Progress->isVisible();
}

void TMainForm::ShowError(const QString &text)
{
    TMessageBoxes::Error(this, text);
}

bool TMainForm::Confirm(const QString &text, const QString &caption)
{
    return TMessageBoxes::Confirm(this, text, caption);
}

void TMainForm::ShowInfo(const QString &caption, const QString &text)
{
    TMessageBoxes::Info(this, caption, text);
}

void TMainForm::ShowNote(const QString &text)
{
    statusBar()->showMessage(text, 10000);
}

void TMainForm::ShowLogWindow()
{
    if (!FWindows.Log)
        return;
    // Shown again so that it re-reads the entry count.
    FWindows.Log->hide();
    FWindows.Log->show();
    FWindows.Log->raise();
}

// ---------------------------------------------------------------- status bar

QString TMainForm::StatusPanel0() const
{
    return FStatusPanel0->text();
}

QString TMainForm::StatusPanel1() const
{
    return FStatusPanel1->text();
}

void TMainForm::UpdateActiveDownloadsStatus()
{
    int count = 0;
    qint64 speed = 0;
    for (const TVideoItemPtr &item : FCore->Rows) {
        if (item->State() == tdsDownloading) {
            ++count;
            speed += item->DownloadSpeed();
        }
    }
    if (!FKeepAwake && count > 0)
        FKeepAwake = std::make_unique<TKeepAwake>();
    if (FKeepAwake)
        FKeepAwake->SetActiveCount(count);
    const QString text = QString::number(count) + tr(" active download(s), Speed: ")
                         + StatusText::Speed(speed) + QStringLiteral("        ");
    if (FStatusPanel1->text() != text)
        FStatusPanel1->setText(text);
    UpdateTray();
}

// ---------------------------------------------------------------- timers

void TMainForm::SecondStartParams(const QStringList &args)
{
    // Links are added without waiting for anything; the rest may name a project.
    if (AddHandedLinks(args) == args.size())
        return;
    // A hand-over that arrives while another operation waits is taken when it is done.
    if (ProgressOrWaitBusy()) {
        QTimer::singleShot(200, this, [this, args] { SecondStartParams(args); });
        return;
    }
    if (FCore->AcceptSecondStartParams(args))
        StartJob(FOps->Project->ImportProject(FCore->ParamProjectFilePath));
}
