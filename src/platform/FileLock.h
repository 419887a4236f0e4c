#pragma once
#include <QString>

// Exclusive locks on files, held by an open file of this process: the system lets go of
// them when the process ends, however it ends, so a lock never outlives its holder.
namespace ProcessLocks {

class TFileLock
{
public:
    TFileLock() = default;
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    // Creates the file when missing (readable by the user only; a symbolic link is
    // refused) and takes its lock without waiting. False when another process holds it
    // or the file cannot be opened.
    bool TryLock(const QString &Path);
    // True when the last TryLock failed because another process holds the lock.
    bool HeldElsewhere() const { return FHeldElsewhere; }
    // Takes a lock on a fresh file at TempPath, then renames it to Path: the file at
    // Path never exists unlocked, so another process that finds it can trust what its
    // lock says.
    bool CreateLocked(const QString &TempPath, const QString &Path);
    bool IsHeld() const { return FFd >= 0; }
    void Release();

private:
    int FFd = -1;
    bool FHeldElsewhere = false;
};

// True when the file exists and nobody holds its lock (its holder has ended).
bool IsAbandoned(const QString &Path);

// True while a process with this id exists.
bool ProcessExists(qint64 Pid);

} // namespace ProcessLocks
