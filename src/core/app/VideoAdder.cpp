#include "app/VideoAdder.h"

#include "app/AppCore.h"
#include "app/Project.h"
#include "dataaccess/Formats.h"
#include "manager/Settings.h"
#include "parse/Json.h"
#include "parse/StreamFormats.h"
#include "process/PlaylistExtractor.h"
#include "process/VideoInfoExtractor.h"
#include "threads/VideoInfoGet.h"
#include "utils/Logger.h"
#include "utils/Methods.h"
#include "utils/Wait.h"

#include <QCoreApplication>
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
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto &t) { return t->isFinished(); }), list.end());
}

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

TVideoAdder::TVideoAdder(TAppCore &Core) : FCore(Core) {}

const TSettings &TVideoAdder::Settings() const
{
    return FCore.SettingsManager ? FCore.SettingsManager->Settings() : FFallbackSettings;
}

QString TVideoAdder::WatchPageLink(const QString &Host, const QString &Id)
{
    const QString host = Host.trimmed().isEmpty() ? QStringLiteral("www.youtube.com") : Host.trimmed();
    return QStringLiteral("https://") + host + QStringLiteral("/watch?v=")
        + QString::fromLatin1(QUrl::toPercentEncoding(Id));
}

// ---------------------------------------------------------------- entry points

void TVideoAdder::ExtractAndReport(const QString &Link, const QString &ShownLink)
{
    QString errorMsg;
    try {
        ExtractVideoInfo(Link, errorMsg);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.ExtractVideoInfo"), e);
        if (errorMsg.isEmpty())
            errorMsg = QString::fromUtf8(e.what());
    }
    if (!errorMsg.isEmpty()) {
        FCore.AddToLog(errorMsg + QLatin1Char(' ') + ShownLink, ltError);
        FCore.View()->ShowLogWindow();
    }
    FCore.View()->ShowProgressWindow(false);
}

void TVideoAdder::AddSingleLink(const QString &Answer)
{
    if (Answer.isEmpty() || !IsValidLink(Answer.trimmed()))
        return;
    FCore.AbortCurrentProgress = false;
    FCore.View()->ShowProgressWindow(true, QStringLiteral("Adding video..."), true, true);
    ExtractAndReport(Answer, Answer);
}

void TVideoAdder::PasteLink(const QString &ClipboardText)
{
    if (FCore.View()->IsProgressWindowVisible())
        return;
    const QString link = ClipboardText.trimmed();
    if (link.isEmpty() || !IsValidLink(link))
        return;
    FCore.AbortCurrentProgress = false;
    FCore.View()->ShowProgressWindow(true, QStringLiteral("Adding video from clipboard..."), true, true);
    ExtractAndReport(link, link);
}

void TVideoAdder::PastePlaylist(const QString &ClipboardText)
{
    if (FCore.View()->IsProgressWindowVisible())
        return;
    const QString link = ClipboardText.trimmed();
    if (link.isEmpty() || !IsValidLink(link))
        return;
    FCore.View()->ShowProgressWindow(true, QStringLiteral("Adding playlist / user..."), true, false);
    AddPlaylistOrUser(link);
    FCore.View()->ShowProgressWindow(false);
}

void TVideoAdder::AddPlaylistLink(const QString &Answer)
{
    if (Answer.isEmpty() || !IsValidLink(Answer.trimmed()))
        return;
    AddPlaylistOrUser(Answer);
}

