/*
 * Runs one row's download from start to end and keeps what the row remembers of it. SetCommandLine
 * hands a chain to the download process, creating it when needed; Download starts it, and the
 * callbacks set in CreateDownloader bring progress and the end back to the row. Stop and Pause
 * only leave request flags behind for a running download, and OnDownloadDone reads them to tell a
 * stop or a pause from a failure. The view is optional throughout: flags and signals work the same
 * without one.
 */
#include "core/rows/VideoItem.h"

#include "core/download/StatusText.h"
#include "core/download/DownloadProcess.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"

#include <QCoreApplication>
#include <QFile>

#include <utility>

TVideoItem::TVideoItem(TVideoInfoPtr video, QObject *parent)
    : QObject(parent), FVideo(std::move(video))
{
    // The row takes copies of the lists and indexes, so a later choice in the row does not alter
    // the video's own. Without a video the lists stay empty and the indexes 0.
    if (FVideo) {
        InterfaceFormats = FVideo->InterfaceFormats;
        SelectedFormatIndex = FVideo->SelectedFormatIndex;
        Subtitles = FVideo->Subtitles;
        SelectedSubtitleIndex = FVideo->SelectedSubtitleIndex;
    }
}

TVideoItem::~TVideoItem()
{
    // The download process (and a child it may still run) goes first.
    FDownloadProcess.reset();
    // An empty path means the row was given no such file.
    if (!FInfoJsonPath.isEmpty())
        QFile::remove(FInfoJsonPath);
}

void TVideoItem::CreateDownloader()
{
    if (FDownloadProcess)
        return;
    // Start passes the overwrite setting as the file has it then.
    FDownloadProcess = std::make_unique<TDownloadProcess>(0);
    // The host goes first; the callbacks assigned below then replace whatever it may have put in
    // the same places.
    if (FHost.ConnectProcess)
        FHost.ConnectProcess(*FDownloadProcess);
    // What the process asks of or tells about its video goes to this row, wherever the
    // row stands in its list by then; the process dies with the row.
    FDownloadProcess->VideoDuration = [this] { return FVideo ? FVideo->Duration : qint64(0); };
    FDownloadProcess->VideoLearned = [this](const QString &title, qint64 duration,
                                            const QHash<QString, QString> &fields) {
        OnVideoLearned(title, duration, fields);
    };
    FDownloadProcess->DownloadProgress = [this](const TProgressData &pd, const QString &msg) {
        OnDownloadProgress(pd, msg);
    };
    FDownloadProcess->DownloadDone = [this](bool success, const QString &msg) { OnDownloadDone(success, msg); };
    FDownloadProcess->DownloadState = [this](const QString &msg) { OnDownloadState(msg); };
    FDownloadProcess->DownloadUpdateUIState = [this](TVideoUIState state) { OnDownloadUpdateUIState(state); };
    FDownloadProcess->DownloadSkipped = [this] { OnDownloadSkipped(); };
}

TCommandLine *TVideoItem::CommandLine() const
{
    return FDownloadProcess ? &FDownloadProcess->CommandLine() : nullptr;
}

void TVideoItem::SetCommandLine(std::unique_ptr<TCommandLine> commandLine)
{
    CreateDownloader();
    FDownloadProcess->SetCommandLine(std::move(commandLine));
    // Only a chain that names a folder changes the row's, so one given back by SetPartFolder
    // survives a chain without it.
    if (!FDownloadProcess->CommandLine().PartFolder().isEmpty())
        FPartFolder = FDownloadProcess->CommandLine().PartFolder();
}

QString TVideoItem::PartFolder() const
{
    return FPartFolder;
}

bool TVideoItem::HasKeptResult() const
{
    return FDownloadProcess && FDownloadProcess->HasKeptResult();
}

