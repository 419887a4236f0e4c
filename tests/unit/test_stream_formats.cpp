// Formats built from the streams' own properties for documents of sites other than the
// one the catalogue was made for, against the shipped catalogue.
#include "TestEnv.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/video/JsonParser.h"
#include "core/video/StreamFormats.h"
#include "core/video/LanguageTags.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

// JSON written with single quotes, which keeps the documents readable in C++ source.
QString J(const char *text)
{
    // Every single quote is turned into a double one, so {'ext': 'mp4'} becomes {"ext": "mp4"}. A
    // text inside a document must therefore hold no apostrophe, as it would end the JSON string
    // early.
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// "label=code[+audio]/fileType/tof/ext" per entry, in list order.
QStringList Describe(const TVideoInfo &v)
{
    // The whole entry is flattened to one string so that a failed comparison shows label, codes
    // and container at once. A stream paired with audio reads "720p
    // MP4=video-720p-hi+audio-en/1/0/mp4", while one taken alone has no plus part. As the list
    // keeps its order, a changed order fails the tests too.
    QStringList out;
    for (const TInterfaceFormatPtr &f : v.InterfaceFormats) {
        const TFormatPtr fmt = f->Format();
        out << f->Text() + QLatin1Char('=') + fmt->FormatCode
                + (fmt->AudioFormatCode.isEmpty() ? QString() : QLatin1Char('+') + fmt->AudioFormatCode)
                + QLatin1Char('/') + QString::number(int(fmt->FileType)) + QLatin1Char('/')
                + QString::number(int(fmt->TempOutputFormat)) + QLatin1Char('/') + fmt->Format;
    }
    return out;
}

} // namespace

// Feeds small JSON documents through the real parser together with the shipped catalogue, and
// compares the resulting entries as the strings Describe makes. The data-driven tests also check
// that the entries' indexes are distinct and which entry PreferredPosition picks. The catalogue is
// loaded once in initTestCase and only read afterwards, so the tests do not depend on each other's
// order.
class TestStreamFormats : public QObject
{
    Q_OBJECT

    QTemporaryDir FTemp;
    // Null until initTestCase has run. Parse and the tests dereference it without a check, which
    // holds because Qt Test runs no test function after initTestCase was skipped or failed.
    std::unique_ptr<TFormatDataAccess> FCatalogue;

    TVideoInfo Parse(const QString &json)
    {
        // A new parser for each call keeps one document's state out of the next. The language list
        // holds only English and German, which is what puts pt-BR outside the list in the subtitle
        // test.
        TJsonParser parser(FCatalogue->InterfaceFormats(),
                           {{QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("de"), QStringLiteral("German")}});
        TVideoInfo v;
        parser.ParseJson(json, v);
        return v;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString db = AppDir() + QStringLiteral("/Data/data.db");
        // Skipping here skips the whole class, not just this step, since every test that parses
        // needs the catalogue.
        if (!QFile::exists(db))
            QSKIP("the catalogue was not built");
        FCatalogue = std::make_unique<TFormatDataAccess>(db);
        FCatalogue->LoadData();
        // An empty catalogue would let loops over it, such as the one comparing labels with
        // catalogue entries, pass without checking anything.
        QVERIFY(!FCatalogue->InterfaceFormats().isEmpty());
    }

