/*
 * Turns links that are typed, pasted, dropped, read from a file or listed by a playlist into rows
 * of the video list. A single link runs through ExtractVideoInfo and lists run through
 * ExtractVideoInfos; both ask the online cache first and start the engine only for what it lacks.
 * Both end in ChooseDefaults and CreateVideoRow, which grows the core's VideoInfos and Items
 * together; imported records go straight to CreateVideoRow. FCore.AbortCurrentProgress is the
 * shared stop flag: it is cleared before an add starts and watched by the waiting loops.
 */
#include "app/VideoAdder.h"

#include "app/AppCore.h"
#include "app/Project.h"
#include "commandline/EngineOptions.h"
#include "dataaccess/Formats.h"
#include "parse/FailureReason.h"
#include "manager/Settings.h"
#include "parse/Json.h"
#include "parse/StreamFormats.h"
#include "process/PlaylistExtractor.h"
#include "process/VideoInfoBatchExtractor.h"
#include "process/VideoInfoExtractor.h"
#include "threads/VideoInfoGet.h"
#include "threads/VideoInfoUpload.h"
#include "utils/Logger.h"
#include "utils/Methods.h"
#include "utils/Wait.h"

#include <QCoreApplication>
#include <QSet>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <vector>

#include <memory>

namespace {

const QString kUnableToExtract = QStringLiteral("Unable to extract formats.");

// Polling intervals of the waiting loops.
constexpr int CachePollMs = 50;
constexpr int EnginePollMs = 200;
constexpr int PlaylistPollMs = 20;

// Lookups the user stopped waiting for. They cannot be cut short, so they finish in the
// background; finished ones are released at the next lookup, the rest when the
// application object goes (before the process tears down what they still use).
std::vector<std::unique_ptr<TVideoInfoGetThread>> &AbandonedLookups()
{
    static std::vector<std::unique_ptr<TVideoInfoGetThread>> list;
    return list;
}

void ReleaseAbandonedLookups()
{
    AbandonedLookups().clear(); // each destructor waits for its thread
}

void PruneAbandonedLookups()
{
    auto &list = AbandonedLookups();
    // Only finished threads are erased: destroying a running one waits for it, which would make
    // the next lookup pay for the abandoned one.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto &t) { return t->isFinished(); }), list.end());
}

void Abandon(std::unique_ptr<TVideoInfoGetThread> lookup)
{
    static bool registered = false;
    if (!registered) {
        // The routine runs when the QCoreApplication is destroyed. It is registered once because
        // each call would add another entry.
        qAddPostRoutine(&ReleaseAbandonedLookups);
        registered = true;
    }
    lookup->Stop();
    AbandonedLookups().push_back(std::move(lookup));
}

} // namespace

TVideoAdder::TVideoAdder(TAppCore &Core) : FCore(Core) {}

const TSettings &TVideoAdder::Settings() const
{
    // Without a settings manager the member fallback is returned, so callers get a valid reference
    // either way.
    return FCore.SettingsManager ? FCore.SettingsManager->Settings() : FFallbackSettings;
}

QString TVideoAdder::WatchPageLink(const QString &Host, const QString &Id)
{
    // A blank host falls back to the default one. The id is percent-encoded, so an id such as
    // "a&b" becomes "a%26b" and cannot start a second query parameter.
    const QString host = Host.trimmed().isEmpty() ? QStringLiteral("www.youtube.com") : Host.trimmed();
    return QStringLiteral("https://") + host + QStringLiteral("/watch?v=")
        + QString::fromLatin1(QUrl::toPercentEncoding(Id));
}

// ---------------------------------------------------------------- entry points

QString TVideoAdder::NotALinkMessage(const QString &Text)
{
    // simplified() folds line breaks and runs of spaces, which keeps the message on one line. A
    // text of 100 characters is cut to 77 plus three dots, so at most 80 are shown.
    QString shown = Text.simplified();
    if (shown.size() > 80)
        shown = shown.left(77) + QStringLiteral("...");
    return QStringLiteral("Not a link: ") + shown;
}

// The key serves only for comparing links; the engine still gets the full link with its fragment.
// "X#__youtubedl_smuggle=abc" and "X" share the key "X".
QString TVideoAdder::SameLinkKey(const QString &Link)
{
    // The engine lists a feed's or page's entries with data of its own behind a fragment;
    // the entry is still the address before it.
    QString key = Link.trimmed();
    const qsizetype smuggled = key.indexOf(QLatin1String("#__youtubedl_smuggle="));
    if (smuggled >= 0)
        key.truncate(smuggled);
    return key;
}

