/*
 * Turns a download plan into a chain of steps: engine runs that fetch the streams, an FFmpeg step
 * that joins them where needed, and a conversion when one is chosen. Generate settles the
 * temporary folder and file stub, then GenerateCommandLine resets the state of the last run, finds
 * the format and picks a recipe by its file type. The recipes share the member flags with the
 * argument builders, so FSingleResult and FConvertsOneFile must be set before the download
 * arguments are built. Conversion, media outputs and covers are added after the recipe, in that
 * order.
 */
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

// The fresh GUID keeps the temporary names of downloads that share one folder apart; Generate
// replaces it when the plan has a folder for partial files.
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
    // Only the address is kept, so the plan must live until Generate has returned.
    FPlan = &plan;
}

bool TCommandLineGenerator::Generate(TCommandLine &commandLine, QString &errorMsg)
{
    if (!FPlan) {
        errorMsg = QStringLiteral("No download plan.");
        return false;
    }
    if (!FPlan->PartsFolder.isEmpty()) {
        // The key depends on the media and the engine alone, so the same download started again
        // arrives at the same folder and finds its partial files.
        const QString key = PartKey(FPlan->Media, FSettings.UseYoutubeDl);
        // Two rows of the same video with the same choices each get a folder: the one
        // another download holds now is passed over.
        QString folder = WithTrailingSeparator(FPlan->PartsFolder) + key;
        // For the key abc the names tried are abc, abc-2, abc-3 and so on, up to abc-99. The
        // plan's own folder is accepted even while it counts as in use, so that a restarted
        // download returns to it. The comparison needs OwnPartFolder without a trailing separator.
        for (int i = 2; i < 100 && folder != FPlan->OwnPartFolder && PartFolderInUse(folder); ++i)
            folder = WithTrailingSeparator(FPlan->PartsFolder) + key + QLatin1Char('-') + QString::number(i);
        FTempFolder = WithTrailingSeparator(folder);
        // The stub carries no number: the folder already tells two downloads of the same key
        // apart, and the names inside must be the same at the next start.
        FFileNameStub = key;
    }
    if (!GenerateCommandLine(FPlan->Media, commandLine, errorMsg))
        return false;
    if (!FPlan->PartsFolder.isEmpty()) {
        commandLine.SetTempNameBase(TempBase());
        // Without the trailing separator, which is the form the loop above compares with
        // OwnPartFolder.
        commandLine.SetPartFolder(FTempFolder.chopped(1));
    }
    // The policy of the moment the plan was made holds for the whole download.
    commandLine.SetOverwrite(FPlan->Settings.Overwrite);
    // The engine finishes a live recording it is interrupted in (youtube-dl does not).
    commandLine.SetLiveRecording(FPlan->Media.LiveStatus == QLatin1String("is_live") && !FPlan->Settings.UseYoutubeDl);
    return true;
}

QStringList TCommandLineGenerator::SubtitleLanguageArgs() const
{
    // TCommandLine::DropSubtitle looks for this exact option text when it takes a subtitle out of
    // a step, so both must change together.
    return {QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=") + Iso639_2Tag(FParams.SubtitleCode)};
}

// Gives the extension with its dot, so a format "MKV" becomes ".mkv" if the list holds it. Empty
// means no format or one outside the list; callers then refuse the format.
QString TCommandLineGenerator::OwnFileExt() const
{
    // The extension always comes from the program's own list, never from outside text.
    const QString ext = FSelectedFormat ? FSelectedFormat->Format.toLower() : QString();
    return StreamFormats::IsOwnFileExt(ext) ? QLatin1Char('.') + ext : QString();
}

// With the output folder /out, the subfolder Mix, the title Song and ".mp4" this gives
// /out/Mix/Song.mp4; a blank subfolder gives /out/Song.mp4.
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
    // Trimmed as AppendEngineAccount trims it; the setting as typed might not match the text in
    // the command.
    const QString password = FSettings.Password.trimmed();
    if (!password.isEmpty())
        masked.replace(QStringLiteral("-p \"") + password + QStringLiteral("\""), QStringLiteral("-p \"********\""));
    Log(prefix + MaskPassword(masked), QStringLiteral("Info"));
}

