// The headless program never hangs on a peer and never leaves its run folder behind: a
// thumbnail that trickles and a release answer that never ends give way to Ctrl+C with
// the memory they took bounded, a reader that goes away ("| head -1") is a clean end, and
// engines that cannot be updated (not installed, no update address) are no failure.
#include "HistoryReset.h"
#include "LocalHttpServer.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace mvdtest;

namespace {

QString CliPath()
{
    return AppDir() + QStringLiteral("/morvane");
}

QString AppData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/MorvaneVideoDownloader");
}

QString TempFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/MorvaneVideoDownloader");
}

void WriteSettings(const QString &body)
{
    QDir().mkpath(AppData());
    QFile f(AppData() + QStringLiteral("/settings.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(body.toUtf8());
}

// Peak resident memory of a running process in KiB (0 when it cannot be read).
qint64 PeakKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// An old engine release: it needs no JavaScript runtime, so nothing else is asked for.
QByteArray EngineScript(const QString &infoFile)
{
    return "#!/bin/sh\nif [ \"$1\" = \"--version\" ]; then echo 2023.03.04; exit 0; fi\ncat '" + infoFile.toUtf8()
           + "'\n";
}

// A body that arrives a few bytes at a time, for half an hour.
HttpResponse Trickle()
{
    HttpResponse r;
    r.Body = QByteArray(1024 * 1024, 'x');
    r.ChunkSize = 64;
    r.ChunkDelayMs = 100;
    return r;
}

// The most a run may take while a peer feeds it without end.
constexpr qint64 MemoryBoundKiB = 200 * 1024;

} // namespace

class TestCliSignalsE2e : public QObject
{
    Q_OBJECT

    LocalHttpServer FServer;
    QTemporaryDir FWork;

    // Sends Ctrl+C once the peer has the request, then waits (a generous ceiling) for
    // the end. Returns the peak memory seen just before the signal.
    qint64 InterruptWhenRequested(QProcess &p, const QString &path, qint64 &endedMs)
    {
        QDeadlineTimer deadline(60000);
        while (FServer.RequestCount(path) == 0 && p.state() == QProcess::Running && !deadline.hasExpired())
            QTest::qWait(20);
        if (FServer.RequestCount(path) == 0)
            return -1;
        QTest::qWait(500); // the transfer is under way
        const qint64 peak = PeakKiB(p.processId());
        QElapsedTimer sent;
        sent.start();
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        p.waitForFinished(20000);
        endedMs = sent.elapsed();
        return peak;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFile::exists(CliPath()))
            QSKIP("the headless program was not built");
        QVERIFY(FServer.IsListening());
        QVERIFY(FWork.isValid());
        QVERIFY(QDir().mkpath(AppData()));
    }

    void init()
    {
        mvdtest::ForgetDownloadHistory();
        FServer.ClearRequests();
        QFile::remove(AppData() + QStringLiteral("/yt-dlp"));
        QFile::remove(AppData() + QStringLiteral("/youtube-dl"));
    }

    // The thumbnail a project keeps is fetched while the add waits: Ctrl+C ends the run at once.
    void tricklingThumbnailEndsOnCtrlC()
    {
        FServer.SetRoute(QStringLiteral("/thumb.jpg"), Trickle());
        const QString info = FWork.filePath(QStringLiteral("info.json"));
        {
            QFile f(info);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("{\"id\": \"clip1\", \"fulltitle\": \"Clip\", \"uploader\": \"U\", \"duration\": 65, "
                                   "\"thumbnail\": \"%1\", \"formats\": [{\"format_id\": \"137\"}, "
                                   "{\"format_id\": \"140\"}]}\n")
                        .arg(FServer.Url(QStringLiteral("/thumb.jpg")))
                        .toUtf8());
        }
        QVERIFY(WriteExecutable(AppData() + QStringLiteral("/yt-dlp"), EngineScript(info)));
        WriteSettings(QStringLiteral("[General]\nUseOnlineCache=0\nUseYoutubeDl2=0\n"));

        QProcess p;
        p.start(CliPath(), {QStringLiteral("export"), FWork.filePath(QStringLiteral("thumb.mrq")),
                            QStringLiteral("https://www.youtube.com/watch?v=clip1")});
        QVERIFY(p.waitForStarted());
        const QString own = TempFolder() + QStringLiteral("/cli-") + QString::number(p.processId());
        qint64 endedMs = 0;
        const qint64 peak = InterruptWhenRequested(p, QStringLiteral("/thumb.jpg"), endedMs);
        QVERIFY2(peak >= 0, qPrintable(QString::fromUtf8(p.readAllStandardError())));
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            QFAIL("Ctrl+C did not end the run while a thumbnail trickled in");
        }
        qInfo("thumbnail: ended %lld ms after Ctrl+C, peak %lld KiB", endedMs, peak);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        QVERIFY2(peak > 0 && peak < MemoryBoundKiB, qPrintable(QString::number(peak)));
        QVERIFY(!QFileInfo::exists(own));
        QVERIFY(!QFileInfo::exists(FWork.filePath(QStringLiteral("thumb.mrq"))));
    }

    // youtube-dl's release answer never ends (and comes as fast as the line allows); it is
    // cut at its cap. yt-dlp's trickles; Ctrl+C ends it, with no batch summary.
    void endlessReleaseAnswerIsCutAndEndsOnCtrlC()
    {
        HttpResponse endless;
        endless.Body = QByteArray(1024 * 1024, 'y');
        endless.Endless = true;
        FServer.SetRoute(QStringLiteral("/youtube-dl/latest"), endless);
        FServer.SetRoute(QStringLiteral("/yt-dlp/latest"), Trickle());
        const QString none = FWork.filePath(QStringLiteral("none.json"));
        QVERIFY(WriteExecutable(AppData() + QStringLiteral("/yt-dlp"), EngineScript(none)));
        QVERIFY(WriteExecutable(AppData() + QStringLiteral("/youtube-dl"), EngineScript(none)));
        WriteSettings(QStringLiteral("[General]\nUseOnlineCache=0\nUseYoutubeDl2=0\n[Services]\n"
                                     "YoutubeDlLatestUrl=%1\nYoutubeDlDownloadUrl=%2\nYtDlpLatestUrl=%3\n"
                                     "YtDlpDownloadUrl=%2\nJsRuntimeLatestUrl=\n")
                          .arg(FServer.Url(QStringLiteral("/youtube-dl/latest")),
                               FServer.Url(QStringLiteral("/dl/%VERSION_STR%")),
                               FServer.Url(QStringLiteral("/yt-dlp/latest"))));

        QProcess p;
        p.start(CliPath(), {QStringLiteral("update-engines")});
        QVERIFY(p.waitForStarted());
        qint64 endedMs = 0;
        const qint64 peak = InterruptWhenRequested(p, QStringLiteral("/yt-dlp/latest"), endedMs);
        if (p.state() != QProcess::NotRunning) {
            const qint64 grown = PeakKiB(p.processId());
            p.kill();
            p.waitForFinished();
            QFAIL(qPrintable(QStringLiteral("the run did not end (peak %1 KiB)").arg(grown)));
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY2(peak > 0, qPrintable(out));
        qInfo("release answer: ended %lld ms after Ctrl+C, peak %lld KiB, %lld bytes offered", endedMs, peak,
              FServer.BodyBytesSent());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        QVERIFY2(peak < MemoryBoundKiB, qPrintable(QString::number(peak)));
        QVERIFY2(!out.contains(QStringLiteral("downloads")), qPrintable(out));
    }

    // youtube-dl is not installed (and not the engine in use), yt-dlp has no update address:
    // nothing to do is no failure, and the run says why.
    void enginesThatCannotBeUpdatedAreNoFailure()
    {
        QVERIFY(WriteExecutable(AppData() + QStringLiteral("/yt-dlp"), EngineScript(FWork.filePath(QStringLiteral("x")))));
        WriteSettings(QStringLiteral("[General]\nUseYoutubeDl2=0\n[Services]\nYtDlpLatestUrl=\nJsRuntimeLatestUrl=\n"));
        QProcess p;
        p.start(CliPath(), {QStringLiteral("update-engines")});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(err.contains(QStringLiteral("youtube-dl is not installed and not the engine in use; it is not updated.")),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("yt-dlp has no update address in the settings; it is not checked.")),
                 qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("error:")), qPrintable(err));
        QCOMPARE(FServer.RequestCount(), 0);
    }

    // A reader that has gone (as "| head -1" leaves it): the run still removes its folder.
    void closedReaderLeavesNoRunFolder()
    {
        WriteSettings(QStringLiteral("[General]\nUseOnlineCache=0\n"));
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        ::close(fds[0]);
        const int writer = fds[1];
        QProcess p;
        p.setChildProcessModifier([writer] { ::dup2(writer, STDOUT_FILENO); });
        p.start(CliPath(), {QStringLiteral("formats")});
        QVERIFY(p.waitForStarted());
        const qint64 pid = p.processId();
        QVERIFY(p.waitForFinished(60000));
        ::close(writer);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFileInfo::exists(TempFolder() + QStringLiteral("/cli-") + QString::number(pid)));
    }
};

MVD_TEST_MAIN(TestCliSignalsE2e)
#include "test_cli_signals_e2e.moc"