// Compares whole trimmed addresses, case included. Unlike SameLinkKey it keeps a fragment, so two
// links that differ only there count as different here.
bool TVideoAdder::IsInList(const QString &Link) const
{
    const QString wanted = Link.trimmed();
    for (const TVideoInfoPtr &video : std::as_const(FCore.VideoInfos))
        if (video && video->Url.trimmed() == wanted)
            return true;
    return false;
}

// True means the link was turned down and the user has already been told, so callers simply
// return. A text that is no link gives an error, a duplicate only a note.
bool TVideoAdder::RefuseLink(const QString &Text)
{
    const QString link = Text.trimmed();
    if (!IsValidLink(link)) {
        FCore.View()->ShowError(NotALinkMessage(Text));
        return true;
    }
    if (IsInList(link)) {
        FCore.View()->ShowNote(QStringLiteral("Already in the list: ") + link);
        return true;
    }
    return false;
}

void TVideoAdder::LogAddFailure(const QString &ErrorMsg, const QString &Link)
{
    // The engine's wording becomes plain words; its own line stays in the log below.
    const QString plain = FailureReason::PlainWords(ErrorMsg);
    FCore.AddToLog(plain + QLatin1Char(' ') + Link, ltError);
    // When no plain wording was found both texts are equal, and a second line would only repeat
    // the first.
    if (plain != ErrorMsg.trimmed())
        FCore.AddToLog(QStringLiteral("  ") + ErrorMsg.trimmed(), ltInfo);
}

// Expects the caller to have opened the progress window and cleared the stop flag. Exceptions
// become an error message here, so the window is closed after a failure as well.
void TVideoAdder::ExtractAndReport(const QString &Link, const QString &ShownLink)
{
    QString errorMsg;
    try {
        ExtractVideoInfo(Link, errorMsg);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.ExtractVideoInfo"), e);
        // A message set before the exception is kept, since it was written for the user; the
        // exception's own text is only the substitute.
        if (errorMsg.isEmpty())
            errorMsg = QString::fromUtf8(e.what());
    }
    if (!errorMsg.isEmpty()) {
        LogAddFailure(errorMsg, ShownLink);
        FCore.View()->ShowLogWindow();
    }
    FCore.View()->ShowProgressWindow(false);
}

void TVideoAdder::AddSingleLink(const QString &Answer)
{
    // The blank test must come first: RefuseLink would report an empty answer as not being a link,
    // whereas here it counts as a cancelled question.
    if (Answer.trimmed().isEmpty() || RefuseLink(Answer))
        return;
    // A stop left over from an earlier add would otherwise end the new wait at once.
    FCore.AbortCurrentProgress = false;
    FCore.View()->ShowProgressWindow(true, QStringLiteral("Adding video..."), true, true);
    ExtractAndReport(Answer, Answer);
}

void TVideoAdder::PasteLink(const QString &ClipboardText)
{
    // An open progress window means an add is under way. Starting another would clear the stop
    // flag that both share and so could undo the user's stop.
    if (FCore.View()->IsProgressWindowVisible())
        return;
    const QString link = ClipboardText.trimmed();
    if (link.isEmpty() || RefuseLink(link))
        return;
    FCore.AbortCurrentProgress = false;
    FCore.View()->ShowProgressWindow(true, QStringLiteral("Adding video from clipboard..."), true, true);
    ExtractAndReport(link, link);
}

// There is no duplicate test here, because the playlist's address does not become a row itself;
// its entries are compared later in ExtractVideoInfos. The stop flag is cleared in
// AddPlaylistOrUser.
void TVideoAdder::PastePlaylist(const QString &ClipboardText)
{
    if (FCore.View()->IsProgressWindowVisible())
        return;
    const QString link = ClipboardText.trimmed();
    if (link.isEmpty())
        return;
    if (!IsValidLink(link)) {
        FCore.View()->ShowError(NotALinkMessage(link));
        return;
    }
    FCore.View()->ShowProgressWindow(true, QStringLiteral("Adding playlist / user..."), true, false);
    AddPlaylistOrUser(link);
    FCore.View()->ShowProgressWindow(false);
}

void TVideoAdder::AddPlaylistLink(const QString &Answer)
{
    if (Answer.trimmed().isEmpty())
        return;
    if (!IsValidLink(Answer.trimmed())) {
        FCore.View()->ShowError(NotALinkMessage(Answer));
        return;
    }
    // AddPlaylistOrUser opens and closes the progress window itself, so nothing is shown here.
    AddPlaylistOrUser(Answer);
}

