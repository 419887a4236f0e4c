#include "core/download/CommandLineGenerator.h"
#include "core/engine/EngineOptions.h"

#include "core/download/EncodingCommandline.h"
#include "core/video/AudioLanguages.h"
#include "core/download/NameTemplate.h"
#include "core/video/SubtitleChoices.h"
#include "core/video/JsonParser.h"
#include "core/video/StreamFormats.h"
#include "core/video/LanguageTags.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString WithTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// An FFmpeg step after the download that may fail without failing it: the download then
// keeps its input. It starts with that input; the caller adds the rest.
TCommandLineItem OptionalFfmpegStep(const QString &input)
{
    TCommandLineItem step;
    step.Reset();
    step.Backend = bkffmpeg;
    step.Optional = true;
    step.FallbackResult = input;
    step.Args << QStringLiteral("-y") << QStringLiteral("-hide_banner") << QStringLiteral("-i") << input;
    return step;
}

// Puts FFmpeg options in front of the step's output file.
void InsertBeforeOutput(TCommandLineItem &step, const QString &output, const QStringList &options)
{
    const qsizetype at = step.Args.lastIndexOf(output);
    if (options.isEmpty() || at <= 0)
        return;
    for (qsizetype i = 0; i < options.size(); ++i)
        step.Args.insert(at + i, options.at(i));
}

void LogInvoked(const char *name)
{
    Log(QLatin1String(name) + QStringLiteral(" invoked."), QStringLiteral("Info"));
}

// A literal part of an engine output template ("%" starts a field there).
QString TemplateLiteral(const QString &text)
{
    QString t = text;
    return t.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// The audio fetched for a conversion that keeps only the sound: the best audio stream,
// or the best stream of all where a site has no separate audio.
const QString kBestAudio = QStringLiteral("bestaudio/best");

} // namespace

TCommandLineGenerator::TCommandLineGenerator(const TSettings &settings, const TEngineFacts &engine,
                                             const QString &tempFolder, const TEncodingTemplate &encodingTemplate,
                                             const TInterfaceFormatList &catalogue)
    : FSettings(settings),
      FEngine(engine),
      FFileNameStub(NewGuidString()),
      FTempFolder(WithTrailingSeparator(tempFolder)),
      FEncodingTemplate(encodingTemplate),
      FCatalogue(catalogue)
{
}

TCommandLineGenerator::TCommandLineGenerator(const TDownloadPlan &plan)
    : TCommandLineGenerator(plan.Settings, plan.Engine, plan.TempFolder, plan.Conversion, plan.Catalogue)
{
    FPlan = &plan;
}

bool TCommandLineGenerator::Generate(TCommandLine &commandLine, QString &errorMsg)
{
    if (!FPlan) {
        errorMsg = QStringLiteral("No download plan.");
        return false;
    }
    if (!GenerateCommandLine(FPlan->Media, commandLine, errorMsg))
        return false;
    // The policy of the moment the plan was made holds for the whole download.
    commandLine.SetOverwrite(FPlan->Settings.Overwrite);
    return true;
}

