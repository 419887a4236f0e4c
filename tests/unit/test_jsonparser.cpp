/*
 * Checks how the engine's JSON turns into a TVideoInfo with duration, title, offered formats,
 * subtitles and picture addresses, and how a downloaded picture is scaled to a given width. The
 * parsing tests build a parser from the test catalogue and language table, let it fill a video
 * that already holds the "no subtitles" item, and compare the lists after flattening them to
 * strings. The tests on real pictures write files into one temporary directory, because Resize
 * works on the file itself. Small documents cover single rules, and recorded engine documents
 * cover them together.
 */
#include "TestCatalogue.h"
#include "TestEnv.h"
#include "core/video/JsonParser.h"
#include "core/video/ImageResizer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

// JSON written with single quotes, which keeps the documents readable in C++ source.
QString J(const char *text)
{
    // Every single quote is replaced, so a title with an apostrophe cannot be written this way.
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// ParseJson adds tracks behind what the list already holds, so the item put in here stays first,
// and a size of 1 afterwards means that nothing was added.
TVideoInfo NewVideo()
{
    TVideoInfo v;
    v.Subtitles.append(NoSubtitlesItem());
    return v;
}

// Keeps the order of the list, so comparing the result checks the sorting along with the contents.
QStringList Texts(const TVideoInfo &v)
{
    QStringList out;
    for (const auto &f : v.InterfaceFormats)
        out << f->Text();
    return out;
}

// Writes a track as "code:name:format", for example "de:German:vtt". The item without a code,
// which stands for no subtitles, becomes "-".
QStringList Codes(const TVideoInfo &v)
{
    QStringList out;
    // The site's own tracks; automatic captions are listed apart.
    for (const auto &s : v.Subtitles)
        if (!s.Automatic)
            out << (s.Code.isEmpty() ? QStringLiteral("-") : s.Code + QLatin1Char(':') + s.DisplayName + QLatin1Char(':') + s.Format);
    return out;
}

} // namespace

class TestJsonParser : public QObject
{
    Q_OBJECT

    QTemporaryDir FTemp;

    TJsonParser NewParser() { return TJsonParser(YoutubeLikeCatalogue(), TestLangCodes()); }

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QStringList>("subtitles");

