// Long file: every way a row comes to download (its own button, a batch, its turn in the
// queue) goes through the one chain builder here, with the batch counters beside it.

#include "core/batch/DownloadsController.h"
#include "core/batch/DownloadHistory.h"
#include "core/rows/DownloadPlanner.h"

#include "core/app/AppCore.h"
#include "core/engine/EngineOptions.h"
#include "core/download/FormatSelector.h"
#include "core/download/CommandLineGenerator.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/video/AudioLanguages.h"
#include "core/download/NameTemplate.h"
#include "core/video/TimeRange.h"
#include "core/settings/SettingsManager.h"
#include "core/download/DownloadProcess.h"
#include "core/download/CommandLine.h"
#include "core/log/FileLogger.h"
#include "core/util/EventTurns.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {
// How long "Download All" prepares rows before the window handles its events.
constexpr int PrepareEventsIntervalMs = 40;
} // namespace

TDownloadsController::TDownloadsController(TAppCore &Core)
    : FCore(Core)
    , FLauncher(std::make_shared<TBatchModeLaunchManager>(*this, Core.Rows))
{
    FCore.BatchModeLaunchManager = FLauncher;
    FCore.TakeDownloadEnd = [this](TVideoItem &Item, const TRowDownloadResult &Result) {
        if (Result.Kind == TRowDownloadResult::rkSuccess)
            Item.SetRetryAttempts(0);
        return Result.Kind == TRowDownloadResult::rkFailed ? TakeFailure(Item)
               : Result.Kind == TRowDownloadResult::rkPaused ? TakePause(Item)
                                                             : false;
    };
}

TDownloadsController::~TDownloadsController()
{
    for (const QPointer<TVoidJob> &job : FJobs)
        delete job.data();
    if (FCore.BatchModeLaunchManager == FLauncher)
        FCore.BatchModeLaunchManager.reset();
    FCore.TakeDownloadEnd = nullptr;
}

bool TDownloadsController::DetailsPending(const TVideoItem &Row)
{
    return Row.Video() && Row.Video()->DetailsPending;
}

TTask<bool> TDownloadsController::LearnDetails(TVideoItemPtr Item)
{
    const TVideoInfoPtr video = Item ? Item->Video() : TVideoInfoPtr();
    // A row listed from its playlist downloads with its defaults once its formats are known.
    if (!video || !video->DetailsPending || !FCore.EnsureDetails)
        co_return true;
    co_return co_await FCore.EnsureDetails(video);
}

void TDownloadsController::Run(TTask<void> Task)
{
    FJobs.erase(std::remove_if(FJobs.begin(), FJobs.end(), [](const QPointer<TVoidJob> &job) { return job.isNull(); }),
                FJobs.end());
    auto *job = new TVoidJob();
    QObject::connect(job, &TJob::Finished, job, &QObject::deleteLater);
    FJobs.emplace_back(job);
    job->Start(std::move(Task));
}

TTask<void> TDownloadsController::AfterDetails(TVideoItemPtr Item, int Step)
{
    co_await LearnDetails(Item);
    // The list may have changed meanwhile: the row is found again, or it went.
    const int index = FCore.Rows.IndexOf(Item.get());
    if (index < 0)
        co_return;
    if (Step == 0)
        DownloadNow(index);
    else if (Step == 1)
        JoinNow(index);
    else
        StartNow(*Item);
}

