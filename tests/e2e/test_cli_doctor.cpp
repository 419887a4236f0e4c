// "morvane doctor": what is missing and how to fix it, and the exit status that says so.
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

using namespace mvdtest;

namespace {

struct CliResult
{
    // Stays -1 unless the program ended by itself, so a crash or a run killed for taking too long
    // matches neither status the cases expect, 0 or 1.
    int exitCode = -1;
    QString out;
};

CliResult RunDoctor()
{
    QProcess p;
    // No runtime of the system may answer for the program's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces the inherited PATH entirely, so a deno in a folder such as ~/.deno/bin stays out of
    // reach. initTestCase checks these same two folders; change them together.
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    p.setProcessEnvironment(env);
    p.start(AppDir() + QStringLiteral("/morvane"), {QStringLiteral("doctor")});
    CliResult r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waits for the killed process to be reaped, so that exitStatus() reports a crash and the
        // result becomes -1.
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Standard output only: every text the cases look for has to be printed there, not on standard
    // error.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

using mvdtest::WriteExecutable;

QString AppData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/MorvaneVideoDownloader");
}

} // namespace

class TestCliDoctor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every case of the class, not just this function.
        if (!QFile::exists(AppDir() + QStringLiteral("/morvane")))
            QSKIP("the headless program was not built");
        if (!QFile::exists(QStringLiteral("/usr/bin/ffmpeg")) || !QFile::exists(QStringLiteral("/usr/bin/ffprobe")))
            QSKIP("FFmpeg is not installed");
        if (QFile::exists(QStringLiteral("/usr/bin/deno")) || QFile::exists(QStringLiteral("/bin/deno")))
            QSKIP("this machine has a JavaScript runtime of its own");
        QVERIFY(QDir().mkpath(AppData()));
    }

    void missingRuntimeIsNamedWithItsFix()
    {
        // A shell script that prints a version plays the engine. With it and FFmpeg working, the
        // exit status of 1 comes from the missing runtime alone.
        QVERIFY(WriteExecutable(AppData() + QStringLiteral("/yt-dlp"), "#!/bin/sh\necho 2025.11.12\n"));
        // The result is ignored because remove() also returns false when there was no copy to
        // delete.
        QFile::remove(AppData() + QStringLiteral("/deno"));
        const CliResult r = RunDoctor();
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral("yt-dlp: works")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("JavaScript runtime: does not work")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("problem: No JavaScript runtime (deno) was found")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("fix: run \"morvane update-engines\"")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("FFmpeg: works")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("ffprobe: works")), qPrintable(r.out));
    }

    void everythingPresentExitsZero()
    {
        QVERIFY(WriteExecutable(AppData() + QStringLiteral("/yt-dlp"), "#!/bin/sh\necho 2025.11.12\n"));
        // The report is expected to keep only the number of this line: "deno 2.5.6 (stable, ...)"
        // becomes "version: 2.5.6".
        QVERIFY(WriteExecutable(AppData() + QStringLiteral("/deno"),
                                "#!/bin/sh\necho 'deno 2.5.6 (stable, release, x86_64-unknown-linux-gnu)'\n"));
        const CliResult r = RunDoctor();
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("JavaScript runtime: works")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("version: 2.5.6 (deno, the program's own copy)")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Everything needed is in place.")), qPrintable(r.out));
    }

    // The Debian engine still downloads, so it is no failure, but the fix is named.
    void oldEngineIsAWarning()
    {
        // Only the engine is replaced. The deno script comes from everythingPresentExitsZero,
        // which Qt Test runs earlier because it is declared earlier; without it the runtime would
        // be missing and the status 1.
        QVERIFY(WriteExecutable(AppData() + QStringLiteral("/yt-dlp"), "#!/bin/sh\necho 2023.03.04\n"));
        const CliResult r = RunDoctor();
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("yt-dlp: works, with a warning")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("older than 2025.11.12")), qPrintable(r.out));
    }

    // Whether engine runs go through the warm engine server, and why not.
    void saysWhetherTheEngineRunsWarm_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("said");
        // The expected text stops after "Python " because the version differs between machines.
        QTest::newRow("a script importing the engine") << QStringLiteral("/usr/bin/yt-dlp")
                                                       << QStringLiteral("; runs warm: Python ");
        QTest::newRow("a frozen build") << QStringLiteral("/bin/echo")
                                        << QStringLiteral("; does not run warm: a frozen build");
        // An empty engine path makes the test write the shell script instead of copying a program.
        QTest::newRow("no Python program") << QString() << QStringLiteral("; does not run warm: not a Python program");
    }

    void saysWhetherTheEngineRunsWarm()
    {
        QFETCH(QString, engine);
        QFETCH(QString, said);
        const QString copy = AppData() + QStringLiteral("/yt-dlp");
        // QFile::copy never overwrites, so an engine left by an earlier case or row would make it
        // fail and skip the row.
        QFile::remove(copy);
        if (engine.isEmpty())
            QVERIFY(WriteExecutable(copy, "#!/bin/sh\necho 2025.11.12\n"));
        else if (!QFile::copy(engine, copy))
            QSKIP("the engine is not installed");
        // Adds the owner's execute bit to the permissions the copy already has.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
        const CliResult r = RunDoctor();
        // The exit status is not checked, as these rows are only about the warm-run text.
        QVERIFY2(r.out.contains(said), qPrintable(r.out));
    }

    void cleanupTestCase()
    {
        QFile::remove(AppData() + QStringLiteral("/yt-dlp"));
        QFile::remove(AppData() + QStringLiteral("/deno"));
    }
};

MVD_TEST_MAIN(TestCliDoctor)
#include "test_cli_doctor.moc"
