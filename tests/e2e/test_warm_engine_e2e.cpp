// Engine runs through the warm engine server are the engine's own runs: the same output
// and exit status as the same run started plainly, a stop that ends the whole tree, a
// server that nothing but the program can reach and that ends with it, and plain starts
// where the engine cannot run warm.
#include "DashFixture.h"
#include "LocalHttpServer.h"
#include "SiteFixture.h"
#include "TestEnv.h"
#include "core/engine/ProcessRunner.h"
#include "core/engine/WarmEngines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <csignal>
#include <unistd.h>

using namespace mvdtest;

namespace {

struct TRunResult
{
    QStringList Console;
    QStringList Errors;
    quint32 Exit = 0;
    bool Ended = false;
};

TRunResult RunEngine(const QString &Program, const QStringList &Args, bool SeparateErrors = false)
{
    TRunResult result;
    TProcessRunner runner;
    runner.SetProgram(Program);
    runner.SetArguments(Args);
    if (SeparateErrors)
        runner.OnErrorLine = [&](const QString &Line) { result.Errors << Line; };
    runner.OnTerminate = [&](quint32 Code) {
        result.Exit = Code;
        result.Ended = true;
    };
    runner.Run();
    QElapsedTimer clock;
    clock.start();
    while (!result.Ended && clock.elapsed() < 120000)
        QTest::qWait(10);
    result.Console = runner.ConsoleOutput();
    return result;
}

// What differs between any two runs of the engine, plain or not: the time of the run, the
// browser it names, and the speeds and times of transfers.
QStringList Steady(QStringList Lines)
{
    static const QRegularExpression epoch(QStringLiteral("\"epoch\": \\d+"));
    static const QRegularExpression speed(QStringLiteral("[0-9.]+ ?[KMG]?i?B/s|Unknown B/s|Unknown speed"));
    static const QRegularExpression eta(QStringLiteral("ETA [0-9:]+|ETA Unknown|in [0-9:]+"));
    // The engine names a browser picked at random at every start.
    static const QRegularExpression browser(QStringLiteral("Chrome/[0-9.]+"));
    static const QRegularExpression percent(QStringLiteral("^\\[download\\] +[0-9.]+% of"));
    QStringList out;
    for (QString line : Lines) {
        line.replace(epoch, QStringLiteral("\"epoch\": E"));
        line.replace(speed, QStringLiteral("S"));
        line.replace(browser, QStringLiteral("Chrome/V"));
        line.replace(eta, QStringLiteral("T"));
        // How often the engine rewrote a progress line depends on how fast bytes came.
        if (percent.match(line).hasMatch() && !line.contains(QStringLiteral("100%")))
            continue;
        // Progress is padded to the width of what it shows.
        if (line.startsWith(QStringLiteral("[download]")))
            line = line.simplified();
        out << line;
    }
    return out;
}

QByteArray FileBytes(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList ProcFields(qint64 Pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(f.readAll());
    // The name may hold blanks; what follows its closing parenthesis is one field each.
    return text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
}

// Processes of the process group Group (the guard of a child counts).
QList<qint64> GroupMembers(qint64 Group)
{
    QList<qint64> members;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        const QStringList f = ProcFields(pid);
        // Fields after the name: state, ppid, pgrp.
        if (f.size() > 2 && f.at(0) != QLatin1String("Z") && f.at(2).toLongLong() == Group)
            members << pid;
    }
    return members;
}

QString Comm(qint64 Pid)
{
    QFile f(QStringLiteral("/proc/%1/comm").arg(Pid));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// The socket inodes a process holds ("socket:[123]").
QStringList SocketsOf(qint64 Pid)
{
    QStringList sockets;
    const QString dir = QStringLiteral("/proc/%1/fd").arg(Pid);
    for (const QString &fd : QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        char buffer[256];
        const ssize_t n = ::readlink(QFile::encodeName(dir + QLatin1Char('/') + fd).constData(), buffer, sizeof buffer - 1);
        if (n > 0 && QByteArray(buffer, n).startsWith("socket:"))
            sockets << QString::fromLatin1(buffer, n);
    }
    return sockets;
}

// The warm engine servers of the program ProgramPid (their command line names it).
QList<qint64> WarmServersOf(qint64 ProgramPid)
{
    QList<qint64> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = f.readAll().split('\0');
        for (qsizetype i = 0; i + 2 < args.size(); ++i)
            if (args.at(i).endsWith("warm-engine.py") && args.at(i + 2) == QByteArray::number(ProgramPid)
                && ProcFields(pid).value(0) != QLatin1String("Z"))
                found << pid;
    }
    return found;
}

// Children of Parent that lead a process group of their own (a server's runs; its guard
// stays in its group).
QList<qint64> RunsOf(qint64 Parent)
{
    QList<qint64> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        const QStringList f = ok ? ProcFields(pid) : QStringList();
        if (f.size() > 2 && f.at(0) != QLatin1String("Z") && f.at(1).toLongLong() == Parent && f.at(2).toLongLong() == pid)
            found << pid;
    }
    return found;
}