    void build_data()
    {
        // Holds only the array of streams; build() wraps it in a document with a title.
        QTest::addColumn<QString>("formats");
        // In these rows the first number is 0 for audio, 1 for a video stream joined with an audio
        // stream and 2 for a stream taken by itself. The second is 0 for mp4, 1 for webm, 2 for
        // m4a and 255 for the other containers.
        QTest::addColumn<QStringList>("entries");
        // The label expected at the preferred position, or an empty string where the document
        // yields no entries.
        QTest::addColumn<QString>("selected");

        // Two avc1 streams share 720 lines, and the one at 2000 takes the label from the one at
        // 1000. The MP4 videos go with audio-en (64) rather than audio-low (32), which stays in
        // the list with its bitrate in the label. The WebM video goes with Opus, the 180p stream
        // has its own sound and needs no partner, and the sb0 entry has neither picture nor sound,
        // so it yields nothing.
        QTest::newRow("dash manifest with site-style ids")
            << J("[{'format_id': 'audio-opus', 'ext': 'webm', 'vcodec': 'none', 'acodec': 'opus', 'tbr': 48},"
                 " {'format_id': 'audio-en', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a.40.2', 'tbr': 64},"
                 " {'format_id': 'audio-low', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a.40.5', 'tbr': 32},"
                 " {'format_id': 'av-180p', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a.40.2', 'height': 180, 'tbr': 200},"
                 " {'format_id': 'video-720p-vp9', 'ext': 'webm', 'vcodec': 'vp9', 'acodec': 'none', 'height': 720, 'tbr': 900},"
                 " {'format_id': 'video-720p', 'ext': 'mp4', 'vcodec': 'avc1.4d401f', 'acodec': 'none', 'height': 720, 'tbr': 1000},"
                 " {'format_id': 'video-720p-hi', 'ext': 'mp4', 'vcodec': 'avc1.64001f', 'acodec': 'none', 'height': 720, 'tbr': 2000},"
                 " {'format_id': 'video-540p', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'height': 540, 'tbr': 700},"
                 " {'format_id': 'sb0', 'ext': 'mhtml', 'vcodec': 'none', 'acodec': 'none', 'protocol': 'mhtml'}]")
            << QStringList{"Best quality=video-720p-hi+audio-en/1/0/mp4", "720p MP4=video-720p-hi+audio-en/1/0/mp4",
                           "540p MP4=video-540p+audio-en/1/0/mp4", "180p MP4=av-180p/2/0/mp4",
                           "720p WebM=video-720p-vp9+audio-opus/1/1/webm", "Best audio M4A=audio-en/0/2/m4a",
                           "Opus audio=audio-opus/0/1/webm", "Best audio M4A (32 kbps)=audio-low/0/2/m4a"}
            << "720p MP4";
        // No catalogue label matches 270p, yet the pick must be that entry and neither "Best audio
        // M4A" nor the general "Best quality".
        QTest::newRow("a height the catalogue lacks is preferred to audio")
            << J("[{'format_id': 'a', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a'},"
                 " {'format_id': 'v', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'height': 270}]")
            << QStringList{"Best quality=v+a/1/0/mp4", "270p MP4=v+a/1/0/mp4", "Best audio M4A=a/0/2/m4a"} << "270p MP4";
        // A null codec means unknown, which differs from 'none'. The file therefore still counts
        // as video with sound, but without a height there is no second entry named by its size.
        QTest::newRow("plain file: nothing known but the container")
            << J("[{'format_id': 'mp4', 'ext': 'mp4', 'vcodec': null, 'acodec': null, 'protocol': 'http'}]")
            << QStringList{"Best quality=mp4/2/0/mp4"} << "Best quality";
        // Here the codec keys are absent altogether, which must give the same result as null in
        // the row above.
        QTest::newRow("hls playlist")
            << J("[{'format_id': '0', 'ext': 'mp4', 'protocol': 'm3u8_native'}]") << QStringList{"Best quality=0/2/0/mp4"}
            << "Best quality";
        // The 'none' for video decides it: the stream is audio although its audio codec is
        // unknown. The label names no container, unlike the one for M4A.
        QTest::newRow("audio-only site")
            << J("[{'format_id': 'mpeg', 'ext': 'mp3', 'vcodec': 'none', 'acodec': null}]")
            << QStringList{"Best audio=mpeg/0/255/mp3"} << "Best audio";
        // Both MP4 streams carry sound, so no pairs are made and the taller one, 360 against 240,
        // is also the best quality. The FLV stream has no known height and is named by its
        // container alone.
        QTest::newRow("best combined stream where no video stream has its own audio")
            << J("[{'format_id': 'hls-240', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 240},"
                 " {'format_id': 'hls-360', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 360},"
                 " {'format_id': 'flv', 'ext': 'flv'}]")
            << QStringList{"Best quality=hls-360/2/0/mp4", "360p MP4=hls-360/2/0/mp4", "240p MP4=hls-240/2/0/mp4",
                           "FLV=flv/2/255/flv"}
            << "360p MP4";
        // The only audio is AAC in M4A, which a WebM file cannot hold. The pair is therefore
        // labelled and written as MP4, although the video stream itself comes as WebM.
        QTest::newRow("webm video without opus or vorbis goes into mp4")
            << J("[{'format_id': 'v', 'ext': 'webm', 'vcodec': 'vp9', 'acodec': 'none', 'height': 480},"
                 " {'format_id': 'a', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a'}]")
            << QStringList{"Best quality=v+a/1/0/mp4", "480p MP4=v+a/1/0/mp4", "Best audio M4A=a/0/2/m4a"} << "480p MP4";
        // The document does have sound, only none that fits the MP4 video, so the video is dropped
        // and the audio stays. Compare the row in documents_data where no stream has sound at all
        // and the videos are offered without it.
        QTest::newRow("video without any fitting audio is left out")
            << J("[{'format_id': 'v', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'height': 480},"
                 " {'format_id': 'a', 'ext': 'ogg', 'vcodec': 'none', 'acodec': 'vorbis'}]")
            << QStringList{"Best audio=a/0/255/ogg"} << "Best audio";
        // In a yt-dlp format selector a plus joins two formats and a slash separates alternatives,
        // so the id 'a+b' would ask for two streams instead of one. The empty id, the exe
        // extension and the stream with neither codec are refused as well, which leaves an empty
        // list and no selection.
        QTest::newRow("ids that hold selector syntax and foreign extensions are left out")
            << J("[{'format_id': 'a+b', 'ext': 'mp4'}, {'format_id': 'x/y', 'ext': 'mp4'}, {'format_id': 'ok', 'ext': 'exe'},"
                 " {'format_id': '', 'ext': 'mp4'}, {'format_id': 'pic', 'ext': 'mp4', 'vcodec': 'none', 'acodec': 'none'}]")
            << QStringList{} << "";
    }

