/*
 * Checks that WebVTT subtitles are read into cues, cut to a part of a video and converted to
 * SubRip, with the converted files compared byte for byte. The tests build on each other: first
 * the reader on bytes in memory, then the text of a single cue, then whole files, and at last
 * cutting, where a cut file is read back and converted again. Most slots take their rows from the
 * slot of the same name ending in _data, which keeps input and expected result side by side. The
 * tests that use files share one temporary folder, and two of them also share a counter that gives
 * each row file names of its own.
 */
#include "TestEnv.h"
#include "core/video/WebVttCut.h"
#include "core/video/VttToStr.h"
#include "core/video/WebVttReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so the comparisons
// with expected content also show that the file exists.
QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held before. The file is closed when the function returns, so the code
// under test can open it right after.
bool WriteAll(const QString &Path, const QByteArray &Data)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}

// "start-end id|text" in milliseconds, line breaks of the text as "/".
QStringList Describe(const QList<TWebVttCue> &Cues)
{
    QStringList out;
    // The id and the text go in with one arg() call, so a percent sign in a cue cannot be taken
    // for a place marker. The text is copied first because replace() changes the string in place.
    // Settings are not part of the description.
    for (const TWebVttCue &c : Cues)
        out << QStringLiteral("%1-%2 %3|%4").arg(c.StartMs).arg(c.EndMs).arg(c.Id, QString(c.Text).replace(QLatin1Char('\n'), QLatin1Char('/')));
    return out;
}

// Builds the exact bytes of an expected SubRip file: the UTF-8 byte-order mark, then the lines,
// each ended by CR LF. The last item of a list is an empty string, because the blank line that
// closes an entry follows the final entry too.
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
    // Raised before use, so the first files are numbered 1; it runs on from convert() into
    // unusableTrackWritesNothing().
    int FCase = 0;

