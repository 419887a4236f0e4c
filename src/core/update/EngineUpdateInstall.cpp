// Putting an engine in place: its download checked against the publisher's checksum,
// unpacked where it comes as an archive, tried, and swapped in atomically with the old one
// kept as a backup that Roll back puts back.
#include "core/update/EngineUpdate.h"
#include "core/app/AppCore.h"
#include "core/engine/EngineOptions.h"
#include "core/update/UpdateConstants.h"
#include "core/project/EximWorker.h"
#include "core/settings/SettingsManager.h"
#include "core/update/UpdateJsonParser.h"
#include "core/engine/YoutubedlVersionExtractProcess.h"
#include "core/update/FileDownloadThread.h"
#include "core/update/UpdateJsonDownloadThread.h"
#include "core/settings/Settings.h"
#include "core/log/FileLogger.h"
#include "core/util/Task.h"
#include "core/util/ZipLibrary.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

std::filesystem::path FsPath(const QString &path)
{
    // Going through UTF-16 leaves the conversion to the native encoding to the library, so names
    // outside ASCII survive.
    return std::filesystem::path(path.toStdU16String());
}

// Atomic replace of the target (same folder, same file system).
bool ReplaceFile(const QString &from, const QString &to, QString &error)
{
    std::error_code ec;
    // The overload with an error code reports failure as a value instead of throwing. On success
    // the source name is gone and an existing target has been replaced in one step, so no moment
    // exists without a file there.
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (ec) {
        error = QString::fromStdString(ec.message());
        return false;
    }
    return true;
}

// Keeps the access rights of the engine being replaced and adds read, write and execute for its
// owner, so a file at 0640 leads to 0740. A first install gets 0755.
QFileDevice::Permissions ExecutablePermissions(const QString &oldEngine)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                                 QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                 QFileDevice::ExeOther;
    const QFileInfo old(oldEngine);
    if (old.exists()) {
        p = old.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ReadOwner |
            QFileDevice::ReadUser | QFileDevice::WriteOwner | QFileDevice::WriteUser;
    }
    return p;
}

// The most a runtime executable may take when unpacked.
constexpr zip_uint64_t MaxUnpackedSize = zip_uint64_t(1) << 30;

// Unpacks the top-level entry Entry of the archive to Target. The archive is outside
// input: one entry with an unsafe name (absolute, "..", a drive) refuses the whole of it.
bool UnpackEntry(const QString &archive, const QString &entry, const QString &target, QString &error)
{
    int code = 0;
    zip_t *za = Zip().open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t ze;
        Zip().error_init_with_code(&ze, code);
        error = QCoreApplication::translate("TEngineUpdateInstall", "the archive cannot be opened (%1)").arg(QString::fromUtf8(Zip().error_strerror(&ze)));
        Zip().error_fini(&ze);
        return false;
    }
    // Discarding closes the archive without writing anything back, and the guard covers each
    // return below.
    const auto closeArchive = qScopeGuard([za] { Zip().discard(za); });
    // Index 0 is a valid entry, so "not found" needs a negative value.
    zip_int64_t found = -1;
    zip_uint64_t size = 0;
    const zip_int64_t count = Zip().get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        Zip().stat_init(&st);
        // The name field may be read only when its valid bit is set.
        if (Zip().stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            error = QCoreApplication::translate("TEngineUpdateInstall", "an entry of the archive cannot be read");
            return false;
        }
        const QString name = QString::fromUtf8(st.name);
        // The loop does not stop at the wanted entry, because an unsafe name further on must still
        // refuse the archive.
        if (!TEximWorker::IsSafeEntryName(name)) {
            error = QCoreApplication::translate("TEngineUpdateInstall", "the archive holds an unsafe entry \"%1\"").arg(name);
            return false;
        }
        // The full name has to match, so "bin/deno" is not taken for "deno". If the name occurs
        // twice, the later entry wins.
        if (name == entry) {
            found = i;
            // An unknown size is noted as 0 and passes the first limit; the count kept while
            // unpacking then enforces it.
            size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        }
    }
    if (found < 0) {
        error = QCoreApplication::translate("TEngineUpdateInstall", "the archive holds no \"%1\"").arg(entry);
        return false;
    }
    // The limit is 2 to the power of 30, or 1073741824 bytes, and a file of exactly that size
    // still passes. Testing the declared size first avoids writing a large file only to delete it.
    if (size > MaxUnpackedSize) {
        error = QCoreApplication::translate("TEngineUpdateInstall", "\"%1\" in the archive is too large").arg(entry);
        return false;
    }
    zip_file_t *zf = Zip().fopen_index(za, zip_uint64_t(found), 0);
    if (!zf) {
        error = QCoreApplication::translate("TEngineUpdateInstall", "\"%1\" cannot be unpacked").arg(entry);
        return false;
    }
    // Declared after the archive's guard, so the entry is closed before the archive it belongs to.
    const auto closeEntry = qScopeGuard([zf] { Zip().fclose(zf); });
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = out.errorString();
        return false;
    }
    char buf[65536];
    zip_uint64_t written = 0;
    for (;;) {
        // Zero is the end of the entry, a negative value a read error, and a positive value the
        // number of bytes now in the buffer.
        const zip_int64_t n = Zip().fread(zf, buf, sizeof buf);
        if (n == 0)
            break;
        // Only a positive count is added; a negative one cast to the unsigned type would become a
        // huge number.
        if (n > 0)
            written += zip_uint64_t(n);
        // The size in the directory may lie; what is actually unpacked counts.
        if (n < 0 || out.write(buf, n) != n || written > MaxUnpackedSize) {
            error = QCoreApplication::translate("TEngineUpdateInstall", "\"%1\" cannot be unpacked").arg(entry);
            out.close();
            QFile::remove(target);
            return false;
        }
    }
    out.close();
    return true;
}

} // namespace

