#include "core/adding/VideoAdder.h"
#include "core/util/ItemRanges.h"
#include "core/batch/DownloadHistory.h"

#include "core/app/AppCore.h"
#include "core/adding/VideoAdderShared.h"
#include "core/adding/PlaylistDetails.h"
#include "core/app/RowTemplates.h"
#include "core/rows/VideoItem.h"
#include "core/engine/EngineOptions.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/settings/SettingsManager.h"
#include "core/engine/FailureReason.h"
#include "core/collections/PlaylistExtractProcess.h"
#include "core/video/VideoInfoBatchExtractProcess.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/EventTurns.h"

#include <QCoreApplication>
#include <QSet>

#include <memory>

// Playlists, channels and feeds: the engine's flat listing, then the entries.

QString TVideoAdder::EntryName(const QString &Title, const QString &Link)
{
    const QString link = SameLinkKey(Link);
    const QString title = Title.trimmed();
    return title.isEmpty() ? link : title + QStringLiteral(" (") + link + QLatin1Char(')');
}

TTask<int> TVideoAdder::AddPlaylistOrUser(QString Link)
{
    const TAppCore::TBusy busy(FCore);
    IAppView *view = FCore.View();
    FCore.AbortCurrentProgress = false;
    int failures = 0;
    view->ShowProgressWindow(true, QCoreApplication::translate("TVideoAdder", "Extracting playlist info"), true, true);

    const QString problem = EngineOptionsProblem(Settings());
    if (!problem.isEmpty()) {
        FCore.AddToLog(problem, ltError);
        view->ShowLogWindow();
        view->ShowProgressWindow(false);
        co_return 1;
    }
    co_await FCore.EngineProbeDone();
    auto process =
        std::make_unique<TPlaylistExtractProcess>(Link, FCore.GetEnginePath(), Settings(), FCore.EngineFacts);
    // Declared after the listing, so they go first: releasing a run ends its process tree.
    TPlaylistStrides strides;
    try {
        process->Start();
        strides = StartStrides(Link);
        TPlaylistExtractProcess *running = process.get();
        TSuspendWhile listing(
            [view, running] {
                view->SetProgressText(QCoreApplication::translate("TVideoAdder", "Found ") + QString::number(running->IdCount())
                                      + QCoreApplication::translate("TVideoAdder", " videos"));
                return running->IsRunning();
            },
            &FCore.AbortCurrentProgress, VideoAdderShared::PlaylistPollMs);
        const bool done = co_await listing;
        if (done) {
            // Read once: a long feed's listing is megabytes of show notes.
            const TPlaylistEntryList entries = process->Entries();
            failures += co_await AddPlaylistEntries(Link, entries, &strides);
            // The engine's own errors about the listing (a private playlist, a bad link),
            // with the plain-words reason where the program knows one.
            QStringList problems = process->ErrorLines();
            if (problems.isEmpty() && entries.isEmpty() && !process->ErrorMsg().isEmpty())
                problems.append(process->ErrorMsg());
            for (const QString &problem : std::as_const(problems)) {
                const QString why = ExplainEngineError(problem);
                FCore.AddToLog((why.isEmpty() ? problem : why + QStringLiteral(" (") + problem + QLatin1Char(')'))
                                   + QLatin1Char(' ') + Link,
                               ltError);
                if (EntryFailed)
                    EntryFailed(Link);
                ++failures;
            }
        } else {
            process->Stop();
            strides.clear();
            const TPlaylistEntryList found = process->Entries();
            if (!found.isEmpty() && view->Confirm(QCoreApplication::translate("TVideoAdder", "Program found some links. Would you like to add them?"), QCoreApplication::translate("TVideoAdder", "Add Links"))) {
                FCore.AbortCurrentProgress = false;
                failures += co_await AddPlaylistEntries(Link, found);
            }
        }
        if (failures > 0)
            view->ShowLogWindow();
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.AddPlaylistOrUser"), e);
    }
    strides.clear();
    // The engine is released only once its end has been handled.
    TPlaylistExtractProcess *ending = process.get();
    TSuspendWhile end([ending] { return ending->IsRunning(); }, nullptr, VideoAdderShared::PlaylistPollMs);
    co_await end;
    process.reset();
    view->ShowProgressWindow(false);
    co_return failures;
}

