#include "TestEnv.h"
#include "utils/VttToStr.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString &Path, const QByteArray &Data)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}

QByteArray Srt(const QList<QByteArray> &Lines)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QByteArray &l : Lines)
        out += l + "\r\n";
    return out;
}

} // namespace

class TestVttToStr : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    int FCase = 0;

private Q_SLOTS:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void convert_data()
    {
        QTest::addColumn<QByteArray>("vtt");
        QTest::addColumn<QByteArray>("srt");

        QTest::newRow("two cues") << QByteArray("WEBVTT\nKind: captions\nLanguage: en\n\n"
                                                "00:00:00.000 --> 00:00:02.000\nHello\n\n"
                                                "00:00:02.000 --> 00:00:04.000\nWorld\n")
                                  << Srt({"1", "00:00:00.000 --> 00:00:02.000", "Hello", "2",
                                          "00:00:02.000 --> 00:00:04.000", "World"});
        QTest::newRow("settings, markup and several lines per cue")
            << QByteArray("\xEF\xBB\xBFWEBVTT\r\nKind: captions\r\nLanguage: de\r\n\r\n"
                          "00:00:01.500 --> 00:00:03.000 align:start position:0%\r\n"
                          "<c.colorE5E5E5>Guten</c><00:00:02.000><c> Tag</c>\r\n"
                          "   zweite Zeile \u00e4\u00f6\u00fc  \r\n")
            << Srt({"1", "00:00:01.500 --> 00:00:03.000 align:start position:0%",
                    "<c.colorE5E5E5>Guten</c><00:00:02.000><c> Tag</c>", "zweite Zeile \u00e4\u00f6\u00fc"});
        QTest::newRow("blank lines in a row and at the end")
            << QByteArray("WEBVTT\nLanguage: en\n\n\n00:00:00.000 --> 00:00:01.000\nA\n \t\n")
            << Srt({"1", "2", "00:00:00.000 --> 00:00:01.000", "A", "3"});
        QTest::newRow("metadata before the language line, Languages counts")
            << QByteArray("WEBVTT\nX-TIMESTAMP-MAP=LOCAL:00:00:00.000\nKind: captions\nLanguages: fr\n\nC\n")
            << Srt({"1", "C"});
        QTest::newRow("only the first language line ends the header")
            << QByteArray("WEBVTT\nLanguage: en\nLanguage: de\n")
            << Srt({"Language: de"});
        QTest::newRow("old Mac line ends") << QByteArray("WEBVTT\rLanguage: en\r\rA\r") << Srt({"1", "A"});
    }
    void convert()
    {
        QFETCH(QByteArray, vtt);
        QFETCH(QByteArray, srt);
        const QString src = FDir.filePath(QStringLiteral("in%1.vtt").arg(++FCase));
        const QString dest = FDir.filePath(QStringLiteral("out%1.srt").arg(FCase));
        QVERIFY(WriteAll(src, vtt));
        QVERIFY(WriteAll(dest, QByteArray(4096, 'x'))); // an older file is replaced
        TVttToStr(src, dest).Convert();
        QCOMPARE(ReadAll(dest), srt);
    }

    void withoutLanguageLine_data()
    {
        QTest::addColumn<QByteArray>("vtt");
        QTest::addColumn<QByteArray>("srt");
        QTest::newRow("header block only")
            << QByteArray("WEBVTT\n\n00:00:00.000 --> 00:00:01.000\nlanguage: en\n\n00:00:01.000 --> 00:00:02.000\nB\n")
            << Srt({"1", "00:00:00.000 --> 00:00:01.000", "language: en", "2", "00:00:01.000 --> 00:00:02.000", "B"});
        QTest::newRow("a cue beginning with Language is text")
            << QByteArray("WEBVTT\n\n00:00:00.000 --> 00:00:01.000\nA\n\n00:00:01.000 --> 00:00:02.000\nLanguage lesson\n")
            << Srt({"1", "00:00:00.000 --> 00:00:01.000", "A", "2", "00:00:01.000 --> 00:00:02.000", "Language lesson"});
        QTest::newRow("metadata, notes, styles, identifiers, short times")
            << QByteArray("\xEF\xBB\xBFWEBVTT - a site\r\nX-TIMESTAMP-MAP=MPEGTS:0,LOCAL:00:00:00.000\r\n\r\n"
                          "NOTE made by hand\r\nover two lines\r\n\r\nSTYLE\r\n::cue { color: red }\r\n\r\n"
                          "intro\r\n00:01.500 --> 00:03.000 align:start\r\n  Hello  \r\nthere\r\n\r\n\r\n"
                          "2\r\n01:00:03.000 --> 01:00:04.000\r\nBye\r\n")
            << Srt({"1", "00:00:01.500 --> 00:00:03.000 align:start", "Hello", "there", "2",
                    "01:00:03.000 --> 01:00:04.000", "Bye"});
    }

    void withoutLanguageLine()
    {
        // Most sites write no "Language" line; the track still converts.
        QFETCH(QByteArray, vtt);
        QFETCH(QByteArray, srt);
        const QString src = FDir.filePath(QStringLiteral("nolang%1.vtt").arg(++FCase));
        const QString dest = FDir.filePath(QStringLiteral("nolang%1.srt").arg(FCase));
        QVERIFY(WriteAll(src, vtt));
        TVttToStr(src, dest).Convert();
        QCOMPARE(ReadAll(dest), srt);
    }

    void notWebVttIsAnError()
    {
        // An error page in place of the track: nothing is written, an older file stays.
        const QString src = FDir.filePath(QStringLiteral("page.vtt"));
        const QString older = FDir.filePath(QStringLiteral("older.srt"));
        QVERIFY(WriteAll(src, "<html>404</html>\n"));
        QVERIFY(WriteAll(older, "keep"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TVttToStr(src, older).Convert());
        QCOMPARE(ReadAll(older), QByteArray("keep"));
    }

    void fileErrorsReachTheCaller()
    {
        const QString src = FDir.filePath(QStringLiteral("ok.vtt"));
        QVERIFY(WriteAll(src, "WEBVTT\nLanguage: en\n\nA\n"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TVttToStr(FDir.filePath(QStringLiteral("missing.vtt")), FDir.filePath(QStringLiteral("m.srt")))
                                     .Convert());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TVttToStr(src, FDir.filePath(QStringLiteral("no/such/folder/x.srt"))).Convert());
    }

    void realYoutubeSubtitles()
    {
        MVD_REQUIRE_SHARED_FIXTURES();
        const QString autogen = mvdtest::SharedFixturesDir() + QStringLiteral("/vtt_webvtt-py_youtube_dl_autogen.vtt");
        const QString manual = mvdtest::SharedFixturesDir() + QStringLiteral("/vtt_vtt-test-file_youtube-dl_manual.vtt");
        if (!QFile::exists(autogen) || !QFile::exists(manual))
            QSKIP("subtitle fixtures not present");

        const QString dest = FDir.filePath(QStringLiteral("autogen.srt"));
        TVttToStr(autogen, dest).Convert();
        const QByteArray out = ReadAll(dest);
        QVERIFY(out.startsWith("\xEF\xBB\xBF"));
        QVERIFY(out.endsWith("\r\n"));
        QList<QByteArray> lines = out.mid(3).split('\n');
        QVERIFY(lines.takeLast().isEmpty());
        int cues = 0;
        int expectedNumber = 1;
        for (const QByteArray &l : lines) {
            QVERIFY(l.endsWith('\r'));
            const QByteArray text = l.chopped(1);
            QVERIFY(!text.trimmed().isEmpty());
            QCOMPARE(text, text.trimmed());
            bool isNumber = false;
            const int n = text.toInt(&isNumber);
            if (isNumber)
                QCOMPARE(n, expectedNumber++);
            if (text.contains("-->"))
                ++cues;
        }
        QCOMPARE(cues, 4);
        QCOMPARE(lines.first(), QByteArray("Style:\r"));
        QVERIFY(out.contains("this<00:05:04.199><c> will</c>"));

        // The hand-made subtitle has no language line and converts cue by cue.
        const QString plain = FDir.filePath(QStringLiteral("manual.srt"));
        TVttToStr(manual, plain).Convert();
        const QList<QByteArray> manualLines = ReadAll(plain).mid(3).split('\n');
        QCOMPARE(manualLines.at(0), QByteArray("1\r"));
        QCOMPARE(manualLines.at(1), QByteArray("00:00:00.160 --> 00:00:03.540\r"));
        QCOMPARE(manualLines.at(4), QByteArray("2\r"));
    }
};

MVD_TEST_MAIN(TestVttToStr)
#include "test_vtt_to_str.moc"
