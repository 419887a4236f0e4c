#pragma once
#include "core/engine/BaseProcess.h"
#include "core/engine/EngineFacts.h"
#include "core/settings/Settings.h"

#include <QList>
#include <QStringList>

#include <QTemporaryFile>

#include <QHash>

#include <deque>
#include <functional>
#include <memory>

// Asks the engine for the information documents of several links in one run: "-j" with
// the links in a batch file ("-a FILE", a private file in the program's temporary folder,
// removed when the run ends), one document per output line, the engine going on after a
// link that fails. One start of the engine (and of its interpreter) serves the whole list,
// however long it is: no link is ever on the command line, so no count or length of links
// can exceed what the system passes to a program.
//
// A document is matched to its link by the engine's "original_url", else "webpage_url",
// else by order (the engine works through its links one after the other); an "ERROR:"
// line goes to the next link that has no outcome yet. Results are raised as they become
// final: a document at once, a failure once a later link has an outcome or the run has
// ended (an engine may print an error for a link and still deliver its document). A link
// the engine passed over without a document or an error (a later one has its outcome)
// fails at once with NoDocumentMessage().
//
// Results are raised from the event loop, never from inside the runner's read event, and
// one after the other: a handler may wait with the event loop running (a picture being
// fetched) while the engine writes on; its lines wait in order and no line is lost.
//
// Use: create, bind the events, Start; the run ends with OnFinished (not after Stop).
class TVideoInfoBatchExtractProcess : public TBaseProcess
{
    Q_OBJECT
public:
    // settings and engine (the core's engine facts) must outlive the object; they are read
    // at Start. TempDir holds the batch file.
    TVideoInfoBatchExtractProcess(const QStringList &Links, const QString &BackendPath, const QString &TempDir,
                                  const TSettings &Settings, const TEngineFacts &Engine, QObject *Parent = nullptr);
    ~TVideoInfoBatchExtractProcess() override;

    // Learns the links as entries of one playlist instead: "-j PLAYLIST --playlist-items
    // ITEMS", Items (1-based positions in the listing) parallel to Links. The engine then
    // merges what the listing says of each entry, as it does for its own downloads, and
    // no entry that is not asked for is touched.
    void SetPlaylist(const QString &PlaylistLink, const QList<int> &Items);
    // Learns every Step-th entry of a playlist from its First (1-based) instead: "-j
    // PLAYLIST --playlist-items First::Step", started before the caller knows the entries
    // (beside their listing). Its lines wait until SetEntries names the entries; a run
    // whose waiting output grows past MaxHeldBytes is ended and counts as Dropped.
    void SetPlaylistStride(const QString &PlaylistLink, int First, int Step);
    // Learns the entries at Places (1-based, ascending) of a playlist the same way, before
    // the caller knows them: one run for entries picked by their places, beside the listing.
    void SetPlaylistPicks(const QString &PlaylistLink, const QList<int> &Places);
    // Whether a run begun before its entries were known (a stride or picks) learns the
    // entry at Place.
    bool Serves(int Place) const;
    // The entries a stride run serves: Links with their places in the listing, every
    // place of its stride that the listing has. Results are raised from here on.
    void SetEntries(const QStringList &Links, const QList<int> &Items);
    // True when a stride run was ended before its entries were named.
    bool Dropped() const { return FDropped; }
    static constexpr qsizetype MaxHeldBytes = 64 * 1024 * 1024;
    // Whether the engine of these settings takes "--playlist-items START::STEP" (yt-dlp
    // 2022.06.22 and later, or of an unknown version: the program keeps it current).
    static bool TakesStrides(const TSettings &Settings, const TEngineFacts &Engine);

    void Start();

    // True from Start until the end of the run has been handled (also after Stop).
    bool IsRunning() const { return FIsRunning; }
    const QStringList &Links() const { return FLinks; }
    QString Cmd() const { return FCmd; }
    QStringList Arguments() const { return FArguments; }

    // Index: position in Links. The document is the engine's line as it came.
    std::function<void(int Index, const QString &Json)> OnDocument;
    // The link could not be learned; ErrorMsg is the engine's reason.
    std::function<void(int Index, const QString &ErrorMsg)> OnFailure;
    // Raised once after the last result of a run that was not stopped.
    std::function<void()> OnFinished;

