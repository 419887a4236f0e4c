#pragma once
#include "core/download/CommandLineItem.h"

#include <QStringList>

// One download chain: the steps in run order, the position reached, the intermediate
// files to remove when it ends, and where its result goes.
class TCommandLine
{
public:
    TCommandLine() = default;

    const TCommandLineItemList &CommandLineItems() const { return FCommandLineItems; }
    TCommandLineItemList &CommandLineItems() { return FCommandLineItems; }
    // A copy of the step at index.
    TCommandLineItem Item(int index) const { return FCommandLineItems.at(index); }
    int Count() const { return FCommandLineItems.size(); }
    void Append(const TCommandLineItem &item) { FCommandLineItems.append(item); }

    const QString &FinalOutputFilePath() const { return FFinalOutputFilePath; }
    void SetFinalOutputFilePath(const QString &v) { FFinalOutputFilePath = v; }
    int CommandLineItemIndex() const { return FCommandLineItemIndex; }
    void SetCommandLineItemIndex(int v) { FCommandLineItemIndex = v; }
    bool IsDone() const { return FIsDone; }
    void SetIsDone(bool v) { FIsDone = v; }
    const QStringList &TempFilesToDelete() const { return FTempFilesToDelete; }
    QStringList &TempFilesToDelete() { return FTempFilesToDelete; }
    // What happens to a file of the same name in the output folder (0 overwrite, 1 add an
    // index, 2 skip), as the settings said when the download was planned.
    int Overwrite() const { return FOverwrite; }
    void SetOverwrite(int v) { FOverwrite = v; }
    const QString &FinalTempFilePath() const { return FFinalTempFilePath; }
    void SetFinalTempFilePath(const QString &v) { FFinalTempFilePath = v; }
    bool DoEncoding() const { return FDoEncoding; }
    void SetDoEncoding(bool v) { FDoEncoding = v; }
    // Why a chosen subtitle has no place in this chain's result; empty when it has one.
    const QString &SubtitleLeftOut() const { return FSubtitleLeftOut; }
    void SetSubtitleLeftOut(const QString &v) { FSubtitleLeftOut = v; }
    // Every file of the temporary folder whose name begins with this (and a ".") belongs
    // to the chain: the engine names the streams of a run that learns the video itself.
    // The subtitle is taken only when the video has it; its absence is no problem.
    bool SubtitleOptional() const { return FSubtitleOptional; }
    void SetSubtitleOptional(bool v) { FSubtitleOptional = v; }
    // The chain records a live stream: its Stop ends the recording and keeps the file.
    bool LiveRecording() const { return FLiveRecording; }
    void SetLiveRecording(bool v) { FLiveRecording = v; }
    const QString &TempNameBase() const { return FTempNameBase; }
    void SetTempNameBase(const QString &v) { FTempNameBase = v; }
    // The download's own folder of temporary files (empty: the chain works in the shared
    // temporary folder): it outlives a stop, a pause or a failure, so the next start of
    // the same download continues the engine's partial files there.
    const QString &PartFolder() const { return FPartFolder; }
    void SetPartFolder(const QString &v) { FPartFolder = v; }
    // The part of the video the engine fetches (whole: nothing to cut) and the WebVTT
    // files its runs write: the engine writes subtitles whole, so each of these is cut to
    // the part once the run that wrote it has ended.
    const TTimeRange &SubtitleRange() const { return FSubtitleRange; }
    const QStringList &SubtitlesToCut() const { return FSubtitlesToCut; }
    void SetSubtitleCut(const TTimeRange &Range, const QStringList &Files)
    {
        FSubtitleRange = Range;
        FSubtitlesToCut = Files;
    }
    // A chain whose engine run learns the video: the name template its file is named by
    // once the video is known (empty: the title), and whether the video's metadata and
    // cover go into the file then.
    const QString &NameTemplate() const { return FNameTemplate; }
    void SetNameTemplate(const QString &v) { FNameTemplate = v; }
    bool TagsWhenLearned() const { return FTagsWhenLearned; }
    void SetTagsWhenLearned(bool v) { FTagsWhenLearned = v; }

    // Files that go beside the result, named after it: Suffix is the program's own
    // (".en.srt"). The first of the paths that exists is taken; a .vtt is converted.
    struct TSideFile
    {
        QString TempPath;
        QString VttPath;
        QString Suffix;
    };
    QList<TSideFile> &SideFiles() { return FSideFiles; }
    const QList<TSideFile> &SideFiles() const { return FSideFiles; }
    // The engine's one file per chapter; they go into a folder named after the result.
    const QString &ChapterFolder() const { return FChapterFolder; }
    void SetChapterFolder(const QString &v) { FChapterFolder = v; }
    // The conversion each chapter file gets when the result is converted (the template's
    // pattern and output extension); empty when the chapters stay as the engine wrote them.
    const QString &ChapterConversion() const { return FChapterConversion; }
    const QString &ChapterConversionExt() const { return FChapterConversionExt; }
    void SetChapterConversion(const QString &pattern, const QString &ext)
    {
        FChapterConversion = pattern;
        FChapterConversionExt = ext;
    }

    // Deletes every listed file in order; a file that cannot be deleted is skipped.
    void ClearTempFiles();

    // Takes a subtitle that turned out unusable out of the FFmpeg steps from From on
    // (-1: the steps after the current one): the input of either path and the subtitle
    // codec and language options go, so the steps join the other streams as before.
    void DropSubtitle(const QString &SubtitlePath, const QString &TempSubtitlePath, int From = -1);

private:
    TCommandLineItemList FCommandLineItems;
    QString FFinalOutputFilePath;
    int FCommandLineItemIndex = -1;
    bool FIsDone = false;
    QStringList FTempFilesToDelete;
    int FOverwrite = 0;
    QString FFinalTempFilePath;
    bool FDoEncoding = false;
    QString FSubtitleLeftOut;
    QString FTempNameBase;
    QString FPartFolder;
    QString FNameTemplate;
    bool FTagsWhenLearned = false;
    bool FSubtitleOptional = false;
    bool FLiveRecording = false;
    TTimeRange FSubtitleRange;
    QStringList FSubtitlesToCut;
    QList<TSideFile> FSideFiles;
    QString FChapterFolder;
    QString FChapterConversion;
    QString FChapterConversionExt;
};
