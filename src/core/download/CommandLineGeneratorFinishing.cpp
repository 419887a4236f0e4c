// The steps after a chain's downloads: the joining of streams, the subtitle cut to the
// part and the further subtitles, the side files and chapters, the conversion, the metadata and the cover; and
// the chain of a video its one engine run learns as it downloads, finished once it is known.
#include "core/download/CommandLineGenerator.h"
#include "core/download/StepHelpers.h"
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
#include "platform/FileLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace StepHelpers;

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
            commandLine.SetSubtitleLeftOut(QCoreApplication::translate("TCommandLineGenerator", "A %1 file takes no further subtitle languages; they are "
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
    step.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Adding subtitles [%1/%1]").arg(commandLine.Count() + 1);
    commandLine.Append(step);
    LogCmd(QStringLiteral("AddMoreSubtitlesCmd cmd: "), step.Cmd());
    commandLine.TempFilesToDelete() << input;
    commandLine.SetFinalTempFilePath(output);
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
    item.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Converting [") + n + QStringLiteral("/") + n + QStringLiteral("]");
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
    step.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Writing metadata [%1/%1]").arg(n);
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
    if (commandLine.Count() == 0)
        return;
    // The address is outside text: only a web address, fetched by the program itself under
    // its caps (size, one deadline), so it can never name a local file or fill the disk.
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
    const QString n = QString::number(commandLine.Count() + 3);
    const QString fetched = tempBase + QStringLiteral(".cover.src");
    const QString cover = tempBase + QStringLiteral(".cover.jpg");

    TCommandLineItem fetch;
    fetch.Reset();
    fetch.Backend = bkfetch;
    fetch.Optional = true;
    fetch.Args << url << fetched;
    fetch.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Fetching the cover [%1/%2]").arg(commandLine.Count() + 1).arg(n);
    commandLine.Append(fetch);
    Log(QStringLiteral("AddCoverCmds fetch: ") + MaskPassword(url), QStringLiteral("Info"));

    // The picture as FFmpeg can put it in any of the files: one JPEG frame, read from the
    // local file alone.
    TCommandLineItem prepare;
    prepare.Reset();
    prepare.Backend = bkffmpeg;
    prepare.Optional = true;
    prepare.Args << QStringLiteral("-y") << QStringLiteral("-hide_banner") << QStringLiteral("-protocol_whitelist")
                 << QStringLiteral("file") << QStringLiteral("-i") << fetched << QStringLiteral("-frames:v")
                 << QStringLiteral("1") << QStringLiteral("-q:v") << QStringLiteral("2") << QStringLiteral("-update")
                 << QStringLiteral("1") << QStringLiteral("-f") << QStringLiteral("image2") << cover;
    prepare.InfoStr = QStringLiteral("Preparing the cover [%1/%2]").arg(commandLine.Count() + 1).arg(n);
    commandLine.Append(prepare);
    Log(QStringLiteral("AddCoverCmds cmd 1: ") + MaskPassword(prepare.Cmd()), QStringLiteral("Info"));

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
    embed.InfoStr = QCoreApplication::translate("TCommandLineGenerator", "Writing the cover [%1/%1]").arg(n);
    commandLine.Append(embed);
    Log(QStringLiteral("AddCoverCmds cmd 2: ") + MaskPassword(embed.Cmd()), QStringLiteral("Info"));

    commandLine.TempFilesToDelete() << input << fetched << cover;
    commandLine.SetFinalTempFilePath(output);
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
    QStringList metadata = MuxMetadataArgs(FSettings, FParams.Title, FParams.Fields);
    // The sound's language travels with its stream, so players offer it by name.
    if (!FMuxAudioTag.isEmpty() && FMuxAudioTag != QLatin1String("und"))
        metadata << QStringLiteral("-metadata:s:a:0") << QStringLiteral("language=") + FMuxAudioTag;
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

bool TCommandLineGenerator::PartFolderInUse(const QString &Folder)
{
    if (!QFileInfo::exists(Folder + QStringLiteral("/.lock")))
        return false;
    ProcessLocks::TFileLock probe;
    return !probe.TryLock(Folder + QStringLiteral("/.lock")) && probe.HeldElsewhere();
}

QString TCommandLineGenerator::PartKey(const TCommandLineParameters &Media, bool YoutubeDl)
{
    // Everything that decides which bytes the engine writes into its files; a change of
    // any of these starts afresh rather than continue a part of other streams.
    QStringList what{Media.Url, Media.FormatCode, Media.FormatSelector, Media.AudioLanguage,
                     QString::number(Media.Range.Start), QString::number(Media.Range.End), Media.SubtitleCode,
                     QString::number(Media.SubtitleAutomatic), YoutubeDl ? QStringLiteral("youtube-dl") : QString()};
    for (const TSubtitleItem &item : Media.MoreSubtitles)
        what << item.Code;
    const QByteArray hash = QCryptographicHash::hash(what.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("part-") + QString::fromLatin1(hash.toHex().left(20));
}

void TCommandLineGenerator::AppendLiveArgs(QStringList &args) const
{
    // youtube-dl records a live stream from now and knows no waiting.
    if (FSettings.UseYoutubeDl)
        return;
    // From the start where the site keeps the stream, from now elsewhere; a stream still to
    // come is waited for, the site asked again every minute at most.
    if (FParams.LiveStatus == QLatin1String("is_live"))
        args << (FParams.LiveFromStart ? QStringLiteral("--live-from-start") : QStringLiteral("--no-live-from-start"));
    else if (FParams.LiveStatus == QLatin1String("is_upcoming"))
        args << QStringLiteral("--wait-for-video") << QStringLiteral("15-60");
}
