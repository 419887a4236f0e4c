#pragma once
// The batch launcher's queue as a test reads it: where each queued row stands in the list
// now (-1 for a row no longer there).
#include "core/batch/BatchModeLaunchManager.h"
#include "core/rows/RowList.h"

#include <QList>

namespace mvdtest {

inline QList<int> QueuedPositions(const TBatchModeLaunchManager &Launcher, const TRowList &Rows)
{
    QList<int> positions;
    for (const std::weak_ptr<TVideoItem> &entry : Launcher.ItemsToLaunch())
        positions << Rows.IndexOf(entry.lock());
    return positions;
}

} // namespace mvdtest
