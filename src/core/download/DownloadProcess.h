#pragma once
#include "core/download/FFmpegOutputParser.h"
#include "core/engine/FailureReason.h"
#include "core/download/YoutubedlOutputParser.h"
#include "core/engine/BaseProcess.h"
#include "core/download/CommandLine.h"
#include "core/engine/Backend.h"
#include "core/download/DownloadStates.h"
#include "core/log/LogItem.h"
#include "core/engine/ProgressData.h"
#include "core/util/Task.h"

#include <QHash>

namespace ProcessLocks {
class TFileLock;
}

#include <functional>
#include <memory>
#include <utility>

// Runs one video's download chain step by step as child processes: feeds each console
// line to the parser of the step's program, converts or copies the downloaded subtitle
// between steps, keeps a log of every child's output, removes the intermediate files and
// finally moves the result into the output folder under the overwrite rule.
//
// A chain ends in exactly one of these ways, each reported once:
//  - every step succeeded: the result is moved, DownloadDone(true, "Done");
//  - a step failed or could not be started: the rest of the chain is abandoned,
//    temporary files are removed, nothing is moved, DownloadDone(false, "Download failed");
//  - the subtitle could not be used (none downloaded, not WebVTT, no cues, or FFmpeg
//    refused it while joining, in which case that step runs again without it): the
//    later steps leave the subtitle out, the result is moved,
//    DownloadDone(true, "Done without subtitle: <why>");
//  - the user stopped it: temporary files are removed, DownloadDone(false, "Stopped by user");
//  - the final file exists and the overwrite rule says skip: DownloadSkipped.
// Every end except a user stop raises ChainEnded (the batch launcher's cue).
//
// An engine step may read the video's information from the document saved when the
// video was added (no second visit to the site). When that document is gone, or the
// stream addresses in it no longer answer (HTTP 403, 404, 410), the step learns the
// video from its link instead, once, and says why in the log. A step marked as sharing
// the previous step's run has no child of its own: the child of the step before it
// fetches both, and the caption moves on when the child starts writing its file.
//
// The process knows nothing of the application around it: its owner tells it where
// the programs are and receives what happened through the events below.
class TDownloadProcess : public TBaseProcess
{
    Q_OBJECT
public:
    using TDownloadProgressEvent = std::function<void(const TProgressData &ProgressData, const QString &StateMsg)>;
    using TDownloadDoneEvent = std::function<void(bool Success, const QString &ErrorMsg)>;
    using TDownloadUpdateState = std::function<void(const QString &StateMsg)>;
    using TDownloadUpdateUIState = std::function<void(TVideoUIState UIState)>;
    using TDownloadSkipEvent = std::function<void()>;

    explicit TDownloadProcess(int Overwrite, QObject *Parent = nullptr);
    ~TDownloadProcess() override;

    // Overwrite: 0 replace an existing final file, 1 add an index to the name, 2 skip.
    // A chain started ahead (Prestart) goes on from where its engine waits.
    void Start(int Overwrite);

    // Starts the engine run of a chain that learns its video from the link ahead of the
    // chain's turn: the engine starts, learns the video and picks its streams, then waits
    // before its transfer until Start lets it go. Nothing is reported meanwhile and the
    // process stays idle. Only for yt-dlp (its before-download hook holds the run).
    // Returns whether a run was started.
    bool Prestart();
    bool IsPrestarted() const { return FPrestart != prNone; }
    // Ends a run started ahead without a word and removes what it wrote.
    void DropPrestart();

    TCommandLine &CommandLine() { return *FCommandLine; }
    const TCommandLine &CommandLine() const { return *FCommandLine; }
    // Takes over a freshly generated chain; the previous one is destroyed. A run started
    // ahead goes on only when the new chain asks for exactly what it runs (the chain it
    // runs is then kept); otherwise it is dropped.
    void SetCommandLine(std::unique_ptr<TCommandLine> CommandLine);

    TDownloadState State() const { return FState; }
    qint64 DownloadSpeed() const { return FDownloadSpeed; }
    int Overwrite() const { return FOverwrite; }
    // Why the last chain failed: the last error line its steps printed (empty when none).
    const TFailureReason &Failure() const { return FFailure; }
    // Whether the failed step's whole output tells a cause that passes (RetryPolicy).
    int PassingFailure() const { return FPassing; }

    TDownloadProgressEvent DownloadProgress;
    TDownloadDoneEvent DownloadDone;
    TDownloadUpdateState DownloadState;
    TDownloadUpdateUIState DownloadUpdateUIState;
    TDownloadSkipEvent DownloadSkipped;

