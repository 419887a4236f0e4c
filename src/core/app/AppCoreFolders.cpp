// The program's own folders: made and checked, kept apart from the output folder, and
// emptied of what earlier runs left (the temporary folder, old logs, engine outputs, the
// folders of ended headless runs).
#include "core/app/AppCore.h"
#include "core/rows/MediaSummary.h"
#include "core/history/HistoryStore.h"
#include "core/engine/EngineOptions.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/catalogue/PreferedFormatManager.h"
#include "core/settings/SettingsManager.h"
#include "platform/FileLock.h"
#include "core/engine/YoutubedlVersionExtractProcess.h"
#include "core/log/FileLogger.h"
#include "platform/FileOps.h"
#include "core/util/Methods.h"
#include "core/util/OutputFile.h"
#include "core/util/EventTurns.h"
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QProcess>
#include <QHash>
#include <QDateTime>
#include <QSet>
#include <mutex>
#include <stdexcept>

namespace {

const QString FolderName = QStringLiteral("MorvaneVideoDownloader");
// How long a clean-up of old files works before the window gets a turn.
constexpr int EventTurnMs = 40;

// When the file came into being. Not every file system records a birth time; an earlier
// modification time (a file copied or restored with its old time) counts as well.
QDateTime CreationTime(const QFileInfo &fi)
{
    const QDateTime birth = fi.birthTime();
    const QDateTime modified = fi.lastModified();
    if (birth.isValid() && (!modified.isValid() || birth < modified))
        return birth;
    if (modified.isValid())
        return modified;
    return fi.metadataChangeTime();
}

} // namespace

QString TAppCore::MakeOwnFolder(const QString &path, bool privateFolder, bool allowLink)
{
    const QFileInfo fi(path);
    // A folder we empty or write into must be our own, not a link to elsewhere.
    if (fi.isSymLink() && !allowLink)
        return tr("it is a symbolic link");
    if (fi.exists() && !fi.isDir())
        return tr("a file of that name is in the way");
    if (!fi.exists()) {
        if (!QDir().mkpath(path)) {
            // The nearest folder that exists says why (no permission, read-only disk).
            QString parent = fi.absolutePath();
            while (!parent.isEmpty() && !QFileInfo(parent).isDir() && parent != QLatin1String("/"))
                parent = QFileInfo(parent).absolutePath();
            const int error = FileOps::ProbeWritable(parent);
            return error ? FileOps::ErrorText(error) : tr("it cannot be created");
        }
        if (privateFolder)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (const int error = FileOps::ProbeWritable(path))
        return FileOps::ErrorText(error);
    return QString();
}

QString TAppCore::DefaultTempFolder()
{
    // Per-user and on disk: it holds whole downloads and is emptied at every start.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') + FolderName;
}

bool TAppCore::CreateRunFolder(const QString &temp, qint64 pid, ProcessLocks::TFileLock &lock, QString &folder,
                               QString &errorMsg)
{
    folder = temp + QStringLiteral("/cli-") + QString::number(pid);
    const QFileInfo existing(folder);
    // A folder of this name belongs to an ended run whose id came round again.
    if (existing.isSymLink())
        QFile::remove(folder);
    else if (existing.isDir())
        QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder) || QFileInfo(folder).isSymLink()) {
        errorMsg = tr("Unable to create the working folder ") + folder;
        folder.clear();
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!lock.CreateLocked(folder + QStringLiteral("/.lock-new"), folder + QLatin1Char('/') + RunLockName())) {
        errorMsg = tr("Unable to lock the working folder ") + folder;
        QDir(folder).removeRecursively();
        folder.clear();
        return false;
    }
    return true;
}

int TAppCore::RemoveEndedRunFolders()
{
    const QFileInfo temp(TempFolder);
    if (TempFolder.isEmpty() || temp.isSymLink() || !temp.isDir())
        return 0;
    static const QRegularExpression runFolder(QStringLiteral("^cli-([0-9]{1,10})$"));
    int removed = 0;
    const QFileInfoList entries = QDir(TempFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        const QRegularExpressionMatch m = runFolder.match(fi.fileName());
        if (!m.hasMatch() || fi.isSymLink())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        // A live id may have come round to another program: the run's lock tells.
        const bool ended = !ProcessLocks::ProcessExists(pid)
                           || ProcessLocks::IsAbandoned(fi.absoluteFilePath() + QLatin1Char('/') + RunLockName());
        if (!ended)
            continue;
        if (QDir(fi.absoluteFilePath()).removeRecursively()) {
            ++removed;
            Log(QStringLiteral("Removed the working folder of an ended run: ") + fi.absoluteFilePath(),
                QStringLiteral("Info"));
        } else {
            LogException(QStringLiteral("TMainForm.RemoveEndedRunFolders"),
                         tr("Cannot remove ") + fi.absoluteFilePath());
        }
    }
    return removed;
}

QString TAppCore::OutputFolderProblem(const QString &Folder) const
{
    if (Folder.trimmed().isEmpty())
        return QString();
    // The shared temporary folder also when this run works in a folder of its own below it.
    const QList<QPair<QString, QString>> own{{DefaultTempFolder(), tr("temporary folder")},
                                             {TempFolder, tr("temporary folder")},
                                             {AppDataFolder, tr("data folder")}};
    for (const auto &[path, what] : own) {
        if (IsSameOrInside(Folder, path))
            return tr("The output folder \"%1\" is inside the program's %2 \"%3\", whose files the "
                                  "program deletes. Choose another output folder.")
                .arg(QDir::toNativeSeparators(Folder), what, QDir::toNativeSeparators(path));
    }
    return QString();
}

