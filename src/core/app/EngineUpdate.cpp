/*
 * Brings two downloader engines up to date, youtube-dl first and then yt-dlp. For each, the
 * installed program's version is compared with the published one; if they differ, the release is
 * downloaded beside the target, checked against its SHA-256 list, swapped in and run once as
 * proof. The core's abort flag is the shared state: it is cleared when an engine's check starts,
 * polled by the waits, and read afterwards to decide whether the chain goes on. Failures are
 * logged and end that engine's turn only, while an abort ends the chain. Either way the chain
 * closes the progress window and may open the project file given at start.
 */
#include "app/EngineUpdate.h"

#include "app/AppCore.h"
#include "constants/Update.h"
#include "parse/UpdateJson.h"
#include "process/YoutubedlVersionExtractor.h"
#include "threads/FileDownload.h"
#include "threads/UpdateJsonDownloaderThread.h"
#include "types/Settings.h"
#include "utils/Logger.h"
#include "utils/Wait.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <system_error>

struct TEngineUpdate::TEngine
{
    QString Name;           // as the log texts name it
    QString FileName;       // engine file in the app-data folder and asset name in the release
    // A pointer, because the path is read for the local version and overwritten once a new engine
    // has been installed and has answered.
    QString *EnginePath;    // the core's path of this engine
    TEngineUpdateSource Source;
    bool JsonSource;        // release document (tag from "html_url") instead of a plain version text
};

namespace {

// Goes through UTF-16 so that non-ASCII folder names do not depend on the local 8-bit encoding.
std::filesystem::path FsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Atomic replace of the target (same folder, same file system).
bool ReplaceFile(const QString &from, const QString &to, QString &error)
{
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, so the caller can
    // still clean up or roll back.
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (ec) {
        error = QString::fromStdString(ec.message());
        return false;
    }
    return true;
}

// Keeps the mode of the engine being replaced but makes sure its owner can read, write and run it:
// 0640 becomes 0740. Without an old engine the result is 0755.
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

} // namespace

TEngineUpdateSource TEngineUpdateSource::YoutubeDl(const TServiceSettings &Services)
{
    return {Services.YoutubeDlLatestUrl, Services.YoutubeDlDownloadUrl, Services.YoutubeDlChecksumUrl};
}

TEngineUpdateSource TEngineUpdateSource::YTDlp(const TServiceSettings &Services)
{
    return {Services.YtDlpLatestUrl, Services.YtDlpDownloadUrl, Services.YtDlpChecksumUrl};
}

TEngineUpdate::TEngineUpdate(TAppCore &Core, const TEngineUpdateSource &YoutubeDl, const TEngineUpdateSource &YTDlp)
    : FCore(Core), FYoutubeDl(YoutubeDl), FYTDlp(YTDlp)
{
}

// Fills the version into a link template. An empty template or version gives an empty string,
// which the callers treat as "no link". Because of the percent-encoding, a version such as "1/2"
// goes in as "1%2F2" and cannot add a path level.
QString TEngineUpdate::ExpandTemplate(const QString &Template, const QString &Version)
{
    if (Template.isEmpty() || Version.isEmpty())
        return QString();
    // The version comes from the publisher's answer; it may only fill its own path piece.
    QString result = Template;
    return result.replace(Constants::Update::VersionPlaceholder(), QString::fromLatin1(QUrl::toPercentEncoding(Version)));
}

// Finds the file's hash in text of the form "<64 hex digits>  <name>", as sha256sum writes it. The
// first line with the exact name and a valid hash wins; an empty result means there is no such
// line.
QString TEngineUpdate::ChecksumFor(const QString &SumsText, const QString &FileName)
{
    const QStringList lines = SumsText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        // The first space at index 64 means exactly 64 characters stand before it. Blank lines
        // give -1 and are skipped here too.
        if (space != 64)
            continue;
        const QString hex = line.left(64).toLower();
        QString name = line.mid(space).trimmed();
        if (name.startsWith(QLatin1Char('*'))) // binary-mode marker of sha256sum
            name.remove(0, 1);
        // The whole name must match, since release lists hold similar ones: "yt-dlp.exe" must not
        // supply the hash for "yt-dlp".
        if (name != FileName)
            continue;
        bool allHex = true;
        for (const QChar c : hex)
            allHex = allHex && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')));
        if (allHex)
            return hex;
    }
    return QString();
}