bool TDownloadsController::PrepareCommandline(int ItemIndex, QString &ErrorMsg, bool IsBatchMode)
{
    ErrorMsg.clear();
    if (ItemIndex < 0 || ItemIndex >= FCore.Rows.Count()) {
        ErrorMsg = QCoreApplication::translate("TDownloadsController", "Index out of range.");
        return false;
    }
    const TVideoItemPtr item = FCore.Rows.At(ItemIndex);
    const TVideoInfoPtr video = FCore.Rows.At(ItemIndex)->Video();
    bool ok = false;
    try {
        // The plan holds the settings of this moment: a change counts from the next
        // download that starts.
        if (FCore.SettingsManager)
            FCore.SettingsManager->Load();
        TSettings settings = FCore.SettingsManager ? FCore.SettingsManager->Settings() : TSettings();
        if (item->OwnFolder) {
            settings.OutputFolderPath = item->OwnFolder->Path;
            settings.PlaylistFolders = item->OwnFolder->PlaylistFolder;
        }
        const TInterfaceFormatList catalogue =
            FCore.FormatDataAccess ? FCore.FormatDataAccess->InterfaceFormats() : TInterfaceFormatList();
        const TDownloadPlanner planner(settings, FCore.EngineFacts, catalogue, FCore.TempFolder);
        TDownloadPlan plan;
        ErrorMsg = FCore.OutputFolderProblem(settings.OutputFolderPath);
        if (ErrorMsg.isEmpty() && planner.Plan(*item, plan, ErrorMsg)) {
            plan.PartsFolder = FCore.PartsFolder;
            if (const TDownloadProcess *process = item->DownloadProcess())
                plan.OwnPartFolder = process->HeldPartFolder();
            auto commandLine = std::make_unique<TCommandLine>();
            ok = TCommandLineGenerator(plan).Generate(*commandLine, ErrorMsg);
            if (ok) {
                item->SetHost(RowHost(FCore));
                item->SetCommandLine(std::move(commandLine));
                if (IsBatchMode)
                    FLauncher->ItemsToLaunch().append(item);
            }
        }
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TMainForm.PrepareCommandline"), e);
        ok = false;
    }
    if (!ok) {
        FCore.AddToLog(QCoreApplication::translate("TDownloadsController", "Prepare command failed with error ") + ErrorMsg, ltInfo);
        // The generator's own words name no cause a user can act on.
        if (ErrorMsg.contains(QLatin1String("Unkown format selected"))) {
            const TInterfaceFormatPtr chosen = video ? video->SelectedFormat() : TInterfaceFormatPtr();
            ErrorMsg = QCoreApplication::translate("TDownloadsController", "The format \"%1\" cannot be prepared: the program has no way to download it "
                                      "(stream %2); choose another format.")
                           .arg(chosen ? chosen->Text() : QString(),
                                ErrorMsg.section(QLatin1String("selected "), 1).trimmed());
        }
    }
    return ok;
}

void TDownloadsController::AddMediaParams(const TVideoInfo &Video, const TSettings &Settings,
                                          TCommandLineParameters &Params)
{
    TDownloadPlanner::AddMediaChoices(Video, Settings, Params);
}

void TDownloadsController::DownloadItem(int ItemIndex)
{
    if (ItemIndex < 0 || ItemIndex >= FCore.Rows.Count())
        return;
    if (FCore.IsBatchDownloadMode) {
        JoinBatch(ItemIndex);
        return;
    }
    // A stopped child may not have ended yet; its chain must not be replaced under it.
    if (FCore.Rows.At(ItemIndex)->State() == tdsDownloading)
        return;
    if (DetailsPending(*FCore.Rows.At(ItemIndex))) {
        Run(AfterDetails(FCore.Rows.At(ItemIndex), 0));
        return;
    }
    DownloadNow(ItemIndex);
}

void TDownloadsController::DownloadNow(int ItemIndex)
{
    if (FCore.IsBatchDownloadMode) {
        JoinBatch(ItemIndex);
        return;
    }
    if (FCore.Rows.At(ItemIndex)->State() == tdsDownloading)
        return;
    QString error;
    // A chain that could not be built is never started, even when the generator gave
    // no reason: the old chain would otherwise report a success it never had.
    if (!PrepareCommandline(ItemIndex, error, false)) {
        ShowPrepareFailure(ItemIndex, error);
        return;
    }
    FCore.Rows.At(ItemIndex)->Download();
}

void TDownloadsController::ShowPrepareFailure(int ItemIndex, QString Error)
{
    // Nothing runs for the row: it says why, where the user pressed the button.
    if (Error.isEmpty())
        Error = QCoreApplication::translate("TDownloadsController", "The download could not be prepared.");
    FCore.AddToLog(Error, ltError);
    const TVideoItemPtr item = FCore.Rows.Value(ItemIndex);
    if (item && item->View()) {
        item->View()->NormalState();
        item->View()->UpdateStateImg(siFailed);
        item->View()->UpdateState(QCoreApplication::translate("TDownloadsController", "Download failed: ") + Error);
    }
}