    // What the process asks of and tells its owner. Unset: the program path is empty
    // (the step cannot start), the duration 0, nothing is logged, no batch runs.
    std::function<QString(TBackend Backend)> BackendPath;
    std::function<qint64()> VideoDuration;
    std::function<void(const QString &Msg, TLogType LogType)> AddToLog;
    std::function<bool()> IsBatchMode;
    // Raised last at the end of every chain that was not stopped by the user.
    std::function<void()> ChainEnded;
    // The chain's last transfer ended and only FFmpeg steps (joining, converting) are
    // left: a batch may start the next download beside them. Raised at most once a chain.
    std::function<void()> TransferEnded;
    // The chain's first transfer began (the engine names its first file). Raised at most
    // once a start.
    std::function<void()> TransferBegan;
    // A run that learned the video from its link while it downloaded tells what it
    // learned (the title, the length in seconds or 0, the fields of its document).
    std::function<void(const QString &Title, qint64 Duration, const QHash<QString, QString> &Fields)> VideoLearned;
    // True while the chain has ended its transfers and joins or converts what they left
    // (running or waiting for a free core).
    bool IsPostProcessing() const { return FPostProcessing; }
    // Stops the chain; a chain waiting for a free core to post-process ends as stopped.
    // A chain with a folder of its own keeps what the engine fetched there, so that the
    // next start of the same download continues it.
    void Stop() override;
    // Stops the chain as Stop does and throws its partial files away (also those of a
    // download that is not running).
    void StopAndDiscard();
    // The folder of partial files this download holds now (while it runs); empty when none.
    QString HeldPartFolder() const;
    // Removes a download's folder of partial files (only such a folder, never through a link).
    static bool RemovePartFolder(const QString &Folder);
    // The chain finished but its result could not be moved into the output folder (no
    // room there): the file stays in the chain's own folder until MoveKeptResult.
    bool HasKeptResult() const { return !FKeptResult.isEmpty(); }
    const QString &KeptResult() const { return FKeptResult; }
    // Tries the move of a kept result again; the download ends as a chain's end does
    // (DownloadDone, ChainEnded), still kept when there is no room yet.
    void MoveKeptResult();
    // The free bytes of the disk that holds Path (its nearest existing folder); -1 when
    // unknown.
    static qint64 FreeSpace(const QString &Path);
    static bool SameDisk(const QString &A, const QString &B);
    // The words a row shows while its finished file waits for room.
    static QString KeptText(const QString &Folder);
    // Where each child's console output is kept; empty: the working folder.
    void SetBackendOutputFolder(const QString &Folder) { FBackendOutputFolder = Folder; }