// Builds the whole chain for one set of parameters. On false the chain may already hold settings
// or steps and is not meant to be run.
bool TCommandLineGenerator::GenerateCommandLine(const TCommandLineParameters &params, TCommandLine &commandLine,
                                                QString &errorMsg)
{
    LogInvoked("GenerateCommandLine");
    errorMsg.clear();
    FParams = params;
    // The recipe that joins video and audio does not set these two flags and relies on finding
    // them false here; a value left from an earlier call would make its runs ask for metadata or
    // chapters.
    FSingleResult = false;
    FConvertsOneFile = false;
    FLearnedInfoPath.clear();
    FTagsAfterLearning = false;
    PrepareSubtitles();
    // The type -1 stands for no conversion. The step totals in the captions and the recipes' flags
    // depend on this, so it must be known before a recipe runs.
    FCanEncode = FEncodingTemplate.InterfaceFormatType != -1;
    commandLine.SetDoEncoding(FCanEncode);

    // The number tells the two messages apart: (2) means that no format has this code, (1) further
    // down that one was found but its file type is not known.
    if (!FindFormat()) {
        errorMsg = QStringLiteral("(2) Unkown format selected ") + FParams.FormatCode;
        return false;
    }
    // With a selector the engine picks the streams itself, and a chain of its own is built.
    // FindFormat has to succeed for it as well.
    if (!FParams.FormatSelector.isEmpty())
        return GenerateLearningChain(commandLine, errorMsg);

    bool ran = true;
    const TTempOutputFormat tof = FSelectedFormat->TempOutputFormat;
    const bool videoFormat = FSelectedFormat->FileType == ftVideoOnly || FSelectedFormat->FileType == ftVideoWithAudio;
    // Covers video formats whose conversion keeps just the sound: the audio is fetched and
    // converted in two steps. It returns before the switch and needs no subtitle cut, because this
    // run asks for no subtitle.
    if (videoFormat && FCanEncode && IsAudioOnlyConversion()) {
        CreateAudioForConversionCmd(commandLine);
        CreateEncodingCmd(commandLine, commandLine.Count() + 1);
        AddMediaOutputs(commandLine);
        AddCoverCmds(commandLine);
        return true;
    }
    // A video without sound needs an audio stream and a mux, which exist for MP4 and WebM alone. A
    // video with sound can also be 3GP or, with no type of its own, a container from the program's
    // list.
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
                                    QCoreApplication::translate("TCommandLineGenerator", "Downloading [1/"));
            // Only MP4 and WebM results take a subtitle stream; say so rather than drop it quietly.
            if (!FParams.SubtitleCode.isEmpty())
                commandLine.SetSubtitleLeftOut(QCoreApplication::translate("TCommandLineGenerator", "A %1 file cannot hold the subtitle; the video is "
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

    // The count is taken after the recipe: three steps make the conversion step 4, which agrees
    // with the "/4" in the captions of that recipe.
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
    // The output path is the last argument. A path ending in .mp4 matches and captures "mp4"; in a
    // run for several streams the last argument is the subtitle's template, which ends in no
    // extension, so that run gets no metadata.
    const QString output = outputArgs.isEmpty() ? QString() : outputArgs.last();
    const QRegularExpressionMatch m = container.match(output);
    // Streams the engine joins where a chain that knew the video would have joined them
    // itself get their tags from the program, as they would have there.
    step.Metadata = m.hasMatch() && FSingleResult && !FTagsAfterLearning;
    // A cover goes in together with the metadata, and only where the container can hold one.
    step.Cover = step.Metadata && HoldsCover(QLatin1Char('.') + m.captured(1));
    step.PlaylistEntry = !FParams.Fields.value(QStringLiteral("playlist_title")).isEmpty();
    step.Title = FParams.Fields.value(QStringLiteral("title"));
    // Chapters are split when the run's file is the result or the one file a conversion reads.
    // Streams that still have to be joined are left whole.
    if ((FSingleResult || FConvertsOneFile) && FSettings.SplitChapters)
        step.ChapterFolder = TempBase() + QStringLiteral("_chapters");
    return step;
}

// Swaps the audio code for a track in the wanted language, looking among the given containers. If
// 140 is English and German is wanted, the German track's code comes back; when there is none, 140
// stays, so a missing language does not fail the download.
QString TCommandLineGenerator::ChosenAudioCode(const QString &current, const QStringList &exts) const
{
    // With fewer than two languages there is nothing to choose.
    if (FParams.AudioLanguage.isEmpty() || AudioLanguages::LanguagesOf(FParams.AudioTracks).size() < 2)
        return current;
    const QString wanted = AudioLanguages::Primary(FParams.AudioLanguage);
    if (AudioLanguages::LanguageOfCode(FParams.AudioTracks, current) == wanted)
        return current;
    const QString code = AudioLanguages::TrackCode(FParams.AudioTracks, wanted, exts);
    return code.isEmpty() ? current : code;
}

// Searches the catalogue first, so a catalogue format wins over the stream's own description with
// the same code. FSelectedFormat is null after false.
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

// Copies the three parts that belong together: the arguments to run, the saved document they load
// and the same run by link.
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
    // The template is expanded with placeholder names and compared word by word, so "-vn" inside a
    // longer word does not count.
    return words.contains(QStringLiteral("-vn"));
}

