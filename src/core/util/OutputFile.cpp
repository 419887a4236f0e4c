#include "core/util/OutputFile.h"

#include "platform/FileOps.h"
#include "core/util/Methods.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <QHash>

#include <cerrno>
#include <mutex>

namespace {

// Short and fixed in length, whatever the final name: a long title must not make the
// temporary name too long for the folder.
QString HiddenTempPath(const QString &Folder)
{
    return Folder + QStringLiteral("/.mvd-") + QUuid::createUuid().toString(QUuid::Id128).left(16)
           + QStringLiteral(".part");
}

// Where a path leads, links resolved as far as the path exists.
QString ResolvedPath(const QString &Path)
{
    QString rest;
    QString existing = QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        rest = existing.mid(slash) + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// The files this run put into output folders and the download that put each.
struct TPublished
{
    std::mutex Lock;
    QHash<QString, quint64> Owners;
};

TPublished &Published()
{
    static TPublished p;
    return p;
}

void NotePublished(const QString &Path, quint64 Owner)
{
    TPublished &p = Published();
    std::lock_guard guard(p.Lock);
    p.Owners.insert(ResolvedPath(Path), Owner);
}

} // namespace

bool PublishedByOther(const QString &Path, quint64 Owner)
{
    const QString key = ResolvedPath(Path);
    TPublished &p = Published();
    std::lock_guard guard(p.Lock);
    const auto it = p.Owners.constFind(key);
    return it != p.Owners.constEnd() && it.value() != Owner;
}

void ForgetPublishedFiles()
{
    TPublished &p = Published();
    std::lock_guard guard(p.Lock);
    p.Owners.clear();
}

bool IsSameOrInside(const QString &Folder, const QString &Own)
{
    if (Folder.trimmed().isEmpty() || Own.trimmed().isEmpty())
        return false;
    const QString folder = ResolvedPath(Folder);
    const QString own = ResolvedPath(Own);
    if (folder == own)
        return true;
    return folder.startsWith(own.endsWith(QLatin1Char('/')) ? own : own + QLatin1Char('/'));
}

QString WriteWholeFile(const QString &Path, const QByteArray &Data)
{
    const QString temp = HiddenTempPath(QFileInfo(Path).absolutePath());
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    const bool written = file.write(Data) == Data.size() && file.flush();
    const QString writeError = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(temp);
        return writeError;
    }
    const int error = FileOps::Rename(temp, Path, true);
    if (error != 0) {
        QFile::remove(temp);
        return PlainFileError(error);
    }
    return QString();
}

QString PlainFileError(int Error)
{
    if (FileOps::IsNoSpace(Error))
        return QCoreApplication::translate("TOutputFile", "No space left on the output disk");
    if (Error == EACCES || Error == EPERM)
        return QCoreApplication::translate("TOutputFile", "No permission to write in the output folder");
    if (Error == EROFS)
        return QCoreApplication::translate("TOutputFile", "The output disk is read-only");
    if (Error == ENOENT || Error == ENOTDIR)
        return QCoreApplication::translate("TOutputFile", "The output folder does not exist");
    return FileOps::ErrorText(Error);
}

QString PrepareOutputFolder(const QString &Folder)
{
    if (Folder.isEmpty())
        return QCoreApplication::translate("TOutputFile", "No output folder is set");
    // A file where the folder (or one of its parents) should be: say so, rather than
    // that the folder does not exist.
    for (QString part = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath()); !part.isEmpty();) {
        const QFileInfo info(part);
        if (info.exists()) {
            if (!info.isDir())
                return QCoreApplication::translate("TOutputFile", "Unable to use the output folder \"%1\": \"%2\" is a file, not a folder")
                    .arg(Folder, part);
            break;
        }
        const int slash = part.lastIndexOf(QLatin1Char('/'));
        part = slash > 0 ? part.left(slash) : QString();
    }
    if (!QFileInfo(Folder).isDir() && !QDir().mkpath(Folder)) {
        const int error = FileOps::ProbeWritable(Folder);
        return QCoreApplication::translate("TOutputFile", "Unable to create the output folder \"%1\": %2")
            .arg(Folder, error ? PlainFileError(error) : QCoreApplication::translate("TOutputFile", "it is not a folder"));
    }
    if (const int error = FileOps::ProbeWritable(Folder))
        return QCoreApplication::translate("TOutputFile", "Unable to write in the output folder \"%1\": %2").arg(Folder, PlainFileError(error));
    return QString();
}

TPublishResult PublishFile(const QString &Source, const QString &Target, int Overwrite, quint64 Owner)
{
    TPublishResult r;
    const QFileInfo target(Target);
    // A namesake another download of this run put there is no old file: both stay.
    if (Owner && target.exists() && PublishedByOther(Target, Owner))
        Overwrite = 1;
    const QString folder = target.path();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        r.Reason = QCoreApplication::translate("TOutputFile", "Unable to create the output folder \"%1\"").arg(folder);
        return r;
    }
    if (Overwrite == 2 && target.exists()) {
        r.Kept = true;
        r.FilePath = Target;
        QFile::remove(Source);
        return r;
    }

    // Into the output folder under a hidden name: a rename on one disk, a checked copy
    // across disks.
    const QString hidden = HiddenTempPath(folder);
    int error = FileOps::Rename(Source, hidden, false);
    // A copy across disks: the source goes only once the copy has its final name, so a
    // failure on the way never costs the finished file.
    bool copied = false;
    if (FileOps::IsCrossDevice(error)) {
        error = FileOps::CopyNew(Source, hidden);
        copied = !error;
    }
    if (error) {
        QFile::remove(hidden);
        r.Reason = PlainFileError(error);
        r.NoSpace = FileOps::IsNoSpace(error);
        return r;
    }

    // Then over the final name in one step.
    QString final = Target;
    if (Overwrite == 0) {
        error = FileOps::Rename(hidden, final, true);
    } else {
        error = FileOps::Rename(hidden, final, false);
        if (error == EEXIST && Overwrite == 1) {
            // Title_1, Title_2, ... on the name without index, each still within the
            // file name limit.
            const QString ext = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
            const QString stem = target.completeBaseName();
            for (int i = 1; error == EEXIST; ++i) {
                final = folder + QLatin1Char('/')
                        + BuildFileName(stem, ext, QLatin1Char('_') + QString::number(i));
                error = FileOps::Rename(hidden, final, false);
            }
        } else if (error == EEXIST) {
            QFile::remove(hidden);
            if (copied)
                QFile::remove(Source);
            r.Kept = true;
            r.FilePath = Target;
            return r;
        }
    }
    if (error) {
        // Renamed on the same disk: the data go back to where they came from.
        if (copied || FileOps::Rename(hidden, Source, false) != 0)
            QFile::remove(hidden);
        r.Reason = PlainFileError(error);
        return r;
    }
    if (copied)
        QFile::remove(Source);
    r.Ok = true;
    r.FilePath = final;
    if (Owner)
        NotePublished(final, Owner);
    return r;
}