void TDownloadsController::JoinBatch(int ItemIndex)
{
    if (!FCore.IsBatchDownloadMode || FLauncher->IsFinished() || ItemIndex < 0 || ItemIndex >= FCore.Rows.Count())
        return;
    const TVideoItemPtr item = FCore.Rows.At(ItemIndex);
    if (item->State() == tdsDownloading || item->IsDone() || FLauncher->IsWaiting(item.get()))
        return;
    if (DetailsPending(*item)) {
        Run(AfterDetails(item, 1));
        return;
    }
    JoinNow(ItemIndex);
}

void TDownloadsController::JoinNow(int ItemIndex)
{
    if (!FCore.IsBatchDownloadMode || FLauncher->IsFinished())
        return;
    const TVideoItemPtr item = FCore.Rows.At(ItemIndex);
    if (item->State() == tdsDownloading || item->IsDone() || FLauncher->IsWaiting(item.get()))
        return;
    QString error;
    if (!PrepareCommandline(ItemIndex, error, false)) {
        ShowPrepareFailure(ItemIndex, error);
        return;
    }
    if (item->View()) {
        item->View()->QueuedState();
        item->View()->UpdateState(QCoreApplication::translate("TDownloadsController", "Waiting"));
    }
    // Settings changed during the batch count from here on.
    if (FCore.SettingsManager)
        FCore.SettingsManager->Load();
    const int limit = FCore.SettingsManager ? FCore.SettingsManager->Settings().ProcessCount : FDownloadThreadCount;
    FLauncher->Enqueue(item, qMax(1, limit));
}

void TDownloadsController::ChoiceChanged(int ItemIndex)
{
    if (ItemIndex >= 0 && ItemIndex < FCore.Rows.Count())
        FCore.Rows.At(ItemIndex)->ChoiceChanged();
}

void TDownloadsController::StopItem(int ItemIndex)
{
    if (ItemIndex >= 0 && ItemIndex < FCore.Rows.Count())
        FCore.Rows.At(ItemIndex)->Stop();
}

TTask<void> TDownloadsController::DownloadAll()
{
    return DownloadSome(QList<TVideoItemPtr>(), true);
}

