// The engine's document cut down to what the program reads: the members kept are exactly
// those of the whole document, and a document Qt's reader refuses stays refused.
#include "TestEnv.h"
#include "core/video/JsonReduce.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace mvdtest;

namespace {

// Left out at the top level of the document only. Members inside a stream or a subtitle track are
// chosen by lists of what to keep instead.
const QStringList kDropped{"thumbnails", "heatmap", "requested_formats", "requested_downloads", "requested_subtitles",
                           "_format_sort_fields", "chapters", "tags", "categories", "fragments", "http_headers"};
// The members kept of each object in "formats". Whatever is not named here goes, such as "url" or
// "fragments", so a member that the program starts to read has to be added both here and in the
// reducer.
const QStringList kStream{"format_id", "ext", "protocol", "vcodec", "acodec", "width", "height", "fps", "tbr", "abr",
                          "vbr", "format_note", "language", "language_preference", "has_drm", "audio_channels",
                          "source_preference"};

// Takes over the members of the object whose names are listed; a listed name that the object lacks
// is not added.
QJsonObject Only(const QJsonObject &o, const QStringList &keys)
{
    QJsonObject kept;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (keys.contains(it.key()))
            kept.insert(it.key(), it.value());
    return kept;
}

// Cuts each track down to its "ext". Whatever has another shape passes through as it is: a value
// that is no object, a language whose value is no array, and a track that is no object.
QJsonValue Tracks(const QJsonValue &byLanguage)
{
    if (!byLanguage.isObject())
        return byLanguage;
    QJsonObject result;
    const QJsonObject o = byLanguage.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isArray()) {
            result.insert(it.key(), it.value());
            continue;
        }
        QJsonArray tracks;
        for (const QJsonValue &t : it.value().toArray())
            tracks.append(t.isObject() ? QJsonValue(Only(t.toObject(), {QStringLiteral("ext")})) : t);
        result.insert(it.key(), tracks);
    }
    return result;
}

// What the cut-down document should hold, made from Qt's tree of the whole one.
QJsonObject Expected(const QJsonObject &whole)
{
    QJsonObject result;
    for (auto it = whole.begin(); it != whole.end(); ++it) {
        const QString key = it.key();
        if (kDropped.contains(key))
            continue;
        // If "formats" is no array, it falls through to the last branch and is kept whole.
        if (key == QLatin1String("formats") && it.value().isArray()) {
            QJsonArray streams;
            for (const QJsonValue &s : it.value().toArray())
                streams.append(s.isObject() ? QJsonValue(Only(s.toObject(), kStream)) : s);
            result.insert(key, streams);
        } else if (key == QLatin1String("subtitles") || key == QLatin1String("automatic_captions")) {
            result.insert(key, Tracks(it.value()));
        } else {
            result.insert(key, it.value());
        }
    }
    return result;
}

// Lets the samples be written with single quotes. Every one of them is replaced, so a sample
// cannot contain an apostrophe.
QByteArray Q(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

} // namespace