void TVideoAdder::AddDroppedLink(const QString &DroppedUrl, bool AsSingleVideo)
{
    if (DroppedUrl.isEmpty() || FCore.View()->IsProgressWindowVisible() || !IsValidLink(DroppedUrl.trimmed()))
        return;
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

    // The cache first, when the user allows it and a service is configured.
    QString cacheBase = settings.Services.VideoInfoCacheUrl.trimmed();
    while (cacheBase.endsWith(QLatin1Char('/')))
        cacheBase.chop(1);
    if (settings.UseOnlineCache && !cacheBase.isEmpty()) {
        PruneAbandonedLookups();
        auto lookup = std::make_unique<TVideoInfoGetThread>(Link, cacheBase + QStringLiteral("/SingleVideo"),
                                                            settings.Services.VideoInfoCacheClientId,
                                                            settings.Services.VideoInfoCacheClientSecret);
        lookup->Start();
        TVideoInfoGetThread *running = lookup.get();
        const bool done =
            WaitWhile([running] { return running->IsRunning(); }, CachePollMs, &FCore.AbortCurrentProgress);
        if (done) {
            const auto response = lookup->VideoInfo();
            if (response) {
                TJsonParser parser(FCore.TempFolder, catalogue, FCore.KnownLangCodes);
                if (FileFetcher)
                    parser.SetFileFetcher(FileFetcher);
                try {
                    parser.ParseJson(response->Payload(), *video, FCore.Webp2JpegPath);
                } catch (const std::exception &e) {
                    LogException(QStringLiteral("TVideoAdder.ExtractVideoInfo"), e);
                }
            }
        } else {
            // Abort never waits for the network.
            Abandon(std::move(lookup));
        }
    }

    if (!video->Title.isEmpty()) {
        // A video from the cache offers no subtitles.
        video->Subtitles = TSubtitleList{NoSubtitlesItem()};
        video->Url = Link;
    } else {
        auto process = std::make_unique<TVideoInfoExtractProcess>(Link, FCore.GetEnginePath(), FCore.TempFolder, settings,
                                                                  FCore.Webp2JpegPath, catalogue, FCore.KnownLangCodes);
        process->SetAbortFlag(&FCore.AbortCurrentProgress);
        if (FileFetcher)
            process->SetFileFetcher(FileFetcher);
        process->Start();
        const bool done =
            WaitWhile([&process] { return process->IsRunning(); }, EnginePollMs, &FCore.AbortCurrentProgress);
        if (!done || FCore.AbortCurrentProgress) {
            process->Stop();
        } else if (process->ErrorMsg().isEmpty()) {
            video = process->VideoInfo();
        } else {
            ErrorMsg = process->ErrorMsg();
        }
    }

    if (ErrorMsg.isEmpty() && (!video || video->Title.isEmpty() || video->InterfaceFormats.isEmpty()))
        ErrorMsg = kUnableToExtract;
    if (!ErrorMsg.isEmpty())
        return;

    ChooseDefaults(*video);
    CreateVideoRow(video);
}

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
    Video.SelectedFormatIndex =
        StreamFormats::PreferredPosition(FCore.FormatDataAccess->InterfaceFormats(), Video.InterfaceFormats);
}

