// What real sites' documents hold that our own media never did: language tags of every
// kind, a hundred machine-translated captions, audio renditions that differ by role,
// channels and codec, storyboards and preview strips, protected streams, Smooth
// Streaming and HDS kinds. Each document is small and cut to the members that matter.
#include "TestEnv.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/engine/EngineOptions.h"
#include "core/engine/FailureReason.h"
#include "core/project/EximWorker.h"
#include "core/rows/MediaSummary.h"
#include "core/settings/Settings.h"
#include "core/update/EngineCheck.h"
#include "core/video/AudioLanguages.h"
#include "core/video/IsoCodes.h"
#include "core/video/JsonParser.h"
#include "core/video/LanguageTags.h"
#include "core/video/StreamFormats.h"
#include "core/video/SubtitleChoices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

// The system folder of the iso-codes package, used both for the installed check and for the
// separate reading of the codes.
const QString kIsoFolder = QStringLiteral("/usr/share/iso-codes/json");

// Lets the JSON below be written with single quotes instead of escaped double ones. Each
// apostrophe is replaced, so the documents cannot contain one inside a text.
QString J(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// Turns the offered entries into short strings in their given order: the label, an equals sign,
// the format code, and "+" with the audio code when a separate audio stream is joined. An example
// is "240p MP4=ism-400+ism-audio_eng-128".
QStringList Labels(const TVideoInfo &v)
{
    QStringList out;
    for (const TInterfaceFormatPtr &f : v.InterfaceFormats) {
        const TFormatPtr fmt = f->Format();
        out << f->Text() + QLatin1Char('=') + fmt->FormatCode
                + (fmt->AudioFormatCode.isEmpty() ? QString() : QLatin1Char('+') + fmt->AudioFormatCode);
    }
    return out;
}

// Every language code the iso-codes files hold, read here apart from the program's reader.
QStringList IsoFileCodes()
{
    QStringList codes;
    // Each file name is paired with the key of the array inside it, which is the number of the
    // standard without the "iso_" prefix.
    const std::pair<const char *, const char *> files[] = {
        {"iso_639-2.json", "639-2"}, {"iso_639-3.json", "639-3"}, {"iso_639-5.json", "639-5"}};
    for (const auto &[file, key] : files) {
        QFile f(QDir(kIsoFolder).filePath(QLatin1String(file)));
        // A file that cannot be opened is passed over without a failure here; the caller checks
        // that enough codes came back.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String(key)).toArray())
            for (const char *member : {"alpha_2", "alpha_3", "bibliographic"}) {
                // An entry need not have each of the three members. A missing one reads as an
                // empty string and is dropped by the test below.
                const QString code = v.toObject().value(QLatin1String(member)).toString();
                // "qaa-qtz" is a range kept for local use, not a code.
                if (!code.isEmpty() && !code.contains(QLatin1Char('-')))
                    codes << code;
            }
    }
    // The same language can stand in more than one file, and its two three-letter members can be
    // equal, so repeated codes are removed.
    codes.removeDuplicates();
    return codes;
}

} // namespace

