#pragma once
#include "core/project/EximData.h"

#include <QString>

#include <atomic>
#include <functional>

// Writes and reads project files: a ZIP archive with a "version" entry and, per video at
// list position n, the entries "n/ss.jpg" (preview picture), "n/et" (conversion
// templates, one JSON object per line) and "n/vi" (the video as one JSON object).
// Writing and reading both work in memory and need no folder. Nothing is shown to the user;
// ErrorMsg (empty on success) carries the last problem met.
class TEximWorker
{
public:
    // The newest file layout this program writes and reads.
    static constexpr int CurrentVersion = 2;

    // The most bytes a project file may inflate to, by kind of entry and in all. They are
    // judged on the bytes actually inflated, whatever sizes the archive claims; a file
    // over any of them is refused as damaged and nothing of it is read.
    struct TReadLimits
    {
        qint64 Document = 16 * 1024 * 1024; // "vi" and "et"
        qint64 Preview = 8 * 1024 * 1024;   // "ss.jpg"
        qint64 Version = 1024;              // "version"
        // Every deflated entry together, or 32 times the file's size when that is more:
        // a list this program wrote inflates to a few times its size, a bomb to hundreds.
        // Stored entries (pictures) are no larger than the file and count nothing, so a
        // list the program wrote is never refused for its length.
        qint64 Total = qint64(1024) * 1024 * 1024;
        qint64 TotalRatio = 32;
    };
    static TReadLimits ReadLimits();
    // Replaces the limits (tests use small ones to stay fast).
    static void SetReadLimits(const TReadLimits &Limits);

    // Writes Datas (in row order) into the archive FilePath, straight from memory (an
    // existing file is replaced only by a complete archive). TempFolder is kept for callers
    // and not used.
    static void WriteToDisk(int Version, const TEximDataList &Datas, const QString &FilePath,
                            const QString &TempFolder, QString &ErrorMsg);
    // The same, streamed: Next fills each record in row order (false when there are no
    // more), and every record is written before the next is asked for, so a list of any
    // size is written holding one of them. Abort, when set, ends the writing (the old file,
    // if any, stays). Can run on any thread.
    using TRecordSource = std::function<bool(TEximData &Record)>;
    static void WriteRecords(int Version, const TRecordSource &Next, const QString &FilePath, QString &ErrorMsg,
                             const std::atomic<bool> *Abort = nullptr);

    // Appends the videos of the archive FilePath to Datas. The archive's entries are read
    // in memory, one folder at a time; TempFolder is kept for callers and not used. Version is not consulted:
    // files up to CurrentVersion are read. Videos read before or after a damaged folder
    // stay in Datas; a file over the read limits gives none. Entries the layout does not
    // name are not read.
    static void ReadFromFile(const QString &TempFolder, int Version, const QString &FilePath, TEximDataList &Datas,
                             QString &ErrorMsg);

    // The same, one video at a time: Sink gets every good video as soon as it is read
    // (on the calling thread), with the number of folders the file holds. Returns false
    // when the file proved to be over the read limits; the videos Sink got before must
    // then be dropped.
    using TRecordSink = std::function<void(TEximData &Record, qsizetype FolderCount)>;
    // Without pictures the preview entries are only looked for, not read.
    static bool ReadRecords(const QString &FilePath, const TRecordSink &Sink, QString &ErrorMsg, bool ReadPictures = true);

    // True when an archive entry name may be extracted below a folder: not absolute,
    // no "..", not empty. Backslashes count as separators.
    static bool IsSafeEntryName(const QString &name);

    // The video as the one-line JSON object a project file stores in "vi".
    static QByteArray VideoInfoJson(const TVideoInfo &Video);
};
