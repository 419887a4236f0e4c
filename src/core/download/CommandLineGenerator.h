#pragma once
#include "core/download/MediaOptions.h"
#include "core/download/CommandLine.h"
#include "core/download/DownloadPlan.h"
#include "core/catalogue/EncodingTemplate.h"
#include "core/video/InterfaceFormat.h"
#include "core/engine/EngineFacts.h"
#include "core/settings/Settings.h"
#include "core/video/SubtitleItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Turns one video's choices into a download chain: the argument texts and lists of
// every engine and FFmpeg run, their captions, the temporary file names, the files to
// delete afterwards and the final path. One generator serves one generation.
class TCommandLineGenerator
{
public:
    // catalogue: the interface formats in preference order; the first format with the
    // requested code decides the shape of the chain. engine: what the core knows of its
    // engines (which options they take, the JavaScript runtime).
    // The steps of a download plan (the plan outlives the generator).
    explicit TCommandLineGenerator(const TDownloadPlan &plan);
    bool Generate(TCommandLine &commandLine, QString &errorMsg);

    TCommandLineGenerator(const TSettings &settings, const TEngineFacts &engine, const QString &tempFolder,
                          const TEncodingTemplate &encodingTemplate, const TInterfaceFormatList &catalogue);

    // commandLine is given empty. On failure errorMsg holds the reason or stays empty
    // (a format pair that has no recipe).
    bool GenerateCommandLine(const TCommandLineParameters &params, TCommandLine &commandLine, QString &errorMsg);

    // Base name of every temporary file of this chain ("{GUID}").
    const QString &FileNameStub() const { return FFileNameStub; }
    // The name of the folder of a download's partial files: the same for the same video
    // and streams, in this run and the next.
    static QString PartKey(const TCommandLineParameters &Media, bool YoutubeDl);
    // Whether another download holds the folder of partial files now.
    static bool PartFolderInUse(const QString &Folder);

    // Finishes a chain whose engine run has just learned its video (the title the adding
    // would have given it, the fields of its document) as the chain of a video known
    // before would have been made: the file named by the chain's name template, the
    // video's metadata in the steps that write the file, the cover after them.
    static void CompleteLearnedChain(TCommandLine &commandLine, const QString &title,
                                     const QHash<QString, QString> &fields);

private:
    struct TArgs
    {
        QStringList Args;
        // For engine runs that read the saved document: the same run learning the video
        // from its link (empty when Cmd and Args already use the link).
        QStringList LinkArgs;
        QString InfoJsonPath;
    };

    void PrepareSubtitles();
    // The engine's switches and language list for the chosen subtitle and the further ones.
    QStringList SubtitleWriteOptions() const;
    QString SubtitleLanguages() const;
    // Further languages join the result in a step of their own, after the chosen one.
    void AddMoreSubtitlesCmd(TCommandLine &commandLine);
    QString MoreSubtitlePath(const QString &code) const;
    // The engine's subtitle forms in order of preference ("vtt/srt/...").
    static QString SubtitleFormats();
    bool FindFormat();
    TArgs CreateDownloadCmd(const QString &ext, const QString &formatCode, const QString &url, bool withSubtitle);
    // The same with output options of the caller's choice.
    TArgs CreateDownloadCmdTo(const QStringList &outputArgs, const QString &formatCode,
                              const QString &url, bool withSubtitle);
    static void ApplyArgs(TCommandLineItem &item, const TArgs &args);
    // Whether one engine run can fetch both streams (and the subtitle) of the
    // video-and-audio recipes.
    bool CanFetchInOneRun(const QString &audioCode) const;
    // The conversion keeps no picture, so only the audio has to be fetched.
    bool IsAudioOnlyConversion() const;
    void CreateAudioForConversionCmd(TCommandLine &commandLine);
    void CreateSingleDownloadCmd(TCommandLine &commandLine, const QString &name, const QString &ext,
                                 TTempOutputFormat tof, const QString &captionPrefix);
    // The download of an audio format, by the container it is fetched in; false when the
    // program has no recipe for it.
    bool CreateAudioCmd(TCommandLine &commandLine);
    void Create3gpVideoDownloadCmd(TCommandLine &commandLine);
    void CreateM4aAudioDownloadCmd(TCommandLine &commandLine);
    void CreateOpusAudioDownloadCmd(TCommandLine &commandLine);
    void CreateWebmAudioDownloadCmd(TCommandLine &commandLine);
    void CreateVideoAudioDownloadCmd(TCommandLine &commandLine, bool mp4);
    void CreateMp4VideoAudioDownloadCmd(TCommandLine &commandLine);
    void CreateWebmVideoAudioDownloadCmd(TCommandLine &commandLine);
    void CreateVideoDownloadCmd(TCommandLine &commandLine, bool mp4);
    void CreateMp4VideoDownloadCmd(TCommandLine &commandLine);
    void CreateWebmVideoDownloadCmd(TCommandLine &commandLine);
    TArgs CreateMuxCmd(const QString &videoExt, const QString &audioExt, const QString &subtitleInput,
                       const QString &subtitleCodec, bool withSubtitle, const QString &outputPath,
                       const QString &container);
    TArgs CreateMuxCmd2(const QString &videoExt, const QString &container, const QString &subtitleInput,
                        const QString &subtitleCodec, const QString &outputPath);
    void CreateEncodingCmd(TCommandLine &commandLine, int total);
    // A result FFmpeg made (joined or converted) gets the site's picture as its cover:
    // one step fetches it, one writes it in; either may fail without failing the download.
    void AddCoverCmds(TCommandLine &commandLine);
    static void AppendCoverCmds(TCommandLine &commandLine, const QString &thumbnail, const QString &tempBase);
    // The video's metadata in an FFmpeg step that writes output (once the video is known,
    // for a chain that learns it).
    void PutMetadata(TCommandLineItem &step, const QString &output) const;
    // A step of its own that writes the metadata into the engine's file.
    void AddTagsCmd(TCommandLine &commandLine);