// The order carries the guarantee: checksum, unpacking, permissions, copy of the old engine,
// rename, trial run, and only then the backup. Until the rename the engine in place is untouched,
// and until the trial has passed the older ".bak" is too.
TTask<bool> TEngineUpdate::VerifyAndInstall(TEngine Engine, QString RemoteTag, QString Downloaded)
{
    const QString target = FCore.AppDataFolder + QLatin1Char('/') + Engine.FileName;
    const QString unpacked = target + QStringLiteral(".tmp");
    // Returns false so that a caller can log, clean up and leave in one co_return. The unpacked
    // name is removed only for an archive; for a plain engine it is the same name as the download.
    auto refuse = [&](const QString &why) {
        FCore.AddToLog(why, ltError);
        QFile::remove(Downloaded);
        if (Engine.Zipped)
            QFile::remove(unpacked);
        return false;
    };

    // Only a file that matches the publisher's checksum list of the same release goes in.
    const QString sumsUrl = ExpandTemplate(Engine.Source.ChecksumUrl, RemoteTag);
    if (sumsUrl.isEmpty())
        co_return refuse(QCoreApplication::translate("TEngineUpdate", "No checksum list is set for %1; the update is not installed.").arg(Engine.Name));
    // A task dropped half-way leaves no download behind.
    auto removeDownloaded = qScopeGuard([&Downloaded] { QFile::remove(Downloaded); });
    QString sums;
    {
        TUpdateJsonDownloadThread thread(sumsUrl);
        // Also when the task is dropped: the transfer ends at once instead of being waited for.
        const auto stop = qScopeGuard([&thread] { thread.Stop(); });
        thread.Start();
        if (!co_await TSuspendWhile([&] { return thread.IsRunning(); }, &FCore.AbortCurrentProgress, PollIntervalMs))
            co_return false; // the download goes with removeDownloaded
        // Despite the method's name this is the plain text of the checksum list, which ChecksumFor
        // reads.
        sums = thread.JsonStr();
    }
    // No suspension follows until the file has been renamed into place, so the task cannot be
    // dropped in between and refuse takes over the clean-up.
    removeDownloaded.dismiss();
    if (sums.isEmpty())
        co_return refuse(QCoreApplication::translate("TEngineUpdate", "The checksum list of %1 %2 could not be downloaded; the update is not installed.")
                          .arg(Engine.Name, RemoteTag));
    // The list names the published file, so the runtime is looked up as its zip archive and not as
    // "deno". The checksum therefore covers the archive and has to be tested before unpacking.
    const QString expected = ChecksumFor(sums, Engine.AssetName);
    if (expected.isEmpty())
        co_return refuse(QCoreApplication::translate("TEngineUpdate", "The checksum list of %1 %2 has no entry for \"%3\"; the update is not installed.")
                          .arg(Engine.Name, RemoteTag, Engine.AssetName));
    const QString actual = FileSha256Hex(Downloaded);
    // Both digests are lower-case hex, so a plain comparison is enough. A download that cannot be
    // read gives an empty digest, which never equals the non-empty expected one and is refused.
    if (actual != expected)
        co_return refuse(QCoreApplication::translate("TEngineUpdate", "The downloaded %1 does not match its published SHA-256 checksum; the update is not installed.")
                          .arg(Engine.Name));

    QString candidate = Downloaded;
    if (Engine.Zipped) {
        QString why;
        if (!UnpackEntry(Downloaded, Engine.FileName, unpacked, why))
            co_return refuse(QCoreApplication::translate("TEngineUpdate", "The downloaded %1 could not be unpacked: %2; the update is not installed.")
                              .arg(Engine.Name, why));
        QFile::remove(Downloaded);
        candidate = unpacked;
    }

    const QString backup = BackupOf(target);
    // The engine in place while the new one proves itself; it becomes the backup.
    const QString previous = target + QStringLiteral(".old");
    // Has to be read before the rename, after which a file exists at the target in either case.
    const bool hadOld = QFileInfo::exists(target);
    // Set before the rename, so the target is never a file that cannot be executed.
    if (!QFile::setPermissions(candidate, ExecutablePermissions(target)))
        co_return refuse(QCoreApplication::translate("TEngineUpdate", "The downloaded %1 could not be made executable; the update is not installed.").arg(Engine.Name));

    // QFile::copy does not overwrite, so a leftover from an earlier run would make the backup step
    // fail.
    QFile::remove(previous);
    // A copy and not a rename, so that the old engine stays usable at its path until the new one
    // replaces it.
    if (hadOld && !QFile::copy(target, previous)) {
        QFile::remove(candidate);
        co_return refuse(QCoreApplication::translate("TEngineUpdate", "The current %1 could not be backed up; the update is not installed.").arg(Engine.Name));
    }
    QString error;
    if (!ReplaceFile(candidate, target, error)) {
        // The rename failed, so the old engine is still at the target and its copy is not needed.
        QFile::remove(previous);
        QFile::remove(candidate);
        co_return refuse(QCoreApplication::translate("TEngineUpdate", "%1 could not be replaced (%2); the previous version stays.").arg(Engine.Name, error));
    }

    // The new engine is in place but not yet proven: a task dropped while it answers puts
    // the previous one back, as a failed answer does.
    auto putBack = qScopeGuard([&] {
        // The guard runs while the task is being destroyed, when there is nobody left to report an
        // error to.
        QString ignored;
        if (hadOld)
            ReplaceFile(previous, target, ignored);
        else
            QFile::remove(target);
    });
    // The engine is run from its final path and without the abort flag; VerifyTimeoutMs bounds the
    // wait.
    const QString newVersion = (co_await RunVersion(target, false)).Version;
    // The task does not suspend again after this, so the guard has done its work. The branches
    // below repeat its steps by hand in order to log how they went.
    putBack.dismiss();
    if (newVersion.isEmpty()) {
        // If putting back fails, the ".old" file is left where it is and named in the log, as it
        // is then the last copy of the working engine.
        if (hadOld && ReplaceFile(previous, target, error)) {
            FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "The new %1 does not answer \"--version\"; the previous version was put back.")
                               .arg(Engine.Name),
                           ltError);
        } else if (hadOld) {
            FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "The new %1 does not answer \"--version\" and the previous version could not be "
                                          "put back (%2); it is kept as \"%3\".")
                               .arg(Engine.Name, error, previous),
                           ltError);
        } else {
            QFile::remove(target);
            FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "The new %1 does not answer \"--version\"; it was removed.").arg(Engine.Name), ltError);
        }
        co_return false;
    }
    // The engine that was replaced is the one backup now; a roll back is over.
    if (hadOld && !ReplaceFile(previous, backup, error))
        QFile::remove(previous);
    QFile::remove(target + QStringLiteral(".rolledback"));
    // Points the core at the app-data file, even if it had been using an engine elsewhere.
    if (Engine.CorePath)
        *Engine.CorePath = target;
    NoteInstalled(Engine, Engine.Kind == TManagedEngine::JsRuntime ? JsRuntimeVersion(newVersion)
                                                                   : newVersion.trimmed().toLower());
    co_return true;
}