void TVideoAdder::AddDroppedLink(const QString &DroppedUrl, bool AsSingleVideo)
{
    // A drop that is no link is ignored without a message, unlike a paste.
    if (DroppedUrl.isEmpty() || FCore.View()->IsProgressWindowVisible() || !IsValidLink(DroppedUrl.trimmed()))
        return;
    if (AsSingleVideo && IsInList(DroppedUrl)) {
        FCore.View()->ShowNote(QStringLiteral("Already in the list: ") + DroppedUrl.trimmed());
        return;
    }
    FCore.AbortCurrentProgress = false;
    if (AsSingleVideo) {
        FCore.View()->ShowProgressWindow(true, QStringLiteral("Adding video..."), true, true);
        ExtractAndReport(DroppedUrl, DroppedUrl);
    } else {
        FCore.View()->ShowProgressWindow(true, QStringLiteral("Adding playlist / user..."), true, false);
        AddPlaylistOrUser(DroppedUrl);
        FCore.View()->ShowProgressWindow(false);
    }
}

// ---------------------------------------------------------------- operations

void TVideoAdder::ExtractVideoInfo(const QString &Link, QString &ErrorMsg)
{
    Log(QStringLiteral("ExtractVideoInfo invoked."), QStringLiteral("Info"));
    const TSettings &settings = Settings();
    const TInterfaceFormatList catalogue =
        FCore.FormatDataAccess ? FCore.FormatDataAccess->InterfaceFormats() : TInterfaceFormatList();
    auto video = std::make_shared<TVideoInfo>();
    QByteArray document;

    // The cache first, when the user allows it and a service is configured.
    LookUpCache(Link, catalogue, video);

    // The title tells a hit from a miss. The return value of LookUpCache is not needed here,
    // because an abandoned lookup leaves the title empty.
    if (!video->Title.isEmpty()) {
        // A video from the cache offers no subtitles.
        video->Subtitles = TSubtitleList{NoSubtitlesItem()};
        video->Url = Link;
    } else {
        // Checked only after a cache miss, so a cached video can be added even with settings the
        // engine cannot run with.
        ErrorMsg = EngineOptionsProblem(settings);
        if (!ErrorMsg.isEmpty())
            return;
        FCore.WaitForEngineProbe();
        auto process = std::make_unique<TVideoInfoExtractProcess>(Link, FCore.GetEnginePath(), FCore.TempFolder, settings,
                                                                  FCore.Webp2JpegPath, catalogue, FCore.KnownLangCodes);
        process->SetAbortFlag(&FCore.AbortCurrentProgress);
        if (FileFetcher)
            process->SetFileFetcher(FileFetcher);
        process->Start();
        const bool done =
            WaitWhile([&process] { return process->IsRunning(); }, EnginePollMs, &FCore.AbortCurrentProgress);
        // The flag is tested again because a stop may arrive just as the process ends; its result
        // is then left unused.
        if (!done || FCore.AbortCurrentProgress) {
            process->Stop();
        } else if (process->ErrorMsg().isEmpty()) {
            video = process->VideoInfo();
            document = process->JsonBytes();
        } else {
            ErrorMsg = process->ErrorMsg();
            // With a known reason the message reads "reason (engine text)", so the original
            // wording is not lost.
            const QString why = ExplainEngineError(ErrorMsg);
            if (!why.isEmpty())
                ErrorMsg = why + QStringLiteral(" (") + ErrorMsg + QLatin1Char(')');
        }
    }

    // The last gate before a row is made. A stopped engine run, a null result and a video lacking
    // a title or formats all end here with the same message.
    if (ErrorMsg.isEmpty() && (!video || video->Title.isEmpty() || video->InterfaceFormats.isEmpty()))
        ErrorMsg = kUnableToExtract;
    if (!ErrorMsg.isEmpty())
        return;

    ChooseDefaults(*video);
    // Only the engine path fills the document, so a row made from the cache gets an empty path.
    CreateVideoRow(video, QByteArray(), document.isEmpty() ? QString() : SaveDocument(document));
}