// Gives lower-case hex, the same form ChecksumFor returns, so the two compare as plain text. An
// unreadable file gives an empty string.
QString TEngineUpdate::FileSha256Hex(const QString &Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Keeps the last progress text readable for a moment. No abort flag is passed, so a cancel does
// not shorten it; a PauseMs of zero or less skips it.
void TEngineUpdate::Pause()
{
    if (PauseMs <= 0)
        return;
    QElapsedTimer timer;
    timer.start();
    WaitWhile([&] { return timer.elapsed() < PauseMs; }, PollIntervalMs);
}

// Runs the engine and returns the version it reports, or an empty string if none came. An
// abortable run waits without a time limit until the process ends or the user cancels. Otherwise
// the wait is limited by VerifyTimeoutMs and the abort flag is ignored, so Aborted stays false.
QString TEngineUpdate::RunVersion(const QString &EnginePath, bool Abortable, bool &Aborted)
{
    Aborted = false;
    TYoutubedlVersionExtractProcess process(EnginePath);
    process.Start();
    QElapsedTimer timer;
    timer.start();
    if (Abortable) {
        if (!WaitWhile([&] { return process.IsRunning(); }, PollIntervalMs, &FCore.AbortCurrentProgress)) {
            process.Stop();
            Aborted = true;
            return QString();
        }
    } else {
        WaitWhile([&] { return process.IsRunning() && timer.elapsed() < VerifyTimeoutMs; }, PollIntervalMs);
        // The wait ends when the process does or when time is up; a process still running means
        // the latter.
        if (process.IsRunning()) {
            process.Stop();
            return QString();
        }
    }
    if (process.VersionStr().isEmpty() && !process.ErrorMsg().isEmpty())
        Log(QStringLiteral("TYoutubedlVersionExtractProcess: ") + EnginePath + QStringLiteral(": ") + process.ErrorMsg(),
            QStringLiteral("Error"));
    return process.VersionStr();
}

// Takes the download through checksum, permissions, backup, swap and trial run, in that order, so
// the installed engine is untouched until everything before the swap has succeeded. True means the
// new engine is in place and the core's path points to it. False covers both failure and abort;
// the caller tells them apart by the abort flag.
bool TEngineUpdate::VerifyAndInstall(const TEngine &Engine, const QString &RemoteVersion, const QString &Downloaded)
{
    // Shared exit for failures up to the swap: logs the reason, deletes the download and yields
    // false for the caller to return.
    auto refuse = [&](const QString &why) {
        FCore.AddToLog(why, ltError);
        QFile::remove(Downloaded);
        return false;
    };

    // Only a file that matches the publisher's checksum list of the same release goes in.
    const QString sumsUrl = ExpandTemplate(Engine.Source.ChecksumUrl, RemoteVersion);
    if (sumsUrl.isEmpty())
        return refuse(QStringLiteral("No checksum list is set for %1; the update is not installed.").arg(Engine.Name));
    QString sums;
    {
        TUpdateJsonDownloadThread thread(sumsUrl);
        thread.Start();
        // An abort is not an error, so nothing is logged, but the download is still deleted.
        if (!WaitWhile([&] { return thread.IsRunning(); }, PollIntervalMs, &FCore.AbortCurrentProgress)) {
            thread.Stop();
            QFile::remove(Downloaded);
            return false;
        }
        sums = thread.JsonStr();
    }
    if (sums.isEmpty())
        return refuse(QStringLiteral("The checksum list of %1 %2 could not be downloaded; the update is not installed.")
                          .arg(Engine.Name, RemoteVersion));
    const QString expected = ChecksumFor(sums, Engine.FileName);
    if (expected.isEmpty())
        return refuse(QStringLiteral("The checksum list of %1 %2 has no entry for \"%3\"; the update is not installed.")
                          .arg(Engine.Name, RemoteVersion, Engine.FileName));
    const QString actual = FileSha256Hex(Downloaded);
    // A download that could not be read has an empty hash and is refused here as well, because
    // expected is known to be non-empty.
    if (actual != expected)
        return refuse(QStringLiteral("The downloaded %1 does not match its published SHA-256 checksum; the update is not installed.")
                          .arg(Engine.Name));

    const QString target = FCore.AppDataFolder + QLatin1Char('/') + Engine.FileName;
    const QString backup = target + QStringLiteral(".bak");
    // Must be read before the swap, since afterwards a file exists at the target in either case.
    const bool hadOld = QFileInfo::exists(target);
    // Set before the swap, so that the target is executable from the moment it appears.
    if (!QFile::setPermissions(Downloaded, ExecutablePermissions(target)))
        return refuse(QStringLiteral("The downloaded %1 could not be made executable; the update is not installed.").arg(Engine.Name));

    // The previous engine stays beside the new one until the new one has answered.
    QFile::remove(backup);
    // QFile::copy does not overwrite, so a leftover backup has to be gone by now. A copy rather
    // than a rename keeps the current engine at its place until the swap.
    if (hadOld && !QFile::copy(target, backup))
        return refuse(QStringLiteral("The current %1 could not be backed up; the update is not installed.").arg(Engine.Name));
    QString error;
    if (!ReplaceFile(Downloaded, target, error)) {
        // The failed rename left the old engine where it was, so its copy is not needed.
        QFile::remove(backup);
        return refuse(QStringLiteral("%1 could not be replaced (%2); the previous version stays.").arg(Engine.Name, error));
    }

    bool aborted = false;
    // Not abortable: the swap is done, and it must be either confirmed or undone before returning.
    const QString newVersion = RunVersion(target, false, aborted);
    if (newVersion.isEmpty()) {
        // Renaming the backup over the target undoes the swap and uses up the backup in one step.
        // If that fails, the backup is left on disk and its path is logged.
        if (hadOld && ReplaceFile(backup, target, error)) {
            FCore.AddToLog(QStringLiteral("The new %1 does not answer \"--version\"; the previous version was put back.")
                               .arg(Engine.Name),
                           ltError);
        } else if (hadOld) {
            FCore.AddToLog(QStringLiteral("The new %1 does not answer \"--version\" and the previous version could not be "
                                          "put back (%2); it is kept as \"%3\".")
                               .arg(Engine.Name, error, backup),
                           ltError);
        } else {
            QFile::remove(target);
            FCore.AddToLog(QStringLiteral("The new %1 does not answer \"--version\"; it was removed.").arg(Engine.Name), ltError);
        }
        return false;
    }
    // Only now, after the new engine has answered, is the way back given up. The core's path then
    // moves to the app-data copy, even if the engine used so far lay elsewhere.
    QFile::remove(backup);
    *Engine.EnginePath = target;
    return true;
}

// Runs one engine's whole check. Finished covers "up to date", "updated" and logged failures
// alike; Aborted means the user cancelled.
TEngineUpdate::TOutcome TEngineUpdate::CheckEngine(const TEngine &Engine, bool AbortEnabled)
{
    const QString &name = Engine.Name;
    // A cancel left over from an earlier operation would otherwise end the first wait at once.
    FCore.AbortCurrentProgress = false;
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QStringLiteral("Checking %1 update").arg(name), AbortEnabled, true);

    // Local version.
    bool aborted = false;
    const QString localVersion = RunVersion(*Engine.EnginePath, true, aborted).trimmed().toLower();
    if (aborted)
        return TOutcome::Aborted;
    FCore.AddToLog(QStringLiteral("Local %1 version: ").arg(name) + localVersion, ltInfo);

    // Remote version.
    QString remoteVersion;
    {
        TUpdateJsonDownloadThread thread(Engine.Source.LatestUrl);
        thread.Start();
        if (!WaitWhile([&] { return thread.IsRunning(); }, PollIntervalMs, &FCore.AbortCurrentProgress)) {
            thread.Stop();
            return TOutcome::Aborted;
        }
        // A trailing line break of a plain version text is not part of the version.
        remoteVersion = Engine.JsonSource ? thread.YTDlpVersion() : TUpdateJsonParser::TrimBlanks(thread.JsonStr());
    }
    FCore.AddToLog(QStringLiteral("Remote %1 version: ").arg(name) + remoteVersion, ltInfo);

    // Without both versions there is nothing to compare, so nothing is downloaded.
    if (remoteVersion.isEmpty() || localVersion.isEmpty()) {
        FCore.AddToLog(QStringLiteral("Version info extracted is invalid."), ltError);
        return TOutcome::Finished;
    }
    // Compares for equality, not order: with "2024.08.06" installed and "2024.07.01" published,
    // the published one is still fetched.
    if (remoteVersion == localVersion) {
        FCore.AddToLog(QStringLiteral("%1 is up to date").arg(name), ltInfo);
        view->SetProgressText(QStringLiteral("%1 is up to date.").arg(name));
        ProcessPendingEvents();
        Pause();
        return TOutcome::Finished;
    }

    FCore.AddToLog(QStringLiteral("Downloading latest %1 version").arg(name), ltInfo);
    const QString downloadUrl = ExpandTemplate(Engine.Source.DownloadUrl, remoteVersion);
    if (downloadUrl.isEmpty()) {
        FCore.AddToLog(QStringLiteral("Download link extracted is invalid."), ltError);
        return TOutcome::Finished;
    }
    if (Engine.JsonSource)
        FCore.AddToLog(QStringLiteral("Downloading link is ") + downloadUrl, ltInfo);
    // With an empty folder the paths below would start at the root, as in "/yt-dlp.tmp".
    if (FCore.AppDataFolder.isEmpty()) {
        FCore.AddToLog(QStringLiteral("The application data folder is not known; %1 is not updated.").arg(name), ltError);
        return TOutcome::Finished;
    }

    view->SetProgressText(QStringLiteral("Downloading the update..."));
    // The window was opened with a marquee because the version checks have no measurable progress;
    // the download has a percentage.
    view->SetProgressBarStyle(false);
    view->SetProgressBar(0, 100);
    // Placed beside the target because the later rename cannot cross file systems.
    const QString tempFile = FCore.AppDataFolder + QLatin1Char('/') + Engine.FileName + QStringLiteral(".tmp");
    QFile::remove(tempFile);
    QString downloadError;
    {
        TFileDownloadThread thread(downloadUrl, tempFile);
        thread.Start();
        // The wait condition also moves the bar, so the view is called from this thread and not
        // from the download thread.
        const bool finished = WaitWhile(
            [&] {
                view->SetProgressBar(thread.Percentage(), 100);
                return thread.IsRunning();
            },
            PollIntervalMs, &FCore.AbortCurrentProgress);
        if (!finished) {
            thread.Stop();
            return TOutcome::Aborted; // the thread ends before it is freed; a partial file is never kept
        }
        downloadError = thread.ErrorMsg();
    }
    if (!downloadError.isEmpty()) {
        FCore.AddToLog(downloadError, ltError);
        return TOutcome::Finished;
    }
    // A cancel during the trial run does not stop it. If the engine answers, the update stands,
    // but the flag stays set and still ends the chain in CheckYoutubeDlUpdate.
    if (!VerifyAndInstall(Engine, remoteVersion, tempFile))
        return FCore.AbortCurrentProgress ? TOutcome::Aborted : TOutcome::Finished;

    const QString done = QStringLiteral("%1 is updated to latest version.").arg(name);
    view->SetProgressText(done);
    FCore.AddToLog(done, ltInfo);
    ProcessPendingEvents();
    Pause();
    return TOutcome::Finished;
}