    void build()
    {
        QFETCH(QString, formats);
        QFETCH(QStringList, entries);
        QFETCH(QString, selected);
        // The array has already been through J, so the wrapper is written with real double quotes.
        TVideoInfo v = Parse(QStringLiteral("{\"fulltitle\": \"T\", \"formats\": ") + formats + QLatin1Char('}'));
        QCOMPARE(Describe(v), entries);
        QSet<int> indexes;
        for (const TInterfaceFormatPtr &f : v.InterfaceFormats)
            indexes.insert(f->Index());
        QCOMPARE(indexes.size(), v.InterfaceFormats.size()); // one Index per entry
        // The position is asked for even when the list is empty, so the call has to cope with
        // that.
        const int pos = StreamFormats::PreferredPosition(FCatalogue->InterfaceFormats(), v.InterfaceFormats);
        // The list is read at that position only when it has entries, because QList::at needs an
        // index within range.
        QCOMPARE(v.InterfaceFormats.isEmpty() ? QString() : v.InterfaceFormats.at(pos)->Text(), selected);
    }

    // Whole documents in the shapes real sites answer with.
    void documents_data()
    {
        // A complete document this time, handed to Parse without a wrapper, so that streams at the
        // top level can be tested too.
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("selected");

        // There is no formats list at all: the document itself describes the stream and must give
        // exactly one entry.
        QTest::newRow("podcast: one audio stream at the top level")
            << J("{'title': 'Episode 12', 'url': 'http://127.0.0.1/ep12.mp3', 'ext': 'mp3', 'format_id': 'mp3',"
                 " 'vcodec': 'none', 'acodec': 'mp3', 'extractor_key': 'Generic'}")
            << QStringList{"Best audio=mp3/0/255/mp3"} << "Best audio";
        // With no format_id the code becomes "0". Of 1280 by 720 the short side gives the label
        // 720p.
        QTest::newRow("single file at the top level without an id")
            << J("{'title': 'Clip', 'url': 'http://127.0.0.1/clip.mp4', 'ext': 'mp4', 'width': 1280, 'height': 720,"
                 " 'extractor_key': 'Generic'}")
            << QStringList{"Best quality=0/2/0/mp4", "720p MP4=0/2/0/mp4"} << "720p MP4";
        // An empty array must act like a missing one, or the playable address at the top level
        // would be lost.
        QTest::newRow("an empty formats list falls back to the top-level stream")
            << J("{'title': 'Clip', 'formats': [], 'url': 'http://127.0.0.1/a.m4a', 'ext': 'm4a', 'format_id': 'a',"
                 " 'acodec': 'mp4a.40.2', 'vcodec': 'none'}")
            << QStringList{"Best audio M4A=a/0/2/m4a"} << "Best audio M4A";
        // No stream in the document has sound, so the videos are offered alone and their labels
        // say so, except for "Best quality". At 720 lines v720 with 1500 beats w720 with 1000, and
        // the WebM entry comes after both MP4 ones although it is taller than v360.
        QTest::newRow("video without sound is offered as it is")
            << J("{'title': 'T', 'formats': ["
                 "{'format_id': 'v360', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'width': 640, 'height': 360},"
                 "{'format_id': 'v720', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'width': 1280, 'height': 720, 'tbr': 1500},"
                 "{'format_id': 'w720', 'ext': 'webm', 'vcodec': 'vp9', 'acodec': 'none', 'height': 720, 'tbr': 1000}]}")
            << QStringList{"Best quality=v720/2/0/mp4", "720p MP4 (no sound)=v720/2/0/mp4",
                           "360p MP4 (no sound)=v360/2/0/mp4", "720p WebM (no sound)=w720/2/1/webm"}
            << "720p MP4 (no sound)";
        // The missing video codec does not make these files video of an unknown kind, as an audio
        // codec is named and the containers are audio ones. The FLAC stream at 900 takes the plain
        // label, and the MP3 one at 128 is told apart by its container.
        QTest::newRow("audio files name a codec and no video codec")
            << J("{'title': 'T', 'formats': ["
                 "{'format_id': 'mp3-128', 'ext': 'mp3', 'acodec': 'mp3', 'abr': 128},"
                 "{'format_id': 'flac', 'ext': 'flac', 'acodec': 'flac', 'abr': 900}]}")
            << QStringList{"Best audio=flac/0/255/flac", "Best audio (MP3)=mp3-128/0/255/mp3"} << "Best audio";
        QTest::newRow("a wav file is audio")
            << J("{'title': 'T', 'formats': [{'format_id': 'wav', 'ext': 'wav', 'acodec': 'pcm_s16le'}]}")
            << QStringList{"Best audio=wav/0/255/wav"} << "Best audio";
        // The note 'sd' appears as "SD" in the label. The bitrate, 2500 against 800, decides which
        // stream is best and comes first. With no height to go by, the pick is the general entry.
        QTest::newRow("streams without a height are named by their note")
            << J("{'title': 'T', 'formats': ["
                 "{'format_id': 'sd', 'ext': 'mp4', 'format_note': 'sd', 'tbr': 800},"
                 "{'format_id': 'hd', 'ext': 'mp4', 'format_note': 'HD', 'tbr': 2500}]}")
            << QStringList{"Best quality=hd/2/0/mp4", "MP4 (HD)=hd/2/0/mp4", "MP4 (SD)=sd/2/0/mp4"} << "Best quality";
        // The bitrate is shown as a whole number, so 1500.4 reads "1500 kbps".
        QTest::newRow("streams without a height or note are named by their bitrate")
            << J("{'title': 'T', 'formats': ["
                 "{'format_id': 'a', 'ext': 'mp4', 'tbr': 1500.4}, {'format_id': 'b', 'ext': 'mp4', 'tbr': 700}]}")
            << QStringList{"Best quality=a/2/0/mp4", "MP4 (1500 kbps)=a/2/0/mp4", "MP4 (700 kbps)=b/2/0/mp4"}
            << "Best quality";
        // The separate video with its audio reaches 720 lines and the combined stream 1080, so the
        // combined one is best. The pair still keeps its own 720p entry.
        QTest::newRow("best quality: a taller stream with sound beats a shorter pair")
            << J("{'title': 'T', 'formats': ["
                 "{'format_id': 'dash-a', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a', 'abr': 128},"
                 "{'format_id': 'dash-720', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'height': 720, 'tbr': 2000},"
                 "{'format_id': 'hls-1080', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 1080, 'tbr': 5000}]}")
            << QStringList{"Best quality=hls-1080/2/0/mp4", "1080p MP4=hls-1080/2/0/mp4",
                           "720p MP4=dash-720+dash-a/1/0/mp4", "Best audio M4A=dash-a/0/2/m4a"}
            << "1080p MP4";
        // Both candidates have 720 lines. The combined stream has 3000 and the separate video
        // 1000, so the first wins both labels and the pair gets no entry of its own.
        QTest::newRow("best quality: at one height the higher bitrate wins")
            << J("{'title': 'T', 'formats': ["
                 "{'format_id': 'a', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a', 'abr': 128},"
                 "{'format_id': 'hls-720', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 720, 'tbr': 3000},"
                 "{'format_id': 'dash-720', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'height': 720, 'tbr': 1000}]}")
            << QStringList{"Best quality=hls-720/2/0/mp4", "720p MP4=hls-720/2/0/mp4", "Best audio M4A=a/0/2/m4a"}
            << "720p MP4";
        // Of 1080 by 1920 the smaller number counts, so the label is 1080p and not 1920p.
        QTest::newRow("portrait video is named by its short side")
            << J("{'title': 'T', 'formats': ["
                 "{'format_id': 'p', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'width': 1080, 'height': 1920}]}")
            << QStringList{"Best quality=p/2/0/mp4", "1080p MP4=p/2/0/mp4"} << "1080p MP4";
        // All four share 720 lines, yet none may replace another, since their notes or languages
        // differ. The stream with the language preference of 10 gets the plain label, and its note
        // 'DASH video' is not shown. The code 'deu' is shown as German. The document lists them in
        // rising order of bitrate, from 1700 to 2000, and the entries come out the other way
        // round.
        QTest::newRow("copies of one height with a note or language stay apart")
            << J("{'title': 'T', 'formats': ["
                 "{'format_id': 'v-de', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 720, 'tbr': 1700, 'language': 'deu'},"
                 "{'format_id': 'v-ad', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 720, 'tbr': 1800,"
                 " 'format_note': 'audio description', 'language': 'en'},"
                 "{'format_id': 'v-sl', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 720, 'tbr': 1900,"
                 " 'format_note': 'sign language', 'language': 'en'},"
                 "{'format_id': 'v', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 720, 'tbr': 2000,"
                 " 'language': 'en', 'language_preference': 10, 'format_note': 'DASH video'}]}")
            << QStringList{"Best quality=v/2/0/mp4", "720p MP4=v/2/0/mp4", "720p MP4 (sign language)=v-sl/2/0/mp4",
                           "720p MP4 (audio description)=v-ad/2/0/mp4", "720p MP4 (German)=v-de/2/0/mp4"}
            << "720p MP4";
        // The German audio has the higher bitrate, 160 against 128, but the English one has the
        // language preference of 10. The preference must win, or the video would be joined with a
        // dub.
        QTest::newRow("dubbed audio stays apart; the video goes with the original")
            << J("{'title': 'T', 'formats': ["
                 "{'format_id': 'a-de', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a', 'language': 'de', 'abr': 160},"
                 "{'format_id': 'a-en', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a', 'language': 'en',"
                 " 'language_preference': 10, 'abr': 128},"
                 "{'format_id': 'v', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'height': 480}]}")
            << QStringList{"Best quality=v+a-en/1/0/mp4", "480p MP4=v+a-en/1/0/mp4", "Best audio M4A=a-en/0/2/m4a",
                           "Best audio M4A (German)=a-de/0/2/m4a"}
            << "480p MP4";
        // The markers are filled in turn by the chained arg calls: extractor key, width, height.
        // Both ids also exist in the catalogue, so the rows below differ only in where the
        // document comes from and how large the video is.
        const char *foreign = "{'title': 'T', 'extractor_key': '%1', 'formats': ["
                              "{'format_id': '137', 'ext': 'mp4', 'vcodec': 'avc1.4d400d', 'acodec': 'none', 'width': %2, 'height': %3},"
                              "{'format_id': '140', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a.40.2'}]}";
        // The catalogue calls 137 a 1080p stream, but this one is 426 by 240. It must be labelled
        // 240p and joined with 140 like any other pair.
        QTest::newRow("another site's stream with a catalogue id is named by its properties")
            << J(foreign).arg(QStringLiteral("Generic")).arg(426).arg(240)
            << QStringList{"Best quality=137+140/1/0/mp4", "240p MP4=137+140/1/0/mp4", "Best audio M4A=140/0/2/m4a"}
            << "240p MP4";
        // At 1920 by 1080 the stream agrees with the catalogue, so the catalogue's own entries are
        // used: code 137 without an audio code, and no "Best quality" entry.
        QTest::newRow("another site's streams that are what the catalogue says keep its names")
            << J(foreign).arg(QStringLiteral("Generic")).arg(1920).arg(1080)
            << QStringList{"1080p MP4=137/1/0/mp4", "Best audio M4A=140/0/2/m4a"} << "1080p MP4";
        // The same 426 by 240 as above, but with this extractor key the id alone decides and the
        // size is not held against it.
        QTest::newRow("the catalogue's own site keeps the catalogue")
            << J(foreign).arg(QStringLiteral("Youtube")).arg(426).arg(240)
            << QStringList{"1080p MP4=137/1/0/mp4", "Best audio M4A=140/0/2/m4a"} << "1080p MP4";
        // A value of 1e300 does not fit an integer, and converting it unchecked is undefined in
        // C++. The label shows the limit: the height becomes 99999.
        QTest::newRow("absurd numbers are held to sane ones")
            << J("{'title': 'T', 'formats': [{'format_id': 'big', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a',"
                 " 'width': 1e300, 'height': 1e300, 'tbr': 1e300, 'fps': 1e300, 'abr': -1e300,"
                 " 'language_preference': 1e300}]}")
            << QStringList{"Best quality=big/2/0/mp4", "99999p MP4=big/2/0/mp4"} << "99999p MP4";
    }

