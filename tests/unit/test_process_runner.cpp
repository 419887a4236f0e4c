/*
 * Checks how child programs are started, read and ended, on Linux, with real scripts and
 * processes. Output bytes pass through a line assembler that turns them into events; the runner
 * hands these to OnRead, keeps the resulting console lines, and raises OnTerminate once when a run
 * ends. One table of cases drives both the assembler alone and the runner with a real child, so
 * the two must agree. Other tests follow whole process trees through /proc, and one starts this
 * same executable as a host to be killed. Events arrive through the event loop, so the tests wait
 * with the QTRY macros.
 */
#include "TestEnv.h"
#include "core/engine/BaseProcess.h"
#include "core/engine/ConsoleLineAssembler.h"
#include "core/video/VideoExtractionProcessThread.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace {

// Writes each argument (hex bytes) as one piece of output. After a piece it waits until
// the parent has seen the given number of read events (it creates ack_<n> files), so
// every piece arrives on its own however busy the machine is.
const char *const PiecesScript = R"(import os, sys, time
ackdir = sys.argv[1]
for arg in sys.argv[2:]:
    data, _, want = arg.partition(':')
    sys.stdout.buffer.write(bytes.fromhex(data))
    sys.stdout.buffer.flush()
    if want:
        path = os.path.join(ackdir, 'ack_' + want)
        deadline = time.time() + 10
        while not os.path.exists(path) and time.time() < deadline:
            time.sleep(0.005)
)";

// Starts a grandchild, reports its pid, then waits.
const char *const TreeScript = R"(#!/bin/bash
sleep 300 &
echo "grandchild $!"
sleep 300
)";

// Same, but both refuse the polite signal.
const char *const StubbornTreeScript = R"(#!/bin/bash
trap '' TERM
sleep 300 &
echo "grandchild $!"
sleep 300
)";

// Starts a grandchild that ignores the polite signal (as a busy FFmpeg may), writes both
// ids to the file named by its argument, then waits.
const char *const RecordingTreeScript = R"(#!/bin/bash
trap '' TERM
sleep 300 &
echo "$$ $!" > "$1.tmp"
mv "$1.tmp" "$1"
sleep 300
)";

// When set, this test program runs as a host that starts the named program through a
// runner and waits for ever, so a test can kill the host as the system might.
const char *const HostVariable = "MVD_TEST_RUNNER_HOST";

// Takes the program and its argument from the environment, so the command line plays no part.
// Nothing here ends the event loop, so the process stays, with the runner alive on the stack,
// until it is killed from outside.
int RunAsHost(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TProcessRunner runner;
    runner.SetProgram(qEnvironmentVariable(HostVariable));
    runner.SetArguments({qEnvironmentVariable("MVD_TEST_RUNNER_ARG")});
    runner.Run();
    return app.exec();
}

// True when the process has no readable /proc entry or is only a zombie. Tests poll this for
// grandchildren, which they can't wait for because those aren't their own children.
bool ProcessGone(qint64 Pid)
{
    // A killed orphan may linger as a zombie until it is reaped; it runs no more.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold blanks or parentheses, so the
    // search is for the last one. In "123 (sleep) S 1" it is at index 10 and the state letter at
    // 12. Text without one, as when the process vanishes before the read, counts as gone.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// Keeps what a runner reports, in order of arrival. Bind stores lambdas that hold this object's
// address, so it must stay in place while the runner can still raise events.
struct TRecorder
{
    QStringList Texts;
    QList<bool> NewLine;
    int Ends = 0;
    quint32 ExitCode = 0;
    // Left empty, no acknowledgement files are written. Only the test that feeds pieces.py sets
    // it, before the child starts.
    QString AckDir;

    void Bind(TProcessRunner &Runner)
    {
        Runner.OnRead = [this](const QString &Text, bool StartsNewLine) {
            Texts.append(Text);
            NewLine.append(StartsNewLine);
            if (!AckDir.isEmpty()) {
                // The name carries the number of events so far, and opening the file is enough to
                // create it. The child polls for the number it was told to expect after its
                // current piece.
                QFile ack(AckDir + QStringLiteral("/ack_%1").arg(Texts.size()));
                ack.open(QIODevice::WriteOnly);
            }
        };
        Runner.OnTerminate = [this](quint32 Code) {
            // Counted instead of flagged, so that an end raised twice would be noticed.
            ++Ends;
            ExitCode = Code;
        };
    }

    // Gives 0 until the script's line has been read, so callers can poll it to learn that the
    // grandchild is running.
    qint64 GrandchildPid() const
    {
        static const QRegularExpression re(QStringLiteral("^grandchild (\\d+)$"));
        for (const QString &t : Texts) {
            const auto m = re.match(t);
            if (m.hasMatch())
                return m.captured(1).toLongLong();
        }
        return 0;
    }
};

} // namespace