    // A document longer than this is refused for its link.
    static constexpr qsizetype MaxDocumentSize = 64 * 1024 * 1024;

    static void BuildArguments(const QString &BatchFile, const TSettings &Settings, const TEngineFacts &Engine,
                               QStringList &Arguments, QString &Cmd);
    // Why a link cannot go in a batch file as it is (a line break or other control
    // character in it, or a blank before "#", where the engine cuts the line); empty when
    // it can. Such a link fails alone.
    static void BuildPlaylistArguments(const QString &PlaylistLink, const QString &Items, const TSettings &Settings,
                                       const TEngineFacts &Engine, QStringList &Arguments, QString &Cmd);
    static QString BatchLinkProblem(const QString &Link);
    // The batch file of the running engine (empty when there is none).
    QString BatchFilePath() const;
    // Whether running the engine once more for the link may help: a lost connection,
    // a time-out, a server error, a link the engine passed over, or no reason at all. An
    // unknown site, a missing video or a refused login fail the same way again.
    static bool IsRetryableError(const QString &ErrorMsg);
    // The failure of a link the engine went past without a word about it.
    static QString NoDocumentMessage();

private:
    enum TOutcome { ocNone, ocDocument, ocError, ocReported };

    void OnProcessRead(const QString &Text, bool StartsNewLine);
    void OnProcessTerminate(quint32 ExitCode);
    void HandleLine(const QString &Line);
    void HandleDocument(const QString &Line);
    void HandleError(const QString &Line);
    int MatchDocument(const QString &Line) const;
    // Reports the failures of links the engine has gone past (those before Rank in its
    // order), which can no longer get a document; a link among them without any outcome
    // fails with Missing.
    void ReportFailuresBefore(int Rank, const QString &Missing);
    // Marks the link as failed; the failure is reported once no document can follow it.
    void SetError(int Index, const QString &ErrorMsg);
    // Ends a run that never started an engine: every link without a result fails.
    void FinishWithoutEngine(const QString &ErrorMsg);
    // The links' outcomes and lookups, empty, and the order in which the engine works
    // through them.
    void ResetLinks();
    void SetOrder();
    void ScheduleDelivery();
    // Queues a complete console line and makes sure it is handled from the event loop.
    void QueueLine(QString Line);
    // Handles the queued lines in order (never nested), then the end of the run when the
    // engine has ended.
    void DeliverQueued();
    void Finish();

    QStringList FLinks;
    QString FPlaylistLink;
    QList<int> FItems;
    // A stride run, its stride, and whether its lines wait for SetEntries.
    bool FStride = false;
    int FFirst = 1;
    int FStep = 1;
    // Places of a picks run (a stride run of its own kind); empty for a stride.
    QList<int> FPicks;
    bool FHeld = false;
    qsizetype FHeldBytes = 0;
    bool FDropped = false;
    QString FBackendPath;
    QString FTempDir;
    std::unique_ptr<QTemporaryFile> FBatchFile;
    const TSettings &FSettings;
    const TEngineFacts &FEngine;
    QString FCmd;
    QStringList FArguments;
    bool FIsRunning = false;
    QList<TOutcome> FOutcomes;
    QStringList FErrors;
    // Link indices in the engine's order (ascending places for a playlist), and the rank
    // of each link in it.
    QList<int> FOrder;
    QList<int> FRank;
    // Links of a lower rank have all been reported (a document or a failure).
    int FSettled = 0;
    // Positions of each link (trimmed), for matching documents by their address.
    QHash<QString, QList<int>> FLinkIndex;
    // Places of a playlist's entries, for matching documents by their "playlist_index".
    QHash<int, QList<int>> FItemIndex;
    // The engine works on the link of this rank or a later one.
    int FCursor = 0;
    QString FLastLine;
    // Complete lines not handled yet, and the state of their delivery.
    std::deque<QString> FQueued;
    bool FDelivering = false;
    bool FDeliveryScheduled = false;
    // The engine has ended; the end is handled once every queued line has been.
    bool FEnded = false;
    quint32 FExitCode = 0;
};
