/*
 * Checks how console text from yt-dlp and FFmpeg becomes progress values. Table tests feed single
 * lines to TYoutubedlOutputParser and TFFmpegOutputParser and compare the record behind
 * ProgressData. The other tests take whole outputs, from programs run on the spot or from captured
 * files, cut them into pieces, pass these through TConsoleLineAssembler and parse the resulting
 * lines in order. The two parsers use different scales: the engine's progress counts tenths of a
 * percent up to 1000, while FFmpeg's is a position in whole seconds, with -1 for a line that gives
 * none.
 */
#include "LocalMedia.h"
#include "TestEnv.h"
#include "core/download/FFmpegOutputParser.h"
#include "core/download/YoutubedlOutputParser.h"
#include "core/engine/ConsoleLineAssembler.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Console lines as the runner delivers them when the program writes every carriage-return
// rewrite on its own, as the engines do: pieces start at each carriage return and are at
// most MaxPiece bytes long.
QStringList AssembleLines(const QByteArray &Output, qsizetype MaxPiece)
{
    // One assembler takes all the pieces, because a line longer than MaxPiece arrives in several
    // Feed calls and has to be joined across them. The events are read only after the loop, so
    // they must add up from call to call.
    TConsoleLineAssembler assembler;
    std::vector<TConsoleLineEvent> events;
    qsizetype start = 0;
    // Starting at 1 keeps a carriage return at the start of a piece from ending that piece while
    // it is still empty. "ab\rcd" is fed as "ab" and then "\rcd". Empty output never enters the
    // loop.
    for (qsizetype i = 1; i <= Output.size(); ++i) {
        // The test for the end comes first, so Output[i] is not read one past the last byte.
        if (i == Output.size() || Output[i] == '\r' || i - start == MaxPiece) {
            assembler.Feed(QByteArrayView(Output.constData() + start, i - start), events);
            start = i;
        }
    }
    QStringList lines;
    for (const TConsoleLineEvent &e : events)
        lines << e.Text;
    return lines;
}

// Progress after every engine line that carries a percentage.
QList<int> EngineProgress(const QStringList &Lines, qint64 *LastSpeed = nullptr)
{
    // The same parser sees every line, so a value that one line does not mention carries over from
    // the lines before it.
    TYoutubedlOutputParser parser;
    QList<int> values;
    for (const QString &l : Lines) {
        parser.Parse(l);
        // Lines such as "[download] Destination: ..." carry the tag but no percentage. Counting
        // them would only repeat the previous value and make the list look longer than the real
        // updates.
        if (l.trimmed().startsWith(QLatin1String("[download]")) && l.contains(QLatin1String("% of")))
            values << parser.ProgressData().Progress;
    }
    // This is the last speed the parser learned, not necessarily one from the last line: a closing
    // line without a speed leaves the earlier value standing.
    if (LastSpeed)
        *LastSpeed = parser.ProgressData().SpeedInBytes;
    return values;
}

// Every Progress value the FFmpeg parser reports, -1 included.
QList<int> FFmpegProgress(const QStringList &Lines)
{
    TFFmpegOutputParser parser;
    QList<int> values;
    for (const QString &l : Lines) {
        parser.Parse(l);
        values << parser.ProgressData().Progress;
    }
    return values;
}

// Equal neighbours are allowed, since several updates can fall on the same value. Lists with fewer
// than two values pass as well, so callers check the size first.
bool NonDecreasing(const QList<int> &Values)
{
    for (qsizetype i = 1; i < Values.size(); ++i)
        if (Values[i] < Values[i - 1])
            return false;
    return true;
}

// Drops the -1 entries so that the order and the end of the real positions can be checked; a
// position of 0 stays.
QList<int> Positions(const QList<int> &Values)
{
    QList<int> out;
    for (int v : Values)
        if (v >= 0)
            out << v;
    return out;
}

} // namespace