bool TCommandLineGenerator::CanFetchInOneRun(const QString &audioCode) const
{
    // The files of one run are named by format code, and the subtitle gets a name of its
    // own: both need the engine's output templates by type, which only yt-dlp has.
    if (FSettings.UseYoutubeDl)
        return false;
    // The codes become part of file names and are joined with a comma in the "-f" value. A plain
    // 137 or hls-720 passes; a code with "+", "/", a comma or brackets would be read as selector
    // syntax.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    // Equal codes would give one file where the mux step needs two.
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
    // Must come before CreateDownloadCmd, where MediaStepFor reads it to decide about chapters.
    FConvertsOneFile = true;
    ApplyArgs(item, CreateDownloadCmd(ext, kBestAudio, FParams.Url, false));
    item.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Downloading audio [1/2]");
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

// Builds the engine's arguments for one run, from the output names to the link. The order matters
// at the end: the link comes last, and the copy without it serves the run from a saved document.
TCommandLineGenerator::TArgs TCommandLineGenerator::CreateDownloadCmdTo(const QStringList &outputArgs,
                                                                        const QString &formatCode, const QString &url,
                                                                        bool withSubtitle)
{
    LogInvoked("CreateDownloadCmd");
    TArgs r;
    // While a chain learns the video, its selector replaces the format code of the recipe.
    const QString &code = FLearnSelector.isEmpty() ? formatCode : FLearnSelector;
    // The playlist limits hold a link that still opens as a list to its first entry.
    r.Args << outputArgs << QStringLiteral("-i") << QStringLiteral("--no-playlist")
           << QStringLiteral("--playlist-start") << QStringLiteral("1") << QStringLiteral("--playlist-end")
           << QStringLiteral("1") << QStringLiteral("-f") << code;

    // A limit of 500 becomes "-r 500k"; zero or less sets none.
    if (FSettings.SpeedLimit > 0)
        r.Args << QStringLiteral("-r") << QString::number(FSettings.SpeedLimit) + QLatin1Char('k');

    const bool learns = AppendLearnArgs(r.Args);
    AppendEngineOptions(FSettings, FEngine, erDownload, r.Args);
    SitePacing::AppendOptions(FSettings, url, true, r.Args);
    AppendMediaOptions(FSettings, MediaStepFor(outputArgs), r.Args);

    // A run that learns the video is the only engine start of its download: it skips the
    // verbose header, whose probes of the system (file, ldconfig) cost about half a
    // second on a busy machine.
    if (!learns)
        r.Args << QStringLiteral("-v");
    // "-c" continues partial files, which is what makes a lasting part folder useful, and "-w"
    // leaves finished files as they are.
    r.Args << QStringLiteral("-c") << QStringLiteral("-w");
    // Both conditions count: the recipe asks for the subtitle in one of its runs, and FCanMuxSub
    // says whether the result can take it. Converting to vtt gives the later steps one known
    // format.
    if (withSubtitle && FCanMuxSub)
        r.Args << SubtitleWriteOptions() << QStringLiteral("--sub-lang") << SubtitleLanguages()
               << QStringLiteral("--sub-format") << SubtitleFormats() << QStringLiteral("--convert-subs")
               << QStringLiteral("vtt");
    AppendLiveArgs(r.Args);
    // Taken before the link is added, because the run from a saved document must not carry one.
    const QStringList optionArgs = r.Args;
    // The link is never an option, even when it begins with "-".
    r.Args << QStringLiteral("--") << url;
    // A stream's saved document lists what was live when it was learned (or nothing yet):
    // the site is asked again.
    if (!FParams.InfoJsonPath.isEmpty() && FParams.LiveStatus.isEmpty()) {
        // The video as the adding learned it: the site is not asked again.
        r.LinkArgs = r.Args;
        // LinkArgs now holds the complete run by link, while Args is rebuilt from the bare options
        // with the document in place of the link. LinkArgs stays empty when no document is used.
        r.InfoJsonPath = FParams.InfoJsonPath;
        r.Args = optionArgs;
        r.Args << QStringLiteral("--load-info-json") << FParams.InfoJsonPath;
    }
    return r;
}

// The recipe for a format that arrives as one finished file: a single engine run, with at most a
// conversion after it.
void TCommandLineGenerator::CreateSingleDownloadCmd(TCommandLine &commandLine, const QString &name,
                                                    const QString &ext, TTempOutputFormat tof,
                                                    const QString &captionPrefix)
{
    Log(name + QStringLiteral(" invoked."), QStringLiteral("Info"));
    // The caption ends in "[1/1]", or in "[1/2]" when a conversion follows.
    const int total = 1 + (FCanEncode ? 1 : 0);
    TCommandLineItem item;
    item.Reset();
    item.Backend = bkyoutubedl;
    item.TempOutputFormat = tof;
    // Exactly one of the two flags is true here: the file is either the result or the input of the
    // conversion. Both are read while CreateDownloadCmd builds the arguments, so they are set
    // first.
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

// Chooses the recipe by the temporary type. False means that the type has no audio recipe or that
// the container is not on the program's list.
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
                                QCoreApplication::translate("TCommandLineGenerator", "Downloading audio [1/"));
        return true;
    default:
        return false;
    }
}

