#pragma once
#include <QString>

// Puts finished downloads into the output folder so that a file there is either complete
// or not there at all, and an existing file is only ever replaced whole.

// Creates Folder when it is missing and checks that files can be written in it. Returns
// the reason in plain words when not, or an empty text.
QString PrepareOutputFolder(const QString &Folder);

// Whether Folder is Own or lies inside it, links resolved (a folder that does not exist
// yet is judged by its nearest existing parent).
bool IsSameOrInside(const QString &Folder, const QString &Own);

// The user-facing reason for a failed file-system step (an errno value).
QString PlainFileError(int Error);

// Overwrite rule for PublishFile: 0 replace an existing file, 1 add "_N" to the name,
// 2 keep the existing file (the result is dropped).
struct TPublishResult
{
    bool Ok = false;
    // Overwrite rule 2 met an existing file.
    bool Kept = false;
    // Where the result landed.
    QString FilePath;
    // Plain words when not Ok.
    QString Reason;
    // Not Ok because the output disk is full; Source is still where it was.
    bool NoSpace = false;
};

// Moves Source to Target. The data first go to a hidden temporary name in Target's
// folder (created again when it went away) and are renamed over the final name only
// when complete; on any failure the fragment is removed and an existing file stays as
// it was. Source is gone after a success.
//
// Replacing and keeping concern files that were there before this program run: a file
// another download of this run (another Owner) put there is never replaced nor taken
// for the result, the result gets the next free index instead, so two videos of one run
// that share a name both land. Owner's own earlier result may be replaced. Without an
// Owner nothing of this is noted or checked.
TPublishResult PublishFile(const QString &Source, const QString &Target, int Overwrite,
                           quint64 Owner = 0);

// Whether Path is a file that a download other than Owner put into place during this
// program run.
bool PublishedByOther(const QString &Path, quint64 Owner);
// Forgets what this run published (tests that play several runs in one process).
void ForgetPublishedFiles();

// Writes Data as the whole of Path: a reader finds the old file or the new one, never a
// part, and nothing is left behind on failure. Unlike QSaveFile it forces nothing to
// disk, which would first make the system write back the video just downloaded; it is
// meant for scratch and diagnostic files. Returns the reason in plain words, or "".
QString WriteWholeFile(const QString &Path, const QByteArray &Data);
