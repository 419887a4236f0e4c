#include "core/adding/VideoAdder.h"

#include "core/app/AppCore.h"
#include "core/adding/VideoAdderShared.h"
#include "core/engine/EngineOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/video/VideoInfoBatchExtractProcess.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

// Many links at once: dealt out to a few engine runs side by side, rows in the links' order.

TTask<bool> TVideoAdder::ExtractVideoInfos(QStringList Links,
                                           std::function<void(int Index, const QString &ErrorMsg)> Failed,
                                           const TPlaylistSource *Source)
{
    const TAppCore::TBusy busy(FCore);
    Log(QStringLiteral("ExtractVideoInfos invoked."), QStringLiteral("Info"));
    IAppView *view = FCore.View();
    const TInterfaceFormatList catalogue =
        FCore.FormatDataAccess ? FCore.FormatDataAccess->InterfaceFormats() : TInterfaceFormatList();
    const int count = static_cast<int>(Links.size());

    enum TState { rsOpen, rsVideo, rsFailed, rsSkipped };
    struct TResult
    {
        TState State = rsOpen;
        TVideoInfoPtr Video;
        QString InfoJsonPath;
        QString ErrorMsg;
    };
    std::vector<TResult> results(size_t(std::max(count, 0)));
    int committed = 0;
    int done = 0;

    const auto showProgress = [&] {
        view->SetProgressText(QCoreApplication::translate("TVideoAdder", "Adding ") + QString::number(std::min(done + 1, count)) +
                              QCoreApplication::translate("TVideoAdder", " of ") + QString::number(count));
        view->SetProgressBar(done, count);
    };
    // Rows follow the input: a result waits for the links before it.
    const auto commit = [&] {
        while (committed < count && results[size_t(committed)].State != rsOpen) {
            TResult r = std::move(results[size_t(committed)]);
            results[size_t(committed)] = TResult{r.State, nullptr, QString(), QString()};
            const int index = committed++;
            if (r.State == rsVideo) {
                ChooseDefaults(*r.Video);
                CreateVideoRow(r.Video, QByteArray(), r.InfoJsonPath);
                FetchPicture(r.Video);
            } else if (r.State == rsFailed && Failed) {
                Failed(index, r.ErrorMsg);
            }
        }
    };
    const auto settle = [&](int index, TResult result) {
        results[size_t(index)] = std::move(result);
        ++done;
        showProgress();
        commit();
    };

    showProgress();
    // The same link twice (on the command line, in a list, in a playlist) is learned once,
    // and a link already in the list not again.
    QSet<QString> seen;
    for (const TVideoInfoPtr &video : FCore.Rows.Videos())
        if (video)
            seen.insert(SameLinkKey(video->Url));
    std::vector<bool> skip(size_t(std::max(count, 0)), false);
    for (int i = 0; i < count; ++i) {
        const QString link = SameLinkKey(Links.at(i));
        if (seen.contains(link)) {
            skip[size_t(i)] = true;
            Log(QStringLiteral("ExtractVideoInfos: already in the list: ") + link, QStringLiteral("Info"));
        }
        seen.insert(link);
    }
    const auto isSkipped = [&](int i) { return skip[size_t(i)]; };
    // A skipped link leaves no row and is no failure.
    for (int i = 0; i < count; ++i)
        if (isSkipped(i))
            results[size_t(i)].State = rsSkipped;
    QList<int> misses;
    for (int i = 0; i < count; ++i) {
        if (isSkipped(i)) {
            ++done;
            continue;
        }
        auto video = std::make_shared<TVideoInfo>();
        if (!co_await LookUpCache(Links.at(i), catalogue, video))
            co_return false;
        if (video->Title.isEmpty()) {
            misses.append(i);
            continue;
        }
        video->Subtitles = TSubtitleList{NoSubtitlesItem()};
        video->Url = Links.at(i);
        if (video->InterfaceFormats.isEmpty())
            settle(i, TResult{rsFailed, nullptr, QString(), VideoAdderShared::UnableToExtract()});
        else
            settle(i, TResult{rsVideo, video, QString(), QString()});
    }

    // Settings the engine cannot run with fail every link that needs it, with the reason.
    const QString problem = misses.isEmpty() ? QString() : EngineOptionsProblem(Settings());
    if (!problem.isEmpty()) {
        for (int i : std::as_const(misses))
            settle(i, TResult{rsFailed, nullptr, QString(), problem});
        commit();
        co_return true;
    }
    if (!misses.isEmpty())
        co_await FCore.EngineProbeDone();

    struct TJob
    {
        QList<int> Indices;
        bool Second = false;
        std::unique_ptr<TVideoInfoBatchExtractProcess> Process;
        bool Ended = false;
    };
    std::vector<std::unique_ptr<TJob>> jobs;
    // Links whose first run failed in a way another run may mend, waiting for it.
    QList<int> retry;
    const int parallel = std::max(1, Settings().ProcessCount);
    // Runs over the playlist begun beside its listing serve its entries when every entry
    // is to be learned by the engine; otherwise (entries skipped, or from the cache) they
    // go, and ranges of the wanted entries are learned instead.
    TPlaylistStrides strides;
    if (Source && Source->Strides) {
        strides = std::move(*Source->Strides);
        Source->Strides->clear();
    }
    if (Source && Source->Entries.size() != Links.size())
        Source = nullptr;
    if (!Source || misses.size() != count)
        strides.clear();
    const int chunks = strides.empty() ? std::min(parallel, int(misses.size())) : 0;
    for (int c = 0; c < chunks; ++c) {
        auto job = std::make_unique<TJob>();
        if (Source) {
            // Entries of a playlist: one range of it per run, in the engine's stride.
            const qsizetype first = misses.size() * c / chunks;
            const qsizetype last = misses.size() * (c + 1) / chunks;
            for (qsizetype k = first; k < last; ++k)
                job->Indices.append(misses.at(k));
        } else {
            // Links are dealt out in turn, so every run works near the front of the list
            // and rows appear early.
            for (int k = c; k < misses.size(); k += chunks)
                job->Indices.append(misses.at(k));
        }
        jobs.push_back(std::move(job));
    }

    const auto bindJob = [&](TJob &job) {
        TJob *j = &job;
        job.Process->OnDocument = [&, j](int k, const QString &json) {
            const int i = j->Indices.at(k);
            QString error;
            bool again = false;
            const TVideoInfoPtr video = ParseDocument(Links.at(i), json, catalogue, error, again);
            if (video && Source)
                ApplyListing(*video, Source->Entries.at(i));
            if (video) {
                settle(i, TResult{rsVideo, video, SaveDocument(json), QString()});
            } else if (again && !j->Second) {
                retry.append(i);
            } else {
                settle(i, TResult{rsFailed, nullptr, QString(), error});
            }
        };
        job.Process->OnFailure = [&, j](int k, const QString &error) {
            const int i = j->Indices.at(k);
            if (!j->Second && TVideoInfoBatchExtractProcess::IsRetryableError(error)) {
                Log(QStringLiteral("ExtractVideoInfos: trying again: ") + error, QStringLiteral("Info"));
                retry.append(i);
                return;
            }
            settle(i, TResult{rsFailed, nullptr, QString(), error});
        };
        job.Process->OnFinished = [j] { j->Ended = true; };
    };
    const auto jobLinks = [&](const TJob &job) {
        QStringList links;
        for (int i : std::as_const(job.Indices))
            links.append(Links.at(i));
        return links;
    };
    const auto jobItems = [&](const TJob &job) {
        QList<int> items;
        for (int i : std::as_const(job.Indices))
            items.append(Source->Entries.at(i).Index);
        return items;
    };
    const auto startJob = [&](TJob &job) {
        job.Process = std::make_unique<TVideoInfoBatchExtractProcess>(jobLinks(job), FCore.GetEnginePath(),
                                                                      FCore.TempFolder, Settings(), FCore.EngineFacts);
        if (Source)
            job.Process->SetPlaylist(Source->Link, jobItems(job));
        bindJob(job);
        job.Process->Start();
    };
    // Each run begun beside the listing serves the entries of its stride; one that was
    // ended before the listing came is started again for them like any other.
    std::vector<bool> covered(size_t(std::max(count, 0)), strides.empty());
    for (size_t k = 0; k < strides.size(); ++k) {
        auto job = std::make_unique<TJob>();
        for (int i = 0; i < count; ++i) {
            const int place = Source->Entries.at(i).Index;
            if (strides[k]->Serves(place)) {
                job->Indices.append(i);
                covered[size_t(i)] = true;
            }
        }
        std::unique_ptr<TVideoInfoBatchExtractProcess> process = std::move(strides[k]);
        if (job->Indices.isEmpty())
            continue; // nothing there: the run goes now
        if (!process->Dropped()) {
            job->Process = std::move(process);
            bindJob(*job);
            job->Process->SetEntries(jobLinks(*job), jobItems(*job));
        }
        jobs.push_back(std::move(job));
    }
    if (!strides.empty()) {
        // Entries numbered outside every stride get a run of their own.
        auto rest = std::make_unique<TJob>();
        for (int i = 0; i < count; ++i)
            if (!covered[size_t(i)])
                rest->Indices.append(i);
        if (!rest->Indices.isEmpty())
            jobs.push_back(std::move(rest));
    }
    strides.clear();
    // Starts waiting runs while fewer than the allowed number work, and a second attempt
    // as soon as a link needs one. True while any run is left.
    const auto pump = [&] {
        bool retrying = false;
        for (const auto &job : jobs)
            retrying = retrying || (job->Second && job->Process && !job->Ended);
        if (!retry.isEmpty() && !retrying) {
            // At once, beside the runs still going: it is short, and the rows after it wait
            // for it. One at a time; links that fail meanwhile go in the next one.
            auto again = std::make_unique<TJob>();
            again->Indices = retry;
            std::sort(again->Indices.begin(), again->Indices.end());
            again->Second = true;
            retry.clear();
            jobs.push_back(std::move(again));
            startJob(*jobs.back());
        }
        int running = 0;
        for (const auto &job : jobs)
            running += !job->Second && job->Process && !job->Ended ? 1 : 0;
        for (const auto &job : jobs) {
            if (running >= parallel)
                break;
            if (!job->Process) {
                startJob(*job);
                ++running;
            }
        }
        if (!retry.isEmpty())
            return true;
        for (const auto &job : jobs)
            if (!job->Ended)
                return true;
        return false;
    };

    bool finished = true;
    try {
        TSuspendWhile wait(pump, &FCore.AbortCurrentProgress, VideoAdderShared::EnginePollMs);
        finished = co_await wait;
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.ExtractVideoInfos"), e);
        finished = false;
    }
    if (!finished) {
        // Every running engine goes at once; releasing a run ends its whole process tree.
        for (const auto &job : jobs)
            if (job->Process)
                job->Process->Stop();
        jobs.clear();
        for (TResult &r : results)
            if (!r.InfoJsonPath.isEmpty())
                QFile::remove(r.InfoJsonPath);
        co_return false;
    }
    jobs.clear();
    commit();
    // The rows are there; their pictures follow, each within its one deadline.
    co_await AwaitPictures();
    co_return !FCore.AbortCurrentProgress;
}

