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

struct TEngineUpdate::TEngine
{
    TManagedEngine Kind;
    QString Name;           // as the log texts name it
    QString FileName;       // engine file in the app-data folder
    QString AssetName;      // the release's file: what is downloaded and named in the checksum list
    QString LocalPath;      // the engine asked for its version
    QString *CorePath;      // the core's path of this engine, set to the new file (may be null)
    TEngineUpdateSource Source;
    bool JsonSource;        // release document (tag from "html_url") instead of a plain version text
    bool Zipped;            // the asset is a zip archive holding FileName
};

namespace {

std::filesystem::path FsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Atomic replace of the target (same folder, same file system).
bool ReplaceFile(const QString &from, const QString &to, QString &error)
{
    std::error_code ec;
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (ec) {
        error = QString::fromStdString(ec.message());
        return false;
    }
    return true;
}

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
        error = QStringLiteral("the archive cannot be opened (%1)").arg(QString::fromUtf8(Zip().error_strerror(&ze)));
        Zip().error_fini(&ze);
        return false;
    }
    const auto closeArchive = qScopeGuard([za] { Zip().discard(za); });
    zip_int64_t found = -1;
    zip_uint64_t size = 0;
    const zip_int64_t count = Zip().get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        Zip().stat_init(&st);
        if (Zip().stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            error = QStringLiteral("an entry of the archive cannot be read");
            return false;
        }
        const QString name = QString::fromUtf8(st.name);
        if (!TEximWorker::IsSafeEntryName(name)) {
            error = QStringLiteral("the archive holds an unsafe entry \"%1\"").arg(name);
            return false;
        }
        if (name == entry) {
            found = i;
            size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        }
    }
    if (found < 0) {
        error = QStringLiteral("the archive holds no \"%1\"").arg(entry);
        return false;
    }
    if (size > MaxUnpackedSize) {
        error = QStringLiteral("\"%1\" in the archive is too large").arg(entry);
        return false;
    }
    zip_file_t *zf = Zip().fopen_index(za, zip_uint64_t(found), 0);
    if (!zf) {
        error = QStringLiteral("\"%1\" cannot be unpacked").arg(entry);
        return false;
    }
    const auto closeEntry = qScopeGuard([zf] { Zip().fclose(zf); });
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = out.errorString();
        return false;
    }
    char buf[65536];
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = Zip().fread(zf, buf, sizeof buf);
        if (n == 0)
            break;
        if (n > 0)
            written += zip_uint64_t(n);
        // The size in the directory may lie; what is actually unpacked counts.
        if (n < 0 || out.write(buf, n) != n || written > MaxUnpackedSize) {
            error = QStringLiteral("\"%1\" cannot be unpacked").arg(entry);
            out.close();
            QFile::remove(target);
            return false;
        }
    }
    out.close();
    return true;
}

} // namespace

TEngineUpdateSource TEngineUpdateSource::YoutubeDl(const TServiceSettings &Services)
{
    return {Services.YoutubeDlLatestUrl, Services.YoutubeDlDownloadUrl, Services.YoutubeDlChecksumUrl};
}

TEngineUpdateSource TEngineUpdateSource::YTDlp(const TServiceSettings &Services, int Channel)
{
    if (Channel == 1)
        return {Services.YtDlpNightlyLatestUrl, Services.YtDlpNightlyDownloadUrl, Services.YtDlpNightlyChecksumUrl};
    return {Services.YtDlpLatestUrl, Services.YtDlpDownloadUrl, Services.YtDlpChecksumUrl};
}

TEngineUpdateSource TEngineUpdateSource::JsRuntime(const TServiceSettings &Services)
{
    const QString arch = TEngineUpdate::MachineArch();
    auto fill = [&](QString text) { return text.replace(QStringLiteral("%ARCH%"), arch); };
    return {Services.JsRuntimeLatestUrl, fill(Services.JsRuntimeDownloadUrl), fill(Services.JsRuntimeChecksumUrl)};
}