QStringList TCommandLineGenerator::SubtitleLanguageArgs() const
{
    return {QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=") + Iso639_2Tag(FParams.SubtitleCode)};
}

QString TCommandLineGenerator::OwnFileExt() const
{
    // The extension always comes from the program's own list, never from outside text.
    const QString ext = FSelectedFormat ? FSelectedFormat->Format.toLower() : QString();
    return StreamFormats::IsOwnFileExt(ext) ? QLatin1Char('.') + ext : QString();
}

QString TCommandLineGenerator::OutputFilePath(const QString &ext) const
{
    // The title is outside text: it names one file in the output folder, nothing else.
    // A playlist's folder, when asked for, is one more such name: never a path of its own.
    const QString folder = FParams.SubFolder.trimmed().isEmpty()
        ? QString()
        : BuildFileName(FParams.SubFolder) + QLatin1Char('/');
    return WithTrailingSeparator(FSettings.OutputFolderPath) + folder + BuildFileName(FParams.Title, ext);
}

void TCommandLineGenerator::LogCmd(const QString &prefix, const QString &cmd) const
{
    // The command holds the credentials; the file log must never see the password.
    // The exact credential text is replaced first, so a password holding quotes or
    // blanks is hidden whole; the general mask then covers anything else.
    QString masked = cmd;
    const QString password = FSettings.Password.trimmed();
    if (!password.isEmpty())
        masked.replace(QStringLiteral("-p \"") + password + QStringLiteral("\""), QStringLiteral("-p \"********\""));
    Log(prefix + MaskPassword(masked), QStringLiteral("Info"));
}

bool TCommandLineGenerator::GenerateCommandLine(const TCommandLineParameters &params, TCommandLine &commandLine,
                                                QString &errorMsg)
{
    LogInvoked("GenerateCommandLine");
    errorMsg.clear();
    FParams = params;
    FSingleResult = false;
    FConvertsOneFile = false;
    FLearnedInfoPath.clear();
    FTagsAfterLearning = false;
    PrepareSubtitles();
    FCanEncode = FEncodingTemplate.InterfaceFormatType != -1;
    commandLine.SetDoEncoding(FCanEncode);

    if (!FindFormat()) {
        errorMsg = QStringLiteral("(2) Unkown format selected ") + FParams.FormatCode;
        return false;
    }
    if (!FParams.FormatSelector.isEmpty())
        return GenerateLearningChain(commandLine, errorMsg);

    bool ran = true;
    const TTempOutputFormat tof = FSelectedFormat->TempOutputFormat;
    const bool videoFormat = FSelectedFormat->FileType == ftVideoOnly || FSelectedFormat->FileType == ftVideoWithAudio;
    if (videoFormat && FCanEncode && IsAudioOnlyConversion()) {
        CreateAudioForConversionCmd(commandLine);
        CreateEncodingCmd(commandLine, commandLine.Count() + 1);
        AddMediaOutputs(commandLine);
        AddCoverCmds(commandLine);
        return true;
    }
    switch (FSelectedFormat->FileType) {
    case ftUnknown:
        errorMsg = QStringLiteral("(1) Unkown format selected ") + FParams.FormatCode;
        return false;
    case ftAudio:
        ran = CreateAudioCmd(commandLine);
        break;
    case ftVideoOnly:
        if (tof == tofMp4)
            CreateMp4VideoAudioDownloadCmd(commandLine);
        else if (tof == tofWebm)
            CreateWebmVideoAudioDownloadCmd(commandLine);
        else
            ran = false;
        break;
    case ftVideoWithAudio:
        if (tof == tofMp4)
            CreateMp4VideoDownloadCmd(commandLine);
        else if (tof == tofWebm)
            CreateWebmVideoDownloadCmd(commandLine);
        else if (tof == tof3gp)
            Create3gpVideoDownloadCmd(commandLine);
        else if (tof == tofNone && !OwnFileExt().isEmpty()) {
            CreateSingleDownloadCmd(commandLine, QStringLiteral("CreateVideoDownloadCmd"), OwnFileExt(), tofNone,
                                    QStringLiteral("Downloading [1/"));
            // Only MP4 and WebM results take a subtitle stream; say so rather than drop it quietly.
            if (!FParams.SubtitleCode.isEmpty())
                commandLine.SetSubtitleLeftOut(QStringLiteral("A %1 file cannot hold the subtitle; the video is "
                                                              "downloaded without it.")
                                                   .arg(OwnFileExt().mid(1).toUpper()));
        }
        else
            ran = false;
        break;
    default:
        ran = false;
        break;
    }

    if (ran && FCanEncode)
        CreateEncodingCmd(commandLine, commandLine.Count() + 1);
    if (ran) {
        AddMediaOutputs(commandLine);
        AddCoverCmds(commandLine);
        AddSubtitleCut(commandLine);
    }
    return ran;
}

TSubtitleItem TCommandLineGenerator::SubtitleItem() const
{
    TSubtitleItem item{FParams.SubtitleCode, QString(), QStringLiteral("vtt")};
    item.Automatic = FParams.SubtitleAutomatic;
    return item;
}

TMediaStep TCommandLineGenerator::MediaStepFor(const QStringList &outputArgs) const
{
    TMediaStep step;
    step.Range = FParams.Range;
    // Files named by stream code have no container extension the engine could rewrite.
    static const QRegularExpression container(QStringLiteral("\\.(mp4|m4a|webm|opus|mp3|3gp|mkv|ogg)$"));
    const QString output = outputArgs.isEmpty() ? QString() : outputArgs.last();
    const QRegularExpressionMatch m = container.match(output);
    // Streams the engine joins where a chain that knew the video would have joined them
    // itself get their tags from the program, as they would have there.
    step.Metadata = m.hasMatch() && FSingleResult && !FTagsAfterLearning;
    step.Cover = step.Metadata && HoldsCover(QLatin1Char('.') + m.captured(1));
    step.PlaylistEntry = !FParams.Fields.value(QStringLiteral("playlist_title")).isEmpty();
    step.Title = FParams.Fields.value(QStringLiteral("title"));
    if ((FSingleResult || FConvertsOneFile) && FSettings.SplitChapters)
        step.ChapterFolder = TempBase() + QStringLiteral("_chapters");
    return step;
}

QString TCommandLineGenerator::ChosenAudioCode(const QString &current, const QStringList &exts) const
{
    if (FParams.AudioLanguage.isEmpty() || AudioLanguages::LanguagesOf(FParams.AudioTracks).size() < 2)
        return current;
    const QString wanted = AudioLanguages::Primary(FParams.AudioLanguage);
    if (AudioLanguages::LanguageOfCode(FParams.AudioTracks, current) == wanted)
        return current;
    const QString code = AudioLanguages::TrackCode(FParams.AudioTracks, wanted, exts);
    return code.isEmpty() ? current : code;
}

void TCommandLineGenerator::AddMediaOutputs(TCommandLine &commandLine)
{
    if ((FSingleResult || FConvertsOneFile) && FSettings.SplitChapters && !FSettings.UseYoutubeDl)
        commandLine.SetChapterFolder(TempBase() + QStringLiteral("_chapters"));
    // The engine splits its own file; each part then gets the result's conversion.
    if (FConvertsOneFile && FSettings.SplitChapters && !FSettings.UseYoutubeDl)
        commandLine.SetChapterConversion(FEncodingTemplate.Commandline, FEncodingTemplate.OutputExtension);
    if (!FCanMuxSub)
        return;
    for (const TSubtitleItem &item : FParams.MoreSubtitles)
        commandLine.TempFilesToDelete() << MoreSubtitlePath(item.Code);
    if (FSettings.SubtitleFile != 2)
        AddMoreSubtitlesCmd(commandLine);
    if (FSettings.SubtitleFile <= 0)
        return;
    const QString srt = TempBase() + QStringLiteral(".srt");
    // Only a chain that joins SubRip (MP4) has it ready; the others keep WebVTT there, which
    // is converted when it goes beside the result.
    bool subRip = false;
    for (const TCommandLineItem &item : commandLine.CommandLineItems())
        if (!item.TempSubtitleFilePath.isEmpty())
            subRip = item.TempOutputFormat == tofMp4;
    const QString besideSrt = subRip ? srt : TempBase() + QStringLiteral(".beside.srt");
    // The code comes from the site: it is part of a name only through the name routine.
    commandLine.SideFiles().append(
        {besideSrt, FSubFilePath, QLatin1Char('.') + SanitizeFileName(FParams.SubtitleCode) + QStringLiteral(".srt")});
    for (const TSubtitleItem &item : FParams.MoreSubtitles)
        commandLine.SideFiles().append({TempBase() + QStringLiteral(".more.") + SanitizeFileName(item.Code) + QStringLiteral(".srt"),
                                        MoreSubtitlePath(item.Code),
                                        QLatin1Char('.') + SanitizeFileName(item.Code) + QStringLiteral(".srt")});
    if (FSettings.SubtitleFile == 2)
        commandLine.DropSubtitle(srt, FSubFilePath, 0);
}

void TCommandLineGenerator::AddSubtitleCut(TCommandLine &commandLine) const
{
    // Only yt-dlp is asked for a part; youtube-dl fetches the whole video and its
    // subtitle fits as it is.
    if (!FCanMuxSub || FSettings.UseYoutubeDl || FParams.Range.IsWhole())
        return;
    QStringList files{FSubFilePath};
    for (const TSubtitleItem &item : FParams.MoreSubtitles)
        files << MoreSubtitlePath(item.Code);
    commandLine.SetSubtitleCut(FParams.Range, files);
}

QString TCommandLineGenerator::MoreSubtitlePath(const QString &code) const
{
    // Where the engine writes the language's WebVTT (its name is the code, made one name).
    return FTempFolder + BuildFileName(FFileNameStub + QLatin1Char('.') + code, QStringLiteral(".vtt"));
}

void TCommandLineGenerator::AddMoreSubtitlesCmd(TCommandLine &commandLine)
{
    if (FParams.MoreSubtitles.isEmpty() || commandLine.Count() == 0)
        return;
    // The step that fetched the chosen subtitle fetched the others too; without it there is
    // nothing to add.
    const TCommandLineItem *fetched = nullptr;
    for (const TCommandLineItem &item : commandLine.CommandLineItems())
        if (!item.TempSubtitleFilePath.isEmpty())
            fetched = &item;
    if (!fetched)
        return;
    const QString ext = QFileInfo(commandLine.FinalOutputFilePath()).suffix().toLower();
    const QString codec = ext == QLatin1String("mp4")    ? QStringLiteral("mov_text")
                          : ext == QLatin1String("mkv")  ? QStringLiteral("srt")
                          : ext == QLatin1String("webm") ? QStringLiteral("webvtt")
                                                         : QString();
    if (codec.isEmpty()) {
        if (commandLine.SubtitleLeftOut().isEmpty())
            commandLine.SetSubtitleLeftOut(QStringLiteral("A %1 file takes no further subtitle languages; they are "
                                                          "left out.")
                                               .arg(ext.toUpper()));
        return;
    }
    LogInvoked("AddMoreSubtitlesCmd");
    // The chosen subtitle is taken again from the file the mux used, then the others, so
    // every track's place and language are known here. When the chosen one is dropped on
    // the way, this step cannot run and the download keeps what it has.
    const QString input = commandLine.FinalTempFilePath();
    const QString chosen = fetched->TempOutputFormat == tofMp4 ? fetched->SubtitleFilePath : fetched->TempSubtitleFilePath;
    const QString output = TempBase() + QStringLiteral("_subtitles.") + ext;
    TCommandLineItem step = OptionalFfmpegStep(input);
    step.Args << QStringLiteral("-i") << chosen;
    for (const TSubtitleItem &item : FParams.MoreSubtitles) {
        step.Args << QStringLiteral("-i") << MoreSubtitlePath(item.Code);
    }
    QStringList rest{QStringLiteral("-map"), QStringLiteral("0:v?"), QStringLiteral("-map"), QStringLiteral("0:a?")};
    for (int i = 0; i <= FParams.MoreSubtitles.size(); ++i)
        rest << QStringLiteral("-map") << QString::number(i + 1);
    rest << QStringLiteral("-c") << QStringLiteral("copy") << QStringLiteral("-c:s") << codec;
    for (int i = 0; i <= FParams.MoreSubtitles.size(); ++i) {
        const QString code = i == 0 ? FParams.SubtitleCode : FParams.MoreSubtitles.at(i - 1).Code;
        rest << QStringLiteral("-metadata:s:s:%1").arg(i) << QStringLiteral("language=") + Iso639_2Tag(code);
    }
    rest << output;
    step.Args << rest;
    step.InfoStr = QStringLiteral("Adding subtitles [%1/%1]").arg(commandLine.Count() + 1);
    commandLine.Append(step);
    LogCmd(QStringLiteral("AddMoreSubtitlesCmd cmd: "), step.Cmd());
    commandLine.TempFilesToDelete() << input;
    commandLine.SetFinalTempFilePath(output);
}

QStringList TCommandLineGenerator::SubtitleWriteOptions() const
{
    // Human tracks and automatic captions each have their own switch; a mix needs both.
    QStringList options{SubtitleChoices::WriteOption(SubtitleItem())};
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

bool TCommandLineGenerator::FindFormat()
{
    LogInvoked("FindFormat");
    FSelectedFormat.reset();
    for (const TInterfaceFormatPtr &iformat : std::as_const(FCatalogue)) {
        if (!iformat)
            continue;
        for (const TFormatPtr &format : std::as_const(*iformat->AvailableFormats())) {
            if (format && format->FormatCode == FParams.FormatCode) {
                FSelectedFormat = format;
                return true;
            }
        }
    }
    // A format matched from the stream's own properties describes itself.
    if (FParams.SourceFormat && FParams.SourceFormat->FormatCode == FParams.FormatCode
        && FParams.SourceFormat->FileType != ftUnknown) {
        FSelectedFormat = FParams.SourceFormat;
        return true;
    }
    return false;
}

void TCommandLineGenerator::ApplyArgs(TCommandLineItem &item, const TArgs &args)
{
    item.Args = args.Args;
    item.InfoJsonPath = args.InfoJsonPath;
    item.LinkArgs = args.LinkArgs;
}

bool TCommandLineGenerator::IsAudioOnlyConversion() const
{
    // The template drops the picture ("-vn"): a video stream would be fetched for nothing.
    const QStringList words = TEncodingCommandline::GenerateArgs(QStringLiteral("in"), QStringLiteral("out"),
                                                                 FEncodingTemplate.Commandline, QString());
    return words.contains(QStringLiteral("-vn"));
}

bool TCommandLineGenerator::CanFetchInOneRun(const QString &audioCode) const
{
    // The files of one run are named by format code, and the subtitle gets a name of its
    // own: both need the engine's output templates by type, which only yt-dlp has.
    if (FSettings.UseYoutubeDl)
        return false;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    return plain.match(audioCode).hasMatch() && plain.match(FSelectedFormat->FormatCode).hasMatch()
        && audioCode != FSelectedFormat->FormatCode;
}

void TCommandLineGenerator::CreateAudioForConversionCmd(TCommandLine &commandLine)
{
    LogInvoked("CreateAudioForConversionCmd");
    const QString ext = FSelectedFormat->TempOutputFormat == tofWebm ? QStringLiteral(".webm") : QStringLiteral(".m4a");
    TCommandLineItem item;
    item.Reset();
    item.Backend = bkyoutubedl;
    item.TempOutputFormat = FSelectedFormat->TempOutputFormat == tofWebm ? tofOpus : tofM4a;
    FConvertsOneFile = true;
    ApplyArgs(item, CreateDownloadCmd(ext, kBestAudio, FParams.Url, false));
    item.InfoStr = QStringLiteral("Downloading audio [1/2]");
    commandLine.Append(item);
    LogCmd(QStringLiteral("CreateAudioForConversionCmd cmd: "), item.Cmd());
    commandLine.SetFinalOutputFilePath(OutputFilePath(ext));
    commandLine.SetFinalTempFilePath(TempBase() + ext);
}

TCommandLineGenerator::TArgs TCommandLineGenerator::CreateDownloadCmd(const QString &ext, const QString &formatCode,
                                                                      const QString &url, bool withSubtitle)
{
    const QString outputPath = TempBase() + ext;
    return CreateDownloadCmdTo({QStringLiteral("-o"), outputPath}, formatCode, url, withSubtitle);
}

TCommandLineGenerator::TArgs TCommandLineGenerator::CreateDownloadCmdTo(const QStringList &outputArgs,
                                                                        const QString &formatCode, const QString &url,
                                                                        bool withSubtitle)
{
    LogInvoked("CreateDownloadCmd");
    TArgs r;
    const QString &code = FLearnSelector.isEmpty() ? formatCode : FLearnSelector;
    r.Args << outputArgs << QStringLiteral("-i") << QStringLiteral("--no-playlist")
           << QStringLiteral("--playlist-start") << QStringLiteral("1") << QStringLiteral("--playlist-end")
           << QStringLiteral("1") << QStringLiteral("-f") << code;

    if (FSettings.SpeedLimit > 0)
        r.Args << QStringLiteral("-r") << QString::number(FSettings.SpeedLimit) + QLatin1Char('k');

    const bool learns = AppendLearnArgs(r.Args);
    AppendEngineOptions(FSettings, FEngine, erDownload, r.Args);
    AppendMediaOptions(FSettings, MediaStepFor(outputArgs), r.Args);

    // A run that learns the video is the only engine start of its download: it skips the
    // verbose header, whose probes of the system (file, ldconfig) cost about half a
    // second on a busy machine.
    if (!learns)
        r.Args << QStringLiteral("-v");
    r.Args << QStringLiteral("-c") << QStringLiteral("-w");
    if (withSubtitle && FCanMuxSub)
        r.Args << SubtitleWriteOptions() << QStringLiteral("--sub-lang") << SubtitleLanguages()
               << QStringLiteral("--sub-format") << SubtitleFormats() << QStringLiteral("--convert-subs")
               << QStringLiteral("vtt");
    const QStringList optionArgs = r.Args;
    // The link is never an option, even when it begins with "-".
    r.Args << QStringLiteral("--") << url;
    if (!FParams.InfoJsonPath.isEmpty()) {
        // The video as the adding learned it: the site is not asked again.
        r.LinkArgs = r.Args;
        r.InfoJsonPath = FParams.InfoJsonPath;
        r.Args = optionArgs;
        r.Args << QStringLiteral("--load-info-json") << FParams.InfoJsonPath;
    }
    return r;
}

void TCommandLineGenerator::CreateSingleDownloadCmd(TCommandLine &commandLine, const QString &name,
                                                    const QString &ext, TTempOutputFormat tof,
                                                    const QString &captionPrefix)
{
    Log(name + QStringLiteral(" invoked."), QStringLiteral("Info"));
    const int total = 1 + (FCanEncode ? 1 : 0);
    TCommandLineItem item;
    item.Reset();
    item.Backend = bkyoutubedl;
    item.TempOutputFormat = tof;
    FSingleResult = !FCanEncode;
    FConvertsOneFile = FCanEncode;
    // An audio format takes the chosen language's stream of its own container.
    const QString code = FSelectedFormat->FileType == ftAudio
        ? ChosenAudioCode(FSelectedFormat->FormatCode, {ext.mid(1), QStringLiteral("m4a"), QStringLiteral("webm")})
        : FSelectedFormat->FormatCode;
    ApplyArgs(item, CreateDownloadCmd(ext, code, FParams.Url, false));
    item.InfoStr = captionPrefix + QString::number(total) + QStringLiteral("]");
    commandLine.Append(item);
    LogCmd(name + QStringLiteral(" cmd: "), item.Cmd());
    commandLine.SetFinalOutputFilePath(OutputFilePath(ext));
    commandLine.SetFinalTempFilePath(TempBase() + ext);
}

bool TCommandLineGenerator::CreateAudioCmd(TCommandLine &commandLine)
{
    switch (FSelectedFormat->TempOutputFormat) {
    case tofWebm:
        CreateWebmAudioDownloadCmd(commandLine);
        return true;
    case tofM4a:
        CreateM4aAudioDownloadCmd(commandLine);
        return true;
    case tofOpus:
        CreateOpusAudioDownloadCmd(commandLine);
        return true;
    case tofNone:
        // A stream of another site in a container of our own list.
        if (OwnFileExt().isEmpty())
            return false;
        CreateSingleDownloadCmd(commandLine, QStringLiteral("CreateAudioDownloadCmd"), OwnFileExt(), tofNone,
                                QStringLiteral("Downloading audio [1/"));
        return true;
    default:
        return false;
    }
}

void TCommandLineGenerator::Create3gpVideoDownloadCmd(TCommandLine &commandLine)
{
    CreateSingleDownloadCmd(commandLine, QStringLiteral("Create3gpVideoDownloadCmd"), QStringLiteral(".3gp"), tof3gp,
                            QStringLiteral("Downloading [1/"));
}

void TCommandLineGenerator::CreateM4aAudioDownloadCmd(TCommandLine &commandLine)
{
    CreateSingleDownloadCmd(commandLine, QStringLiteral("CreateM4aAudioDownloadCmd"), QStringLiteral(".m4a"), tofM4a,
                            QStringLiteral("Downloading audio [1/"));
}

void TCommandLineGenerator::CreateOpusAudioDownloadCmd(TCommandLine &commandLine)
{
    CreateSingleDownloadCmd(commandLine, QStringLiteral("CreateOpusAudioDownloadCmd"), QStringLiteral(".opus"),
                            tofOpus, QStringLiteral("Downloading audio [1/"));
}

void TCommandLineGenerator::CreateWebmAudioDownloadCmd(TCommandLine &commandLine)
{
    CreateSingleDownloadCmd(commandLine, QStringLiteral("CreateWebmAudioDownloadCmd"), QStringLiteral(".webm"),
                            tofOpus, QStringLiteral("Downloading audio [1/"));
}

void TCommandLineGenerator::CreateMp4VideoAudioDownloadCmd(TCommandLine &commandLine)
{
    CreateVideoAudioDownloadCmd(commandLine, true);
}

void TCommandLineGenerator::CreateWebmVideoAudioDownloadCmd(TCommandLine &commandLine)
{
    CreateVideoAudioDownloadCmd(commandLine, false);
}

void TCommandLineGenerator::CreateVideoAudioDownloadCmd(TCommandLine &commandLine, bool mp4)
{
    const QString name =
        mp4 ? QStringLiteral("CreateMp4VideoAudioDownloadCmd") : QStringLiteral("CreateWebmVideoAudioDownloadCmd");
    Log(name + QStringLiteral(" invoked."), QStringLiteral("Info"));
    const QString total = QString::number(3 + (FCanEncode ? 1 : 0));
    // Catalogue formats are joined with the catalogue's audio; a stream matched from its
    // properties names the audio stream of its own video.
    const QString audioCode = ChosenAudioCode(!FSelectedFormat->AudioFormatCode.isEmpty() ? FSelectedFormat->AudioFormatCode
                                              : mp4 ? QStringLiteral("140")
                                                    : QStringLiteral("251"),
                                              mp4 ? QStringList{QStringLiteral("m4a"), QStringLiteral("mp4")}
                                                  : QStringList{QStringLiteral("webm"), QStringLiteral("opus")});
    // One engine run fetches both streams (and the subtitle) where it can; it names each
    // stream's file after its format code.
    const bool oneRun = CanFetchInOneRun(audioCode);
    const QString audioExt =
        oneRun ? QStringLiteral(".f") + audioCode : (mp4 ? QStringLiteral(".m4a") : QStringLiteral(".opus"));
    const TTempOutputFormat audioTof = mp4 ? tofM4a : tofOpus;
    const QString containerExt = mp4 ? QStringLiteral(".mp4") : QStringLiteral(".webm");
    const QString videoExt = oneRun ? QStringLiteral(".f") + FSelectedFormat->FormatCode : containerExt;
    const TTempOutputFormat videoTof = mp4 ? tofMp4 : tofWebm;
    const QString subtitleInput = mp4 ? TempBase() + QStringLiteral(".srt") : FSubFilePath;
    const QString codec = mp4 ? QStringLiteral("mov_text") : QStringLiteral("webvtt");
    const QString container = mp4 ? QStringLiteral("mp4") : QStringLiteral("webm");
    // The second prefix of the WebM recipe is what the log has always carried.
    const QString prefix2 = mp4 ? QStringLiteral(" cmd 2: ") : QStringLiteral(" cmd 21: ");

    TCommandLineItem audio;
    audio.Reset();
    audio.Backend = bkyoutubedl;
    audio.TempOutputFormat = audioTof;
    TArgs a;
    if (oneRun) {
        const QString streams = TemplateLiteral(TempBase()) + QStringLiteral(".f%(format_id)s");
        const QString subtitle = QStringLiteral("subtitle:") + TemplateLiteral(TempBase());
        // Audio first, as the steps are shown.
        a = CreateDownloadCmdTo({QStringLiteral("-o"), streams, QStringLiteral("-o"), subtitle},
                                audioCode + QLatin1Char(',') + FSelectedFormat->FormatCode, FParams.Url, true);
    } else {
        a = CreateDownloadCmd(audioExt, audioCode, FParams.Url, false);
    }
    ApplyArgs(audio, a);
    audio.InfoStr = QStringLiteral("Downloading audio [1/") + total + QStringLiteral("]");
    commandLine.Append(audio);
    LogCmd(name + QStringLiteral(" cmd 1: "), audio.Cmd());

    TCommandLineItem video;
    video.Reset();
    video.Backend = bkyoutubedl;
    video.TempOutputFormat = videoTof;
    if (oneRun) {
        video.SharedRun = true;
        video.StartMarker = QStringLiteral("Destination: ") + TempBase() + videoExt;
    } else {
        ApplyArgs(video, CreateDownloadCmd(videoExt, FSelectedFormat->FormatCode, FParams.Url, true));
    }
    video.InfoStr = QStringLiteral("Downloading video [2/") + total + QStringLiteral("]");
    if (FCanMuxSub) {
        video.TempSubtitleFilePath = FSubFilePath;
        video.SubtitleFilePath = TempBase() + QStringLiteral(".srt");
        commandLine.TempFilesToDelete() << video.TempSubtitleFilePath << video.SubtitleFilePath;
    }
    commandLine.Append(video);
    LogCmd(name + prefix2, oneRun ? QStringLiteral("(fetched by the run of step 1)") : video.Cmd());

    FMuxedFilePath = TempBase() + QStringLiteral("_muxed") + containerExt;
    TCommandLineItem mux;
    mux.Reset();
    mux.Backend = bkffmpeg;
    mux.TempOutputFormat = videoTof;
    a = CreateMuxCmd(videoExt, audioExt, subtitleInput, codec, FCanMuxSub, FMuxedFilePath, container);
    mux.Args = a.Args;
    mux.InfoStr = QStringLiteral("Muxing [3/") + total + QStringLiteral("]");
    commandLine.Append(mux);
    LogCmd(name + QStringLiteral(" cmd 3: "), mux.Cmd());

    commandLine.TempFilesToDelete() << TempBase() + audioExt << TempBase() + videoExt;
    commandLine.SetFinalOutputFilePath(OutputFilePath(containerExt));
    commandLine.SetFinalTempFilePath(FMuxedFilePath);
}

void TCommandLineGenerator::CreateMp4VideoDownloadCmd(TCommandLine &commandLine)
{
    CreateVideoDownloadCmd(commandLine, true);
}

void TCommandLineGenerator::CreateWebmVideoDownloadCmd(TCommandLine &commandLine)
{
    CreateVideoDownloadCmd(commandLine, false);
}

void TCommandLineGenerator::CreateVideoDownloadCmd(TCommandLine &commandLine, bool mp4)
{
    const QString name =
        mp4 ? QStringLiteral("CreateMp4VideoDownloadCmd") : QStringLiteral("CreateWebmVideoDownloadCmd");
    Log(name + QStringLiteral(" invoked."), QStringLiteral("Info"));
    const QString ext = mp4 ? QStringLiteral(".mp4") : QStringLiteral(".webm");
    const TTempOutputFormat tof = mp4 ? tofMp4 : tofWebm;
    const int total = (FCanMuxSub ? 2 : 1) + (FCanEncode ? 1 : 0);

    TCommandLineItem download;
    download.Reset();
    download.Backend = bkyoutubedl;
    download.TempOutputFormat = tof;
    FSingleResult = !FCanMuxSub && !FCanEncode;
    FConvertsOneFile = !FCanMuxSub && FCanEncode;
    ApplyArgs(download, CreateDownloadCmd(ext, FSelectedFormat->FormatCode, FParams.Url, true));
    download.InfoStr = QStringLiteral("Downloading [1/") + QString::number(total) + QStringLiteral("]");

    if (!FCanMuxSub) {
        commandLine.Append(download);
        LogCmd(name + QStringLiteral(" cmd 3: "), download.Cmd());
        commandLine.SetFinalOutputFilePath(OutputFilePath(ext));
        commandLine.SetFinalTempFilePath(TempBase() + ext);
        return;
    }

    download.TempSubtitleFilePath = FSubFilePath;
    download.SubtitleFilePath = TempBase() + QStringLiteral(".srt");
    commandLine.TempFilesToDelete() << download.TempSubtitleFilePath << download.SubtitleFilePath;
    commandLine.Append(download);
    LogCmd(name + QStringLiteral(" cmd 1: "), download.Cmd());

    const QString subtitleInput = mp4 ? TempBase() + QStringLiteral(".srt") : FSubFilePath;
    const QString codec = mp4 ? QStringLiteral("mov_text") : QStringLiteral("webvtt");
    const QString container = mp4 ? QStringLiteral("mp4") : QStringLiteral("webm");
    FMuxedFilePath = TempBase() + QStringLiteral("_muxed") + ext;
    TCommandLineItem mux;
    mux.Reset();
    mux.Backend = bkffmpeg;
    mux.TempOutputFormat = tof;
    const TArgs a = CreateMuxCmd2(ext, container, subtitleInput, codec, FMuxedFilePath);
    mux.Args = a.Args;
    mux.InfoStr = QStringLiteral("Muxing [2/") + QString::number(total) + QStringLiteral("]");
    PutMetadata(mux, FMuxedFilePath);
    commandLine.Append(mux);
    LogCmd(name + QStringLiteral(" cmd 2: "), mux.Cmd());

    commandLine.TempFilesToDelete() << TempBase() + ext;
    commandLine.SetFinalOutputFilePath(OutputFilePath(ext));
    commandLine.SetFinalTempFilePath(FMuxedFilePath);
}

TCommandLineGenerator::TArgs TCommandLineGenerator::CreateMuxCmd(const QString &videoExt, const QString &audioExt,
                                                                 const QString &subtitleInput,
                                                                 const QString &subtitleCodec, bool withSubtitle,
                                                                 const QString &outputPath, const QString &container)
{
    LogInvoked("CreateMuxCmd");
    const QString videoPath = TempBase() + videoExt;
    const QString audioPath = TempBase() + audioExt;
    TArgs r;
    r.Args << QStringLiteral("-y") << QStringLiteral("-i") << videoPath << QStringLiteral("-i") << audioPath;
    // Streams fetched by code carry no metadata of their own: the mux writes it.
    const QStringList metadata = MuxMetadataArgs(FSettings, FParams.Title, FParams.Fields);
    if (withSubtitle) {
        r.Args << QStringLiteral("-i") << subtitleInput << QStringLiteral("-c:v") << QStringLiteral("copy")
               << QStringLiteral("-c:a") << QStringLiteral("copy") << QStringLiteral("-c:s") << subtitleCodec
               << SubtitleLanguageArgs() << metadata << QStringLiteral("-f") << container << outputPath;
    } else {
        r.Args << QStringLiteral("-c:v") << QStringLiteral("copy") << QStringLiteral("-c:a") << QStringLiteral("copy")
               << metadata << QStringLiteral("-f") << container << outputPath;
    }
    LogCmd(QStringLiteral("CreateMuxCmd cmd: "), CommandText(r.Args));
    return r;
}

TCommandLineGenerator::TArgs TCommandLineGenerator::CreateMuxCmd2(const QString &videoExt, const QString &container,
                                                                  const QString &subtitleInput,
                                                                  const QString &subtitleCodec,
                                                                  const QString &outputPath)
{
    LogInvoked("CreateMuxCmd2");
    const QString videoPath = TempBase() + videoExt;
    TArgs r;
    r.Args << QStringLiteral("-y") << QStringLiteral("-i") << videoPath << QStringLiteral("-i") << subtitleInput
           << QStringLiteral("-c:v") << QStringLiteral("copy") << QStringLiteral("-c:a") << QStringLiteral("copy")
           << QStringLiteral("-c:s") << subtitleCodec << SubtitleLanguageArgs() << QStringLiteral("-f") << container
           << outputPath;
    LogCmd(QStringLiteral("CreateMuxCmd2 cmd: "), CommandText(r.Args));
    return r;
}

void TCommandLineGenerator::CreateEncodingCmd(TCommandLine &commandLine, int total)
{
    LogInvoked("CreateEncodingCmd");
    const QString input = commandLine.FinalTempFilePath();
    const QString output = WithTrailingSeparator(QFileInfo(input).path()) + NewGuidString() +
                           FEncodingTemplate.OutputExtension;
    TCommandLineItem item;
    item.Reset();
    item.Backend = bkffmpeg;
    item.TempOutputFormat = tofWebm;
    item.Args = TEncodingCommandline::GenerateArgs(input, output, FEncodingTemplate.Commandline, QString());
    // The conversion writes a new file: the video's metadata goes into it here.
    PutMetadata(item, output);
    const QString n = QString::number(total);
    item.InfoStr = QStringLiteral("Converting [") + n + QStringLiteral("/") + n + QStringLiteral("]");
    commandLine.Append(item);
    commandLine.TempFilesToDelete() << input;
    commandLine.SetFinalOutputFilePath(OutputFilePath(FEncodingTemplate.OutputExtension));
    commandLine.SetFinalTempFilePath(output);
}

void TCommandLineGenerator::PutMetadata(TCommandLineItem &step, const QString &output) const
{
    if (!FSettings.WriteMetadata)
        return;
    // A learning run's video is known only once it has run; its tags go in then.
    if (!FLearnedInfoPath.isEmpty()) {
        step.LearnedMetadataBefore = output;
        return;
    }
    InsertBeforeOutput(step, output, MuxMetadataArgs(FSettings, FParams.Title, FParams.Fields));
}

bool TCommandLineGenerator::AppendLearnArgs(QStringList &args) const
{
    if (FLearnedInfoPath.isEmpty())
        return false;
    if (!FLearnMerge.isEmpty())
        args << QStringLiteral("--merge-output-format") << FLearnMerge;
    // Written as the format is chosen, before the transfer; a file rather than the console
    // keeps the engine's usual output (progress, destinations) as it is. The fields are
    // those the adding reads from the whole document, for the same name and tags.
    const QString what = QStringLiteral("video:%(.{duration,") + TJsonParser::VideoFieldNames().join(QLatin1Char(','))
        + QStringLiteral("})j");
    const QString file = TemplateLiteral(FLearnedInfoPath);
    args << QStringLiteral("--print-to-file") << what << file;
    return true;
}

bool TCommandLineGenerator::GenerateLearningChain(TCommandLine &commandLine, QString &errorMsg)
{
    LogInvoked("GenerateLearningChain");
    FLearnedInfoPath = TempBase() + QStringLiteral(".learned.json");
    commandLine.SetTempNameBase(TempBase());
    commandLine.SetSubtitleOptional(FParams.SubtitleOptional);
    commandLine.TempFilesToDelete() << FLearnedInfoPath;
    // A learning run has no saved document to read.
    FParams.InfoJsonPath.clear();

    const TTempOutputFormat tof = FSelectedFormat->TempOutputFormat;
    const bool videoFormat = FSelectedFormat->FileType == ftVideoOnly || FSelectedFormat->FileType == ftVideoWithAudio;
    // The file's name and tags wait for the video: the name template, and the tags and
    // cover the chain would have written had it known the video.
    commandLine.SetNameTemplate(FSettings.NameTemplate);
    commandLine.SetTagsWhenLearned(FSettings.WriteMetadata);
    bool ran = true;
    if (videoFormat && FCanEncode && IsAudioOnlyConversion()) {
        FLearnSelector = kBestAudio;
        CreateAudioForConversionCmd(commandLine);
    } else if (FSelectedFormat->FileType == ftAudio) {
        FLearnSelector = FParams.FormatSelector;
        ran = CreateAudioCmd(commandLine);
    } else if (videoFormat && (tof == tofMp4 || tof == tofWebm)) {
        // The engine joins picture and sound into the container; the chain adds the
        // subtitle as it does for a stream that has both.
        FLearnSelector = FParams.FormatSelector;
        FLearnMerge = tof == tofMp4 ? QStringLiteral("mp4") : QStringLiteral("webm");
        // Known first, a video-only format is joined with its audio by the program, which
        // writes the tags as it joins.
        FTagsAfterLearning = FSettings.WriteMetadata && FSelectedFormat->FileType == ftVideoOnly;
        CreateVideoDownloadCmd(commandLine, tof == tofMp4);
        if (FTagsAfterLearning && !FCanMuxSub && !FCanEncode)
            AddTagsCmd(commandLine);
    } else if (videoFormat && tof == tof3gp) {
        FLearnSelector = FParams.FormatSelector;
        Create3gpVideoDownloadCmd(commandLine);
    } else {
        ran = false;
    }
    FLearnSelector.clear();
    FLearnMerge.clear();
    if (!ran || commandLine.Count() == 0) {
        errorMsg = QStringLiteral("(3) Unkown format selected ") + FParams.FormatCode;
        return false;
    }
    commandLine.CommandLineItems()[0].LearnedInfoPath = FLearnedInfoPath;
    if (FCanEncode)
        CreateEncodingCmd(commandLine, commandLine.Count() + 1);
    // The subtitle beside the result and the chapters, as for a video learned before.
    AddMediaOutputs(commandLine);
    AddSubtitleCut(commandLine);
    // The cover comes with the video's picture address, once the run has learned it.
    return true;
}

void TCommandLineGenerator::AddTagsCmd(TCommandLine &commandLine)
{
    LogInvoked("AddTagsCmd");
    const QString input = commandLine.FinalTempFilePath();
    const QString ext = QLatin1Char('.') + QFileInfo(commandLine.FinalOutputFilePath()).suffix().toLower();
    const QString output = TempBase() + QStringLiteral("_tagged") + ext;
    TCommandLineItem step = OptionalFfmpegStep(input);
    step.Args << QStringLiteral("-map") << QStringLiteral("0") << QStringLiteral("-c") << QStringLiteral("copy") << output;
    step.LearnedMetadataBefore = output;
    const QString n = QString::number(commandLine.Count() + 1);
    step.InfoStr = QStringLiteral("Writing metadata [%1/%1]").arg(n);
    static const QRegularExpression total(QStringLiteral("/\\d+\\]$"));
    for (TCommandLineItem &item : commandLine.CommandLineItems())
        item.InfoStr.replace(total, QLatin1Char('/') + n + QLatin1Char(']'));
    commandLine.Append(step);
    LogCmd(QStringLiteral("AddTagsCmd cmd: "), step.Cmd());
    commandLine.TempFilesToDelete() << input;
    commandLine.SetFinalTempFilePath(output);
}

void TCommandLineGenerator::CompleteLearnedChain(TCommandLine &commandLine, const QString &title,
                                                 const QHash<QString, QString> &fields)
{
    // The title and the fields are outside text: the program's own name routine makes the
    // file name, in the output folder and with the extension the chain chose.
    const QString name = NameTemplate::NameFor(commandLine.NameTemplate(), fields, title);
    const QFileInfo final(commandLine.FinalOutputFilePath());
    const QString ext = final.suffix().isEmpty() ? QString() : QLatin1Char('.') + final.suffix();
    commandLine.SetFinalOutputFilePath(QDir(final.path()).filePath(BuildFileName(name, ext)));
    if (!commandLine.TagsWhenLearned())
        return;
    commandLine.SetTagsWhenLearned(false);
    const QStringList metadata = MetadataArgs(name, fields);
    for (int i = commandLine.CommandLineItemIndex() + 1; i < commandLine.Count(); ++i) {
        TCommandLineItem &step = commandLine.CommandLineItems()[i];
        if (step.LearnedMetadataBefore.isEmpty())
            continue;
        InsertBeforeOutput(step, step.LearnedMetadataBefore, metadata);
        step.LearnedMetadataBefore.clear();
        Log(QStringLiteral("CompleteLearnedChain cmd: ") + MaskPassword(step.Cmd()), QStringLiteral("Info"));
    }
    AppendCoverCmds(commandLine, fields.value(QStringLiteral("thumbnail")), commandLine.TempNameBase());
}

void TCommandLineGenerator::AddCoverCmds(TCommandLine &commandLine)
{
    if (FSettings.WriteMetadata)
        AppendCoverCmds(commandLine, FParams.Fields.value(QStringLiteral("thumbnail")), TempBase());
}

void TCommandLineGenerator::AppendCoverCmds(TCommandLine &commandLine, const QString &thumbnail,
                                            const QString &tempBase)
{
    if (commandLine.Count() == 0 || commandLine.CommandLineItems().constLast().Backend != bkffmpeg)
        return;
    // The address is outside text: only a web address, read by FFmpeg's web protocols
    // alone, so it can never name a local file or another kind of input.
    const QString url = thumbnail.trimmed();
    static const QRegularExpression web(QStringLiteral("^https?://[^\\s]+$"), QRegularExpression::CaseInsensitiveOption);
    if (!web.match(url).hasMatch())
        return;
    const QString input = commandLine.FinalTempFilePath();
    const QString ext = QLatin1Char('.') + QFileInfo(commandLine.FinalOutputFilePath()).suffix().toLower();
    static const QStringList audioExts{QStringLiteral(".mp3"), QStringLiteral(".m4a"), QStringLiteral(".flac")};
    static const QStringList videoExts{QStringLiteral(".mp4"), QStringLiteral(".mkv")};
    if (input.isEmpty() || (!audioExts.contains(ext) && !videoExts.contains(ext)))
        return;
    LogInvoked("AddCoverCmds");
    const QString n = QString::number(commandLine.Count() + 2);
    const QString cover = tempBase + QStringLiteral(".cover.jpg");

    TCommandLineItem fetch;
    fetch.Reset();
    fetch.Backend = bkffmpeg;
    fetch.Optional = true;
    fetch.Args << QStringLiteral("-y") << QStringLiteral("-hide_banner") << QStringLiteral("-rw_timeout")
               << QStringLiteral("30000000") << QStringLiteral("-protocol_whitelist")
               << QStringLiteral("http,https,tcp,tls,crypto") << QStringLiteral("-i") << url
               << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-q:v") << QStringLiteral("2")
               << QStringLiteral("-update") << QStringLiteral("1") << QStringLiteral("-f") << QStringLiteral("image2")
               << cover;
    fetch.InfoStr = QStringLiteral("Fetching the cover [%1/%2]").arg(commandLine.Count() + 1).arg(n);
    commandLine.Append(fetch);
    // FFmpeg steps hold no credentials; the general mask still covers the address.
    Log(QStringLiteral("AddCoverCmds cmd 1: ") + MaskPassword(fetch.Cmd()), QStringLiteral("Info"));

    const QString output = tempBase + QStringLiteral("_cover") + ext;
    TCommandLineItem embed = OptionalFfmpegStep(input);
    if (ext == QLatin1String(".mkv")) {
        // Matroska keeps pictures as attachments.
        embed.Args << QStringLiteral("-map") << QStringLiteral("0") << QStringLiteral("-c") << QStringLiteral("copy")
                   << QStringLiteral("-attach") << cover << QStringLiteral("-metadata:s:t")
                   << QStringLiteral("mimetype=image/jpeg") << QStringLiteral("-metadata:s:t")
                   << QStringLiteral("filename=cover.jpg");
    } else {
        // The picture follows the file's own streams: the first picture stream of a sound
        // file, the second of a video.
        const QString picture = audioExts.contains(ext) ? QStringLiteral("-disposition:v:0") : QStringLiteral("-disposition:v:1");
        embed.Args << QStringLiteral("-i") << cover << QStringLiteral("-map") << QStringLiteral("0")
                   << QStringLiteral("-map") << QStringLiteral("1:v:0") << QStringLiteral("-c") << QStringLiteral("copy")
                   << picture << QStringLiteral("attached_pic");
    }
    embed.Args << output;
    embed.InfoStr = QStringLiteral("Writing the cover [%1/%1]").arg(n);
    commandLine.Append(embed);
    Log(QStringLiteral("AddCoverCmds cmd 2: ") + MaskPassword(embed.Cmd()), QStringLiteral("Info"));

    commandLine.TempFilesToDelete() << input << cover;
    commandLine.SetFinalTempFilePath(output);
}
