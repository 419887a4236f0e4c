// Range, audio language, subtitle list, name template and the engine options they become.
#include "TestEnv.h"
#include "core/download/CommandLineGenerator.h"
#include "core/download/MediaOptions.h"
#include "core/video/AudioLanguages.h"
#include "core/rows/MediaSummary.h"
#include "core/download/NameTemplate.h"
#include "core/video/SubtitleChoices.h"
#include "core/video/TimeRange.h"
#include "core/download/CommandLine.h"
#include "core/util/Methods.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Builds one audio-only entry in the JSON shape that TracksOf is given here. A vcodec of "none"
// beside a real acodec is what makes it audio. The lang argument must not be null, because its
// first character is read; "" stands for a format that states no language.
QJsonObject Audio(const char *id, const char *lang, double abr, const char *ext = "m4a", const char *note = "")
{
    QJsonObject o{{QStringLiteral("format_id"), QLatin1String(id)},
                  {QStringLiteral("vcodec"), QStringLiteral("none")},
                  {QStringLiteral("acodec"), QStringLiteral("mp4a.40.2")},
                  {QStringLiteral("ext"), QLatin1String(ext)},
                  {QStringLiteral("abr"), abr},
                  {QStringLiteral("format_note"), QLatin1String(note)}};
    // The key is left out when there is no language, not stored as an empty text, so the "no
    // language said" row exercises entries where "language" is absent.
    if (*lang)
        o.insert(QStringLiteral("language"), QLatin1String(lang));
    return o;
}

// Puts a video-only stream in front of the given audio entries, so track lists are picked out of a
// mixed list as a site would give it. Two Audio entries make an array of three.
QJsonArray Formats(std::initializer_list<QJsonObject> list)
{
    QJsonArray a{QJsonObject{{QStringLiteral("format_id"), QStringLiteral("video-720p")},
                             {QStringLiteral("vcodec"), QStringLiteral("avc1")},
                             {QStringLiteral("acodec"), QStringLiteral("none")},
                             {QStringLiteral("ext"), QStringLiteral("mp4")}}};
    for (const QJsonObject &o : list)
        a.append(o);
    return a;
}

// A format that carries its own sound in one stream. AudioFormatCode stays unset, so the generator
// has nothing to join; the "engine" chain further down relies on this.
TFormatPtr VideoWithAudio(const QString &code)
{
    auto f = std::make_shared<TFormat>();
    f->FormatCode = code;
    f->FileType = ftVideoWithAudio;
    f->TempOutputFormat = tofMp4;
    f->Format = QStringLiteral("mp4");
    return f;
}

// A picture-only format. The audioCode is the format's own sound, which the generator is expected
// to fetch beside the picture and join, unless a chosen audio language replaces it.
TFormatPtr VideoOnly(const QString &code, const QString &audioCode)
{
    auto f = std::make_shared<TFormat>();
    f->FormatCode = code;
    f->FileType = ftVideoOnly;
    f->TempOutputFormat = tofMp4;
    f->AudioFormatCode = audioCode;
    f->Format = QStringLiteral("mp4");
    return f;
}

