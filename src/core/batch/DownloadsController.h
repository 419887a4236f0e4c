#pragma once
#include "core/batch/BatchRows.h"
#include "core/rows/VideoItem.h"
#include "core/video/VideoInfo.h"
#include "core/util/Task.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TAppCore;
class TBatchModeLaunchManager;
class TDownloadProcess;
class TVideoInfo;
struct TCommandLineParameters;
struct TSettings;

// The downloading side of the main window without widgets: building a row's chain,
// single-row Download and Stop, "Download All" and "Stop All" with the batch launcher,
// the batch counters and summary, and the small operations through which rows read and
// change their video. Creates the application's batch launcher and serves as its rows.
class TDownloadsController : public IBatchRows
{
public:
    explicit TDownloadsController(TAppCore &Core);
    ~TDownloadsController() override;

    TBatchModeLaunchManager &BatchModeLaunchManager() { return *FLauncher; }
    TAppCore &Core() const { return FCore; }
    // The parallel count announced for the running (or last) batch.
    int DownloadThreadCount() const { return FDownloadThreadCount; }

    // Builds row ItemIndex's chain and hands it to the row's download process; in batch
    // mode the row is also queued. Returns true on success. On failure ErrorMsg holds
    // the reason, which can be empty when the chosen format has no recipe. A row listed from
    // its playlist learns its details first (LearnDetails); this does not wait for them.
    bool PrepareCommandline(int ItemIndex, QString &ErrorMsg, bool IsBatchMode);
    // Ends once the row's details are known when they are still being learned (the
    // progress window shows meanwhile); false when they could not be had.
    TTask<bool> LearnDetails(TVideoItemPtr Item);
    // The video's media choices as the generator takes them: range, audio language
    // (the row's, else the default), subtitle kind, fields and the file's name.
    static void AddMediaParams(const TVideoInfo &Video, const TSettings &Settings, TCommandLineParameters &Params);

    // A row's own Download button: while a batch runs the row joins its queue; otherwise
    // prepares the row and starts it. A preparation error goes to the log and nothing starts.
    void DownloadItem(int ItemIndex);
    // A row added or handed over while a batch runs joins the batch's queue (its chain is
    // checked first; a row whose chain cannot be built stays out with its error logged).
    // Does nothing outside a batch, for a downloaded row or for a row already queued.
    void JoinBatch(int ItemIndex);
    // Changing a choice of row ItemIndex (format, subtitle or conversion): a downloaded
    // row becomes idle again. Waiting rows of a batch take the change when they start.
    void ChoiceChanged(int ItemIndex);
    // A row's Stop (after the row's own confirmation).
    void StopItem(int ItemIndex);

    // Row actions on a set of rows (each does what fits the row it meets, and passes
    // over the others). Pause: a running row stops to go on later, keeping its partial
    // files; a waiting one stays out of its batch. Resume: paused rows download again and
    // fetch only what is missing. Discard: stops and throws the partial files away.
    // Retry: failed rows download again (a finished file that waited for room is moved).
    void PauseRows(const QList<TVideoItemPtr> &Rows);
    void ResumeRows(const QList<TVideoItemPtr> &Rows);
    void DiscardRows(const QList<TVideoItemPtr> &Rows);
    void RetryRows(const QList<TVideoItemPtr> &Rows);
    // The same on every row of the list: "Pause All", "Resume All", "Retry failed".
    void PauseAll();
    void ResumeAll();
    void RetryFailed();
    // A site asked the program to slow down: its rows pause until then (the running ones
    // keep their partial files) and go on by themselves.
    void PauseSite(const QString &Site, const QDateTime &Until);
    // When the site may be visited again; invalid when it is not paused.
    QDateTime SiteResumeTime(const QString &Site) const;
    // The words a row of a paused site shows.
    static QString SlowDownText(const QDateTime &Until);

    // "Download All". Rows downloaded before are passed over (and counted as skipped)
    // unless the row or DownloadAgain says to take them again. A task: the window handles
    // its events while a long list is prepared; it ends when the batch is launched.
    TTask<void> DownloadAll();
    // The same for the given rows only (rows the list no longer has are passed over).
    TTask<void> DownloadSome(QList<TVideoItemPtr> Only, bool Everything = false);
    bool DownloadAgain = false;
    // Set: "Download All" takes only the rows it lets through (a subscription check's).
    std::function<bool(const TVideoItem &Row)> BatchTakes;
    // "Stop All" after asking the user; StopAll stops without asking.
    void StopAllBtnClick();
    void StopAll();

    void LogBatchModeNumbers();
    // Whether a log entry is one of the summary lines LogBatchModeNumbers writes.
    static bool IsBatchSummaryEntry(const QString &Msg);