// Returns false only when the user stopped the wait. True covers a cache that is off, a miss and a
// hit alike; the caller recognises a hit by the title in Video.
bool TVideoAdder::LookUpCache(const QString &Link, const TInterfaceFormatList &Catalogue, TVideoInfoPtr &Video)
{
    const TSettings &settings = Settings();
    QString cacheBase = settings.Services.VideoInfoCacheUrl.trimmed();
    // The path is appended with its own slash, so "host/api//" is first cut to "host/api". An
    // address made only of slashes ends up empty and counts as not configured.
    while (cacheBase.endsWith(QLatin1Char('/')))
        cacheBase.chop(1);
    if (!settings.UseOnlineCache || cacheBase.isEmpty())
        return true;
    PruneAbandonedLookups();
    auto lookup = std::make_unique<TVideoInfoGetThread>(Link, cacheBase + QStringLiteral("/SingleVideo"),
                                                        settings.Services.VideoInfoCacheClientId,
                                                        settings.Services.VideoInfoCacheClientSecret);
    lookup->Start();
    TVideoInfoGetThread *running = lookup.get();
    if (!WaitWhile([running] { return running->IsRunning(); }, CachePollMs, &FCore.AbortCurrentProgress)) {
        // Abort never waits for the network.
        Abandon(std::move(lookup));
        return false;
    }
    const auto response = lookup->VideoInfo();
    if (response) {
        TJsonParser parser(FCore.TempFolder, Catalogue, FCore.KnownLangCodes);
        if (FileFetcher)
            parser.SetFileFetcher(FileFetcher);
        parser.SetAbortFlag(&FCore.AbortCurrentProgress);
        try {
            parser.ParseJson(response->Payload(), *Video, FCore.Webp2JpegPath);
        } catch (const std::exception &e) {
            // An answer that cannot be parsed is only logged. As long as Video has no title, the
            // caller treats it as a miss and turns to the engine.
            LogException(QStringLiteral("TVideoAdder.ExtractVideoInfo"), e);
        }
    }
    return true;
}

// Turns one line of a batch run into a video. On failure it returns null with ErrorMsg set; Retry
// is raised only for text that is not valid JSON, so a readable document without title or formats
// fails for good.
TVideoInfoPtr TVideoAdder::ParseDocument(const QString &Link, const QString &Json,
                                         const TInterfaceFormatList &Catalogue, QString &ErrorMsg, bool &Retry)
{
    Retry = false;
    auto video = std::make_shared<TVideoInfo>();
    video->Url = Link;
    // ChooseDefaults falls back to position 0, so the "no subtitles" choice is put in before the
    // parser runs.
    video->Subtitles.append(NoSubtitlesItem());
    try {
        TJsonParser parser(FCore.TempFolder, Catalogue, FCore.KnownLangCodes);
        if (FileFetcher)
            parser.SetFileFetcher(FileFetcher);
        parser.SetAbortFlag(&FCore.AbortCurrentProgress);
        parser.ParseJson(Json, *video, FCore.Webp2JpegPath);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.ParseDocument"), e);
        ErrorMsg = QStringLiteral("Error when getting video title.");
        return nullptr;
    }
    if (video->Title.isEmpty()) {
        ErrorMsg = QStringLiteral("Unable to get video title");
        // A line that is no JSON at all was cut short; another run may deliver it whole.
        Retry = QJsonDocument::fromJson(Json.toUtf8()).isNull();
        return nullptr;
    }
    const TSettings &settings = Settings();
    QString cacheBase = settings.Services.VideoInfoCacheUrl.trimmed();
    while (cacheBase.endsWith(QLatin1Char('/')))
        cacheBase.chop(1);
    if (settings.UseOnlineCache && !cacheBase.isEmpty())
        TVideoInfoUpload::Start(cacheBase + QStringLiteral("/SingleVideo"), settings.Services.VideoInfoCacheClientId,
                                settings.Services.VideoInfoCacheClientSecret, Link, Json);
    if (video->InterfaceFormats.isEmpty()) {
        ErrorMsg = kUnableToExtract;
        return nullptr;
    }
    return video;
}

QString TVideoAdder::SaveDocument(const QString &Json) const
{
    return SaveDocument(Json.toUtf8());
}

QString TVideoAdder::SaveDocument(const QByteArray &Json) const
{
    if (FCore.TempFolder.isEmpty())
        return QString();
    // The document may carry the site's cookies and headers: the user's eyes only.
    const QString path = FCore.TempFolder + QLatin1Char('/') + NewGuidString() + QStringLiteral(".info.json");
    QFile f(path);
    // NewOnly makes the open fail if the name is already taken, so an existing file is not
    // overwritten.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        Log(QStringLiteral("Unable to keep the video's information in \"%1\": %2").arg(path, f.errorString()),
            QStringLiteral("Error"));
        return QString();
    }
    // The rights are narrowed before the content is written, so the document is not readable by
    // others in between.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A half-written document is removed and an empty path returned; the row is then made without
    // one.
    if (f.write(Json) != Json.size()) {
        f.remove();
        return QString();
    }
    return path;
}

