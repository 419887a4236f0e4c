// The download process's files: the engines' output logs, the temporary files, the result
// moved into the output folder, its side files and the chapter files.
#include "core/download/DownloadProcess.h"
#include "core/download/EncodingCommandline.h"
#include "core/engine/EngineOptions.h"
#include "core/download/CommandLineGenerator.h"
#include "core/video/JsonParser.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/OutputFile.h"
#include "core/video/WebVttCut.h"
#include "core/video/VttToStr.h"
#include "core/video/WebVttReader.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <exception>
#include <utility>

namespace {

// The password a child is given, or empty.
QString PasswordOf(const QStringList &Args)
{
    const qsizetype i = Args.indexOf(QStringLiteral("-p"));
    const qsizetype link = Args.indexOf(QStringLiteral("--"));
    if (i < 0 || i + 1 >= Args.size() || (link >= 0 && i > link))
        return QString();
    return Args.at(i + 1);
}

bool RemoveFile(const QString &Path, QString &ErrorMsg)
{
    QFile f(Path);
    if (f.remove())
        return true;
    ErrorMsg = QCoreApplication::translate("TDownloadProcessFiles", "Unable to delete \"%1\": %2").arg(Path, f.errorString());
    return false;
}


} // namespace

void TDownloadProcess::AddChapterConversions()
{
    const QString pattern = FCommandLine->ChapterConversion();
    const QString folder = FCommandLine->ChapterFolder();
    const QFileInfo info(folder);
    if (pattern.isEmpty() || folder.isEmpty() || !info.isDir() || info.isSymLink())
        return;
    const QStringList parts = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    if (parts.isEmpty())
        return;
    // Once only; the engine's parts move aside so that only the converted ones are published.
    const QString ext = FCommandLine->ChapterConversionExt();
    FCommandLine->SetChapterConversion(QString(), QString());
    const QString sources = folder + QStringLiteral("/engine");
    if (!QDir(folder).mkdir(QStringLiteral("engine")))
        return;
    int at = FCommandLine->CommandLineItemIndex() + 1;
    for (int i = 0; i < parts.size(); ++i) {
        const QString source = sources + QLatin1Char('/') + parts.at(i);
        if (!QFile::rename(QDir(folder).filePath(parts.at(i)), source))
            continue;
        const QString target = QDir(folder).filePath(QFileInfo(parts.at(i)).completeBaseName() + ext);
        TCommandLineItem step;
        step.Reset();
        step.Backend = bkffmpeg;
        step.Optional = true;
        step.Args = TEncodingCommandline::GenerateArgs(source, target, pattern, QString());
        step.InfoStr = tr("Converting chapter %1 of %2").arg(i + 1).arg(parts.size());
        FCommandLine->CommandLineItems().insert(at++, step);
    }
}

void TDownloadProcess::SaveBackendOutput()
{
    QStringList &output = FProcess->ConsoleOutput();
    if (!HasCurrentItem()) {
        output.clear();
        return;
    }
    const TCommandLineItem item = CurrentItem();
    QString kind;
    if (item.Backend == bkyoutubedl)
        kind = QStringLiteral("youtubedl");
    else if (item.Backend == bkffmpeg)
        kind = QStringLiteral("ffmpeg");
    QString folder = FBackendOutputFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Parallel downloads finish steps within the same second; the process id and a
    // running number keep every step's file apart (the window and the headless program
    // may write here at the same time).
    static int sequence = 0;
    const QString path = folder + kind + QLatin1Char('_') + TimestampName() + QLatin1Char('_')
                         + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_')
                         + QString::number(++sequence) + QStringLiteral(".txt");

    QStringList lines = output;
    output.clear();
    // The text shows no password (CommandText masks it).
    lines.prepend(FRunCmd);
    // Engines echo their arguments in verbose mode; the password must not reach the file.
    const QString password = PasswordOf(FRunArgs);
    for (QString &l : lines) {
        if (!password.isEmpty())
            l.replace(password, QStringLiteral("********"));
        // A proxy or link with credentials shows up in the engine's own debug lines.
        l = MaskSecrets(l);
    }

    QByteArray data("\xEF\xBB\xBF");
    for (const QString &l : std::as_const(lines)) {
        data += l.toUtf8();
        data += "\r\n";
    }
    const QString error = WriteWholeFile(path, data);
    if (!error.isEmpty())
        LogException(QStringLiteral("TDownloadProcess.SaveBackendOutput"),
                     tr("Unable to write \"%1\": %2").arg(path, error));
}

void TDownloadProcess::ClearTempFiles()
{
    for (const QString &path : std::as_const(FCommandLine->TempFilesToDelete())) {
        QString error;
        if (QFileInfo::exists(path)) {
            if (!RemoveFile(path, error))
                LogException(QStringLiteral("TDownloadProcess.ClearTempFiles"), error);
        } else if (QFileInfo::exists(path + QStringLiteral(".part"))) {
            if (!RemoveFile(path + QStringLiteral(".part"), error))
                LogException(QStringLiteral("TDownloadProcess.ClearTempFiles"), error);
        }
    }
    RemoveChapterFolder();
}

void TDownloadProcess::ClearAllTempFiles()
{
    ClearTempFiles();
    // The streams a learning run fetched are named by the engine.
    RemoveByNameBase(FCommandLine->TempNameBase());
    const QString last = FCommandLine->FinalTempFilePath();
    if (last.isEmpty())
        return;
    for (const QString &path : {last, last + QStringLiteral(".part")}) {
        QString error;
        if (QFileInfo::exists(path) && !RemoveFile(path, error))
            LogException(QStringLiteral("TDownloadProcess.ClearTempFiles"), error);
    }
}

