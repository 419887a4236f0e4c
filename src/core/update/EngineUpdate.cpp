/*
 * Checks each managed engine for a newer release and downloads it when the versions differ.
 * CheckYoutubeDlUpdate leads into CheckYTDlpUpdate, which adds the runtime, while UpdateOne runs a
 * single engine. These paths meet in CheckEngine: it asks the local file for its version, fetches
 * the remote one, loads the release into a temporary file and hands that to VerifyAndInstall. The
 * waits are coroutine suspensions that poll, and they share FCore.AbortCurrentProgress: whoever
 * opens the progress window clears it first, and callers read it afterwards to tell an abort from
 * a failure.
 */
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

TEngineUpdateSource TEngineUpdateSource::YoutubeDl(const TServiceSettings &Services)
{
    // The braces fill the fields in their declared order: latest, download, checksum. All three
    // have the same type, so a swapped pair would still compile.
    return {Services.YoutubeDlLatestUrl, Services.YoutubeDlDownloadUrl, Services.YoutubeDlChecksumUrl};
}

TEngineUpdateSource TEngineUpdateSource::YTDlp(const TServiceSettings &Services, int Channel)
{
    // Only the value 1 selects the nightly addresses; 0 or a number such as 2 from the settings
    // ends at the stable release.
    if (Channel == 1)
        return {Services.YtDlpNightlyLatestUrl, Services.YtDlpNightlyDownloadUrl, Services.YtDlpNightlyChecksumUrl};
    return {Services.YtDlpLatestUrl, Services.YtDlpDownloadUrl, Services.YtDlpChecksumUrl};
}

TEngineUpdateSource TEngineUpdateSource::JsRuntime(const TServiceSettings &Services)
{
    const QString arch = TEngineUpdate::MachineArch();
    // The text is taken by value because replace() changes the string in place and the settings
    // must stay as they are. On an arm64 machine "deno-%ARCH%-unknown-linux-gnu.zip" becomes
    // "deno-aarch64-unknown-linux-gnu.zip"; the version placeholder is left for ExpandTemplate.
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
    // The addresses and the channel are copied here, so a later change of them needs a new object.
    // KeepEngineVersion and UseYoutubeDl are instead read from the settings at each check.
    const TSettings &settings = Core.SettingsManager->Settings();
    FYoutubeDl = TEngineUpdateSource::YoutubeDl(settings.Services);
    FYTDlp = TEngineUpdateSource::YTDlp(settings.Services, settings.EngineChannel);
    FJsRuntime = TEngineUpdateSource::JsRuntime(settings.Services);
}

QString TEngineUpdate::MachineArch()
{
    const QString arch = QSysInfo::currentCpuArchitecture();
    // Qt says "arm64" where the release files say "aarch64"; other names, such as "x86_64", pass
    // through unchanged.
    if (arch == QLatin1String("arm64"))
        return QStringLiteral("aarch64");
    return arch;
}

QString TEngineUpdate::JsRuntimeVersion(const QString &VersionLine)
{
    // The leading "::" reaches the free function of the same name. Without it the call would find
    // this member again and recurse without end.
    return ::JsRuntimeVersion(VersionLine);
}

// Gathers what the shared steps need to know about one engine, so that they hardly have to tell
// the kinds apart. LocalPath is the file the core uses now; an install goes to FileName in the
// app-data folder instead, and CorePath is how the core learns of the new place.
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
    // CorePath is null here because the core finds the runtime through ResolveJsRuntime, which
    // NoteInstalled calls.
    return {Kind, QStringLiteral("deno"), QStringLiteral("deno"), asset, FCore.OwnJsRuntimePath(), nullptr,
            FJsRuntime, true, true};
}

QString TEngineUpdate::ExpandTemplate(const QString &Template, const QString &Version)
{
    // The empty result is the callers' sign to stop: CheckEngine reports an invalid link and
    // VerifyAndInstall refuses the file.
    if (Template.isEmpty() || Version.isEmpty())
        return QString();
    // The version comes from the publisher's answer; it may only fill its own path piece.
    QString result = Template;
    // A slash in the version is encoded too, so "a/b" becomes "a%2Fb" and cannot add a path level.
    // A usual version such as "2025.01.15" has only unreserved characters and stays the same.
    return result.replace(Constants::Update::VersionPlaceholder(), QString::fromLatin1(QUrl::toPercentEncoding(Version)));
}