TTask<void> TDownloadsController::DownloadSome(QList<TVideoItemPtr> Only, bool Everything)
{
    QSet<const TVideoItem *> only;
    for (const TVideoItemPtr &row : std::as_const(Only))
        only.insert(row.get());
    if (FCore.Rows.IsEmpty()) {
        FCore.View()->ShowError(QCoreApplication::translate("TDownloadsController", "Please add some links first."));
        co_return;
    }
    const TAppCore::TBusy busy(FCore);
    FCore.IsBatchDownloadMode = true;
    FLauncher->ItemsToLaunch().clear();
    FDownloadThreadCount = FCore.SettingsManager ? FCore.SettingsManager->Settings().ProcessCount : 1;
    FLauncher->SetProcessCount(FDownloadThreadCount);

    int counted = 0;
    int done = 0;
    int failed = 0;
    int before = 0;
    // The window stays live between rows: a row removed meanwhile is passed over, one
    // added meanwhile is taken too.
    TRowList::TWalk walk(FCore.Rows);
    TEventTurns turns(PrepareEventsIntervalMs);
    for (;;) {
        if (turns.Due())
            co_await turns.Next();
        const TVideoItemPtr item = walk.Next();
        if (!item)
            break;
        if (item->State() == tdsDownloading || (!Everything && !only.contains(item.get()))
            || (BatchTakes && !BatchTakes(*item)))
            continue;
        // A downloaded row is taken again only after one of its choices changed.
        if (item->IsDone()) {
            ++done;
            continue;
        }
        if (item->DownloadedBefore.isValid() && !item->DownloadAgain && !DownloadAgain) {
            ++before;
            const QString text = DownloadHistory::BeforeText(item->DownloadedBefore);
            FCore.AddToLog(text + QCoreApplication::translate("TDownloadsController", ", skipped: ") + (item->Video() ? item->Video()->Title : QString())
                               + QCoreApplication::translate("TDownloadsController", " (its own Download button takes it again)"),
                           ltInfo);
            if (item->View())
                item->View()->UpdateState(text + QCoreApplication::translate("TDownloadsController", ", skipped"));
            continue;
        }
        if (item->View()) {
            item->View()->QueuedState();
            item->View()->UpdateState(QCoreApplication::translate("TDownloadsController", "Waiting"));
        }
        co_await LearnDetails(item);
        // Asked now: the row's own look above, or the learning of its details, may have
        // let the list change.
        const int i = FCore.Rows.IndexOf(item);
        if (i < 0)
            continue;
        QString error;
        ++counted;
        if (!PrepareCommandline(i, error, true)) {
            // Nothing will run for this row: it failed, and says why.
            ++failed;
            if (error.isEmpty())
                error = QCoreApplication::translate("TDownloadsController", "The download could not be prepared.");
            FCore.AddToLog(error, ltError);
            if (item->View()) {
                item->View()->NormalState();
                item->View()->UpdateStateImg(siFailed);
                item->View()->UpdateState(QCoreApplication::translate("TDownloadsController", "Download failed: ") + error);
            }
        }
    }
    FLauncher->SetFailedBeforeLaunch(failed);
    FLauncher->SetSkippedBeforeLaunch(before);

    // Only rows downloaded before: the batch ends at once with them counted as skipped.
    if (counted == 0 && before > 0) {
        FCore.View()->LockUIForBatch();
        FLauncher->Launch();
        co_return;
    }
    if (counted == 0) {
        FCore.View()->ShowError(done > 0 ? QCoreApplication::translate("TDownloadsController", "Nothing to download: every video is already downloaded or "
                                                          "downloading. Change a video's choices to download it again.")
                                         : QCoreApplication::translate("TDownloadsController", "Unable to start batch download. Perhaps all items are already active."));
        FCore.IsBatchDownloadMode = false;
        co_return;
    }
    FCore.AddToLog(QCoreApplication::translate("TDownloadsController", "Launching batch mode with ") + QString::number(FDownloadThreadCount) +
                       QCoreApplication::translate("TDownloadsController", " download threads."),
                   ltInfo);
    FCore.View()->LockUIForBatch();
    // An empty queue (every preparation failed) ends the batch inside Launch.
    FLauncher->Launch();
}

void TDownloadsController::StopAllBtnClick()
{
    if (!FCore.View()->Confirm(QCoreApplication::translate("TDownloadsController", "Stop batch downloads?"), QCoreApplication::translate("TDownloadsController", "Stop")))
        return;
    StopAll();
}

void TDownloadsController::StopAll()
{
    // The downloads running now end as stopped; their ends come later, outside the batch,
    // so they are counted here.
    int running = 0;
    for (const TVideoItemPtr &item : FCore.Rows)
        if (item->State() == tdsDownloading)
            ++running;
    if (FCore.IsBatchDownloadMode)
        FLauncher->SetStoppedCount(FLauncher->StoppedCount() + running);
    // Rows still waiting for their turn never started: they say so no longer.
    QList<TVideoItemPtr> waiting;
    for (const TVideoItemPtr &item : FCore.Rows)
        if (item->State() != tdsDownloading && FLauncher->IsWaiting(item.get()))
            waiting.append(item);
    FLauncher->Stop();
    for (const TVideoItemPtr &item : std::as_const(waiting)) {
        if (!item->View())
            continue;
        item->View()->NormalState();
        item->View()->UpdateState(QCoreApplication::translate("TVideoRowState", "Idle"));
        DownloadHistory::MarkRow(FCore, *item);
    }
    FCore.View()->UnlockUIAfterBatch();
    FCore.IsBatchDownloadMode = false;
    FCore.AddToLog(QCoreApplication::translate("TDownloadsController", "Batch download is stopped by user."), ltWarning);
    LogBatchModeNumbers();
}

bool TDownloadsController::IsBatchSummaryEntry(const QString &Msg)
{
    static const QRegularExpression summary(QStringLiteral(
        R"(^(?:Batch mode downloads are finished\.|  (?:Successful|Failed|Skipped|Stopped) downloads \d+\.)$)"));
    return summary.match(Msg).hasMatch();
}