    void documents()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, entries);
        QFETCH(QString, selected);
        TVideoInfo v = Parse(document);
        QCOMPARE(Describe(v), entries);
        QSet<int> indexes;
        // A set drops duplicates, so two entries with the same Index make it smaller than the
        // list.
        for (const TInterfaceFormatPtr &f : v.InterfaceFormats)
            indexes.insert(f->Index());
        QCOMPARE(indexes.size(), v.InterfaceFormats.size());
        // The catalogue's own order stands in for the user's order of preference.
        const int pos = StreamFormats::PreferredPosition(FCatalogue->InterfaceFormats(), v.InterfaceFormats);
        QCOMPARE(v.InterfaceFormats.isEmpty() ? QString() : v.InterfaceFormats.at(pos)->Text(), selected);
    }

    void catalogueLabelsTakeTheCatalogueEntriesPlace()
    {
        const TVideoInfo v = Parse(J("{'fulltitle': 'T', 'formats': ["
                                     "{'format_id': 'a', 'ext': 'm4a', 'vcodec': 'none'},"
                                     "{'format_id': 'v', 'ext': 'mp4', 'acodec': 'none', 'vcodec': 'avc1', 'height': 720}]}"));
        // Only labels found in both lists are compared. An entry such as "720p MP4" must carry the
        // Index and type of the catalogue entry with that text; a label the catalogue lacks is
        // passed over.
        for (const TInterfaceFormatPtr &f : v.InterfaceFormats) {
            for (const TInterfaceFormatPtr &c : FCatalogue->InterfaceFormats())
                if (c->Text() == f->Text()) {
                    QCOMPARE(f->Index(), c->Index());
                    QCOMPARE(f->InterfaceFormatType, c->InterfaceFormatType);
                }
        }
        // "Best quality" is a video entry (video conversions fit), "Best audio M4A" an audio one.
        QCOMPARE(v.InterfaceFormats.first()->Text(), QStringLiteral("Best quality"));
        QCOMPARE(int(v.InterfaceFormats.first()->InterfaceFormatType), 1);
        // Audio entries come after the video ones, so the last entry is the audio one, with type
        // 0.
        QCOMPARE(int(v.InterfaceFormats.last()->InterfaceFormatType), 0);
    }

    void preferenceFollowsTheUsersOrder()
    {
        // An order that puts audio first picks the audio entry; video first picks the video.
        const TVideoInfo v = Parse(J("{'fulltitle': 'T', 'formats': ["
                                     "{'format_id': 'a', 'ext': 'm4a', 'vcodec': 'none'},"
                                     "{'format_id': 'v', 'ext': 'mp4', 'acodec': 'none', 'vcodec': 'avc1', 'height': 270}]}"));
        // The catalogue is split into two passes, type 0 first and the rest after it. Within each
        // group the catalogue's order is kept, so the place of audio is the only thing that
        // changes.
        TInterfaceFormatList audioFirst;
        for (const TInterfaceFormatPtr &c : FCatalogue->InterfaceFormats())
            if (c->InterfaceFormatType == 0)
                audioFirst.append(c);
        for (const TInterfaceFormatPtr &c : FCatalogue->InterfaceFormats())
            if (c->InterfaceFormatType != 0)
                audioFirst.append(c);
        // Both checks use the same parsed entries and differ only in the order passed in, so a
        // different pick can come from nothing else.
        QCOMPARE(v.InterfaceFormats.at(StreamFormats::PreferredPosition(audioFirst, v.InterfaceFormats))->Text(),
                 QStringLiteral("Best audio M4A"));
        QCOMPARE(v.InterfaceFormats.at(StreamFormats::PreferredPosition(FCatalogue->InterfaceFormats(), v.InterfaceFormats))->Text(),
                 QStringLiteral("270p MP4"));
    }

    void youtubeDocumentsKeepTheCatalogueAlone()
    {
        MVD_REQUIRE_SHARED_FIXTURES();
        const QStringList files{QStringLiteral("ytdlp-2023-06_tubesync_metadata_2023-06-29.info.json"),
                                QStringLiteral("ytdlp-2024-01_pinchflat_media_metadata.info.json"),
                                QStringLiteral("youtube-dl-2020_tubesync_metadata.info.json")};
        for (const QString &name : files) {
            QFile f(SharedFixturesDir() + QLatin1Char('/') + name);
            // QSKIP leaves the test function, so a missing file also ends the check of the files
            // after it in the list.
            if (!f.open(QIODevice::ReadOnly))
                QSKIP("fixture missing");
            const TVideoInfo v = Parse(QString::fromUtf8(f.readAll()));
            // Without this an empty list would pass, as the loop below would have nothing to
            // check.
            QVERIFY(!v.InterfaceFormats.isEmpty());
            for (const TInterfaceFormatPtr &i : v.InterfaceFormats) {
                // Entries built from a stream's properties are told from the catalogue's by their
                // Index: the catalogue's lie below BestQualityIndex. The message names the file
                // and the label, since one loop covers several files.
                QVERIFY2(i->Index() < StreamFormats::BestQualityIndex, qPrintable(name + QLatin1Char(' ') + i->Text()));
                // A catalogue entry has no separate audio code, as in "137/1/0/mp4" above; one
                // filled in here would mean a pair had been built.
                QVERIFY(i->Format()->AudioFormatCode.isEmpty());
            }
        }
    }

    void subtitleCodesOutsideTheList()
    {
        // Of seven codes two may remain. '../x' would lead out of a folder, '-en' begins like an
        // option, 'en,de' reads as a list of two, and 'all' is a word yt-dlp takes for every
        // language. The live chat is not a subtitle text but JSON.
        const TVideoInfo v = Parse(J("{'fulltitle': 'T', 'subtitles': {"
                                     "'en': [{'ext': 'vtt'}], 'pt-BR': [{'ext': 'vtt'}], 'all': [{'ext': 'vtt'}],"
                                     "'../x': [{'ext': 'vtt'}], '-en': [{'ext': 'vtt'}], 'en,de': [{'ext': 'vtt'}],"
                                     "'live_chat': [{'ext': 'json'}]}}"));
        QStringList got;
        for (const TSubtitleItem &s : v.Subtitles)
            got << s.Code + QLatin1Char(':') + s.DisplayName;
        // The listed language first, then an unlisted one named from the language tables;
        // codes that would change a file name or the engine's language option are not offered.
        QCOMPARE(got, (QStringList{QStringLiteral("en:English"), QStringLiteral("pt-BR:Portuguese (Brazil)")}));
    }

    void languageTags_data()
    {
        // Qt Test turns the plain string literals in the rows into QString values to match these
        // column types.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tag");
        QTest::newRow("en") << "en" << "eng";
        // The tag is the one formed from the language's own name, "deu" and not "ger"; "zho" below
        // follows the same choice.
        QTest::newRow("de") << "de" << "deu";
        // The part after the hyphen is dropped before the lookup, whether it is a region, a script
        // or a number.
        QTest::newRow("region") << "pt-BR" << "por";
        QTest::newRow("script") << "zh-Hans" << "zho";
        QTest::newRow("numeric region") << "es-419" << "spa";
        QTest::newRow("three letters") << "fil" << "fil";
        // The former two-letter code for Hebrew is still found in documents and must give the same
        // tag as the present one.
        QTest::newRow("old code") << "iw" << "heb";
        // A code that cannot be resolved gives "und", the standard's tag for an undetermined
        // language, so the result is never empty in these rows.
        QTest::newRow("unknown") << "xx-YY" << "und";
        QTest::newRow("empty") << "" << "und";
    }

    void languageTags()
    {
        QFETCH(QString, code);
        QFETCH(QString, tag);
        QCOMPARE(Iso639_2Tag(code), tag);
    }
};

// The class is defined in a source file and uses Q_OBJECT, so the generated moc code has to be
// included here, after the class definition.
MVD_TEST_MAIN(TestStreamFormats)
#include "test_stream_formats.moc"
