#pragma once
#include "core/batch/BatchRows.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <memory>

class TRowList;
class TVideoItem;

// Starts the queued rows of a batch, at most ProcessCount at a time, and the next one
// whenever a download ends; counts the outcomes. The queue holds the rows themselves
// (never keeping one alive): a row that leaves the list leaves the queue, and the rows
// around it keep their turns.
class TBatchModeLaunchManager
{
public:
    using TQueue = QList<std::weak_ptr<TVideoItem>>;

    // List: the rows that may be queued; Rows: what is done with them.
    TBatchModeLaunchManager(IBatchRows &Rows, const TRowList &List);
    ~TBatchModeLaunchManager();
    TBatchModeLaunchManager(const TBatchModeLaunchManager &) = delete;
    TBatchModeLaunchManager &operator=(const TBatchModeLaunchManager &) = delete;

    // Rows to download, in list order.
    TQueue &ItemsToLaunch() { return FItemsToLaunch; }
    const TQueue &ItemsToLaunch() const { return FItemsToLaunch; }
    int ProcessCount() const { return FProcessCount; }
    void SetProcessCount(int Count) { FProcessCount = Count; }
    int SuccessCount() const { return FSuccessCount; }
    void SetSuccessCount(int Count) { FSuccessCount = Count; }
    int ErrorCount() const { return FErrorCount; }
    void SetErrorCount(int Count) { FErrorCount = Count; }
    int SkippedCount() const { return FSkippedCount; }
    void SetSkippedCount(int Count) { FSkippedCount = Count; }
    // Downloads of this batch that the user stopped.
    int StoppedCount() const { return FStoppedCount; }
    void SetStoppedCount(int Count) { FStoppedCount = Count; }
    bool IsFinished() const { return FIsFinished; }
    // "3 succeeded, 1 failed, 2 skipped, 1 stopped" (skipped and stopped only when any).
    QString SummaryText() const;

    // Rows of the coming batch that could not even be prepared; Launch counts them as
    // failed.
    int FailedBeforeLaunch() const { return FFailedBeforeLaunch; }
    void SetFailedBeforeLaunch(int Count) { FFailedBeforeLaunch = Count; }
    // Rows passed over before the launch (downloaded before); counted as skipped.
    void SetSkippedBeforeLaunch(int Count) { FSkippedBeforeLaunch = Count; }
    // Starts the first downloads of a batch. An empty queue ends the batch at once.
    void Launch();
    // Starts the next queued row while fewer than ProcessCount run, or ends the batch
    // when nothing is left to start and nothing runs.
    void LaunchNewProcess();
    // A parallel count changed while the batch runs counts at once: more waiting rows
    // start now; with a smaller count the running ones go on and no new one starts
    // until fewer run.
    void ChangeProcessCount(int Count);
    // A download's transfer began: the next waiting row may start its engine ahead, as
    // long as fewer rows wait so than places are taken.
    void PrestartNext();
    // Stops every row of the list.
    void Stop();
    // A row joins the running batch at the end of its queue; it starts at once when fewer
    // than Limit queued rows are downloading. Does nothing once the batch has ended.
    void Enqueue(const std::shared_ptr<TVideoItem> &Row, int Limit);
    // Queued rows not started yet.
    int WaitingCount() const { return qMax(0, int(FItemsToLaunch.size()) - (FLastRunIndex + 1)); }
    // True when the row is queued and has not been started yet.
    bool IsWaiting(const TVideoItem *Row) const;
    // Queued rows that are downloading.
    int ActiveCount() const;
    // Queued rows that hold a place (downloading, not only post-processing).
    int SlotCount() const;
    void ResetCounters();

private:
    // Rows First..First+Count-1 of the list are about to go: they leave the queue.
    void RowsLeaving(int First, int Count);
    void StartPosition(int Position);
    // Brings the first waiting row whose site lets it start to the next position; false
    // when every waiting row waits for its site (or none waits).
    bool PickNext();
    void FinishBatch();

    IBatchRows &FRows;
    const TRowList &FList;
    QMetaObject::Connection FLeaving;
    TQueue FItemsToLaunch;
    // The last queue position started; the positions after it wait.
    int FLastRunIndex = -1;
    int FProcessCount = 1;
    bool FIsFinished = true;
    int FSuccessCount = 0;
    int FErrorCount = 0;
    int FSkippedCount = 0;
    int FStoppedCount = 0;
    int FFailedBeforeLaunch = 0;
    int FSkippedBeforeLaunch = 0;
};
