#pragma once
#include "core/download/DownloadStates.h"

#include <QString>

class TVideoItem;

// What the batch launcher needs to do with the rows it queues. The downloads controller
// implements it over the application's rows; tests implement it with plain counters.
class IBatchRows
{
public:
    virtual ~IBatchRows() = default;
    virtual TDownloadState RowState(const TVideoItem &Row) const = 0;
    // Whether the row takes one of the batch's places: it downloads and has not yet
    // reached the joining or converting that runs beside the next downloads.
    virtual bool RowHoldsSlot(const TVideoItem &Row) const { return RowState(Row) == tdsDownloading; }
    // Starts the row's download (it may end at once, for example when it is skipped,
    // and hand over to the launcher before this returns).
    virtual void StartRow(TVideoItem &Row) = 0;
    // Lets a waiting row start its engine ahead of its turn, so that the engine's own
    // start and the learning of the video overlap the transfers that run; StartRow then
    // goes on from there. Returns whether the row did. Unsupported: never.
    virtual bool PrestartRow(TVideoItem & /*Row*/) { return false; }
    // Whether the row's engine was started ahead and waits for StartRow.
    virtual bool RowPrestarted(const TVideoItem & /*Row*/) const { return false; }
    // Stops the row's download, if any, and gives it the normal look.
    virtual void StopRow(TVideoItem &Row) = 0;
    virtual void ScrollToRow(const TVideoItem &Row) = 0;
    // The site a row downloads from, and whether one more run may start there now (the
    // site's runs at once, a pause the site asked for). Unsupported: every row may start.
    virtual QString RowSite(const TVideoItem & /*Row*/) const { return QString(); }
    virtual bool SiteMayStart(const QString & /*Site*/, int /*Running*/) const { return true; }
    // False while the row waits to be tried again later.
    virtual bool RowMayStartNow(const TVideoItem & /*Row*/) const { return true; }
    // Rows wait only for their sites or their next try: call LaunchNewProcess again once
    // one may start.
    virtual void WaitForSites() {}
    // The batch ended by itself: unlock the window, leave batch mode, log the summary
    // and give every row the normal look.
    virtual void BatchFinished() = 0;
};