private Q_SLOTS:
    // Runs once before the other slots; if the folder could not be made, Qt Test does not run
    // them.
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void read_data()
    {
        QTest::addColumn<QByteArray>("vtt");
        // Kept apart from the cues because a file can be proper WebVTT and still have none.
        QTest::addColumn<bool>("isWebVtt");
        QTest::addColumn<QStringList>("cues");
        // The standard block that many rows append. It has no identifier, hence nothing between
        // the times and the bar in the description below.
        const QByteArray cue("00:00.000 --> 00:01.000\nA\n");
        const QStringList one{QStringLiteral("0-1000 |A")};

        // The signature line.
        QTest::newRow("signature alone") << QByteArray("WEBVTT") << true << QStringList();
        QTest::newRow("signature and line end") << QByteArray("WEBVTT\n") << true << QStringList();
        // The last hex escape ends at the W, which is no hex digit, so the mark and the signature
        // can share one literal.
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBFWEBVTT\n\n" + cue << true << one;
        QTest::newRow("text after a space") << "WEBVTT - made by hand\n\n" + cue << true << one;
        QTest::newRow("text after a tab") << "WEBVTT\tx\n\n" + cue << true << one;
        // After the signature come a blank, a tab, a line end or the end of the file. Otherwise
        // the file is not WebVTT and gives no cues, even though a well-formed one follows, as
        // here.
        QTest::newRow("other seventh character") << "WEBVTTX\n\n" + cue << false << QStringList();
        QTest::newRow("lower case") << "webvtt\n\n" + cue << false << QStringList();
        QTest::newRow("space before") << " WEBVTT\n\n" + cue << false << QStringList();
        QTest::newRow("empty file") << QByteArray() << false << QStringList();
        QTest::newRow("error page") << QByteArray("<html>404</html>\n") << false << QStringList();

        // The header ends at the first empty line or before the first timings.
        QTest::newRow("header lines") << "WEBVTT\nKind: captions\nLanguage: en\n\n" + cue << true << one;
        // The lines up to the first empty one are passed over whatever they hold, braces and
        // number signs included.
        QTest::newRow("header with style lines")
            << "WEBVTT\nKind: captions\nLanguage: en\nStyle:\n::cue(c.red) { color: red;\n }\n##\n\n\n" + cue << true
            << one;
        // The header line contains a time but no arrow, so it is not taken for timings; the line
        // after it has one and ends the header.
        QTest::newRow("header line then timings at once")
            << "WEBVTT\nX-TIMESTAMP-MAP=MPEGTS:900000,LOCAL:00:00:00.000\n" + cue << true << one;
        QTest::newRow("timings on the line after the signature") << "WEBVTT\n" + cue << true << one;
        // The arrow ends the header and starts a block. Its timings cannot be read, so that block
        // is dropped up to the empty line and the real cue follows.
        QTest::newRow("header line with an arrow is a cue")
            << QByteArray("WEBVTT\nKind --> captions\n\n") + cue << true << one;

        // Blocks that are not cues, and cue identifiers.
        QTest::newRow("NOTE, STYLE and REGION blocks")
            << "WEBVTT\n\nNOTE made by hand\nover two lines\n\nSTYLE\n::cue { color: red }\n\n"
               "REGION\nid:fred width:40%\n\n" + cue + "\nNOTE at the end\n"
            << true << one;
        QTest::newRow("identifier") << "WEBVTT\n\nintro\n" + cue << true << QStringList{QStringLiteral("0-1000 intro|A")};
        QTest::newRow("numeric identifier")
            << QByteArray("WEBVTT\n\n1\n00:00:01.000 --> 00:00:02.000\nA\n\n2\n00:00:02.000 --> 00:00:03.000\nB\n") << true
            << QStringList{QStringLiteral("1000-2000 1|A"), QStringLiteral("2000-3000 2|B")};
        // The empty line ends the block, so "intro" is dropped and does not become the identifier
        // of the next cue.
        QTest::newRow("identifier alone without timings") << "WEBVTT\n\nintro\n\n" + cue << true << one;
        // A block may have one line before its timings. With two, the whole block is lost, its
        // timings included.
        QTest::newRow("two lines before the timings: no cue")
            << QByteArray("WEBVTT\n\nid\nmore\n00:00.000 --> 00:01.000\nA\n") << true << one;

        // Timings.
        QTest::newRow("hours")
            << QByteArray("WEBVTT\n\n01:02:03.004 --> 01:02:04.005\nA\n") << true
            << QStringList{QStringLiteral("3723004-3724005 |A")};
        // Hours may have one digit or more than two: 1 hour is 3,600,000 ms and 100 hours are
        // 360,000,000 ms.
        QTest::newRow("hours of one and three digits")
            << QByteArray("WEBVTT\n\n1:00:00.000 --> 100:00:00.000\nA\n") << true
            << QStringList{QStringLiteral("3600000-360000000 |A")};
        QTest::newRow("no spaces around the arrow") << QByteArray("WEBVTT\n\n00:00.000-->00:01.000\nA\n") << true << one;
        QTest::newRow("form feeds around the arrow") << QByteArray("WEBVTT\n\n00:00.000\f-->\f00:01.000\nA\n") << true
                                                     << one;
        // Unlike the form feed above, this character makes the timings unreadable. The cue is
        // dropped, but the file still counts as WebVTT.
        QTest::newRow("vertical tab is no blank") << QByteArray("WEBVTT\n\n00:00.000\v-->\v00:01.000\nA\n") << true
                                                  << QStringList();
        // What follows the end time is taken as settings and does not disturb the times.
        QTest::newRow("tabs and settings")
            << QByteArray("WEBVTT\n\n\t00:00.000 \t-->\t 00:01.000 align:start position:0% line:-1\nA\n") << true << one;
        // The reader reports times as they stand; it is the converter that leaves such a cue out.
        QTest::newRow("end before start is read") << QByteArray("WEBVTT\n\n00:02.000 --> 00:01.000\nA\n") << true
                                                  << QStringList{QStringLiteral("2000-1000 |A")};
        // The rules behind these lines: minutes and seconds have two digits and stay below 60,
        // milliseconds have exactly three digits after a point, the arrow is written in full, and
        // both times are present. The hours are the one field with a free number of digits.
        for (const char *bad : {"0:00.000 --> 00:01.000", "00:60.000 --> 00:61.000", "00:00:60.000 --> 00:01.000",
                                "00:60:00.000 --> 01:00:00.000", "60:00.000 --> 61:00.000", "00:00.00 --> 00:01.000",
                                "00:00.0000 --> 00:01.000", "00:00,000 --> 00:01,000", "00:00.000 -> 00:01.000",
                                "00:00.000 --> ", "x00:00.000 --> 00:01.000", "00:00.000 --> 00:01",
                                "00:00.000 00:01.000 -->", "-->"}) {
            // A malformed timing line drops its block, text and all; the next cue stands.
            QTest::newRow(qPrintable(QStringLiteral("malformed timings %1").arg(QLatin1String(bad))))
                << QByteArray("WEBVTT\n\n") + bad + "\nlost\ntext\n\n00:05.000 --> 00:06.000\nB\n" << true
                << QStringList{QStringLiteral("5000-6000 |B")};
        }

        // Where cue text ends.
        QTest::newRow("two text lines") << QByteArray("WEBVTT\n\n00:00.000 --> 00:01.000\nA\nB\n") << true
                                        << QStringList{QStringLiteral("0-1000 |A/B")};
        // A line with an arrow ends the cue text even without an empty line in between.
        QTest::newRow("no blank line before the next cue")
            << QByteArray("WEBVTT\n\n00:00.000 --> 00:01.000\nA\n00:01.000 --> 00:02.000\nB\n") << true
            << QStringList{QStringLiteral("0-1000 |A"), QStringLiteral("1000-2000 |B")};
        // "B --> C" ends the first cue and starts a block with unreadable timings, so D is dropped
        // with it and does not return to the text of A.
        QTest::newRow("arrow in text starts a block")
            << QByteArray("WEBVTT\n\n00:00.000 --> 00:01.000\nA\nB --> C\nD\n\n00:02.000 --> 00:03.000\nE\n") << true
            << QStringList{QStringLiteral("0-1000 |A"), QStringLiteral("2000-3000 |E")};
        // The first cue has no text but is still reported; leaving out cues with nothing to show
        // is up to the converter.
        QTest::newRow("timings right after timings")
            << QByteArray("WEBVTT\n\n00:00.000 --> 00:01.000\n00:01.000 --> 00:02.000\nB\n") << true
            << QStringList{QStringLiteral("0-1000 |"), QStringLiteral("1000-2000 |B")};
        QTest::newRow("several blank lines") << QByteArray("WEBVTT\n\n\n\n00:00.000 --> 00:01.000\nA\n\n\n\n") << true
                                             << one;
        // Only a line without any characters ends a cue. A single blank is kept as a text line of
        // its own, shown between the two bars.
        QTest::newRow("a line of spaces is text")
            << QByteArray("WEBVTT\n\n00:00.000 --> 00:01.000\nA\n \nB\n") << true
            << QStringList{QStringLiteral("0-1000 |A/ /B")};
        // The last cue must not be lost when the file stops in the middle of a line.
        QTest::newRow("no line end at the end") << QByteArray("WEBVTT\n\n00:00.000 --> 00:01.000\nA") << true << one;

        // Characters and line ends.
        QTest::newRow("NUL") << QByteArray("WEBVTT\n\n00:00.000 --> 00:01.000\nA\0B\n", 36) << true
                             << QStringList{QStringLiteral("0-1000 |A\uFFFDB")};
        // A CR alone ends a line, and two in a row make an empty line.
        QTest::newRow("CR only")
            << QByteArray("WEBVTT\r\r00:00.000 --> 00:01.000\rA\rB\r\r00:01.000 --> 00:02.000\rC\r") << true
            << QStringList{QStringLiteral("0-1000 |A/B"), QStringLiteral("1000-2000 |C")};
        // CR LF is one line end. Counted as two, it would put an empty line after each line and
        // cut the cue off before its text.
        QTest::newRow("CR LF") << QByteArray("WEBVTT\r\n\r\nid\r\n00:00.000 --> 00:01.000\r\nA\r\nB\r\n\r\n") << true
                               << QStringList{QStringLiteral("0-1000 id|A/B")};
        // CR LF followed by LF, or by CR, is two line ends and so an empty line. That is what ends
        // the header and the first cue here.
        QTest::newRow("mixed line ends") << QByteArray("WEBVTT\r\n\n00:00.000 --> 00:01.000\rA\r\n\r00:01.000 --> 00:02.000\nB")
                                         << true << QStringList{QStringLiteral("0-1000 |A"), QStringLiteral("1000-2000 |B")};
    }

    void read()
    {
        QFETCH(QByteArray, vtt);
        QFETCH(bool, isWebVtt);
        QFETCH(QStringList, cues);
        const TWebVttTrack track = TWebVttReader::Read(vtt);
        QCOMPARE(track.IsWebVtt, isWebVtt);
        QCOMPARE(Describe(track.Cues), cues);
    }

    void cueText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Whether the text holds a word timing, the sign by which automatic captions are told from
        // hand-made ones.
        QTest::addColumn<bool>("timestamps");
        QTest::newRow("plain") << "Hello\nWorld" << QStringList{"Hello", "World"} << false;
        QTest::newRow("bold, italics, underline kept")
            << "<b>bold</b> <i>it</i> <u>under</u>" << QStringList{"<b>bold</b> <i>it</i> <u>under</u>"} << false;
        QTest::newRow("class span") << "<c.yellow.bg_blue>Yellow</c> text" << QStringList{"Yellow text"} << false;
        QTest::newRow("voice") << "<v Roger Bingham>We are in New York City" << QStringList{"We are in New York City"}
                               << false;
        QTest::newRow("voice with class, closed") << "<v.loud Esme>Hi</v> there" << QStringList{"Hi there"} << false;
        QTest::newRow("language") << "<lang fr>Bonjour</lang> <lang en-GB>mate</lang>" << QStringList{"Bonjour mate"}
                                  << false;
        // SubRip has no ruby text, so the reading is put in round brackets behind its base.
        QTest::newRow("ruby") << QStringLiteral("<ruby>\u6F22<rt>kan</rt></ruby>\u5B57")
                              << QStringList{QStringLiteral("\u6F22(kan)\u5B57")} << false;
        // The end of the ruby also ends its open reading, so the bracket closes before the
        // exclamation mark.
        QTest::newRow("ruby closed from its text") << QStringLiteral("<ruby>\u6F22<rt>kan</ruby>!")
                                                   << QStringList{QStringLiteral("\u6F22(kan)!")} << false;
        QTest::newRow("rt outside ruby is ignored") << "a<rt>b</rt>" << QStringList{"ab"} << false;
        QTest::newRow("word timings") << "this<00:05:04.199><c> will</c><c.colorE5E5E5><00:05:04.379><c> happen</c></c>"
                                      << QStringList{"this will happen"} << true;
        // The hours may be left out of a word timing as well.
        QTest::newRow("short word timing") << "a<00:01.000> b" << QStringList{"a b"} << true;
        // A tag that starts with a digit but is not a full time is removed without being reported
        // as a timing.
        QTest::newRow("not a timing") << "a<1> b" << QStringList{"a b"} << false;
        // A style may run over a line break. It is closed at the end of the last line, innermost
        // first, and not at the end of each line.
        QTest::newRow("unclosed styles are closed") << "<i>unclosed\n<b>two" << QStringList{"<i>unclosed", "<b>two</b></i>"}
                                                    << false;
        // The tags that come out are properly nested: i is closed before b, although the source
        // closes b first.
        QTest::newRow("crossed end tags") << "<b><i>x</b></i>" << QStringList{"<b><i>x</i></b>"} << false;
        // Unknown and empty tags go, and the text around them stays.
        QTest::newRow("unknown tags") << "<font color=red>x</font><>y</>" << QStringList{"xy"} << false;
        // Decoded characters are plain text: &lt;c&gt; becomes a visible <c> and is not then
        // removed as a class tag.
        QTest::newRow("named references")
            << "a&amp;b &lt;c&gt; d&nbsp;e&lrm;f&rlm;g" << QStringList{QStringLiteral("a&b <c> d\u00A0e\u200Ef\u200Fg")}
            << false;
        // Zero, the surrogate D800 and 1114112 (hex 110000, one past the last code point) become
        // the replacement character. 128 gives the euro sign, as in HTML, and 1F600 needs more
        // than 16 bits.
        QTest::newRow("numeric references") << "&#65;&#x42;&#X43;&#0;&#128;&#1114112;&#xD800;&#x1F600;"
                                            << QStringList{QStringLiteral("ABC\uFFFD\u20AC\uFFFD\uFFFD\U0001F600")}
                                            << false;
        // Whatever cannot be decoded is left exactly as written, the ampersand included.
        QTest::newRow("not references") << "&#; &#x; &unknown; AT&T & done" << QStringList{"&#; &#x; &unknown; AT&T & done"}
                                        << false;
        // These names also count without a semicolon and with a letter right behind them, so &ampx
        // gives "&x".
        QTest::newRow("references without semicolon") << "&ampx &lt &nbspy" << QStringList{QStringLiteral("&x < \u00A0y")}
                                                       << false;
        QTest::newRow("reference in an annotation") << "<v Tom &amp; Jerry>Hi" << QStringList{"Hi"} << false;
        // Lines with nothing to show are left out, but markup is not lost: the tags of the blank
        // styled line move to the start of the next line, before B.
        QTest::newRow("blank lines left out") << "\nA\n \n<i> </i>\nB\n" << QStringList{"A", "<i> </i>B"} << false;
        // An empty list, not a list with an empty line; the converter leaves out a cue like this.
        QTest::newRow("nothing to show") << "<c> </c>\n " << QStringList() << false;
        QTest::newRow("surrounding blanks trimmed") << "  A  \n\tB" << QStringList{"A", "B"} << false;
    }

    void cueText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(bool, timestamps);
        // Starts as the opposite of what is expected, so the comparison below passes only if
        // SrtLines really sets the flag, to false as well as to true.
        bool seen = !timestamps;
        QCOMPARE(TVttToStr::SrtLines(text, &seen), lines);
        QCOMPARE(seen, timestamps);
    }

    // In the rolling captions row the times are joined along with the lines. The first line is
    // spoken from 0.030 to 2.070 and stays on screen in the short cue up to 2.080, so its single
    // entry runs from 0.030 to 2.080. The next entry starts there, with just the line that is new.
    void convert_data()
    {
        QTest::addColumn<QByteArray>("vtt");
        QTest::addColumn<QByteArray>("srt");
        // How many notes the converter leaves; in the rows here that is one for each cue it left
        // out.
        QTest::addColumn<int>("notes");

        QTest::newRow("two cues")
            << QByteArray("WEBVTT\nKind: captions\nLanguage: en\n\n00:00:00.000 --> 00:00:02.000\nHello\n\n"
                          "00:00:02.000 --> 00:00:04.000\nWorld\n")
            << Srt({"1", "00:00:00,000 --> 00:00:02,000", "Hello", "", "2", "00:00:02,000 --> 00:00:04,000", "World", ""})
            << 0;
        // The entries are numbered afresh, so "intro" disappears along with the settings. Times
        // without hours get them, and the comma replaces the point: 00:01.500 becomes
        // 00:00:01,500.
        QTest::newRow("header, blocks, identifiers, settings, markup")
            << QByteArray("\xEF\xBB\xBFWEBVTT - a site\r\nX-TIMESTAMP-MAP=MPEGTS:0,LOCAL:00:00:00.000\r\n\r\n"
                          "NOTE made by hand\r\n\r\nSTYLE\r\n::cue { color: red }\r\n\r\n"
                          "intro\r\n00:01.500 --> 00:03.000 align:start\r\n<v Ann><i>Hello</i> &amp; bye\r\n"
                          "01:00:03.000 --> 01:00:04.000\r\n<c.red>Bye</c>\r\n")
            << Srt({"1", "00:00:01,500 --> 00:00:03,000", "<i>Hello</i> & bye", "", "2",
                    "01:00:03,000 --> 01:00:04,000", "Bye", ""})
            << 0;
        // Three cues are left out and noted: one ends before it starts, one lasts no time and one
        // has just a blank as text. The numbering has no gap, so B is entry 2.
        QTest::newRow("cues that end before they start or last no time")
            << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nA\n\n00:03.000 --> 00:02.000\nbackwards\n\n"
                          "00:03.000 --> 00:03.000\nno time\n\n00:04.000 --> 00:05.000\n \n\n00:05.000 --> 00:06.000\nB\n")
            << Srt({"1", "00:00:01,000 --> 00:00:02,000", "A", "", "2", "00:00:05,000 --> 00:00:06,000", "B", ""}) << 3;
        // The hours are not cut to two digits, nor do they start again from zero.
        QTest::newRow("hours beyond 99") << QByteArray("WEBVTT\n\n100:00:00.001 --> 100:00:01.000\nA\n")
                                         << Srt({"1", "100:00:00,001 --> 100:00:01,000", "A", ""}) << 0;
        // Rolling automatic captions: each cue repeats the line before it, short cues in
        // between show what is on screen; each spoken line comes out once.
        QTest::newRow("automatic captions roll up")
            << QByteArray("WEBVTT\nKind: captions\nLanguage: en\n\n"
                          "00:00:00.030 --> 00:00:02.070 align:start position:0%\n \n"
                          "we're<00:00:00.560><c> going</c><00:00:00.799><c> to</c>\n\n"
                          "00:00:02.070 --> 00:00:02.080 align:start position:0%\nwe're going to\n \n\n"
                          "00:00:02.080 --> 00:00:04.630 align:start position:0%\nwe're going to\n"
                          "talk<00:00:02.320><c> about</c>\n\n"
                          "00:00:04.630 --> 00:00:04.640 align:start position:0%\ntalk about\n \n\n"
                          "00:00:04.640 --> 00:00:07.000 align:start position:0%\ntalk about\n"
                          "something<00:00:05.000><c> else</c>\n\n"
                          "00:00:07.000 --> 00:00:07.010 align:start position:0%\nsomething else\n \n")
            << Srt({"1", "00:00:00,030 --> 00:00:02,080", "we're going to", "", "2", "00:00:02,080 --> 00:00:04,640",
                    "talk about", "", "3", "00:00:04,640 --> 00:00:07,010", "something else", ""})
            << 0;
        // Without word timings the same repeated lines are a hand-made track's own.
        QTest::newRow("repeated lines of a hand-made track stay")
            << QByteArray("WEBVTT\n\n00:00.000 --> 00:01.000\nNo!\n\n00:01.000 --> 00:02.000\nNo!\n")
            << Srt({"1", "00:00:00,000 --> 00:00:01,000", "No!", "", "2", "00:00:01,000 --> 00:00:02,000", "No!", ""})
            << 0;
    }

    void convert()
    {
        QFETCH(QByteArray, vtt);
        QFETCH(QByteArray, srt);
        QFETCH(int, notes);
        // The counter is raised here, and the next line uses the same number, so the order of the
        // two lines matters.
        const QString src = FDir.filePath(QStringLiteral("in%1.vtt").arg(++FCase));
        const QString dest = FDir.filePath(QStringLiteral("out%1.srt").arg(FCase));
        QVERIFY(WriteAll(src, vtt));
        // The old content is longer than the results expected here, so bytes left over from it
        // would show in the comparison.
        QVERIFY(WriteAll(dest, QByteArray(4096, 'x'))); // an older file is replaced
        TVttToStr converter(src, dest);
        converter.Convert();
        QCOMPARE(ReadAll(dest), srt);
        QCOMPARE(converter.Notes().size(), notes);
        // An empty text means success; the failing slots below compare it with the reason.
        QCOMPARE(converter.Problem(), QString());
    }

    void unusableTrackWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("vtt");
        QTest::addColumn<QString>("problem");
        QTest::newRow("error page") << QByteArray("<html>404</html>\n") << "the subtitle is not WebVTT";
        QTest::newRow("empty file") << QByteArray() << "the subtitle is not WebVTT";
        // A proper signature alone does not make a usable track. Without a cue to write, the
        // conversion fails instead of leaving an empty file.
        QTest::newRow("signature only") << QByteArray("WEBVTT\n") << "the subtitle has no cues";
        QTest::newRow("notes only") << QByteArray("WEBVTT\n\nNOTE nothing here\n") << "the subtitle has no cues";
        // These times lack their milliseconds, so the reader already drops the block.
        QTest::newRow("every timing malformed") << QByteArray("WEBVTT\n\n00:00 --> 00:01\nA\n")
                                                << "the subtitle has no cues";
        // The reader does return this cue, and the converter then leaves it out. With nothing
        // remaining, the result is the same failure.
        QTest::newRow("every cue lasts no time") << QByteArray("WEBVTT\n\n00:01.000 --> 00:01.000\nA\n")
                                                 << "the subtitle has no cues";
    }

    void unusableTrackWritesNothing()
    {
        // Nothing is written and an older file stays; the caller learns why.
        QFETCH(QByteArray, vtt);
        QFETCH(QString, problem);
        const QString src = FDir.filePath(QStringLiteral("bad%1.vtt").arg(++FCase));
        const QString older = FDir.filePath(QStringLiteral("older%1.srt").arg(FCase));
        QVERIFY(WriteAll(src, vtt));
        QVERIFY(WriteAll(older, "keep"));
        TVttToStr converter(src, older);
        // The exception leaves the converter object usable, so the reason can still be asked for
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, converter.Convert());
        QCOMPARE(converter.Problem(), problem);
        // The old content shows that the target was not emptied before the track was found
        // unusable.
        QCOMPARE(ReadAll(older), QByteArray("keep"));
    }

    void fileErrorsReachTheCaller()
    {
        const QString src = FDir.filePath(QStringLiteral("ok.vtt"));
        QVERIFY(WriteAll(src, "WEBVTT\n\n00:00.000 --> 00:01.000\nA\n"));
        // The target folder exists, so reading the source is the step that fails.
        TVttToStr missing(FDir.filePath(QStringLiteral("missing.vtt")), FDir.filePath(QStringLiteral("m.srt")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, missing.Convert());
        QCOMPARE(missing.Problem(), QStringLiteral("the subtitle file cannot be read"));
        // The source is good and the target's folder does not exist, so the failure comes from
        // saving.
        TVttToStr unwritable(src, FDir.filePath(QStringLiteral("no/such/folder/x.srt")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, unwritable.Convert());
        QCOMPARE(unwritable.Problem(), QStringLiteral("the converted subtitle cannot be saved"));
    }

    // The part's start is taken from both times of a cue after clipping it to the part. The same
    // holds for word timings: with the part 1000 to 2500, 0.800 is clipped to 0, 2.000 becomes
    // 1.000, and 2.900 is clipped to the end and becomes 1.500. They are written back with hours
    // even where the source had none.
    void cutToRange_data()
    {
        // One cue and the part of the video (milliseconds, -1: to the end); the cue as it
        // is in the part ("start-end id|text"), or nothing.
        QTest::addColumn<qint64>("cueStart");
        // A table value must have exactly the type of its column, which is why the rows write
        // their numbers with LL.
        QTest::addColumn<qint64>("cueEnd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QStringList>("cut");
        QTest::newRow("before") << 0LL << 800LL << "A" << 1000LL << 4000LL << QStringList();
        // Touching is not overlapping: a cue that ends at 1000 shows nothing in a part that starts
        // there. The same goes for a cue that starts where the part ends.
        QTest::newRow("ends where the part starts") << 0LL << 1000LL << "A" << 1000LL << 4000LL << QStringList();
        // Wholly inside, so both times just move: 2500 - 1000 = 1500 and 3000 - 1000 = 2000.
        QTest::newRow("inside") << 2500LL << 3000LL << "A" << 1000LL << 4000LL << QStringList{"1500-2000 |A"};
        // The start is clipped from 500 to 1000 and becomes 0; the end becomes 1500 - 1000 = 500.
        // Without clipping the start would be negative.
        QTest::newRow("crossing the start") << 500LL << 1500LL << "A" << 1000LL << 4000LL << QStringList{"0-500 |A"};
        QTest::newRow("crossing the end") << 3500LL << 4500LL << "A" << 1000LL << 4000LL << QStringList{"2500-3000 |A"};
        // Both ends are clipped, so the cue fills the part: 4000 - 1000 = 3000.
        QTest::newRow("over the whole part") << 0LL << 9000LL << "A" << 1000LL << 4000LL << QStringList{"0-3000 |A"};
        QTest::newRow("starts where the part ends") << 4000LL << 4500LL << "A" << 1000LL << 4000LL << QStringList();
        QTest::newRow("after") << 5000LL << 6000LL << "A" << 1000LL << 4000LL << QStringList();
        // With an open end there is no upper limit, but the times still move back by the start of
        // the part.
        QTest::newRow("open end, long after") << 3'600'000LL << 3'601'000LL << "A" << 1000LL << -1LL
                                              << QStringList{"3599000-3600000 |A"};
        QTest::newRow("open end, before") << 0LL << 500LL << "A" << 1000LL << -1LL << QStringList();
        // A part from 0 moves nothing, yet its end still clips the cue, from 3000 to 2800.
        QTest::newRow("from the start") << 2500LL << 3000LL << "A" << 0LL << 2800LL << QStringList{"2500-2800 |A"};
        // Word timings move with the cue and stay within it once it is clipped.
        QTest::newRow("word timings") << 500LL << 3000LL << "a<00:00:00.800> b<00:02.000> c<00:00:02.900>"
                                      << 1000LL << 2500LL
                                      << QStringList{"0-1500 |a<00:00:00.000> b<00:00:01.000> c<00:00:01.500>"};
        // <1> is no time, and the escaped 00:01.000 is text and not a tag. Both stay as they are
        // although the cue itself moves by 1000, and the class tag is kept too.
        QTest::newRow("tags that are no timing") << 1000LL << 2000LL << "<i>a</i> <1> &lt;00:01.000&gt; <c.x>b"
                                                 << 1000LL << 4000LL
                                                 << QStringList{"0-1000 |<i>a</i> <1> &lt;00:01.000&gt; <c.x>b"};
    }

    void cutToRange()
    {
        QFETCH(qint64, cueStart);
        QFETCH(qint64, cueEnd);
        QFETCH(QString, text);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(QStringList, cut);
        TWebVttCue cue;
        cue.StartMs = cueStart;
        cue.EndMs = cueEnd;
        cue.Text = text;
        // The cue has no identifier and no settings here; cutFileIsReadBackInStep() checks that
        // both survive.
        QCOMPARE(Describe(WebVttCut::CutCues({cue}, from, to)), cut);
    }

    void cutFileIsReadBackInStep()
    {
        // What the engine wrote (header, style, identifiers, settings) cut in place: the
        // reader finds the part's cues, with their identifiers and settings, and the
        // SubRip conversion of the file is in step with the part.
        const QString path = FDir.filePath(QStringLiteral("part.vtt"));
        // The first cue ends at 900, before the part starts, and the last one begins an hour
        // later, so the middle one alone remains.
        QVERIFY(WriteAll(path, "WEBVTT\nKind: captions\nLanguage: en\n\nSTYLE\n::cue { color: red }\n\n"
                               "00:00.000 --> 00:00.900\nbefore\n\n"
                               "intro\n00:02.500 --> 00:03.500 align:start position:10%\nTwo\nlines\n\n"
                               "01:00:00.000 --> 01:00:01.000\nafter\n"));
        // The result is an error text, and an empty one means success. The source is overwritten.
        QCOMPARE(WebVttCut::CutFile(path, 1000, 4000), QString());
        const TWebVttTrack track = TWebVttReader::Read(ReadAll(path));
        QVERIFY(track.IsWebVtt);
        // 2500 - 1000 = 1500 and 3500 - 1000 = 2500, with the identifier and the line break kept.
        QCOMPARE(Describe(track.Cues), QStringList{QStringLiteral("1500-2500 intro|Two/lines")});
        // Describe() leaves the settings out, so they need a check of their own.
        QCOMPARE(track.Cues.first().Settings, QStringLiteral("align:start position:10%"));
        const QString srt = FDir.filePath(QStringLiteral("part.srt"));
        TVttToStr(path, srt).Convert();
        QCOMPARE(ReadAll(srt), Srt({"1", "00:00:01,500 --> 00:00:02,500", "Two", "lines", ""}));

        // A file that is not WebVTT stays as it is, for the subtitle checks to name.
        const QString page = FDir.filePath(QStringLiteral("page.vtt"));
        QVERIFY(WriteAll(page, "<html>404</html>"));
        // No error is reported for such a file; the next comparison shows that its bytes are
        // unchanged.
        QCOMPARE(WebVttCut::CutFile(page, 1000, 4000), QString());
        QCOMPARE(ReadAll(page), QByteArray("<html>404</html>"));
        // A file that cannot be read is an error, and it comes back as text and not as an
        // exception.
        QVERIFY(!WebVttCut::CutFile(FDir.filePath(QStringLiteral("missing.vtt")), 1000, 4000).isEmpty());
    }

    void realYoutubeSubtitles()
    {
        MVD_REQUIRE_SHARED_FIXTURES();
        const QString autogen = mvdtest::SharedFixturesDir() + QStringLiteral("/vtt_webvtt-py_youtube_dl_autogen.vtt");
        const QString manual = mvdtest::SharedFixturesDir() + QStringLiteral("/vtt_vtt-test-file_youtube-dl_manual.vtt");
        // Both files are needed further down, so the slot is skipped when either is absent.
        if (!QFile::exists(autogen) || !QFile::exists(manual))
            QSKIP("subtitle fixtures not present");

        // Automatic captions: the style header goes, each spoken line comes once, no markup.
        const QString dest = FDir.filePath(QStringLiteral("autogen.srt"));
        TVttToStr(autogen, dest).Convert();
        QCOMPARE(ReadAll(dest),
                 Srt({"1", "00:04:46,070 --> 00:04:46,470", "yeah", "", "2", "00:04:46,470 --> 00:05:04,080", "what", "",
                      "3", "00:05:04,080 --> 00:05:05,400", "this will happen is I'm telling", ""}));

        // A hand-made track: every cue as it was written.
        const QString plain = FDir.filePath(QStringLiteral("manual.srt"));
        TVttToStr converter(manual, plain);
        converter.Convert();
        // The count is available once Convert() has returned.
        QCOMPARE(converter.CueCount(), 13);
        // Drops the three bytes of the byte-order mark. Splitting at LF leaves the CR at the end
        // of each line, and so the expected lines below include it.
        const QList<QByteArray> lines = ReadAll(plain).mid(3).split('\n');
        QCOMPARE(lines.at(0), QByteArray("1\r"));
        QCOMPARE(lines.at(1), QByteArray("00:00:00,160 --> 00:00:03,540\r"));
        // Decoded from UTF-8 first, because the curly apostrophe is more than one byte in the
        // file.
        QCOMPARE(QString::fromUtf8(lines.at(2)), QStringLiteral("Hi I\u2019m John Green and this is Crash Course\r"));
        QCOMPARE(lines.at(3), QByteArray("European History.\r"));
        // The empty line closes the first entry, and the number of the second follows at once.
        QCOMPARE(lines.at(4), QByteArray("\r"));
        QCOMPARE(lines.at(5), QByteArray("2\r"));
    }
};

MVD_TEST_MAIN(TestVttToStr)
#include "test_vtt_to_str.moc"