TTask<int> TVideoAdder::AddVideoIds(QStringList Ids, QStringList Titles)
{
    const TAppCore::TBusy busy(FCore);
    int failures = 0;
    const QString host = Settings().Services.WatchHost;
    QStringList links;
    for (const QString &id : Ids)
        // An entry's own address is added as given; a bare id becomes a watch page.
        links.append(IsValidLink(id) ? id : WatchPageLink(host, id));
    // One turn of the event loop first: an Abort clicked meanwhile is seen.
    TEventTurns turns(0);
    co_await turns.Next();
    if (FCore.AbortCurrentProgress)
        co_return failures;
    try {
        co_await ExtractVideoInfos(links, [&](int Index, const QString &ErrorMsg) {
            if (FCore.AbortCurrentProgress)
                return;
            ++failures;
            const QString name =
                EntryName(Index >= 0 && Index < Titles.size() ? Titles.at(Index) : QString(), links.value(Index));
            FCore.AddToLog(ErrorMsg + QLatin1Char(' ') + name, ltError);
            if (EntryFailed)
                EntryFailed(name);
        });
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.AddVideoIds"), e);
    }
    co_return failures;
}

TPlaylistStrides TVideoAdder::StartStrides(const QString &Link)
{
    // The entries' documents begin to come while the listing still runs: the runs that
    // would wait for it (one per slot, each for every n-th entry; with a picker, one for the
    // places it picks) start beside it. Only where every entry is learned before its row,
    // with more than one slot (the listing takes one for its short time), and not when the
    // cache service may know the videos.
    const TSettings &settings = Settings();
    TPlaylistStrides strides;
    const bool cache = settings.UseOnlineCache && !settings.Services.VideoInfoCacheUrl.trimmed().isEmpty();
    if (ListingFirst || settings.ProcessCount < 2 || cache
        || !TVideoInfoBatchExtractProcess::TakesStrides(settings, FCore.EngineFacts))
        return strides;
    if (PickEntries) {
        // Entries picked by closed ranges of places: one run learns just them. An open
        // range ("20-") needs the listing's length first.
        bool closed = !PickItems.trimmed().isEmpty();
        for (const QString &part : PickItems.split(QLatin1Char(',')))
            closed = closed && !part.trimmed().endsWith(QLatin1Char('-'));
        QString error;
        const QList<int> places = closed ? ItemRanges::Parse(PickItems, 1 << 20, &error) : QList<int>();
        if (places.isEmpty() || !error.isEmpty())
            return strides;
        auto run = std::make_unique<TVideoInfoBatchExtractProcess>(QStringList(), FCore.GetEnginePath(),
                                                                   FCore.TempFolder, settings, FCore.EngineFacts);
        run->SetPlaylistPicks(Link, places);
        run->Start();
        strides.push_back(std::move(run));
        return strides;
    }
    const int step = settings.ProcessCount;
    for (int k = 0; k < step; ++k) {
        auto run = std::make_unique<TVideoInfoBatchExtractProcess>(QStringList(), FCore.GetEnginePath(),
                                                                   FCore.TempFolder, settings, FCore.EngineFacts);
        run->SetPlaylistStride(Link, k + 1, step);
        run->Start();
        strides.push_back(std::move(run));
    }
    return strides;
}

TTask<int> TVideoAdder::AddPlaylistEntries(QString PlaylistLink, TPlaylistEntryList Entries)
{
    co_return co_await AddPlaylistEntries(PlaylistLink, Entries, nullptr);
}