// Works in three passes: duplicates are marked, the cache is asked link by link, and the remaining
// links are shared out among parallel engine runs. Failed receives the position in Links, in input
// order. The result is false when the work was stopped or threw; links that failed singly still
// give true, and rows already made stay.
bool TVideoAdder::ExtractVideoInfos(const QStringList &Links,
                                    const std::function<void(int Index, const QString &ErrorMsg)> &Failed)
{
    Log(QStringLiteral("ExtractVideoInfos invoked."), QStringLiteral("Info"));
    IAppView *view = FCore.View();
    const TInterfaceFormatList catalogue =
        FCore.FormatDataAccess ? FCore.FormatDataAccess->InterfaceFormats() : TInterfaceFormatList();
    const int count = static_cast<int>(Links.size());

    // rsOpen holds back the links behind it; the other three states let commit move on, and
    // rsSkipped does so without a row or a report.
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
        // The text names the link being worked on: with 3 links it starts at "1 of 3" while the
        // bar is at 0, and the minimum keeps it at "3 of 3" once all are done.
        view->SetProgressText(QStringLiteral("Adding ") + QString::number(std::min(done + 1, count)) +
                              QStringLiteral(" of ") + QString::number(count));
        view->SetProgressBar(done, count);
    };
    // Rows follow the input: a result waits for the links before it.
    const auto commit = [&] {
        // If link 1 is ready while link 0 is still open, the loop stops at once; when link 0
        // settles, the same call adds both rows in order.
        while (committed < count && results[size_t(committed)].State != rsOpen) {
            TResult r = std::move(results[size_t(committed)]);
            // The slot keeps its state but gives up its document path. The clean-up after a stop
            // deletes the files still named in the slots, and this one now belongs to a row.
            results[size_t(committed)] = TResult{r.State, nullptr, QString(), QString()};
            const int index = committed++;
            if (r.State == rsVideo) {
                ChooseDefaults(*r.Video);
                CreateVideoRow(r.Video, QByteArray(), r.InfoJsonPath);
            } else if (r.State == rsFailed && Failed) {
                Failed(index, r.ErrorMsg);
            }
        }
    };
    // To be called once per link, since every call raises the done count. The final outcome of
    // links from the cache and from the engine runs passes through here.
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
    for (const TVideoInfoPtr &video : std::as_const(FCore.VideoInfos))
        if (video)
            seen.insert(SameLinkKey(video->Url));
    std::vector<bool> skip(size_t(std::max(count, 0)), false);
    for (int i = 0; i < count; ++i) {
        // The first occurrence is kept. With B already in the list, the input A, B, A gives skip =
        // false, true, true.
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
            // Skipped links count as done without going through settle; the next commit steps over
            // them.
            ++done;
            continue;
        }
        auto video = std::make_shared<TVideoInfo>();
        // Cached results still waiting behind an earlier miss are dropped here. They carry no
        // document path, so there is no file to delete.
        if (!LookUpCache(Links.at(i), catalogue, video))
            return false;
        if (video->Title.isEmpty()) {
            misses.append(i);
            continue;
        }
        video->Subtitles = TSubtitleList{NoSubtitlesItem()};
        video->Url = Links.at(i);
        if (video->InterfaceFormats.isEmpty())
            settle(i, TResult{rsFailed, nullptr, QString(), kUnableToExtract});
        else
            settle(i, TResult{rsVideo, video, QString(), QString()});
    }

    // Settings the engine cannot run with fail every link that needs it, with the reason.
    const QString problem = misses.isEmpty() ? QString() : EngineOptionsProblem(Settings());
    if (!problem.isEmpty()) {
        for (int i : std::as_const(misses))
            settle(i, TResult{rsFailed, nullptr, QString(), problem});
        commit();
        return true;
    }
    if (!misses.isEmpty())
        FCore.WaitForEngineProbe();

    // One engine run. Indices maps the run's own numbering back to positions in Links; a null
    // Process means it has not started yet. Second marks a repeat run, whose failures are final.
    struct TJob
    {
        QList<int> Indices;
        bool Second = false;
        std::unique_ptr<TVideoInfoBatchExtractProcess> Process;
        QList<int> Retry;
        bool Ended = false;
    };
    std::vector<std::unique_ptr<TJob>> jobs;
    // At least one run is allowed, even if the setting holds zero or less.
    const int parallel = std::max(1, Settings().ProcessCount);
    // With no misses there are no jobs, and pump ends the wait on its first call.
    const int chunks = std::min(parallel, int(misses.size()));
    // Links are dealt out in turn, so every run works near the front of the list and
    // rows appear early.
    for (int c = 0; c < chunks; ++c) {
        auto job = std::make_unique<TJob>();
        // Five misses over two runs give the first run misses 0, 2 and 4 and the second 1 and 3.
        for (int k = c; k < misses.size(); k += chunks)
            job->Indices.append(misses.at(k));
        jobs.push_back(std::move(job));
    }

    const auto startJob = [&](TJob &job) {
        QStringList links;
        for (int i : std::as_const(job.Indices))
            links.append(Links.at(i));
        job.Process =
            std::make_unique<TVideoInfoBatchExtractProcess>(links, FCore.GetEnginePath(), FCore.TempFolder, Settings());
        // The callbacks keep this pointer. It stays valid when pump appends to jobs, because the
        // vector holds pointers and the jobs themselves do not move.
        TJob *j = &job;
        job.Process->OnDocument = [&, j](int k, const QString &json) {
            const int i = j->Indices.at(k);
            QString error;
            bool retry = false;
            const TVideoInfoPtr video = ParseDocument(Links.at(i), json, catalogue, error, retry);
            if (video) {
                settle(i, TResult{rsVideo, video, SaveDocument(json), QString()});
            } else if (retry && !j->Second) {
                // The link is left open rather than settled, so the rows behind it wait until the
                // second run has given its answer.
                j->Retry.append(i);
            } else {
                settle(i, TResult{rsFailed, nullptr, QString(), error});
            }
        };
        job.Process->OnFailure = [&, j](int k, const QString &error) {
            const int i = j->Indices.at(k);
            // Each link gets at most one repeat: in a second run this test fails and the error is
            // settled.
            if (!j->Second && TVideoInfoBatchExtractProcess::IsRetryableError(error)) {
                Log(QStringLiteral("ExtractVideoInfos: trying again: ") + error, QStringLiteral("Info"));
                j->Retry.append(i);
                return;
            }
            settle(i, TResult{rsFailed, nullptr, QString(), error});
        };
        job.Process->OnFinished = [j] { j->Ended = true; };
        job.Process->Start();
    };
    // Starts waiting runs while fewer than the allowed number work; queues the second
    // attempts of runs that ended. True while any run is left.
    const auto pump = [&] {
        // Walked by index because push_back may reallocate the vector, which would break an
        // iterator. A job appended here has not ended, so the loop passes over it.
        for (size_t n = 0; n < jobs.size(); ++n) {
            TJob &job = *jobs[n];
            if (job.Ended && !job.Retry.isEmpty()) {
                auto again = std::make_unique<TJob>();
                again->Indices = job.Retry;
                again->Second = true;
                // Emptied so that the next poll does not queue the same links again.
                job.Retry.clear();
                jobs.push_back(std::move(again));
            }
        }
        int running = 0;
        for (const auto &job : jobs)
            running += job->Process && !job->Ended ? 1 : 0;
        // New runs start only up to the allowed number, so repeat runs share the same limit as the
        // first ones.
        for (const auto &job : jobs) {
            if (running >= parallel)
                break;
            if (!job->Process) {
                startJob(*job);
                ++running;
            }
        }
        // A job that has not started also counts as unfinished, so a repeat queued a moment ago
        // keeps the wait going.
        for (const auto &job : jobs)
            if (!job->Ended)
                return true;
        return false;
    };

    bool finished = true;
    try {
        finished = WaitWhile(pump, EnginePollMs, &FCore.AbortCurrentProgress);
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
        // These documents were saved for results that never became rows, so nothing else would
        // refer to the files.
        for (TResult &r : results)
            if (!r.InfoJsonPath.isEmpty())
                QFile::remove(r.InfoJsonPath);
        return false;
    }
    jobs.clear();
    commit();
    return true;
}

