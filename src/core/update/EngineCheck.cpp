/*
 * Asks the programs the downloads depend on for their versions and turns the answers into status
 * records with a state, a problem text and possible fixes. Run awaits the checks one after
 * another, the engine first, because its status feeds the impersonation check and decides whether
 * the JavaScript runtime is needed. A status starts as esBroken, so a check that returns early
 * without setting a state reports a failure. Each wait suspends the task for up to TimeoutMs
 * instead of blocking. AllNeededWork and Report work on the finished list alone.
 */
#include "core/update/EngineCheck.h"
#include "core/engine/WarmEngines.h"

#include "core/app/AppCore.h"
#include "core/engine/EngineOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/engine/ProcessRunner.h"
#include "core/engine/YoutubedlVersionExtractProcess.h"
#include "core/util/Task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Only quoted in the warning text. EngineKnowsJsRuntimes makes the decision, so the two must stay
// in step.
const QString JsRuntimesSince = QStringLiteral("2025.11.12");

// The isFile test matters because folders usually carry the execute permission too. QFileInfo
// follows symbolic links, so a link to an executable file passes.
bool IsRunnable(const QString &path)
{
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.isFile() && fi.isExecutable();
}

} // namespace

// Gives an empty string when the path cannot be run or the program does not end in time, so
// callers need to test only for emptiness. The parameters are taken by value because the coroutine
// goes on using its own copies after it was suspended, when a caller's temporary could be gone.
TTask<QString> TEngineCheck::AskVersion(QString Path, QString Option)
{
    if (!IsRunnable(Path))
        co_return QString();
    TYoutubedlVersionExtractProcess process(Path);
    process.SetVersionOption(Option);
    process.Start();
    QElapsedTimer timer;
    timer.start();
    const int timeoutMs = TimeoutMs;
    co_await TSuspendWhile([&] { return process.IsRunning() && timer.elapsed() < timeoutMs; });
    // The wait ends either way, by the program's exit or by the timeout; only this second look
    // tells which it was.
    if (process.IsRunning()) {
        process.Stop();
        co_return QString();
    }
    co_return process.VersionStr();
}

TTask<TEngineStatus> TEngineCheck::CheckEngine()
{
    // Without a settings manager the check goes on as for yt-dlp on the stable channel.
    const TSettings *settings = FCore.SettingsManager ? &FCore.SettingsManager->Settings() : nullptr;
    const bool youtubeDl = settings && settings->UseYoutubeDl;
    TEngineStatus s;
    s.Name = youtubeDl ? QStringLiteral("youtube-dl") : QStringLiteral("yt-dlp");
    s.Engine = youtubeDl ? TManagedEngine::YoutubeDl : TManagedEngine::YTDlp;
    s.Path = FCore.GetEnginePath();
    // The rollback marker and the backup are looked up by this path in the data folder, even when
    // GetEnginePath chose an engine elsewhere.
    const QString ownCopy = FCore.AppDataFolder + QLatin1Char('/') + s.Name;
    if (!youtubeDl)
        s.Detail = settings && settings->EngineChannel == 1 ? QCoreApplication::translate("TEngineCheck", "nightly channel")
                                                            : QCoreApplication::translate("TEngineCheck", "stable channel");
    if (settings && settings->KeepEngineVersion)
        s.Detail += QCoreApplication::translate("TEngineCheck", ", kept at this version");
    if (QFileInfo::exists(ownCopy + QStringLiteral(".rolledback")))
        s.Detail += QCoreApplication::translate("TEngineCheck", ", rolled back");
    // youtube-dl gets no channel text, so its detail can begin with a separator: ", kept at this
    // version" becomes "kept at this version". Translations of these suffixes must keep the
    // leading comma and blank for this to work.
    if (s.Detail.startsWith(QStringLiteral(", ")))
        s.Detail.remove(0, 2);

    // Filled in before the first early return, so that a missing or silent engine carries its
    // fixes as well.
    s.Fixes << TEngineStatus::fxUpdate;
    if (TEngineUpdate::HasBackup(ownCopy))
        s.Fixes << TEngineStatus::fxRollBack;

    if (!IsRunnable(s.Path)) {
        s.Problem = QCoreApplication::translate("TEngineCheck", "%1 was not found at \"%2\". Update it to download the latest release.").arg(s.Name, s.Path);
        co_return s;
    }
    s.Version = (co_await AskVersion(s.Path, QStringLiteral("--version"))).trimmed().toLower();
    // Runs before the test for an empty answer, so a silent yt-dlp passes on an empty version.
    if (!youtubeDl)
        FCore.NoteYtDlpVersion(s.Version);
    if (s.Version.isEmpty()) {
        s.Problem = QCoreApplication::translate("TEngineCheck", "%1 does not answer \"--version\". Update it%2.")
                        .arg(s.Name, s.Fixes.contains(TEngineStatus::fxRollBack)
                                         ? QCoreApplication::translate("TEngineCheck", " or roll it back to the previous version")
                                         : QString());
        co_return s;
    }
    s.State = TEngineStatus::esWorks;
    // The version run went through the warm server when it could, so this is first-hand.
    if (FCore.WarmEngines)
        s.Detail += (s.Detail.isEmpty() ? QString() : QStringLiteral("; ")) + FCore.WarmEngines->Describe(s.Path);
    // An engine this old still runs, so it gets a warning and not esBroken, which would make
    // AllNeededWork fail.
    if (!youtubeDl && !EngineKnowsJsRuntimes(s.Version)) {
        s.State = TEngineStatus::esWarning;
        s.Problem = QCoreApplication::translate("TEngineCheck", "Version %1 is older than %2: it cannot use a JavaScript runtime, and YouTube "
                                   "then offers few or no formats. Update it.")
                        .arg(s.Version, JsRuntimesSince);
    }
    co_return s;
}

