#include "manager/BatchModeLaunch.h"

TBatchModeLaunchManager::TBatchModeLaunchManager(IBatchRows &Rows)
    : FRows(Rows)
{
}

void TBatchModeLaunchManager::ResetCounters()
{
    FSuccessCount = 0;
    FErrorCount = 0;
    FSkippedCount = 0;
}

void TBatchModeLaunchManager::Launch()
{
    ResetCounters();
    FErrorCount = FFailedBeforeLaunch;
    FFailedBeforeLaunch = 0;
    // A hand-edited count of 0 or less would start nothing and leave the batch hanging.
    if (FProcessCount < 1)
        FProcessCount = 1;
    if (FItemsToLaunch.size() < FProcessCount)
        FProcessCount = int(FItemsToLaunch.size());
    FIsFinished = false;
    FLastRunIndex = -1;
    if (FItemsToLaunch.isEmpty()) {
        // Nothing could be queued: the batch is over before it began.
        FinishBatch();
        return;
    }
    // The position is taken before the row starts: a row that ends at once hands its
    // place to the next position through LaunchNewProcess, and this loop then goes on
    // after whatever that started, so each queued row starts once.
    for (int i = 0; i < FProcessCount; ++i) {
        if (FIsFinished || FLastRunIndex + 1 >= FItemsToLaunch.size())
            break;
        ++FLastRunIndex;
        StartPosition(FLastRunIndex);
    }
}

void TBatchModeLaunchManager::LaunchNewProcess()
{
    ++FLastRunIndex;
    if (FLastRunIndex < FItemsToLaunch.size()) {
        const int row = FItemsToLaunch.at(FLastRunIndex);
        if (row >= 0 && row < FRows.RowCount())
            FRows.ScrollToRow(row);
        StartPosition(FLastRunIndex);
        return;
    }
    // Keep the position just past the end, however often the last downloads call.
    FLastRunIndex = int(FItemsToLaunch.size());
    if (ActiveCount() > 0)
        return;
    FinishBatch();
}

void TBatchModeLaunchManager::Stop()
{
    const int count = FRows.RowCount();
    for (int row = 0; row < count; ++row)
        FRows.StopRow(row);
}

int TBatchModeLaunchManager::ActiveCount() const
{
    int active = 0;
    const int rowCount = FRows.RowCount();
    for (const int row : FItemsToLaunch) {
        if (row >= 0 && row < rowCount && FRows.RowState(row) == tdsDownloading)
            ++active;
    }
    return active;
}

void TBatchModeLaunchManager::StartPosition(int Position)
{
    const int row = FItemsToLaunch.at(Position);
    if (row >= 0 && row < FRows.RowCount())
        FRows.StartRow(row);
}

void TBatchModeLaunchManager::FinishBatch()
{
    FIsFinished = true;
    FRows.BatchFinished();
}