TTask<int> TVideoAdder::AddPlaylistEntries(QString PlaylistLink, TPlaylistEntryList Entries, TPlaylistStrides *Strides)
{
    const TAppCore::TBusy busy(FCore);
    TPlaylistEntryList chosen = Entries;
    // Entries that are not picked are never learned or fetched.
    if (PickEntries && !Entries.isEmpty() && !PickEntries(Entries, chosen))
        co_return 0;
    if (chosen.isEmpty())
        co_return 0;
    const QString host = Settings().Services.WatchHost;
    QStringList links;
    for (const TPlaylistEntry &entry : std::as_const(chosen))
        // An entry's own address is added as given; a bare id becomes a watch page.
        links.append(IsValidLink(entry.Link) ? entry.Link : WatchPageLink(host, entry.Link));

    if (ListingFirst) {
        // Rows at once from what the listing says; details come in the background.
        QSet<QString> seen;
        for (const TVideoInfoPtr &video : FCore.Rows.Videos())
            if (video)
                seen.insert(SameLinkKey(video->Url));
        QList<TPlaylistDetails::TWanted> wanted;
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            const QString key = SameLinkKey(links.at(i));
            if (seen.contains(key))
                continue;
            seen.insert(key);
            const TVideoInfoPtr video = ListedVideo(chosen.at(i), links.at(i));
            ChooseDefaults(*video);
            CreateVideoRow(video);
            wanted.append({video, chosen.at(i)});
        }
        Details().Add(PlaylistLink, wanted);
        co_return 0;
    }

    int failures = 0;
    // One turn of the event loop first: an Abort clicked meanwhile is seen.
    TEventTurns turns(0);
    co_await turns.Next();
    if (FCore.AbortCurrentProgress)
        co_return 0;
    const TPlaylistSource source{PlaylistLink, chosen, Strides};
    try {
        co_await ExtractVideoInfos(
            links,
            [&](int Index, const QString &ErrorMsg) {
                if (FCore.AbortCurrentProgress)
                    return;
                ++failures;
                // Named as the listing names it, so one entry that fails among many is found.
                const QString name = EntryName(chosen.value(Index).Title, links.value(Index));
                FCore.AddToLog(ErrorMsg + QLatin1Char(' ') + name, ltError);
                if (EntryFailed)
                    EntryFailed(name);
            },
            &source);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.AddPlaylistEntries"), e);
    }
    co_return failures;
}

void TVideoAdder::ApplyListing(TVideoInfo &Video, const TPlaylistEntry &Entry)
{
    // As the engine merges an entry of its listing: the feed's words over the file's.
    Video.Listing = Entry;
    if (!Entry.Title.trimmed().isEmpty()) {
        Video.Title = Entry.Title.trimmed();
        // Name templates and the files' tags say what the row says.
        Video.Fields.insert(QStringLiteral("title"), Video.Title);
    }
    if (Entry.Duration > 0)
        Video.Duration = qRound64(Entry.Duration);
    if (!Entry.PlaylistTitle.isEmpty()) {
        Video.PlaylistTitle = Entry.PlaylistTitle;
        Video.Fields.insert(QStringLiteral("playlist_title"), Entry.PlaylistTitle);
    }
    // The listing's picture is the entry's cover where its own document has none.
    if (!Entry.Thumbnail.isEmpty() && !Video.Fields.contains(QStringLiteral("thumbnail")))
        Video.Fields.insert(QStringLiteral("thumbnail"), Entry.Thumbnail.left(2000));
    Video.PlaylistIndex = Entry.Index;
    Video.PlaylistCount = Entry.PlaylistCount;
    if (Entry.Index > 0)
        Video.Fields.insert(QStringLiteral("playlist_index"), QString::number(Entry.Index));
}

TVideoInfoPtr TVideoAdder::ListedVideo(const TPlaylistEntry &Entry, const QString &Link)
{
    auto video = std::make_shared<TVideoInfo>();
    video->Url = Link;
    video->Subtitles.append(NoSubtitlesItem());
    ApplyListing(*video, Entry);
    if (video->Title.isEmpty())
        video->Title = Link;
    video->DetailsPending = true;
    return video;
}

