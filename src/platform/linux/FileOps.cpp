/*
 * Rename, CopyNew and ProbeWritable return 0 or the errno of the step that failed, which ErrorText
 * turns into words and IsNoSpace and IsCrossDevice sort by cause. Later calls may overwrite errno,
 * so it is saved before any clean-up. CopyNew, and Rename without Replace, refuse a target name
 * that is already taken.
 */
#include "platform/FileOps.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

namespace {

QByteArray Native(const QString &Path)
{
    return QFile::encodeName(Path);
}

// write() until everything is out; 0 or errno.
int WriteAll(int Fd, const char *Data, size_t Size)
{
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, Size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take only a part: if 400 of 1000 bytes went out, the next round starts at byte
        // 400 with 600 left.
        Data += n;
        Size -= size_t(n);
    }
    return 0;
}

} // namespace

int Rename(const QString &From, const QString &To, bool Replace)
{
    const QByteArray from = Native(From);
    const QByteArray to = Native(To);
    if (Replace)
        return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL comes from a file system that lacks the flag, ENOSYS from a kernel without the call.
    // Other errors, such as EEXIST, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without a no-replace rename: a hard link fails on an existing name.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST || errno == ENOSPC || errno == EDQUOT || errno == EACCES || errno == EROFS)
        return errno;
    // Neither (FAT and the like): look, then rename; a name taken in between is the
    // only window left.
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int CopyNew(const QString &From, const QString &To)
{
    const QByteArray from = Native(From);
    const QByteArray to = Native(To);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // With O_EXCL an existing target fails with EEXIST before anything is written, so the unlink
    // at the end only concerns a file created here.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int error = 0;
    static constexpr size_t kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
            break;
        error = WriteAll(out, buffer.constData(), size_t(n));
        if (error)
            break;
    }
    // Space the disk only notices when the data are written back shows here.
    if (!error && ::fsync(out) != 0)
        error = errno;
    // close can report a late write error too, but an earlier error is kept as the cause.
    if (::close(out) != 0 && !error)
        error = errno;
    ::close(in);
    if (error)
        ::unlink(to.constData());
    return error;
}

int ProbeWritable(const QString &Folder)
{
    // A file is really created because permission bits alone would not reveal a read-only mount.
    // Twelve random hex digits keep parallel probes apart.
    const QString probe = Folder + QStringLiteral("/.mvd-probe-")
                          + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QByteArray path = Native(probe);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(path.constData());
    return 0;
}

QString ErrorText(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

bool IsNoSpace(int Error)
{
    // EFBIG means a file size limit was hit, even if the disk has room left.
    return Error == ENOSPC || Error == EDQUOT || Error == EFBIG;
}

bool IsCrossDevice(int Error)
{
    return Error == EXDEV;
}

} // namespace FileOps