// The value after option in args, or "" when the option is not there.
QString ValueOf(const QStringList &args, const QString &option)
{
    // Arguments are compared whole and the first match wins: in "-i a -i b" the value of "-i" is
    // "a". An option standing last gives "" just like an absent one, so a comparison with a
    // non-empty value fails in both cases.
    const int i = args.indexOf(option);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row and reads its columns with QFETCH. The column
// names and types in both must therefore agree.
class TestMediaChoices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Start and end are in seconds, with -1 for a side left open. Rows that must be refused also
    // carry -1, but rangeParsing returns before it compares those columns.
    void rangeParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("shown");
        QTest::newRow("m:ss") << "1:00-2:30" << true << qint64(60) << qint64(150) << "1:00-2:30";
        QTest::newRow("short") << "0:01-0:04" << true << qint64(1) << qint64(4) << "0:01-0:04";
        // 1:02:03 is 3600 + 120 + 3 = 3723 seconds and 1:10:00 is 3600 + 600 = 4200.
        QTest::newRow("h:mm:ss") << "1:02:03-1:10:00" << true << qint64(3723) << qint64(4200) << "1:02:03-1:10:00";
        QTest::newRow("open end") << "1:00-" << true << qint64(60) << qint64(-1) << "1:00-";
        // An open start stays -1 in the range and is only shown as 0:00, whereas an open end is
        // shown as nothing after the dash.
        QTest::newRow("open start") << "-0:30" << true << qint64(-1) << qint64(30) << "0:00-0:30";
        QTest::newRow("blanks") << " 0:05 - 0:09 " << true << qint64(5) << qint64(9) << "0:05-0:09";
        // Numbers without a colon are whole seconds and may exceed 59. The text shown back is
        // normalised: 90 becomes 1:30 and 120 becomes 2:00.
        QTest::newRow("plain seconds") << "90-120" << true << qint64(90) << qint64(120) << "1:30-2:00";
        QTest::newRow("end before start") << "2:30-1:00" << false << qint64(-1) << qint64(-1) << "";
        // The end must lie after the start, so equal times are refused just like reversed ones.
        QTest::newRow("empty range") << "0:10-0:10" << false << qint64(-1) << qint64(-1) << "";
        QTest::newRow("both empty") << "-" << false << qint64(-1) << qint64(-1) << "";
        QTest::newRow("no dash") << "1:00" << false << qint64(-1) << qint64(-1) << "";
        // After a colon the seconds must stay below 60. 1:75 is refused rather than carried over
        // to 2:15.
        QTest::newRow("seconds over 59") << "1:75-2:00" << false << qint64(-1) << qint64(-1) << "";
        QTest::newRow("words") << "start-end" << false << qint64(-1) << qint64(-1) << "";
        QTest::newRow("two dashes") << "0:01-0:02-0:03" << false << qint64(-1) << qint64(-1) << "";
    }
    void rangeParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(QString, shown);
        TTimeRange r;
        QString error;
        QCOMPARE(TimeRange::Parse(text, r, error), ok);
        if (!ok) {
            // The message names what was typed.
            QVERIFY2(error.contains(text.trimmed()), qPrintable(error));
            // A refused text leaves the range whole, so no half-read start or end remains. For
            // "2:30-1:00" both times are readable, yet neither may be kept.
            QVERIFY(r.IsWhole());
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(r.Start, start);
        QCOMPARE(r.End, end);
        // Text must give the normalised form and not echo the input: " 0:05 - 0:09 " comes back as
        // "0:05-0:09".
        QCOMPARE(TimeRange::Text(r), shown);
    }

    // The duration is in seconds, and 0 means that it is not known.
    void rangeAgainstDuration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("problem"); // a part of the message; "" = fits
        QTest::newRow("inside") << "0:01-0:04" << qint64(6) << "";
        // An end equal to the duration still fits: 0:06 in a video of 6 seconds. Only a later end,
        // such as 0:09, is a problem.
        QTest::newRow("to the end") << "0:01-0:06" << qint64(6) << "";
        QTest::newRow("open end") << "0:02-" << qint64(6) << "";
        // With a duration of 0 there is nothing to measure against, so a range that would lie far
        // beyond a short video passes.
        QTest::newRow("unknown duration") << "10:00-20:00" << qint64(0) << "";
        QTest::newRow("end beyond") << "0:01-0:09" << qint64(6) << "0:01-0:09 ends after the video's end (0:06)";
        // The end is open here, so only the start can be at fault: 7 is past 6, and the message
        // speaks of the start.
        QTest::newRow("start beyond") << "0:07-" << qint64(6) << "0:07- starts after the video's end (0:06)";
    }
    void rangeAgainstDuration()
    {
        QFETCH(QString, text);
        QFETCH(qint64, duration);
        QFETCH(QString, problem);
        TTimeRange r;
        QString error;
        QVERIFY(TimeRange::Parse(text, r, error));
        // Problem returns the message itself and "" when the range fits. The comparison below
        // looks for a part of it, so words around the expected part may change without breaking
        // the row.
        const QString found = TimeRange::Problem(r, duration);
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    // The engine's form of a range is plain seconds after an asterisk, which tells yt-dlp that
    // this is a time range and not a pattern for chapter titles. Neither open side may leak out as
    // -1: an open end becomes "inf" and an open start becomes 0.
    void engineSection()
    {
        QCOMPARE(TimeRange::EngineSection(TTimeRange{1, 4}), QStringLiteral("*1-4"));
        QCOMPARE(TimeRange::EngineSection(TTimeRange{60, -1}), QStringLiteral("*60-inf"));
        QCOMPARE(TimeRange::EngineSection(TTimeRange{-1, 30}), QStringLiteral("*0-30"));
    }

    // The "language" column is the one taken by default, and "languages" is the list in the order
    // offered. The two follow different rules: the preferred languages steer the default but do
    // not reorder the list.
    void audioLanguageChoice_data()
    {
        QTest::addColumn<QJsonArray>("formats");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("languages");
        // A track whose note marks it as original wins over the preferred language and over a
        // higher bitrate. German at 96 is the default and comes first, although English is
        // preferred and has 128.
        QTest::newRow("original marked") << Formats({Audio("a-en", "en", 128, "m4a", "English dubbed"),
                                                     Audio("a-de", "de", 96, "m4a", "original (default)")})
                                         << QStringList{QStringLiteral("en")} << "de"
                                         << QStringList{QStringLiteral("de"), QStringLiteral("en")};
        // The region is dropped, so "de-DE" answers to a preferred "de". It becomes the default,
        // while French with its 160 against 96 still leads the list.
        QTest::newRow("preferred") << Formats({Audio("a-fr", "fr", 160), Audio("a-de", "de-DE", 96)})
                                   << QStringList{QStringLiteral("de")} << "de"
                                   << QStringList{QStringLiteral("fr"), QStringLiteral("de")};
        // No track is marked as original and none is in the preferred language, so the highest
        // bitrate decides: Italian with 160 before French with 96.
        QTest::newRow("best") << Formats({Audio("a-fr", "fr", 96), Audio("a-it", "it", 160)})
                              << QStringList{QStringLiteral("en")} << "it"
                              << QStringList{QStringLiteral("it"), QStringLiteral("fr")};
        // With a single language there is nothing to choose. The default is empty although the
        // list still names the language.
        QTest::newRow("one language") << Formats({Audio("a1", "en", 96), Audio("a2", "en", 160)})
                                      << QStringList{QStringLiteral("de")} << ""
                                      << QStringList{QStringLiteral("en")};
        // Tracks without a language add nothing to the list, not even an empty entry.
        QTest::newRow("no language said") << Formats({Audio("a1", "", 96), Audio("a2", "", 160)})
                                          << QStringList{QStringLiteral("en")} << "" << QStringList();
        // Three-letter codes are folded into the two-letter ones before anything is compared, so a
        // preferred "en" finds the "eng" track and the list shows "de" and "en".
        QTest::newRow("three-letter code") << Formats({Audio("a-en", "eng", 96), Audio("a-de", "deu", 160)})
                                           << QStringList{QStringLiteral("en")} << "en"
                                           << QStringList{QStringLiteral("de"), QStringLiteral("en")};
    }
    void audioLanguageChoice()
    {
        QFETCH(QJsonArray, formats);
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        QFETCH(QStringList, languages);
        const TAudioTrackList tracks = AudioLanguages::TracksOf(formats);
        // The video stream is never taken for audio.
        for (const TAudioTrack &t : tracks)
            QVERIFY(t.Code != QLatin1String("video-720p"));
        // Both answers come from the same track list. This one checks the order as well as the
        // members.
        QCOMPARE(AudioLanguages::LanguagesOf(tracks), languages);
        QCOMPARE(AudioLanguages::DefaultLanguage(tracks, preferred), language);
    }

    void audioTrackOfLanguageAndContainer()
    {
        const TAudioTrackList tracks = AudioLanguages::TracksOf(
            Formats({Audio("en-low", "en", 64), Audio("en-high", "en", 128), Audio("de-opus", "de", 160, "webm"),
                     Audio("de-aac", "de", 96)}));
        // An empty container list sets no limit, so the better of the two English tracks is taken:
        // 128 over 64.
        QCOMPARE(AudioLanguages::TrackCode(tracks, QStringLiteral("en"), {}), QStringLiteral("en-high"));
        // The container limit comes before the bitrate. The webm track has 160, but only m4a is
        // allowed, so the track with 96 is the answer.
        QCOMPARE(AudioLanguages::TrackCode(tracks, QStringLiteral("de"), {QStringLiteral("m4a")}),
                 QStringLiteral("de-aac"));
        QCOMPARE(AudioLanguages::TrackCode(tracks, QStringLiteral("de"), {QStringLiteral("webm")}),
                 QStringLiteral("de-opus"));
        // A language that no track has gives an empty code, not the nearest other track.
        QCOMPARE(AudioLanguages::TrackCode(tracks, QStringLiteral("fr"), {}), QString());
        const TLangCodeList known{{QStringLiteral("de"), QStringLiteral("German")}};
        QCOMPARE(AudioLanguages::DisplayName(QStringLiteral("de"), tracks, known), QStringLiteral("German"));
    }

    void subtitleList()
    {
        // Human tracks as the parser found them, then the automatic captions apart.
        TSubtitleList list{NoSubtitlesItem(), TSubtitleItem{QStringLiteral("en"), QStringLiteral("English"),
                                                            QStringLiteral("vtt")}};
        // Whether an automatic entry is offered depends on the file types listed for it, so the
        // two arrays stand for a language with WebVTT and one with json3 alone.
        const QJsonArray vtt{QJsonObject{{QStringLiteral("ext"), QStringLiteral("vtt")}}};
        const QJsonArray json3{QJsonObject{{QStringLiteral("ext"), QStringLiteral("json3")}}};
        const QJsonObject automatic{{QStringLiteral("en"), vtt},      // a human track exists
                                    {QStringLiteral("eng"), vtt},     // the same language again
                                    {QStringLiteral("de"), vtt},
                                    {QStringLiteral("deu"), vtt},     // German once
                                    {QStringLiteral("en-orig"), vtt}, // the site's own variant
                                    {QStringLiteral("fr-en"), vtt},   // a translation of another track
                                    {QStringLiteral("es-419"), vtt},  // a regional language is one
                                    {QStringLiteral("ja"), json3},    // nothing the engine can convert
                                    {QStringLiteral("live_chat"), json3}};
        const TLangCodeList known{{QStringLiteral("de"), QStringLiteral("German")},
                                  {QStringLiteral("en"), QStringLiteral("English")}};
        // "en-orig" says the video speaks English: the other languages are the site's
        // machine translations, one entry away.
        TSubtitleList translated;
        // AppendAutomatic changes the list it is given, so the two starting entries are copied
        // first for the second pass below.
        TSubtitleList withoutOwn = list;
        // Of the nine automatic entries two are left. "en" and "eng" already have a human track,
        // "en-orig" only tells the video's language, "deu" repeats "de", "fr-en" is a translation
        // of another track, and the two json3 entries cannot be used.
        SubtitleChoices::AppendAutomatic(list, automatic, known, &translated);
        QStringList shown;
        for (const TSubtitleItem &s : list)
            shown << s.DisplayName + (s.Automatic ? QStringLiteral("*") : QString());
        // Nothing was added to the main list, because what remained counts as translation and went
        // to the other one. An asterisk marks automatic entries in these texts.
        QCOMPARE(shown, (QStringList{QStringLiteral("No subtitles"), QStringLiteral("English")}));
        QStringList apart;
        for (const TSubtitleItem &s : translated)
            apart << s.Code + QLatin1Char('=') + s.DisplayName + (s.Automatic ? QStringLiteral("*") : QString());
        // Spanish is not in the list of known languages and must get a readable name all the same.
        // QJsonObject keeps its keys sorted, so German comes first whatever order they were
        // written in.
        QCOMPARE(apart, (QStringList{QStringLiteral("de=German (translated automatically)*"),
                                     QStringLiteral("es-419=Spanish (Latin America) (translated automatically)*")}));

        // Without a word on the video's own language, a short list stays whole.
        QJsonObject unsaid = automatic;
        // "en-orig" was the sole hint at the spoken language. Without it, German and Spanish can
        // no longer be told to be translations.
        unsaid.remove(QStringLiteral("en-orig"));
        list = withoutOwn;
        translated.clear();
        SubtitleChoices::AppendAutomatic(list, unsaid, known, &translated);
        shown.clear();
        for (const TSubtitleItem &s : list)
            shown << s.DisplayName + (s.Automatic ? QStringLiteral("*") : QString());
        // The two starting entries plus German and Spanish make four, and the separate list must
        // stay empty.
        QCOMPARE(shown.size(), 4);
        QVERIFY(translated.isEmpty());
        QCOMPARE(shown.mid(0, 3), (QStringList{QStringLiteral("No subtitles"), QStringLiteral("English"),
                                               QStringLiteral("German (automatic)*")}));
        // For Spanish only the ending and the code are checked, so the wording of its name is left
        // open here.
        QVERIFY2(shown.at(3).endsWith(QLatin1String("(automatic)*")) && list.at(3).Code == QLatin1String("es-419"),
                 qPrintable(shown.join(QLatin1Char('|'))));
        // The engine has separate options for human and automatic tracks. Entry 2 is the automatic
        // German one and entry 1 the human English one; asking with the wrong option would find no
        // such track.
        QCOMPARE(SubtitleChoices::WriteOption(list.at(2)), QStringLiteral("--write-auto-subs"));
        QCOMPARE(SubtitleChoices::WriteOption(list.at(1)), QStringLiteral("--write-sub"));
    }

    // The "subtitle" column is an index into the video's subtitle list, where 0 is "No subtitles"
    // and 1 is English. Each row has the range 0:01-0:04, so the summary starts with it
    // throughout.
    void rowSummary_data()
    {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<int>("subtitle");
        QTest::addColumn<bool>("useProgramList");
        QTest::addColumn<QString>("summary");
        // The row's own subtitle is not part of the summary: English is selected and only the
        // range appears.
        QTest::newRow("nothing chosen") << "" << QStringList() << 1 << false << "0:01-0:04";
        // "deu" has to match a track marked "de-DE" and be shown by name. This track's note says
        // it is dubbed, so no "(original)" follows.
        QTest::newRow("dubbed audio by name") << "deu" << QStringList() << 0 << false << "0:01-0:04, German audio";
        QTest::newRow("original marked") << "en" << QStringList() << 0 << false << "0:01-0:04, English audio (original)";
        QTest::newRow("program's list") << "de" << QStringList() << 0 << true << "0:01-0:04, German audio";
        // Further subtitles keep the order in which they were chosen, French before German, and
        // take the names of the subtitle list, including "(automatic)".
        QTest::newRow("further subtitles by name")
            << "" << QStringList{QStringLiteral("fr"), QStringLiteral("de")} << 1 << false
            << "0:01-0:04, + French (automatic), German subtitles";
        // Further subtitles count only beside a row subtitle. With index 0 the French one is left
        // out of the summary.
        QTest::newRow("no row subtitle, no further ones") << "" << QStringList{QStringLiteral("fr")} << 0 << false << "0:01-0:04";
    }
    void rowSummary()
    {
        QFETCH(QString, audio);
        QFETCH(QStringList, more);
        QFETCH(int, subtitle);
        QFETCH(bool, useProgramList);
        QFETCH(QString, summary);
        const TLangCodeList known{{QStringLiteral("de"), QStringLiteral("German")},
                                  {QStringLiteral("en"), QStringLiteral("English")},
                                  {QStringLiteral("fr"), QStringLiteral("French")}};
        TVideoInfo video;
        video.Media.Range = TTimeRange{1, 4};
        video.Media.AudioLanguage = audio;
        video.Media.MoreSubtitles = more;
        // The English track's note marks it as original, which is where the "(original)" in the
        // expected summary comes from.
        video.AudioTracks = AudioLanguages::TracksOf(
            Formats({Audio("a-en", "en", 128, "m4a", "original (default)"), Audio("a-de", "de-DE", 128, "m4a", "German dubbed")}));
        video.Subtitles = {NoSubtitlesItem(), TSubtitleItem{QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("vtt")},
                           TSubtitleItem{QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("vtt")},
                           TSubtitleItem{QStringLiteral("fr"), QStringLiteral("French (automatic)"), QStringLiteral("vtt"), true}};
        video.SelectedSubtitleIndex = subtitle;
        // Language names can come from the program-wide list or from the argument. One of the two
        // is left empty in each run, so a name can only have come from the source under test.
        SetSummaryLanguages(useProgramList ? known : TLangCodeList());
        QCOMPARE(MediaSummary(video, useProgramList ? TLangCodeList() : known), summary);
        // The program-wide list outlives the call, so it is emptied again for the tests that
        // follow.
        SetSummaryLanguages({});
    }

    // The title is always "Sunrise" and the fields are those set in nameTemplate, where "channel"
    // is missing on purpose.
    void nameTemplate_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty: the title") << "" << "Sunrise";
        QTest::newRow("title") << "%(title)s" << "Sunrise";
        QTest::newRow("uploader") << "%(uploader)s - %(title)s" << "Coast - Sunrise";
        QTest::newRow("date") << "%(upload_date)s - %(title)s" << "20240517 - Sunrise";
        // The field holds the text "3", yet a number format must work on it: 02d pads it to "03".
        QTest::newRow("padded index") << "%(playlist_index)02d - %(title)s" << "03 - Sunrise";
        // A missing field takes its separator along, otherwise the name would begin with " - ".
        QTest::newRow("missing field goes with its separator") << "%(channel)s - %(title)s" << "Sunrise";
        // Only one of the two separators around the missing field goes, so the neighbours stay
        // apart.
        QTest::newRow("missing in the middle") << "%(uploader)s - %(channel)s - %(title)s" << "Coast - Sunrise";
        // As in the engine's own templates, %% stands for one percent sign and does not open a
        // field.
        QTest::newRow("percent") << "100%% %(title)s" << "100% Sunrise";
        // A template that cannot be read falls back to the title, so a download still gets a name.
        // Problem reports the same template as faulty in nameTemplateStaysOneFileName.
        QTest::newRow("broken field: the title") << "%(title" << "Sunrise";
        QTest::newRow("only missing fields: the title") << "%(channel)s" << "Sunrise";
    }
    void nameTemplate()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(QString, name);
        // The title is not among the fields, so %(title)s has to be filled from the third argument
        // of NameFor.
        const NameTemplate::TFields fields{{QStringLiteral("uploader"), QStringLiteral("Coast")},
                                           {QStringLiteral("upload_date"), QStringLiteral("20240517")},
                                           {QStringLiteral("playlist_index"), QStringLiteral("3")}};
        QCOMPARE(NameTemplate::NameFor(nameTemplate, fields, QStringLiteral("Sunrise")), name);
    }

    void nameTemplateStaysOneFileName()
    {
        // Fields are outside text: a separator in them or in the template never makes a folder.
        const NameTemplate::TFields fields{{QStringLiteral("uploader"), QStringLiteral("../../etc")},
                                           {QStringLiteral("title"), QStringLiteral("a/b")}};
        // The fields bring slashes and leading dots, and the template adds a slash of its own. The
        // name is checked after BuildFileName, so the rule holds for the two calls together and
        // not for NameFor alone.
        const QString name = BuildFileName(NameTemplate::NameFor(QStringLiteral("%(uploader)s/%(title)s"), fields,
                                                                 QStringLiteral("t")),
                                           QStringLiteral(".mp4"));
        QVERIFY2(!name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')), qPrintable(name));
        QVERIFY(name.endsWith(QLatin1String(".mp4")));
        // Two titles of 200 characters with a blank between them make 401, and the extension
        // brings that to 405. The limit is counted in UTF-8 bytes, because file systems count
        // bytes and not characters.
        const QString longName = BuildFileName(
            NameTemplate::NameFor(QStringLiteral("%(title)s %(title)s"), {{QStringLiteral("title"), QString(200, QLatin1Char('x'))}},
                                  QString()),
            QStringLiteral(".mp4"));
        QVERIFY(longName.toUtf8().size() <= MaxFileNameBytes);
        // Problem returns a message for a template that is never closed and "" for a good one, so
        // an empty result means the template can be used.
        QVERIFY(!NameTemplate::Problem(QStringLiteral("%(title")).isEmpty());
        QVERIFY(NameTemplate::Problem(QStringLiteral("%(uploader)s - %(title)s")).isEmpty());
        // Each preset gives a name from the example video.
        for (const NameTemplate::TPreset &p : NameTemplate::Presets())
            QVERIFY(!NameTemplate::Expand(p.Template, NameTemplate::ExampleFields()).isEmpty());
    }

    // Each row names options that must be there and options that must not. Range and metadata are
    // switched on for all rows in engineOptions; a row varies the engine, the exact cuts and the
    // sponsor settings.
    void engineOptions_data()
    {
        QTest::addColumn<bool>("youtubeDl");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("sponsorUrl");
        QTest::addColumn<int>("sponsor");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Sponsor segments are asked for with 1, but without a service address no SponsorBlock
        // option may appear. Keyframes are forced only when exact cuts are wanted.
        QTest::newRow("range") << false << false << "" << 1
                               << QStringList{QStringLiteral("--download-sections"), QStringLiteral("--embed-metadata")}
                               << QStringList{QStringLiteral("--force-keyframes-at-cuts"),
                                              QStringLiteral("--sponsorblock-api")};
        QTest::newRow("exact cuts") << false << true << "" << 0
                                    << QStringList{QStringLiteral("--force-keyframes-at-cuts")} << QStringList();
        // Marking needs both the address and the value 1, and it must not turn into removal.
        QTest::newRow("sponsor segments marked")
            << false << false << "http://127.0.0.1:9/" << 1
            << QStringList{QStringLiteral("--sponsorblock-api"), QStringLiteral("--sponsorblock-mark")}
            << QStringList{QStringLiteral("--sponsorblock-remove")};
        // The address alone does nothing: with the value 0 the segments are kept and the service
        // is not named.
        QTest::newRow("sponsor segments kept") << false << false << "http://127.0.0.1:9/" << 0 << QStringList()
                                               << QStringList{QStringLiteral("--sponsorblock-api")};
        // Everything is switched on here and none of the listed options may come out, because
        // youtube-dl does not know them and would stop at an unknown option.
        QTest::newRow("youtube-dl gets none") << true << true << "http://127.0.0.1:9/" << 2 << QStringList()
                                              << QStringList{QStringLiteral("--download-sections"),
                                                             QStringLiteral("--embed-metadata"),
                                                             QStringLiteral("--sponsorblock-api")};
    }
    void engineOptions()
    {
        QFETCH(bool, youtubeDl);
        QFETCH(bool, exact);
        QFETCH(QString, sponsorUrl);
        QFETCH(int, sponsor);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TSettings s;
        s.UseYoutubeDl = youtubeDl;
        s.ExactCuts = exact;
        s.WriteMetadata = true;
        s.Services.SponsorBlockUrl = sponsorUrl;
        s.SponsorSegments = sponsor;
        // The list holds a blank after a comma and an entry that looks like an option. What may
        // reach the engine is "sponsor,selfpromo": the blank is trimmed and "--exec" is dropped.
        s.SponsorCategories = QStringLiteral("sponsor, selfpromo,--exec");
        TMediaStep step;
        step.Range = TTimeRange{1, 4};
        step.Metadata = true;
        QStringList args;
        // AppendMediaOptions hands out the options twice, as the argument list it extends and as
        // the text it returns. Options that must be present are looked for in both, so the two
        // cannot drift apart.
        const QString text = AppendMediaOptions(s, step, args);
        for (const QString &o : present) {
            QVERIFY2(args.contains(o), qPrintable(args.join(QLatin1Char(' '))));
            QVERIFY(text.contains(o));
        }
        for (const QString &o : absent)
            QVERIFY2(!args.contains(o), qPrintable(args.join(QLatin1Char(' '))));
        // The value is compared only where the option exists, since the youtube-dl row has none.
        // The range of 1 to 4 seconds becomes "*1-4", as in engineSection.
        if (args.contains(QStringLiteral("--download-sections")))
            QCOMPARE(ValueOf(args, QStringLiteral("--download-sections")), QStringLiteral("*1-4"));
        // Only the engine's category names pass; nothing becomes an option of its own.
        if (args.contains(QStringLiteral("--sponsorblock-mark")))
            QCOMPARE(ValueOf(args, QStringLiteral("--sponsorblock-mark")), QStringLiteral("sponsor,selfpromo"));
    }

    void generatorTakesTheChosenAudioAndRange()
    {
        TSettings s;
        s.OutputFolderPath = QStringLiteral("/tmp/out");
        s.WriteMetadata = true;
        TCommandLineGenerator generator(s, TEngineFacts(), QStringLiteral("/tmp/mvd"), DoNotConvertTemplate(), {});
        TCommandLineParameters p;
        p.Url = QStringLiteral("http://127.0.0.1/video.mpd");
        p.FormatCode = QStringLiteral("video-240p");
        // The format's own audio is English while German is chosen below, so a generator that
        // ignored the choice would be noticed.
        p.SourceFormat = VideoOnly(p.FormatCode, QStringLiteral("audio-en"));
        p.Title = QStringLiteral("Clip");
        p.Range = TTimeRange{1, 4};
        p.AudioTracks = AudioLanguages::TracksOf(Formats({Audio("audio-en", "en", 96), Audio("audio-de", "de", 96)}));
        p.AudioLanguage = QStringLiteral("de");
        p.Fields = {{QStringLiteral("title"), QStringLiteral("Clip")}, {QStringLiteral("uploader"), QStringLiteral("Me")}};
        TCommandLine cl;
        QString error;
        QVERIFY2(generator.GenerateCommandLine(p, cl, error), qPrintable(error));
        // The first step is the engine's fetch, and the last one joins the streams because no
        // conversion is asked for.
        const TCommandLineItem fetch = cl.Item(0);
        // The comma makes the engine save the two streams as separate files instead of merging
        // them, which leaves the joining to the later step. The code must be that of the German
        // track and not the format's "audio-en".
        QVERIFY2(fetch.Args.contains(QStringLiteral("audio-de,video-240p")), qPrintable(fetch.Args.join(QLatin1Char(' '))));
        QCOMPARE(ValueOf(fetch.Args, QStringLiteral("--download-sections")), QStringLiteral("*1-4"));
        // Streams named by code get their metadata from the mux.
        QVERIFY(!fetch.Args.contains(QStringLiteral("--embed-metadata")));
        // The last step writes the tags: the title field becomes "title" and the uploader becomes
        // "artist".
        const TCommandLineItem mux = cl.Item(cl.Count() - 1);
        QVERIFY2(mux.Args.contains(QStringLiteral("title=Clip")) && mux.Args.contains(QStringLiteral("artist=Me")),
                 qPrintable(mux.Args.join(QLatin1Char(' '))));
        // The joining step must read the file of the chosen audio. Its full path is not known
        // here, so it is found among the temporary files by the ending that carries the format
        // code.
        QVERIFY(mux.Args.contains(TempFileName(cl, QStringLiteral(".faudio-de"))));

        // The default language keeps the format's own audio.
        p.AudioLanguage = QStringLiteral("en");
        // A fresh command line keeps the steps of the first run out of this one. The generator and
        // the other parameters are reused, so the language is all that differs.
        TCommandLine second;
        QVERIFY(generator.GenerateCommandLine(p, second, error));
        QVERIFY(second.Item(0).Args.contains(QStringLiteral("audio-en,video-240p")));
    }

    // The "cover" column tells whether a picture is expected in the file. It depends on the
    // address as well as on the metadata setting; the tags depend on the setting alone.
    void convertedFileGetsTagsAndCover_data()
    {
        QTest::addColumn<QString>("thumbnail");
        QTest::addColumn<bool>("writeMetadata");
        QTest::addColumn<bool>("cover");
        // The part after the question mark belongs to the address and must not stop it from being
        // taken as a picture.
        QTest::newRow("web picture") << "https://img.example/a.jpg?sig=1" << true << true;
        // A usable picture address is not enough: the setting switches off the tags and the cover
        // together.
        QTest::newRow("setting off") << "https://img.example/a.jpg" << false << false;
        // A refused picture address costs only the cover, and the tags are still written. A file
        // address would otherwise copy a local file's content into the result.
        QTest::newRow("local file") << "file:///etc/passwd" << true << false;
        // FFmpeg reads "concat:" as a protocol that strings several inputs together, so this text
        // is no plain web address although it contains two.
        QTest::newRow("other input kind") << "concat:http://a|http://b" << true << false;
        // Placed among the arguments, this text would be read as an option and not as an address.
        QTest::newRow("option") << "-i" << true << false;
        QTest::newRow("no picture") << "" << true << false;
    }
    void convertedFileGetsTagsAndCover()
    {
        QFETCH(QString, thumbnail);
        QFETCH(bool, writeMetadata);
        QFETCH(bool, cover);
        TSettings s;
        s.OutputFolderPath = QStringLiteral("/tmp/out");
        s.WriteMetadata = writeMetadata;
        // %INPUT% and %OUTPUT% are filled in by the generator. The codec name libmp3lame is also
        // what the test uses to find the converting step later.
        const TEncodingTemplate mp3{8, 1, QStringLiteral("Audio only: MP3"),
                                    QStringLiteral("-y -hide_banner -i %INPUT% -vn -sn -c:a libmp3lame -q:a 2 %OUTPUT%"),
                                    QStringLiteral(".mp3")};
        TCommandLineGenerator generator(s, TEngineFacts(), QStringLiteral("/tmp/mvd"), mp3, {});
        TCommandLineParameters p;
        p.Url = QStringLiteral("http://127.0.0.1/first.mp4");
        p.FormatCode = QStringLiteral("video-240p");
        p.SourceFormat = VideoOnly(p.FormatCode, QStringLiteral("audio-en"));
        // The title and the title field differ on purpose: "Episode" must name the file, and
        // "Video episode" must go into the tag.
        p.Title = QStringLiteral("Episode");
        p.Fields = {{QStringLiteral("title"), QStringLiteral("Video episode")},
                    {QStringLiteral("playlist_title"), QStringLiteral("Media feed")},
                    {QStringLiteral("thumbnail"), thumbnail}};
        TCommandLine cl;
        QString error;
        QVERIFY2(generator.GenerateCommandLine(p, cl, error), qPrintable(error));
        QCOMPARE(QFileInfo(cl.FinalOutputFilePath()).fileName(), QStringLiteral("Episode.mp3"));
        // The position of the converting step is not fixed, so it is searched for; -1 means that
        // there was none. The steps after it are then addressed relative to it.
        int convert = -1;
        for (int i = 0; i < cl.Count(); ++i)
            if (cl.Item(i).Args.contains(QStringLiteral("libmp3lame")))
                convert = i;
        QVERIFY(convert >= 0);
        const QStringList args = cl.Item(convert).Args;
        // The tags come before the output, which stays the last argument.
        QCOMPARE(args.contains(QStringLiteral("title=Video episode")), writeMetadata);
        // The playlist's title is what ends up as the album.
        QCOMPARE(args.contains(QStringLiteral("album=Media feed")), writeMetadata);
        QVERIFY(args.last().endsWith(QStringLiteral(".mp3")));
        // With a cover exactly three steps follow the conversion: fetch, prepare and embed. If the
        // conversion were item 1 of 5, 5 - 1 - 1 gives 3. Without a cover the conversion has to be
        // the last step.
        QCOMPARE(cl.Count() - 1 - convert, cover ? 3 : 0);
        // Without a cover the converted file is the finished one, and the checks below would reach
        // past the last step.
        if (!cover) {
            QCOMPARE(cl.FinalTempFilePath(), args.last());
            return;
        }
        const TCommandLineItem fetch = cl.Item(convert + 1);
        const TCommandLineItem prepare = cl.Item(convert + 2);
        const TCommandLineItem embed = cl.Item(convert + 3);
        // The program fetches the address itself, under its own caps; FFmpeg reads only
        // the local file it made.
        QCOMPARE(fetch.Backend, bkfetch);
        // The fetch step takes two arguments, the address first and the file to write last. The
        // next step's input is compared with that last one.
        QCOMPARE(fetch.Args.size(), 2);
        QCOMPARE(fetch.Args.first(), thumbnail);
        // All three steps may fail without failing the download. That works only together with the
        // fallback result checked below.
        QVERIFY(fetch.Optional && prepare.Optional && embed.Optional);
        QCOMPARE(prepare.Backend, bkffmpeg);
        QCOMPARE(ValueOf(prepare.Args, QStringLiteral("-i")), fetch.Args.last());
        QCOMPARE(ValueOf(prepare.Args, QStringLiteral("-protocol_whitelist")), QStringLiteral("file"));
        // FFmpeg applies an option to the input that comes after it, so a whitelist behind "-i"
        // would not limit this input.
        QVERIFY(prepare.Args.indexOf(QStringLiteral("-protocol_whitelist")) < prepare.Args.indexOf(QStringLiteral("-i")));
        // Without the cover the converted file is the result.
        QCOMPARE(embed.FallbackResult, args.last());
        // The chain is closed by file names: embed must read what prepare wrote, which in turn was
        // made from the fetched file.
        QVERIFY(embed.Args.contains(prepare.Args.last()));
        // attached_pic marks the picture as cover art; without it players would see an ordinary
        // video stream.
        QCOMPARE(ValueOf(embed.Args, QStringLiteral("-disposition:v:0")), QStringLiteral("attached_pic"));
        QCOMPARE(cl.FinalTempFilePath(), embed.Args.last());
    }

    // A site's text of any length becomes arguments no longer than the system takes (128 KiB
    // each): the title, uploader and playlist's name at most 1,000 characters, the
    // description at most 2,000 where the program tags the file, and the engine told to cut
    // what it tags itself (after the program's own replacements). No character is cut in half.
    void longWordsAreCutWhereverTheyBecomeArguments_data()
    {
        // The chain decides who writes the tags: the engine for a single stream, the joining step
        // for two streams, or FFmpeg while converting. The limits have to hold on all three ways.
        QTest::addColumn<QString>("chain");
        QTest::newRow("one stream, the engine tags") << "engine";
        QTest::newRow("streams joined, the mux tags") << "mux";
        QTest::newRow("converted, FFmpeg tags") << "convert";
    }
    void longWordsAreCutWhereverTheyBecomeArguments()
    {
        QFETCH(QString, chain);
        // A character outside the BMP across the 1,000th place.
        const QString title =
            QString(999, QLatin1Char('t')) + QString::fromUtf8("\xF0\x9F\x8E\xAC") + QString(200000, QLatin1Char('x'));
        // This letter takes two bytes in UTF-8, so 200,000 of them are 400,000 bytes, well above
        // the limit of 128 KiB for one argument.
        const QString others = QString(200000, QChar(0x00FC));
        TSettings s;
        s.OutputFolderPath = QStringLiteral("/tmp/out");
        s.WriteMetadata = true;
        const TEncodingTemplate mp3{8, 1, QStringLiteral("Audio only: MP3"),
                                    QStringLiteral("-y -hide_banner -i %INPUT% -vn -sn -c:a libmp3lame -q:a 2 %OUTPUT%"),
                                    QStringLiteral(".mp3")};
        TCommandLineGenerator generator(s, TEngineFacts(), QStringLiteral("/tmp/mvd"),
                                        chain == QLatin1String("convert") ? mp3 : DoNotConvertTemplate(), {});
        TCommandLineParameters p;
        p.Url = QStringLiteral("http://127.0.0.1/first.mp4");
        // The format follows from the chain. With "engine" one stream has picture and sound, so no
        // later step is needed for joining; the other two start from separate streams.
        p.FormatCode = chain == QLatin1String("engine") ? QStringLiteral("18") : QStringLiteral("video-240p");
        p.SourceFormat = chain == QLatin1String("engine") ? VideoWithAudio(p.FormatCode)
                                                          : VideoOnly(p.FormatCode, QStringLiteral("audio-en"));
        p.Title = title;
        p.Fields = {{QStringLiteral("title"), title},
                    {QStringLiteral("uploader"), others},
                    {QStringLiteral("playlist_title"), others},
                    {QStringLiteral("playlist_index"), QStringLiteral("3")},
                    {QStringLiteral("description"), others}};
        TCommandLine cl;
        QString error;
        QVERIFY2(generator.GenerateCommandLine(p, cl, error), qPrintable(error));
        // The character after the 999 letters takes two UTF-16 units, places 1,000 and 1,001. A
        // cut at 1,000 would keep only its first half, so the cut has to step back to 999.
        const QString cutTitle = title.left(999);
        // Guards the loop: if no step carried any tags, the checks on their values would be
        // skipped and the test would pass without having tested them.
        bool tagged = false;
        for (int i = 0; i < cl.Count(); ++i) {
            const QStringList args = cl.Item(i).Args;
            for (const QString &a : args) {
                // The longest tag the program writes is the description: 2,000 letters of two
                // bytes are 4,000, plus 8 for "comment=", which is 4,008 and below the 8,192
                // allowed here.
                QVERIFY2(a.toUtf8().size() < 8 * 1024, qPrintable(a.left(80)));
                // A high surrogate at the end is the first half of a split character. The empty
                // check has to come first, because back() must not be called on an empty string.
                QVERIFY(a.isEmpty() || !a.back().isHighSurrogate());
            }
            if (args.contains(QStringLiteral("--embed-metadata"))) {
                tagged = true;
                // A replacement takes three arguments in a row: the fields, the pattern and the
                // new text. This pattern matches the whole title, line breaks included, so the
                // argument after it is the complete new title.
                const qsizetype replace = args.indexOf(QStringLiteral("(?s)^.*$"));
                QVERIFY(replace > 0);
                QCOMPARE(args.at(replace + 1), cutTitle);
                // The engine cuts its own tags, the album it made of the playlist's name too.
                const qsizetype names = args.indexOf(QStringLiteral("(?s)^(.{1000}).+$"));
                // The pattern needs at least 1,001 characters to match, so a text of exactly 1,000
                // stays untouched. The group in the replacement keeps the first 1,000. The
                // argument before it is the comma-separated list of fields, where the album must
                // be included.
                QVERIFY2(names > 0 && args.at(names - 1).split(QLatin1Char(',')).contains(QStringLiteral("album"))
                             && args.at(names + 1) == QStringLiteral("\\1"),
                         qPrintable(args.join(QLatin1Char(' '))));
                // The engine works through these options in order. The album exists only once it
                // has been taken from the playlist's name, so cutting earlier would miss it.
                QVERIFY(names > args.indexOf(QStringLiteral("playlist_title:%(album)s")));
                QVERIFY(names > replace);
                // Here the engine cuts the description at 16,000 characters. At four bytes each,
                // the most UTF-8 needs, that is 64,000 bytes and still below 128 KiB.
                const qsizetype description = args.indexOf(QStringLiteral("(?s)^(.{16000}).+$"));
                QVERIFY(description > 0);
                QCOMPARE(args.at(description - 1), QStringLiteral("description"));
            }
            // The other two chains are covered here, where FFmpeg gets the values ready cut. The
            // limit counts the value alone; the key and its equals sign come on top.
            if (args.contains(QStringLiteral("-metadata"))) {
                tagged = true;
                QVERIFY(args.contains(QStringLiteral("title=") + cutTitle));
                QVERIFY(args.contains(QStringLiteral("artist=") + others.left(1000)));
                QVERIFY(args.contains(QStringLiteral("album=") + others.left(1000)));
                QVERIFY(args.contains(QStringLiteral("comment=") + others.left(2000)));
            }
        }
        QVERIFY(tagged);
        // The long title also names the output file, where a different limit applies: 255 bytes
        // for the name, extension included.
        QVERIFY(QFileInfo(cl.FinalOutputFilePath()).fileName().toUtf8().size() <= 255);
    }

    // Three languages are asked for in each row. The setting decides where they go: 0 puts them
    // into the video, 1 into the video and beside it, 2 only beside it. So "beside" is either none
    // or all three.
    void severalSubtitleLanguages_data()
    {
        QTest::addColumn<int>("subtitleFile");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<int>("beside");
        QTest::newRow("embedded") << 0 << true << 0;
        QTest::newRow("embedded and beside") << 1 << true << 3;
        QTest::newRow("beside only") << 2 << false << 3;
    }
    void severalSubtitleLanguages()
    {
        QFETCH(int, subtitleFile);
        QFETCH(bool, embedded);
        QFETCH(int, beside);
        TSettings s;
        s.OutputFolderPath = QStringLiteral("/tmp/out");
        s.SubtitleFile = subtitleFile;
        TCommandLineGenerator generator(s, TEngineFacts(), QStringLiteral("/tmp/mvd"), DoNotConvertTemplate(), {});
        TCommandLineParameters p;
        p.Url = QStringLiteral("http://127.0.0.1/video.mpd");
        p.FormatCode = QStringLiteral("video-240p");
        p.SourceFormat = VideoOnly(p.FormatCode, QStringLiteral("audio-en"));
        p.Title = QStringLiteral("Clip");
        p.SubtitleCode = QStringLiteral("en");
        TSubtitleItem german{QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("vtt")};
        // The last value marks this track as automatic. Having it next to the human German one
        // forces the fetch to ask for both kinds.
        TSubtitleItem french{QStringLiteral("fr"), QStringLiteral("French (automatic)"), QStringLiteral("vtt"), true};
        p.MoreSubtitles = {german, french};
        TCommandLine cl;
        QString error;
        QVERIFY2(generator.GenerateCommandLine(p, cl, error), qPrintable(error));
        // One engine run fetches every language, human tracks and automatic captions.
        const QStringList fetch = cl.Item(0).Args;
        // The row's subtitle leads and the further ones follow in their given order; the track
        // numbers checked below depend on the same order.
        QCOMPARE(ValueOf(fetch, QStringLiteral("--sub-lang")), QStringLiteral("en,de,fr"));
        QVERIFY(fetch.contains(QStringLiteral("--write-sub")) && fetch.contains(QStringLiteral("--write-auto-subs")));
        QCOMPARE(cl.SideFiles().size(), beside);
        // The step is found by its description, since its position differs between the chains. It
        // must be missing when the subtitles only go beside the video.
        int adding = -1;
        for (int i = 0; i < cl.Count(); ++i)
            if (cl.Item(i).InfoStr.startsWith(QLatin1String("Adding subtitles")))
                adding = i;
        QCOMPARE(adding >= 0, embedded);
        if (!embedded)
            return;
        const TCommandLineItem step = cl.Item(adding);
        QVERIFY(step.Optional);
        // The fallback is the output of the step before, so if adding the further subtitles fails,
        // the video made up to then is the result.
        QCOMPARE(step.FallbackResult, cl.Item(adding - 1).Args.last());
        QCOMPARE(cl.FinalTempFilePath(), step.Args.last());
        // The row's subtitle again, then the others, in that order with their languages.
        QCOMPARE(ValueOf(step.Args, QStringLiteral("-metadata:s:s:0")), QStringLiteral("language=eng"));
        // The tags carry three-letter codes, so "de" is written as "deu" and "fr" as "fra".
        QCOMPARE(ValueOf(step.Args, QStringLiteral("-metadata:s:s:1")), QStringLiteral("language=deu"));
        QCOMPARE(ValueOf(step.Args, QStringLiteral("-metadata:s:s:2")), QStringLiteral("language=fra"));
        // WebVTT cannot be copied into MP4 as it is; mov_text is the subtitle format FFmpeg writes
        // there.
        QCOMPARE(ValueOf(step.Args, QStringLiteral("-c:s")), QStringLiteral("mov_text"));
        // Four inputs: the video first, as number 0, then one file for each of the three languages
        // as numbers 1 to 3.
        QCOMPARE(step.Args.count(QStringLiteral("-i")), 4);
        QVERIFY(step.Args.contains(cl.Item(1).SubtitleFilePath));

        // A failed row subtitle takes its input out; the step then cannot run, so it
        // never tags the wrong tracks.
        cl.DropSubtitle(cl.Item(1).SubtitleFilePath, cl.Item(1).TempSubtitleFilePath, 0);
        // The arguments are read again from the command line, because "step" is a copy taken
        // before the subtitle was dropped.
        const QStringList dropped = cl.Item(adding).Args;
        QCOMPARE(dropped.count(QStringLiteral("-i")), 3);
        // The inputs now run from 0 to 2 while the arguments still refer to 3. FFmpeg refuses a
        // stream map to an input that does not exist, so the step fails as a whole, and being
        // optional it yields to its fallback.
        QVERIFY(dropped.contains(QStringLiteral("3")));
    }

    // In the "learns" column the formats are chosen by a selector within the download run itself.
    // Start and end are seconds, with -1 for an open side, so -1 twice is the whole video.
    void partCutsEverySubtitleItFetches_data()
    {
        QTest::addColumn<bool>("youtubeDl");
        QTest::addColumn<bool>("learns");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("cut");
        QTest::newRow("part, one run") << false << false << 1LL << 4LL << true;
        QTest::newRow("part, the run learns the video") << false << true << 1LL << -1LL << true;
        QTest::newRow("whole video") << false << false << -1LL << -1LL << false;
        // youtube-dl is never asked for a part: its subtitle fits the whole video it fetched.
        QTest::newRow("youtube-dl") << true << false << 1LL << 4LL << false;
    }
    void partCutsEverySubtitleItFetches()
    {
        QFETCH(bool, youtubeDl);
        QFETCH(bool, learns);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(bool, cut);
        const TTimeRange range{start, end};
        TSettings s;
        s.OutputFolderPath = QStringLiteral("/tmp/out");
        s.UseYoutubeDl = youtubeDl;
        // With 1 the subtitles go into the video and beside it, so both kinds of reader appear in
        // the chain and are collected below.
        s.SubtitleFile = 1;
        TCommandLineGenerator generator(s, TEngineFacts(), QStringLiteral("/tmp/mvd"), DoNotConvertTemplate(), {});
        TCommandLineParameters p;
        p.Url = QStringLiteral("http://127.0.0.1/video.mpd");
        p.FormatCode = QStringLiteral("video-240p");
        p.SourceFormat = VideoOnly(p.FormatCode, QStringLiteral("audio-en"));
        p.Title = QStringLiteral("Clip");
        p.SubtitleCode = QStringLiteral("en");
        p.Range = range;
        // A run that learns the video has just the row's subtitle here, while the other rows add
        // German. That is why one file is expected to be cut in the first case and two in the
        // second.
        if (learns)
            p.FormatSelector = QStringLiteral("video-240p+audio-en");
        else
            p.MoreSubtitles = {TSubtitleItem{QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("vtt")}};
        TCommandLine cl;
        QString error;
        QVERIFY2(generator.GenerateCommandLine(p, cl, error), qPrintable(error));
        if (!cut) {
            // Either is enough for nothing to be cut: no range for the subtitles, or no files
            // listed for cutting.
            QVERIFY(cl.SubtitleRange().IsWhole() || cl.SubtitlesToCut().isEmpty());
            return;
        }
        QCOMPARE(cl.SubtitleRange(), range);
        // Exactly the WebVTT files the later steps read: the fetched subtitle, each further
        // language the mux adds and each one that goes beside the video.
        QStringList read;
        // Rebuilds the expected list from the steps themselves. A step added later that reads a
        // WebVTT file with FFmpeg is thus held to the rule too: left uncut, its lines would appear
        // at the times of the whole video.
        for (const TCommandLineItem &item : cl.CommandLineItems()) {
            if (!item.TempSubtitleFilePath.isEmpty())
                read << item.TempSubtitleFilePath;
            for (const QString &a : item.Args)
                if (item.Backend == bkffmpeg && a.endsWith(QLatin1String(".vtt")))
                    read << a;
        }
        // Files that go beside the video are converted from a WebVTT file, which may not appear in
        // any FFmpeg step, so they are collected separately.
        for (const TCommandLine::TSideFile &side : cl.SideFiles())
            read << side.VttPath;
        // One file can be embedded and also go beside the video, so it may be collected twice. The
        // other list is not reduced, so a file listed twice for cutting, which would shift its
        // times twice, fails the comparison.
        read.removeDuplicates();
        QStringList toCut = cl.SubtitlesToCut();
        read.sort();
        toCut.sort();
        QCOMPARE(toCut, read);
        // Checks the number as well, since two lists that are both empty would also be equal.
        QCOMPARE(toCut.size(), learns ? 1 : 2);
    }

    void chapterFilesAreWhereTheChainLooks_data()
    {
        QTest::addColumn<bool>("learns");
        QTest::newRow("video learned before") << false;
        QTest::newRow("the run learns the video") << true;
    }
    void chapterFilesAreWhereTheChainLooks()
    {
        // The engine splits its file into the folder the chain publishes (and removes).
        QFETCH(bool, learns);
        TSettings s;
        s.OutputFolderPath = QStringLiteral("/tmp/out");
        s.SplitChapters = true;
        TCommandLineGenerator generator(s, TEngineFacts(), QStringLiteral("/tmp/mvd"), DoNotConvertTemplate(), {});
        TCommandLineParameters p;
        p.Url = QStringLiteral("http://127.0.0.1/video.mpd");
        p.FormatCode = QStringLiteral("av-180p");
        p.SourceFormat = VideoOnly(p.FormatCode, QString());
        // The helper made a picture-only format without audio; turning it into one with sound
        // gives a single stream, so the engine's own file is the one to split.
        p.SourceFormat->FileType = ftVideoWithAudio;
        p.Title = QStringLiteral("Clip");
        if (learns)
            p.FormatSelector = QStringLiteral("av-180p");
        TCommandLine cl;
        QString error;
        QVERIFY2(generator.GenerateCommandLine(p, cl, error), qPrintable(error));
        // The engine may be given more than one "-o", and ValueOf returns the first. Cutting the
        // list at "--split-chapters" makes it find the one that belongs to the chapters.
        const QString output = ValueOf(cl.Item(0).Args.mid(cl.Item(0).Args.indexOf(QStringLiteral("--split-chapters"))),
                                       QStringLiteral("-o"));
        QVERIFY2(output.startsWith(QLatin1String("chapter:")), qPrintable(cl.Item(0).Args.join(QLatin1Char(' '))));
        // An empty folder would reduce the check below to "chapter:/", so it is ruled out first.
        QVERIFY(!cl.ChapterFolder().isEmpty());
        // The slash after the folder matters: without it, a sibling folder whose name merely
        // begins the same would pass.
        QVERIFY2(output.startsWith(QStringLiteral("chapter:") + cl.ChapterFolder() + QLatin1Char('/')), qPrintable(output));
    }

private:
    // Finds a temporary file by its ending and gives "" when there is none. It stands outside the
    // slots section, so Qt Test does not run it as a test.
    static QString TempFileName(const TCommandLine &cl, const QString &suffix)
    {
        for (const QString &path : cl.TempFilesToDelete())
            if (path.endsWith(suffix))
                return path;
        return QString();
    }
};

MVD_TEST_MAIN(TestMediaChoices)
#include "test_media_choices.moc"
