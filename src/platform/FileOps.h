#pragma once
#include <QString>

// File-system steps that must not half-happen. Each returns 0 on success or the system's
// error number (errno on POSIX), so callers can tell a full disk from a missing folder.
namespace FileOps {

// Renames From to To. With Replace an existing To is replaced atomically; without it an
// existing To is left alone and the call fails with EEXIST.
int Rename(const QString &From, const QString &To, bool Replace);

// Copies From into a new file To (which must not exist), flushed to the disk before it
// returns. On failure nothing of To is left.
int CopyNew(const QString &From, const QString &To);

// Creates and removes a probe file in Folder: tells whether files can be written there.
int ProbeWritable(const QString &Folder);

// The system's text for an error number.
QString ErrorText(int Error);

bool IsNoSpace(int Error);
bool IsCrossDevice(int Error);

} // namespace FileOps