TEngineUpdate::TEngineUpdate(TAppCore &Core, const TEngineUpdateSource &YoutubeDl, const TEngineUpdateSource &YTDlp)
    : FCore(Core), FYoutubeDl(YoutubeDl), FYTDlp(YTDlp)
{
}

TEngineUpdate::TEngineUpdate(TAppCore &Core) : FCore(Core)
{
    if (!Core.SettingsManager)
        return; // nothing configured: every source stays off
    const TSettings &settings = Core.SettingsManager->Settings();
    FYoutubeDl = TEngineUpdateSource::YoutubeDl(settings.Services);
    FYTDlp = TEngineUpdateSource::YTDlp(settings.Services, settings.EngineChannel);
    FJsRuntime = TEngineUpdateSource::JsRuntime(settings.Services);
}

QString TEngineUpdate::MachineArch()
{
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("arm64"))
        return QStringLiteral("aarch64");
    return arch;
}

QString TEngineUpdate::JsRuntimeVersion(const QString &VersionLine)
{
    return ::JsRuntimeVersion(VersionLine);
}

QString TEngineUpdate::BackupOf(const QString &EnginePath)
{
    return EnginePath.isEmpty() ? QString() : EnginePath + QStringLiteral(".bak");
}

bool TEngineUpdate::HasBackup(const QString &EnginePath)
{
    return !EnginePath.isEmpty() && QFileInfo(BackupOf(EnginePath)).isFile();
}

TEngineUpdate::TEngine TEngineUpdate::Engine(TManagedEngine Kind) const
{
    switch (Kind) {
    case TManagedEngine::YoutubeDl:
        return {Kind, QStringLiteral("youtube-dl"), QStringLiteral("youtube-dl"), QStringLiteral("youtube-dl"),
                FCore.YoutubeDlPath, &FCore.YoutubeDlPath, FYoutubeDl, false, false};
    case TManagedEngine::YTDlp:
        return {Kind, QStringLiteral("yt-dlp"), QStringLiteral("yt-dlp"), QStringLiteral("yt-dlp"), FCore.YTDlpPath,
                &FCore.YTDlpPath, FYTDlp, true, false};
    case TManagedEngine::JsRuntime:
        break;
    }
    // The asset's name is the last piece of its address ("deno-x86_64-unknown-linux-gnu.zip").
    const QString asset = FJsRuntime.DownloadUrl.section(QLatin1Char('/'), -1);
    return {Kind, QStringLiteral("deno"), QStringLiteral("deno"), asset, FCore.OwnJsRuntimePath(), nullptr,
            FJsRuntime, true, true};
}

QString TEngineUpdate::ExpandTemplate(const QString &Template, const QString &Version)
{
    if (Template.isEmpty() || Version.isEmpty())
        return QString();
    // The version comes from the publisher's answer; it may only fill its own path piece.
    QString result = Template;
    return result.replace(Constants::Update::VersionPlaceholder(), QString::fromLatin1(QUrl::toPercentEncoding(Version)));
}

QString TEngineUpdate::ChecksumFor(const QString &SumsText, const QString &FileName)
{
    const QStringList lines = SumsText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space != 64)
            continue;
        const QString hex = line.left(64).toLower();
        QString name = line.mid(space).trimmed();
        if (name.startsWith(QLatin1Char('*'))) // binary-mode marker of sha256sum
            name.remove(0, 1);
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

TTask<void> TEngineUpdate::Pause()
{
    // After an abort nobody reads the progress window any more.
    if (PauseMs <= 0 || FCore.AbortCurrentProgress)
        co_return;
    co_await TPause(PauseMs, &FCore.AbortCurrentProgress);
}