// Sets the starting choices. The first subtitle whose code equals the preferred language wins;
// without a match position 0 stays selected.
void TVideoAdder::ChooseDefaults(TVideoInfo &Video) const
{
    Video.SelectedFormatIndex = 0;
    Video.SelectedSubtitleIndex = 0;
    const QString preferred = Settings().PreferedSubLang;
    for (int i = 0; i < Video.Subtitles.size(); ++i) {
        if (Video.Subtitles.at(i).Code == preferred) {
            Video.SelectedSubtitleIndex = i;
            break;
        }
    }
    if (!FCore.FormatDataAccess)
        return;
    // The catalogue goes in with its current order, which the user can change in the settings, so
    // that order can influence which of the video's own formats is preselected.
    Video.SelectedFormatIndex =
        StreamFormats::PreferredPosition(FCore.FormatDataAccess->InterfaceFormats(), Video.InterfaceFormats);
}

// The steps depend on their order: the row gets its index and downloader, joins both lists, is
// announced to the view and only then receives its templates and restored state. RowAdded comes
// last and therefore sees a complete row.
TVideoItem *TVideoAdder::CreateVideoRow(const TVideoInfoPtr &Video, const QByteArray &ImageData,
                                        const QString &InfoJsonPath, const TRowRestore &Restore)
{
    // The row follows the settings file as it is now (ShowImage among others).
    if (FCore.SettingsManager)
        FCore.SettingsManager->Load();

    auto item = std::make_shared<TVideoItem>(Video);
    // Taken before the append, so it equals the coming position: with three rows present the new
    // one is row 3.
    const int index = static_cast<int>(FCore.VideoInfos.size());
    item->SetItemIndex(index);
    // The row's download process works for the position the video is about to get.
    item->CreateDownloader(FCore);
    if (Video) {
        // A stored index may lie outside the row's list, in an imported record for instance; it
        // then falls back to the first entry.
        item->SelectedFormatIndex =
            Video->SelectedFormatIndex >= 0 && Video->SelectedFormatIndex < item->InterfaceFormats.size()
            ? Video->SelectedFormatIndex
            : 0;
        item->SelectedSubtitleIndex =
            Video->SelectedSubtitleIndex >= 0 && Video->SelectedSubtitleIndex < item->Subtitles.size()
            ? Video->SelectedSubtitleIndex
            : 0;
    }
    item->ImageData = ImageData;
    item->SetInfoJsonPath(InfoJsonPath);
    // Must be set before the templates are filled in, because the refill looks for this id among
    // them and selects the match.
    item->PendingEncodingId = Restore.EncodingId;
    FCore.VideoInfos.append(Video);
    FCore.Items.append(item);
    // Announced before the refill, which shows the new choices through the row's view if it has
    // one by then.
    FCore.View()->VideoItemAdded(item.get());

    if (UpdateItemTemplates)
        UpdateItemTemplates(index);
    else
        TProjectController(FCore).UpdateUIItemEncodingTemplates(index);
    // The refill clears the id only when it found templates. Clearing it here as well keeps an old
    // choice from being applied when the user later picks another format.
    item->PendingEncodingId.reset();
    if (Restore.Done)
        item->MarkDone();
    if (RowAdded)
        RowAdded(index);
    // The pointer is borrowed: FCore.Items owns the row, and it is valid only as long as the row
    // stays there.
    return item.get();
}