    // Whether an engine's output says that a stream address no longer answers.
    static bool IsStaleAddressError(const QStringList &Lines, QString *Reason = nullptr);

private:
    // Removes every file of the temporary folder that belongs to a chain's name base.
    static void RemoveByNameBase(const QString &Base);
    void RunNextCommandLineItem();
    // Start of a chain whose first run was started ahead: lets it go on (or reports the
    // end it already reached).
    void GoOnFromPrestart();
    void RunCommandLineItem(const TCommandLineItem &Item);
    // A step without a child: the program's own capped transfer (a cover picture).
    void RunOwnFetch(const TCommandLineItem &Item);
    void OwnFetchEnded(const QString &ErrorMsg);
    // Runs the step with the arguments that learn the video from its link.
    void RunFromLink(const TCommandLineItem &Item);
    // Moves the caption on to steps that share the running child.
    void EnterSharedStep(int Index);
    void Report(const QString &Msg, TLogType LogType);
    void OnProcessRead(const QString &Text, bool StartsNewLine);
    void OnProcessTerminate(quint32 ExitCode);
    // Converts (MP4) or checks and copies (WebM) the subtitle a successful step
    // downloaded. Returns false with the details and a few plain words why when the
    // subtitle cannot be used.
    bool HandleSubtitle(const TCommandLineItem &Item, QString &ErrorMsg, QString &Reason);
    // For a part of the video: cuts the subtitles the step's run wrote whole to that part.
    // Returns false with the details and a few plain words why when the chosen subtitle
    // cannot be cut; a further language that cannot be cut is left out.
    bool CutSubtitles(const TCommandLineItem &Item, QString &ErrorMsg, QString &Reason);
    // After an FFmpeg step failed: when it joined a subtitle, runs it again without.
    bool RetryWithoutSubtitle();
    // A failed finishing touch costs only itself: the chain goes on without it.
    bool SkipOptionalStep();
    // Once the engine has split its file into chapters, each part gets the conversion of
    // the result as steps of their own, right after the current one.
    void AddChapterConversions();
    void SaveBackendOutput();
    // Makes the chain's own folder and locks it for this run. Returns the reason when
    // it cannot (another run of the program downloads the same streams).
    QString ClaimPartFolder();
    // A size the video's document tells that the disks cannot take, in plain words; empty
    // when there is room or no size is known.
    QString SpaceProblem() const;
    // Lets the folder go: removed when Discard is set or nothing worth keeping is in it.
    void ReleasePartFolder(bool Discard);
    // A chain that ends without a result to move: in a folder of its own what the engine
    // fetched stays for the next start (unless Discard); otherwise nothing stays.
    void EndWithoutResult(bool Discard);
    // The end of a stopped chain (the parts go only when the stop asked for it).
    void EndStopped() { EndWithoutResult(std::exchange(FDiscardOnStop, false)); }
    // The finished file found no room in the output folder: it waits in the chain's
    // folder, and the download ends saying so.
    void KeepResult();
    // A start of a download whose finished file waits for room moves it instead (true).
    bool MovesKeptResult(int Overwrite);
    void ClearTempFiles();
    // Also removes what the chain's last step left (or was writing) in the temporary
    // folder; used when the chain ends without a result to move.
    void ClearAllTempFiles();
    enum TMoveResult { mrNothing, mrMoved, mrFailed, mrKept, mrNoSpace };
    TMoveResult CopyTempFileToFinalFilePath();
    // The subtitle file and the chapter files beside the moved result.
    void PublishSideFiles();
    void RemoveChapterFolder();
    void FinishDownload(bool Skipped);
    // Ends the chain after a step that failed, could not start, or whose subtitle could
    // not be handled.
    void FailChain();
    bool HasCurrentItem() const;
    // Stop was asked of a live recording once; a second Stop ends it outright.
    bool FLiveStopAsked = false;
    TCommandLineItem CurrentItem() const;
    // Names and finishes the chain after what a learning run wrote to Path.
    void ApplyLearned(const QString &Path);
    // Whether the steps from Index on are all FFmpeg steps.
    bool OnlyPostProcessingFrom(int Index) const;
    // Runs the next step now, or once a core is free when it is post-processing.
    void RunOrQueue(int Index);
    // Gives back the chain's post-processing place, if it holds one, and lets the next
    // waiting chain run.
    void LeavePostProcessing();

    // A run started ahead: none, waiting for Start, or ended before Start came.
    enum TPrestart { prNone, prWaiting, prEnded };
    TPrestart FPrestart = prNone;
    // Its console lines while it waits; Start hands them on as if they came then.
    QStringList FHeldLines;
    quint32 FPrestartExit = 0;
    bool FTransferBegan = false;

    TYoutubedlOutputParser FYoutubedlOutputParser;
    TFFmpegOutputParser FFFmpegOutputParser;
    TFailureReason FFailure;
    int FPassing = 0;
    int FPreviousProgress = -1;
    std::unique_ptr<TCommandLine> FCommandLine;
    TDownloadState FState = tdsIdle;
    int FOverwrite = 0;
    qint64 FDownloadSpeed = 0;
    bool FSubProcessFailed = false;
    // Tells this download's results from those of the other downloads of this run.
    const quint64 FSerial;
    // The chosen subtitle could not be used; the chain went on without it.
    bool FSubtitleDropped = false;
    QString FSubtitleReason;
    // Why the chain failed, in plain words, when the program itself knows it.
    QString FFailReason;
    // Program of the step that runs or ran last, for the exit-code log line.
    QString FProgramPath;
    QString FBackendOutputFolder;
    // The running child: the first step it serves, its argument text, its arguments and
    // whether it learns the video from its link.
    int FRunFirstItem = -1;
    QString FRunCmd;
    QStringList FRunArgs;
    bool FRunFromLink = false;
    // Post-processing beside other transfers: entered, holding one of the places (one
    // per core), waiting for one.
    bool FPostProcessing = false;
    bool FHoldsPostPlace = false;
    bool FWaitingForPlace = false;
    // The lock on the chain's own folder while the chain runs (null without one).
    std::unique_ptr<ProcessLocks::TFileLock> FPartLock;
    // The stop asked for throws the partial files away.
    bool FDiscardOnStop = false;
    // The finished file waiting in the chain's folder for room in the output folder.
    QString FKeptResult;
    // The program's own transfer that runs as a step (dropping it stops it).
    std::unique_ptr<TResultJob<QString>> FOwnFetch;
};
