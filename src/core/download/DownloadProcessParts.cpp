// The download process's own folder of partial files: claimed while the chain runs, kept
// over a stop, a pause or a failure so that the next start continues the engine's parts,
// removed once the result is in place or the user throws the parts away; and the finished
// file that waits there for room in the output folder.
#include "core/download/DownloadProcess.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <utility>

namespace {

const QString kLockName = QStringLiteral(".lock");

// The nearest folder of Path that exists (a folder still to be made lies on its parent's disk).
QString ExistingFolder(const QString &Path)
{
    QString at = QFileInfo(Path).absoluteFilePath();
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    return at;
}

// Whether the folder holds anything worth a later start: the lock and what a run
// learned of its video are not.
bool HoldsWork(const QString &Folder)
{
    const QStringList names =
        QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        if (name != kLockName && !name.endsWith(QLatin1String(".learned.json")))
            return true;
    return false;
}

// The sizes the engine's document tells for the streams it was asked for ("137+140",
// "137,140"); 0 when it tells none of them.
qint64 KnownSize(const QString &InfoJsonPath, const QString &Codes)
{
    QFile file(InfoJsonPath);
    // Documents of long videos run to a few megabytes; more is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024)
        return 0;
    const QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray formats = doc.value(QStringLiteral("formats")).toArray();
    qint64 total = 0;
    static const QRegularExpression separators(QStringLiteral("[+,]"));
    for (const QString &code : Codes.split(separators, Qt::SkipEmptyParts)) {
        for (const QJsonValue &v : formats) {
            const QJsonObject f = v.toObject();
            if (f.value(QStringLiteral("format_id")).toString() != code)
                continue;
            const double size = f.value(QStringLiteral("filesize")).toDouble(f.value(QStringLiteral("filesize_approx")).toDouble());
            if (size > 0 && size < 1e15)
                total += qint64(size);
            break;
        }
    }
    return total;
}

// Bytes of the files already in Folder (a part of an earlier start).
qint64 BytesIn(const QString &Folder)
{
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden))
        bytes += f.size();
    return bytes;
}

} // namespace

QString TDownloadProcess::SpaceProblem() const
{
    qint64 total = 0;
    QString tempFolder;
    for (const TCommandLineItem &item : FCommandLine->CommandLineItems()) {
        if (item.Backend != bkyoutubedl || item.InfoJsonPath.isEmpty())
            continue;
        const qsizetype f = item.Args.indexOf(QStringLiteral("-f"));
        if (f >= 0 && f + 1 < item.Args.size())
            total += KnownSize(item.InfoJsonPath, item.Args.at(f + 1));
        if (tempFolder.isEmpty())
            tempFolder = QFileInfo(FCommandLine->FinalTempFilePath()).path();
    }
    if (total <= 0 || tempFolder.isEmpty())
        return QString();
    const QString outputFolder = QFileInfo(FCommandLine->FinalOutputFilePath()).path();
    // What an earlier start fetched is there already.
    const qint64 stillToFetch = std::max<qint64>(0, total - (FCommandLine->PartFolder().isEmpty() ? 0 : BytesIn(tempFolder)));
    struct TNeed
    {
        QString Folder;
        qint64 Bytes;
    };
    QList<TNeed> needs{{tempFolder, stillToFetch}};
    if (!SameDisk(tempFolder, outputFolder))
        needs.append({outputFolder, total});
    for (const TNeed &need : needs) {
        const qint64 free = FreeSpace(need.Folder);
        if (free >= 0 && free < need.Bytes)
            return QStringLiteral("Not enough space: the download needs about %1, and only %2 are free in %3")
                .arg(FormatByteSize(need.Bytes), FormatByteSize(free), QDir::toNativeSeparators(need.Folder));
    }
    return QString();
}

QString TDownloadProcess::KeptText(const QString &Folder)
{
    return QStringLiteral("No space left: the finished file is kept in %1 until there is room")
        .arg(QDir::toNativeSeparators(Folder));
}

qint64 TDownloadProcess::FreeSpace(const QString &Path)
{
    const QStorageInfo info(ExistingFolder(Path));
    if (!info.isValid() || !info.isReady())
        return -1;
    return info.bytesAvailable();
}

bool TDownloadProcess::SameDisk(const QString &A, const QString &B)
{
    const QStorageInfo a(ExistingFolder(A));
    const QStorageInfo b(ExistingFolder(B));
    return a.isValid() && b.isValid() && a.device() == b.device() && a.rootPath() == b.rootPath();
}

bool TDownloadProcess::RemovePartFolder(const QString &Folder)
{
    const QFileInfo fi(Folder);
    // Only a download's own folder, never what a link points to.
    if (Folder.isEmpty() || fi.isSymLink() || !fi.isDir() || !fi.fileName().startsWith(QLatin1String("part-")))
        return false;
    if (!QDir(Folder).removeRecursively())
        return false;
    // The folder of all parts goes when it is empty (a download that claims a folder makes it again).
    QDir().rmdir(fi.path());
    return true;
}

