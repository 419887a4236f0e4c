/*
 * Turns a link or an engine document into a filled video object, and gets the picture that goes
 * with it. ExtractVideoInfo takes a single link all the way: LookUpCache fills a shared video, its
 * title decides whether an engine run is needed, then picture, defaults and row follow in that
 * order. ParseDocument does the parsing for documents obtained elsewhere and passes them on to the
 * cache service. Pictures take two routes through one fetcher: awaited before the row exists, or
 * run as jobs in FPictureJobs that update the row later. The waits poll their workers and watch
 * FCore.AbortCurrentProgress.
 */
#include "core/adding/VideoAdder.h"

#include "core/app/AppCore.h"
#include "core/adding/VideoAdderShared.h"
#include "core/engine/EngineOptions.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/settings/SettingsManager.h"
#include "core/video/JsonParser.h"
#include "core/video/VideoInfoExtractProcess.h"
#include "core/video/VideoInfoGetThread.h"
#include "core/video/VideoInfoUpload.h"
#include "core/rows/VideoItem.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <memory>
#include <vector>

// Learning one video: the cache service first, else one engine run; the document kept
// for the row's downloads.

namespace {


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
    // Only finished threads are destroyed here, so no destructor has a running thread to wait for
    // and the new lookup is not held up.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto &t) { return t->isFinished(); }), list.end());
}

// Takes ownership, so the caller's pointer is empty afterwards. The static flag keeps the clean-up
// routine from being registered again with each abandoned lookup.
void Abandon(std::unique_ptr<TVideoInfoGetThread> lookup)
{
    static bool registered = false;
    if (!registered) {
        qAddPostRoutine(&ReleaseAbandonedLookups);
        registered = true;
    }
    lookup->Stop();
    AbandonedLookups().push_back(std::move(lookup));
}


} // namespace

// An empty result means that a row was created or that Abort was seen after the picture step;
// other text is the error to show. Link is taken by value because the coroutine outlives the call
// that started it.
TTask<QString> TVideoAdder::ExtractVideoInfo(QString Link)
{
    const TAppCore::TBusy busy(FCore);
    Log(QStringLiteral("ExtractVideoInfo invoked."), QStringLiteral("Info"));
    const TSettings &settings = Settings();
    const TInterfaceFormatList catalogue =
        FCore.FormatDataAccess ? FCore.FormatDataAccess->InterfaceFormats() : TInterfaceFormatList();
    auto video = std::make_shared<TVideoInfo>();
    QByteArray document;
    QString errorMsg;

    // The cache first, when the user allows it and a service is configured.
    co_await LookUpCache(Link, catalogue, video);

    // The title is the test for a cache hit: LookUpCache reports no hit or miss, it just leaves
    // the title empty when nothing was learned.
    if (!video->Title.isEmpty()) {
        // A video from the cache offers no subtitles.
        video->Subtitles = TSubtitleList{NoSubtitlesItem()};
        video->Url = Link;
    } else {
        errorMsg = EngineOptionsProblem(settings);
        if (!errorMsg.isEmpty())
            co_return errorMsg;
        // The probe has to end before the next statement, which hands FCore.EngineFacts to the
        // process.
        co_await FCore.EngineProbeDone();
        auto process = std::make_unique<TVideoInfoExtractProcess>(Link, FCore.GetEnginePath(), FCore.TempFolder, settings,
                                                                  FCore.EngineFacts, catalogue,
                                                                  FCore.KnownLangCodes);
        process->SetAbortFlag(&FCore.AbortCurrentProgress);
        process->Start();
        TVideoInfoExtractProcess *running = process.get();
        TSuspendWhile wait([running] { return running->IsRunning(); }, &FCore.AbortCurrentProgress,
                        VideoAdderShared::EnginePollMs);
        const bool done = co_await wait;
        // The flag is checked as well as the wait's result, since Abort may come just as the run
        // ends by itself.
        if (!done || FCore.AbortCurrentProgress) {
            process->Stop();
        } else if (process->ErrorMsg().isEmpty()) {
            video = process->VideoInfo();
            document = process->JsonBytes();
        } else {
            errorMsg = process->ErrorMsg();
            // With a known reason "Private video" and the engine line "E1", the text becomes
            // "Private video (E1)"; without one the engine's line stands alone.
            const QString why = ExplainEngineError(errorMsg);
            if (!why.isEmpty())
                errorMsg = why + QStringLiteral(" (") + errorMsg + QLatin1Char(')');
        }
    }

    // Applies to cached and engine results alike: a row needs a title and at least one format. The
    // video's own reason for having no formats is preferred to the general text.
    if (errorMsg.isEmpty() && (!video || video->Title.isEmpty() || video->InterfaceFormats.isEmpty()))
        errorMsg = video && !video->NoFormatsReason.isEmpty() ? video->NoFormatsReason : VideoAdderShared::UnableToExtract();
    if (!errorMsg.isEmpty())
        co_return errorMsg;

    // The row comes with its picture: one deadline for the whole picture bounds the wait.
    if (video->ImagePath.isEmpty() && !video->PictureLinks.isEmpty() && WantPictures && Settings().ShowImage)
        video->ImagePath = co_await Pictures().Fetch(video->PictureLinks);
    // Abort during the picture fetch ends here, before a row is created or a document is written.
    if (FCore.AbortCurrentProgress)
        co_return QString();
    ChooseDefaults(*video);
    CreateVideoRow(video, QByteArray(), document.isEmpty() ? QString() : SaveDocument(document));
    co_return QString();
}

