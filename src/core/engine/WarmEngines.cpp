/*
 * Decides whether a program can run in a warm server and keeps the servers that do it. Take and
 * Prepare first call Inspect, which reads the engine file's head and tail, caches the verdict by
 * file identity and builds a key with a stamp of all that must stay the same. ServerFor then
 * compares that key with the servers in FEngines: it drops ended ones, retires those with another
 * key, and returns a ready or starting one or starts a new one. When any step says no, the caller
 * gets false and the reason is logged once.
 */
#include "core/engine/WarmEngines.h"

#include "core/engine/WarmRun.h"
#include "core/log/FileLogger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

extern char **environ;

namespace {

// Not owned: MakeCurrent sets it and the destructor clears it if it still points to the dying
// registry.
TWarmEngines *CurrentRegistry = nullptr;

// The identity of a file: a replaced file (a rename over it) or a rewritten one differs.
QByteArray FileIdentity(const QString &Path)
{
    // An empty result means that the file cannot be examined, and Inspect takes it as missing for
    // the engine and the interpreter. stat follows links, so a link turned to another file changes
    // the identity too.
    struct stat st = {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0)
        return {};
    // Device, inode, size and both times are joined. The change time is there because a tool can
    // set the modification time back after rewriting a file, but the change time still moves.
    return QByteArray::number(static_cast<qulonglong>(st.st_dev)) + ':' + QByteArray::number(static_cast<qulonglong>(st.st_ino))
           + ':' + QByteArray::number(static_cast<qlonglong>(st.st_size)) + ':'
           + QByteArray::number(static_cast<qlonglong>(st.st_mtim.tv_sec)) + '.'
           + QByteArray::number(static_cast<qlonglong>(st.st_mtim.tv_nsec)) + ':'
           + QByteArray::number(static_cast<qlonglong>(st.st_ctim.tv_sec)) + '.'
           + QByteArray::number(static_cast<qlonglong>(st.st_ctim.tv_nsec));
}

// A server's children have the environment the server started with.
QByteArray EnvironmentHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The line break after each entry keeps borders apart: "A=1" and "B=2" do not hash like a
    // single "A=1B=2". The order of the entries counts as well.
    for (char **e = environ; e && *e; ++e) {
        hash.addData(QByteArrayView(*e));
        hash.addData(QByteArrayView("\n", 1));
    }
    return hash.result().toHex();
}

// The stamp is part of the key, so an updated engine or a changed environment gets a new try after
// an earlier failure.
QByteArray FailedKey(const TWarmEngineKey &Key)
{
    return QFile::encodeName(Key.Engine) + '|' + Key.Stamp;
}

bool IsPythonName(const QString &Name)
{
    // "python", "python3" and "python3.11" match; "python3-config" and "pypy3" do not.
    static const QRegularExpression python(QStringLiteral("^python[0-9.]*$"));
    return python.match(Name).hasMatch();
}

} // namespace

TWarmEngines::TWarmEngines(const QString &ServerScript, QObject *Parent)
    : QObject(Parent)
    , FScript(ServerScript)
{
    // A way to compare with plain starts and to rule the servers out when in doubt.
    if (qEnvironmentVariableIntValue("MVD_NO_WARM_ENGINE") > 0)
        Enabled = false;
}

// The pointer is cleared first, so a run's handler that asks for the current registry during the
// teardown gets null. Clearing the list destroys the engines, and each may wait for its server to
// end.
TWarmEngines::~TWarmEngines()
{
    if (CurrentRegistry == this)
        CurrentRegistry = nullptr;
    FEngines.clear();
}

TWarmEngines *TWarmEngines::Current()
{
    return CurrentRegistry;
}

void TWarmEngines::MakeCurrent()
{
    CurrentRegistry = this;
}

QString TWarmEngines::ServerScriptIn(const QString &ToolsFolder)
{
    QString folder = ToolsFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("warm-engine.py");
}