void TVideoItem::Download()
{
    if (!FDownloadProcess)
        return;
    // The chain carries the policy its plan was made with.
    const int overwrite = FDownloadProcess->CommandLine().Overwrite();
    // Whatever the last run left is cleared before Start, so the end of this run cannot be taken
    // for a stop or pause asked of an earlier one.
    FStopRequested = false;
    FPauseRequested = false;
    FPaused = false;
    FFailed = false;
    FDone = false;
    FFailureText.clear();
    FFailureDetail.clear();
    // Handed over at each start, so a folder changed in the host since the last run takes effect.
    FDownloadProcess->SetBackendOutputFolder(FHost.BackendOutputFolder);
    if (FView)
        FView->DownloadingState();
    FDownloadProcess->Start(overwrite);
    Q_EMIT Changed();
}

void TVideoItem::Stop()
{
    if (!FDownloadProcess)
        return;
    // Set only while something runs, since only then is an end to come that uses it up, and set
    // before Stop, so an end reported from within that call already counts as a stop.
    if (FDownloadProcess->State() == tdsDownloading)
        FStopRequested = true;
    FDownloadProcess->Stop();
    if (FView)
        FView->NormalState();
    Q_EMIT Changed();
}

void TVideoItem::Pause()
{
    // Both flags are needed: OnDownloadDone looks at the pause request only when the end counts as
    // a stop. The row is not marked paused here but when the process reports its end.
    if (State() == tdsDownloading && FDownloadProcess) {
        FStopRequested = true;
        FPauseRequested = true;
        FDownloadProcess->Stop();
        Q_EMIT Changed();
        return;
    }
    // With nothing running, a finished or already paused row stays as it is; any other is marked
    // at once.
    if (FDone || FPaused)
        return;
    MarkPaused();
}

void TVideoItem::MarkPaused()
{
    FPaused = true;
    FFailed = false;
    FDone = false;
    // Sent before the view is looked at, so listeners hear of it for a row without a view too.
    Q_EMIT Changed();
    if (!FView)
        return;
    FView->UpdateStateImg(siIdle);
    FView->PausedState();
    FView->UpdateState(tr("Paused"));
}

void TVideoItem::SetWaiting(const QString &Text)
{
    FPaused = false;
    FFailed = false;
    Q_EMIT Changed();
    if (!FView)
        return;
    FView->UpdateStateImg(siIdle);
    FView->QueuedState();
    FView->UpdateState(Text);
}

void TVideoItem::StopAndDiscard()
{
    // Dropping the pause request matters when a pause is still waiting for its end: that end then
    // comes out as stopped instead of marking the row paused.
    FPaused = false;
    FPauseRequested = false;
    // A running download reports its end later, and OnDownloadDone then settles the flags and the
    // view; the steps below are for a row that is not running.
    if (State() == tdsDownloading && FDownloadProcess) {
        FStopRequested = true;
        FDownloadProcess->StopAndDiscard();
        Q_EMIT Changed();
        return;
    }
    // A row from a restored list may have a folder of partial files but no process yet, so the
    // folder is then removed by its path.
    if (FDownloadProcess)
        FDownloadProcess->StopAndDiscard();
    else
        TDownloadProcess::RemovePartFolder(FPartFolder);
    FFailed = false;
    Q_EMIT Changed();
    if (!FView)
        return;
    FView->NormalState();
    FView->UpdateStateImg(siIdle);
    FView->UpdateProgress(0, FProgressTotal);
    FView->UpdateState(tr("Idle"));
}

TDownloadState TVideoItem::State() const
{
    const TDownloadState state = FDownloadProcess ? FDownloadProcess->State() : tdsIdle;
    // A running process outweighs the paused flag: tdsPaused is reported only when nothing
    // downloads.
    return FPaused && state != tdsDownloading ? tdsPaused : state;
}

qint64 TVideoItem::DownloadSpeed() const
{
    return FDownloadProcess ? FDownloadProcess->DownloadSpeed() : 0;
}