class TestOutputParsers : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    // Runs before the other tests, which share FDir for their served, downloaded and generated
    // files.
    void initTestCase() { QVERIFY(FDir.isValid()); }

    // Each line is parsed into a record that already holds Progress 7, SpeedInBytes 99 and
    // the status "before", so that "unchanged" shows.
    void engineLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("console");
        QTest::addColumn<int>("progress");
        QTest::addColumn<qint64>("speed");

        // 45.3% becomes 453. The speed is cut to whole bytes: 1048576 * 123 / 100 gives 1289748,
        // without the remaining 0.48.
        QTest::newRow("MiB/s") << QStringLiteral("[download]  45.3% of 10.00MiB at  1.23MiB/s ETA 00:05")
                               << QStringLiteral("45.3% of 10.00MiB at  1.23MiB/s ETA 00:05") << 453
                               << qint64(1048576) * 123 / 100;
        QTest::newRow("KiB/s") << QStringLiteral("[download]  45.3% of 10.00MiB at 123.00KiB/s ETA 01:25")
                               << QStringLiteral("45.3% of 10.00MiB at 123.00KiB/s ETA 01:25") << 453
                               << qint64(125952);
        // The text after the tag reaches the console field although there is no number in it;
        // progress and speed keep their starting values.
        QTest::newRow("destination") << QStringLiteral("[download] Destination: /tmp/stats/clip.f137.mp4")
                                     << QStringLiteral("Destination: /tmp/stats/clip.f137.mp4") << 7 << qint64(99);
        // A percentage without a decimal point is scaled in the same way, so 100% gives 1000 and
        // not 100. No speed is given, so 99 stays.
        QTest::newRow("whole percent at the end") << QStringLiteral("[download] 100% of 10.00MiB in 00:05")
                                                  << QStringLiteral("100% of 10.00MiB in 00:05") << 1000
                                                  << qint64(99);
        QTest::newRow("whole percent with speed")
            << QStringLiteral("[download] 100% of    2.00MiB in 00:00:02 at 1015.45KiB/s")
            << QStringLiteral("100% of    2.00MiB in 00:00:02 at 1015.45KiB/s") << 1000
            << qint64(1024) * 101545 / 100;
        QTest::newRow("other line") << QStringLiteral("[info] clip: Downloading 1 format(s): 137+140")
                                    << QStringLiteral("before") << 7 << qint64(99);
        // A line without the exact tag changes nothing at all, not even the console text.
        QTest::newRow("tag is case-sensitive") << QStringLiteral("[Download]  50.0% of 1.00MiB at 1.00MiB/s")
                                               << QStringLiteral("before") << 7 << qint64(99);
        // A rate in plain bytes sets the speed to 0. The next row differs: an unknown speed leaves
        // the old value of 99 in place.
        QTest::newRow("plain bytes") << QStringLiteral("[download]  10.0% of 1.00MiB at 512.00B/s ETA 00:05")
                                     << QStringLiteral("10.0% of 1.00MiB at 512.00B/s ETA 00:05") << 100
                                     << qint64(0);
        QTest::newRow("unknown speed") << QStringLiteral("[download]   0.0% of    2.82MiB at  Unknown B/s ETA Unknown")
                                       << QStringLiteral("0.0% of    2.82MiB at  Unknown B/s ETA Unknown") << 0
                                       << qint64(99);
        QTest::newRow("25 MiB/s") << QStringLiteral("[download]  10.0% of 1.00GiB at 25.00MiB/s ETA 00:40")
                                  << QStringLiteral("10.0% of 1.00GiB at 25.00MiB/s ETA 00:40") << 100
                                  << qint64(26214400);
        // 3 * 1024 * 1024 * 1024 is 3221225472, more than a signed 32-bit integer can hold, so
        // this row needs the 64-bit speed field.
        QTest::newRow("3 GiB/s") << QStringLiteral("[download]  99.9% of 9.00GiB at 3.00GiB/s ETA 00:00")
                                 << QStringLiteral("99.9% of 9.00GiB at 3.00GiB/s ETA 00:00") << 999
                                 << qint64(3221225472);
        // A percentage that is not a number resets progress to 0 instead of keeping the 7.
        QTest::newRow("letters for a percentage") << QStringLiteral("[download] abc% of 10.00MiB")
                                                  << QStringLiteral("abc% of 10.00MiB") << 0 << qint64(99);
        // Blanks are removed at both ends, before the tag is looked for and from the text that is
        // shown.
        QTest::newRow("leading blanks") << QStringLiteral("   [download]  50.0% of 1.00MiB at 1.00KiB/s  ")
                                        << QStringLiteral("50.0% of 1.00MiB at 1.00KiB/s") << 500 << qint64(1024);
        // Repeated tags are all removed before the percentage is read; otherwise the second one
        // would stand where the number is expected.
        QTest::newRow("tag twice") << QStringLiteral("[download] [download] 12.5% of 1.00MiB")
                                   << QStringLiteral("12.5% of 1.00MiB") << 125 << qint64(99);
        // The speed is read even when the line has no percentage: 500 * 1024 gives 512000, while
        // progress stays at 7.
        QTest::newRow("unknown size") << QStringLiteral("[download]    1.00MiB at  500.00KiB/s (00:00:02)")
                                      << QStringLiteral("1.00MiB at  500.00KiB/s (00:00:02)") << 7
                                      << qint64(512000);
        QTest::newRow("tag only") << QStringLiteral("[download]") << QString() << 7 << qint64(99);
        // Numbers past the scale are held to it, never multiplied past an integer.
        QTest::newRow("19-digit whole percent") << QStringLiteral("[download] 9223372036854775807% of 1.00MiB")
                                                << QStringLiteral("9223372036854775807% of 1.00MiB") << 1000 << qint64(99);
        // The whole part still fits in 64 bits, but ten times it, about 1.2e19, does not. The
        // result is therefore the top of the scale, 1000.
        QTest::newRow("19-digit percent with a decimal")
            << QStringLiteral("[download] 1234567890123456789.5% of 1.00MiB")
            << QStringLiteral("1234567890123456789.5% of 1.00MiB") << 1000 << qint64(99);
        QTest::newRow("negative percent") << QStringLiteral("[download] -5.0% of 1.00MiB")
                                          << QStringLiteral("-5.0% of 1.00MiB") << 0 << qint64(99);
    }
    void engineLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, console);
        QFETCH(int, progress);
        QFETCH(qint64, speed);

        // The starting values differ from the parser's defaults, so a field the line should leave
        // alone can be told from one that was reset.
        TYoutubedlOutputParser parser;
        parser.ProgressData().Progress = 7;
        parser.ProgressData().SpeedInBytes = 99;
        parser.ProgressData().ConsoleOutput = QStringLiteral("before");
        parser.Parse(line);
        QCOMPARE(parser.ProgressData().ConsoleOutput, console);
        QCOMPARE(parser.ProgressData().Progress, progress);
        QCOMPARE(parser.ProgressData().SpeedInBytes, speed);
        QCOMPARE(parser.ProgressData().Total, 1000);
    }

    void ffmpegLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("console");

        // Only the names size, Lsize, time, bitrate and speed are rewritten; frame, fps and q stay
        // as they are. The blanks after '=' belong to the value, so "size=    1024kB" keeps its
        // four behind the new "Size: ".
        QTest::newRow("progress line")
            << QStringLiteral("frame=  240 fps= 48 q=28.0 size=    1024kB time=00:00:10.00 bitrate= 838.9kbits/s speed=2.01x")
            << 10
            << QStringLiteral("frame=  240 fps= 48 q=28.0 Size:     1024kB Position: 00:00:10.00 Bitrate:  838.9kbits/s Speed: 2.01x");
        // 01:02:03.99 is 3600 + 120 + 3 = 3723 seconds; the fraction is dropped, not rounded.
        // Blanks at the end are kept, unlike in the engine parser.
        QTest::newRow("final line")
            << QStringLiteral("frame=   50 fps= 25 q=-1.0 Lsize=      29kB time=01:02:03.99 bitrate= 116.2kbits/s speed=1.01x    ")
            << 3723
            << QStringLiteral("frame=   50 fps= 25 q=-1.0 LSize:       29kB Position: 01:02:03.99 Bitrate:  116.2kbits/s Speed: 1.01x    ");
        QTest::newRow("stream information") << QStringLiteral("  Stream #0:0 -> #0:0 (copy)") << -1
                                            << QStringLiteral("  Stream #0:0 -> #0:0 (copy)");
        // The names are rewritten even when the time cannot be used, so the console text and the
        // position do not depend on each other.
        QTest::newRow("time N/A") << QStringLiteral("size=N/A time=N/A bitrate=N/A speed=N/A") << -1
                                  << QStringLiteral("Size: N/A Position: N/A Bitrate: N/A Speed: N/A");
        // A position of 24 hours or more is not reported: 25:00:00 gives -1, not 90000.
        QTest::newRow("longer than a day") << QStringLiteral("size=1kB time=25:00:00.00 bitrate=1kbits/s speed=1x") << -1
                                           << QStringLiteral("Size: 1kB Position: 25:00:00.00 Bitrate: 1kbits/s Speed: 1x");
        // A valid time alone is not enough: without a speed field the line does not count as a
        // progress line.
        QTest::newRow("no speed") << QStringLiteral("size=1kB time=00:00:05.00 bitrate=1kbits/s") << -1
                                  << QStringLiteral("Size: 1kB Position: 00:00:05.00 Bitrate: 1kbits/s");
        QTest::newRow("negative time") << QStringLiteral("size=0kB time=-00:00:00.02 bitrate=N/A speed=N/A") << -1
                                       << QStringLiteral("Size: 0kB Position: -00:00:00.02 Bitrate: N/A Speed: N/A");
        // The order matters too: the time counts only when the bitrate and then the speed come
        // after it, as in the progress line above.
        QTest::newRow("bitrate before time") << QStringLiteral("bitrate=1 time=00:00:05.00 speed=1x") << -1
                                             << QStringLiteral("Bitrate: 1 Position: 00:00:05.00 Speed: 1x");
        QTest::newRow("empty") << QString() << -1 << QString();
        // All 40 repeated names must be rewritten, and the time behind them must still be found.
        QTest::newRow("many names") << QStringLiteral("size=1 ").repeated(40) + QStringLiteral("time=00:00:07.00 bitrate=1 speed=1x")
                                    << 7
                                    << QStringLiteral("Size: 1 ").repeated(40) + QStringLiteral("Position: 00:00:07.00 Bitrate: 1 Speed: 1x");
    }
    void ffmpegLines()
    {
        QFETCH(QString, line);
        QFETCH(int, progress);
        QFETCH(QString, console);

        TFFmpegOutputParser parser;
        // 7 is neither a default nor the -1 that most rows expect, so a line that leaves the field
        // untouched would show. The row "many names" also expects 7 and proves the position less
        // strictly than the others.
        parser.ProgressData().Progress = 7;
        parser.Parse(line);
        QCOMPARE(parser.ProgressData().Progress, progress);
        QCOMPARE(parser.ProgressData().ConsoleOutput, console);
    }

    // The input's own length scales the bar of a video whose length the site did not tell.
    void inputDuration_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("seconds");
        // 62.5 seconds become 63. Durations round up where positions round down, so a position
        // cannot pass the end of the scale.
        QTest::newRow("fraction rounds up") << QStringList{QStringLiteral("  Duration: 00:01:02.50, start: 0.000000, bitrate: 128 kb/s")} << 63;
        QTest::newRow("whole seconds") << QStringList{QStringLiteral("  Duration: 00:00:04.00, start: 0.000000, bitrate: 97 kb/s")} << 4;
        QTest::newRow("unknown") << QStringList{QStringLiteral("  Duration: N/A, start: 0.000000, bitrate: N/A")} << 0;
        // The largest value is kept, neither the first nor the last: 3600.01 seconds round up to
        // 3601, and the later 3 seconds do not lower it.
        QTest::newRow("longest input wins")
            << QStringList{QStringLiteral("  Duration: 00:00:10.00, start: 0.000000, bitrate: 1 kb/s"),
                           QStringLiteral("  Duration: 01:00:00.01, start: 0.000000, bitrate: 1 kb/s"),
                           QStringLiteral("  Duration: 00:00:03.00, start: 0.000000, bitrate: 1 kb/s")}
            << 3601;
        // "Duration:" counts only at the start of a line, apart from blanks, so a title that
        // contains the word cannot set the length.
        QTest::newRow("not a duration line") << QStringList{QStringLiteral("title : Duration: 00:09:00.00, start")} << 0;
        QTest::newRow("progress lines only")
            << QStringList{QStringLiteral("size=1kB time=00:00:05.00 bitrate=1kbits/s speed=1x")} << 0;
    }
    void inputDuration()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, seconds);
        TFFmpegOutputParser parser;
        for (const QString &line : lines)
            parser.Parse(line);
        QCOMPARE(parser.InputDuration(), seconds);
        // The longest length is kept from line to line, so a parser used for another run needs
        // Reset to let go of it.
        parser.Reset();
        QCOMPARE(parser.InputDuration(), 0);
    }

    void resetKeepsSpeed()
    {
        TYoutubedlOutputParser parser;
        parser.Parse(u"[download]  45.3% of 10.00MiB at 123.00KiB/s ETA 01:25");
        // Total, Speed and ETA are set by hand so that Reset has something to undo. SpeedInBytes
        // comes from the parsed line, 123 * 1024 = 125952, and is the one value checked here that
        // survives.
        parser.ProgressData().Total = 20;
        parser.ProgressData().Speed = QStringLiteral("x");
        parser.ProgressData().ETA = QStringLiteral("y");
        parser.Reset();
        const TProgressData &d = parser.ProgressData();
        QCOMPARE(d.Progress, 0);
        QCOMPARE(d.Total, 1000);
        QVERIFY(d.Speed.isEmpty() && d.ETA.isEmpty() && d.ConsoleOutput.isEmpty());
        QCOMPARE(d.SpeedInBytes, qint64(125952));

        TFFmpegOutputParser ffmpeg;
        QCOMPARE(ffmpeg.ProgressData().Total, 1000);
        // A fresh FFmpeg parser starts at 0; -1 appears only once a line without a position has
        // been parsed.
        QCOMPARE(ffmpeg.ProgressData().Progress, 0);
    }

    // Real yt-dlp, once with a line per update and once rewriting one line with carriage
    // returns, downloading a file served from 127.0.0.1.
    void realEngineOutput_data()
    {
        QTest::addColumn<bool>("newline");
        QTest::newRow("--newline") << true;
        QTest::newRow("carriage returns") << false;
    }
    void realEngineOutput()
    {
        QFETCH(bool, newline);
        const QString served = FDir.filePath(QStringLiteral("served"));
        QVERIFY(QDir().mkpath(served));
        QFile data(served + QStringLiteral("/data.mp4"));
        // Both rows serve the same file, so only the first one has to create it.
        if (!data.exists()) {
            QVERIFY(data.open(QIODevice::WriteOnly));
            // The buffer may start uninitialized because fillRange covers all of it: 1048576 bytes
            // are 262144 values of four bytes. The fixed seed gives the same content on every run.
            QByteArray bytes(1 << 20, Qt::Uninitialized);
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            data.write(bytes);
            data.close();
        }
        mvdtest::PythonHttpServer server(served);
        QVERIFY(server.Start());

        // Each row needs its own name, since yt-dlp does not download again to a file that already
        // exists.
        const QString out = FDir.filePath(newline ? QStringLiteral("a.mp4") : QStringLiteral("b.mp4"));
        // The rate limit stretches the transfer: 1 MiB at 2 MiB per second takes about half a
        // second, long enough for several progress updates.
        QStringList args{QStringLiteral("--no-cache-dir"), QStringLiteral("-r"), QStringLiteral("2M"),
                         QStringLiteral("-o"), out};
        if (newline)
            args << QStringLiteral("--newline");
        args << QStringLiteral("--") << server.Url(QStringLiteral("data.mp4"));
        int code = -1;
        const QByteArray output = mvdtest::RunCaptured(QStringLiteral("yt-dlp"), args, &code);
        QVERIFY2(code == 0, output.constData());
        // Makes sure the two rows really exercise different output: carriage returns occur only
        // without --newline.
        QCOMPARE(output.contains('\r'), !newline);

        qint64 speed = 0;
        const QList<int> values = EngineProgress(AssembleLines(output, 512), &speed);
        QVERIFY2(values.size() >= 3, output.constData());
        QVERIFY2(NonDecreasing(values), output.constData());
        QCOMPARE(values.last(), 1000);
        // An output holding only the closing 100% line would satisfy the order and the last value,
        // so the first one must lie below 1000.
        QVERIFY(values.first() < 1000);
        QVERIFY(speed > 0);
    }

    // Real FFmpeg copying a generated clip at its own pace, so it reports several positions.
    void realFFmpegOutput()
    {
        const QString clip = FDir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(mvdtest::MakeTestClip(clip, 2));
        int code = -1;
        // -re reads the clip at its own speed, so copying two seconds takes about two seconds, and
        // a report every 0.2 seconds gives roughly ten. Without it the copy could end before three
        // positions appear. -nostdin keeps FFmpeg from waiting for keys.
        const QByteArray output = mvdtest::RunCaptured(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-re"),
             QStringLiteral("-i"), clip, QStringLiteral("-stats_period"), QStringLiteral("0.2"), QStringLiteral("-c"),
             QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("mp4"), FDir.filePath(QStringLiteral("copy.mp4"))},
            &code);
        QVERIFY2(code == 0, output.constData());
        const QList<int> values = FFmpegProgress(AssembleLines(output, 256));
        QVERIFY(values.contains(-1)); // stream information lines
        const QList<int> positions = Positions(values);
        QVERIFY2(positions.size() >= 3, output.constData());
        QVERIFY(NonDecreasing(positions));
        QCOMPARE(positions.first(), 0);
        QCOMPARE(positions.last(), 2);
    }

    // Console output captured elsewhere, fed byte for byte in pieces.
    void capturedFixtures_data()
    {
        // "engine" selects the parser, and with it the unit of "last": tenths of a percent for the
        // engine, seconds for FFmpeg.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("engine");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("rising");
        QTest::newRow("yt-dlp http") << QStringLiteral("console_captured_ytdlp-2023.03.04_http_no-newline_CR.raw") << true
                                     << 1000 << true;
        // yt-dlp hands this download to FFmpeg, so the progress lines are FFmpeg's and go through
        // its parser.
        QTest::newRow("yt-dlp ffmpeg downloader")
            << QStringLiteral("console_captured_ytdlp-2023.03.04_ffmpeg_downloader.stderr_CR.raw") << false << 30 << true;
        QTest::newRow("audio to mp3") << QStringLiteral("console_captured_ffmpeg-5.1.9_audio_to_mp3.stderr_CR.raw")
                                      << false << 30 << true;
        QTest::newRow("encode") << QStringLiteral("console_captured_ffmpeg-5.1.9_encode_h264_aac.stderr_CR.raw") << false
                                << 30 << true;
        QTest::newRow("long audio")
            << QStringLiteral("console_captured_ffmpeg-5.1.9_long_audio_mp3_no_frame_field.stderr_CR.raw") << false
            << 600 << true;
        // Two passes over the same input: the position starts again.
        QTest::newRow("remux to hls") << QStringLiteral("console_captured_ffmpeg-5.1.9_remux_to_hls.stderr_CR.raw")
                                      << false << 30 << false;
    }
    void capturedFixtures()
    {
        MVD_REQUIRE_SHARED_FIXTURES();
        QFETCH(QString, file);
        QFETCH(bool, engine);
        QFETCH(int, last);
        QFETCH(bool, rising);
        QFile f(mvdtest::SharedFixturesDir() + QLatin1Char('/') + file);
        if (!f.open(QIODevice::ReadOnly))
            QSKIP("fixture file not present");
        const QStringList lines = AssembleLines(f.readAll(), 1000);
        // The engine list already holds only percentage lines, while the FFmpeg list still needs
        // its -1 entries removed.
        const QList<int> values = engine ? EngineProgress(lines) : Positions(FFmpegProgress(lines));
        QVERIFY(values.size() >= 2);
        QCOMPARE(values.last(), last);
        if (rising)
            QVERIFY(NonDecreasing(values));
        // The bounds also hold for the row whose position starts again: it may fall back, but may
        // not pass its final value.
        for (int v : values)
            QVERIFY(v >= 0 && v <= (engine ? 1000 : last));
    }
};

MVD_TEST_MAIN(TestOutputParsers)
#include "test_output_parsers.moc"
