// The step builder's subtitle options: which tracks the engine writes, in which forms.
#include "core/download/CommandLineGenerator.h"
#include "core/download/StepHelpers.h"
#include "core/engine/EngineOptions.h"
#include "core/engine/SitePacing.h"
#include "core/download/EncodingCommandline.h"
#include "core/video/AudioLanguages.h"
#include "core/download/NameTemplate.h"
#include "core/video/SubtitleChoices.h"
#include "core/video/JsonParser.h"
#include "core/video/StreamFormats.h"
#include "core/video/LanguageTags.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace StepHelpers;

QStringList TCommandLineGenerator::SubtitleWriteOptions() const
{
    // Human tracks and automatic captions each have their own switch; a mix needs both.
    QStringList options{SubtitleChoices::WriteOption(SubtitleItem())};
    // A run that learns the video does not know yet which kind the site has: it asks for
    // both, and the engine takes the site's own track where there is one.
    if (!FParams.FormatSelector.isEmpty() && !FParams.SubtitleAutomatic && !FSettings.UseYoutubeDl)
        options << SubtitleChoices::WriteOption(TSubtitleItem{FParams.SubtitleCode, QString(), QString(), true});
    for (const TSubtitleItem &item : FParams.MoreSubtitles)
        if (!options.contains(SubtitleChoices::WriteOption(item)))
            options << SubtitleChoices::WriteOption(item);
    return options;
}

QString TCommandLineGenerator::SubtitleLanguages() const
{
    QStringList codes{FParams.SubtitleCode};
    for (const TSubtitleItem &item : FParams.MoreSubtitles)
        codes << item.Code;
    return codes.join(QLatin1Char(','));
}

QString TCommandLineGenerator::SubtitleFormats()
{
    return ConvertibleSubtitleExts().join(QLatin1Char('/'));
}

void TCommandLineGenerator::PrepareSubtitles()
{
    LogInvoked("PrepareSubtitles");
    FCanMuxSub = !FParams.SubtitleCode.isEmpty();
    if (!FCanMuxSub) {
        FSubFilePath.clear();
        return;
    }
    // Sites keep some tracks only as SRT or TTML: the engine fetches the best form it can
    // turn into WebVTT and converts it, so the chain always finds the WebVTT file.
    // The code comes from the site (or a project file) and ends up in a file name.
    FSubFilePath = FTempFolder + BuildFileName(FFileNameStub + QLatin1Char('.') + FParams.SubtitleCode,
                                               QStringLiteral(".vtt"));
}