        // The expectation for a document that offers no usable track: just the item from
        // NewVideo().
        const QStringList none{QStringLiteral("-")};
        // A half goes to the even neighbour, so 212.5 gives 212 while 213.5 further down gives
        // 214. Rounding halves up would give 213 here.
        QTest::newRow("tie rounds to even") << J("{'duration': 212.5, 'fulltitle': 'T'}") << qint64(212)
                                            << "T" << QStringList() << none;
        QTest::newRow("fraction rounds to nearest") << J("{'duration': 213.6, 'fulltitle': 'T'}") << qint64(214)
                                                    << "T" << QStringList() << none;
        QTest::newRow("other tie rounds up to even") << J("{'duration': 213.5, 'fulltitle': 'T'}") << qint64(214)
                                                     << "T" << QStringList() << none;
        QTest::newRow("missing duration") << J("{'fulltitle': 'T'}") << qint64(0) << "T" << QStringList() << none;
        // A null gives no value and no error: the duration is 0, and the null uploader adds
        // neither text nor a dash to the title.
        QTest::newRow("null members count as present")
            << J("{'duration': null, 'uploader': null, 'fulltitle': 'Song', 'formats': null, 'subtitles': null}")
            << qint64(0) << "Song" << QStringList() << none;
        // Text is not converted to a number, so the duration stays 0. The other way round works: a
        // numeric title or format id is taken as its text.
        QTest::newRow("duration as text is not a number") << J("{'duration': '12', 'fulltitle': 'T'}") << qint64(0)
                                                          << "T" << QStringList() << none;
        QTest::newRow("uploader and title") << J("{'uploader': 'Chan', 'fulltitle': 'Video'}") << qint64(0)
                                            << "Chan - Video" << QStringList() << none;
        // With no title to follow, the uploader stands without the " - " that would otherwise join
        // the two.
        QTest::newRow("uploader alone") << J("{'uploader': 'Chan', 'formats': [{'format_id': '140'}]}")
                                        << qint64(0) << "Chan" << QStringList{QStringLiteral("M4A audio")} << none;
        QTest::newRow("no title at all") << J("{'formats': [{'format_id': '140'}]}") << qint64(0) << ""
                                         << QStringList{QStringLiteral("M4A audio")} << none;
        QTest::newRow("numeric title gives its JSON text") << J("{'fulltitle': 1984}") << qint64(0) << "1984"
                                                           << QStringList() << none;
        // The document names 251 first, yet "OPUS audio" comes last, because the order is the
        // catalogue's. An unknown code, an empty object or a null id is passed over, and the
        // entries after it are still read.
        QTest::newRow("formats sorted by catalogue id, unknown codes skipped")
            << J("{'fulltitle': 'T', 'formats': [{'format_id': '251'}, {'format_id': 'sb0'}, {'format_id': '140'},"
                " {'format_id': '248'}, {'format_id': '137'}, {}, {'format_id': null}, {'format_id': '999'}]}")
            << qint64(0) << "T"
            << QStringList{QStringLiteral("MP4 1080p"), QStringLiteral("WEBM 1080p"), QStringLiteral("M4A audio"),
                           QStringLiteral("OPUS audio")}
            << none;
        // The id is a JSON number here and must find the same entry as the text "18".
        QTest::newRow("numeric format id maps like its text")
            << J("{'fulltitle': 'T', 'formats': [{'format_id': 18}]}") << qint64(0) << "T"
            << QStringList{QStringLiteral("MP4 360p")} << none;
        QTest::newRow("missing formats") << J("{'fulltitle': 'T', 'subtitles': {}}") << qint64(0) << "T"
                                         << QStringList() << none;
        QTest::newRow("formats not an array") << J("{'fulltitle': 'T', 'formats': {'format_id': '140'}}")
                                              << qint64(0) << "T" << QStringList() << none;
        // "en" and "fr" come in the order of the language list, and "es", which is not on it,
        // follows. "x" is too short for a code, and "de" is left out because its value is an
        // object and not an array. The odd elements under "en" neither stop the reading nor add a
        // second entry.
        QTest::newRow("subtitles follow the language list, then other codes, named from the language tables, only vtt")
            << J("{'fulltitle': 'T', 'subtitles': {"
                " 'fr': [{'ext': 'vtt'}],"
                " 'es': [{'ext': 'vtt'}],"
                " 'x': [{'ext': 'vtt'}],"
                " 'en': [{'ext': 'srv3'}, {'ext': 'vtt'}, {'ext': 'VTT'}, 'vtt', {'ext': null}],"
                " 'de': {'ext': 'vtt'}}}")
            << qint64(0) << "T" << QStringList()
            << QStringList{QStringLiteral("-"), QStringLiteral("en:English:vtt"), QStringLiteral("fr:French:vtt"),
                           QStringLiteral("es:Spanish:vtt")};
        QTest::newRow("two vtt tracks of one language give one entry")
            << J("{'fulltitle': 'T', 'subtitles': {'de': [{'ext': 'vtt'}, {'ext': 'vtt'}]}}") << qint64(0) << "T"
            << QStringList() << QStringList{QStringLiteral("-"), QStringLiteral("de:German:vtt")};
        // "deu", "de" and "ger" all name German and give one entry, under "de". French is there
        // only as "fra" and keeps that code, while its name still comes from the table.
        QTest::newRow("a three-letter code is the language it names, once")
            << J("{'fulltitle': 'T', 'subtitles': {'deu': [{'ext': 'srt'}], 'de': [{'ext': 'vtt'}],"
                 " 'fra': [{'ext': 'srt'}], 'ger': [{'ext': 'ttml'}], 'eng-US': [{'ext': 'vtt'}]}}")
            << qint64(0) << "T" << QStringList()
            << QStringList{QStringLiteral("-"), QStringLiteral("de:German:vtt"), QStringLiteral("fra:French:vtt"),
                           QStringLiteral("eng-US:English (United States):vtt")};
        // The format reads "vtt" even where the track exists only as srt, ttml or dfxp. "es" has
        // nothing but json3 and srv3 and is therefore missing from the list.
        QTest::newRow("tracks only as SRT or TTML are offered; forms the engine cannot convert are not")
            << J("{'fulltitle': 'T', 'subtitles': {'de': [{'ext': 'srt'}], 'fr': [{'ext': 'ttml'}],"
                 " 'es': [{'ext': 'json3'}, {'ext': 'srv3'}], 'nl': [{'ext': 'dfxp'}]}}")
            << qint64(0) << "T" << QStringList()
            << QStringList{QStringLiteral("-"), QStringLiteral("de:German:vtt"), QStringLiteral("fr:French:vtt"),
                           QStringLiteral("nl:Dutch:vtt")};
        // Putting the uploader in front again would give "Chan - Chan - Episode 4".
        QTest::newRow("the title keeps an uploader it starts with")
            << J("{'uploader': 'Chan', 'title': 'Chan - Episode 4', 'fulltitle': 'Chan - Episode 4'}") << qint64(0)
            << "Chan - Episode 4" << QStringList() << none;
        // Only the uploader is dropped; the title is still used.
        QTest::newRow("an uploader that is an e-mail address stays out")
            << J("{'uploader': 'someone@example.org', 'title': 'Holiday'}") << qint64(0) << "Holiday"
            << QStringList() << none;
        QTest::newRow("title when there is no fulltitle")
            << J("{'uploader': 'Chan', 'title': 'Clip'}") << qint64(0) << "Chan - Clip" << QStringList() << none;
    }

    void parse()
    {
        QFETCH(QString, json);
        QFETCH(qint64, duration);
        QFETCH(QString, title);
        QFETCH(QStringList, formats);
        QFETCH(QStringList, subtitles);
        TJsonParser parser = NewParser();
        // The video must already hold its "no subtitles" item, since each expected list starts
        // with "-".
        TVideoInfo v = NewVideo();
        parser.ParseJson(json, v);
        QCOMPARE(v.Duration, duration);
        QCOMPARE(v.Title, title);
        QCOMPARE(Texts(v), formats);
        QCOMPARE(Codes(v), subtitles);
        QVERIFY(v.ImagePath.isEmpty());
    }

    void duplicateInterfaceFormatKeepsFirstCode()
    {
        // 136 and 22 both belong to "MP4 720p": the one first in the engine's list wins.
        TJsonParser parser = NewParser();
        TVideoInfo v = NewVideo();
        parser.ParseJson(J("{'fulltitle': 'T', 'formats': [{'format_id': '136'}, {'format_id': '22'}]}"), v);
        QCOMPARE(v.InterfaceFormats.size(), 1);
        const TInterfaceFormatPtr f = v.InterfaceFormats.first();
        // The index is the entry's place in the catalogue. The selected index is the place of 136
        // among the concrete formats of that entry, where 22 stands at 0; with 22 first in the
        // document it would be 0.
        QCOMPARE(f->Index(), 2);
        QCOMPARE(f->SelectedFormatIndex(), 1);
        QCOMPARE(f->Format()->FormatCode, QStringLiteral("136"));

        // The concrete formats are the catalogue's own list, not a copy.
        TInterfaceFormatPtr direct;
        // Held in a variable, unlike in NewParser(), so that its lists can be compared by address
        // with the ones GetFormat hands out.
        const TInterfaceFormatList cat = YoutubeLikeCatalogue();
        TJsonParser shared(cat, TestLangCodes());
        QVERIFY(shared.GetFormat(QStringLiteral("22"), direct));
        QCOMPARE(direct->AvailableFormats().get(), cat.at(2)->AvailableFormats().get());
        QCOMPARE(direct->SelectedFormatIndex(), 0);
        QCOMPARE(direct->InterfaceFormatType, int8_t(1));
        // Codes must match exactly; a trailing blank is not trimmed.
        QVERIFY(!shared.GetFormat(QStringLiteral("22 "), direct));
    }

    void notAnObjectLeavesVideoUnchanged_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("empty") << QString();
        QTest::newRow("garbage") << QStringLiteral("WARNING: something {");
        QTest::newRow("array") << J("[{'fulltitle': 'T'}]");
        // The title is complete in this text, but the closing brackets are missing. Nothing may be
        // taken from a document that does not parse as a whole.
        QTest::newRow("truncated") << J("{'fulltitle': 'T', 'formats': [{'format_id': '140'}");
    }

    void notAnObjectLeavesVideoUnchanged()
    {
        QFETCH(QString, json);
        TJsonParser parser = NewParser();
        TVideoInfo v = NewVideo();
        // A new video could not show a reset to 0, so the duration starts at another value.
        v.Duration = 5;
        parser.ParseJson(json, v);
        QCOMPARE(v.Duration, qint64(5));
        QVERIFY(v.Title.isEmpty());
        QVERIFY(v.InterfaceFormats.isEmpty());
        QCOMPARE(v.Subtitles.size(), 1);
    }

    // GetSubtitle knows only the codes of the language list, and only in their exact case. "es"
    // fails here although parse() gets a Spanish entry, so tracks outside the list are named in
    // another way there.
    void getSubtitleRefusesShortAndUnknownCodes()
    {
        TJsonParser parser = NewParser();
        TSubtitleItem item;
        QVERIFY(!parser.GetSubtitle(QStringLiteral("x"), item));
        QVERIFY(!parser.GetSubtitle(QStringLiteral("es"), item));
        QVERIFY(!parser.GetSubtitle(QStringLiteral("EN"), item));
        QVERIFY(parser.GetSubtitle(QStringLiteral("de"), item));
        // The extra parentheses keep the macro from taking the commas inside the braces as
        // separators between its arguments.
        QCOMPARE(item, (TSubtitleItem{QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("vtt")}));
    }

    void thumbnailCandidates()
    {
        // Reading fetches nothing; the document's picture becomes the addresses to try. Not
        // WebP: the first candidate is fetched as it is (signed addresses need their
        // query), the second one is the smaller picture of the same video.
        TJsonParser parser = NewParser();
        TVideoInfo v = NewVideo();
        // The address carries a query so that the two candidates differ in it: the first keeps
        // "?x=1", the second loses it along with the old file name.
        parser.ParseJson(J("{'fulltitle': 'T', 'thumbnail': 'https://i.example/vi/a/maxresdefault.jpg?x=1'}"), v);
        QCOMPARE(v.PictureLinks, (QStringList{QStringLiteral("https://i.example/vi/a/maxresdefault.jpg?x=1"),
                                              QStringLiteral("https://i.example/vi/a/mqdefault.jpg")}));
        QVERIFY(v.ImagePath.isEmpty());
        QCOMPARE(v.Title, QStringLiteral("T"));
        // QtTest runs the slots in the order of their declaration. The directory is still empty
        // here because the tests that write pictures into it come later, so this test has to stay
        // ahead of them.
        QCOMPARE(QDir(FTemp.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    void resizerRounding_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expected");
        // The height is h * width / w, here 720 * 84 / 1280. Ties go to the even number, as with
        // the duration.
        QTest::newRow("hd to 84") << 1280 << 720 << 84 << 47;     // 47.25
        QTest::newRow("tie down to even") << 4 << 5 << 2 << 2;    // 2.5
        QTest::newRow("tie up to even") << 4 << 7 << 2 << 4;      // 3.5
        QTest::newRow("above half") << 3 << 2 << 4 << 3;          // 2.67
        // Without a source width there is no ratio, and the answer is 0 instead of a division by
        // zero.
        QTest::newRow("no source width") << 0 << 720 << 84 << 0;
    }

    void resizerRounding()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, width);
        QFETCH(int, expected);
        QCOMPARE(TImageResizer::TargetHeight(w, h, width), expected);
    }

    // Pictures as sites serve them: the colour survives the scaling and every kind ends 84 wide.
    void resizerKeepsThePicture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("colour 1280x720") << "rgb" << QSize(1280, 720) << QSize(84, 47);
        // The exact height is 333 * 84 / 100 = 279.72, so cutting off the fraction would give 279.
        QTest::newRow("odd size, no decoder step") << "rgb" << QSize(100, 333) << QSize(84, 280);
        QTest::newRow("progressive") << "progressive" << QSize(640, 360) << QSize(84, 47);
        QTest::newRow("grayscale") << "gray" << QSize(480, 360) << QSize(84, 63);
        // A small picture is enlarged, not left as it is: 30 * 84 / 40 = 63.
        QTest::newRow("smaller than the row") << "rgb" << QSize(40, 30) << QSize(84, 63);
    }

    void resizerKeepsThePicture()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, source);
        QFETCH(QSize, expected);
        // The row's name goes into the file name, so no row reads a picture that another one left
        // behind.
        const QString path = FTemp.filePath(QStringLiteral("kind-%1.jpeg").arg(QTest::currentDataTag()));
        QImage img(source, kind == QLatin1String("gray") ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        img.fill(kind == QLatin1String("gray") ? QColor(90, 90, 90) : QColor(200, 30, 30));
        // A dark band at the far right: it must stay on the right after scaling.
        for (int y = 0; y < img.height(); ++y)
            for (int x = img.width() * 3 / 4; x < img.width(); ++x)
                img.setPixelColor(x, y, QColor(10, 10, 10));
        QImageWriter writer(path, "jpeg");
        writer.setProgressiveScanWrite(kind == QLatin1String("progressive"));
        QVERIFY2(writer.write(img), qPrintable(writer.errorString()));

        TImageResizer::Resize(path, 84);
        // If the file can no longer be read, the image is null and its size does not match in the
        // next line.
        const QImage out(path, "JPEG");
        QCOMPARE(out.size(), expected);
        // The band covers the last quarter, from about column 63 of 84. Columns 2 and 82 are well
        // away from its edge, where scaling mixes the two colours.
        const QColor left = out.pixelColor(2, out.height() / 2);
        const QColor right = out.pixelColor(out.width() - 2, out.height() / 2);
        const QColor want = kind == QLatin1String("gray") ? QColor(90, 90, 90) : QColor(200, 30, 30);
        // JPEG is lossy and scaling blends pixels, so each channel may be off by up to 15. The
        // band is drawn at 10 and may come back as high as 39.
        QVERIFY2(qAbs(left.red() - want.red()) < 16 && qAbs(left.green() - want.green()) < 16
                     && qAbs(left.blue() - want.blue()) < 16,
                 qPrintable(left.name()));
        QVERIFY2(right.red() < 40 && right.green() < 40 && right.blue() < 40, qPrintable(right.name()));
    }

    void resizerLeavesNonJpegAlone()
    {
        const QString path = FTemp.filePath(QStringLiteral("not-a-picture.jpeg"));
        {
            // The block ends the file object before Resize is called, which writes the buffered
            // bytes out and closes the file.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html>404</html>");
        }
        TImageResizer::Resize(path, 84);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The content must be the same byte for byte: a file that cannot be read as a picture is
        // neither emptied nor replaced.
        QCOMPARE(f.readAll(), QByteArray("<html>404</html>"));
    }

    void realEngineDocuments_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QStringList>("selectedCodes");
        QTest::addColumn<QStringList>("subtitles");
        const QStringList all{QStringLiteral("MP4 1080p"), QStringLiteral("MP4 720p"), QStringLiteral("WEBM 1080p"),
                              QStringLiteral("M4A audio"), QStringLiteral("OPUS audio"), QStringLiteral("MP4 360p")};
        // In these documents 250 comes before 251 and 134 before 18; 22 and 136 swap places.
        QTest::newRow("yt-dlp 2023")
            << "ytdlp-2023-06_tubesync_metadata_2023-06-29.info.json" << qint64(968)
            << "Mental Outlaw - This is Why Nintendo Shutdown the Miiverse" << all
            << QStringList{QStringLiteral("137"), QStringLiteral("22"), QStringLiteral("248"), QStringLiteral("140"),
                           QStringLiteral("250"), QStringLiteral("134")}
            << QStringList{QStringLiteral("-")};
        // The empty list of formats means that they are not compared for this document; the test
        // looks at its title, duration, subtitles and pictures.
        QTest::newRow("yt-dlp 2024 with German vtt")
            << "ytdlp-2024-01_pinchflat_media_metadata.info.json" << qint64(582)
            << "PinchflatTestChannel - Pinchflat Example Video" << QStringList() << QStringList()
            << QStringList{QStringLiteral("-"), QStringLiteral("de:German:vtt")};
        // This document names 136 before 22, so "MP4 720p" selects 136, where the 2023 document
        // selects 22.
        QTest::newRow("youtube-dl 2020 uploader and title without fulltitle")
            << "youtube-dl-2020_tubesync_metadata.info.json" << qint64(401) << "test uploader - no fancy stuff title" << all
            << QStringList{QStringLiteral("137"), QStringLiteral("136"), QStringLiteral("248"), QStringLiteral("140"),
                           QStringLiteral("250"), QStringLiteral("134")}
            << QStringList{QStringLiteral("-")};
    }

    void realEngineDocuments()
    {
        MVD_REQUIRE_SHARED_FIXTURES();
        QFETCH(QString, file);
        QFETCH(qint64, duration);
        QFETCH(QString, title);
        QFETCH(QStringList, formats);
        QFETCH(QStringList, selectedCodes);
        QFETCH(QStringList, subtitles);
        QFile f(SharedFixturesDir() + QLatin1Char('/') + file);
        // A missing document skips its own row, and the other rows still run.
        if (!f.open(QIODevice::ReadOnly))
            QSKIP("fixture not present");
        const QString json = QString::fromUtf8(f.readAll());

        TJsonParser parser = NewParser();
        TVideoInfo v = NewVideo();
        parser.ParseJson(json, v);
        QCOMPARE(v.Duration, duration);
        QCOMPARE(v.Title, title);
        QCOMPARE(Codes(v), subtitles);
        // Each of these documents must yield two picture addresses to try.
        QCOMPARE(v.PictureLinks.size(), 2);
        if (!formats.isEmpty()) {
            QCOMPARE(Texts(v), formats);
            QStringList codes;
            // The codes line up with the texts by position and show which concrete format each
            // entry has selected, something the texts alone cannot tell.
            for (const auto &fmt : v.InterfaceFormats)
                codes << fmt->Format()->FormatCode;
            QCOMPARE(codes, selectedCodes);
        }
    }
};

MVD_TEST_MAIN(TestJsonParser)
#include "test_jsonparser.moc"
