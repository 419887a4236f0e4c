#include "core/download/DownloadProcess.h"

#include "core/download/EncodingCommandline.h"
#include "core/download/RetryPolicy.h"

#include "core/engine/EngineOptions.h"
#include "core/download/CommandLineGenerator.h"
#include "core/video/JsonParser.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/OutputFile.h"
#include "platform/FileLock.h"
#include "core/video/WebVttCut.h"
#include "core/video/VttToStr.h"
#include "core/video/WebVttReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <exception>
#include <utility>

namespace {


// What a chain asks of its programs, with its temporary name stub taken out: two
// generations of the same choices differ only in that stub.
QString ChainFingerprint(const TCommandLine &Chain)
{
    QStringList parts;
    for (const TCommandLineItem &i : Chain.CommandLineItems()) {
        parts << QString::number(int(i.Backend)) << i.Args << QStringLiteral("\x1d") << i.LinkArgs
              << i.FileToDeleteAfter << QString::number(int(i.TempOutputFormat)) << i.InfoStr << i.TempSubtitleFilePath
              << i.SubtitleFilePath << i.InfoJsonPath << QString::number(i.SharedRun) << i.StartMarker
              << i.LearnedInfoPath << i.LearnedMetadataBefore << QStringLiteral("\x1c");
    }
    parts << Chain.FinalOutputFilePath() << Chain.FinalTempFilePath() << Chain.TempFilesToDelete()
          << Chain.SubtitleLeftOut() << QString::number(Chain.SubtitleOptional()) << QString::number(Chain.DoEncoding())
          << Chain.ChapterFolder() << Chain.NameTemplate() << QString::number(Chain.TagsWhenLearned());
    for (const TCommandLine::TSideFile &f : Chain.SideFiles())
        parts << f.TempPath << f.VttPath << f.Suffix;
    QString text = parts.join(QLatin1Char('\x1f'));
    const QString stub = QFileInfo(Chain.TempNameBase()).fileName();
    if (!stub.isEmpty())
        text.replace(stub, QStringLiteral("\x1e"));
    // A conversion's result takes a name of its own ("{GUID}.mp3" beside its input): new
    // at every generation, and no difference in what the chain asks.
    static const QRegularExpression guid(QStringLiteral("\\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\\}"));
    text.replace(guid, QStringLiteral("\x1e"));
    return text;
}

quint64 NextSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

} // namespace

TDownloadProcess::TDownloadProcess(int Overwrite, QObject *Parent)
    : TBaseProcess(Parent)
    , FCommandLine(std::make_unique<TCommandLine>())
    , FOverwrite(Overwrite)
    , FSerial(NextSerial())
{
    FProcess->OnRead = [this](const QString &Text, bool StartsNewLine) { OnProcessRead(Text, StartsNewLine); };
    FProcess->OnTerminate = [this](quint32 ExitCode) { OnProcessTerminate(ExitCode); };
}

TDownloadProcess::~TDownloadProcess()
{
    DropPrestart();
    FFreed = true;
    LeavePostProcessing();
    // No event may reach this object while the runner ends a child that still runs.
    FProcess->OnRead = nullptr;
    FProcess->OnTerminate = nullptr;
}

void TDownloadProcess::Report(const QString &Msg, TLogType LogType)
{
    if (AddToLog)
        AddToLog(Msg, LogType);
}

bool TDownloadProcess::IsStaleAddressError(const QStringList &Lines, QString *Reason)
{
    // The engine's words when a saved address is refused, gone or has expired.
    static const QRegularExpression stale(QStringLiteral("HTTP Error (?:403|404|410)[^\\r\\n]*"));
    for (auto it = Lines.crbegin(); it != Lines.crend(); ++it) {
        const QRegularExpressionMatch m = stale.match(*it);
        if (m.hasMatch()) {
            if (Reason)
                *Reason = m.captured(0).trimmed();
            return true;
        }
    }
    return false;
}

void TDownloadProcess::SetCommandLine(std::unique_ptr<TCommandLine> CommandLine)
{
    if (FPrestart != prNone) {
        // The run started ahead already does what the new chain asks for: it goes on.
        if (CommandLine && ChainFingerprint(*CommandLine) == ChainFingerprint(*FCommandLine))
            return;
        DropPrestart();
    }
    FCommandLine = CommandLine ? std::move(CommandLine) : std::make_unique<TCommandLine>();
}

bool TDownloadProcess::HasCurrentItem() const
{
    const int i = FCommandLine->CommandLineItemIndex();
    return i >= 0 && i < FCommandLine->Count();
}

