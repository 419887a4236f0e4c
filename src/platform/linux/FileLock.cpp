/*
 * Uses flock to show that a process still holds a file: the kernel drops the lock once the
 * holder's descriptor is closed, a crash included. TryLock and CreateLocked keep that descriptor
 * in FFd until Release, while IsAbandoned tries the lock through a descriptor of its own.
 */
#include "platform/FileLock.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

namespace ProcessLocks {

namespace {

// Never inherited by a child: an engine that outlives us must not keep our lock.
int OpenLockFile(const QString &Path, bool Create)
{
    const QByteArray name = QFile::encodeName(Path);
    return ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (Create ? O_CREAT : 0), 0600);
}

} // namespace

TFileLock::~TFileLock()
{
    Release();
}

void TFileLock::Release()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

bool TFileLock::TryLock(const QString &Path)
{
    Release();
    FHeldElsewhere = false;
    const int fd = OpenLockFile(Path, true);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which may overwrite it; EWOULDBLOCK alone means that someone
        // else has the lock.
        FHeldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    FFd = fd;
    return true;
}

bool TFileLock::CreateLocked(const QString &TempPath, const QString &Path)
{
    if (!TryLock(TempPath))
        return false;
    // The lock belongs to the open file, not to its name, so the file is already locked when it
    // appears as Path.
    if (::rename(QFile::encodeName(TempPath).constData(), QFile::encodeName(Path).constData()) != 0) {
        ::unlink(QFile::encodeName(TempPath).constData());
        Release();
        return false;
    }
    return true;
}

bool IsAbandoned(const QString &Path)
{
    const int fd = OpenLockFile(Path, false);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd); // lets go of the lock we may just have taken
    return free;
}

bool ProcessExists(qint64 Pid)
{
    if (Pid <= 0 || Pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 only checks; EPERM still means that the process exists.
    return ::kill(static_cast<pid_t>(Pid), 0) == 0 || errno != ESRCH;
}

} // namespace ProcessLocks