void TVideoItem::MarkDone()
{
    FDone = true;
    Q_EMIT Changed();
    if (!FView)
        return;
    FView->UpdateStateImg(siSuccess);
    // 1 of 1 fills the bar without a need to know the scale of the last download.
    FView->UpdateProgress(1, 1);
    FView->UpdateState(tr("Done"));
}

void TVideoItem::MarkFailed(const QString &text, const QString &detail)
{
    FDone = false;
    FFailed = true;
    FFailureText = text;
    FFailureDetail = detail;
    Q_EMIT Changed();
    if (!FView)
        return;
    FView->UpdateStateImg(siFailed);
    FView->UpdateProgress(0, FProgressTotal);
    if (detail.isEmpty())
        FView->UpdateState(text);
    else
        FView->UpdateStateDetail(text, detail);
}


void TVideoItem::ChoiceChanged()
{
    // Sent for any row, but only a finished one that is not running is reset below; a failed or
    // paused row keeps its state and words.
    Q_EMIT Changed();
    if (!FDone || State() == tdsDownloading)
        return;
    FDone = false;
    if (!FView)
        return;
    FView->UpdateStateImg(siIdle);
    FView->UpdateProgress(0, FProgressTotal);
    FView->UpdateState(tr("Idle"));
}

void TVideoItem::OnDownloadProgress(const TProgressData &progressData, const QString &stateMsg)
{
    // Remembered without a view too, because later resets empty the bar on this scale.
    FProgressTotal = progressData.Total;
    if (!FView)
        return;
    FView->UpdateProgress(progressData.Progress, progressData.Total);
    // The row shows the step compactly; the whole line stays in the detail.
    const TCommandLine *chain = CommandLine();
    // -1 stands for no chain. The index is checked against the chain's bounds before Item is
    // called, and outside them the plain line is shown instead.
    const int step = chain ? chain->CommandLineItemIndex() : -1;
    // The engine's line may carry the site's text (a title, a file name): shown, never obeyed.
    const QString shown = DisplayText(stateMsg);
    if (chain && step >= 0 && step < chain->Count()) {
        const TCommandLineItem item = chain->Item(step);
        FView->UpdateStateDetail(StatusText::Compact(item.InfoStr, progressData, item.Backend), shown);
    } else {
        FView->UpdateState(shown);
    }
}