TTask<void> TEngineUpdate::Pause()
{
    // After an abort nobody reads the progress window any more.
    if (PauseMs <= 0 || FCore.AbortCurrentProgress)
        co_return;
    co_await TPause(PauseMs, &FCore.AbortCurrentProgress);
}

// The path is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the task has suspended and the caller's string is gone.
TTask<TEngineUpdate::TVersionAnswer> TEngineUpdate::RunVersion(QString EnginePath, bool Abortable)
{
    TVersionAnswer answer;
    TYoutubedlVersionExtractProcess process(EnginePath);
    process.Start();
    QElapsedTimer timer;
    timer.start();
    if (Abortable) {
        // A false result means that the abort flag ended the wait, so the process is still to be
        // stopped. Aborted keeps this apart from an engine that merely gave no version.
        if (!co_await TSuspendWhile([&] { return process.IsRunning(); }, &FCore.AbortCurrentProgress, PollIntervalMs)) {
            process.Stop();
            answer.Aborted = true;
            co_return answer;
        }
    } else {
        // The trial after an install ignores the user's abort and is bounded by time instead,
        // since the new file already stands in place and has to be judged. With the default 60000
        // ms and a poll every 20 ms that is at most about 3000 polls.
        const int timeoutMs = VerifyTimeoutMs;
        co_await TSuspendWhile([&] { return process.IsRunning() && timer.elapsed() < timeoutMs; }, nullptr, PollIntervalMs);
        // The wait ends for either of two reasons, so the process is asked again. Running out of
        // time gives an empty version with Aborted false, which callers treat like an engine that
        // does not answer.
        if (process.IsRunning()) {
            process.Stop();
            co_return answer;
        }
    }
    // An error text is logged only when no version came; output on the error channel beside a good
    // answer is not a failure.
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
    // NoteInstalled is given versions in this same trimmed, lower-case form, so the core sees one
    // spelling whether an engine was checked or just installed.
    answer.Version = answer.Version.trimmed().toLower();
    co_return answer;
}

// Tells the core about a new or restored engine file. For youtube-dl there is nothing to do here,
// as its path has already been set through CorePath.
void TEngineUpdate::NoteInstalled(const TEngine &Engine, const QString &Version)
{
    if (Engine.Kind == TManagedEngine::YTDlp)
        FCore.NoteYtDlpVersion(Version);
    else if (Engine.Kind == TManagedEngine::JsRuntime)
        FCore.ResolveJsRuntime();
}