bool TEngineUpdate::CanRollBack(const TAppCore &Core, TManagedEngine Kind)
{
    // The runtime is left out because no roll back is offered for it, although installing it
    // leaves a backup as well.
    if (Core.AppDataFolder.isEmpty() || Kind == TManagedEngine::JsRuntime)
        return false;
    // These names must stay equal to the FileName values in Engine(), which a static method cannot
    // call.
    const QString file = Kind == TManagedEngine::YoutubeDl ? QStringLiteral("youtube-dl") : QStringLiteral("yt-dlp");
    return QFileInfo(BackupOf(Core.AppDataFolder + QLatin1Char('/') + file)).isFile();
}

TTask<bool> TEngineUpdate::RollBack(TManagedEngine Kind)
{
    const TAppCore::TBusy busy(FCore);
    const TEngine engine = Engine(Kind);
    if (FCore.AppDataFolder.isEmpty())
        co_return false;
    const QString target = FCore.AppDataFolder + QLatin1Char('/') + engine.FileName;
    const QString backup = BackupOf(target);
    if (!QFileInfo(backup).isFile()) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "No previous version of %1 is kept; there is nothing to roll back.").arg(engine.Name),
                       ltError);
        co_return false;
    }
    // Asked before the swap, which overwrites this file. The version serves only the marker and
    // the log, so an empty answer does not stop the roll back.
    const QString current = (co_await LocalVersion(engine, target, false)).Version;
    const QString previous = (co_await LocalVersion(engine, backup, false)).Version;
    // The backup has to prove itself before anything is moved, so a broken one leaves the current
    // engine in place.
    if (previous.isEmpty()) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "The kept previous version of %1 does not answer \"--version\"; nothing was changed.")
                           .arg(engine.Name),
                       ltError);
        co_return false;
    }
    QString error;
    // The rename uses up the backup and overwrites the current engine, which is not kept. A second
    // roll back therefore finds nothing until another update has been installed.
    if (!ReplaceFile(backup, target, error)) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "%1 could not be rolled back (%2); nothing was changed.").arg(engine.Name, error), ltError);
        co_return false;
    }
    // Automatic updates leave the restored engine alone until the user starts one.
    if (Kind != TManagedEngine::JsRuntime) {
        // Written only after the swap has succeeded, so a failed roll back does not hold up
        // automatic updates. It records the version that was left.
        QFile marker(target + QStringLiteral(".rolledback"));
        if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
            marker.write(current.toUtf8() + '\n');
    }
    if (engine.CorePath)
        *engine.CorePath = target;
    NoteInstalled(engine, previous);
    FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "%1 was rolled back from version %2 to version %3.")
                       .arg(engine.Name, current.isEmpty() ? QStringLiteral("(unknown)") : current, previous),
                   ltInfo);
    co_return true;
}

