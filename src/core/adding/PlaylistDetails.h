#pragma once
#include "core/video/PlaylistEntry.h"
#include "core/settings/Settings.h"
#include "core/video/VideoInfo.h"
#include "core/util/Task.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TAppCore;
class TVideoAdder;
class TVideoInfoBatchExtractProcess;

// Learns, in the background, the details (formats, subtitles) of rows that were made
// straight from a playlist's listing. The engine learns them in its own stride: one
// "-j PLAYLIST --playlist-items RANGE" run per slot, the nearest rows first. A row that
// is needed now (about to download, its choices opened) is learned ahead of the others.
// A row whose run failed in a way another run may mend is tried again at once, in a run
// beside the others (one such run at a time).
class TPlaylistDetails : public QObject
{
    Q_OBJECT
public:
    struct TWanted
    {
        TVideoInfoPtr Video;
        TPlaylistEntry Entry;
        bool Second = false; // a second attempt after a failure another run may mend
    };

    TPlaylistDetails(TAppCore &Core, TVideoAdder &Adder);
    ~TPlaylistDetails() override;

    // Queues the videos (entries of PlaylistLink, in the listing's order) and starts runs.
    void Add(const QString &PlaylistLink, const QList<TWanted> &Wanted);
    // Learns this video before the others.
    void Hurry(const TVideoInfoPtr &Video);
    // Ends, the progress window shown meanwhile, once the video's details are known; false
    // when they could not be had or the user stopped waiting.
    TTask<bool> WaitFor(TVideoInfoPtr Video);
    // Videos queued or being learned.
    int PendingCount() const;
    // Ends every run; the videos not learned stay without details.
    void StopAll();

private:
    struct TRun;
    void Pump();
    void SchedulePump();
    void StartRun(const QString &PlaylistLink, const QList<TWanted> &Wanted, bool Retry = false);
    void Settle(TRun &Run, int Index, const QString *Json, const QString &ErrorMsg);

    TAppCore &FCore;
    TVideoAdder &FAdder;
    // Waiting videos, nearest first, each with its playlist.
    QList<QPair<QString, TWanted>> FQueue;
    // Videos waiting for their second attempt, each with its playlist.
    QList<QPair<QString, TWanted>> FRetries;
    std::vector<std::unique_ptr<TRun>> FRuns;
    bool FPumpScheduled = false;
};