// False means the wait was cut by Abort. True covers everything else, including a cache that is
// switched off, no response and a failed parse, so callers must look at Video's title.
TTask<bool> TVideoAdder::LookUpCache(QString Link, TInterfaceFormatList Catalogue, TVideoInfoPtr Video)
{
    const TSettings &settings = Settings();
    QString cacheBase = settings.Services.VideoInfoCacheUrl.trimmed();
    // "host/cache//" becomes "host/cache", so the path added below has a single slash. A setting
    // made only of slashes ends up empty and counts as no service.
    while (cacheBase.endsWith(QLatin1Char('/')))
        cacheBase.chop(1);
    if (!settings.UseOnlineCache || cacheBase.isEmpty())
        co_return true;
    PruneAbandonedLookups();
    auto lookup = std::make_unique<TVideoInfoGetThread>(Link, cacheBase + QStringLiteral("/SingleVideo"),
                                                        settings.Services.VideoInfoCacheClientId,
                                                        settings.Services.VideoInfoCacheClientSecret);
    // A lookup nobody waits for any more (Abort, or the add dropped) never holds anyone up.
    struct TAbandonOnExit
    {
        std::unique_ptr<TVideoInfoGetThread> &Lookup;
        // Declared after lookup, so it is destroyed first, while the pointer is still valid. It
        // also runs when the suspended coroutine is destroyed. A finished lookup is left for its
        // own unique_ptr to release.
        ~TAbandonOnExit()
        {
            if (Lookup && Lookup->IsRunning())
                Abandon(std::move(Lookup));
        }
    } abandonOnExit{lookup};
    lookup->Start();
    TVideoInfoGetThread *running = lookup.get();
    TSuspendWhile wait([running] { return running->IsRunning(); }, &FCore.AbortCurrentProgress,
                    VideoAdderShared::CachePollMs);
    if (!co_await wait)
        co_return false; // Abort never waits for the network.
    const auto response = lookup->VideoInfo();
    if (response) {
        TJsonParser parser(Catalogue, FCore.KnownLangCodes);
        try {
            parser.ParseJson(response->Payload(), *Video);
        } catch (const std::exception &e) {
            LogException(QStringLiteral("TVideoAdder.ExtractVideoInfo"), e);
        }
    }
    co_return true;
}

// Returns null with ErrorMsg set on failure. Retry becomes true only for a missing title in text
// that is not JSON: "{}" is valid JSON and leaves it false, as does a parser exception.
TVideoInfoPtr TVideoAdder::ParseDocument(const QString &Link, const QString &Json,
                                         const TInterfaceFormatList &Catalogue, QString &ErrorMsg, bool &Retry)
{
    Retry = false;
    auto video = std::make_shared<TVideoInfo>();
    video->Url = Link;
    video->Subtitles.append(NoSubtitlesItem());
    try {
        TJsonParser parser(Catalogue, FCore.KnownLangCodes);
        parser.ParseJson(Json, *video);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.ParseDocument"), e);
        ErrorMsg = QCoreApplication::translate("TVideoAdder", "Error when getting video title.");
        return nullptr;
    }
    if (video->Title.isEmpty()) {
        ErrorMsg = QCoreApplication::translate("TVideoAdder", "Unable to get video title");
        // A line that is no JSON at all was cut short; another run may deliver it whole.
        Retry = QJsonDocument::fromJson(Json.toUtf8()).isNull();
        return nullptr;
    }
    const TSettings &settings = Settings();
    QString cacheBase = settings.Services.VideoInfoCacheUrl.trimmed();
    while (cacheBase.endsWith(QLatin1Char('/')))
        cacheBase.chop(1);
    // Uses the same path that LookUpCache asks, so the two must change together. It comes before
    // the format check, so a titled document without formats is handed over too.
    if (settings.UseOnlineCache && !cacheBase.isEmpty())
        TVideoInfoUpload::Start(cacheBase + QStringLiteral("/SingleVideo"), settings.Services.VideoInfoCacheClientId,
                                settings.Services.VideoInfoCacheClientSecret, Link, Json);
    if (video->InterfaceFormats.isEmpty()) {
        ErrorMsg = video->NoFormatsReason.isEmpty() ? VideoAdderShared::UnableToExtract() : video->NoFormatsReason;
        return nullptr;
    }
    return video;
}