QString TDownloadProcess::HeldPartFolder() const
{
    return FPartLock && FPartLock->IsHeld() ? FCommandLine->PartFolder() : QString();
}

QString TDownloadProcess::ClaimPartFolder()
{
    const QString folder = FCommandLine->PartFolder();
    if (folder.isEmpty())
        return QString();
    if (FPartLock && FPartLock->IsHeld())
        return QString();
    const QFileInfo fi(folder);
    if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
        return QStringLiteral("Unable to use the temporary folder \"%1\": it is not a folder of the program's own")
            .arg(folder);
    // Twice: another run may remove the empty folder of all parts just between its steps.
    if (!fi.isDir() && !QDir().mkpath(folder) && !QDir().mkpath(folder))
        return QStringLiteral("Unable to create the temporary folder \"%1\"").arg(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!FPartLock)
        FPartLock = std::make_unique<ProcessLocks::TFileLock>();
    if (FPartLock->TryLock(folder + QLatin1Char('/') + kLockName))
        return QString();
    if (FPartLock->HeldElsewhere())
        return QStringLiteral("The same video with the same choices is being downloaded by another download of the "
                              "program; this one can start once that one ends");
    return QStringLiteral("Unable to lock the temporary folder \"%1\"").arg(folder);
}

void TDownloadProcess::ReleasePartFolder(bool Discard)
{
    const QString folder = FCommandLine->PartFolder();
    if (folder.isEmpty())
        return;
    const bool held = FPartLock && FPartLock->IsHeld();
    if (held)
        FPartLock->Release();
    if (!Discard && (!QFileInfo(folder).isDir() || HoldsWork(folder) || HasKeptResult()))
        return;
    // A folder that another run has claimed meanwhile is that run's.
    ProcessLocks::TFileLock probe;
    if (!held && QFileInfo(folder).isDir() && !probe.TryLock(folder + QLatin1Char('/') + kLockName)
        && probe.HeldElsewhere())
        return;
    probe.Release();
    if (!RemovePartFolder(folder) && QFileInfo::exists(folder))
        LogException(QStringLiteral("TDownloadProcess.ClearTempFiles"), QStringLiteral("Cannot remove ") + folder);
}

void TDownloadProcess::StopAndDiscard()
{
    FKeptResult.clear();
    if (FPrestart != prNone || FProcess->IsActive() || (FState == tdsDownloading && FPostProcessing)) {
        FDiscardOnStop = true;
        Stop();
        // A run started ahead ends at once, without an end of its own.
        if (FPrestart == prNone && !FProcess->IsActive() && !FPostProcessing)
            ReleasePartFolder(std::exchange(FDiscardOnStop, false));
        return;
    }
    ReleasePartFolder(true);
}

bool TDownloadProcess::MovesKeptResult(int Overwrite)
{
    FDiscardOnStop = false;
    // A finished file that waits for room is moved, not fetched again.
    if (HasKeptResult() && QFileInfo::exists(FKeptResult)) {
        FOverwrite = Overwrite;
        MoveKeptResult();
        return true;
    }
    FKeptResult.clear();
    return false;
}

void TDownloadProcess::MoveKeptResult()
{
    if (!HasKeptResult())
        return;
    const QString kept = std::exchange(FKeptResult, QString());
    FSubProcessFailed = false;
    FFailReason.clear();
    FStoppedByUser = false;
    FState = tdsDownloading;
    if (DownloadUpdateUIState)
        DownloadUpdateUIState(usDownloading);
    if (!QFileInfo::exists(kept)) {
        FFailReason = QStringLiteral("the finished file \"%1\" is gone").arg(kept);
        FailChain();
        return;
    }
    FCommandLine->SetFinalTempFilePath(kept);
    FinishDownload(false);
}

void TDownloadProcess::EndWithoutResult(bool Discard)
{
    if (FCommandLine->PartFolder().isEmpty())
        ClearAllTempFiles();
    else
        ReleasePartFolder(Discard);
}

void TDownloadProcess::KeepResult()
{
    // The finished file is worth more than the room it takes: it waits in the chain's
    // folder, with everything that goes beside it, until there is room.
    FKeptResult = FCommandLine->FinalTempFilePath();
    ReleasePartFolder(false);
    FState = tdsFinished;
    const QString text = KeptText(QFileInfo(FKeptResult).path());
    Report(text, ltError);
    if (DownloadDone)
        DownloadDone(false, text);
    if (DownloadUpdateUIState && !(IsBatchMode && IsBatchMode()))
        DownloadUpdateUIState(usNormal);
    if (ChainEnded)
        ChainEnded();
}
