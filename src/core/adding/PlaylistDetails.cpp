#include "core/adding/PlaylistDetails.h"

#include "core/app/AppCore.h"
#include "core/app/AppView.h"
#include "core/adding/VideoAdder.h"
#include "core/settings/SettingsManager.h"
#include "core/video/VideoInfoBatchExtractProcess.h"
#include "core/log/FileLogger.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int WaitPollMs = 50;

} // namespace

struct TPlaylistDetails::TRun
{
    QString PlaylistLink;
    QList<TWanted> Wanted;
    // The process reads the settings it was given for as long as it lives.
    TSettings Settings;
    std::unique_ptr<TVideoInfoBatchExtractProcess> Process;
    bool Ended = false;
    // A run of second attempts: it takes no slot of its own.
    bool Retry = false;
};

TPlaylistDetails::TPlaylistDetails(TAppCore &Core, TVideoAdder &Adder) : FCore(Core), FAdder(Adder) {}

TPlaylistDetails::~TPlaylistDetails()
{
    StopAll();
}

void TPlaylistDetails::StopAll()
{
    FQueue.clear();
    FRetries.clear();
    for (const auto &run : FRuns)
        if (run->Process && !run->Ended)
            run->Process->Stop();
    // Releasing a run ends its whole process tree.
    FRuns.clear();
}

int TPlaylistDetails::PendingCount() const
{
    int n = int(FQueue.size() + FRetries.size());
    for (const auto &run : FRuns)
        if (!run->Ended)
            n += int(run->Wanted.size());
    return n;
}

void TPlaylistDetails::Add(const QString &PlaylistLink, const QList<TWanted> &Wanted)
{
    for (const TWanted &w : Wanted)
        FQueue.append(qMakePair(PlaylistLink, w));
    Pump();
}

void TPlaylistDetails::Hurry(const TVideoInfoPtr &Video)
{
    for (QList<QPair<QString, TWanted>> *waiting : {&FQueue, &FRetries}) {
        for (qsizetype i = 0; i < waiting->size(); ++i) {
            if (waiting->at(i).second.Video == Video) {
                const auto entry = waiting->takeAt(i);
                // A run of its own, beside the others: the user waits for this one.
                StartRun(entry.first, {entry.second}, entry.second.Second);
                return;
            }
        }
    }
    for (const auto &run : FRuns)
        if (!run->Ended)
            for (const TWanted &w : run->Wanted)
                if (w.Video == Video)
                    return;
    // Neither queued nor being learned (its run was stopped): learned alone, by its own
    // address, so that nobody waits for a run that will never come.
    TPlaylistEntry entry = Video->Listing;
    entry.Link = Video->Url;
    StartRun(QString(), {{Video, entry}});
}

TTask<bool> TPlaylistDetails::WaitFor(TVideoInfoPtr Video)
{
    if (!Video || !Video->DetailsPending)
        co_return Video && !Video->InterfaceFormats.isEmpty();
    const TAppCore::TBusy busy(FCore);
    Hurry(Video);
    IAppView *view = FCore.View();
    const bool shown = view && !view->IsProgressWindowVisible();
    if (shown) {
        FCore.AbortCurrentProgress = false;
        view->ShowProgressWindow(true, QStringLiteral("Learning the video's formats..."), true, true);
    }
    const TVideoInfo *video = Video.get();
    TSuspendWhile learning([video] { return video->DetailsPending; }, &FCore.AbortCurrentProgress, WaitPollMs);
    const bool done = co_await learning;
    if (shown)
        view->ShowProgressWindow(false);
    co_return done && !Video->DetailsPending && !Video->InterfaceFormats.isEmpty();
}

void TPlaylistDetails::SchedulePump()
{
    // Runs end inside their own events: they are released from the event loop.
    if (FPumpScheduled)
        return;
    FPumpScheduled = true;
    QTimer::singleShot(0, this, [this] {
        FPumpScheduled = false;
        Pump();
    });
}