TTask<TEngineUpdate::TVersionAnswer> TEngineUpdate::RunVersion(QString EnginePath, bool Abortable)
{
    TVersionAnswer answer;
    TYoutubedlVersionExtractProcess process(EnginePath);
    process.Start();
    QElapsedTimer timer;
    timer.start();
    if (Abortable) {
        if (!co_await TWaitWhile([&] { return process.IsRunning(); }, &FCore.AbortCurrentProgress, PollIntervalMs)) {
            process.Stop();
            answer.Aborted = true;
            co_return answer;
        }
    } else {
        const int timeoutMs = VerifyTimeoutMs;
        co_await TWaitWhile([&] { return process.IsRunning() && timer.elapsed() < timeoutMs; }, nullptr, PollIntervalMs);
        if (process.IsRunning()) {
            process.Stop();
            co_return answer;
        }
    }
    if (process.VersionStr().isEmpty() && !process.ErrorMsg().isEmpty())
        Log(QStringLiteral("TYoutubedlVersionExtractProcess: ") + EnginePath + QStringLiteral(": ") + process.ErrorMsg(),
            QStringLiteral("Error"));
    answer.Version = process.VersionStr();
    co_return answer;
}

TTask<TEngineUpdate::TVersionAnswer> TEngineUpdate::LocalVersion(TEngine Engine, QString Path, bool Abortable)
{
    if (Engine.Kind == TManagedEngine::JsRuntime) {
        // No runtime of our own yet is not an error: it is what gets installed.
        if (!QFileInfo::exists(Path))
            co_return TVersionAnswer();
        TVersionAnswer answer = co_await RunVersion(Path, Abortable);
        answer.Version = JsRuntimeVersion(answer.Version);
        co_return answer;
    }
    TVersionAnswer answer = co_await RunVersion(Path, Abortable);
    answer.Version = answer.Version.trimmed().toLower();
    co_return answer;
}

void TEngineUpdate::NoteInstalled(const TEngine &Engine, const QString &Version)
{
    if (Engine.Kind == TManagedEngine::YTDlp)
        FCore.NoteYtDlpVersion(Version);
    else if (Engine.Kind == TManagedEngine::JsRuntime)
        FCore.ResolveJsRuntime();
}

TTask<bool> TEngineUpdate::VerifyAndInstall(TEngine Engine, QString RemoteTag, QString Downloaded)
{
    const QString target = FCore.AppDataFolder + QLatin1Char('/') + Engine.FileName;
    const QString unpacked = target + QStringLiteral(".tmp");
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
        co_return refuse(QStringLiteral("No checksum list is set for %1; the update is not installed.").arg(Engine.Name));
    // A task dropped half-way leaves no download behind.
    auto removeDownloaded = qScopeGuard([&Downloaded] { QFile::remove(Downloaded); });
    QString sums;
    {
        TUpdateJsonDownloadThread thread(sumsUrl);
        // Also when the task is dropped: the transfer ends at once instead of being waited for.
        const auto stop = qScopeGuard([&thread] { thread.Stop(); });
        thread.Start();
        if (!co_await TWaitWhile([&] { return thread.IsRunning(); }, &FCore.AbortCurrentProgress, PollIntervalMs))
            co_return false; // the download goes with removeDownloaded
        sums = thread.JsonStr();
    }
    removeDownloaded.dismiss();
    if (sums.isEmpty())
        co_return refuse(QStringLiteral("The checksum list of %1 %2 could not be downloaded; the update is not installed.")
                          .arg(Engine.Name, RemoteTag));
    const QString expected = ChecksumFor(sums, Engine.AssetName);
    if (expected.isEmpty())
        co_return refuse(QStringLiteral("The checksum list of %1 %2 has no entry for \"%3\"; the update is not installed.")
                          .arg(Engine.Name, RemoteTag, Engine.AssetName));
    const QString actual = FileSha256Hex(Downloaded);
    if (actual != expected)
        co_return refuse(QStringLiteral("The downloaded %1 does not match its published SHA-256 checksum; the update is not installed.")
                          .arg(Engine.Name));

    QString candidate = Downloaded;
    if (Engine.Zipped) {
        QString why;
        if (!UnpackEntry(Downloaded, Engine.FileName, unpacked, why))
            co_return refuse(QStringLiteral("The downloaded %1 could not be unpacked: %2; the update is not installed.")
                              .arg(Engine.Name, why));
        QFile::remove(Downloaded);
        candidate = unpacked;
    }

    const QString backup = BackupOf(target);
    // The engine in place while the new one proves itself; it becomes the backup.
    const QString previous = target + QStringLiteral(".old");
    const bool hadOld = QFileInfo::exists(target);
    if (!QFile::setPermissions(candidate, ExecutablePermissions(target)))
        co_return refuse(QStringLiteral("The downloaded %1 could not be made executable; the update is not installed.").arg(Engine.Name));

    QFile::remove(previous);
    if (hadOld && !QFile::copy(target, previous)) {
        QFile::remove(candidate);
        co_return refuse(QStringLiteral("The current %1 could not be backed up; the update is not installed.").arg(Engine.Name));
    }
    QString error;
    if (!ReplaceFile(candidate, target, error)) {
        QFile::remove(previous);
        QFile::remove(candidate);
        co_return refuse(QStringLiteral("%1 could not be replaced (%2); the previous version stays.").arg(Engine.Name, error));
    }

    // The new engine is in place but not yet proven: a task dropped while it answers puts
    // the previous one back, as a failed answer does.
    auto putBack = qScopeGuard([&] {
        QString ignored;
        if (hadOld)
            ReplaceFile(previous, target, ignored);
        else
            QFile::remove(target);
    });
    const QString newVersion = (co_await RunVersion(target, false)).Version;
    putBack.dismiss();
    if (newVersion.isEmpty()) {
        if (hadOld && ReplaceFile(previous, target, error)) {
            FCore.AddToLog(QStringLiteral("The new %1 does not answer \"--version\"; the previous version was put back.")
                               .arg(Engine.Name),
                           ltError);
        } else if (hadOld) {
            FCore.AddToLog(QStringLiteral("The new %1 does not answer \"--version\" and the previous version could not be "
                                          "put back (%2); it is kept as \"%3\".")
                               .arg(Engine.Name, error, previous),
                           ltError);
        } else {
            QFile::remove(target);
            FCore.AddToLog(QStringLiteral("The new %1 does not answer \"--version\"; it was removed.").arg(Engine.Name), ltError);
        }
        co_return false;
    }
    // The engine that was replaced is the one backup now; a roll back is over.
    if (hadOld && !ReplaceFile(previous, backup, error))
        QFile::remove(previous);
    QFile::remove(target + QStringLiteral(".rolledback"));
    if (Engine.CorePath)
        *Engine.CorePath = target;
    NoteInstalled(Engine, Engine.Kind == TManagedEngine::JsRuntime ? JsRuntimeVersion(newVersion)
                                                                   : newVersion.trimmed().toLower());
    co_return true;
}