void TCommandLineGenerator::Create3gpVideoDownloadCmd(TCommandLine &commandLine)
{
    CreateSingleDownloadCmd(commandLine, QStringLiteral("Create3gpVideoDownloadCmd"), QStringLiteral(".3gp"), tof3gp,
                            QCoreApplication::translate("TCommandLineGenerator", "Downloading [1/"));
}

void TCommandLineGenerator::CreateM4aAudioDownloadCmd(TCommandLine &commandLine)
{
    CreateSingleDownloadCmd(commandLine, QStringLiteral("CreateM4aAudioDownloadCmd"), QStringLiteral(".m4a"), tofM4a,
                            QCoreApplication::translate("TCommandLineGenerator", "Downloading audio [1/"));
}

void TCommandLineGenerator::CreateOpusAudioDownloadCmd(TCommandLine &commandLine)
{
    CreateSingleDownloadCmd(commandLine, QStringLiteral("CreateOpusAudioDownloadCmd"), QStringLiteral(".opus"),
                            tofOpus, QCoreApplication::translate("TCommandLineGenerator", "Downloading audio [1/"));
}

void TCommandLineGenerator::CreateWebmAudioDownloadCmd(TCommandLine &commandLine)
{
    // The step has the same type as the .opus recipe; only the file's extension differs.
    CreateSingleDownloadCmd(commandLine, QStringLiteral("CreateWebmAudioDownloadCmd"), QStringLiteral(".webm"),
                            tofOpus, QCoreApplication::translate("TCommandLineGenerator", "Downloading audio [1/"));
}

void TCommandLineGenerator::CreateMp4VideoAudioDownloadCmd(TCommandLine &commandLine)
{
    CreateVideoAudioDownloadCmd(commandLine, true);
}

