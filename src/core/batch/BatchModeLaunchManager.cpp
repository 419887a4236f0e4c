#include "core/batch/BatchModeLaunchManager.h"

TBatchModeLaunchManager::TBatchModeLaunchManager(IBatchRows &Rows)
    : FRows(Rows)
{
}

void TBatchModeLaunchManager::ResetCounters()
{
    FSuccessCount = 0;
    FErrorCount = 0;
    FSkippedCount = 0;
    FStoppedCount = 0;
}

void TBatchModeLaunchManager::Launch()
{
    ResetCounters();
    FErrorCount = FFailedBeforeLaunch;
    FFailedBeforeLaunch = 0;
    FSkippedCount = FSkippedBeforeLaunch;
    FSkippedBeforeLaunch = 0;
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
    // The count may have been lowered while the batch ran.
    if (FLastRunIndex + 1 < FItemsToLaunch.size() && SlotCount() >= qMax(1, FProcessCount))
        return;
    ++FLastRunIndex;
    if (FLastRunIndex < FItemsToLaunch.size()) {
        const int row = FItemsToLaunch.at(FLastRunIndex);
        if (row >= 0 && row < FRows.RowCount())
            FRows.ScrollToRow(row);
        StartPosition(FLastRunIndex);
        return;
    }
    // Keep the position on the last entry, however often the last downloads call, so a
    // row that joins later is the next one to start.
    FLastRunIndex = int(FItemsToLaunch.size()) - 1;
    if (ActiveCount() > 0)
        return;
    FinishBatch();
}

void TBatchModeLaunchManager::PrestartNext()
{
    if (FIsFinished)
        return;
    const int rowCount = FRows.RowCount();
    int ahead = 0;
    int candidate = -1;
    for (qsizetype p = qMax(0, FLastRunIndex + 1); p < FItemsToLaunch.size(); ++p) {
        const int row = FItemsToLaunch.at(p);
        if (row < 0 || row >= rowCount)
            continue;
        if (FRows.RowPrestarted(row))
            ++ahead;
        else if (candidate < 0)
            candidate = row;
    }
    // One engine ahead per place: more would only compete with the running transfers.
    if (candidate >= 0 && ahead < qMin(SlotCount(), qMax(1, FProcessCount)))
        FRows.PrestartRow(candidate);
}

void TBatchModeLaunchManager::Stop()
{
    const int count = FRows.RowCount();
    for (int row = 0; row < count; ++row)
        FRows.StopRow(row);
}

void TBatchModeLaunchManager::ChangeProcessCount(int Count)
{
    FProcessCount = qMax(1, Count);
    if (FIsFinished)
        return;
    while (!FIsFinished && SlotCount() < FProcessCount && FLastRunIndex + 1 < FItemsToLaunch.size()) {
        ++FLastRunIndex;
        StartPosition(FLastRunIndex);
    }
}

void TBatchModeLaunchManager::Enqueue(int Row, int Limit)
{
    if (FIsFinished || Row < 0 || IsWaiting(Row))
        return;
    FProcessCount = qMax(1, Limit);
    FItemsToLaunch.append(Row);
    // As at the launch: the position is taken before the row starts, since a row that
    // ends at once hands over inside StartPosition.
    while (!FIsFinished && SlotCount() < Limit && FLastRunIndex + 1 < FItemsToLaunch.size()) {
        ++FLastRunIndex;
        StartPosition(FLastRunIndex);
    }
}

bool TBatchModeLaunchManager::IsWaiting(int Row) const
{
    for (qsizetype p = FLastRunIndex + 1; p < FItemsToLaunch.size(); ++p)
        if (p >= 0 && FItemsToLaunch.at(p) == Row)
            return true;
    return false;
}

void TBatchModeLaunchManager::RowRemoved(int Row)
{
    for (qsizetype p = FItemsToLaunch.size() - 1; p >= 0; --p) {
        int &entry = FItemsToLaunch[p];
        if (entry == Row) {
            FItemsToLaunch.removeAt(p);
            // Positions up to the last started one shift with the removal.
            if (p <= FLastRunIndex)
                --FLastRunIndex;
        } else if (entry > Row) {
            --entry;
        }
    }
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

int TBatchModeLaunchManager::SlotCount() const
{
    int held = 0;
    const int rowCount = FRows.RowCount();
    for (const int row : FItemsToLaunch) {
        if (row >= 0 && row < rowCount && FRows.RowHoldsSlot(row))
            ++held;
    }
    return held;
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

QString TBatchModeLaunchManager::SummaryText() const
{
    QStringList parts{QStringLiteral("%1 succeeded").arg(FSuccessCount), QStringLiteral("%1 failed").arg(FErrorCount)};
    if (FSkippedCount > 0)
        parts << QStringLiteral("%1 skipped").arg(FSkippedCount);
    if (FStoppedCount > 0)
        parts << QStringLiteral("%1 stopped").arg(FStoppedCount);
    return parts.join(QStringLiteral(", "));
}