QString TVideoAdder::SaveDocument(const QString &Json) const
{
    return SaveDocument(Json.toUtf8());
}

// Returns the new file's path, or an empty string when there is no temp folder or the file can't
// be opened or fully written.
QString TVideoAdder::SaveDocument(const QByteArray &Json) const
{
    if (FCore.TempFolder.isEmpty())
        return QString();
    // The document may carry the site's cookies and headers: the user's eyes only.
    const QString path = FCore.TempFolder + QLatin1Char('/') + NewGuidString() + QStringLiteral(".info.json");
    QFile f(path);
    // NewOnly makes the open fail if the name already exists, so another row's document is not
    // overwritten.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        Log(QStringLiteral("Unable to keep the video's information in \"%1\": %2").arg(path, f.errorString()),
            QStringLiteral("Error"));
        return QString();
    }
    // Set while the file is still empty, before any content goes in.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short count or -1 removes the file, so no row is given the path of a truncated document.
    if (f.write(Json) != Json.size()) {
        f.remove();
        return QString();
    }
    return path;
}

TPictureFetch &TVideoAdder::Pictures()
{
    // The folders and the stand-in of tests as they are now.
    FPictures.SetFolders(FCore.TempFolder, FCore.Webp2JpegPath);
    FPictures.SetFileFetcher(FileFetcher);
    FPictures.SetAbortFlag(&FCore.AbortCurrentProgress);
    return FPictures;
}

// Unlike ExtractVideoInfo, does not wait for the picture: the row is already there and ShowPicture
// updates it later.
void TVideoAdder::FetchPicture(const TVideoInfoPtr &Video)
{
    if (!Video || !Video->ImagePath.isEmpty() || Video->PictureLinks.isEmpty() || !WantPictures || !Settings().ShowImage)
        return;
    PicturesPending(); // lets ended fetches go
    auto job = std::make_unique<TVoidJob>();
    job->Start(ShowPicture(Video));
    // The list owns the job until PicturesPending finds it finished.
    FPictureJobs.push_back(std::move(job));
}

// The shared pointer is held by value, which keeps the video alive during the fetch even if its
// row is removed.
TTask<void> TVideoAdder::ShowPicture(TVideoInfoPtr Video)
{
    const QString path = co_await Pictures().Fetch(Video->PictureLinks);
    // ImagePath is tested again because it may have been set during the wait.
    if (path.isEmpty() || !Video->ImagePath.isEmpty())
        co_return;
    Video->ImagePath = path;
    // The row is looked up only after the wait, as rows can move or go meanwhile. With no row, the
    // path still stays on the video.
    const qsizetype index = FCore.Rows.IndexOfVideo(Video);
    if (index >= 0 && index < FCore.Rows.Count() && FCore.Rows.At(index)->View())
        FCore.Rows.At(index)->View()->ShowChoices();
}

// Counting also releases finished jobs, so each call may shrink FPictureJobs.
int TVideoAdder::PicturesPending()
{
    FPictureJobs.erase(std::remove_if(FPictureJobs.begin(), FPictureJobs.end(),
                                      [](const std::unique_ptr<TVoidJob> &j) { return j->IsFinished(); }),
                       FPictureJobs.end());
    return int(FPictureJobs.size());
}

TTask<void> TVideoAdder::AwaitPictures()
{
    // Each poll goes through PicturesPending, so the jobs are released as the wait proceeds.
    const auto pending = [this] { return PicturesPending() > 0; };
    co_await TSuspendWhile(pending, &FCore.AbortCurrentProgress, 20);
}