void TCommandLineGenerator::CreateWebmVideoAudioDownloadCmd(TCommandLine &commandLine)
{
    CreateVideoAudioDownloadCmd(commandLine, false);
}

// Fetches audio and video as separate streams and joins them. The chain has the same three steps
// either way: when one engine run can fetch both streams, the video step stays in the list for the
// display but has no arguments of its own.
void TCommandLineGenerator::CreateVideoAudioDownloadCmd(TCommandLine &commandLine, bool mp4)
{
    const QString name =
        mp4 ? QStringLiteral("CreateMp4VideoAudioDownloadCmd") : QStringLiteral("CreateWebmVideoAudioDownloadCmd");
    Log(name + QStringLiteral(" invoked."), QStringLiteral("Info"));
    // Audio, video and mux make 3, a conversion makes 4.
    const QString total = QString::number(3 + (FCanEncode ? 1 : 0));
    // Catalogue formats are joined with the catalogue's audio; a stream matched from its
    // properties names the audio stream of its own video.
    const QString audioCode = ChosenAudioCode(!FSelectedFormat->AudioFormatCode.isEmpty() ? FSelectedFormat->AudioFormatCode
                                              : mp4 ? QStringLiteral("140")
                                                    : QStringLiteral("251"),
                                              mp4 ? QStringList{QStringLiteral("m4a"), QStringLiteral("mp4")}
                                                  : QStringList{QStringLiteral("webm"), QStringLiteral("opus")});
    // The language is read back from the code really chosen, not from the wish: after a fallback
    // to another track the tag still names what is in the file. An unknown language leaves the tag
    // empty.
    const QString audioLanguage = AudioLanguages::LanguageOfCode(FParams.AudioTracks, audioCode);
    FMuxAudioTag = audioLanguage.isEmpty() ? QString() : Iso639_2Tag(audioLanguage);
    // One engine run fetches both streams (and the subtitle) where it can; it names each
    // stream's file after its format code.
    const bool oneRun = CanFetchInOneRun(audioCode);
    // For the code 140 and the MP4 recipe the audio file ends in ".f140" from a shared run and in
    // ".m4a" from a run of its own.
    const QString audioExt =
        oneRun ? QStringLiteral(".f") + audioCode : (mp4 ? QStringLiteral(".m4a") : QStringLiteral(".opus"));
    const TTempOutputFormat audioTof = mp4 ? tofM4a : tofOpus;
    const QString containerExt = mp4 ? QStringLiteral(".mp4") : QStringLiteral(".webm");
    const QString videoExt = oneRun ? QStringLiteral(".f") + FSelectedFormat->FormatCode : containerExt;
    const TTempOutputFormat videoTof = mp4 ? tofMp4 : tofWebm;
    // The MP4 recipe muxes the .srt file as mov_text, the WebM recipe takes the WebVTT file
    // itself.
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
        // The engine reads this text as a template, so the path goes through TemplateLiteral and
        // only format_id is filled in. That yields the ".f" names which audioExt and videoExt
        // expect.
        const QString streams = TemplateLiteral(TempBase()) + QStringLiteral(".f%(format_id)s");
        const QString subtitle = QStringLiteral("subtitle:") + TemplateLiteral(TempBase());
        // Audio first, as the steps are shown.
        a = CreateDownloadCmdTo({QStringLiteral("-o"), streams, QStringLiteral("-o"), subtitle},
                                audioCode + QLatin1Char(',') + FSelectedFormat->FormatCode, FParams.Url, true);
    } else {
        // Of two separate runs only the video's asks for the subtitle, so it is fetched once.
        a = CreateDownloadCmd(audioExt, audioCode, FParams.Url, false);
    }
    ApplyArgs(audio, a);
    audio.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Downloading audio [1/") + total + QStringLiteral("]");
    commandLine.Append(audio);
    LogCmd(name + QStringLiteral(" cmd 1: "), audio.Cmd());

    TCommandLineItem video;
    video.Reset();
    video.Backend = bkyoutubedl;
    video.TempOutputFormat = videoTof;
    if (oneRun) {
        // This step starts no engine. The line in which the engine announces the video's file
        // marks the point where step 1 ends and step 2 begins, so the marker must hold the plain
        // path with the same extension as the output template produces.
        video.SharedRun = true;
        video.StartMarker = QStringLiteral("Destination: ") + TempBase() + videoExt;
    } else {
        ApplyArgs(video, CreateDownloadCmd(videoExt, FSelectedFormat->FormatCode, FParams.Url, true));
    }
    video.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Downloading video [2/") + total + QStringLiteral("]");
    // The subtitle belongs to the video step in both cases. Both of its files are listed for
    // deletion, the one the engine writes and the .srt.
    if (FCanMuxSub) {
        video.TempSubtitleFilePath = FSubFilePath;
        video.SubtitleFilePath = TempBase() + QStringLiteral(".srt");
        commandLine.TempFilesToDelete() << video.TempSubtitleFilePath << video.SubtitleFilePath;
    }
    commandLine.Append(video);
    LogCmd(name + prefix2, oneRun ? QCoreApplication::translate("TCommandLineGenerator", "(fetched by the run of step 1)") : video.Cmd());

    // The suffix keeps the result apart from the downloaded video, which in separate runs is the
    // same name with the same extension; FFmpeg cannot write to a file it is reading.
    FMuxedFilePath = TempBase() + QStringLiteral("_muxed") + containerExt;
    TCommandLineItem mux;
    mux.Reset();
    mux.Backend = bkffmpeg;
    mux.TempOutputFormat = videoTof;
    a = CreateMuxCmd(videoExt, audioExt, subtitleInput, codec, FCanMuxSub, FMuxedFilePath, container);
    mux.Args = a.Args;
    mux.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Muxing [3/") + total + QStringLiteral("]");
    commandLine.Append(mux);
    LogCmd(name + QStringLiteral(" cmd 3: "), mux.Cmd());

    // The two streams go when the chain ends. The muxed file is not listed, as it is set as the
    // chain's result below.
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