// The catalogue is loaded once and shared by the tests. It stays null when there is no database
// file, so code that uses it has to check first.
class TestSiteDocuments : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFormatDataAccess> FCatalogue;

    // Makes a new parser for each document, so nothing carries over from one to the next. Without
    // a catalogue it works with an empty format list. The known argument is a list of language
    // codes with their names.
    TVideoInfo Parse(const QString &json, const TLangCodeList &known = {})
    {
        TJsonParser parser(FCatalogue ? FCatalogue->InterfaceFormats() : TInterfaceFormatList{}, known);
        TVideoInfo v;
        parser.ParseJson(json, v);
        return v;
    }

    static void RequireIsoCodes()
    {
        // The 639-3 file stands for the package as a whole; the other two files are not looked
        // for.
        if (!QFile::exists(QDir(kIsoFolder).filePath(QStringLiteral("iso_639-3.json"))))
            QSKIP("the iso-codes package is not installed (scripts/install-deps installs it)");
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the database is read a single
    // time. A missing database is no error.
    void initTestCase()
    {
        const QString db = AppDir() + QStringLiteral("/Data/data.db");
        if (QFile::exists(db)) {
            FCatalogue = std::make_unique<TFormatDataAccess>(db);
            FCatalogue->LoadData();
        }
    }

    // ------------------------------------------------------------ language names

    void languageNames_data()
    {
        // The rows go from withdrawn codes through plain ones to tags with script, region or a
        // marker, and end with a code that has no name and comes back as it is.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // Withdrawn codes sites still send.
        QTest::newRow("iw") << "iw" << "Hebrew";
        QTest::newRow("in") << "in" << "Indonesian";
        QTest::newRow("ji") << "ji" << "Yiddish";
        // Languages a hand-kept list had no name for.
        QTest::newRow("bho") << "bho" << "Bhojpuri";
        QTest::newRow("new") << "new" << "Newari";
        // This qualifier in brackets is part of the name and stays, in contrast to the
        // macrolanguage one that the "ms" row expects to be dropped.
        QTest::newRow("war") << "war" << "Waray (Philippines)";
        QTest::newRow("fil") << "fil" << "Filipino";
        // German has two three-letter codes, "ger" and "deu". The bibliographic one has to be
        // found as well.
        QTest::newRow("bibliographic ger") << "ger" << "German";
        QTest::newRow("macrolanguage qualifier dropped") << "ms" << "Malay";
        // Region and script tell tracks apart.
        QTest::newRow("pt-BR") << "pt-BR" << "Portuguese (Brazil)";
        QTest::newRow("zh-Hans") << "zh-Hans" << "Chinese (Simplified)";
        // Script and region share one pair of brackets, script first, in the order they have in
        // the tag.
        QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << "Chinese (Traditional, Taiwan)";
        QTest::newRow("sr-Latn") << "sr-Latn" << "Serbian (Latin)";
        // 419 is the UN number for Latin America, so a region may be three digits as well as two
        // letters.
        QTest::newRow("es-419") << "es-419" << "Spanish (Latin America)";
        // An underscore separates the parts just as a hyphen does.
        QTest::newRow("en_GB") << "en_GB" << "English (United Kingdom)";
        // "orig" is neither a script nor a region. It marks the original track and is shown as a
        // word of its own.
        QTest::newRow("en-orig") << "en-orig" << "English (original)";
        // Nothing to name.
        QTest::newRow("unknown") << "qqx" << "qqx";
    }
    void languageNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        RequireIsoCodes();
        // The list of known names is empty, so the name has to come from the ISO data and not from
        // the caller.
        QCOMPARE(LanguageName(code, {}), name);
    }

    void everyIsoCodeHasAName()
    {
        RequireIsoCodes();
        const QStringList codes = IsoFileCodes();
        // IsoFileCodes() skips files it cannot read, so without this lower limit the loop could
        // run over an empty list and the test would pass without checking anything.
        QVERIFY(codes.size() > 8000);
        QStringList unnamed;
        for (const QString &code : codes) {
            const QString name = LanguageName(code, {});
            // LanguageName hands back the code itself when it has no name for it, as the "unknown"
            // row above shows, so an unchanged code counts as unnamed.
            if (name.isEmpty() || name == code)
                unnamed << code;
        }
        // The failure message lists at most 20 codes, which keeps it readable when thousands are
        // missing.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.mid(0, 20).join(QLatin1Char(' '))));
        // The container tag of every two-letter code is the three-letter one the data pairs it with.
        QCOMPARE(Iso639_2Tag(QStringLiteral("bho")), QStringLiteral("bho"));
        // The withdrawn "iw" is taken as Hebrew first and then given its three-letter code, so a
        // file written from such a track is tagged "heb".
        QCOMPARE(Iso639_2Tag(QStringLiteral("iw")), QStringLiteral("heb"));
        // The script is dropped, and of the two codes for Chinese, "zho" and "chi", the first is
        // expected.
        QCOMPARE(Iso639_2Tag(QStringLiteral("zh-Hans")), QStringLiteral("zho"));
        // The other direction: a three-letter code is brought down to the two-letter one when the
        // language has one.
        QCOMPARE(CanonicalLanguageCode(QStringLiteral("heb")), QStringLiteral("he"));
    }

    // ------------------------------------------------------------ captions

    void translationsOneEntryAway_data()
    {
        QTest::addColumn<QString>("file"); // empty: a document made here
        // This row needs no recorded document; the test builds one from the installed ISO codes,
        // so it can run without the shared fixtures.
        QTest::newRow("157 automatic captions") << QString();
        QTest::newRow("yt-dlp 2023, 126 automatic captions") << "ytdlp-2023-06_tubesync_metadata_2023-06-29.info.json";
        QTest::newRow("yt-dlp 2024, 251 automatic captions, a German track")
            << "ytdlp-2024-01_pinchflat_media_metadata.info.json";
    }
    // Checks that a long list of machine translations is split off: the spoken language and the
    // site's own tracks stay in Subtitles, the translations go to TranslatedCaptions. The same
    // checks run on the built document and on the recorded ones.
    void translationsOneEntryAway()
    {
        QFETCH(QString, file);
        RequireIsoCodes();
        QByteArray json;
        if (file.isEmpty()) {
            // The video speaks English; its captions come in English and translated into 156
            // other languages, the way the site lists them.
            QJsonObject automatic;
            const QStringList codes = TIsoCodes::System().LanguageCodes();
            const QJsonArray forms{QJsonObject{{QStringLiteral("ext"), QStringLiteral("json3")}},
                                   QJsonObject{{QStringLiteral("ext"), QStringLiteral("vtt")}}};
            automatic.insert(QStringLiteral("en"), forms);
            automatic.insert(QStringLiteral("en-orig"), forms);
            // "en" and "en-orig" are already in, so the loop adds 155 other two-letter codes and
            // stops at 157. Keys are unique in a JSON object, so its size is the number of
            // languages.
            for (const QString &code : codes)
                if (code.size() == 2 && code != QLatin1String("en") && automatic.size() < 157)
                    automatic.insert(code, forms);
            // Fails here, and not in some later check, if the ISO data has too few two-letter
            // codes to fill the document.
            QCOMPARE(automatic.size(), 157);
            json = QJsonDocument(QJsonObject{{QStringLiteral("title"), QStringLiteral("T")},
                                             {QStringLiteral("language"), QStringLiteral("en")},
                                             {QStringLiteral("automatic_captions"), automatic}})
                       .toJson();
        } else {
            MVD_REQUIRE_SHARED_FIXTURES();
            QFile f(QDir(SharedFixturesDir()).filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            json = f.readAll();
        }
        const TVideoInfo v = Parse(QString::fromUtf8(json), {{QStringLiteral("en"), QStringLiteral("English")},
                                                             {QStringLiteral("de"), QStringLiteral("German")}});
        QStringList main;
        for (const TSubtitleItem &s : v.Subtitles)
            main << s.DisplayName;
        // The limit of 12 leaves room for a few real tracks but fails as soon as the translations
        // spill into the main list. The message joins the names so that the extra ones can be
        // seen.
        QVERIFY2(main.size() <= 12, qPrintable(main.join(QLatin1Char('|'))));
        QVERIFY2(main.contains(QStringLiteral("English (automatic)")), qPrintable(main.join(QLatin1Char('|'))));
        QVERIFY(v.TranslatedCaptions.size() > 100);
        QSet<QString> codes;
        for (const TSubtitleItem &s : v.TranslatedCaptions) {
            QVERIFY(s.Automatic);
            QVERIFY2(s.DisplayName.endsWith(QLatin1String(" (translated automatically)")), qPrintable(s.DisplayName));
            // Every translation is named, none is a bare code.
            QVERIFY2(!s.DisplayName.startsWith(s.Code + QLatin1Char(' ')), qPrintable(s.Code + QLatin1Char('=') + s.DisplayName));
            codes.insert(s.Code);
        }
        // The set drops repeats, so equal sizes mean that no language is offered twice among the
        // translations.
        QCOMPARE(codes.size(), v.TranslatedCaptions.size());
        // "morvane info" keeps them under a key of their own.
        const QJsonObject info = QJsonDocument::fromJson(TEximWorker::VideoInfoJson(v)).object();
        QCOMPARE(info.value(QStringLiteral("TranslatedCaptions")).toArray().size(), v.TranslatedCaptions.size());
        QCOMPARE(info.value(QStringLiteral("Subtitles")).toArray().size(), v.Subtitles.size());
        // English is what the video speaks, so it belongs to the main list and must not come up
        // again as a translation.
        QVERIFY(!codes.contains(QStringLiteral("en")));
        if (!file.isEmpty()) {
            // The recorded documents list Hebrew under the withdrawn code "iw". The item must keep
            // that code, while its display name is the current one.
            const auto hebrew = std::find_if(v.TranslatedCaptions.cbegin(), v.TranslatedCaptions.cend(),
                                             [](const TSubtitleItem &s) { return s.Code == QLatin1String("iw"); });
            QVERIFY(hebrew != v.TranslatedCaptions.cend());
            QCOMPARE(hebrew->DisplayName, QStringLiteral("Hebrew (translated automatically)"));
        }
        if (file.startsWith(QLatin1String("ytdlp-2024")))
            QVERIFY(main.contains(QStringLiteral("German"))); // the site's own track stays in the list
    }

    // ------------------------------------------------------------ audio tracks

    void audioLabels_data()
    {
        // In these rows the labels say only what sets a track apart from the best one. The first
        // row has an Italian best track, so the English ones name their language and the
        // description its role, and "V.O" is read as original.
        QTest::addColumn<QString>("formats");
        QTest::addColumn<QStringList>("labels"); // audio entries only, each label=code
        QTest::addColumn<QString>("joined");     // the audio the best video is joined with
        // An Italian broadcaster's HLS renditions: the site names each track in its own
        // tongue, the description track is an alternate one.
        QTest::newRow("site words are not languages; the role decides")
            << J("[{'format_id': 'hls-aac-Italiano', 'format_note': 'Italiano', 'language': 'it', 'ext': 'mp4',"
                 "  'vcodec': 'none', 'acodec': 'mp4a.40.2', 'tbr': 128},"
                 " {'format_id': 'hls-aac-Audiodescrizione', 'format_note': 'Audiodescrizione', 'language': 'it',"
                 "  'ext': 'mp4', 'vcodec': 'none', 'acodec': 'mp4a.40.2', 'tbr': 160, 'source_preference': -2},"
                 " {'format_id': 'hls-aac-English', 'format_note': 'English', 'language': 'en', 'ext': 'mp4',"
                 "  'vcodec': 'none', 'acodec': 'mp4a.40.2', 'tbr': 128, 'source_preference': -2},"
                 " {'format_id': 'hls-aac-VO', 'format_note': 'V.O', 'language': 'en', 'ext': 'mp4',"
                 "  'vcodec': 'none', 'acodec': 'mp4a.40.2', 'tbr': 96, 'source_preference': -2},"
                 " {'format_id': 'hls-1200', 'ext': 'mp4', 'vcodec': 'avc1.64001f', 'acodec': 'none', 'height': 720, 'tbr': 1200}]")
            << QStringList{"Best audio M4A=hls-aac-Italiano", "Best audio M4A (audio description)=hls-aac-Audiodescrizione",
                           "Best audio M4A (English)=hls-aac-English", "Best audio M4A (English, original)=hls-aac-VO"}
            << "hls-aac-Italiano";
        // The undefined track has the highest bitrate, 192, and still loses to a named language.
        // Between the two English ones 160 beats 71, and the loser is told apart by its bitrate
        // because nothing else differs.
        QTest::newRow("a real language before an undefined one, the higher bitrate first")
            << J("[{'format_id': 'audio-und', 'language': 'und', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a.40.2', 'abr': 192},"
                 " {'format_id': 'audio-en-71', 'language': 'en', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a.40.2', 'abr': 71},"
                 " {'format_id': 'audio-en-160', 'language': 'en', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a.40.2', 'abr': 160},"
                 " {'format_id': 'video', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'height': 480, 'tbr': 900}]")
            << QStringList{"Best audio M4A=audio-en-160", "Best audio M4A (language not said)=audio-und",
                           "Best audio M4A (71 kbps)=audio-en-71"}
            << "audio-en-160";
        // The description has the highest bitrate, 640, but its role keeps it from being the
        // default, so the 448 track wins. The labels name channels and codec where they differ:
        // "stereo, AAC" for the two-channel track, but just "AC-3" for the one that also has six
        // channels.
        QTest::newRow("three English renditions stay three; the description is not joined by default")
            << J("[{'format_id': 'aac-2ch', 'language': 'en', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a.40.2',"
                 "  'audio_channels': 2, 'tbr': 128},"
                 " {'format_id': 'ac3-6ch', 'language': 'en', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'ac-3',"
                 "  'audio_channels': 6, 'tbr': 384},"
                 " {'format_id': 'eac3-6ch', 'language': 'en', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'ec-3',"
                 "  'audio_channels': 6, 'tbr': 448},"
                 " {'format_id': 'aac-ad', 'language': 'en', 'format_note': 'English (Audio Description)', 'ext': 'm4a',"
                 "  'vcodec': 'none', 'acodec': 'mp4a.40.2', 'audio_channels': 2, 'tbr': 640},"
                 " {'format_id': 'video', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'height': 720, 'tbr': 3000}]")
            << QStringList{"Best audio M4A=eac3-6ch", "Best audio M4A (stereo, AAC)=aac-2ch", "Best audio M4A (AC-3)=ac3-6ch",
                           "Best audio M4A (audio description, stereo, AAC)=aac-ad"}
            << "eac3-6ch";
    }
    void audioLabels()
    {
        QFETCH(QString, formats);
        QFETCH(QStringList, labels);
        QFETCH(QString, joined);
        // The rows hold only the formats array, so it is wrapped here in the smallest document the
        // parser needs for this test.
        const TVideoInfo v = Parse(QStringLiteral("{\"title\": \"T\", \"extractor_key\": \"Site\", \"formats\": ") + formats
                                   + QLatin1Char('}'));
        QStringList audio;
        QString best;
        for (const QString &entry : Labels(v)) {
            if (entry.startsWith(QLatin1String("Best audio")))
                audio << entry;
            // Takes what follows the first plus sign: "Best quality=hls-1200+hls-aac-Italiano"
            // gives "hls-aac-Italiano". Without a joined track it would be empty and the
            // comparison below would fail.
            if (entry.startsWith(QLatin1String("Best quality=")))
                best = entry.section(QLatin1Char('+'), 1);
        }
        // The order of the audio entries is not part of this test, so sets are compared; the sizes
        // are compared next because a set would hide an entry offered twice.
        QCOMPARE(QSet<QString>(audio.cbegin(), audio.cend()), QSet<QString>(labels.cbegin(), labels.cend()));
        QCOMPARE(audio.size(), labels.size());
        QCOMPARE(best, joined);
        // The row's audio choice: no undefined language, the real one first.
        const QStringList languages = AudioLanguages::LanguagesOf(v.AudioTracks);
        // The second row does contain an "und" track. It may be offered as a format, but it must
        // not become a language the user can pick for the row.
        QVERIFY(!languages.contains(QStringLiteral("und")));
    }

    // ------------------------------------------------------------ what is offered

    void streamKinds_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("labels"); // every entry, label=code[+audio]
        // The strips have a height and an mp4 extension like real videos, so their note is what
        // gives them away, in upper or lower case. The 360p format names no codecs at all and
        // still counts as a video; as its audio is not said to be missing, no track is joined to
        // it.
        QTest::newRow("storyboards and a preview strip are not videos")
            << J("{'title': 'T', 'extractor_key': 'Rumble', 'formats': ["
                 "{'format_id': 'sb0', 'ext': 'mhtml', 'protocol': 'mhtml', 'vcodec': 'none', 'acodec': 'none',"
                 " 'format_note': 'storyboard', 'width': 48, 'height': 27},"
                 "{'format_id': 'timeline-180p', 'ext': 'mp4', 'acodec': 'none', 'format_note': 'Timeline', 'height': 180,"
                 " 'width': 320, 'tbr': 40},"
                 "{'format_id': 'board', 'ext': 'mp4', 'acodec': 'none', 'format_note': 'Storyboard', 'height': 90},"
                 "{'format_id': 'mp4-360p', 'ext': 'mp4', 'height': 360, 'width': 640, 'tbr': 800},"
                 "{'format_id': 'audio', 'ext': 'mp4', 'vcodec': 'none', 'acodec': 'mp4a.40.2', 'tbr': 96}]}")
            << QStringList{"Best quality=mp4-360p", "360p MP4=mp4-360p", "Best audio M4A=audio"};
        // Both are 1080p MP4, so the second label needs the words "original file" to tell them
        // apart. The upload states no bitrate or codec, and the HLS copy with 4500 is the one
        // taken as best.
        QTest::newRow("the original upload beside the site's HLS copy")
            << J("{'title': 'T', 'extractor_key': 'LBRY', 'formats': ["
                 "{'format_id': 'hls-1080p', 'ext': 'mp4', 'protocol': 'm3u8_native', 'vcodec': 'avc1.640028',"
                 " 'acodec': 'mp4a.40.2', 'height': 1080, 'width': 1920, 'tbr': 4500},"
                 "{'format_id': 'original', 'ext': 'mp4', 'height': 1080, 'width': 1920}]}")
            << QStringList{"Best quality=hls-1080p", "1080p MP4=hls-1080p", "1080p MP4 (original file)=original"};
        // The extensions ismv and isma are shown as MP4 and M4A, and codec names in capitals, AVC1
        // and AACL, are understood too. The video has no sound of its own, so the audio is joined
        // to both video entries.
        QTest::newRow("Smooth Streaming video and audio join as MP4")
            << J("{'title': 'T', 'extractor_key': 'Generic', 'formats': ["
                 "{'format_id': 'ism-400', 'ext': 'ismv', 'protocol': 'ism', 'vcodec': 'AVC1', 'acodec': 'none',"
                 " 'height': 240, 'width': 426, 'tbr': 400},"
                 "{'format_id': 'ism-audio_eng-128', 'ext': 'isma', 'protocol': 'ism', 'vcodec': 'none',"
                 " 'acodec': 'AACL', 'language': 'eng', 'tbr': 128}]}")
            << QStringList{"Best quality=ism-400+ism-audio_eng-128", "240p MP4=ism-400+ism-audio_eng-128",
                           "Best audio M4A=ism-audio_eng-128"};
        // No codecs are given and there is no separate audio, so the stream is offered alone and
        // keeps its FLV container.
        QTest::newRow("HDS gives FLV, fetched as it is")
            << J("{'title': 'T', 'extractor_key': 'Generic', 'formats': ["
                 "{'format_id': 'hds-800', 'ext': 'flv', 'protocol': 'f4m', 'height': 360, 'tbr': 800}]}")
            << QStringList{"Best quality=hds-800", "360p FLV=hds-800"};
        // An mp4 extension does not make a stream a video: with vcodec "none" it is offered as
        // audio and joined to the silent 720p one.
        QTest::newRow("audio-only HLS renditions")
            << J("{'title': 'T', 'extractor_key': 'Generic', 'formats': ["
                 "{'format_id': 'hls-audio-stereo', 'ext': 'mp4', 'protocol': 'm3u8_native', 'vcodec': 'none',"
                 " 'acodec': 'mp4a.40.2', 'tbr': 128, 'language': 'en', 'format_note': 'English'},"
                 "{'format_id': 'hls-video-720', 'ext': 'mp4', 'protocol': 'm3u8_native', 'vcodec': 'avc1',"
                 " 'acodec': 'none', 'height': 720, 'tbr': 2000}]}")
            << QStringList{"Best quality=hls-video-720+hls-audio-stereo", "720p MP4=hls-video-720+hls-audio-stereo",
                           "Best audio M4A=hls-audio-stereo"};
        // Only a has_drm of true removes a stream. The text "maybe" keeps it, so the best quality
        // drops from the protected 1080p to 480p.
        QTest::newRow("protected streams are left out, the others stay")
            << J("{'title': 'T', 'extractor_key': 'Generic', 'formats': ["
                 "{'format_id': 'drm-1080', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 1080, 'has_drm': true},"
                 "{'format_id': 'maybe-480', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'mp4a', 'height': 480, 'has_drm': 'maybe'}]}")
            << QStringList{"Best quality=maybe-480", "480p MP4=maybe-480"};
    }
    void streamKinds()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, labels);
        const TVideoInfo v = Parse(document);
        // Here the order counts as well, unlike in audioLabels: best quality first, then the
        // separate video entries, then audio.
        QCOMPARE(Labels(v), labels);
        // The reason is for documents with nothing to offer; leaving out a single protected
        // stream, as in the last row, must not set it.
        QVERIFY(v.NoFormatsReason.isEmpty());
    }

    void protectedVideoSaysWhy()
    {
        // Both streams are marked as protected, so nothing is left to offer and the parser has to
        // give a reason instead of just an empty list.
        const TVideoInfo v = Parse(J("{'title': 'T', 'extractor_key': 'Generic', 'formats': ["
                                     "{'format_id': 'dash-v', 'ext': 'mp4', 'vcodec': 'avc1', 'acodec': 'none', 'height': 720,"
                                     " 'has_drm': true},"
                                     "{'format_id': 'dash-a', 'ext': 'm4a', 'vcodec': 'none', 'acodec': 'mp4a', 'has_drm': true}]}"));
        QVERIFY(v.InterfaceFormats.isEmpty());
        QCOMPARE(v.NoFormatsReason, QStringLiteral("This video is protected (DRM) and cannot be downloaded"));
        // The engine's own words for it, when it drops the streams itself.
        QCOMPARE(FailureReason::PlainWords(QStringLiteral("ERROR: [generic] drm: This video is DRM protected")),
                 QStringLiteral("This video is protected (DRM) and cannot be downloaded"));
        // A site's browser check is not a plain refusal: the words say what helps.
        const QString cloudflare = FailureReason::PlainWords(QStringLiteral(
            "ERROR: [generic] x: Got HTTP Error 403 caused by Cloudflare anti-bot challenge; see  "
            "https://github.com/yt-dlp/yt-dlp#impersonation  for how to install the required impersonation dependency, "
            "and try again with  --extractor-args \"generic:impersonate\""));
        // Two conditions: the text must mention impersonation, which is what helps, and it must
        // not carry "(403)", which would mean that the HTTP status alone had decided the message.
        QVERIFY2(cloudflare.contains(QLatin1String("impersonation")) && !cloudflare.contains(QLatin1String("(403)")),
                 qPrintable(cloudflare));
    }

    void impersonation()
    {
        // The current engine's table without the library: nothing to pass for.
        const QStringList none{QStringLiteral("[info] Available impersonate targets"),
                               QStringLiteral("Client    OS   Source"),
                               QStringLiteral("--------------------------------------------"),
                               QStringLiteral("Tor       -    curl_cffi>=0.11 (unavailable)"),
                               QStringLiteral("Chrome    -    curl_cffi (unavailable)")};
        // The two clients in this table end in "(unavailable)", so the result is empty, not a list
        // of things the engine could do if the library were there.
        QCOMPARE(TEngineCheck::ImpersonationTargets(none), QStringList());
        const QStringList some{QStringLiteral("[info] Available impersonate targets"),
                               QStringLiteral("Client         OS           Source"),
                               QStringLiteral("---------------------------------------"),
                               QStringLiteral("Chrome-133     Macos-15     curl_cffi"),
                               QStringLiteral("Firefox-135    Macos-14     curl_cffi"),
                               QStringLiteral("Edge           -            curl_cffi"),
                               QStringLiteral("Tor            -            curl_cffi>=0.11 (unavailable)")};
        // The operating system goes into brackets after the client, and a "-" in that column is
        // left out, so Edge stands alone. The extra parentheses around the expected list are
        // needed because the macro would otherwise split it at its commas.
        QCOMPARE(TEngineCheck::ImpersonationTargets(some),
                 (QStringList{QStringLiteral("Chrome-133 (Macos-15)"), QStringLiteral("Firefox-135 (Macos-14)"),
                              QStringLiteral("Edge")}));
        // Not before the table, whatever the engine says there.
        QCOMPARE(TEngineCheck::ImpersonationTargets({QStringLiteral("Usage: yt-dlp [OPTIONS] URL [URL...]")}), QStringList());

        // The setting reaches every engine run of an engine that knows the option, as one argument.
        TSettings settings;
        settings.Impersonate = true;
        // One version that knows the option and one that is too old for it. Versions are dates, so
        // the newer engine is the one with the later date.
        for (const auto &[version, expected] : {std::pair{"2026.08.19", true}, std::pair{"2023.03.04", false}}) {
            TEngineFacts engine;
            engine.YtDlpVersion = QLatin1String(version);
            QStringList args;
            AppendEngineOptions(settings, engine, erDownload, args);
            // contains() compares whole elements, so the option has to be in the list as one
            // argument ending in the equals sign; split in two, or with a target after it, it
            // would not match.
            QCOMPARE(args.contains(QStringLiteral("--impersonate=")), expected);
        }
        // With youtube-dl chosen as the engine the option must stay away, even though the yt-dlp
        // version given here is new enough for it.
        settings.UseYoutubeDl = true;
        TEngineFacts current;
        current.YtDlpVersion = QStringLiteral("2026.08.19");
        QStringList args;
        AppendEngineOptions(settings, current, erDownload, args);
        QVERIFY(!args.contains(QStringLiteral("--impersonate=")));
    }

    void unusableSubtitleFormsAreNamed()
    {
        // German comes only in two forms that cannot be converted, French in one that can. The
        // live chat is not a subtitle, so it must be missing from the offered list and from the
        // note as well.
        const TVideoInfo v = Parse(J("{'title': 'T', 'subtitles': {"
                                     "'de': [{'ext': 'srv3'}, {'ext': 'json3'}], 'fr': [{'ext': 'ttml'}],"
                                     "'live_chat': [{'ext': 'json'}]}}"),
                                   {{QStringLiteral("de"), QStringLiteral("German")}, {QStringLiteral("fr"), QStringLiteral("French")}});
        QStringList offered;
        for (const TSubtitleItem &s : v.Subtitles)
            offered << s.Code;
        QCOMPARE(offered, QStringList{QStringLiteral("fr")});
        QCOMPARE(v.SubtitleNote,
                 QStringLiteral("Subtitles in German (SRV3, JSON3) come in a form that cannot be converted; they are not offered."));
        // The note appears only when a language had to be left out; a single usable form leaves it
        // empty.
        QVERIFY(Parse(J("{'title': 'T', 'subtitles': {'fr': [{'ext': 'vtt'}]}}")).SubtitleNote.isEmpty());
    }

    // The last two columns are what the parser should store. An empty status means an ordinary
    // video, and a release of 0 means that no usable start time is known.
    void liveStatus_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("release");
        QTest::newRow("live") << J("{'title': 'T', 'live_status': 'is_live', 'is_live': true}") << "is_live" << qint64(0);
        // The boolean alone is enough, for documents that have no live_status; the stored status
        // is the same as in the first row.
        QTest::newRow("older engine: only is_live") << J("{'title': 'T', 'is_live': true}") << "is_live" << qint64(0);
        QTest::newRow("upcoming, with its start")
            << J("{'title': 'T', 'live_status': 'is_upcoming', 'release_timestamp': 1767456000}") << "is_upcoming"
            << qint64(1767456000);
        // The states after a broadcast are cleared instead of stored, so the rest of the program
        // need not tell a finished stream from a normal video.
        QTest::newRow("a finished stream is an ordinary video")
            << J("{'title': 'T', 'live_status': 'was_live', 'is_live': false}") << "" << qint64(0);
        QTest::newRow("post_live too") << J("{'title': 'T', 'live_status': 'post_live'}") << "" << qint64(0);
        // A negative time is stored as 0, and the row then shows "Upcoming" without a clock time.
        QTest::newRow("nonsense start time") << J("{'title': 'T', 'live_status': 'is_upcoming', 'release_timestamp': -5}")
                                             << "is_upcoming" << qint64(0);
    }
    void liveStatus()
    {
        QFETCH(QString, document);
        QFETCH(QString, status);
        QFETCH(qint64, release);
        const TVideoInfo v = Parse(document);
        QCOMPARE(v.LiveStatus, status);
        // Both sides are made qint64 because QCOMPARE wants two values of the same type.
        QCOMPARE(qint64(v.ReleaseTimestamp), release);
        const QJsonObject info = QJsonDocument::fromJson(TEximWorker::VideoInfoJson(v)).object();
        // The exported flag is true only for a stream that is running now; an upcoming one is not
        // yet live.
        QCOMPARE(info.value(QStringLiteral("IsLive")).toBool(), status == QLatin1String("is_live"));
        // What the row shows for its length.
        const QString length = LengthText(v, release);
        // Four cases in order: a running stream, an ordinary video whose document has no duration,
        // an upcoming one with a start time, and one without. The start is shown in local time and
        // the expected text is made in the same way, so the test does not depend on the time zone
        // of the machine.
        if (status == QLatin1String("is_live"))
            QCOMPARE(length, QStringLiteral("Live"));
        else if (status.isEmpty())
            QCOMPARE(length, QStringLiteral("--:--"));
        else if (release > 0)
            QCOMPARE(length, QStringLiteral("Starts at ") + QDateTime::fromSecsSinceEpoch(release).toString(QStringLiteral("HH:mm")));
        else
            QCOMPARE(length, QStringLiteral("Upcoming"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The code moc generates is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSiteDocuments)
#include "test_site_documents.moc"