TTask<TEngineUpdate::TOutcome> TEngineUpdate::CheckEngine(TEngine Engine, bool AbortEnabled)
{
    const QString name = Engine.Name;
    // Nothing to ask and nothing to fix: said plainly, not as a failure.
    if (Engine.Source.LatestUrl.trimmed().isEmpty() || Engine.Source.DownloadUrl.trimmed().isEmpty()) {
        FCore.AddToLog(QStringLiteral("%1 has no update address in the settings; it is not checked.").arg(name), ltInfo);
        co_return TOutcome::Finished;
    }
    const bool installed = Engine.Kind == TManagedEngine::JsRuntime || QFileInfo(Engine.LocalPath).isFile();
    if (!installed && !IsEngineInUse(Engine.Kind)) {
        FCore.AddToLog(QStringLiteral("%1 is not installed and not the engine in use; it is not updated.").arg(name), ltInfo);
        co_return TOutcome::Finished;
    }
    FCore.AbortCurrentProgress = false;
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QStringLiteral("Checking %1 update").arg(name), AbortEnabled, true);

    // Local version; the engine in use that is missing is installed.
    TVersionAnswer local;
    if (installed)
        local = co_await LocalVersion(Engine, Engine.LocalPath, true);
    if (local.Aborted)
        co_return TOutcome::Aborted;
    const QString localVersion = local.Version;
    FCore.AddToLog(QStringLiteral("Local %1 version: ").arg(name) + localVersion, ltInfo);
    if (Engine.Kind == TManagedEngine::YTDlp)
        FCore.NoteYtDlpVersion(localVersion);

    // The user's word holds over the automatic check: a pinned or rolled-back engine stays.
    if (Automatic && Engine.Kind != TManagedEngine::JsRuntime && !localVersion.isEmpty()) {
        const bool keep = FCore.SettingsManager && FCore.SettingsManager->Settings().KeepEngineVersion;
        const QString target = FCore.AppDataFolder + QLatin1Char('/') + Engine.FileName;
        if (keep) {
            FCore.AddToLog(QStringLiteral("%1 is kept at version %2 (\"Keep this version\" is on in the settings).")
                               .arg(name, localVersion),
                           ltInfo);
            co_return TOutcome::Finished;
        }
        if (!FCore.AppDataFolder.isEmpty() && QFileInfo::exists(target + QStringLiteral(".rolledback"))) {
            FCore.AddToLog(QStringLiteral("%1 was rolled back to version %2; it stays until you start an update.")
                               .arg(name, localVersion),
                           ltInfo);
            co_return TOutcome::Finished;
        }
    }

    // Remote version.
    QString remoteTag;
    {
        TUpdateJsonDownloadThread thread(Engine.Source.LatestUrl);
        // Also when the task is dropped: the transfer ends at once instead of being waited for.
        const auto stop = qScopeGuard([&thread] { thread.Stop(); });
        thread.Start();
        if (!co_await TWaitWhile([&] { return thread.IsRunning(); }, &FCore.AbortCurrentProgress, PollIntervalMs))
            co_return TOutcome::Aborted;
        // A trailing line break of a plain version text is not part of the version.
        remoteTag = Engine.JsonSource ? thread.YTDlpVersion() : TUpdateJsonParser::TrimBlanks(thread.JsonStr());
    }
    // The runtime's tags carry a "v" that its own answer does not.
    const QString remoteVersion = Engine.Kind == TManagedEngine::JsRuntime && remoteTag.startsWith(QLatin1Char('v'))
                                      ? remoteTag.mid(1)
                                      : remoteTag;
    FCore.AddToLog(QStringLiteral("Remote %1 version: ").arg(name) + remoteVersion, ltInfo);

    const bool missingIsFine = Engine.Kind == TManagedEngine::JsRuntime || !installed;
    if (remoteVersion.isEmpty() || (localVersion.isEmpty() && !missingIsFine)) {
        FCore.AddToLog(QStringLiteral("Version info extracted is invalid."), ltError);
        co_return TOutcome::Failed;
    }
    if (remoteVersion == localVersion) {
        FCore.AddToLog(QStringLiteral("%1 is up to date").arg(name), ltInfo);
        view->SetProgressText(QStringLiteral("%1 is up to date.").arg(name));
        co_await Pause();
        co_return TOutcome::Finished;
    }

    FCore.AddToLog(QStringLiteral("Downloading latest %1 version").arg(name), ltInfo);
    const QString downloadUrl = ExpandTemplate(Engine.Source.DownloadUrl, remoteTag);
    if (downloadUrl.isEmpty()) {
        FCore.AddToLog(QStringLiteral("Download link extracted is invalid."), ltError);
        co_return TOutcome::Failed;
    }
    if (Engine.JsonSource)
        FCore.AddToLog(QStringLiteral("Downloading link is ") + downloadUrl, ltInfo);
    if (FCore.AppDataFolder.isEmpty()) {
        FCore.AddToLog(QStringLiteral("The application data folder is not known; %1 is not updated.").arg(name), ltError);
        co_return TOutcome::Failed;
    }

    view->SetProgressText(QStringLiteral("Downloading the update..."));
    view->SetProgressBarStyle(false);
    view->SetProgressBar(0, 100);
    const QString tempFile = FCore.AppDataFolder + QLatin1Char('/') + Engine.FileName
                             + (Engine.Zipped ? QStringLiteral(".zip.tmp") : QStringLiteral(".tmp"));
    QFile::remove(tempFile);
    QString downloadError;
    {
        TFileDownloadThread thread(downloadUrl, tempFile);
        // Also when the task is dropped: the transfer ends at once instead of being waited for.
        const auto stop = qScopeGuard([&thread] { thread.Stop(); });
        thread.Start();
        const bool finished = co_await TWaitWhile(
            [&] {
                view->SetProgressBar(thread.Percentage(), 100);
                return thread.IsRunning();
            },
            &FCore.AbortCurrentProgress, PollIntervalMs);
        if (!finished)
            co_return TOutcome::Aborted; // the thread ends before it is freed; a partial file is never kept
        downloadError = thread.ErrorMsg();
    }
    if (!downloadError.isEmpty()) {
        QFile::remove(tempFile);
        FCore.AddToLog(downloadError, ltError);
        co_return TOutcome::Failed;
    }
    if (!co_await VerifyAndInstall(Engine, remoteTag, tempFile))
        co_return FCore.AbortCurrentProgress ? TOutcome::Aborted : TOutcome::Failed;

    const QString done = QStringLiteral("%1 is updated to latest version.").arg(name);
    view->SetProgressText(done);
    FCore.AddToLog(done, ltInfo);
    co_await Pause();
    co_return TOutcome::Finished;
}