// For a video that already has its sound: one download when no subtitle is to be put in, otherwise
// a download and a mux.
void TCommandLineGenerator::CreateVideoDownloadCmd(TCommandLine &commandLine, bool mp4)
{
    const QString name =
        mp4 ? QStringLiteral("CreateMp4VideoDownloadCmd") : QStringLiteral("CreateWebmVideoDownloadCmd");
    Log(name + QStringLiteral(" invoked."), QStringLiteral("Info"));
    const QString ext = mp4 ? QStringLiteral(".mp4") : QStringLiteral(".webm");
    const TTempOutputFormat tof = mp4 ? tofMp4 : tofWebm;
    // A plain download counts 1, one with a subtitle or a conversion 2, one with both 3.
    const int total = (FCanMuxSub ? 2 : 1) + (FCanEncode ? 1 : 0);

    TCommandLineItem download;
    download.Reset();
    download.Backend = bkyoutubedl;
    download.TempOutputFormat = tof;
    // With a subtitle both flags are false, because the downloaded file still goes through the mux
    // step. They must be set before the arguments are built.
    FSingleResult = !FCanMuxSub && !FCanEncode;
    FConvertsOneFile = !FCanMuxSub && FCanEncode;
    ApplyArgs(download, CreateDownloadCmd(ext, FSelectedFormat->FormatCode, FParams.Url, true));
    download.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Downloading [1/") + QString::number(total) + QStringLiteral("]");

    // Without a subtitle the downloaded file is the result, so the chain ends here with no file to
    // delete.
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
    mux.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Muxing [2/") + QString::number(total) + QStringLiteral("]");
    // The engine was asked for no metadata in this case, since FSingleResult is false, so the mux
    // step has to carry it.
    PutMetadata(mux, FMuxedFilePath);
    commandLine.Append(mux);
    LogCmd(name + QStringLiteral(" cmd 2: "), mux.Cmd());

    // Only the download before the mux is listed; the muxed file becomes the chain's result.
    commandLine.TempFilesToDelete() << TempBase() + ext;
    commandLine.SetFinalOutputFilePath(OutputFilePath(ext));
    commandLine.SetFinalTempFilePath(FMuxedFilePath);
}