// Qt's reader is the measure in both tests: the reduced text is parsed again and compared with the
// tree of the whole text, so the reducer's own layout of blanks does not matter.
class TestJsonReduce : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void realDocumentsKeepWhatIsRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("yt-dlp 2023") << "ytdlp-2023-06_tubesync_metadata_2023-06-29.info.json";
        QTest::newRow("yt-dlp 2022 low formats") << "ytdlp-2022-06_tubesync_metadata_low_formats.info.json";
        QTest::newRow("yt-dlp 2024") << "ytdlp-2024-01_pinchflat_media_metadata.info.json";
        QTest::newRow("youtube-dl 2020") << "youtube-dl-2020_tubesync_metadata.info.json";
        QTest::newRow("youtube-dl 2020 hdr") << "youtube-dl-2020_tubesync_metadata_hdr.info.json";
    }
    void realDocumentsKeepWhatIsRead()
    {
        QFETCH(QString, file);
        MVD_REQUIRE_SHARED_FIXTURES();
        QFile f(QDir(SharedFixturesDir()).filePath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        const QByteArray reduced = JsonReduce::ForParsing(whole);
        // Demands a real saving: of a document of 1,000,000 bytes fewer than 500,000 may remain.
        QVERIFY(reduced.size() < whole.size() / 2);
        const QJsonDocument doc = QJsonDocument::fromJson(reduced);
        QVERIFY(doc.isObject());
        // Only the whole document goes through Expected(). A member that should have been dropped
        // but is still in the reduced text therefore makes the comparison fail.
        QCOMPARE(doc.object(), Expected(QJsonDocument::fromJson(whole).object()));
    }

    // Small documents with what real ones rarely have: the cut-down document must say what
    // the whole one says, and Qt must refuse it where it refuses the whole one.
    void oddDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("plain") << Q("{'title':'a','formats':[{'format_id':'1','url':'x','fragments':[{'p':1}]}]}");
        QTest::newRow("spaces and empty containers")
            << Q(" {\n 'formats' : [ ] , 'subtitles' : { } ,'automatic_captions':{'en':[]},'x':{}} \r\n");
        // Elements that are no objects have no members to choose from and must survive unchanged,
        // in their places.
        QTest::newRow("streams not objects") << Q("{'formats':[1,'a',null,[2]],'subtitles':{'en':'vtt','de':[3]}}");
        QTest::newRow("formats not an array") << Q("{'formats':{'format_id':'1'},'subtitles':[1]}");
        QTest::newRow("escapes kept as they are")
            << Q("{'title':'a\\u00e9\\\"\\\\\\/\\b\\f\\n\\r\\t','formats':[{'ext':'\\ud83d\\ude00'}]}");
        // Holds sequences of two, three and four bytes, which must pass the check of a member that
        // is then thrown away.
        QTest::newRow("utf-8 in a dropped member") << QByteArray("{\"thumbnails\":[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"],\"id\":\"1\"}");
        QTest::newRow("numbers") << Q("{'duration':-0.5e+2,'formats':[{'tbr':1E-3,'width':0,'x':12345678901234567890}]}");
        QTest::newRow("member name with escapes at the top") << Q("{'\\u0074itle':'t','tags':[1]}");
        QTest::newRow("member name with escapes in a stream") << Q("{'formats':[{'\\u0065xt':'mp4'}]}");
        QTest::newRow("language name with escapes") << Q("{'subtitles':{'\\u0065n':[{'ext':'vtt','url':'u'}]}}");
        // Whichever of two equal names Qt lets win, the same one must win after the reduction, so
        // neither their order nor their number may change the outcome.
        QTest::newRow("duplicate members") << Q("{'formats':[],'formats':[{'ext':'a','ext':'b'}],'title':1,'title':2}");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"title\":\"a\"}");
        // Neither side is an object, so the test ends after comparing that.
        QTest::newRow("an array") << Q("[{'title':'a'}]");
        QTest::newRow("empty") << QByteArray();
        // Faults inside members that are dropped.
        QTest::newRow("bad utf-8 in a dropped member") << QByteArray("{\"thumbnails\":[\"\xc3\x28\"],\"id\":\"1\"}");
        // The bytes c0 af spell "/" in two bytes where one is enough, and ed a0 80 in the next row
        // spells the surrogate U+D800. UTF-8 forbids both.
        QTest::newRow("overlong utf-8") << QByteArray("{\"heatmap\":\"\xc0\xaf\",\"id\":\"1\"}");
        QTest::newRow("encoded surrogate") << QByteArray("{\"heatmap\":\"\xed\xa0\x80\",\"id\":\"1\"}");
        QTest::newRow("control character") << QByteArray("{\"heatmap\":\"a\tb\",\"id\":\"1\"}");
        QTest::newRow("bad escape") << Q("{'heatmap':'\\x41','id':'1'}");
        QTest::newRow("short unicode escape") << Q("{'heatmap':'\\u12','id':'1'}");
        QTest::newRow("trailing comma") << Q("{'heatmap':[1,2,],'id':'1'}");
        QTest::newRow("leading zero") << Q("{'heatmap':[01],'id':'1'}");
        // Beyond the range of a double, although the spelling follows the JSON grammar.
        QTest::newRow("huge exponent") << Q("{'heatmap':[1e999],'id':'1'}");
        QTest::newRow("bare word") << Q("{'heatmap':[truth],'id':'1'}");
        QTest::newRow("unclosed") << Q("{'heatmap':[1,2,'id':'1'}");
        QTest::newRow("garbage after the object") << Q("{'id':'1'} x");
        QTest::newRow("two objects") << Q("{'id':'1'}{'id':'2'}");
        QByteArray deep = "{\"heatmap\":";
        // Qt stops at 1024 levels, so 3000 brackets make it refuse the whole document. If the
        // reducer simply dropped this member, the rest would become readable and the two results
        // would differ. The 700 levels further down stay under the limit and must be read.
        deep += QByteArray(3000, '[') + QByteArray(3000, ']') + ",\"id\":\"1\"}";
        QTest::newRow("nested deeper than Qt reads") << deep;
        QByteArray fairlyDeep = "{\"heatmap\":";
        fairlyDeep += QByteArray(700, '[') + QByteArray(700, ']') + ",\"id\":\"1\"}";
        QTest::newRow("nested fairly deep") << fairlyDeep;
    }
    void oddDocuments()
    {
        QFETCH(QByteArray, json);
        const QJsonDocument whole = QJsonDocument::fromJson(json);
        const QJsonDocument reduced = QJsonDocument::fromJson(JsonReduce::ForParsing(json));
        // There is no column for the expected result, as Qt's verdict on the whole text is the
        // expectation. A fault in a dropped member has to leave the reduced text just as
        // unreadable.
        QCOMPARE(reduced.isObject(), whole.isObject());
        // Where the document was left whole, the program reads the same from it.
        if (whole.isObject())
            QCOMPARE(Expected(reduced.object()), Expected(whole.object()));
    }
};

MVD_TEST_MAIN(TestJsonReduce)
#include "test_json_reduce.moc"