void TVideoItem::OnDownloadDone(bool success, const QString &errorMsg)
{
    // Success wins over a stop: if the run finished well before the stop took hold, the row is
    // done.
    const bool stopped = !success && FStopRequested;
    FStopRequested = false;
    // The exchange reads and clears the pause request in one step, and is reached only for a
    // stopped run. MarkPaused comes before Ended, so the host finds the row already paused.
    if (stopped && std::exchange(FPauseRequested, false)) {
        MarkPaused();
        Ended(TRowDownloadResult::rkPaused, tr("Paused"));
        return;
    }
    // A stop the user asked for is not a failure, so the row keeps no failure words for it.
    FFailed = !success && !stopped;
    if (success) {
        FDone = true;
        if (FView)
            FView->UpdateStateImg(siSuccess);
        // A finished row always shows a full bar, whatever scale its last step used.
        if (FView)
            FView->UpdateProgress(1, 1);
    } else {
        if (FView)
            FView->UpdateStateImg(siFailed);
        if (FView) {
            FView->UpdateProgress(0, FProgressTotal);
            // Inside a batch too: a row that no longer runs offers Download, not Stop.
            FView->NormalState();
        }
    }
    const TFailureReason *failure = FDownloadProcess ? &FDownloadProcess->Failure() : nullptr;
    // The download process names its own problems (the output folder, saving the
    // result); otherwise the last error line of the steps tells why.
    const bool bareFailure = errorMsg == QCoreApplication::translate("TDownloadProcess", "Download failed");
    // The message is compared in its translated form, under the context of the download process,
    // so the test holds in any language of the program. A more specific message skips this branch
    // and is shown as it came.
    if (!success && !stopped && bareFailure && failure && !failure->IsEmpty()) {
        // Why it failed, in plain words on the row and in the log; the engine's own line
        // stays in the log for whoever wants the details.
        const QString plain = failure->Plain();
        const QString title = FVideo ? FVideo->Title : QString();
        if (FHost.AddToLog) {
            // With a title the log line reads "Download failed: title: reason"; without one the
            // middle part falls away.
            FHost.AddToLog(errorMsg + QStringLiteral(": ") + (title.isEmpty() ? QString() : title + QStringLiteral(": "))
                               + plain,
                           ltError);
            // The engine's line is logged only when it says something other than the plain reason.
            if (failure->RawLine() != plain)
                FHost.AddToLog(QStringLiteral("  ") + failure->RawLine(), ltInfo);
        }
        FFailureText = DisplayText(errorMsg + QStringLiteral(": ") + plain);
        FFailureDetail = DisplayText(plain + QLatin1Char('\n') + failure->RawLine(), true);
        if (FView)
            FView->UpdateStateDetail(FFailureText, FFailureDetail);
    } else {
        // The detail stays empty here, as Download cleared it; only the branch above has a longer
        // story to tell.
        if (!success && !stopped)
            FFailureText = DisplayText(errorMsg);
        if (FView)
            FView->UpdateState(DisplayText(errorMsg));
    }
    // A pause has already returned above, so three kinds remain. The kind is chosen from the local
    // flag, as FStopRequested is cleared by now.
    Ended(success ? TRowDownloadResult::rkSuccess : stopped ? TRowDownloadResult::rkStopped : TRowDownloadResult::rkFailed,
          errorMsg);
}

void TVideoItem::Ended(TRowDownloadResult::TKind kind, const QString &message)
{
    // Listeners of the row hear of the new state before the host acts on the end, for example by
    // starting something else.
    Q_EMIT Changed();
    if (FHost.DownloadEnded)
        FHost.DownloadEnded(*this, TRowDownloadResult{kind, message});
}

void TVideoItem::OnDownloadState(const QString &stateMsg)
{
    if (FView)
        FView->UpdateState(DisplayText(stateMsg));
}

void TVideoItem::OnDownloadUpdateUIState(TVideoUIState uiState)
{
    if (!FView)
        return;
    // usNormal changes the look but leaves the state picture alone, so one set when the download
    // ended stays.
    switch (uiState) {
    case usNormal:
        FView->NormalState();
        break;
    case usDownloading:
        FView->DownloadingState();
        FView->UpdateStateImg(siDownloading);
        break;
    case usQueued:
        FView->QueuedState();
        FView->UpdateStateImg(siSuccess);
        break;
    }
}

void TVideoItem::OnDownloadSkipped()
{
    if (FView)
        FView->UpdateStateImg(siSuccess);
    if (FView) {
        FView->UpdateState(tr("Skipped"));
        FView->UpdateProgress(0, FProgressTotal);
    }
    // Neither FDone nor FFailed is set: Download cleared both, so a skipped row counts as neither,
    // and only the result kind tells the host.
    Ended(TRowDownloadResult::rkSkipped, tr("Skipped"));
}

// Writes into the shared video itself, so others that hold it see the change. An empty title or a
// length of 0 leaves the known value, and a field the video already has is never overwritten.
void TVideoItem::OnVideoLearned(const QString &title, qint64 duration, const QHash<QString, QString> &fields)
{
    if (!FVideo)
        return;
    if (!title.isEmpty())
        FVideo->Title = title;
    if (duration > 0)
        FVideo->Duration = duration;
    // The row now knows what a video added by asking the engine knows.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        if (!FVideo->Fields.contains(it.key()))
            FVideo->Fields.insert(it.key(), it.value());
    if (FView)
        FView->TitleChanged();
    Q_EMIT Changed();
}