    void UpdateSelectedFormat(int ItemIndex, int SelectedFormatIndex);
    void UpdateSelectedSubtitle(int ItemIndex, int SelectedSubtitleIndex);
    // The row's conversion template (its own list; the video keeps no copy).
    void UpdateSelectedEncoding(int ItemIndex, int SelectedEncodingIndex);
    bool EnableSubtitleList(int ItemIndex) const;
    qint64 GetDuration(int Index) const;
    // Removes the row (with its video), stopping its download first.
    void DeleteVideoUIItem(int Index);

    // What a row gets to download: the settings of the moment, the log, its process bound
    // to the application, and its end told back here (history, batch counts, next row).
    static TRowDownloadHost RowHost(TAppCore &Core);
    // Binds a row's download process to the application: program paths, the log, the
    // batch flag and the hand-over to the batch launcher (the row binds what concerns
    // its video).
    static void ConnectProcess(TAppCore &Core, TDownloadProcess &Process);

    // Routines the rows and download processes call; they do nothing outside a batch.
    static void IncBatchSuccessCount(TAppCore &Core);
    static void IncBatchErrorCount(TAppCore &Core);
    static void IncBatchSkippedCount(TAppCore &Core);
    static void IncBatchStoppedCount(TAppCore &Core);
    static void LaunchNextIfBatch(TAppCore &Core);
    // Duration in seconds of the video at Index; 0 when there is none.
    static qint64 DurationOf(const TAppCore &Core, int Index);

    // A video known only by its link, to be learned by its download's engine run: every
    // format of the catalogue is offered (the engine picks the streams), and the subtitle
    // SubtitleCode when one is asked for. The title is the link until the run tells it.
    static TVideoInfoPtr VideoToLearnOnDownload(const QString &Link, const TInterfaceFormatList &Catalogue,
                                                const QString &SubtitleCode);

    // IBatchRows
    TDownloadState RowState(const TVideoItem &Row) const override;
    bool RowHoldsSlot(const TVideoItem &Row) const override;
    void StartRow(TVideoItem &Row) override;
    bool PrestartRow(TVideoItem &Row) override;
    bool RowPrestarted(const TVideoItem &Row) const override;
    void StopRow(TVideoItem &Row) override;
    void ScrollToRow(const TVideoItem &Row) override;
    void BatchFinished() override;
    QString RowSite(const TVideoItem &Row) const override;
    bool SiteMayStart(const QString &Site, int Running) const override;
    void WaitForSites() override;
    bool RowMayStartNow(const TVideoItem &Row) const override;

private:
    // A row whose download could not be prepared shows the reason and the failed look.
    void ShowPrepareFailure(int ItemIndex, QString Error);
    // A row whose details are still being learned.
    static bool DetailsPending(const TVideoItem &Row);
    // What DownloadItem, JoinBatch and StartRow do once the row's details are known.
    void DownloadNow(int ItemIndex);
    void JoinNow(int ItemIndex);
    void StartNow(TVideoItem &Row);
    TTask<void> AfterDetails(TVideoItemPtr Item, int Step);
    // Runs the task beside the event loop; it is cancelled when the controller goes.
    void Run(TTask<void> Task);
    // A failed download that passes by itself: tried again later, or held until its site
    // may be visited again. False when the failure stands.
    bool TakeFailure(TVideoItem &Item);
    // A row the program paused for its site waits for the site; one the user paused stays.
    bool TakePause(TVideoItem &Item);
    // Rows being paused because their site asked to slow down.
    QSet<const TVideoItem *> FPausingForSite;
    // Rows waiting for a retry or their site outside a batch's queue.
    QSet<const TVideoItem *> FHeld;
    // When rows of a batch's queue are tried again.
    QHash<const TVideoItem *, QDateTime> FRetryAt;
    // Puts a row that waits (for its next try or its site) back into the running batch's
    // queue, where it starts once it may; false outside a batch.
    bool Requeue(TVideoItem &Item);
    // Calls the launcher again when the next waiting row may start.
    void WakeAt(const QDateTime &When);
    // Starts a row again (resumed, retried, its site's pause over): it joins a running
    // batch, else it downloads at once.
    void Restart(const TVideoItemPtr &Item);
    // Rows waiting for their site's pause to end go on.
    void ResumeSites();
    // Replace: the time the site itself named takes the place of the guess (the pause is
    // not counted again).
    void PauseSite(const QString &Site, const QDateTime &Until, bool Replace);
    struct TSitePause
    {
        QDateTime Until;
        int Times = 0;
    };
    QHash<QString, TSitePause> FSitePauses;
    // Rows held for a paused site outside a batch.
    QList<std::weak_ptr<TVideoItem>> FSiteHeld;
    // Ends with the controller: timers that fire later find it gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    std::vector<QPointer<TVoidJob>> FJobs;
    TAppCore &FCore;
    std::shared_ptr<TBatchModeLaunchManager> FLauncher;
    int FDownloadThreadCount = 0;
};