TVideoItem *TVideoAdder::CreateVideoRow(const TVideoInfoPtr &Video, const QByteArray &ImageData)
{
    // The row follows the settings file as it is now (ShowImage among others).
    if (FCore.SettingsManager)
        FCore.SettingsManager->Load();

    auto item = std::make_shared<TVideoItem>(Video);
    const int index = static_cast<int>(FCore.VideoInfos.size());
    item->SetItemIndex(index);
    // The row's download process works for the position the video is about to get.
    item->CreateDownloader(FCore);
    if (Video) {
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
    FCore.VideoInfos.append(Video);
    FCore.Items.append(item);
    FCore.View()->VideoItemAdded(item.get());

    if (UpdateItemTemplates)
        UpdateItemTemplates(index);
    else
        TProjectController(FCore).UpdateUIItemEncodingTemplates(index);
    return item.get();
}

void TVideoAdder::AddVideosInBatch(const QStringList &Lines)
{
    IAppView *view = FCore.View();
    FCore.AbortCurrentProgress = false;
    int failures = 0;
    view->ShowProgressWindow(true, QStringLiteral("Adding videos in batch..."), true, false);
    const int count = static_cast<int>(Lines.size());
    for (int i = 0; i < count; ++i) {
        if (FCore.AbortCurrentProgress)
            break;
        view->SetProgressText(QStringLiteral("Adding ") + QString::number(i + 1) + QStringLiteral(" of ")
                              + QString::number(count));
        view->SetProgressBar(i + 1, count);
        QString errorMsg;
        try {
            ExtractVideoInfo(Lines.at(i), errorMsg);
        } catch (const std::exception &e) {
            LogException(QStringLiteral("TVideoAdder.AddVideosInBatch"), e);
            if (errorMsg.isEmpty())
                errorMsg = QString::fromUtf8(e.what());
        }
        if (!errorMsg.isEmpty()) {
            FCore.AddToLog(errorMsg + QLatin1Char(' ') + Lines.at(i), ltError);
            ++failures;
        }
    }
    if (failures > 0)
        view->ShowLogWindow();
    view->ShowProgressWindow(false);
}

void TVideoAdder::AddImportedVideo(const TEximData &Record)
{
    CreateVideoRow(Record.VideoInfo(), Record.ImageData());
}

int TVideoAdder::AddPlaylistOrUser(const QString &Link)
{
    IAppView *view = FCore.View();
    FCore.AbortCurrentProgress = false;
    int failures = 0;
    view->ShowProgressWindow(true, QStringLiteral("Extracting playlist info"), true, true);

    auto process = std::make_unique<TPlaylistExtractProcess>(Link, FCore.GetEnginePath(), Settings());
    try {
        process->Start();
        const bool done = WaitWhile(
            [&] {
                view->SetProgressText(QStringLiteral("Found ") + QString::number(process->IdCount())
                                      + QStringLiteral(" videos"));
                return process->IsRunning();
            },
            PlaylistPollMs, &FCore.AbortCurrentProgress);
        if (done) {
            AddVideoIds(process->Ids(), failures, process->Titles());
            // The engine's own errors about the listing (a private playlist, a bad link).
            QStringList problems = process->ErrorLines();
            if (problems.isEmpty() && process->Ids().isEmpty() && !process->ErrorMsg().isEmpty())
                problems.append(process->ErrorMsg());
            for (const QString &problem : std::as_const(problems)) {
                FCore.AddToLog(problem + QLatin1Char(' ') + Link, ltError);
                ++failures;
            }
        } else {
            process->Stop();
            const QStringList found = process->Ids();
            if (!found.isEmpty() && view->Confirm(QStringLiteral("Program found some links. Would you like to add them?"), QStringLiteral("Add Links"))) {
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

void TVideoAdder::AddVideoIds(const QStringList &Ids, int &Failures, const QStringList &Titles)
{
    IAppView *view = FCore.View();
    Failures = 0;
    const int count = static_cast<int>(Ids.size());
    const QString host = Settings().Services.WatchHost;
    for (int i = 0; i < count; ++i) {
        ProcessPendingEvents();
        if (FCore.AbortCurrentProgress)
            break;
        view->SetProgressText(QStringLiteral("Adding ") + QString::number(i + 1) + QStringLiteral(" of ")
                              + QString::number(count));
        view->SetProgressBar(i, count);
        // An entry's own address is added as given; a bare id becomes a watch page.
        const QString link = IsValidLink(Ids.at(i)) ? Ids.at(i) : WatchPageLink(host, Ids.at(i));
        QString errorMsg;
        try {
            ExtractVideoInfo(link, errorMsg);
        } catch (const std::exception &e) {
            LogException(QStringLiteral("TVideoAdder.AddVideoIds"), e);
            if (errorMsg.isEmpty())
                errorMsg = QString::fromUtf8(e.what());
        }
        if (!FCore.AbortCurrentProgress && !errorMsg.isEmpty()) {
            ++Failures;
            const QString title = i < Titles.size() ? Titles.at(i).trimmed() : QString();
            FCore.AddToLog(errorMsg + QLatin1Char(' ') + (title.isEmpty() ? link : title + QStringLiteral(" (") + link + QLatin1Char(')')),
                           ltError);
        }
    }
}