TCommandLineItem TDownloadProcess::CurrentItem() const
{
    return HasCurrentItem() ? FCommandLine->Item(FCommandLine->CommandLineItemIndex()) : TCommandLineItem();
}

void TDownloadProcess::Start(int Overwrite)
{
    // One child at a time: a chain that still runs is not started over.
    if ((FProcess->IsActive() && FPrestart != prWaiting) || FWaitingForPlace || FOwnFetch)
        return;
    if (MovesKeptResult(Overwrite))
        return;
    FOverwrite = Overwrite;
    FSubProcessFailed = false;
    FFailure.Clear();
    FPassing = RetryPolicy::fkLasting;
    FSubtitleDropped = false;
    FSubtitleReason.clear();
    FFailReason.clear();
    LeavePostProcessing();
    // A folder that cannot take the result is reported now, not after the download.
    if (FCommandLine->Count() > 0) {
        const QString folder = QFileInfo(FCommandLine->FinalOutputFilePath()).path();
        QString problem = PrepareOutputFolder(folder);
        if (problem.isEmpty())
            problem = ClaimPartFolder();
        // A size known to be too big is said now, not found out by a full disk.
        if (problem.isEmpty())
            problem = SpaceProblem();
        if (!problem.isEmpty()) {
            DropPrestart();
            Log(problem, QStringLiteral("Error"));
            Report(problem, ltError);
            FFailReason = problem;
            FState = tdsDownloading;
            FStoppedByUser = false;
            FailChain();
            return;
        }
    }
    // Skip concerns files from before this run; a namesake another row of this run wrote
    // gets the next free index instead.
    if (FOverwrite == 2 && QFileInfo::exists(FCommandLine->FinalOutputFilePath())
        && !PublishedByOther(FCommandLine->FinalOutputFilePath(), FSerial)) {
        DropPrestart();
        FState = tdsSkipped;
        FinishDownload(true);
        return;
    }
    FState = tdsDownloading;
    FStoppedByUser = false;
    FLiveStopAsked = false;
    FRunFirstItem = -1;
    if (!FCommandLine->SubtitleLeftOut().isEmpty()) {
        Report(FCommandLine->SubtitleLeftOut(), ltWarning);
        FSubtitleDropped = true;
        FSubtitleReason = tr("this file type cannot hold it");
    }
    if (DownloadUpdateUIState)
        DownloadUpdateUIState(usDownloading);
    FTransferBegan = false;
    if (FPrestart != prNone) {
        GoOnFromPrestart();
        return;
    }
    RunNextCommandLineItem();
}

void TDownloadProcess::RunNextCommandLineItem()
{
    FPreviousProgress = -1;
    const int next = FCommandLine->CommandLineItemIndex() + 1;
    if (next < FCommandLine->Count()) {
        if (!FPostProcessing && next > 0 && OnlyPostProcessingFrom(next)) {
            // Nothing more to fetch: the slot can go to the next download while this
            // one joins or converts.
            FPostProcessing = true;
            if (TransferEnded)
                TransferEnded();
        }
        RunOrQueue(next);
    } else {
        FinishDownload(false);
    }
}

void TDownloadProcess::Stop()
{
    // A run started ahead belongs to a download that has not begun: it just goes.
    if (FPrestart != prNone) {
        DropPrestart();
        return;
    }
    // A live recording stops as the user means it: the file so far is finished and kept.
    if (FProcess->IsActive() && FCommandLine && FCommandLine->LiveRecording() && !FLiveStopAsked
        && CurrentItem().Backend == bkyoutubedl) {
        FLiveStopAsked = true;
        FProcess->InterruptTree();
        return;
    }
    if (FProcess->IsActive()) {
        TBaseProcess::Stop();
        return;
    }
    const bool fetching = bool(FOwnFetch);
    FOwnFetch.reset(); // ends the transfer and its thread
    // Between two steps only a chain that waits for a core to post-process is running.
    if (FState != tdsDownloading || (!FPostProcessing && !fetching))
        return;
    FStoppedByUser = true;
    LeavePostProcessing();
    // Reported from the event loop, as the end of a stopped child is: the caller finishes
    // its own stop (and its counting) first.
    QTimer::singleShot(0, this, [this] {
        if (FState != tdsDownloading || FProcess->IsActive())
            return;
        EndStopped();
        FState = tdsFinished;
        FCommandLine->SetIsDone(true);
        if (DownloadDone)
            DownloadDone(false, tr("Stopped by user"));
    });
}

