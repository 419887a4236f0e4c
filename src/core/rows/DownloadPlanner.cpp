#include "core/rows/DownloadPlanner.h"

#include "core/download/FormatSelector.h"
#include "core/download/NameTemplate.h"
#include "core/engine/EngineOptions.h"
#include "core/rows/VideoItem.h"
#include "core/video/AudioLanguages.h"
#include "core/video/TimeRange.h"

TDownloadPlanner::TDownloadPlanner(TSettings Settings, TEngineFacts Engine, TInterfaceFormatList Catalogue,
                                   QString TempFolder)
    : FSettings(std::move(Settings)), FEngine(std::move(Engine)), FCatalogue(std::move(Catalogue)),
      FTempFolder(std::move(TempFolder))
{
}

bool TDownloadPlanner::Plan(const TVideoItem &Item, TDownloadPlan &Plan, QString &ErrorMsg) const
{
    ErrorMsg.clear();
    Plan = TDownloadPlan();
    Plan.Settings = FSettings;
    Plan.Engine = FEngine;
    Plan.Catalogue = FCatalogue;
    Plan.TempFolder = FTempFolder;
    Plan.Conversion = Item.SelectedEncodingTemplate();

    const TVideoInfoPtr &video = Item.Video();
    TCommandLineParameters &params = Plan.Media;
    params.Url = video ? video->Url : QString();
    const TInterfaceFormatPtr iformat = video ? video->SelectedFormat() : TInterfaceFormatPtr();
    const TFormatPtr format = iformat ? iformat->Format() : TFormatPtr();
    QString problem = EngineOptionsProblem(FSettings);
    if (problem.isEmpty() && video)
        problem = TimeRange::Problem(video->Media.Range, video->Duration);
    if (!problem.isEmpty()) {
        ErrorMsg = problem;
        return false;
    }
    if (!format) {
        // Without a format there is nothing the engine could be asked for.
        ErrorMsg = QStringLiteral("No format to download for this video.");
        return false;
    }
    params.FormatCode = format->FormatCode;
    params.SourceFormat = format;
    params.SubtitleCode = video->SelectedSubtite().Code;
    params.Title = video->Title;
    params.InfoJsonPath = Item.InfoJsonPath();
    // Asked for nothing yet: one engine run learns the video and fetches it.
    if (Item.LearnsOnDownload() && iformat && !FSettings.UseYoutubeDl) {
        params.FormatSelector = FormatSelector(*iformat);
        params.SubtitleOptional = Item.SubtitleOptional();
    }
    AddMediaChoices(*video, FSettings, params);
    // A row its download run learns knows only its link so far: the title the engine
    // learns names the file and tags it.
    if (!params.FormatSelector.isEmpty() && !video->Fields.contains(QStringLiteral("title")))
        params.Fields.remove(QStringLiteral("title"));
    // A playlist's own folder, its entries numbered in the listing's order.
    if (FSettings.PlaylistFolders && video->PlaylistIndex > 0) {
        params.SubFolder = video->PlaylistTitle;
        params.Title = PlaylistFileTitle(*video, params.Title);
    }
    return true;
}

void TDownloadPlanner::AddMediaChoices(const TVideoInfo &Video, const TSettings &Settings,
                                       TCommandLineParameters &Params)
{
    Params.Range = Video.Media.Range;
    Params.AudioTracks = Video.AudioTracks;
    Params.AudioLanguage = !Video.Media.AudioLanguage.isEmpty()
        ? Video.Media.AudioLanguage
        : AudioLanguages::DefaultLanguage(Video.AudioTracks, {Settings.PreferedSubLang});
    Params.SubtitleAutomatic = Video.SelectedSubtite().Automatic;
    Params.LiveStatus = Video.LiveStatus;
    // The engine offers a live stream from its start only for a few sites; elsewhere asking
    // for it leaves no format at all, so those record from now.
    static const QStringList fromStart{QStringLiteral("Youtube"), QStringLiteral("TwitchStream"), QStringLiteral("TVer")};
    Params.LiveFromStart = Video.IsLive() && fromStart.contains(Video.ExtractorKey, Qt::CaseInsensitive);
    // Only languages the video lists, each once, never the chosen one again.
    for (const QString &code : Video.Media.MoreSubtitles)
        for (const TSubtitleItem &item : Video.Subtitles)
            if (!item.Code.isEmpty() && item.Code.compare(code, Qt::CaseInsensitive) == 0
                && item.Code.compare(Params.SubtitleCode, Qt::CaseInsensitive) != 0
                && !Params.MoreSubtitles.contains(item)) {
                Params.MoreSubtitles.append(item);
                break;
            }
    Params.Fields = Video.Fields;
    if (!Params.Fields.contains(QStringLiteral("title")))
        Params.Fields.insert(QStringLiteral("title"), Video.Title);
    // The file's name: the template's text, still made one name by the generator.
    Params.Title = NameTemplate::NameFor(Settings.NameTemplate, Video.Fields, Video.Title);
}