TTask<TEngineStatus> TEngineCheck::CheckJsRuntime()
{
    // Has to come before EngineFacts.JsRuntimePath is read below, so that the check looks at the
    // runtime as resolved now.
    FCore.ResolveJsRuntime();
    TEngineStatus s;
    s.Name = QCoreApplication::translate("TEngineCheck", "JavaScript runtime");
    s.Engine = TManagedEngine::JsRuntime;
    const QString own = FCore.OwnJsRuntimePath();
    s.Path = FCore.EngineFacts.JsRuntimePath;
    // The empty path is ruled out first, because comparing two empty QFileInfo objects has no
    // defined result.
    const bool isOwn = !s.Path.isEmpty() && QFileInfo(s.Path) == QFileInfo(own);
    // An update is offered only for the program's own copy. With a system runtime, or none, the
    // offer is to install one.
    s.Fixes << (isOwn ? TEngineStatus::fxUpdate : TEngineStatus::fxInstall);
    if (TEngineUpdate::HasBackup(own))
        s.Fixes << TEngineStatus::fxRollBack;
    if (s.Path.isEmpty()) {
        s.Problem = QCoreApplication::translate("TEngineCheck", "No JavaScript runtime (deno) was found. yt-dlp needs it to solve YouTube's "
                                   "challenges; without it formats go missing. Install it: the program downloads "
                                   "the official deno build into its own folder.");
        co_return s;
    }
    s.Detail = isOwn ? QCoreApplication::translate("TEngineCheck", "deno, the program's own copy") : QCoreApplication::translate("TEngineCheck", "deno of the system");
    s.Version = TEngineUpdate::JsRuntimeVersion(co_await AskVersion(s.Path, QStringLiteral("--version")));
    if (s.Version.isEmpty()) {
        s.Problem = QCoreApplication::translate("TEngineCheck", "deno at \"%1\" does not answer \"--version\". Install it again.").arg(s.Path);
        co_return s;
    }
    s.State = TEngineStatus::esWorks;
    // A version equal to the minimum passes; only an older one gets the warning.
    if (CompareVersions(s.Version, TEngineUpdate::MinimumJsRuntimeVersion()) < 0) {
        s.State = TEngineStatus::esWarning;
        s.Problem = QCoreApplication::translate("TEngineCheck", "deno %1 is older than %2, which yt-dlp needs. Install a current one.")
                        .arg(s.Version, TEngineUpdate::MinimumJsRuntimeVersion());
    }
    co_return s;
}

// Serves ffmpeg and ffprobe alike: both take "-version" with a single dash and begin their answer
// in the same form. Fixes stays empty, since the remedy is the system's package manager, as the
// problem texts say.
TTask<TEngineStatus> TEngineCheck::CheckFFmpegTool(QString Name, QString Path)
{
    TEngineStatus s;
    s.Name = Name;
    s.Path = Path;
    const QString command = Name.toLower();
    if (!IsRunnable(Path)) {
        s.Problem = QCoreApplication::translate("TEngineCheck", "%1 was not found. Install FFmpeg with the system's package manager "
                                   "(Debian: \"sudo apt install ffmpeg\").")
                        .arg(Name);
        co_return s;
    }
    // "ffmpeg version 5.1.6-0+deb12u1 Copyright ..." -> "5.1.6-0+deb12u1"
    const QString answer = co_await AskVersion(Path, QStringLiteral("-version"));
    // Fields count from 0: "ffmpeg" is 0, "version" is 1 and the number is 2.
    s.Version = answer.section(QLatin1Char(' '), 2, 2, QString::SectionSkipEmpty);
    // Tests the whole answer and not s.Version, so a program that answers in another form still
    // counts as working, with an empty version.
    if (answer.isEmpty()) {
        s.Problem = QCoreApplication::translate("TEngineCheck", "%1 at \"%2\" does not answer \"-version\". Install FFmpeg again with the system's "
                                   "package manager.")
                        .arg(Name, Path);
        co_return s;
    }
    s.State = TEngineStatus::esWorks;
    co_return s;
}