void TDownloadProcess::ApplyLearned(const QString &Path)
{
    QFile file(Path);
    QByteArray data;
    // One short line per video; anything longer is not what the run was asked to write.
    if (file.open(QIODevice::ReadOnly))
        data = file.read(1 << 20);
    QJsonObject learned;
    const QList<QByteArray> lines = data.split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QJsonDocument doc = QJsonDocument::fromJson(it->trimmed());
        if (doc.isObject()) {
            learned = doc.object();
            break;
        }
    }
    // Read as the adding reads a whole document, so the name and the tags come out the same.
    QString title = TJsonParser::VideoTitle(learned).trimmed();
    if (title.isEmpty())
        title = learned.value(QStringLiteral("id")).toString().trimmed();
    const QHash<QString, QString> fields = TJsonParser::VideoFields(learned);
    const double seconds = learned.value(QStringLiteral("duration")).toDouble();
    const qint64 duration = seconds > 0 && seconds < 1e9 ? qint64(seconds) : 0;
    if (title.isEmpty()) {
        Report(tr("The engine did not tell the video's title; the file keeps the name \"%1\".")
                   .arg(QFileInfo(FCommandLine->FinalOutputFilePath()).fileName()),
               ltWarning);
    } else {
        TCommandLineGenerator::CompleteLearnedChain(*FCommandLine, title, fields);
    }
    if (VideoLearned)
        VideoLearned(title, duration, fields);
}

void TDownloadProcess::RunCommandLineItem(const TCommandLineItem &Item)
{
    if (FProcess->IsActive() || FOwnFetch)
        return;
    if (Item.Backend == bkfetch) {
        RunOwnFetch(Item);
        return;
    }
    if (!Item.InfoJsonPath.isEmpty() && !Item.LinkArgs.isEmpty() && !QFileInfo::exists(Item.InfoJsonPath)) {
        const QString msg = tr("The information saved for this video is gone (%1); learning it again from "
                                           "its link.")
                                .arg(Item.InfoJsonPath);
        Log(msg, QStringLiteral("Info"));
        Report(msg, ltWarning);
        RunFromLink(Item);
        return;
    }
    FRunFirstItem = FCommandLine->CommandLineItemIndex();
    FRunArgs = Item.Args;
    FRunCmd = CommandText(FRunArgs);
    FRunFromLink = Item.LinkArgs.isEmpty();
    FProgramPath = BackendPath ? BackendPath(Item.Backend) : QString();
    FProcess->SetProgram(FProgramPath);
    // The child gets the argument list; the text is only for logs.
    FProcess->SetArguments(FRunArgs);
    FProcess->SetCommandText(FRunCmd);
    // Why a run fails is told by that run alone: an earlier step that succeeded may have
    // printed errors it got over.
    FFailure.Clear();
    // A program that cannot be started (missing, not executable, no path configured) is
    // reported by the runner through its end event, so the chain never waits for an end
    // that cannot come.
    FProcess->Run();
}

void TDownloadProcess::RunFromLink(const TCommandLineItem &Item)
{
    FRunFirstItem = FCommandLine->CommandLineItemIndex();
    FRunArgs = Item.LinkArgs;
    FRunCmd = CommandText(FRunArgs);
    FRunFromLink = true;
    FProgramPath = BackendPath ? BackendPath(Item.Backend) : QString();
    FProcess->SetProgram(FProgramPath);
    FProcess->SetArguments(FRunArgs);
    FProcess->SetCommandText(FRunCmd);
    FFailure.Clear();
    FProcess->Run();
}

void TDownloadProcess::EnterSharedStep(int Index)
{
    FCommandLine->SetCommandLineItemIndex(Index);
    FPreviousProgress = -1;
    FYoutubedlOutputParser.Reset();
    if (DownloadState)
        DownloadState(FCommandLine->Item(Index).InfoStr);
}