QString TEngineUpdate::BackupOf(const QString &EnginePath)
{
    // An empty path stays empty; otherwise it would turn into a file called ".bak" in the working
    // directory.
    return EnginePath.isEmpty() ? QString() : EnginePath + QStringLiteral(".bak");
}

bool TEngineUpdate::HasBackup(const QString &EnginePath)
{
    return !EnginePath.isEmpty() && QFileInfo(BackupOf(EnginePath)).isFile();
}

QString TEngineUpdate::FileSha256Hex(const QString &Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the device to its end piece by piece, so a large file is not held in memory. A read
    // error gives the empty result and not the digest of a part.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Takes lines such as 64 hex digits, two spaces and "*yt-dlp": the first space is at index 64, the
// rest trims to "*yt-dlp", and without the star it equals "yt-dlp". Lines of another shape are
// passed over.
QString TEngineUpdate::ChecksumFor(const QString &SumsText, const QString &FileName)
{
    const QStringList lines = SumsText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Also takes off the carriage return that a list with Windows line ends leaves after the
        // split.
        line = line.trimmed();
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        // SHA-256 has 256 bits, or 64 hex digits, so the first space must stand exactly there. A
        // line without a space gives -1 and is skipped too.
        if (space != 64)
            continue;
        const QString hex = line.left(64).toLower();
        QString name = line.mid(space).trimmed();
        if (name.startsWith(QLatin1Char('*'))) // binary-mode marker of sha256sum
            name.remove(0, 1);
        // Compared whole and with case, so the entry for "yt-dlp.exe" does not serve "yt-dlp".
        if (name != FileName)
            continue;
        bool allHex = true;
        for (const QChar c : hex)
            allHex = allHex && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')));
        // A matching name with a malformed digest does not end the search; a later well-formed
        // line for the same file can still be used.
        if (allHex)
            return hex;
    }
    return QString();
}