class TestProcessRunner : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    // Returns an empty path on failure. The file is closed before it is used, since Linux won't
    // execute one that is open for writing, and it needs the execute bit because some scripts are
    // started directly.
    QString WriteScript(const QString &Name, const char *Text)
    {
        const QString path = FDir.filePath(Name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(Text);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // Pieces, the read events they must raise (text and new-line flag) and the console
    // output list they leave. Shared by the pure assembler test and the runner test.
    static void LineCases()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("newLine");
        QTest::addColumn<QStringList>("list");

        QByteArrayList tenPieces;
        QStringList tenTexts;
        QList<bool> tenFlags;
        QByteArray onePiece;
        // Each piece goes back to the line start and rewrites the line. Only the first one starts
        // a line, so the other nine events carry a false flag and the list keeps a single entry.
        for (int i = 1; i <= 10; ++i) {
            const QByteArray p = "\r[download] " + QByteArray::number(i * 10) + "%";
            tenPieces << p;
            onePiece += p;
            tenTexts << QStringLiteral("[download] %1%").arg(i * 10);
            tenFlags << (i == 1);
        }
        QTest::newRow("ten rewrites in ten pieces") << tenPieces << tenTexts << tenFlags
                                                    << QStringList{QStringLiteral("[download] 100%")};
        // Events describe the line as it stands at the end of a piece. Ten rewrites in one piece
        // therefore raise one event, with the last text.
        QTest::newRow("ten rewrites in one piece") << QByteArrayList{onePiece}
                                                   << QStringList{QStringLiteral("[download] 100%")} << QList<bool>{true}
                                                   << QStringList{QStringLiteral("[download] 100%")};
        QTest::newRow("last line without line feed")
            << QByteArrayList{"first\nsecond"} << QStringList{QStringLiteral("first"), QStringLiteral("second")}
            << QList<bool>{true, true} << QStringList{QStringLiteral("first"), QStringLiteral("second")};
        // A line feed opens the next line at once, so "abc\n" raises "abc" and then an empty line.
        // The text "def" fills that open line, which is why its flag is false and the list has
        // three entries, not four.
        QTest::newRow("pieces ending in line feed")
            << QByteArrayList{"abc\n", "def\n"}
            << QStringList{QStringLiteral("abc"), QString(), QStringLiteral("def"), QString()}
            << QList<bool>{true, true, false, true}
            << QStringList{QStringLiteral("abc"), QStringLiteral("def"), QString()};
        // An event carries the whole line so far, not just the new part, so a receiver replaces
        // its last line instead of appending to it.
        QTest::newRow("line continued in the next piece")
            << QByteArrayList{"[download]  4", "5.3% of 10.00MiB\n"}
            << QStringList{QStringLiteral("[download]  4"), QStringLiteral("[download]  45.3% of 10.00MiB"), QString()}
            << QList<bool>{true, false, true}
            << QStringList{QStringLiteral("[download]  45.3% of 10.00MiB"), QString()};
        // An incomplete UTF-8 sequence is held back until the rest arrives: the first piece raises
        // only "a", and its byte C3 joins A9 from the second to form one character.
        QTest::newRow("character split across pieces")
            << QByteArrayList{"a\xc3", "\xa9" "b\xe2\x82", "\xac\n"}
            << QStringList{QStringLiteral("a"), QStringLiteral("a\u00e9b"), QStringLiteral("a\u00e9b\u20ac"), QString()}
            << QList<bool>{true, false, false, true}
            << QStringList{QStringLiteral("a\u00e9b\u20ac"), QString()};
        // Carriage return moves to the line start without erasing. XY replaces only the first two
        // characters of abcdef, which leaves XYcdef.
        QTest::newRow("carriage return overwrites, line feed ends")
            << QByteArrayList{"abcdef\rXY\r\n"} << QStringList{QStringLiteral("XYcdef"), QString()}
            << QList<bool>{true, true} << QStringList{QStringLiteral("XYcdef"), QString()};
        // Backspace moves the position without erasing, so z lands on y. NUL and BEL each appear
        // as a blank. The second array needs its length of 4 because it begins with a NUL byte.
        QTest::newRow("tab, backspace, NUL and BEL")
            << QByteArrayList{QByteArray("a\tb\b\bxy\bz") + QByteArray("\0q\aw", 4)}
            << QStringList{QStringLiteral("a       xz q w")} << QList<bool>{true}
            << QStringList{QStringLiteral("a       xz q w")};
        // Four backspaces after two characters stop at position 0, so c replaces a and b remains.
        QTest::newRow("backspace stops at the line start")
            << QByteArrayList{"ab\b\b\b\bc"} << QStringList{QStringLiteral("cb")} << QList<bool>{true}
            << QStringList{QStringLiteral("cb")};
    }

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them if it fails, so they can rely on the
    // scripts being in the folder.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(!WriteScript(QStringLiteral("pieces.py"), PiecesScript).isEmpty());
        QVERIFY(!WriteScript(QStringLiteral("tree.sh"), TreeScript).isEmpty());
        QVERIFY(!WriteScript(QStringLiteral("stubborn.sh"), StubbornTreeScript).isEmpty());
        QVERIFY(!WriteScript(QStringLiteral("recording.sh"), RecordingTreeScript).isEmpty());
    }

    void assembler_data() { LineCases(); }
    void assembler()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, newLine);
        QFETCH(QStringList, list);

        TConsoleLineAssembler assembler;
        std::vector<TConsoleLineEvent> events;
        for (const QByteArray &p : pieces)
            assembler.Feed(p, events);
        QStringList gotTexts;
        QList<bool> gotFlags;
        QStringList gotList;
        for (const TConsoleLineEvent &e : events) {
            gotTexts << e.Text;
            gotFlags << e.StartsNewLine;
            // Replays the events on a plain list: one that starts a new line adds an entry, any
            // other replaces the last. The result must equal the list the runner keeps in the next
            // test.
            TConsoleLineAssembler::ApplyTo(e, gotList);
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotFlags, newLine);
        QCOMPARE(gotList, list);
    }

    // The same contract through a real child that writes the pieces one by one.
    void runnerPieces_data() { LineCases(); }
    void runnerPieces()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, newLine);
        QFETCH(QStringList, list);

        // Expected events after each piece, for the child's handshake.
        TConsoleLineAssembler counter;
        std::vector<TConsoleLineEvent> counted;
        QTemporaryDir ackDir(FDir.filePath(QStringLiteral("ack-XXXXXX")));
        QStringList args{FDir.filePath(QStringLiteral("pieces.py")), ackDir.path()};
        for (const QByteArray &p : pieces) {
            counter.Feed(p, counted);
            // Each argument is the piece in hex, a colon and the total of events expected so far.
            // For "abc\n" and "def\n" these are 6162630a:2 and 6465660a:4. The total matches the
            // numbering of the ack files, which also runs on across pieces.
            args << QString::fromLatin1(p.toHex()) + QLatin1Char(':') + QString::number(counted.size());
        }

        TBaseProcess process;
        TRecorder rec;
        rec.AckDir = ackDir.path();
        rec.Bind(process.Process());
        process.Process().SetProgram(QStringLiteral("/usr/bin/python3"));
        process.Process().SetArguments(args);
        process.Process().Run();
        QVERIFY(process.Process().IsActive());
        QTRY_COMPARE_WITH_TIMEOUT(rec.Ends, 1, 30000);
        QCOMPARE(rec.ExitCode, 0u);
        QCOMPARE(rec.Texts, texts);
        QCOMPARE(rec.NewLine, newLine);
        QCOMPARE(process.Process().ConsoleOutput(), list);
        QVERIFY(!process.Process().IsActive());
        // The process id goes back to 0 once the child has ended, so an old id can't be taken for
        // a running one.
        QCOMPARE(process.Process().ProcessId(), qint64(0));
    }

    void silentChildAndExitCode()
    {
        TBaseProcess process;
        TRecorder rec;
        rec.Bind(process.Process());
        process.Process().SetProgram(QStringLiteral("/bin/sh"));
        process.Process().SetArguments({QStringLiteral("-c"), QStringLiteral("exit 3")});
        process.Process().Run();
        QTRY_COMPARE_WITH_TIMEOUT(rec.Ends, 1, 10000);
        QCOMPARE(rec.ExitCode, 3u);
        QVERIFY(rec.Texts.isEmpty());
        QVERIFY(process.Process().ConsoleOutput().isEmpty());
        // Stop after the end changes nothing.
        process.Stop();
        QVERIFY(!process.StoppedByUser());
        // Gives queued events time to run, so a second end caused by the late Stop would show in
        // the count.
        QTest::qWait(50);
        QCOMPARE(rec.Ends, 1);
    }

    // Standard error shares the stream; the child leads its own group at the lowest priority;
    // an argument with blanks and quotes reaches the child as one argument.
    void childSetup()
    {
        TBaseProcess process;
        TRecorder rec;
        rec.Bind(process.Process());
        // The blanks around the path are deliberate: the runner has to trim them or the program
        // wouldn't be found.
        process.Process().SetProgram(QStringLiteral("  /usr/bin/python3  "));
        process.Process().SetArguments(
            {QStringLiteral("-c"),
             QStringLiteral("import os, sys\n"
                            "print('group', os.getpgid(0) == os.getpid(), 'nice', os.nice(0), flush=True)\n"
                            "print('err', flush=True, file=sys.stderr)\n"
                            "print(repr(sys.argv[1:]), flush=True)"),
             QStringLiteral("a \"b\" c"), QStringLiteral("-x")});
        process.Process().Run();
        QTRY_COMPARE_WITH_TIMEOUT(rec.Ends, 1, 10000);
        QCOMPARE(rec.ExitCode, 0u);
        const QStringList out = process.Process().ConsoleOutput();
        // The child leads its group when its group id equals its own id. Calling os.nice(0)
        // changes nothing and returns the current value; 19 is the lowest priority on Linux.
        QVERIFY2(out.contains(QStringLiteral("group True nice 19")), qPrintable(out.join(QLatin1Char('|'))));
        QVERIFY(out.contains(QStringLiteral("err")));
        QVERIFY(out.contains(QStringLiteral("['a \"b\" c', '-x']")));
    }

    void nextChildFromEndEvent()
    {
        TBaseProcess process;
        TProcessRunner &runner = process.Process();
        int ends = 0;
        QList<quint32> codes;
        // The runner is already inactive when it raises the end, so a handler may set it up and
        // run it again. The check for the first end keeps the second run from starting a third.
        runner.OnTerminate = [&](quint32 Code) {
            ++ends;
            codes << Code;
            if (ends == 1) {
                QVERIFY(!runner.IsActive());
                runner.SetArguments({QStringLiteral("-c"), QStringLiteral("echo two; exit 4")});
                runner.Run();
                QVERIFY(runner.IsActive());
            }
        };
        runner.SetProgram(QStringLiteral("/bin/sh"));
        runner.SetArguments({QStringLiteral("-c"), QStringLiteral("echo one")});
        runner.Run();
        QTRY_COMPARE_WITH_TIMEOUT(ends, 2, 10000);
        QCOMPARE(codes, (QList<quint32>{0u, 4u}));
        // Console output isn't cleared by a new run. Each echo leaves its line and the empty one
        // opened by the line feed, so two runs give four entries.
        QCOMPARE(runner.ConsoleOutput(), (QStringList{QStringLiteral("one"), QString(), QStringLiteral("two"), QString()}));
    }

    void stopKillsTree_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("polite signal") << QStringLiteral("tree.sh");
        // A signal ignored by the shell stays ignored in the programs it starts, so the sleeping
        // grandchild refuses it too and both have to be killed outright.
        QTest::newRow("signal ignored, killed after grace") << QStringLiteral("stubborn.sh");
    }
    void stopKillsTree()
    {
        QFETCH(QString, script);
        TBaseProcess process;
        TRecorder rec;
        rec.Bind(process.Process());
        process.Process().SetProgram(FDir.filePath(script));
        process.Process().Run();
        // Once the grandchild's id has been read, both processes are known to exist; stopping
        // earlier could pass without testing the tree.
        QTRY_VERIFY_WITH_TIMEOUT(rec.GrandchildPid() != 0, 10000);
        const qint64 child = process.Process().ProcessId();
        const qint64 grandchild = rec.GrandchildPid();
        QVERIFY(child > 0);
        QVERIFY(!ProcessGone(grandchild));

        process.Stop();
        QVERIFY(process.StoppedByUser());
        QTRY_COMPARE_WITH_TIMEOUT(rec.Ends, 1, 15000);
        QVERIFY(rec.ExitCode != 0);
        // The end event tells of the direct child only, so the grandchild is polled for
        // separately, while the child must be gone already.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(grandchild), 15000);
        QVERIFY(ProcessGone(child));
    }

    void destroyingWrapperEndsTree()
    {
        auto process = std::make_unique<TBaseProcess>();
        TRecorder rec;
        rec.Bind(process->Process());
        process->Process().SetProgram(FDir.filePath(QStringLiteral("tree.sh")));
        process->Process().Run();
        QTRY_VERIFY_WITH_TIMEOUT(rec.GrandchildPid() != 0, 10000);
        const qint64 child = process->Process().ProcessId();
        const qint64 grandchild = rec.GrandchildPid();
        // Both ids were copied beforehand, because the wrapper can't be asked any more. Destroying
        // it ends the tree but raises no end event, as the count of 0 after the short wait
        // confirms.
        process.reset();
        QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(grandchild), 10000);
        QVERIFY(ProcessGone(child));
        QTest::qWait(50);
        QCOMPARE(rec.Ends, 0);
    }

    // The owner may let the wrapper go from inside either event.
    void ownerGoesInsideHandlers()
    {
        // Raw pointers are used because the handlers delete the object whose event is still being
        // delivered. Code in the runner must therefore touch no member after calling a handler
        // unless it knows the object still lives.
        auto *first = new TBaseProcess;
        bool ended = false;
        first->Process().OnTerminate = [&](quint32) {
            delete first;
            first = nullptr;
            ended = true;
        };
        first->Process().SetProgram(QStringLiteral("/bin/echo"));
        first->Process().SetArguments({QStringLiteral("hi")});
        first->Process().Run();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);

        auto *second = new TBaseProcess;
        qint64 grandchild = 0;
        second->Process().OnRead = [&](const QString &Text, bool) {
            if (Text.startsWith(QLatin1String("grandchild "))) {
                // The prefix "grandchild " is 11 characters long, so the id starts at index 11.
                grandchild = Text.mid(11).toLongLong();
                delete second;
                second = nullptr;
            }
        };
        second->Process().SetProgram(FDir.filePath(QStringLiteral("tree.sh")));
        second->Process().Run();
        QTRY_VERIFY_WITH_TIMEOUT(second == nullptr, 10000);
        QVERIFY(grandchild > 0);
        QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(grandchild), 10000);
        QTest::qWait(50); // pending deletions run
    }

    void missingProgramReportsError()
    {
        TBaseProcess process;
        TRecorder rec;
        rec.Bind(process.Process());
        const QString missing = FDir.filePath(QStringLiteral("no-such-program"));
        process.Process().SetProgram(missing);
        process.Process().Run();
        // The end is never raised from inside Run.
        QCOMPARE(rec.Ends, 0);
        QTRY_COMPARE_WITH_TIMEOUT(rec.Ends, 1, 5000);
        QCOMPARE(rec.ExitCode, TProcessRunner::StartFailedExitCode);
        const QString error = process.Process().ErrorMsg();
        QVERIFY(error.contains(missing));
        QVERIFY2(error.contains(QStringLiteral("No such file"), Qt::CaseInsensitive), qPrintable(error));
        // The error text also becomes the first console line. Reading it with value(0) gives an
        // empty string if the list is empty, so the comparison fails instead of the program
        // crashing.
        QCOMPARE(process.Process().ConsoleOutput().value(0), error);
        QVERIFY(!process.Process().IsActive());

        // The runner stays usable.
        process.Process().ConsoleOutput().clear();
        process.Process().SetProgram(QStringLiteral("/bin/true"));
        process.Process().Run();
        QTRY_COMPARE_WITH_TIMEOUT(rec.Ends, 2, 5000);
        QCOMPARE(rec.ExitCode, 0u);
        // A new run clears the error of the one before, so the message speaks only for the latest
        // start.
        QVERIFY(process.Process().ErrorMsg().isEmpty());
    }

    // The program that started an engine is killed: the engine and everything it started
    // end with it, also a grandchild that ignores the polite signal.
    void engineGroupEndsWithItsProgram()
    {
        const QString ids = FDir.filePath(QStringLiteral("host-ids"));
        // The host is killed with SIGKILL, which can't be caught, so no destructor or handler of
        // its runner gets to run. Ending the engine group must not depend on the host's own
        // cleanup.
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(HostVariable), FDir.filePath(QStringLiteral("recording.sh")));
        env.insert(QStringLiteral("MVD_TEST_RUNNER_ARG"), ids);
        host.setProcessEnvironment(env);
        // Starts this same executable; main finds the variable in the environment and acts as the
        // host instead of running the tests.
        host.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(host.waitForStarted());
        // The script writes to a temporary name and then renames the file, so once it exists under
        // this name both ids are complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ids), 10000);
        QFile f(ids);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> pids = f.readAll().trimmed().split(' ');
        QCOMPARE(pids.size(), 2);
        const qint64 engine = pids.at(0).toLongLong();
        const qint64 grandchild = pids.at(1).toLongLong();
        QVERIFY(!ProcessGone(engine));
        QVERIFY(!ProcessGone(grandchild));

        ::kill(static_cast<pid_t>(host.processId()), SIGKILL);
        QVERIFY(host.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(engine) && ProcessGone(grandchild), 5000);
    }

    // A run that writes more than its limit is ended; what it wrote past the limit is not kept.
    void outputLimitEndsTheRun()
    {
        TBaseProcess process;
        TRecorder rec;
        rec.Bind(process.Process());
        process.Process().SetOutputLimit(1024 * 1024);
        process.Process().SetProgram(QStringLiteral("/bin/sh"));
        // The command yes repeats its line without end, so only the output limit can finish this
        // run.
        process.Process().SetArguments({QStringLiteral("-c"), QStringLiteral("yes 0123456789abcdef")});
        process.Process().Run();
        QTRY_COMPARE_WITH_TIMEOUT(rec.Ends, 1, 15000);
        QVERIFY(process.Process().OutputLimitExceeded());
        QVERIFY(rec.ExitCode != 0);
        qsizetype kept = 0;
        // One is added per line for the line feed that the list doesn't keep. The last entry may
        // have had none, which is why the upper bound allows one more than the limit.
        for (const QString &line : process.Process().ConsoleOutput())
            kept += line.size() + 1;
        QVERIFY2(kept <= 1024 * 1024 + 1, qPrintable(QString::number(kept)));
        // The lower bound shows that output from before the limit is kept and not thrown away with
        // the rest.
        QVERIFY(kept > 512 * 1024);

        // The next run starts with a clean count.
        process.Process().SetArguments({QStringLiteral("-c"), QStringLiteral("echo small")});
        process.Process().Run();
        QTRY_COMPARE_WITH_TIMEOUT(rec.Ends, 2, 10000);
        QVERIFY(!process.Process().OutputLimitExceeded());
        QCOMPARE(rec.ExitCode, 0u);
    }

    // One line of several megabytes in many pieces arrives whole.
    void longLineInManyPieces()
    {
        TBaseProcess process;
        int reads = 0;
        process.Process().OnRead = [&reads](const QString &, bool) { ++reads; };
        int ends = 0;
        process.Process().OnTerminate = [&ends](quint32) { ++ends; };
        process.Process().SetProgram(QStringLiteral("/usr/bin/python3"));
        process.Process().SetArguments(
            {QStringLiteral("-c"), QStringLiteral("import sys\n"
                                                  "for i in range(200):\n"
                                                  "    sys.stdout.write('%05d' % i + 'x' * 19995); sys.stdout.flush()\n"
                                                  "sys.stdout.write('\\n')")});
        process.Process().Run();
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 20000);
        const QStringList &out = process.Process().ConsoleOutput();
        QCOMPARE(out.size(), 2);
        // Each of the 200 pieces is a five-digit number and 19995 letters, so 20000 characters.
        // Piece 199 must then begin at 199 * 20000, which shows that nothing was lost or moved.
        QCOMPARE(out.first().size(), 200 * 20000);
        QVERIFY(out.first().startsWith(QStringLiteral("00000xxx")));
        QCOMPARE(out.first().mid(199 * 20000, 5), QStringLiteral("00199"));
        // How the pipe divides the data isn't fixed, so the test asks only for more reads than a
        // single delivery with its line feed would raise.
        QVERIFY(reads > 2);
    }

    void threadCollectsChunks()
    {
        TVideoExtractionProcessThread thread(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, time\n"
                            "for part in ['{\"a\": ', '1', '}\\npartial']:\n"
                            "    sys.stdout.write(part); sys.stdout.flush(); time.sleep(0.4)\n"
                            "sys.exit(2)")});
        QVERIFY(!thread.IsRunning());
        thread.Start();
        QVERIFY(thread.IsRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!thread.IsRunning(), 20000);
        QCOMPARE(thread.ExitCode(), 2);
        // Unlike the runner's console lines, these entries are the chunks as they were read, with
        // line feeds left inside. The pauses in the script keep the three writes apart.
        QCOMPARE(thread.ConsoleOutput(),
                 (QStringList{QStringLiteral("{\"a\": "), QStringLiteral("1"), QStringLiteral("}\npartial")}));
        QVERIFY(thread.ErrorMsg().isEmpty());
    }

    void threadStopAndMissingProgram()
    {
        TVideoExtractionProcessThread thread(FDir.filePath(QStringLiteral("tree.sh")), {});
        thread.Start();
        // There is no event to wait for here, so the pause gives the script time to print its
        // grandchild's id, which the match below needs.
        QTest::qWait(300);
        thread.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!thread.IsRunning(), 10000);
        QVERIFY(thread.ExitCode() != 0);
        static const QRegularExpression re(QStringLiteral("grandchild (\\d+)"));
        // The chunks are joined first because the id's line may be spread over more than one of
        // them.
        const auto m = re.match(thread.ConsoleOutput().join(QString()));
        QVERIFY(m.hasMatch());
        QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(m.captured(1).toLongLong()), 10000);

        TVideoExtractionProcessThread missing(FDir.filePath(QStringLiteral("no-such-program")), {});
        missing.Start();
        QTRY_VERIFY_WITH_TIMEOUT(!missing.IsRunning(), 10000);
        // A program that can't be started leaves the exit code at 0, so callers have to look at
        // ErrorMsg to tell this from success.
        QCOMPARE(missing.ExitCode(), 0);
        QVERIFY(!missing.ErrorMsg().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    // The host role is settled first because RunAsHost creates its own QCoreApplication, and a
    // process may have only one at a time.
    if (qEnvironmentVariableIsSet(HostVariable))
        return RunAsHost(argc, argv);
    mvdtest::IsolateUserFolders();
    QCoreApplication app(argc, argv);
    TestProcessRunner tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_process_runner.moc"