void TDownloadProcess::OnProcessRead(const QString &Text, bool /*StartsNewLine*/)
{
    if (FPrestart != prNone) {
        FHeldLines.append(Text);
        return;
    }
    if (!HasCurrentItem())
        return;
    const QString line = Text.trimmed();
    if (!FTransferBegan && CurrentItem().Backend == bkyoutubedl && line.startsWith(QLatin1String("[download]"))) {
        FTransferBegan = true;
        if (TransferBegan)
            TransferBegan();
    }
    // The child of a shared run starts on the next step's file: the caption moves on.
    const int next = FCommandLine->CommandLineItemIndex() + 1;
    if (next < FCommandLine->Count()) {
        const TCommandLineItem &following = FCommandLine->CommandLineItems().at(next);
        if (following.SharedRun && !following.StartMarker.isEmpty() && line.endsWith(following.StartMarker))
            EnterSharedStep(next);
    }
    const TCommandLineItem item = CurrentItem();
    FFailure.Feed(line, item.Backend);
    switch (item.Backend) {
    case bkyoutubedl: {
        FYoutubedlOutputParser.Parse(line);
        const TProgressData &pd = FYoutubedlOutputParser.ProgressData();
        if (pd.Progress != FPreviousProgress) {
            if (DownloadProgress)
                DownloadProgress(pd, item.InfoStr + QLatin1Char(' ') + pd.ConsoleOutput);
            FPreviousProgress = pd.Progress;
            FDownloadSpeed = pd.SpeedInBytes;
        }
        break;
    }
    case bkffmpeg: {
        FFFmpegOutputParser.Parse(line);
        TProgressData &pd = FFFmpegOutputParser.ProgressData();
        if (pd.Progress != FPreviousProgress) {
            if (DownloadProgress) {
                pd.Total = VideoDuration ? int(VideoDuration()) : 0;
                // A video of unknown length is measured by what FFmpeg says of its input.
                if (pd.Total <= 0)
                    pd.Total = FFFmpegOutputParser.InputDuration();
                DownloadProgress(pd, item.InfoStr + QLatin1Char(' ') + pd.ConsoleOutput);
            }
            FPreviousProgress = pd.Progress;
            FDownloadSpeed = 0;
        }
        break;
    }
    case bkmp4box:
    case bkfetch:
        FDownloadSpeed = 0;
        break;
    }
}

void TDownloadProcess::OnProcessTerminate(quint32 ExitCode)
{
    if (FFreed)
        return;
    if (FPrestart == prWaiting) {
        // Ended before its turn (the link failed, say): told when the download starts.
        FPrestart = prEnded;
        FPrestartExit = ExitCode;
        return;
    }
    FYoutubedlOutputParser.Reset();
    FFFmpegOutputParser.Reset();
    FPassing = ExitCode != 0 ? RetryPolicy::ClassifyOutput(FProcess->ConsoleOutput()) : RetryPolicy::fkLasting;
    // Read before the output is saved away: an engine that stopped at a sign-in or bot
    // check gets plain words in the log.
    const QString siteWants = HasCurrentItem() && CurrentItem().Backend == bkyoutubedl
                                  ? ExplainEngineError(FProcess->ConsoleOutput().join(QLatin1Char('\n')))
                                  : QString();

    // Saved stream addresses that no longer answer: the step learns the video from its
    // link, once.
    QString staleReason;
    if (!FStoppedByUser && ExitCode != 0 && !FRunFromLink && FRunFirstItem >= 0 && FRunFirstItem < FCommandLine->Count()
        && IsStaleAddressError(FProcess->ConsoleOutput(), &staleReason)) {
        SaveBackendOutput();
        const TCommandLineItem first = FCommandLine->Item(FRunFirstItem);
        const QString msg = tr("The saved stream address no longer answers (%1); learning the video again "
                                           "from its link.")
                                .arg(staleReason);
        Log(msg, QStringLiteral("Info"));
        Report(msg, ltWarning);
        FCommandLine->SetCommandLineItemIndex(FRunFirstItem);
        FPreviousProgress = -1;
        if (DownloadState)
            DownloadState(first.InfoStr);
        RunFromLink(first);
        return;
    }
    SaveBackendOutput();

    if (FStoppedByUser) {
        LeavePostProcessing();
        EndStopped();
        FState = tdsFinished;
        FCommandLine->SetIsDone(true);
        if (DownloadDone)
            DownloadDone(false, tr("Stopped by user"));
        return;
    }

    if (ExitCode == TProcessRunner::StartFailedExitCode && !FProcess->ErrorMsg().isEmpty()) {
        const QString msg = CurrentItem().InfoStr + QStringLiteral(": ") + FProcess->ErrorMsg();
        FFailure.StartFailed(CurrentItem().Backend, FProcess->ErrorMsg());
        Log(msg, QStringLiteral("Error"));
        Report(msg, ltError);
        FailChain();
        return;
    }

    Log(QStringLiteral("Process ") + FProgramPath + QStringLiteral(" exit code ") + QString::number(ExitCode),
        QStringLiteral("Info"));

    if (ExitCode != 0) {
        // A mux that FFmpeg refused may have been refused for the subtitle: the video is
        // worth more than the subtitle, so the step runs once more without it.
        if (RetryWithoutSubtitle())
            return;
        if (SkipOptionalStep())
            return;
        if (!siteWants.isEmpty())
            Report(siteWants, ltError);
        FailChain();
        return;
    }

    // Steps the child did for the next ones without saying so (a file that was already
    // there) still show their captions.
    while (FCommandLine->CommandLineItemIndex() + 1 < FCommandLine->Count()
           && FCommandLine->Item(FCommandLine->CommandLineItemIndex() + 1).SharedRun)
        EnterSharedStep(FCommandLine->CommandLineItemIndex() + 1);
    const int first = std::max(0, std::min(FRunFirstItem, FCommandLine->CommandLineItemIndex()));
    for (int i = first; i <= FCommandLine->CommandLineItemIndex(); ++i)
        if (!FCommandLine->CommandLineItems().at(i).LearnedInfoPath.isEmpty())
            ApplyLearned(FCommandLine->CommandLineItems().at(i).LearnedInfoPath);
    for (int i = first; i <= FCommandLine->CommandLineItemIndex(); ++i) {
        const TCommandLineItem item = FCommandLine->Item(i);
        QString error;
        QString reason;
        const bool fetched = QFileInfo::exists(item.TempSubtitleFilePath);
        if (!HandleSubtitle(item, error, reason)) {
            if (FCommandLine->SubtitleOptional() && !fetched) {
                // Only the preferred language was asked for, and the video has none.
                Log(error, QStringLiteral("Info"));
                FCommandLine->DropSubtitle(item.SubtitleFilePath, item.TempSubtitleFilePath);
                continue;
            }
            // The user still gets the video, only without this subtitle.
            Log(error, QStringLiteral("Error"));
            Report(error + tr(" The video is kept without this subtitle."), ltError);
            FCommandLine->DropSubtitle(item.SubtitleFilePath, item.TempSubtitleFilePath);
            FSubtitleDropped = true;
            FSubtitleReason = reason;
            if (DownloadState)
                DownloadState(tr("Subtitle could not be converted; going on without it"));
        }
    }
    AddChapterConversions();
    RunNextCommandLineItem();
}

