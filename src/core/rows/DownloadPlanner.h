#pragma once
#include "core/download/DownloadPlan.h"
#include "core/video/VideoInfo.h"

#include <QString>

class TVideoItem;

// Makes a row's download plan from its choices and the settings, engine facts and
// catalogue of this moment.
class TDownloadPlanner
{
public:
    TDownloadPlanner(TSettings Settings, TEngineFacts Engine, TInterfaceFormatList Catalogue, QString TempFolder);

    // The plan of the row's download; false with the reason when the row cannot download
    // as its choices stand (a range past the video's end, cookies that cannot be read, no
    // format at all). The reason may be empty for a format without a recipe.
    bool Plan(const TVideoItem &Item, TDownloadPlan &Plan, QString &ErrorMsg) const;

    // The video's media choices as a plan holds them: range, audio language (the row's,
    // else the default), subtitle kind and further languages, fields and the file's name.
    static void AddMediaChoices(const TVideoInfo &Video, const TSettings &Settings, TCommandLineParameters &Params);

private:
    TSettings FSettings;
    TEngineFacts FEngine;
    TInterfaceFormatList FCatalogue;
    QString FTempFolder;
};