bool TEngineUpdate::IsEngineInUse(TManagedEngine Kind) const
{
    const bool youtubeDl = FCore.SettingsManager && FCore.SettingsManager->Settings().UseYoutubeDl;
    return Kind == TManagedEngine::JsRuntime || (Kind == TManagedEngine::YoutubeDl) == youtubeDl;
}

bool TEngineUpdate::HasSource(const TSettings &Settings, TManagedEngine Kind)
{
    TEngineUpdateSource source;
    switch (Kind) {
    case TManagedEngine::YoutubeDl: source = TEngineUpdateSource::YoutubeDl(Settings.Services); break;
    case TManagedEngine::YTDlp: source = TEngineUpdateSource::YTDlp(Settings.Services, Settings.EngineChannel); break;
    case TManagedEngine::JsRuntime: source = TEngineUpdateSource::JsRuntime(Settings.Services); break;
    }
    return !source.LatestUrl.trimmed().isEmpty() && !source.DownloadUrl.trimmed().isEmpty();
}

bool TEngineUpdate::HasAnySource(const TSettings &Settings)
{
    return HasSource(Settings, TManagedEngine::YoutubeDl) || HasSource(Settings, TManagedEngine::YTDlp)
           || HasSource(Settings, TManagedEngine::JsRuntime);
}