// Works in two parts: what the file's content says is cached under its path and identity, while
// the server script, the interpreter and the environment are looked at on each call. An empty Why
// with Warm false means that the program is no engine at all, and then nothing is logged.
TWarmEngines::TInspection TWarmEngines::Inspect(const QString &Program)
{
    TInspection result;
    if (!Enabled) {
        result.Why = tr("warm starts are turned off");
        return result;
    }
    // The cache and the server list have no lock, and the engines' notifiers and timers belong to
    // this object's thread.
    if (QThread::currentThread() != thread()) {
        result.Why = tr("a run outside the program's main thread");
        return result;
    }
    const QString engine = Program.trimmed();
    // FFmpeg and the other tools run as they are; only the engines have a warm server.
    static const QRegularExpression engineName(QStringLiteral("yt[-_]?dlp|youtube[-_]?dl"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The resolved path is tried too, so a link with a name of its own that leads to an engine
    // still counts.
    if (!engineName.match(QFileInfo(engine).fileName()).hasMatch()
        && !engineName.match(QFileInfo(engine).canonicalFilePath()).hasMatch())
        return result;
    const QByteArray identity = FileIdentity(engine);
    if (identity.isEmpty()) {
        result.Why = tr("the engine file is not there");
        return result;
    }
    const QByteArray cacheKey = QFile::encodeName(engine) + '|' + identity;
    if (const auto it = FKnown.constFind(cacheKey); it != FKnown.constEnd()) {
        result = it.value();
    } else {
        result.Key.Engine = engine;
        QFile file(engine);
        QByteArray head;
        if (file.open(QIODevice::ReadOnly))
            head = file.read(64 * 1024);
        if (head.startsWith("\x7f" "ELF")) {
            result.Why = tr("a frozen build (its interpreter is inside it)");
        } else if (!head.startsWith("#!")) {
            result.Why = tr("not a Python program");
        } else {
            // The words after "#!" are split at blanks. "#!/usr/bin/python3 -I" gives the
            // interpreter /usr/bin/python3 and the option list "-I".
            QStringList line = QString::fromUtf8(head.mid(2, head.indexOf('\n') - 2))
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QString interpreter = line.value(0);
            line.removeFirst();
            // For "#!/usr/bin/env python3" the next word is looked up in PATH and taken off the
            // list, so that it is not passed as an option. When an option follows env, env stays
            // the interpreter and fails the name check below.
            if (QFileInfo(interpreter).fileName() == QLatin1String("env") && !line.isEmpty()
                && !line.first().startsWith(QLatin1Char('-'))) {
                interpreter = QStandardPaths::findExecutable(line.takeFirst());
            }
            // A zip archive has its end record near the end of the file, and an engine may be a
            // zip behind a "#!" line. A file of 3000000 bytes is read again from 2934464; one that
            // fits into the head needs no second read.
            const qint64 size = file.size();
            QByteArray tail;
            if (size > head.size() && file.seek(std::max<qint64>(0, size - 64 * 1024)))
                tail = file.read(64 * 1024);
            else
                tail = head;
            const bool zip = tail.contains("PK\x05\x06");
            if (interpreter.isEmpty() || !IsPythonName(QFileInfo(interpreter).fileName()))
                result.Why = tr("not a Python program");
            else if (!zip && !head.contains("yt_dlp") && !head.contains("youtube_dl"))
                result.Why = tr("a script that does not import the engine's package");
            else {
                result.Warm = true;
                result.Key.Interpreter = QFileInfo(interpreter).absoluteFilePath();
                result.Key.InterpreterArgs = line;
            }
        }
        // Refusals are cached as well. The copy stored here has no stamp, since that depends on
        // things that can change while the engine file stays the same.
        FKnown.insert(cacheKey, result);
    }
    if (result.Warm && !QFileInfo::exists(FScript)) {
        result.Warm = false;
        result.Why = tr("the warm engine server is missing (%1)").arg(FScript);
    }
    if (result.Warm) {
        const QByteArray interpreter = FileIdentity(result.Key.Interpreter);
        if (interpreter.isEmpty()) {
            result.Warm = false;
            result.Why = tr("its interpreter %1 is not there").arg(result.Key.Interpreter);
        }
        // The server script is part of the stamp, so a replaced script also leads to a new server.
        result.Key.Stamp = identity + '|' + interpreter + '|' + FileIdentity(FScript) + '|' + EnvironmentHash();
    }
    return result;
}

// The whole text is remembered, so the same engine is mentioned again when the reason differs.
void TWarmEngines::TellPlainOnce(const QString &Program, const QString &Why)
{
    if (Why.isEmpty())
        return;
    const QString text = tr("The engine %1 does not run warm and starts as a program of its own: %2")
                             .arg(Program, Why);
    if (FTold.contains(text))
        return;
    FTold.insert(text);
    Log(text);
}

// release() takes the object out of its unique_ptr before the entry is erased; otherwise the erase
// would delete it immediately.
void TWarmEngines::Drop(TWarmEngine *Engine)
{
    for (auto it = FEngines.begin(); it != FEngines.end(); ++it) {
        if (it->get() == Engine) {
            // It may be in one of its own handlers.
            it->release()->deleteLater();
            FEngines.erase(it);
            return;
        }
    }
}

// Gives at most one server for new runs: a ready one before a starting one, and a new one when
// there is neither. Null means a plain start. Fresh is set when a process was started here, also
// when that is a replacement and the older server is returned.
TWarmEngine *TWarmEngines::ServerFor(const TWarmEngineKey &Key, bool &Fresh)
{
    Fresh = false;
    // Servers that ended: one that never became ready for this very key is not tried
    // again (an engine that does not import); the others simply go.
    QList<TWarmEngine *> gone;
    // Collected first, because Drop erases from the list that this loop walks.
    for (const auto &e : FEngines)
        if (e->State() == TWarmEngine::wsGone)
            gone.append(e.get());
    for (TWarmEngine *e : gone) {
        if (e->Key() == Key && e->ReadyText().isEmpty())
            FFailed.insert(FailedKey(Key), e->FailReason());
        Drop(e);
    }
    if (const auto failed = FFailed.constFind(FailedKey(Key)); failed != FFailed.constEnd()) {
        TellPlainOnce(Key.Engine, tr("it did not load in the warm engine server (%1)").arg(failed.value()));
        return nullptr;
    }

    TWarmEngine *ready = nullptr;
    TWarmEngine *starting = nullptr;
    for (const auto &e : FEngines) {
        if (!(e->Key() == Key)) {
            e->Retire();
            continue;
        }
        // Servers are appended as they start, so the later of two ready ones is the newer. The
        // older finishes its runs and gets no more.
        if (e->State() == TWarmEngine::wsReady) {
            // A replacement that became ready takes over from the one before.
            if (ready)
                ready->Retire();
            ready = e.get();
        } else if (e->State() == TWarmEngine::wsStarting) {
            starting = e.get();
        }
    }
    // An engine enters the list only after Start succeeded. If it fails, the unique_ptr deletes
    // it, the reason is logged and the next run tries again.
    const auto startOne = [&]() -> TWarmEngine * {
        auto engine = std::make_unique<TWarmEngine>(FScript, Key);
        QString error;
        if (!engine->Start(error)) {
            TellPlainOnce(Key.Engine, error);
            return nullptr;
        }
        Fresh = true;
        TWarmEngine *raw = engine.get();
        FEngines.push_back(std::move(engine));
        return raw;
    };
    if (ready) {
        // With the default limits a server is due after 500 runs or 1800000 ms, half an hour.
        // Without the check for a starting one, each run that comes during the warm-up would start
        // another replacement.
        const bool due = ready->Runs() >= MaxRuns || ready->AgeMs() >= MaxAgeMs;
        // Runs keep going to it while its replacement warms up.
        if (due && !starting)
            startOne();
        return ready;
    }
    if (starting)
        return starting;
    return startOne();
}

// False also comes from the engine itself when it takes no more runs, so the caller has one rule:
// on false, start it plainly.
bool TWarmEngines::Take(const QString &Program, TWarmRun *Run)
{
    const TInspection inspection = Inspect(Program);
    if (!inspection.Warm) {
        TellPlainOnce(Program.trimmed(), inspection.Why);
        return false;
    }
    bool fresh = false;
    TWarmEngine *server = ServerFor(inspection.Key, fresh);
    return server && server->Take(Run);
}

void TWarmEngines::Prepare(const QString &Program)
{
    const TInspection inspection = Inspect(Program);
    if (!inspection.Warm) {
        TellPlainOnce(Program.trimmed(), inspection.Why);
        return;
    }
    bool fresh = false;
    ServerFor(inspection.Key, fresh);
}

// Retired servers stay in the list until they have ended and a later ServerFor drops them. As they
// are neither ready nor starting, the next run gets a new one.
void TWarmEngines::Restart()
{
    for (const auto &e : FEngines)
        e->Retire();
}

bool TWarmEngines::CanRunWarm(const QString &Program, QString *Why)
{
    const TInspection inspection = Inspect(Program);
    if (Why)
        *Why = inspection.Why;
    return inspection.Warm;
}

// Starts, retires and drops nothing. That is why it looks both in FFailed and at ended servers
// still in the list, whose failure ServerFor has not yet recorded.
QString TWarmEngines::Describe(const QString &Program)
{
    const TInspection inspection = Inspect(Program);
    if (!inspection.Warm)
        return tr("does not run warm: ")
               + (inspection.Why.isEmpty() ? tr("not a download engine") : inspection.Why);
    if (const auto failed = FFailed.constFind(FailedKey(inspection.Key)); failed != FFailed.constEnd())
        return tr("does not run warm: it did not load in the warm engine server (%1)").arg(failed.value());
    for (const auto &e : FEngines) {
        if (!(e->Key() == inspection.Key))
            continue;
        if (e->State() == TWarmEngine::wsReady)
            return tr("runs warm: Python %1").arg(e->ReadyText());
        if (e->State() == TWarmEngine::wsStarting)
            return tr("runs warm: its server is starting");
        if (e->State() == TWarmEngine::wsGone && e->ReadyText().isEmpty() && !e->FailReason().isEmpty())
            return tr("does not run warm: it did not load in the warm engine server (%1)")
                .arg(e->FailReason());
    }
    return tr("runs warm from its first run");
}

qint64 TWarmEngines::ServerPid(const QString &Program)
{
    const TInspection inspection = Inspect(Program);
    if (!inspection.Warm)
        return 0;
    qint64 pid = 0;
    // The last ready match wins, which is the same choice ServerFor makes when a replacement has
    // just become ready.
    for (const auto &e : FEngines)
        if (e->Key() == inspection.Key && e->State() == TWarmEngine::wsReady)
            pid = e->ServerPid();
    return pid;
}