bool TAppCore::InitAppFolders(QString &errorMsg)
{
    // The first problem is the one the user is told: a later folder below a broken one
    // fails only because of it.
    auto report = [&errorMsg](const QString &what, const QString &path, const QString &reason) {
        if (errorMsg.isEmpty())
            errorMsg = tr("Unable to use the %1 \"%2\": %3.").arg(what, path, reason);
    };
    bool ok = true;
    TempFolder = DefaultTempFolder();
    if (const QString reason = MakeOwnFolder(TempFolder, true); !reason.isEmpty()) {
        report(tr("temporary folder"), TempFolder, reason);
        ok = false;
    }
    // Made at the first download (inside the private temporary folder).
    PartsFolder = ok ? TempFolder + QStringLiteral("/parts") : QString();
    AppDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + FolderName;
    // Nothing here is emptied wholesale, so a folder linked elsewhere by the user is fine.
    if (const QString reason = MakeOwnFolder(AppDataFolder, false, true); !reason.isEmpty()) {
        report(tr("application data folder"), AppDataFolder, reason);
        ok = false;
    }
    BackendOutputFolder = AppDataFolder + QStringLiteral("/BackendOutputs/");
    const QString outputs = BackendOutputFolder.left(BackendOutputFolder.size() - 1);
    if (const QString reason = MakeOwnFolder(outputs, false); !reason.isEmpty()) {
        report(tr("engine output folder"), outputs, reason);
        ok = false;
    }
    return ok;
}

void TAppCore::ClearTempFolder()
{
    const QFileInfo folder(TempFolder);
    if (!folder.exists())
        return;
    if (folder.isSymLink() || !folder.isDir()) {
        Log(QStringLiteral("TMainForm.ClearTempFolder temp folder is not a folder of its own: ") + TempFolder,
            QStringLiteral("Error"));
        return;
    }
    AddToLog(tr("Clearing temp folder..."), ltInfo);
    int removed = 0;
    int failed = 0;
    const QFileInfoList entries =
        QDir(TempFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        // Files only, no sub-folders; a link is removed itself, never what it points to.
        if (fi.isDir() && !fi.isSymLink())
            continue;
        // The running window's own lock.
        if (fi.fileName() == WindowLockName())
            continue;
        QFile f(fi.absoluteFilePath());
        if (f.remove()) {
            ++removed;
        } else {
            ++failed;
            LogException(QStringLiteral("TMainForm.ClearTempFolder"),
                         tr("Cannot delete ") + fi.absoluteFilePath() + QStringLiteral(": ") + f.errorString());
        }
    }
    AddToLog(tr("Removed ") + QString::number(removed) + tr(", failed ")
                 + QString::number(failed) + QLatin1Char('.'),
             ltInfo);
}

TTask<void> TAppCore::DeleteOldFiles(QString folder, QString nameFilter, QString context)
{
    const TBusy busy(*this);
    const QFileInfo dir(folder);
    if (!dir.isDir())
        co_return;
    const QFileInfoList files = QDir(folder).entryInfoList({nameFilter}, QDir::Files | QDir::Hidden | QDir::System);
    TEventTurns turns(EventTurnMs);
    for (const QFileInfo &entry : files) {
        if (turns.Due())
            co_await turns.Next();
        QFileInfo fi(entry.absoluteFilePath());
        if (!fi.exists() && !fi.isSymLink())
            continue;
        const QDateTime created = CreationTime(fi);
        if (!created.isValid() || qAbs(created.secsTo(QDateTime::currentDateTime())) < 24 * 3600)
            continue;
        QFile f(fi.absoluteFilePath());
        if (!f.remove())
            LogException(context, QStringLiteral("Cannot delete ") + fi.absoluteFilePath() + QStringLiteral(": ")
                                      + f.errorString());
    }
}

TTask<void> TAppCore::ClearOldLogs()
{
    // The user's log says what happens; the routine's name is for the file log only.
    Log(QStringLiteral("TMainForm.ClearOldLogs invoked."), QStringLiteral("Info"));
    AddToLog(tr("Removing log files older than a day."), ltInfo);
    co_await DeleteOldFiles(AppDataFolder, QStringLiteral("*.nxlog"), QStringLiteral("TMainForm.ClearOldLogs"));
}

TTask<void> TAppCore::ClearOldBackendOutputs()
{
    co_await DeleteOldFiles(BackendOutputFolder, QStringLiteral("*.txt"), QStringLiteral("TMainForm.ClearOldBackendOutputs"));
}

int TAppCore::RemoveOrphanParts()
{
    const QFileInfo parts(PartsFolder);
    if (PartsFolder.isEmpty() || parts.isSymLink() || !parts.isDir())
        return 0;
    QSet<QString> owned;
    for (const TVideoItemPtr &row : Rows)
        if (!row->PartFolder().isEmpty())
            owned.insert(QFileInfo(row->PartFolder()).fileName());
    const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-7);
    int removed = 0;
    const QFileInfoList entries = QDir(PartsFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        if (fi.isSymLink() || !fi.fileName().startsWith(QLatin1String("part-")) || owned.contains(fi.fileName()))
            continue;
        // Touched within the week (the folder or any file in it): a download may want it yet.
        bool recent = fi.lastModified() > weekAgo;
        const QFileInfoList files = QDir(fi.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &f : files)
            recent = recent || f.lastModified() > weekAgo;
        if (recent)
            continue;
        // A run that works in it holds its lock.
        ProcessLocks::TFileLock lock;
        if (!lock.TryLock(fi.absoluteFilePath() + QStringLiteral("/.lock")) && lock.HeldElsewhere())
            continue;
        lock.Release();
        if (QDir(fi.absoluteFilePath()).removeRecursively()) {
            ++removed;
            Log(QStringLiteral("Removed the partial download nobody used for a week: ") + fi.absoluteFilePath(),
                QStringLiteral("Info"));
        }
    }
    return removed;
}