void TDownloadsController::LogBatchModeNumbers()
{
    FCore.AddToLog(QStringLiteral("Batch mode downloads are finished."), ltInfo);
    FCore.AddToLog(QStringLiteral("  Successful downloads ") + QString::number(FLauncher->SuccessCount()) +
                       QStringLiteral("."),
                   ltInfo);
    FCore.AddToLog(QStringLiteral("  Failed downloads ") + QString::number(FLauncher->ErrorCount()) + QStringLiteral("."),
                   ltInfo);
    FCore.AddToLog(QStringLiteral("  Skipped downloads ") + QString::number(FLauncher->SkippedCount()) +
                       QStringLiteral("."),
                   ltInfo);
    FCore.AddToLog(QStringLiteral("  Stopped downloads ") + QString::number(FLauncher->StoppedCount()) +
                       QStringLiteral("."),
                   ltInfo);
}

void TDownloadsController::UpdateSelectedFormat(int ItemIndex, int SelectedFormatIndex)
{
    if (ItemIndex >= 0 && ItemIndex < FCore.Rows.Count() && FCore.Rows.At(ItemIndex)->Video()) {
        FCore.Rows.At(ItemIndex)->Video()->SelectedFormatIndex = SelectedFormatIndex;
        ChoiceChanged(ItemIndex);
    }
}

void TDownloadsController::UpdateSelectedSubtitle(int ItemIndex, int SelectedSubtitleIndex)
{
    if (ItemIndex >= 0 && ItemIndex < FCore.Rows.Count() && FCore.Rows.At(ItemIndex)->Video()) {
        FCore.Rows.At(ItemIndex)->Video()->SelectedSubtitleIndex = SelectedSubtitleIndex;
        ChoiceChanged(ItemIndex);
    }
}

void TDownloadsController::UpdateSelectedEncoding(int ItemIndex, int SelectedEncodingIndex)
{
    if (ItemIndex < 0 || ItemIndex >= FCore.Rows.Count())
        return;
    FCore.Rows.At(ItemIndex)->SelectedEncodingIndex = SelectedEncodingIndex;
    ChoiceChanged(ItemIndex);
}

bool TDownloadsController::EnableSubtitleList(int ItemIndex) const
{
    if (ItemIndex < 0 || ItemIndex >= FCore.Rows.Count() || !FCore.Rows.At(ItemIndex)->Video())
        return true;
    return FCore.Rows.At(ItemIndex)->Video()->DoesSelectedFormatSupportSubtitles();
}

qint64 TDownloadsController::GetDuration(int Index) const
{
    return DurationOf(FCore, Index);
}

qint64 TDownloadsController::DurationOf(const TAppCore &Core, int Index)
{
    if (Index < 0 || Index >= Core.Rows.Count() || !Core.Rows.At(Index)->Video())
        return 0;
    return Core.Rows.At(Index)->Video()->Duration;
}

void TDownloadsController::DeleteVideoUIItem(int Index)
{
    if (Index < 0 || Index >= FCore.Rows.Count())
        return;
    const TVideoItemPtr item = FCore.Rows.At(Index);
    // A running download ends before its row goes.
    const bool wasRunning = item->State() == tdsDownloading;
    if (wasRunning)
        item->Stop();
    // The window's list and the batch queue let the row go as the list says so.
    FCore.Rows.Remove(Index);
    // A removed row never reports its end, so its place in a batch is handed over now.
    if (wasRunning)
        LaunchNextIfBatch(FCore);
}

void TDownloadsController::ConnectProcess(TAppCore &Core, TDownloadProcess &Process)
{
    TAppCore *core = &Core;
    Process.BackendPath = [core](TBackend Backend) { return core->GetBackendPath(Backend); };
    Process.AddToLog = [core](const QString &Msg, TLogType LogType) { core->AddToLog(Msg, LogType); };
    Process.IsBatchMode = [core] { return core->IsBatchDownloadMode; };
    Process.ChainEnded = [core] { LaunchNextIfBatch(*core); };
    // A download that only joins or converts now gives its slot to the next one.
    Process.TransferEnded = [core] { LaunchNextIfBatch(*core); };
    // While it transfers, the next row's engine starts and learns its video.
    Process.TransferBegan = [core] {
        if (core->IsBatchDownloadMode && core->BatchModeLaunchManager && !core->BatchModeLaunchManager->IsFinished())
            core->BatchModeLaunchManager->PrestartNext();
    };
    Process.SetBackendOutputFolder(Core.BackendOutputFolder);
}