TDownloadProcess::TMoveResult TDownloadProcess::CopyTempFileToFinalFilePath()
{
    if (DownloadState)
        DownloadState(tr("Copying temp file, please wait..."));
    const QString source = FCommandLine->FinalTempFilePath();
    if (source.isEmpty() || !QFileInfo::exists(source))
        return mrNothing;

    const QString target = FCommandLine->FinalOutputFilePath();
    // A move across disks needs the room of the whole file: without it the move is not
    // tried, and the file waits where it is.
    const QString targetFolder = QFileInfo(target).path();
    const qint64 size = QFileInfo(source).size();
    const qint64 free = FreeSpace(targetFolder);
    if (free >= 0 && free < size && !SameDisk(source, targetFolder)) {
        LogException(QStringLiteral("TDownloadProcess.CopyTempFileToFinalFilePath File Move"),
                     tr("Not moving \"%1\" to \"%2\": %3 bytes free, %4 needed").arg(source, target).arg(free).arg(size));
        return mrNoSpace;
    }
    const TPublishResult r = PublishFile(source, target, FOverwrite, FSerial);
    if (!r.Ok && r.NoSpace && QFileInfo::exists(source)) {
        LogException(QStringLiteral("TDownloadProcess.CopyTempFileToFinalFilePath File Move"),
                     tr("Unable to move \"%1\" to \"%2\": %3").arg(source, target, r.Reason));
        return mrNoSpace;
    }
    if (r.Ok) {
        FCommandLine->SetFinalOutputFilePath(r.FilePath);
        return mrMoved;
    }
    if (r.Kept) {
        // The file appeared while this one downloaded: skipping keeps it, as at the start.
        Report(tr("\"%1\" appeared during the download and was kept; the download is skipped").arg(target),
               ltWarning);
        return mrKept;
    }
    FFailReason = r.Reason;
    LogException(QStringLiteral("TDownloadProcess.CopyTempFileToFinalFilePath File Move"),
                 tr("Unable to move \"%1\" to \"%2\": %3").arg(source, target, FFailReason));
    Report(tr("Unable to save \"%1\": %2").arg(target, FFailReason), ltError);
    return mrFailed;
}

void TDownloadProcess::RemoveChapterFolder()
{
    const QString folder = FCommandLine->ChapterFolder();
    const QFileInfo fi(folder);
    // Only the chain's own folder in the temporary folder, never through a link.
    if (folder.isEmpty() || !fi.isDir() || fi.isSymLink())
        return;
    QDir(folder).removeRecursively();
}

void TDownloadProcess::PublishSideFiles()
{
    const QFileInfo result(FCommandLine->FinalOutputFilePath());
    const QString base = result.path() + QLatin1Char('/') + result.completeBaseName();
    for (const TCommandLine::TSideFile &side : std::as_const(FCommandLine->SideFiles())) {
        const QString target = base + side.Suffix;
        QString source = side.TempPath;
        if (!QFileInfo::exists(source) && QFileInfo::exists(side.VttPath)) {
            // A container that keeps WebVTT never needed the SubRip copy: make it now.
            source = side.TempPath + QStringLiteral(".side");
            try {
                TVttToStr(side.VttPath, source).Convert();
            } catch (const std::exception &e) {
                LogException(QStringLiteral("TDownloadProcess.PublishSideFiles"), e);
                QFile::remove(source);
                continue;
            }
        }
        if (!QFileInfo::exists(source))
            continue;
        const TPublishResult r = PublishFile(source, target, 0, FSerial);
        if (!r.Ok)
            Report(tr("Unable to save \"%1\": %2").arg(target, r.Reason), ltError);
    }

    const QString chapters = FCommandLine->ChapterFolder();
    const QFileInfo folderInfo(chapters);
    if (chapters.isEmpty() || !folderInfo.isDir() || folderInfo.isSymLink())
        return;
    const QStringList files = QDir(chapters).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    if (files.isEmpty())
        return;
    // The folder is named after the result, each file after its chapter, both through the
    // one name routine; the extension is the result's own.
    const QString folder = base;
    const QString problem = PrepareOutputFolder(folder);
    if (!problem.isEmpty()) {
        Report(tr("Unable to save the chapters in \"%1\": %2").arg(folder, problem), ltError);
        return;
    }
    const QString ext = QLatin1Char('.') + result.suffix();
    for (const QString &name : files) {
        const QString target = folder + QLatin1Char('/') + BuildFileName(QFileInfo(name).completeBaseName(), ext);
        const TPublishResult r = PublishFile(QDir(chapters).filePath(name), target, FOverwrite, FSerial);
        if (!r.Ok && !r.Kept)
            Report(tr("Unable to save \"%1\": %2").arg(target, r.Reason), ltError);
    }
    RemoveChapterFolder();
}

void TDownloadProcess::RemoveByNameBase(const QString &Base)
{
    if (Base.isEmpty())
        return;
    const QFileInfo base(Base);
    QDir folder(base.path());
    const QStringList names = folder.entryList({base.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        QString error;
        if (!RemoveFile(folder.filePath(name), error))
            LogException(QStringLiteral("TDownloadProcess.ClearTempFiles"), error);
    }
}
