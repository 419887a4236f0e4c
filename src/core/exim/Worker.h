#pragma once
#include "types/EximData.h"

#include <QString>

// Writes and reads project files: a ZIP archive with a "version" entry and, per video at
// list position n, the entries "n/ss.jpg" (preview picture), "n/et" (conversion
// templates, one JSON object per line) and "n/vi" (the video as one JSON object).
// Writing stages the entries in a folder of its own under the temporary folder and
// removes it when it ends; reading needs no folder. Nothing is shown to the user;
// ErrorMsg (empty on success) carries the last problem met.
class TEximWorker
{
public:
    // The newest file layout this program writes and reads.
    static constexpr int CurrentVersion = 2;

    // Writes Datas (in row order) into the archive FilePath, using TempFolder (created
    // when missing, removed afterwards) as the staging folder.
    static void WriteToDisk(int Version, const TEximDataList &Datas, const QString &FilePath,
                            const QString &TempFolder, QString &ErrorMsg);

    // Appends the videos of the archive FilePath to Datas. The archive's entries are read
    // in memory; TempFolder is kept for callers and not used. Version is not consulted:
    // files up to CurrentVersion are read. Videos read before or after a damaged folder
    // stay in Datas.
    static void ReadFromFile(const QString &TempFolder, int Version, const QString &FilePath, TEximDataList &Datas,
                             QString &ErrorMsg);

    // True when an archive entry name may be extracted below a folder: not absolute,
    // no "..", not empty. Backslashes count as separators.
    static bool IsSafeEntryName(const QString &name);

    // The video as the one-line JSON object a project file stores in "vi".
    static QByteArray VideoInfoJson(const TVideoInfo &Video);
};