    // The chain of a video not asked about before: its first engine run learns the video
    // from the link and downloads what the format selector picks (joining the streams
    // itself), and leaves the title in a file of the temporary folder.
    bool GenerateLearningChain(TCommandLine &commandLine, QString &errorMsg);
    // The options a learning run adds to its download step; false for a run that learns
    // nothing (nothing added).
    bool AppendLearnArgs(QStringList &args) const;

    QString TempBase() const { return FTempFolder + FFileNameStub; }
    // The mux's language tag of the chosen subtitle (ISO 639-2).
    QStringList SubtitleLanguageArgs() const;
    // ".<ext>" of a format without a recipe container, when the extension is one of ours.
    QString OwnFileExt() const;
    QString OutputFilePath(const QString &ext) const;
    void LogCmd(const QString &prefix, const QString &cmd) const;
    // The chosen subtitle as the engine is asked for it.
    TSubtitleItem SubtitleItem() const;
    // The media options of an engine run writing to these output options.
    TMediaStep MediaStepFor(const QStringList &outputArgs) const;
    // The audio stream of the chosen language in one of exts, else current.
    QString ChosenAudioCode(const QString &current, const QStringList &exts) const;
    // The subtitle as a file beside the result, the chapters, and what the mux writes.
    void AddMediaOutputs(TCommandLine &commandLine);
    // The subtitle files the engine writes whole for a part of the video, to be cut to it.
    void AddSubtitleCut(TCommandLine &commandLine) const;

    const TSettings &FSettings;
    TEngineFacts FEngine;
    // The plan being built; null for a generation given its parts one by one.
    const TDownloadPlan *FPlan = nullptr;
    QString FFileNameStub;
    QString FTempFolder; // with a trailing separator
    TEncodingTemplate FEncodingTemplate;
    TInterfaceFormatList FCatalogue;
    TFormatPtr FSelectedFormat;
    // The engine's options for a live or coming stream.
    void AppendLiveArgs(QStringList &args) const;
    QString FMuxedFilePath;
    // ISO 639-2 tag of the audio stream the mux joins; empty when its language is not known.
    QString FMuxAudioTag;
    QString FSubFilePath;
    bool FCanMuxSub = false;
    bool FCanEncode = false;
    // The chain is one engine run whose file is the result (no mux after it).
    bool FSingleResult = false;
    // The chain is one engine run whose file the program then converts.
    bool FConvertsOneFile = false;
    TCommandLineParameters FParams;
    // Set while a learning chain is built: the selector that replaces the step's format
    // code, the container the engine joins streams into, and the file it writes what it
    // learned to.
    QString FLearnSelector;
    QString FLearnMerge;
    QString FLearnedInfoPath;
    // A learning chain whose engine joins streams: the program tags the joined file.
    bool FTagsAfterLearning = false;
};