TPlaylistDetails &TVideoAdder::Details()
{
    if (!FDetails) {
        FDetails = std::make_unique<TPlaylistDetails>(FCore, *this);
        // A listed row that is about to download, or to show its choices, is learned now.
        FCore.EnsureDetails = [this](const TVideoInfoPtr &Video) { return FDetails->WaitFor(Video); };
    }
    return *FDetails;
}

bool TVideoAdder::ApplyDetails(const TVideoInfoPtr &Video, const TPlaylistEntry &Entry, const QString &Json,
                               QString &ErrorMsg)
{
    const TInterfaceFormatList catalogue =
        FCore.FormatDataAccess ? FCore.FormatDataAccess->InterfaceFormats() : TInterfaceFormatList();
    bool retry = false;
    const TVideoInfoPtr learned = ParseDocument(Video->Url, Json, catalogue, ErrorMsg, retry);
    if (!learned)
        return false;
    ApplyListing(*learned, Entry);
    Video->Title = learned->Title;
    Video->Duration = learned->Duration;
    Video->InterfaceFormats = learned->InterfaceFormats;
    Video->Subtitles = learned->Subtitles;
    // The history's key and the audio languages are the document's; the entry's own document
    // adds what the listing did not say (uploader, date, picture).
    Video->ExtractorKey = learned->ExtractorKey;
    Video->VideoId = learned->VideoId;
    Video->AudioTracks = learned->AudioTracks;
    for (auto it = learned->Fields.cbegin(); it != learned->Fields.cend(); ++it)
        if (!Video->Fields.contains(it.key()))
            Video->Fields.insert(it.key(), it.value());
    if (Video->PictureLinks.isEmpty())
        Video->PictureLinks = learned->PictureLinks;
    Video->DetailsPending = false;
    ChooseDefaults(*Video);
    const qsizetype index = FCore.Rows.IndexOfVideo(Video);
    if (index < 0 || index >= FCore.Rows.Count())
        return true;
    // The row takes the video's lists, as a new row would.
    TVideoItem &item = *FCore.Rows.At(index);
    item.InterfaceFormats = Video->InterfaceFormats;
    item.Subtitles = Video->Subtitles;
    item.SelectedFormatIndex = Video->SelectedFormatIndex;
    item.SelectedSubtitleIndex = Video->SelectedSubtitleIndex;
    item.SetInfoJsonPath(SaveDocument(Json));
    if (UpdateItemTemplates)
        UpdateItemTemplates(int(index));
    else
        FillRowEncodingTemplates(FCore, int(index));
    if (!item.IsDone()) {
        // "Getting details..." is over: the row says what a new row says.
        if (item.View())
            item.View()->UpdateState(QCoreApplication::translate("TVideoRowState", "Idle"));
        // Known by the site's own key now, the row may turn out to be downloaded before.
        DownloadHistory::MarkRow(FCore, item);
    }
    if (item.View())
        item.View()->ShowChoices();
    FetchPicture(Video);
    return true;
}

void TVideoAdder::DetailsFailed(const TVideoInfoPtr &Video, const QString &ErrorMsg)
{
    Video->DetailsPending = false;
    const QString name = EntryName(Video->Title, Video->Url);
    LogAddFailure(ErrorMsg, name);
    if (EntryFailed)
        EntryFailed(name);
    const qsizetype index = FCore.Rows.IndexOfVideo(Video);
    if (index < 0 || index >= FCore.Rows.Count())
        return;
    TVideoItem &item = *FCore.Rows.At(index);
    if (item.View()) {
        item.View()->UpdateStateImg(siFailed);
        // The reason in plain words on the row itself; the engine's own line in its tooltip.
        item.View()->UpdateStateDetail(FailureReason::PlainWords(ErrorMsg), ErrorMsg.trimmed());
        item.View()->ShowChoices();
    }
}