QString TEngineUpdate::NoSourceText(TManagedEngine Kind)
{
    switch (Kind) {
    case TManagedEngine::YoutubeDl:
        return QStringLiteral("No update address is configured for youtube-dl (YoutubeDlLatestUrl in settings.ini)");
    case TManagedEngine::YTDlp:
        return QStringLiteral("No update address is configured for yt-dlp (YtDlpLatestUrl in settings.ini)");
    case TManagedEngine::JsRuntime:
        break;
    }
    return QStringLiteral("No update address is configured for deno (JsRuntimeLatestUrl in settings.ini)");
}

TTask<TEngineUpdate::TOutcome> TEngineUpdate::CheckJsRuntime(bool AbortEnabled)
{
    if (FJsRuntime.LatestUrl.isEmpty()) {
        FCore.ResolveJsRuntime();
        co_return TOutcome::Finished; // the runtime's source is switched off
    }
    const TEngine engine = Engine(TManagedEngine::JsRuntime);
    if (!QFileInfo::exists(engine.LocalPath)) {
        // A recent runtime of the system serves as it is; nothing is downloaded.
        const QString system = QStandardPaths::findExecutable(QStringLiteral("deno"));
        if (!system.isEmpty()) {
            FCore.AbortCurrentProgress = false;
            FCore.View()->ShowProgressWindow(true, QStringLiteral("Checking deno update"), AbortEnabled, true);
            const TVersionAnswer answer = co_await RunVersion(system, true);
            if (answer.Aborted)
                co_return TOutcome::Aborted;
            const QString version = JsRuntimeVersion(answer.Version);
            if (!version.isEmpty() && CompareVersions(version, MinimumJsRuntimeVersion()) >= 0) {
                FCore.AddToLog(QStringLiteral("The JavaScript runtime of the system is used: deno %1 (%2)").arg(version, system),
                               ltInfo);
                FCore.ResolveJsRuntime();
                co_return TOutcome::Finished;
            }
            FCore.AddToLog(version.isEmpty()
                               ? QStringLiteral("The system's deno (%1) does not answer \"--version\"; the program "
                                                "installs its own.")
                                     .arg(system)
                               : QStringLiteral("The system's deno %1 is older than %2; the program installs its own.")
                                     .arg(version, MinimumJsRuntimeVersion()),
                           ltWarning);
        }
    }
    const TOutcome outcome = co_await CheckEngine(engine, AbortEnabled);
    FCore.ResolveJsRuntime();
    co_return outcome;
}