void TPlaylistDetails::Pump()
{
    FRuns.erase(std::remove_if(FRuns.begin(), FRuns.end(), [](const auto &run) { return run->Ended; }), FRuns.end());
    const bool retrying = std::any_of(FRuns.cbegin(), FRuns.cend(), [](const auto &run) { return run->Retry; });
    if (!FRetries.isEmpty() && !retrying) {
        // Second attempts of one playlist in one run, in ascending places; the others (and
        // those that fail meanwhile) go in the next one.
        const QString link = FRetries.first().first;
        QList<TWanted> again;
        for (qsizetype i = 0; i < FRetries.size();) {
            if (FRetries.at(i).first == link)
                again.append(FRetries.takeAt(i).second);
            else
                ++i;
        }
        if (!link.isEmpty())
            std::sort(again.begin(), again.end(),
                      [](const TWanted &a, const TWanted &b) { return a.Entry.Index < b.Entry.Index; });
        StartRun(link, again, true);
    }
    const TSettings settings = FCore.SettingsManager ? FCore.SettingsManager->Settings() : TSettings();
    const int slots = std::max(1, settings.ProcessCount);
    int running = int(std::count_if(FRuns.cbegin(), FRuns.cend(), [](const auto &run) { return !run->Retry; }));
    while (!FQueue.isEmpty() && running < slots) {
        // One range per free slot: the waiting entries shared out evenly, nearest first.
        const int free = slots - running;
        const qsizetype take = std::max<qsizetype>(1, (FQueue.size() + free - 1) / free);
        const QString link = FQueue.first().first;
        QList<TWanted> range;
        int lastIndex = 0;
        // A playlist run asks for ascending places; videos learned by their own address
        // (no playlist link) go in any order.
        while (!FQueue.isEmpty() && range.size() < take && FQueue.first().first == link
               && (range.isEmpty() || link.isEmpty() || FQueue.first().second.Entry.Index > lastIndex)) {
            lastIndex = FQueue.first().second.Entry.Index;
            range.append(FQueue.takeFirst().second);
        }
        StartRun(link, range);
        ++running;
    }
}

void TPlaylistDetails::StartRun(const QString &PlaylistLink, const QList<TWanted> &Wanted, bool Retry)
{
    if (Wanted.isEmpty())
        return;
    auto run = std::make_unique<TRun>();
    run->PlaylistLink = PlaylistLink;
    run->Wanted = Wanted;
    run->Retry = Retry;
    run->Settings = FCore.SettingsManager ? FCore.SettingsManager->Settings() : TSettings();
    QStringList links;
    QList<int> items;
    for (const TWanted &w : Wanted) {
        links.append(w.Video->Url);
        items.append(w.Entry.Index);
    }
    run->Process = std::make_unique<TVideoInfoBatchExtractProcess>(links, FCore.GetEnginePath(), FCore.TempFolder,
                                                                   run->Settings, FCore.EngineFacts);
    // Without a playlist the videos are matched by their addresses, not by places.
    run->Process->SetPlaylist(PlaylistLink, PlaylistLink.isEmpty() ? QList<int>() : items);
    TRun *r = run.get();
    run->Process->OnDocument = [this, r](int k, const QString &json) { Settle(*r, k, &json, QString()); };
    run->Process->OnFailure = [this, r](int k, const QString &error) { Settle(*r, k, nullptr, error); };
    run->Process->OnFinished = [this, r] {
        r->Ended = true;
        SchedulePump();
    };
    FRuns.push_back(std::move(run));
    r->Process->Start();
}

void TPlaylistDetails::Settle(TRun &Run, int Index, const QString *Json, const QString &ErrorMsg)
{
    if (Index < 0 || Index >= Run.Wanted.size())
        return;
    TWanted &wanted = Run.Wanted[Index];
    // A row removed meanwhile needs nothing more.
    if (!FCore.Rows.ContainsVideo(wanted.Video)) {
        wanted.Video->DetailsPending = false;
        return;
    }
    QString error = ErrorMsg;
    try {
        if (Json && FAdder.ApplyDetails(wanted.Video, wanted.Entry, *Json, error))
            return;
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TPlaylistDetails.Settle"), e);
        error = QString::fromUtf8(e.what());
    }
    if (!wanted.Second && TVideoInfoBatchExtractProcess::IsRetryableError(error)) {
        Log(QStringLiteral("TPlaylistDetails: trying again: ") + error, QStringLiteral("Info"));
        TWanted again = wanted;
        again.Second = true;
        FRetries.append(qMakePair(Run.PlaylistLink, again));
        // From the event loop: this runs inside the run's own event.
        SchedulePump();
        return;
    }
    FAdder.DetailsFailed(wanted.Video, error);
}
