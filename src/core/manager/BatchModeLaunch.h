#pragma once
#include "manager/BatchRows.h"

#include <QList>

// Starts the queued rows of a batch, at most ProcessCount at a time, and the next one
// whenever a download ends; counts the outcomes.
class TBatchModeLaunchManager
{
public:
    explicit TBatchModeLaunchManager(IBatchRows &Rows);

    // Row indices to download, in list order.
    QList<int> &ItemsToLaunch() { return FItemsToLaunch; }
    const QList<int> &ItemsToLaunch() const { return FItemsToLaunch; }
    int ProcessCount() const { return FProcessCount; }
    void SetProcessCount(int Count) { FProcessCount = Count; }
    int SuccessCount() const { return FSuccessCount; }
    void SetSuccessCount(int Count) { FSuccessCount = Count; }
    int ErrorCount() const { return FErrorCount; }
    void SetErrorCount(int Count) { FErrorCount = Count; }
    int SkippedCount() const { return FSkippedCount; }
    void SetSkippedCount(int Count) { FSkippedCount = Count; }
    bool IsFinished() const { return FIsFinished; }

    // Rows of the coming batch that could not even be prepared; Launch counts them as
    // failed.
    int FailedBeforeLaunch() const { return FFailedBeforeLaunch; }
    void SetFailedBeforeLaunch(int Count) { FFailedBeforeLaunch = Count; }
    // Starts the first downloads of a batch. An empty queue ends the batch at once.
    void Launch();
    // Starts the next queued row, or ends the batch when nothing is left to start and
    // nothing runs.
    void LaunchNewProcess();
    // Stops every row.
    void Stop();
    // Queue positions whose row is downloading.
    int ActiveCount() const;
    void ResetCounters();

private:
    void StartPosition(int Position);
    void FinishBatch();

    IBatchRows &FRows;
    QList<int> FItemsToLaunch;
    int FProcessCount = 1;
    int FLastRunIndex = -1;
    bool FIsFinished = true;
    int FSuccessCount = 0;
    int FErrorCount = 0;
    int FSkippedCount = 0;
    int FFailedBeforeLaunch = 0;
};