TTask<bool> TEngineUpdate::UpdateOne(TManagedEngine Kind)
{
    const TAppCore::TBusy busy(FCore);
    TOutcome outcome = TOutcome::Failed;
    try {
        if (Kind == TManagedEngine::JsRuntime)
            outcome = co_await CheckJsRuntime(false);
        else
            outcome = co_await CheckEngine(Engine(Kind), false);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TEngineUpdate.UpdateOne"), e);
    }
    FCore.View()->ShowProgressWindow(false);
    co_return outcome == TOutcome::Finished;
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
        FCore.AddToLog(QStringLiteral("No previous version of %1 is kept; there is nothing to roll back.").arg(engine.Name),
                       ltError);
        co_return false;
    }
    const QString current = (co_await LocalVersion(engine, target, false)).Version;
    const QString previous = (co_await LocalVersion(engine, backup, false)).Version;
    if (previous.isEmpty()) {
        FCore.AddToLog(QStringLiteral("The kept previous version of %1 does not answer \"--version\"; nothing was changed.")
                           .arg(engine.Name),
                       ltError);
        co_return false;
    }
    QString error;
    if (!ReplaceFile(backup, target, error)) {
        FCore.AddToLog(QStringLiteral("%1 could not be rolled back (%2); nothing was changed.").arg(engine.Name, error), ltError);
        co_return false;
    }
    // Automatic updates leave the restored engine alone until the user starts one.
    if (Kind != TManagedEngine::JsRuntime) {
        QFile marker(target + QStringLiteral(".rolledback"));
        if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
            marker.write(current.toUtf8() + '\n');
    }
    if (engine.CorePath)
        *engine.CorePath = target;
    NoteInstalled(engine, previous);
    FCore.AddToLog(QStringLiteral("%1 was rolled back from version %2 to version %3.")
                       .arg(engine.Name, current.isEmpty() ? QStringLiteral("(unknown)") : current, previous),
                   ltInfo);
    co_return true;
}

TTask<void> TEngineUpdate::EndChain(bool OpenProject)
{
    FCore.View()->ShowProgressWindow(false);
    if (OnBringToFront)
        OnBringToFront();
    if (OpenProject && !FCore.ParamProjectFilePath.isEmpty() && OnOpenProjectFile)
        co_await OnOpenProjectFile(FCore.ParamProjectFilePath);
}

TTask<void> TEngineUpdate::CheckYoutubeDlUpdate(bool AbortEnabled)
{
    const TAppCore::TBusy busy(FCore);
    try {
        co_await CheckEngine(Engine(TManagedEngine::YoutubeDl), AbortEnabled);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TMainForm.CheckYoutubeDlUpdate"), e);
    }
    if (FCore.AbortCurrentProgress) {
        co_await EndChain(true);
        co_return;
    }
    co_await CheckYTDlpUpdate(AbortEnabled);
}

TTask<void> TEngineUpdate::CheckYTDlpUpdate(bool AbortEnabled)
{
    const TAppCore::TBusy busy(FCore);
    bool failed = false;
    try {
        if (co_await CheckEngine(Engine(TManagedEngine::YTDlp), AbortEnabled) != TOutcome::Aborted)
            co_await CheckJsRuntime(AbortEnabled);
    } catch (const std::exception &e) {
        failed = true;
        LogException(QStringLiteral("TMainForm.CheckYTDlpUpdate"), e);
    }
    co_await Pause();
    co_await EndChain(!failed);
}