bool Alive(qint64 Pid)
{
    const QStringList f = ProcFields(Pid);
    return !f.isEmpty() && f.at(0) != QLatin1String("Z");
}

QByteArray CommandLine(qint64 Pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(Pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestWarmEngineE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TWarmEngines> FWarm;
    std::unique_ptr<SiteFixture> FSite;
    std::unique_ptr<DashFixture> FDash;

    QString Engine() const { return TestEnginePath(); }

    // The same run, plainly and through the server.
    std::pair<TRunResult, TRunResult> BothWays(const QStringList &PlainArgs, const QStringList &WarmArgs,
                                               bool SeparateErrors = false)
    {
        FWarm->Enabled = false;
        TRunResult plain = RunEngine(Engine(), PlainArgs, SeparateErrors);
        FWarm->Enabled = true;
        TRunResult warm = RunEngine(Engine(), WarmArgs, SeparateErrors);
        return {plain, warm};
    }

private Q_SLOTS:
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        QVERIFY(FDir.isValid());
        FWarm = std::make_unique<TWarmEngines>(TWarmEngines::ServerScriptIn(AppDir() + QStringLiteral("/Tools")));
        FWarm->MakeCurrent();
        FSite = std::make_unique<SiteFixture>(1);
        QVERIFY2(FSite->IsReady(), qPrintable(FSite->ErrorMsg()));
        FSite->AddBigFeed(5);
        DashFixtureOptions options;
        options.Seconds = 1;
        FDash = std::make_unique<DashFixture>(options);
        QVERIFY2(FDash->IsReady(), qPrintable(FDash->ErrorMsg()));
        // The server warms up once; the runs below find it ready.
        FWarm->Prepare(Engine());
        QTRY_VERIFY_WITH_TIMEOUT(FWarm->ServerPid(Engine()) > 0, 60000);
        QVERIFY2(FWarm->Describe(Engine()).startsWith(QStringLiteral("runs warm")), qPrintable(FWarm->Describe(Engine())));
    }

    void sameOutputAndStatus_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<quint32>("exit");
        QTest::newRow("information") << QStringList{QStringLiteral("-j"), QStringLiteral("--no-playlist"), QStringLiteral("--"),
                                                     FSite->Url(QStringLiteral("/clip.mp4"))}
                                     << false << 0u;
        QTest::newRow("listing") << QStringList{QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("--skip-download"),
                                                 QStringLiteral("--get-id"), QStringLiteral("--"),
                                                 FSite->Url(QStringLiteral("/big-feed.xml"))}
                                 << true << 0u;
        QTest::newRow("failing link") << QStringList{QStringLiteral("-j"), QStringLiteral("--"),
                                                      FSite->Url(QStringLiteral("/no-such-video.mp4"))}
                                      << false << 1u;
        QTest::newRow("not an option") << QStringList{QStringLiteral("--no-such-option")} << true << 2u;
    }

    void sameOutputAndStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, separate);
        QFETCH(quint32, exit);
        args.prepend(QStringLiteral("--no-cache-dir"));
        const auto [plain, warm] = BothWays(args, args, separate);
        QVERIFY(plain.Ended && warm.Ended);
        QCOMPARE(warm.Exit, plain.Exit);
        QCOMPARE(warm.Exit, exit);
        if (Steady(warm.Console) != Steady(plain.Console)) {
            QFile a(FDir.filePath(QStringLiteral("plain.txt"))), b(FDir.filePath(QStringLiteral("warm.txt")));
            a.open(QIODevice::WriteOnly); a.write(plain.Console.join(QLatin1Char('\n')).toUtf8());
            b.open(QIODevice::WriteOnly); b.write(warm.Console.join(QLatin1Char('\n')).toUtf8());
            qWarning() << "kept in" << FDir.path();
            FDir.setAutoRemove(false);
        }
        QCOMPARE(Steady(warm.Console), Steady(plain.Console));
        QCOMPARE(Steady(warm.Errors), Steady(plain.Errors));
        QVERIFY(!plain.Console.join(QString()).trimmed().isEmpty() || !plain.Errors.isEmpty());
    }

    // A download of video and audio joined by FFmpeg: the same file, byte for byte, and the
    // same console.
    void downloadWithMerge()
    {
        const QString plainOut = FDir.filePath(QStringLiteral("plain/video.mp4"));
        const QString warmOut = FDir.filePath(QStringLiteral("warm/video.mp4"));
        const auto args = [&](const QString &Out) {
            return QStringList{QStringLiteral("--no-cache-dir"), QStringLiteral("-o"), Out, QStringLiteral("-f"),
                               QStringLiteral("137+140"), QStringLiteral("--merge-output-format"), QStringLiteral("mp4"),
                               QStringLiteral("--write-sub"), QStringLiteral("--sub-lang"), QStringLiteral("en"),
                               QStringLiteral("-v"), QStringLiteral("-c"), QStringLiteral("-w"), QStringLiteral("--"),
                               FDash->ManifestUrl()};
        };
        const auto [plain, warm] = BothWays(args(plainOut), args(warmOut));
        QVERIFY2(plain.Exit == 0, qPrintable(plain.Console.join(QLatin1Char('\n'))));
        QCOMPARE(warm.Exit, plain.Exit);
        const QByteArray plainBytes = FileBytes(plainOut);
        QVERIFY(plainBytes.size() > 1000);
        QVERIFY(FileBytes(warmOut) == plainBytes);
        QVERIFY(FileBytes(FDir.filePath(QStringLiteral("warm/video.en.vtt")))
                == FileBytes(FDir.filePath(QStringLiteral("plain/video.en.vtt"))));
        // The verbose header names the command line and the folders: only those differ.
        QStringList p = Steady(plain.Console);
        QStringList w = Steady(warm.Console);
        p.replaceInStrings(QStringLiteral("/plain/"), QStringLiteral("/X/"));
        w.replaceInStrings(QStringLiteral("/warm/"), QStringLiteral("/X/"));
        // The engine deletes the joined parts in the order of a set, which changes with the
        // hash seed of every interpreter start.
        for (QStringList *lines : {&p, &w}) {
            const auto deleting = [](const QString &L) { return L.startsWith(QStringLiteral("Deleting original file")); };
            const auto first = std::find_if(lines->begin(), lines->end(), deleting);
            std::sort(first, std::find_if_not(first, lines->end(), deleting));
        }
        QCOMPARE(w, p);
    }

    // Stop ends the engine and what it started (a shell and its sleep), and the guard.
    void stopEndsTheWholeTree()
    {
        TProcessRunner runner;
        bool ended = false;
        quint32 code = 0;
        runner.OnTerminate = [&](quint32 Code) {
            ended = true;
            code = Code;
        };
        runner.SetProgram(Engine());
        runner.SetArguments({QStringLiteral("--no-cache-dir"), QStringLiteral("--skip-download"), QStringLiteral("--exec"),
                             QStringLiteral("before_dl:sleep 60; : {}"), QStringLiteral("--"), FSite->Url(QStringLiteral("/clip.mp4"))});
        runner.Run();
        QTRY_VERIFY_WITH_TIMEOUT(runner.ProcessId() > 0, 30000);
        const qint64 group = runner.ProcessId();
        const auto sleeping = [&] {
            for (const qint64 pid : GroupMembers(group))
                if (Comm(pid) == QLatin1String("sleep"))
                    return true;
            return false;
        };
        // --skip-download: the 2023 release runs no before_dl hook then; it does with a download.
        if (!QTest::qWaitFor(sleeping, 20000)) {
            runner.TerminateTree();
            QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
            runner.SetArguments({QStringLiteral("--no-cache-dir"), QStringLiteral("-o"), FDir.filePath(QStringLiteral("stop.mp4")),
                                 QStringLiteral("--exec"), QStringLiteral("before_dl:sleep 60; : {}"), QStringLiteral("--"),
                                 FSite->Url(QStringLiteral("/clip.mp4"))});
            ended = false;
            runner.Run();
            QTRY_VERIFY_WITH_TIMEOUT(runner.ProcessId() > 0, 30000);
        }
        const qint64 tree = runner.ProcessId();
        QVERIFY(QTest::qWaitFor([&] {
            for (const qint64 pid : GroupMembers(tree))
                if (Comm(pid) == QLatin1String("sleep"))
                    return true;
            return false;
        }, 30000));
        QVERIFY(GroupMembers(tree).size() >= 3); // the engine, its guard, the hook
        // Run by the server, not by us, as the leader of a group of its own.
        QCOMPARE(ProcFields(tree).value(1).toLongLong(), FWarm->ServerPid(Engine()));
        QCOMPARE(ProcFields(tree).value(2).toLongLong(), tree);
        runner.TerminateTree();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        QVERIFY(code != 0);
        QTRY_VERIFY_WITH_TIMEOUT(GroupMembers(tree).isEmpty(), 10000);
    }

    // Only the program holds the other end of the server's one socket; the children hold
    // no end at all, and the socket has no name in the file system.
    void nothingElseReachesTheServer()
    {
        const qint64 server = FWarm->ServerPid(Engine());
        QVERIFY(server > 0);
        const QStringList serverSockets = SocketsOf(server);
        QCOMPARE(serverSockets.size(), 1);
        const QString inode = serverSockets.first().mid(8).chopped(1);
        QFile unixTable(QStringLiteral("/proc/net/unix"));
        QVERIFY(unixTable.open(QIODevice::ReadOnly));
        bool listed = false;
        for (const QByteArray &line : unixTable.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() >= 7 && f.at(6) == inode.toLatin1()) {
                listed = true;
                QCOMPARE(f.size(), 7); // no path after the inode
            }
        }
        QVERIFY(listed);
        // A child of a run: its descriptors are its own streams and nothing of the server's.
        TProcessRunner runner;
        bool ended = false;
        runner.OnTerminate = [&](quint32) { ended = true; };
        runner.SetProgram(Engine());
        runner.SetInputGate(true);
        runner.SetArguments({QStringLiteral("--no-cache-dir"), QStringLiteral("-o"), FDir.filePath(QStringLiteral("gate.mp4")),
                             QStringLiteral("--exec"), QStringLiteral("before_dl:read -r go || exit 1; : {}"),
                             QStringLiteral("--"), FSite->Url(QStringLiteral("/clip.mp4"))});
        runner.Run();
        QTRY_VERIFY_WITH_TIMEOUT(runner.ProcessId() > 0, 30000);
        const qint64 child = runner.ProcessId();
        // Looked at once the engine runs its own code (its hook waits at the gate): the few
        // instructions between the fork and the child's closing of the server's end are not.
        const auto atGate = [child] {
            const QList<qint64> members = GroupMembers(child);
            return std::any_of(members.cbegin(), members.cend(),
                               [](qint64 pid) { return Comm(pid) == QLatin1String("sh"); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(atGate(), 60000);
        for (const qint64 pid : GroupMembers(child))
            QVERIFY2(!SocketsOf(pid).contains(serverSockets.first()), qPrintable(Comm(pid)));
        runner.OpenGate();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    }

    // A replaced engine file gets a new server; the old one ends once idle. A server that
    // has had its runs is replaced too, without a run waiting for the new one.
    void restartsWhenTheEngineChanges()
    {
        const QString copy = FDir.filePath(QStringLiteral("engines/yt-dlp"));
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QFile::remove(copy);
        QVERIFY(QFile::copy(QFileInfo(Engine()).canonicalFilePath(), copy));
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
        const QStringList version{QStringLiteral("--version")};
        const TRunResult first = RunEngine(copy, version);
        QCOMPARE(first.Exit, 0u);
        const qint64 before = FWarm->ServerPid(copy);
        QVERIFY(before > 0);
        // An update puts a new file in place with a rename.
        const QString next = copy + QStringLiteral(".new");
        QFile::remove(next);
        QVERIFY(QFile::copy(copy, next));
        QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(copy).constData()) == 0);
        const TRunResult second = RunEngine(copy, version);
        QCOMPARE(second.Console, first.Console);
        const qint64 after = FWarm->ServerPid(copy);
        QVERIFY(after > 0 && after != before);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(before), 0) != 0, 10000);

        // After its runs, a replacement warms up while the old server still answers.
        FWarm->MaxRuns = 1;
        QCOMPARE(RunEngine(copy, version).Console, first.Console);
        QTRY_VERIFY_WITH_TIMEOUT(FWarm->ServerPid(copy) != after, 60000);
        FWarm->MaxRuns = 500;
        QCOMPARE(RunEngine(copy, version).Console, first.Console);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(after), 0) != 0, 10000);
    }

    // A frozen build and an engine that does not import start plainly, with the same result.
    void plainWhereItCannotRunWarm()
    {
        const QString frozen = FDir.filePath(QStringLiteral("frozen/yt-dlp_linux"));
        QVERIFY(QDir().mkpath(QFileInfo(frozen).path()));
        QVERIFY(QFile::copy(QStringLiteral("/bin/echo"), frozen));
        QString why;
        QVERIFY(!FWarm->CanRunWarm(frozen, &why));
        QVERIFY2(why.contains(QStringLiteral("frozen")), qPrintable(why));
        const TRunResult echo = RunEngine(frozen, {QStringLiteral("-j"), QStringLiteral("--"), QStringLiteral("link")});
        QCOMPARE(echo.Exit, 0u);
        QCOMPARE(echo.Console.value(0), QStringLiteral("-j -- link"));

        const QString broken = FDir.filePath(QStringLiteral("broken/yt-dlp"));
        QVERIFY(QDir().mkpath(QFileInfo(broken).path()));
        QVERIFY(WriteExecutable(broken, "#!/usr/bin/python3\nimport yt_dlp_not_here\n"));
        QVERIFY(FWarm->CanRunWarm(broken));
        FWarm->Enabled = false;
        const TRunResult plain = RunEngine(broken, {QStringLiteral("-j")});
        FWarm->Enabled = true;
        const TRunResult fallback = RunEngine(broken, {QStringLiteral("-j")});
        QCOMPARE(fallback.Exit, plain.Exit);
        QCOMPARE(fallback.Exit, 1u);
        QCOMPARE(fallback.Console, plain.Console);
        QVERIFY2(FWarm->Describe(broken).contains(QStringLiteral("did not load")), qPrintable(FWarm->Describe(broken)));
        // Once known, it is not tried again.
        QCOMPARE(RunEngine(broken, {QStringLiteral("-j")}).Console, plain.Console);
        QCOMPARE(FWarm->ServerPid(broken), 0);
    }

    // The headless program killed outright: its server and the server's children go too.
    void serverEndsWithTheProgram()
    {
        LocalHttpServer hold;
        QVERIFY(hold.IsListening());
        HttpResponse never;
        never.DelayMs = 120000;
        hold.SetRoute(QStringLiteral("/held.mp4"), never);
        QProcess cli;
        cli.start(AppDir() + QStringLiteral("/morvane"), {QStringLiteral("info"), hold.Url(QStringLiteral("/held.mp4"))});
        QVERIFY(cli.waitForStarted());
        const qint64 pid = cli.processId();
        QList<qint64> servers;
        QList<qint64> runs;
        QVERIFY(QTest::qWaitFor([&] {
            servers = WarmServersOf(pid);
            runs = servers.isEmpty() ? QList<qint64>() : RunsOf(servers.first());
            return !runs.isEmpty() && GroupMembers(runs.first()).size() >= 2;
        }, 90000));
        // ps shows the run as the engine with its arguments.
        QVERIFY2(CommandLine(runs.first()).contains(hold.Url(QStringLiteral("/held.mp4")).toUtf8()), CommandLine(runs.first()).constData());
        const QList<qint64> tree = GroupMembers(runs.first());
        QVERIFY(tree.size() >= 2); // the run and its guard
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        QVERIFY(cli.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(WarmServersOf(pid).isEmpty(), 10000);
        for (const qint64 p : servers + tree)
            QTRY_VERIFY_WITH_TIMEOUT(!Alive(p), 10000);
    }

    void cleanupTestCase()
    {
        const qint64 server = FWarm ? FWarm->ServerPid(Engine()) : 0;
        FWarm.reset();
        // Letting go of the registry ends its servers.
        if (server > 0)
            QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(server), 0) != 0, 5000);
    }
};

MVD_TEST_MAIN(TestWarmEngineE2E)
#include "test_warm_engine_e2e.moc"