TTask<void> TVideoAdder::AddVideosInBatch(QStringList Lines)
{
    const TAppCore::TBusy busy(FCore);
    IAppView *view = FCore.View();
    FCore.AbortCurrentProgress = false;
    int failures = 0;
    int duplicates = 0;
    view->ShowProgressWindow(true, QCoreApplication::translate("TVideoAdder", "Adding videos in batch..."), true, false);
    // A line that is no link never reaches the engine: the log names it plainly. Links
    // already in the list, or twice in the batch, are skipped with a note. The links
    // themselves go as they are (not trimmed).
    QStringList links;
    QSet<QString> seen;
    // One look at the list, not one per line: a long batch over a long list was quadratic.
    QSet<QString> listed;
    listed.reserve(FCore.Rows.Count());
    for (const TVideoInfoPtr &video : FCore.Rows.Videos())
        if (video)
            listed.insert(video->Url.trimmed());
    for (int i = 0; i < Lines.size(); ++i) {
        const QString trimmed = Lines.at(i).trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!IsValidLink(trimmed)) {
            FCore.AddToLog(QCoreApplication::translate("TVideoAdder", "Line %1: ").arg(i + 1) + NotALinkMessage(Lines.at(i)), ltError);
            ++failures;
            continue;
        }
        if (listed.contains(trimmed) || seen.contains(trimmed)) {
            ++duplicates;
            continue;
        }
        seen.insert(trimmed);
        links.append(Lines.at(i));
    }
    try {
        co_await ExtractVideoInfos(links, [&](int Index, const QString &ErrorMsg) {
            LogAddFailure(ErrorMsg, links.at(Index));
            ++failures;
        });
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.AddVideosInBatch"), e);
    }
    if (duplicates > 0)
        view->ShowNote(duplicates == 1 ? QCoreApplication::translate("TVideoAdder", "1 link was already in the list and was skipped.")
                                       : QCoreApplication::translate("TVideoAdder", "%1 links were already in the list and were skipped.").arg(duplicates));
    if (failures > 0)
        view->ShowLogWindow();
    view->ShowProgressWindow(false);
}