// Rows count only after the line of dashes, which skips the column titles and any messages above
// it. The first two cells make the result: "Chrome-116    Windows-10    curl_cffi" gives
// "Chrome-116 (Windows-10)", while "Safari    -    curl_cffi" gives just "Safari".
QStringList TEngineCheck::ImpersonationTargets(const QStringList &Lines)
{
    QStringList targets;
    bool table = false;
    // Two or more blanks separate columns, so a single blank inside a cell does not split it.
    static const QRegularExpression columns(QStringLiteral("\\s{2,}"));
    for (const QString &line : Lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("---"))) {
            table = true;
            continue;
        }
        if (!table || t.isEmpty() || t.contains(QLatin1String("(unavailable)")))
            continue;
        const QStringList cells = t.split(columns, Qt::SkipEmptyParts);
        if (cells.isEmpty() || cells.first() == QLatin1String("-"))
            continue;
        // value() gives an empty string when the row has only one cell, where at() would be out of
        // range.
        const QString os = cells.value(1);
        targets << cells.first() + (os.isEmpty() || os == QLatin1String("-") ? QString() : QStringLiteral(" (") + os + QLatin1Char(')'));
    }
    return targets;
}

// Builds on the status CheckEngine returned, so the version is not asked for again. Needed is
// false here, so a failure never turns AllNeededWork false.
TTask<TEngineStatus> TEngineCheck::CheckImpersonation(TEngineStatus Engine)
{
    TEngineStatus s;
    s.Name = QCoreApplication::translate("TEngineCheck", "Browser impersonation");
    s.Path = Engine.Path;
    s.Needed = false;
    s.Engine = Engine.Engine;
    const QString how = QCoreApplication::translate("TEngineCheck", " Sites that let only browsers in (a \"browser check\" or an HTTP 403 from "
                                       "Cloudflare and the like) then refuse downloads. The publisher's own builds "
                                       "for Linux (yt-dlp_linux) bring it; the plain yt-dlp file and Debian's package "
                                       "do not.");
    // Covers both youtube-dl and a yt-dlp that failed its own check. An engine with esWarning goes
    // on, since it did answer.
    if (Engine.Engine != TManagedEngine::YTDlp || Engine.State == TEngineStatus::esBroken) {
        s.State = TEngineStatus::esBroken;
        s.Problem = QCoreApplication::translate("TEngineCheck", "Only a working yt-dlp can pass for a browser.") + how;
        co_return s;
    }
    if (!EngineKnowsImpersonation(Engine.Version)) {
        s.State = TEngineStatus::esWarning;
        s.Problem = QCoreApplication::translate("TEngineCheck", "yt-dlp %1 cannot pass for a browser (impersonation came with 2024.03.10). Update it.")
                        .arg(Engine.Version)
            + how;
        co_return s;
    }
    TProcessRunner runner;
    runner.SetProgram(Engine.Path);
    // With "--ignore-config" the user's yt-dlp configuration files cannot change what this run
    // does.
    runner.SetArguments({QStringLiteral("--ignore-config"), QStringLiteral("--no-update"),
                         QStringLiteral("--list-impersonate-targets")});
    runner.SetOutputLimit(64 * 1024);
    bool done = false;
    // Set before Run, so that the end of a very short run is not missed. The flag lives in the
    // coroutine's frame and stays valid while the task is suspended.
    runner.OnTerminate = [&done](quint32) { done = true; };
    runner.Run();
    QElapsedTimer timer;
    timer.start();
    const int timeoutMs = TimeoutMs;
    co_await TSuspendWhile([&] { return !done && timer.elapsed() < timeoutMs; });
    if (!done)
        runner.TerminateTree();
    // A timeout has no message of its own: whatever output arrived is parsed, and if it holds no
    // target the warning below follows.
    const QStringList targets = ImpersonationTargets(runner.ConsoleOutput());
    if (targets.isEmpty()) {
        s.State = TEngineStatus::esWarning;
        s.Problem = QCoreApplication::translate("TEngineCheck", "This yt-dlp build cannot pass for a browser: no impersonation target is available.") + how;
        co_return s;
    }
    s.State = TEngineStatus::esWorks;
    s.Detail = targets.join(QStringLiteral(", "));
    s.Version = Engine.Version;
    co_return s;
}

