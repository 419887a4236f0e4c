/*
 * Runs two external programs through TBaseProcess and checks what the parsers make of their
 * output. In each test the text passed to OnRead is trimmed, parsed and turned into a list of
 * progress values, while OnTerminate records the exit code and releases the wait. Only then are
 * the exit code, the output file and the list checked. Both tests write into one temporary folder
 * under different file names, so neither needs the other to run first.
 */
#include "LocalMedia.h"
#include "TestEnv.h"
#include "core/download/FFmpegOutputParser.h"
#include "core/download/YoutubedlOutputParser.h"
#include "core/engine/BaseProcess.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Compares neighbours only, so equal values pass: 0, 0, 1, 2 is accepted, 0, 2, 1 fails at the
// last step. Empty and one-element lists pass too, which is why callers check the size separately.
bool NonDecreasing(const QList<int> &Values)
{
    for (qsizetype i = 1; i < Values.size(); ++i)
        if (Values[i] < Values[i - 1])
            return false;
    return true;
}

} // namespace

// The real engine and FFmpeg run through the process runner, their console lines go to
// the parsers the way a download feeds them, and the progress rises to the end.
class TestProcessE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void engineDownloadProgress()
    {
        const QString served = FDir.filePath(QStringLiteral("served"));
        QVERIFY(QDir().mkpath(served));
        QFile data(served + QStringLiteral("/video.mp4"));
        QVERIFY(data.open(QIODevice::WriteOnly));
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run. The count is in 32-bit words: 1048576
        // / 4 = 262144 fills the whole uninitialized buffer, which works because the size divides
        // by 4.
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        data.write(bytes);
        data.close();
        mvdtest::PythonHttpServer server(served);
        QVERIFY(server.Start());

        const QString out = FDir.filePath(QStringLiteral("video.mp4"));
        TBaseProcess process;
        TYoutubedlOutputParser parser;
        QList<int> reported;
        // Starts outside the progress range so that a first value of 0 is recorded too; repeats
        // are then dropped.
        int previous = -1;
        int ends = 0;
        // Starts as a failure, so only a real exit with 0 passes the check below.
        quint32 exitCode = 1;
        process.Process().OnRead = [&](const QString &Text, bool) {
            parser.Parse(Text.trimmed());
            if (parser.ProgressData().Progress != previous) {
                previous = parser.ProgressData().Progress;
                reported << previous;
            }
        };
        process.Process().OnTerminate = [&](quint32 Code) {
            ++ends;
            exitCode = Code;
        };
        // No --newline: the engine rewrites its progress line with carriage returns.
        process.Process().SetProgram(mvdtest::TestEnginePath());
        // The 1M rate limit stretches the 1 MiB transfer to about a second, leaving time for
        // progress values between start and end.
        process.Process().SetArguments({QStringLiteral("--no-cache-dir"), QStringLiteral("-o"), out,
                                        QStringLiteral("-r"), QStringLiteral("1M"), QStringLiteral("-c"),
                                        QStringLiteral("-w"), QStringLiteral("--"), server.Url(QStringLiteral("video.mp4"))});
        process.Process().Run();
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 120000);
        const QStringList console = process.Process().ConsoleOutput();
        QVERIFY2(exitCode == 0, qPrintable(console.join(QLatin1Char('\n'))));
        QCOMPARE(QFileInfo(out).size(), qint64(1 << 20));

        QVERIFY2(reported.size() >= 3, qPrintable(console.join(QLatin1Char('\n'))));
        QVERIFY(NonDecreasing(reported));
        // The parser's scale ends at 1000 for a complete download, not at 100.
        QCOMPARE(reported.last(), 1000);
        QVERIFY(parser.ProgressData().SpeedInBytes > 0);
        // Every rewrite of the progress line landed in one entry.
        QCOMPARE(console.filter(QStringLiteral("% of")).size(), 1);
    }

    void ffmpegProgress()
    {
        const QString clip = FDir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(mvdtest::MakeTestClip(clip, 2));
        const QString out = FDir.filePath(QStringLiteral("muxed.mp4"));

        TBaseProcess process;
        TFFmpegOutputParser parser;
        QList<int> positions;
        int statusLines = 0;
        int ends = 0;
        quint32 exitCode = 1;
        process.Process().OnRead = [&](const QString &Text, bool) {
            parser.Parse(Text.trimmed());
            const int p = parser.ProgressData().Progress;
            // A negative value is taken as text without a position. Repeated positions are kept
            // here, unlike in the engine test, so the list may read 0, 0, 1, 1, 2.
            if (p >= 0)
                positions << p;
            else if (!Text.trimmed().isEmpty())
                ++statusLines;
        };
        process.Process().OnTerminate = [&](quint32 Code) {
            ++ends;
            exitCode = Code;
        };
        process.Process().SetProgram(QStringLiteral("/usr/bin/ffmpeg"));
        // -re paces the copy at the clip's own speed, so the position is reported as it grows.
        process.Process().SetArguments({QStringLiteral("-hide_banner"), QStringLiteral("-y"), QStringLiteral("-re"),
                                        QStringLiteral("-i"), clip, QStringLiteral("-stats_period"),
                                        QStringLiteral("0.2"), QStringLiteral("-c:v"), QStringLiteral("copy"),
                                        QStringLiteral("-c:a"), QStringLiteral("copy"), QStringLiteral("-f"),
                                        QStringLiteral("mp4"), out});
        process.Process().Run();
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 60000);
        const QStringList console = process.Process().ConsoleOutput();
        QVERIFY2(exitCode == 0, qPrintable(console.join(QLatin1Char('\n'))));
        QVERIFY(QFileInfo(out).size() > 0);
        QVERIFY(statusLines > 0);
        QVERIFY2(positions.size() >= 3, qPrintable(console.join(QLatin1Char('\n'))));
        QVERIFY(NonDecreasing(positions));
        QCOMPARE(positions.first(), 0);
        // Positions are whole seconds, so the last one matches the length of 2 passed to
        // MakeTestClip; change both together.
        QCOMPARE(positions.last(), 2);
    }
};

MVD_TEST_MAIN(TestProcessE2E)
#include "test_process_e2e.moc"