TRowDownloadHost TDownloadsController::RowHost(TAppCore &Core)
{
    TAppCore *core = &Core;
    TRowDownloadHost host;
    host.BackendOutputFolder = Core.BackendOutputFolder;
    host.AddToLog = [core](const QString &Msg, TLogType LogType) { core->AddToLog(Msg, LogType); };
    host.ConnectProcess = [core](TDownloadProcess &Process) { ConnectProcess(*core, Process); };
    host.DownloadEnded = [core](TVideoItem &Item, const TRowDownloadResult &Result) {
        if (core->TakeDownloadEnd && core->TakeDownloadEnd(Item, Result))
            return;
        switch (Result.Kind) {
        case TRowDownloadResult::rkPaused:
            // A paused row gives its place to the next queued row, as a stopped one does.
            LaunchNextIfBatch(*core);
            break;
        case TRowDownloadResult::rkSuccess:
            DownloadHistory::RecordDownload(*core, Item);
            IncBatchSuccessCount(*core);
            break;
        case TRowDownloadResult::rkFailed:
            IncBatchErrorCount(*core);
            break;
        case TRowDownloadResult::rkStopped:
            IncBatchStoppedCount(*core);
            // A row the user stopped inside a batch gives its place to the next queued row.
            LaunchNextIfBatch(*core);
            break;
        case TRowDownloadResult::rkSkipped:
            IncBatchSkippedCount(*core);
            break;
        }
    };
    return host;
}

void TDownloadsController::IncBatchSuccessCount(TAppCore &Core)
{
    if (Core.IsBatchDownloadMode && Core.BatchModeLaunchManager)
        Core.BatchModeLaunchManager->SetSuccessCount(Core.BatchModeLaunchManager->SuccessCount() + 1);
}

void TDownloadsController::IncBatchErrorCount(TAppCore &Core)
{
    if (Core.IsBatchDownloadMode && Core.BatchModeLaunchManager)
        Core.BatchModeLaunchManager->SetErrorCount(Core.BatchModeLaunchManager->ErrorCount() + 1);
}

void TDownloadsController::IncBatchSkippedCount(TAppCore &Core)
{
    if (Core.IsBatchDownloadMode && Core.BatchModeLaunchManager)
        Core.BatchModeLaunchManager->SetSkippedCount(Core.BatchModeLaunchManager->SkippedCount() + 1);
}

void TDownloadsController::IncBatchStoppedCount(TAppCore &Core)
{
    if (Core.IsBatchDownloadMode && Core.BatchModeLaunchManager)
        Core.BatchModeLaunchManager->SetStoppedCount(Core.BatchModeLaunchManager->StoppedCount() + 1);
}

void TDownloadsController::LaunchNextIfBatch(TAppCore &Core)
{
    if (Core.IsBatchDownloadMode && Core.BatchModeLaunchManager && !Core.BatchModeLaunchManager->IsFinished())
        Core.BatchModeLaunchManager->LaunchNewProcess();
}

TDownloadState TDownloadsController::RowState(const TVideoItem &Row) const
{
    return Row.State();
}

bool TDownloadsController::RowHoldsSlot(const TVideoItem &Row) const
{
    if (Row.State() != tdsDownloading)
        return false;
    const TDownloadProcess *process = Row.DownloadProcess();
    return !process || !process->IsPostProcessing();
}

TVideoInfoPtr TDownloadsController::VideoToLearnOnDownload(const QString &Link, const TInterfaceFormatList &Catalogue,
                                                          const QString &SubtitleCode)
{
    auto video = std::make_shared<TVideoInfo>();
    video->Url = Link;
    video->Title = Link;
    video->InterfaceFormats = Catalogue;
    video->SelectedFormatIndex = 0;
    video->Subtitles.append(NoSubtitlesItem());
    const QString code = SubtitleCode.trimmed();
    // The code reaches the engine as one argument and a file name only through the
    // program's name routine; a code the site does not have leaves the video without.
    if (!code.isEmpty()) {
        video->Subtitles.append(TSubtitleItem{code, code, QStringLiteral("vtt")});
        video->SelectedSubtitleIndex = 1;
    }
    return video;
}