void TDownloadProcess::FinishDownload(bool Skipped)
{
    LeavePostProcessing();
    FCommandLine->SetIsDone(true);
    if (FSubProcessFailed) {
        // A broken chain moves nothing. In a folder of its own it keeps what the engine
        // fetched, so that trying again continues it; otherwise it leaves nothing behind.
        EndWithoutResult(false);
    } else if (Skipped) {
        ClearTempFiles();
        ReleasePartFolder(true);
        if (DownloadState)
            DownloadState(tr("Copying temp file, please wait..."));
    } else {
        const TMoveResult moved = CopyTempFileToFinalFilePath();
        if (moved == mrNoSpace) {
            KeepResult();
            return;
        }
        // The side files are among the temporary ones: they go out before those are cleared.
        if (moved == mrMoved)
            PublishSideFiles();
        ClearTempFiles();
        // Steps that all succeeded but left no result, or a result that could not be
        // moved, are no success. (A chain without steps has nothing to move.)
        if (moved == mrKept) {
            ClearAllTempFiles();
            Skipped = true;
        } else if (moved == mrFailed) {
            // The reason is on the row and in the log; the result itself goes with the
            // temporary files rather than filling the disk until the next start.
            ClearAllTempFiles();
            FSubProcessFailed = true;
        } else if (moved == mrNothing && FCommandLine->Count() > 0) {
            Report(tr("The download left no file to move: ") + FCommandLine->FinalTempFilePath(), ltError);
            FSubProcessFailed = true;
        }
        RemoveByNameBase(FCommandLine->TempNameBase());
        ReleasePartFolder(true);
    }

    if (Skipped) {
        FState = tdsSkipped;
        if (DownloadSkipped)
            DownloadSkipped();
    } else {
        FState = tdsFinished;
        if (DownloadDone) {
            if (FSubProcessFailed)
                DownloadDone(false, FFailReason.isEmpty() ? QCoreApplication::translate("TDownloadProcess", "Download failed")
                                                          : QCoreApplication::translate("TDownloadProcess", "Download failed") + QStringLiteral(": ") + FFailReason);
            else if (FSubtitleDropped)
                DownloadDone(true, FSubtitleReason.isEmpty() ? QCoreApplication::translate("TDownloadProcess", "Done without subtitle")
                                                             : QCoreApplication::translate("TDownloadProcess", "Done without subtitle") + QStringLiteral(": ") + FSubtitleReason);
            else
                DownloadDone(true, tr("Done"));
        }
    }

    if (IsBatchMode && IsBatchMode()) {
        if (!FSubProcessFailed && DownloadUpdateUIState)
            DownloadUpdateUIState(usQueued);
    } else if (DownloadUpdateUIState) {
        DownloadUpdateUIState(usNormal);
    }
    if (ChainEnded)
        ChainEnded();
}