// Sorts the lines into links, failures and duplicates, then hands the links over in one call. The
// messages wait until the end, so the user gets one note and one log window for the whole batch.
void TVideoAdder::AddVideosInBatch(const QStringList &Lines)
{
    IAppView *view = FCore.View();
    FCore.AbortCurrentProgress = false;
    int failures = 0;
    int duplicates = 0;
    view->ShowProgressWindow(true, QStringLiteral("Adding videos in batch..."), true, false);
    // A line that is no link never reaches the engine: the log names it plainly. Links
    // already in the list, or twice in the batch, are skipped with a note. The links
    // themselves go as they are (not trimmed).
    QStringList links;
    QSet<QString> seen;
    for (int i = 0; i < Lines.size(); ++i) {
        const QString trimmed = Lines.at(i).trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!IsValidLink(trimmed)) {
            // The number is the position in Lines counted from 1, with blank lines included, so
            // the user can find the line in the source text.
            FCore.AddToLog(QStringLiteral("Line %1: ").arg(i + 1) + NotALinkMessage(Lines.at(i)), ltError);
            ++failures;
            continue;
        }
        // Counted here for the closing note. ExtractVideoInfos filters again by SameLinkKey, but
        // it only logs what it skips.
        if (IsInList(trimmed) || seen.contains(trimmed)) {
            ++duplicates;
            continue;
        }
        seen.insert(trimmed);
        links.append(Lines.at(i));
    }
    try {
        // Index refers to the filtered links, not to Lines, so the address is looked up there.
        ExtractVideoInfos(links, [&](int Index, const QString &ErrorMsg) {
            LogAddFailure(ErrorMsg, links.at(Index));
            ++failures;
        });
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.AddVideosInBatch"), e);
    }
    if (duplicates > 0)
        view->ShowNote(duplicates == 1 ? QStringLiteral("1 link was already in the list and was skipped.")
                                       : QStringLiteral("%1 links were already in the list and were skipped.").arg(duplicates));
    if (failures > 0)
        view->ShowLogWindow();
    view->ShowProgressWindow(false);
}

