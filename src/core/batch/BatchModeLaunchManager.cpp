#include "core/batch/BatchModeLaunchManager.h"

#include "core/rows/RowList.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

TBatchModeLaunchManager::TBatchModeLaunchManager(IBatchRows &Rows, const TRowList &List)
    : FRows(Rows), FList(List)
{
    FLeaving = QObject::connect(&List, &TRowList::RowsAboutToBeRemoved,
                                [this](int First, int Count) { RowsLeaving(First, Count); });
}

TBatchModeLaunchManager::~TBatchModeLaunchManager()
{
    QObject::disconnect(FLeaving);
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
        if (!PickNext()) {
            FRows.WaitForSites();
            break;
        }
        ++FLastRunIndex;
        StartPosition(FLastRunIndex);
    }
}

void TBatchModeLaunchManager::LaunchNewProcess()
{
    // The count may have been lowered while the batch ran.
    if (FLastRunIndex + 1 < FItemsToLaunch.size() && SlotCount() >= qMax(1, FProcessCount))
        return;
    // Rows that wait for their sites keep the batch going until they may start.
    if (FLastRunIndex + 1 < FItemsToLaunch.size() && !PickNext()) {
        FRows.WaitForSites();
        return;
    }
    ++FLastRunIndex;
    if (FLastRunIndex < FItemsToLaunch.size()) {
        if (const TVideoItemPtr row = FItemsToLaunch.at(FLastRunIndex).lock())
            FRows.ScrollToRow(*row);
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
    int ahead = 0;
    TVideoItemPtr candidate;
    for (qsizetype p = qMax(0, FLastRunIndex + 1); p < FItemsToLaunch.size(); ++p) {
        const TVideoItemPtr row = FItemsToLaunch.at(p).lock();
        if (!row)
            continue;
        if (FRows.RowPrestarted(*row))
            ++ahead;
        else if (!candidate)
            candidate = row;
    }
    // One engine ahead per place: more would only compete with the running transfers.
    if (candidate && ahead < qMin(SlotCount(), qMax(1, FProcessCount)))
        FRows.PrestartRow(*candidate);
}

void TBatchModeLaunchManager::Stop()
{
    // A copy: a row that ends as it stops must not disturb the loop.
    const QList<TVideoItemPtr> rows = FList.Snapshot();
    for (const TVideoItemPtr &row : rows)
        FRows.StopRow(*row);
}

void TBatchModeLaunchManager::ChangeProcessCount(int Count)
{
    FProcessCount = qMax(1, Count);
    if (FIsFinished)
        return;
    while (!FIsFinished && SlotCount() < FProcessCount && FLastRunIndex + 1 < FItemsToLaunch.size()) {
        if (!PickNext()) {
            FRows.WaitForSites();
            break;
        }
        ++FLastRunIndex;
        StartPosition(FLastRunIndex);
    }
}

void TBatchModeLaunchManager::Enqueue(const TVideoItemPtr &Row, int Limit)
{
    if (FIsFinished || !FList.Contains(Row.get()) || IsWaiting(Row.get()))
        return;
    FProcessCount = qMax(1, Limit);
    FItemsToLaunch.append(Row);
    // As at the launch: the position is taken before the row starts, since a row that
    // ends at once hands over inside StartPosition.
    while (!FIsFinished && SlotCount() < Limit && FLastRunIndex + 1 < FItemsToLaunch.size()) {
        if (!PickNext()) {
            FRows.WaitForSites();
            break;
        }
        ++FLastRunIndex;
        StartPosition(FLastRunIndex);
    }
}

bool TBatchModeLaunchManager::IsWaiting(const TVideoItem *Row) const
{
    if (!Row)
        return false;
    for (qsizetype p = qMax(0, FLastRunIndex + 1); p < FItemsToLaunch.size(); ++p)
        if (FItemsToLaunch.at(p).lock().get() == Row)
            return true;
    return false;
}

void TBatchModeLaunchManager::RowsLeaving(int First, int Count)
{
    QSet<const TVideoItem *> leaving;
    leaving.reserve(Count);
    for (int i = First; i < First + Count; ++i)
        leaving.insert(FList.At(i).get());
    for (qsizetype p = FItemsToLaunch.size() - 1; p >= 0; --p) {
        const TVideoItemPtr row = FItemsToLaunch.at(p).lock();
        if (row && !leaving.contains(row.get()))
            continue;
        FItemsToLaunch.removeAt(p);
        // The positions started so far move up with the rows that leave among them, so
        // the next waiting row is still the next to start.
        if (p <= FLastRunIndex)
            --FLastRunIndex;
    }
}

int TBatchModeLaunchManager::ActiveCount() const
{
    int active = 0;
    for (const std::weak_ptr<TVideoItem> &entry : FItemsToLaunch) {
        const TVideoItemPtr row = entry.lock();
        if (row && FRows.RowState(*row) == tdsDownloading)
            ++active;
    }
    return active;
}

int TBatchModeLaunchManager::SlotCount() const
{
    int held = 0;
    for (const std::weak_ptr<TVideoItem> &entry : FItemsToLaunch) {
        const TVideoItemPtr row = entry.lock();
        if (row && FRows.RowHoldsSlot(*row))
            ++held;
    }
    return held;
}

bool TBatchModeLaunchManager::PickNext()
{
    const qsizetype first = FLastRunIndex + 1;
    if (first < 0 || first >= FItemsToLaunch.size())
        return false;
    QHash<QString, int> running;
    bool counted = false;
    for (qsizetype p = first; p < FItemsToLaunch.size(); ++p) {
        const TVideoItemPtr row = FItemsToLaunch.at(p).lock();
        if (row && !FRows.RowMayStartNow(*row))
            continue;
        const QString site = row ? FRows.RowSite(*row) : QString();
        if (!site.isEmpty() && !counted) {
            // The runs of each site, counted once and only when a site asks.
            for (const std::weak_ptr<TVideoItem> &entry : std::as_const(FItemsToLaunch))
                if (const TVideoItemPtr r = entry.lock(); r && FRows.RowState(*r) == tdsDownloading)
                    ++running[FRows.RowSite(*r)];
            counted = true;
        }
        if (site.isEmpty() || FRows.SiteMayStart(site, running.value(site))) {
            // The rows it passes keep their order behind it.
            if (p != first)
                FItemsToLaunch.move(p, first);
            return true;
        }
    }
    return false;
}

void TBatchModeLaunchManager::StartPosition(int Position)
{
    // Held while it starts: a row removed from inside its own start stays whole until then.
    if (const TVideoItemPtr row = FItemsToLaunch.at(Position).lock())
        FRows.StartRow(*row);
}

void TBatchModeLaunchManager::FinishBatch()
{
    FIsFinished = true;
    FRows.BatchFinished();
}

QString TBatchModeLaunchManager::SummaryText() const
{
    QStringList parts{QCoreApplication::translate("TBatchModeLaunchManager", "%1 succeeded").arg(FSuccessCount), QCoreApplication::translate("TBatchModeLaunchManager", "%1 failed").arg(FErrorCount)};
    if (FSkippedCount > 0)
        parts << QCoreApplication::translate("TBatchModeLaunchManager", "%1 skipped").arg(FSkippedCount);
    if (FStoppedCount > 0)
        parts << QCoreApplication::translate("TBatchModeLaunchManager", "%1 stopped").arg(FStoppedCount);
    return parts.join(QStringLiteral(", "));
}