// Common end of the chain. The progress window closes before the callbacks run; both callbacks are
// optional, and the project opens only if a path was given.
void TEngineUpdate::EndChain(bool OpenProject)
{
    FCore.View()->ShowProgressWindow(false);
    if (OnBringToFront)
        OnBringToFront();
    if (OpenProject && !FCore.ParamProjectFilePath.isEmpty() && OnOpenProjectFile)
        OnOpenProjectFile(FCore.ParamProjectFilePath);
}

// Starts the chain. A failed or throwing youtube-dl check is logged and yt-dlp still gets its
// turn; only a cancel skips it, and the project is opened even then.
void TEngineUpdate::CheckYoutubeDlUpdate(bool AbortEnabled)
{
    const TEngine engine{QStringLiteral("youtube-dl"), QStringLiteral("youtube-dl"), &FCore.YoutubeDlPath, FYoutubeDl,
                         false};
    try {
        CheckEngine(engine, AbortEnabled);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TMainForm.CheckYoutubeDlUpdate"), e);
    }
    if (FCore.AbortCurrentProgress) {
        EndChain(true);
        return;
    }
    CheckYTDlpUpdate(AbortEnabled);
}

// Last link of the chain, so it reaches EndChain after success, failure or cancel. Only an
// exception keeps the project from opening; a logged failure, such as a wrong checksum, does not.
void TEngineUpdate::CheckYTDlpUpdate(bool AbortEnabled)
{
    const TEngine engine{QStringLiteral("yt-dlp"), QStringLiteral("yt-dlp"), &FCore.YTDlpPath, FYTDlp, true};
    bool failed = false;
    try {
        CheckEngine(engine, AbortEnabled);
    } catch (const std::exception &e) {
        failed = true;
        LogException(QStringLiteral("TMainForm.CheckYTDlpUpdate"), e);
    }
    Pause();
    EndChain(!failed);
}