// Finished means that nothing is left to do, not that something was installed: an engine without
// an address, one not in use and one held at its version end that way too. Failed has its reason
// in the log, and Aborted is left to the caller.
TTask<TEngineUpdate::TOutcome> TEngineUpdate::CheckEngine(TEngine Engine, bool AbortEnabled)
{
    const QString name = Engine.Name;
    // Nothing to ask and nothing to fix: said plainly, not as a failure.
    if (Engine.Source.LatestUrl.trimmed().isEmpty() || Engine.Source.DownloadUrl.trimmed().isEmpty()) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "%1 has no update address in the settings; it is not checked.").arg(name), ltInfo);
        co_return TOutcome::Finished;
    }
    // The runtime counts as installed even when its file is missing, because LocalVersion handles
    // that case and returns an empty version.
    const bool installed = Engine.Kind == TManagedEngine::JsRuntime || QFileInfo(Engine.LocalPath).isFile();
    // With UseYoutubeDl on, a missing yt-dlp is left alone, while a missing youtube-dl goes on and
    // is downloaded.
    if (!installed && !IsEngineInUse(Engine.Kind)) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "%1 is not installed and not the engine in use; it is not updated.").arg(name), ltInfo);
        co_return TOutcome::Finished;
    }
    // Cleared before the first wait; an abort left over from an earlier check would otherwise end
    // this one at once.
    FCore.AbortCurrentProgress = false;
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QCoreApplication::translate("TEngineUpdate", "Checking %1 update").arg(name), AbortEnabled, true);

    // Local version; the engine in use that is missing is installed.
    TVersionAnswer local;
    if (installed)
        local = co_await LocalVersion(Engine, Engine.LocalPath, true);
    if (local.Aborted)
        co_return TOutcome::Aborted;
    const QString localVersion = local.Version;
    FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "Local %1 version: ").arg(name) + localVersion, ltInfo);
    if (Engine.Kind == TManagedEngine::YTDlp)
        FCore.NoteYtDlpVersion(localVersion);

    // The user's word holds over the automatic check: a pinned or rolled-back engine stays.
    if (Automatic && Engine.Kind != TManagedEngine::JsRuntime && !localVersion.isEmpty()) {
        // The hold applies only to an engine that told its version. A missing or mute one goes on,
        // since keeping it would leave nothing usable. The runtime is exempt, and RollBack writes
        // no marker for it either.
        const bool keep = FCore.SettingsManager && FCore.SettingsManager->Settings().KeepEngineVersion;
        const QString target = FCore.AppDataFolder + QLatin1Char('/') + Engine.FileName;
        if (keep) {
            FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "%1 is kept at version %2 (\"Keep this version\" is on in the settings).")
                               .arg(name, localVersion),
                           ltInfo);
            co_return TOutcome::Finished;
        }
        // RollBack writes this marker, and VerifyAndInstall removes it once a new engine has
        // proven itself. Only its existence matters here, not its content.
        if (!FCore.AppDataFolder.isEmpty() && QFileInfo::exists(target + QStringLiteral(".rolledback"))) {
            FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "%1 was rolled back to version %2; it stays until you start an update.")
                               .arg(name, localVersion),
                           ltInfo);
            co_return TOutcome::Finished;
        }
    }

    // Remote version.
    QString remoteTag;
    bool answered = false;
    {
        // The guard is declared after the thread and so runs before the thread's destructor, on
        // the abort return as well. The results have to be copied out before this block closes.
        TUpdateJsonDownloadThread thread(Engine.Source.LatestUrl);
        // Also when the task is dropped: the transfer ends at once instead of being waited for.
        const auto stop = qScopeGuard([&thread] { thread.Stop(); });
        thread.Start();
        if (!co_await TSuspendWhile([&] { return thread.IsRunning(); }, &FCore.AbortCurrentProgress, PollIntervalMs))
            co_return TOutcome::Aborted;
        // A trailing line break of a plain version text is not part of the version.
        remoteTag = Engine.JsonSource ? thread.YTDlpVersion() : TUpdateJsonParser::TrimBlanks(thread.JsonStr());
        // Remembers whether any text came at all, so that an unreachable server and an answer
        // without a version get different messages below.
        answered = !thread.JsonStr().isEmpty();
    }
    // The runtime's tags carry a "v" that its own answer does not.
    const QString remoteVersion = Engine.Kind == TManagedEngine::JsRuntime && remoteTag.startsWith(QLatin1Char('v'))
                                      ? remoteTag.mid(1)
                                      : remoteTag;
    FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "Remote %1 version: ").arg(name) + remoteVersion, ltInfo);

    // An empty local version is accepted for the runtime and for an engine about to be installed
    // for the first time. An installed youtube-dl or yt-dlp that stays mute is reported instead of
    // being overwritten.
    const bool missingIsFine = Engine.Kind == TManagedEngine::JsRuntime || !installed;
    // Each cause in its own words: offline is the common one.
    if (remoteVersion.isEmpty() && !answered) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "The update server for %1 could not be reached; check the network connection "
                                      "and try again later.")
                           .arg(name),
                       ltError);
        co_return TOutcome::Failed;
    }
    if (remoteVersion.isEmpty()) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "The update server's answer names no %1 version; try again later.").arg(name),
                       ltError);
        co_return TOutcome::Failed;
    }
    if (localVersion.isEmpty() && !missingIsFine) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "The installed %1 does not tell its version; it may be damaged. Check engines "
                                      "shows more.")
                           .arg(name),
                       ltError);
        co_return TOutcome::Failed;
    }
    // The test is for equality, not for order. With "2025.02.01" installed and "2025.01.15"
    // published the older release is downloaded, which is what brings a user back from the nightly
    // channel to the stable one.
    if (remoteVersion == localVersion) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "%1 is up to date").arg(name), ltInfo);
        view->SetProgressText(QCoreApplication::translate("TEngineUpdate", "%1 is up to date.").arg(name));
        co_await Pause();
        co_return TOutcome::Finished;
    }

    FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "Downloading latest %1 version").arg(name), ltInfo);
    // The address takes the tag as published, not the shortened version: a runtime tag "v2.5.6" is
    // compared as "2.5.6" but goes into the path with its "v".
    const QString downloadUrl = ExpandTemplate(Engine.Source.DownloadUrl, remoteTag);
    if (downloadUrl.isEmpty()) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "Download link extracted is invalid."), ltError);
        co_return TOutcome::Failed;
    }
    if (Engine.JsonSource)
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "Downloading link is ") + downloadUrl, ltInfo);
    // Without this stop the paths built below would begin at the root of the file system, as in
    // "/yt-dlp.tmp".
    if (FCore.AppDataFolder.isEmpty()) {
        FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "The application data folder is not known; %1 is not updated.").arg(name), ltError);
        co_return TOutcome::Failed;
    }

    view->SetProgressText(QCoreApplication::translate("TEngineUpdate", "Downloading the update..."));
    view->SetProgressBarStyle(false);
    view->SetProgressBar(0, 100);
    // The file lies in the target's own folder so that the final rename stays within one file
    // system. An archive gets ".zip.tmp" because VerifyAndInstall unpacks to ".tmp":
    // "deno.zip.tmp" gives "deno.tmp", and the two must not collide.
    const QString tempFile = FCore.AppDataFolder + QLatin1Char('/') + Engine.FileName
                             + (Engine.Zipped ? QStringLiteral(".zip.tmp") : QStringLiteral(".tmp"));
    QFile::remove(tempFile);
    QString downloadError;
    {
        TFileDownloadThread thread(downloadUrl, tempFile);
        // Also when the task is dropped: the transfer ends at once instead of being waited for.
        const auto stop = qScopeGuard([&thread] { thread.Stop(); });
        thread.Start();
        const bool finished = co_await TSuspendWhile(
            [&] {
                // The wait's condition runs at each poll, so it also serves to move the progress
                // bar.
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
    // From here VerifyAndInstall owns the temporary file and either moves or deletes it. It
    // returns only true or false, so the abort flag decides which outcome a false becomes.
    if (!co_await VerifyAndInstall(Engine, remoteTag, tempFile))
        co_return FCore.AbortCurrentProgress ? TOutcome::Aborted : TOutcome::Failed;

    const QString done = QCoreApplication::translate("TEngineUpdate", "%1 is updated to latest version.").arg(name);
    view->SetProgressText(done);
    FCore.AddToLog(done, ltInfo);
    co_await Pause();
    co_return TOutcome::Finished;
}

bool TEngineUpdate::IsEngineInUse(TManagedEngine Kind) const
{
    const bool youtubeDl = FCore.SettingsManager && FCore.SettingsManager->Settings().UseYoutubeDl;
    // Without settings youtubeDl is false, which makes yt-dlp the engine in use: for it the left
    // side is false as well, and the two match.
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
    // This is the same test that opens CheckEngine, so a command offered on its strength does not
    // end at once for want of an address. A missing checksum address does not count here; it stops
    // the install later.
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
        return QCoreApplication::translate("TEngineUpdate", "No update address is configured for youtube-dl (YoutubeDlLatestUrl in settings.ini)");
    case TManagedEngine::YTDlp:
        return QCoreApplication::translate("TEngineUpdate", "No update address is configured for yt-dlp (YtDlpLatestUrl in settings.ini)");
    case TManagedEngine::JsRuntime:
        break;
    }
    return QCoreApplication::translate("TEngineUpdate", "No update address is configured for deno (JsRuntimeLatestUrl in settings.ini)");
}

TTask<TEngineUpdate::TOutcome> TEngineUpdate::CheckJsRuntime(bool AbortEnabled)
{
    if (FJsRuntime.LatestUrl.isEmpty()) {
        FCore.ResolveJsRuntime();
        co_return TOutcome::Finished; // the runtime's source is switched off
    }
    const TEngine engine = Engine(TManagedEngine::JsRuntime);
    // The system's runtime is considered only while the program has none of its own. Once the own
    // file exists, that one is kept up to date.
    if (!QFileInfo::exists(engine.LocalPath)) {
        // A recent runtime of the system serves as it is; nothing is downloaded.
        const QString system = QStandardPaths::findExecutable(QStringLiteral("deno"));
        if (!system.isEmpty()) {
            // This wait comes before CheckEngine, so the flag has to be cleared here as well.
            FCore.AbortCurrentProgress = false;
            FCore.View()->ShowProgressWindow(true, QCoreApplication::translate("TEngineUpdate", "Checking deno update"), AbortEnabled, true);
            const TVersionAnswer answer = co_await RunVersion(system, true);
            if (answer.Aborted)
                co_return TOutcome::Aborted;
            const QString version = JsRuntimeVersion(answer.Version);
            // A runtime exactly at the minimum is accepted. An empty version must be ruled out
            // first, as it says nothing about age; both rejected cases go on to CheckEngine, which
            // installs the program's own runtime.
            if (!version.isEmpty() && CompareVersions(version, MinimumJsRuntimeVersion()) >= 0) {
                FCore.AddToLog(QCoreApplication::translate("TEngineUpdate", "The JavaScript runtime of the system is used: deno %1 (%2)").arg(version, system),
                               ltInfo);
                FCore.ResolveJsRuntime();
                co_return TOutcome::Finished;
            }
            FCore.AddToLog(version.isEmpty()
                               ? QCoreApplication::translate("TEngineUpdate", "The system's deno (%1) does not answer \"--version\"; the program "
                                                "installs its own.")
                                     .arg(system)
                               : QCoreApplication::translate("TEngineUpdate", "The system's deno %1 is older than %2; the program installs its own.")
                                     .arg(version, MinimumJsRuntimeVersion()),
                           ltWarning);
        }
    }
    const TOutcome outcome = co_await CheckEngine(engine, AbortEnabled);
    // Done whatever the outcome, because an up-to-date or failed check does not pass through
    // NoteInstalled and the core still needs its choice of runtime settled.
    FCore.ResolveJsRuntime();
    co_return outcome;
}

TTask<bool> TEngineUpdate::UpdateOne(TManagedEngine Kind)
{
    const TAppCore::TBusy busy(FCore);
    // Starts as Failed so that an exception, which is logged and goes no further, makes the result
    // false.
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

TTask<void> TEngineUpdate::EndChain(bool OpenProject)
{
    FCore.View()->ShowProgressWindow(false);
    if (OnBringToFront)
        OnBringToFront();
    // The task is awaited, so the caller's busy mark lasts until the project has been opened.
    if (OpenProject && !FCore.ParamProjectFilePath.isEmpty() && OnOpenProjectFile)
        co_await OnOpenProjectFile(FCore.ParamProjectFilePath);
}

TTask<void> TEngineUpdate::CheckYoutubeDlUpdate(bool AbortEnabled)
{
    const TAppCore::TBusy busy(FCore);
    try {
        // The outcome is dropped on purpose of the chain: a failure or an exception here does not
        // keep yt-dlp from being checked. Only the abort flag, read below, cuts the chain short.
        co_await CheckEngine(Engine(TManagedEngine::YoutubeDl), AbortEnabled);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TMainForm.CheckYoutubeDlUpdate"), e);
    }
    if (FCore.AbortCurrentProgress) {
        // The project named on the command line is opened after an abort too; the user stopped the
        // update, not the start. On the other path CheckYTDlpUpdate ends the chain, so it is not
        // ended twice.
        co_await EndChain(true);
        co_return;
    }
    co_await CheckYTDlpUpdate(AbortEnabled);
}

TTask<void> TEngineUpdate::CheckYTDlpUpdate(bool AbortEnabled)
{
    const TAppCore::TBusy busy(FCore);
    // Carries the exception out of the handler, because co_await is not allowed inside a catch
    // block.
    bool failed = false;
    try {
        // Only an abort skips the runtime; after a failed yt-dlp check it still gets its turn.
        if (co_await CheckEngine(Engine(TManagedEngine::YTDlp), AbortEnabled) != TOutcome::Aborted)
            co_await CheckJsRuntime(AbortEnabled);
    } catch (const std::exception &e) {
        failed = true;
        LogException(QStringLiteral("TMainForm.CheckYTDlpUpdate"), e);
    }
    co_await Pause();
    // The project stays closed only after an exception; a failed or aborted check still opens it.
    co_await EndChain(!failed);
}