// An imported record already holds its video, so nothing is extracted. It has no saved document,
// and its conversion and downloaded state travel in the restore data.
void TVideoAdder::AddImportedVideo(const TEximData &Record)
{
    CreateVideoRow(Record.VideoInfo(), Record.ImageData(), QString(), TRowRestore{Record.SelectedEncodingId, Record.Done});
}

// Lists the playlist first and adds its entries afterwards. Returns the number of failures,
// counting both entries that could not be added and errors of the listing itself; unusable
// settings count as one.
int TVideoAdder::AddPlaylistOrUser(const QString &Link)
{
    IAppView *view = FCore.View();
    FCore.AbortCurrentProgress = false;
    int failures = 0;
    view->ShowProgressWindow(true, QStringLiteral("Extracting playlist info"), true, true);

    const QString problem = EngineOptionsProblem(Settings());
    if (!problem.isEmpty()) {
        FCore.AddToLog(problem, ltError);
        view->ShowLogWindow();
        view->ShowProgressWindow(false);
        return 1;
    }
    FCore.WaitForEngineProbe();
    auto process = std::make_unique<TPlaylistExtractProcess>(Link, FCore.GetEnginePath(), Settings());
    try {
        process->Start();
        const bool done = WaitWhile(
            [&] {
                // The wait condition also refreshes the text, so the count grows while the listing
                // runs.
                view->SetProgressText(QStringLiteral("Found ") + QString::number(process->IdCount())
                                      + QStringLiteral(" videos"));
                return process->IsRunning();
            },
            PlaylistPollMs, &FCore.AbortCurrentProgress);
        if (done) {
            // AddVideoIds sets the counter back to zero, so the listing's own errors have to be
            // added after this call.
            AddVideoIds(process->Ids(), failures, process->Titles());
            // The engine's own errors about the listing (a private playlist, a bad link),
            // with the plain-words reason where the program knows one.
            QStringList problems = process->ErrorLines();
            // The general message is used only when the listing gave neither error lines nor
            // entries, so a listing that worked is not reported as failed.
            if (problems.isEmpty() && process->Ids().isEmpty() && !process->ErrorMsg().isEmpty())
                problems.append(process->ErrorMsg());
            for (const QString &problem : std::as_const(problems)) {
                const QString why = ExplainEngineError(problem);
                FCore.AddToLog((why.isEmpty() ? problem : why + QStringLiteral(" (") + problem + QLatin1Char(')'))
                                   + QLatin1Char(' ') + Link,
                               ltError);
                ++failures;
            }
        } else {
            process->Stop();
            const QStringList found = process->Ids();
            if (!found.isEmpty() && view->Confirm(QStringLiteral("Program found some links. Would you like to add them?"), QStringLiteral("Add Links"))) {
                // The stop has ended the listing but not the user's wish to add. If the flag
                // stayed set, AddVideoIds would return before adding anything.
                FCore.AbortCurrentProgress = false;
                AddVideoIds(found, failures, process->Titles());
            }
        }
        if (failures > 0)
            view->ShowLogWindow();
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.AddPlaylistOrUser"), e);
    }
    // The engine is released only once its end has been handled.
    WaitWhile([&process] { return process->IsRunning(); }, PlaylistPollMs);
    process.reset();
    view->ShowProgressWindow(false);
    return failures;
}

// Ids and Titles are parallel, and each id yields one link, so an index reported by
// ExtractVideoInfos fits all three lists. Titles may be shorter.
void TVideoAdder::AddVideoIds(const QStringList &Ids, int &Failures, const QStringList &Titles)
{
    Failures = 0;
    const QString host = Settings().Services.WatchHost;
    QStringList links;
    for (const QString &id : Ids)
        // An entry's own address is added as given; a bare id becomes a watch page.
        links.append(IsValidLink(id) ? id : WatchPageLink(host, id));
    // Lets a click on Stop that is still queued reach the flag before the long work begins.
    ProcessPendingEvents();
    if (FCore.AbortCurrentProgress)
        return;
    try {
        ExtractVideoInfos(links, [&](int Index, const QString &ErrorMsg) {
            // Failures reported after a stop are neither counted nor logged.
            if (FCore.AbortCurrentProgress)
                return;
            ++Failures;
            const QString link = links.value(Index);
            const QString title = Index >= 0 && Index < Titles.size() ? Titles.at(Index).trimmed() : QString();
            // With a title the line reads "error title (link)", otherwise "error link", because a
            // bare address says little about which entry failed.
            FCore.AddToLog(ErrorMsg + QLatin1Char(' ')
                               + (title.isEmpty() ? link : title + QStringLiteral(" (") + link + QLatin1Char(')')),
                           ltError);
        });
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.AddVideoIds"), e);
    }
}