TTask<QList<TEngineStatus>> TEngineCheck::Run()
{
    QList<TEngineStatus> result;
    const TEngineStatus engine = co_await CheckEngine();
    result << engine;
    result << co_await CheckImpersonation(engine);
    TEngineStatus runtime = co_await CheckJsRuntime();
    // Only yt-dlp uses the runtime.
    runtime.Needed = engine.Engine == TManagedEngine::YTDlp;
    result << runtime;

    result << co_await CheckFFmpegTool(QStringLiteral("FFmpeg"), FCore.FFMpegPath);
    // ffprobe comes with FFmpeg: beside the FFmpeg that runs, else on the search path.
    const QString ffmpegDir = QFileInfo(QFileInfo(FCore.FFMpegPath).canonicalFilePath()).absolutePath();
    // canonicalFilePath resolved symbolic links above: if /usr/bin/ffmpeg links to /opt/ff/ffmpeg,
    // the file tried here is /opt/ff/ffprobe.
    QString ffprobe = QDir(ffmpegDir).filePath(QStringLiteral("ffprobe"));
    // findExecutable gives an empty string when it finds nothing, which CheckFFmpegTool then
    // reports as not found.
    if (!IsRunnable(ffprobe))
        ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    result << co_await CheckFFmpegTool(QStringLiteral("ffprobe"), ffprobe);
    co_return result;
}

// Warnings pass, and so does a broken entry that is not needed, such as the JavaScript runtime
// while youtube-dl is in use. An empty list gives true.
bool TEngineCheck::AllNeededWork(const QList<TEngineStatus> &Statuses)
{
    for (const TEngineStatus &s : Statuses)
        if (s.Needed && s.State == TEngineStatus::esBroken)
            return false;
    return true;
}

QString TEngineCheck::StateText(TEngineStatus::TState State)
{
    switch (State) {
    case TEngineStatus::esWorks: return QCoreApplication::translate("TEngineCheck", "works");
    case TEngineStatus::esWarning: return QCoreApplication::translate("TEngineCheck", "works, with a warning");
    // Leaves the switch for the return at the end. With no default label, a compiler can warn when
    // TState gains a value that is not handled here.
    case TEngineStatus::esBroken: break;
    }
    return QCoreApplication::translate("TEngineCheck", "does not work");
}

QString TEngineCheck::Report(const QList<TEngineStatus> &Statuses)
{
    QStringList lines;
    for (const TEngineStatus &s : Statuses) {
        QString head = s.Name + QStringLiteral(": ") + StateText(s.State);
        if (s.State == TEngineStatus::esBroken && !s.Needed)
            head += QCoreApplication::translate("TEngineCheck", " (not needed with the engine in use)");
        lines << head;
        // Detail is printed only together with a version, so the channel of an engine that did not
        // answer is left out.
        if (!s.Version.isEmpty())
            lines << QCoreApplication::translate("TEngineCheck", "  version: ") + s.Version + (s.Detail.isEmpty() ? QString() : QStringLiteral(" (") + s.Detail + QLatin1Char(')'));
        lines << QCoreApplication::translate("TEngineCheck", "  path: ") + (s.Path.isEmpty() ? QCoreApplication::translate("TEngineCheck", "(not found)") : s.Path);
        if (!s.Problem.isEmpty()) {
            lines << QCoreApplication::translate("TEngineCheck", "  problem: ") + s.Problem;
            // A rollback alone adds no line here, and neither do FFmpeg and ffprobe, whose Fixes
            // are empty and whose problem text already names the remedy.
            if (s.Fixes.contains(TEngineStatus::fxUpdate) || s.Fixes.contains(TEngineStatus::fxInstall))
                lines << QCoreApplication::translate("TEngineCheck", "  fix: run \"morvane update-engines\"");
        }
    }
    // Follows AllNeededWork, so the closing line can be positive although warnings stand above it.
    lines << (AllNeededWork(Statuses) ? QCoreApplication::translate("TEngineCheck", "Everything needed is in place.")
                                      : QCoreApplication::translate("TEngineCheck", "Something needed is missing; see the fixes above."));
    return lines.join(QLatin1Char('\n'));
}