void TDownloadsController::StartRow(TVideoItem &Row)
{
    const int row = FCore.Rows.IndexOf(&Row);
    if (row < 0)
        return;
    const TVideoItemPtr item = FCore.Rows.At(row);
    if (DetailsPending(*item)) {
        Run(AfterDetails(item, 2));
        return;
    }
    StartNow(*item);
}

void TDownloadsController::StartNow(TVideoItem &Row)
{
    const int row = FCore.Rows.IndexOf(&Row);
    if (row < 0)
        return;
    const TVideoItemPtr item = FCore.Rows.At(row);
    // Paused while it waited: it stays out until resumed, and its turn goes on (from the
    // event loop: a long queue of paused rows is passed over one by one, not in one deep call).
    if (item->IsPaused()) {
        if (TDownloadProcess *process = item->DownloadProcess())
            process->DropPrestart();
        TAppCore *core = &FCore;
        QTimer::singleShot(0, core, [core] { LaunchNextIfBatch(*core); });
        return;
    }
    // The chain is built again as the row starts, so choices and settings changed while
    // it waited take effect.
    QString error;
    if (!PrepareCommandline(row, error, false)) {
        if (error.isEmpty())
            error = QCoreApplication::translate("TDownloadsController", "The download could not be prepared.");
        FCore.AddToLog(error, ltError);
        if (item->View()) {
            item->View()->UpdateStateImg(siFailed);
            item->View()->UpdateState(QCoreApplication::translate("TDownloadsController", "Download failed: ") + error);
            item->View()->NormalState();
        }
        if (TDownloadProcess *process = item->DownloadProcess())
            process->DropPrestart();
        IncBatchErrorCount(FCore);
        // Its place goes to the next queued row, as a failed download's would.
        LaunchNextIfBatch(FCore);
        return;
    }
    item->Download();
}

bool TDownloadsController::PrestartRow(TVideoItem &Row)
{
    const int row = FCore.Rows.IndexOf(&Row);
    if (row < 0)
        return false;
    const TVideoItemPtr item = FCore.Rows.At(row);
    const TVideoInfoPtr video = item->Video();
    // A playlist row still waiting for its details learns them at its turn.
    if (!video || video->DetailsPending || item->State() == tdsDownloading
        || (item->DownloadProcess() && item->DownloadProcess()->IsPrestarted()))
        return false;
    // Only a run that learns the video from its link has the learning to overlap.
    if (!item->LearnsOnDownload())
        return false;
    const TSettings settings = FCore.SettingsManager ? FCore.SettingsManager->Settings() : TSettings();
    // The hold before the transfer is yt-dlp's own.
    if (settings.UseYoutubeDl)
        return false;
    QString error;
    // A row that cannot be prepared says so when its turn comes.
    if (!PrepareCommandline(row, error, false))
        return false;
    TDownloadProcess *process = item->DownloadProcess();
    return process && process->Prestart();
}

bool TDownloadsController::RowPrestarted(const TVideoItem &Row) const
{
    const TDownloadProcess *process = Row.DownloadProcess();
    return process && process->IsPrestarted();
}

void TDownloadsController::StopRow(TVideoItem &Row)
{
    Row.Stop();
    if (Row.View())
        Row.View()->NormalState();
}

void TDownloadsController::ScrollToRow(const TVideoItem &Row)
{
    const int row = FCore.Rows.IndexOf(&Row);
    if (row >= 0)
        FCore.View()->ScrollToItem(row);
}

void TDownloadsController::BatchFinished()
{
    FCore.View()->UnlockUIAfterBatch();
    FCore.IsBatchDownloadMode = false;
    LogBatchModeNumbers();
    for (const TVideoItemPtr &item : FCore.Rows) {
        if (item->View())
            item->View()->NormalState();
    }
    Q_EMIT FCore.BatchEnded(FLauncher->SummaryText());
}
