// The headless program's media choices with the real engine and FFmpeg on 127.0.0.1: a part
// of a video, the audio language, metadata, chapters and subtitles beside the video.
#include "HistoryReset.h"
#include "DashFixture.h"
#include "LocalMedia.h"
#include "SiteFixture.h"
#include "TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

// Runs the command-line program against local servers and judges it by its exit code, its output,
// the files it leaves in a temporary folder and what ffprobe and FFmpeg read out of them. A case
// takes a link from the site fixture shared by the class or from a DASH fixture of its own, hands
// it to RunCli() and then examines the folder with FilesIn() and Probe(). The program is a
// separate process that takes its settings from a file, so a case that needs others must write
// them before the run. init() puts settings and history back before the next run, but routes added
// to the shared site stay.
struct CliResult
{
    // -1 marks a run that crashed or was killed, which keeps it apart from the codes 0, 1 and 2
    // the cases expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the program ends. The child inherits the test's environment, so both sides find the
// same data folder, and with it the settings file that WriteSettings() makes.
CliResult RunCli(const QStringList &args, int timeoutMs = 180000)
{
    QProcess p;
    p.start(AppDir() + QStringLiteral("/morvane"), args);
    CliResult r;
    // The default limit is three minutes. After kill() the second wait is needed so that the end
    // of the process is recorded before exitStatus() is read; a killed run then counts as a crash.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // The two streams stay apart because cases look for refusals in err alone.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Gives failed checks something to show. out and err go into one arg() call, which fills %2 and %3
// at once: a "%3" that happens to stand in the program's output is then not taken for a
// placeholder, as it would be with two calls in a row.
QString Said(const CliResult &r)
{
    return QStringLiteral("exit %1\n%2\n%3").arg(r.exitCode).arg(r.out, r.err);
}

// Replaces the whole file, so body must hold each setting the run needs. A failed QVERIFY in here
// marks the test as failed but returns from this function only; the caller goes on.
void WriteSettings(const QString &body)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                        + QStringLiteral("/MorvaneVideoDownloader");
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/settings.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(body.toUtf8());
}

// Ends inside [General] with a line break, so cases can add a key by plain joining, as in
// kSettings + "SplitChapters=1\n".
const QString kSettings = QStringLiteral("[General]\nOverwrite=1\nUseOnlineCache=0\n");

// What ffprobe says of a file as a JSON document (format, streams, chapters).
QJsonObject Probe(const QString &file)
{
    const QByteArray out = RunCaptured(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                        QStringLiteral("json"), QStringLiteral("-show_format"),
                                        QStringLiteral("-show_streams"), QStringLiteral("-show_chapters"), file});
    // Anything before the first brace is skipped. If no JSON comes back, the result is an empty
    // object, whose lookups give empty lists and strings, so a case fails at its comparison and
    // not with a crash.
    return QJsonDocument::fromJson(out.mid(out.indexOf('{'))).object();
}

// Sorted, so that comparisons do not depend on the order of the streams, while repeats stay and
// can be counted. ffprobe reports an embedded cover picture as a "video" stream too, which several
// cases make use of.
QStringList StreamKinds(const QJsonObject &probe)
{
    QStringList kinds;
    for (const QJsonValue &s : probe.value(QStringLiteral("streams")).toArray())
        kinds << s.toObject().value(QStringLiteral("codec_type")).toString();
    kinds.sort();
    return kinds;
}

// The key is compared without regard to case because containers spell their tags differently;
// Matroska, for one, uses capitals. No title gives an empty string.
QString TitleTag(const QJsonObject &probe)
{
    const QJsonObject tags = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it)
        if (it.key().compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return QString();
}

// The same search for a key of the caller's choice. It looks at the tags of the container as a
// whole, not at those of single streams.
QString Tag(const QJsonObject &probe, const char *key)
{
    const QJsonObject tags = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it)
        if (it.key().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return QString();
}

// Seconds of the file's video stream (WebM keeps them only as the stream's DURATION tag).
double VideoSeconds(const QJsonObject &probe)
{
    // The first video stream decides. A file without one gives 0, which lies outside the tolerance
    // of the callers' checks.
    for (const QJsonValue &v : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value(QStringLiteral("codec_type")).toString() != QLatin1String("video"))
            continue;
        if (s.contains(QStringLiteral("duration")))
            return s.value(QStringLiteral("duration")).toString().toDouble();
        const QStringList hms = s.value(QStringLiteral("tags")).toObject().value(QStringLiteral("DURATION")).toString().split(QLatin1Char(':'));
        // "00:01:02.500" gives 0 * 3600 + 1 * 60 + 2.5 = 62.5. A missing tag splits into a single
        // part and gives 0.
        return hms.size() == 3 ? hms.at(0).toDouble() * 3600 + hms.at(1).toDouble() * 60 + hms.at(2).toDouble() : 0;
    }
    return 0;
}

// Names without their path, sorted, and no subfolders: a folder of chapter parts does not add to
// the count. A folder that does not exist gives an empty list.
QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// One entry for each recorded request, so a path that was fetched twice appears twice.
QStringList RequestedPaths(LocalHttpServer &server)
{
    QStringList paths;
    for (const RecordedRequest &r : server.Requests())
        paths << r.Path();
    return paths;
}

// A track whose cues lie before, across the start of, inside, across the end of and after
// the part 0:01-0:04 of a six-second video.
QByteArray TrackAroundThePart(const QString &lang)
{
    // The single arg() call fills every %1, so each cue names its language and a mixed-up track is
    // noticed. The outer cues keep clear of the cut, ending at 0.6 s and starting at 4.6 s, so
    // they turn up as extra cues only if the cut is badly off or was not made.
    return QStringLiteral("WEBVTT\n\n"
                          "00:00.000 --> 00:00.600\nbefore (%1)\n\n"
                          "00:00.700 --> 00:01.500\nacross the start (%1)\n\n"
                          "00:02.500 --> 00:03.000\nat two and a half (%1)\n\n"
                          "00:03.500 --> 00:04.500\nacross the end (%1)\n\n"
                          "00:04.600 --> 00:05.500\nafter (%1)\n")
        .arg(lang)
        .toUtf8();
}

// The same cues as they belong to the part: timed from its start, clipped to it.
QStringList CuesOfThePart(const QString &lang)
{
    // One second is taken off and the rest clipped to 0-3 s: 0.7-1.5 becomes 0-0.5, 2.5-3.0
    // becomes 1.5-2.0 and 3.5-4.5 becomes 2.5-3.0. The other two cues vanish. The strings have the
    // form SrtCues() returns, so the lists can be compared directly.
    return {QStringLiteral("00:00:00,000 --> 00:00:00,500 across the start (%1)").arg(lang),
            QStringLiteral("00:00:01,500 --> 00:00:02,000 at two and a half (%1)").arg(lang),
            QStringLiteral("00:00:02,500 --> 00:00:03,000 across the end (%1)").arg(lang)};
}

// "start --> end text" of every cue with text in SubRip text.
QStringList SrtCues(const QByteArray &srt)
{
    QStringList cues;
    QString text = QString::fromUtf8(srt);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Must come before the split: with Windows line ends there is no "\n\n" between two cues, and
    // the whole text would be one block.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString &block : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        const QStringList lines = block.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A block is a number, the times and then the text; with fewer than three lines there is
        // no text and the cue is dropped. The number is left out, and text lines are joined by a
        // slash: "x" and "y" under one time become "x/y".
        if (lines.size() >= 3)
            cues << lines.at(1) + QLatin1Char(' ') + lines.mid(2).join(QLatin1Char('/'));
    }
    return cues;
}

// The file's subtitle stream (0, 1, ...) as FFmpeg reads it out of the file, as SubRip, at
// the times the file gives (not moved to where the file's earliest stream starts).
QStringList EmbeddedCues(const QString &file, int stream)
{
    int code = -1;
    // Without -copyts FFmpeg would move the times to start at zero, and cues stored with a common
    // offset could still look right.
    const QByteArray srt = RunCaptured(QStringLiteral("ffmpeg"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-copyts"),
                                        QStringLiteral("-i"), file,
                                        QStringLiteral("-map"), QStringLiteral("0:s:%1").arg(stream), QStringLiteral("-f"),
                                        QStringLiteral("srt"), QStringLiteral("-")},
                                       &code);
    // On failure the tool's own message becomes the single entry, so the caller's comparison fails
    // and shows the reason.
    return code == 0 ? SrtCues(srt) : QStringList{QStringLiteral("ffmpeg failed: ") + QString::fromUtf8(srt)};
}

// Where ffprobe finds the subtitle stream's packets in the file: "start-end" in seconds.
QStringList EmbeddedPacketTimes(const QString &file, int stream)
{
    // Reads the packet times straight from the container, a second view of the same cues that
    // involves no conversion to SubRip.
    const QByteArray out = RunCaptured(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("s:%1").arg(stream), QStringLiteral("-show_entries"),
                                        QStringLiteral("packet=pts_time,duration_time,size"), QStringLiteral("-of"),
                                        QStringLiteral("json"), file});
    QStringList times;
    for (const QJsonValue &v : QJsonDocument::fromJson(out.mid(out.indexOf('{'))).object().value(QStringLiteral("packets")).toArray()) {
        const QJsonObject p = v.toObject();
        // The values arrive as strings, and an absent one counts as 0. A packet at 1.5 s that
        // lasts 0.5 s becomes "1.50-2.00"; two decimals hide the small rounding of the container's
        // time base.
        const double start = p.value(QStringLiteral("pts_time")).toString().toDouble();
        const double length = p.value(QStringLiteral("duration_time")).toString().toDouble();
        // MP4 fills the gaps between cues with empty samples (two bytes: no text).
        if (p.value(QStringLiteral("size")).toString().toInt() > 2)
            times << QStringLiteral("%1-%2").arg(start, 0, 'f', 2).arg(start + length, 0, 'f', 2);
    }
    return times;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot named before it, which Qt Test then
// runs once per row. A DASH fixture that is not ready skips the row and does not fail it.
class TestMediaE2e : public QObject
{
    Q_OBJECT
private:
    // Used by the cases without a null check. That holds because Qt Test does not run them when
    // initTestCase() skips or fails.
    std::unique_ptr<SiteFixture> FSite;

private Q_SLOTS:
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        // A skip in here leaves out the whole class, so this is the place for what the cases have
        // in common.
        if (!QFile::exists(AppDir() + QStringLiteral("/morvane")))
            QSKIP("the headless program was not built");
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        FSite = std::make_unique<SiteFixture>();
        if (!FSite->IsReady())
            QSKIP(qPrintable(FSite->ErrorMsg()));
    }

    // Qt Test calls this before each row of a table as well, so settings written by one row do not
    // reach the next.
    void init()
    {
        WriteSettings(kSettings);
        // Cases fetch the same videos again; each starts with no download history.
        mvdtest::ForgetDownloadHistory();
    }

    void rangeGivesThatPart_data()
    {
        QTest::addColumn<bool>("dash");
        QTest::newRow("DASH video") << true;
        QTest::newRow("plain MP4") << false;
    }
    void rangeGivesThatPart()
    {
        QFETCH(bool, dash);
        DashFixtureOptions options;
        options.SiteStyle = true;
        options.Seconds = 6;
        options.SubtitleLangs = {};
        // Declared outside the if, because the fixture's server has to live until the download
        // below is done.
        std::unique_ptr<DashFixture> site;
        QString link = FSite->Url(QStringLiteral("/six.mp4"));
        if (dash) {
            site = std::make_unique<DashFixture>(options);
            if (!site->IsReady())
                QSKIP(qPrintable(site->ErrorMsg()));
            // The DASH row swaps the link for the manifest; the rest of the case is the same for
            // both.
            link = site->ManifestUrl();
        }
        QTemporaryDir out;
        const CliResult r = RunCli({QStringLiteral("download"), link, QStringLiteral("--range"), QStringLiteral("0:01-0:04"),
                                    QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        const QStringList files = FilesIn(out.path());
        QCOMPARE(files.size(), 1);
        const QJsonObject probe = Probe(out.filePath(files.first()));
        const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
        // 0:01-0:04 is three seconds, and 2.5 to 3.5 pass, since a cut falls on whole frames. The
        // uncut six seconds would fail.
        QVERIFY2(qAbs(seconds - 3.0) <= 0.5, qPrintable(QStringLiteral("%1 s").arg(seconds)));
        // Both kinds are asked for because a cut that loses one stream could still have the right
        // length.
        QVERIFY2(StreamKinds(probe).contains(QStringLiteral("video")) && StreamKinds(probe).contains(QStringLiteral("audio")),
                 qPrintable(StreamKinds(probe).join(QLatin1Char(','))));
    }

    void rangeBeyondTheVideoIsRefused()
    {
        // The page says how long the video is; a plain file does not.
        QTemporaryDir out;
        const CliResult r = RunCli({QStringLiteral("download"), FSite->Url(QStringLiteral("/chapters.html")), QStringLiteral("--range"),
                                    QStringLiteral("0:01-0:09"), QStringLiteral("--output"), out.path()});
        // A refusal is exit code 1 with the range named on stderr, and the folder must stay empty:
        // a shortened download instead of a refusal would be a failure too.
        QVERIFY2(r.exitCode == 1, qPrintable(Said(r)));
        QVERIFY2(r.err.contains(QStringLiteral("0:01-0:09")), qPrintable(r.err));
        QVERIFY(FilesIn(out.path()).isEmpty());
        // Not a range at all: a usage error before anything runs.
        const CliResult usage = RunCli({QStringLiteral("download"), FSite->Url(QStringLiteral("/six.mp4")),
                                        QStringLiteral("--range"), QStringLiteral("0:04-0:01")});
        // The end lies before the start. Code 2 marks a command line that makes no sense, as
        // opposed to code 1 for a request that is well formed but cannot be met.
        QVERIFY2(usage.exitCode == 2 && usage.err.contains(QStringLiteral("0:04-0:01")), qPrintable(Said(usage)));
    }

    void audioLanguageFetchesOnlyThatTrack_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("fetched");
        QTest::addColumn<QString>("left");
        // fetched is the track that must be requested and left the one that must not. The second
        // row gives no language and expects the English track.
        QTest::newRow("German asked for") << QStringList{QStringLiteral("--audio-language"), QStringLiteral("de")}
                                          << "/audio-de.m4a" << "/audio-en.m4a";
        QTest::newRow("default") << QStringList() << "/audio-en.m4a" << "/audio-de.m4a";
    }
    void audioLanguageFetchesOnlyThatTrack()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, fetched);
        QFETCH(QString, left);
        DashFixtureOptions options;
        options.SiteStyle = true;
        options.GermanAudio = true;
        options.SubtitleLangs = {};
        DashFixture dash(options);
        if (!dash.IsReady())
            QSKIP(qPrintable(dash.ErrorMsg()));
        QTemporaryDir out;
        // The row's options are appended last; an empty list leaves the command line as it is.
        const CliResult r = RunCli(QStringList{QStringLiteral("download"), dash.ManifestUrl(), QStringLiteral("--format"),
                                               QStringLiteral("240p MP4"), QStringLiteral("--output"), out.path()}
                                   + extra);
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        // The server's record decides here: the finished file could not show that a second track
        // had been downloaded and thrown away.
        const QStringList paths = RequestedPaths(dash.Server());
        QVERIFY2(paths.contains(fetched) && !paths.contains(left), qPrintable(paths.join(QLatin1Char(' '))));
        const QStringList files = FilesIn(out.path());
        QCOMPARE(files.size(), 1);
        // Exactly one audio and one video stream. The parentheses keep the comma inside the braces
        // from being read as a further macro argument.
        QCOMPARE(StreamKinds(Probe(out.filePath(files.first()))), (QStringList{QStringLiteral("audio"), QStringLiteral("video")}));
    }

    void unknownAudioLanguageIsRefused()
    {
        DashFixtureOptions options;
        options.SiteStyle = true;
        options.GermanAudio = true;
        options.SubtitleLangs = {};
        DashFixture dash(options);
        if (!dash.IsReady())
            QSKIP(qPrintable(dash.ErrorMsg()));
        QTemporaryDir out;
        const CliResult r = RunCli({QStringLiteral("download"), dash.ManifestUrl(), QStringLiteral("--audio-language"),
                                    QStringLiteral("fr"), QStringLiteral("--output"), out.path()});
        // The fixture's audio is English and German, so French must be refused with the language
        // quoted on stderr, and no other track may be taken in its place.
        QVERIFY2(r.exitCode == 1 && r.err.contains(QStringLiteral("\"fr\"")), qPrintable(Said(r)));
        QVERIFY(FilesIn(out.path()).isEmpty());
    }

    void feedEpisodesCarryTheirTitle()
    {
        QTemporaryDir out;
        const CliResult r = RunCli({QStringLiteral("download"), QStringLiteral("--playlist"),
                                    FSite->Url(QStringLiteral("/media-feed.xml")), QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        // Keyed by suffix, which works because the three episodes expected here have different
        // ones. A missing episode gives an empty title and fails its comparison.
        QHash<QString, QString> titles;
        for (const QString &file : FilesIn(out.path()))
            titles.insert(QFileInfo(file).suffix(), TitleTag(Probe(out.filePath(file))));
        QCOMPARE(titles.value(QStringLiteral("mp4")), QStringLiteral("Video episode"));
        QCOMPARE(titles.value(QStringLiteral("m4a")), QStringLiteral("Audio episode"));
        QCOMPARE(titles.value(QStringLiteral("mp3")), QStringLiteral("Song episode"));
    }

    void convertedEpisodeCarriesTagsAndCover_data()
    {
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<QString>("suffix");
        // The names are passed to --convert as they stand; suffix is what the finished file must
        // then have.
        QTest::newRow("MP3 from the video") << "Audio only: MP3" << "mp3";
        QTest::newRow("M4A from the video") << "Audio only: M4A" << "m4a";
        QTest::newRow("MKV") << "MKV (stream copy)" << "mkv";
    }
    void convertedEpisodeCarriesTagsAndCover()
    {
        QFETCH(QString, conversion);
        QFETCH(QString, suffix);
        QTemporaryDir out;
        // --items 1 takes the feed's first entry alone, so one file is expected, with the title
        // "Video episode".
        const CliResult r = RunCli({QStringLiteral("download"), QStringLiteral("--playlist"),
                                    FSite->Url(QStringLiteral("/media-feed.xml")), QStringLiteral("--items"),
                                    QStringLiteral("1"), QStringLiteral("--convert"), conversion,
                                    QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        const QStringList files = FilesIn(out.path());
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(files.first()).suffix(), suffix);
        const QJsonObject probe = Probe(out.filePath(files.first()));
        // The program made this file: the feed's words are still its tags...
        QCOMPARE(TitleTag(probe), QStringLiteral("Video episode"));
        QCOMPARE(Tag(probe, "album"), QStringLiteral("Media feed"));
        // ...and the feed's picture its cover, once.
        int covers = 0;
        for (const QJsonValue &s : probe.value(QStringLiteral("streams")).toArray()) {
            const QJsonObject stream = s.toObject();
            // There are two ways to recognise the cover: the attached_pic mark, or for an
            // attachment its image/jpeg MIME type. Joined by "or", a stream that has both still
            // counts once, so a total of 2 means two pictures.
            const bool picture = stream.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() == 1
                || stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("mimetype")).toString() == QLatin1String("image/jpeg");
            covers += picture ? 1 : 0;
        }
        QVERIFY2(covers == 1, qPrintable(QString::fromUtf8(QJsonDocument(probe).toJson())));
        // The MKV row is left out because it keeps the video. For the other two the whole list is
        // not compared, since the cover itself appears as a video stream.
        if (suffix != QLatin1String("mkv"))
            QCOMPARE(StreamKinds(probe).count(QStringLiteral("audio")), 1);
    }

    // A page whose picture never ends, or answers only after minutes: the download is not
    // held by it, the disk is not filled by it, and the video comes without a cover.
    void badCoverPicture_data()
    {
        QTest::addColumn<bool>("endless");
        QTest::newRow("endless") << true;
        QTest::newRow("slow") << false;
    }
    void badCoverPicture()
    {
        QFETCH(bool, endless);
        HttpResponse picture;
        picture.Headers = {{"Content-Type", "image/jpeg"}};
        picture.Body = QByteArray(64 * 1024, '\xff');
        // 120000 ms are two minutes, while the case allows 40 seconds in the end, so a run that
        // waits for the answer even once fails.
        if (endless)
            picture.Endless = true;
        else
            picture.DelayMs = 120000;
        // The server is shared and keeps its routes, so each row has names of its own; otherwise
        // the request count further down could include the other row's.
        const QString name = endless ? QStringLiteral("/endless.jpg") : QStringLiteral("/slow.jpg");
        FSite->Server().SetRoute(name, picture);
        // The page describes its video as schema.org data: contentUrl leads to a good clip and
        // thumbnailUrl to the bad picture, so the cover is the part that goes wrong.
        const QJsonObject video{{QStringLiteral("@context"), QStringLiteral("https://schema.org")},
                                {QStringLiteral("@type"), QStringLiteral("VideoObject")},
                                {QStringLiteral("name"), QStringLiteral("Covered clip")},
                                {QStringLiteral("uploadDate"), QStringLiteral("2024-05-17")},
                                {QStringLiteral("thumbnailUrl"), FSite->Url(name)},
                                {QStringLiteral("contentUrl"), FSite->Url(QStringLiteral("/clip.mp4"))}};
        HttpResponse page;
        page.Headers = {{"Content-Type", "text/html; charset=utf-8"}};
        page.Body = "<!DOCTYPE html><html><head><script type=\"application/ld+json\">"
                    + QJsonDocument(video).toJson(QJsonDocument::Compact) + "</script></head><body></body></html>\n";
        const QString pagePath = endless ? QStringLiteral("/endless-cover.html") : QStringLiteral("/slow-cover.html");
        FSite->Server().SetRoute(pagePath, page);
        // Replaces the file init() has just written; it has to happen before the run, which takes
        // its settings from there.
        WriteSettings(kSettings + QStringLiteral("PreferedSubLang=\n"));
        // The counter covers the whole life of the shared server, so the difference taken later is
        // what was sent during this run.
        const qint64 sentBefore = FSite->Server().BodyBytesSent();
        QTemporaryDir out;
        QElapsedTimer clock;
        clock.start();
        const CliResult r = RunCli({QStringLiteral("download"), FSite->Url(pagePath), QStringLiteral("--output"), out.path()});
        const qint64 took = clock.elapsed();
        qInfo("bad cover picture (%s): download took %lld ms", endless ? "endless" : "slow", took);
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r).right(4000)));
        // Shows that the picture was really asked for. Without this check a program that ignores
        // covers would pass the limits below.
        QVERIFY2(FSite->Server().RequestCount(name) >= 1, qPrintable(Said(r).right(4000)));
        const QStringList files = FilesIn(out.path());
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(files.first()).suffix(), QStringLiteral("mp4"));
        const QJsonObject probe = Probe(out.filePath(files.first()));
        QCOMPARE(StreamKinds(probe).count(QStringLiteral("video")), 1); // no picture stream
        QCOMPARE(TitleTag(probe), QStringLiteral("Covered clip"));
        QVERIFY2(Said(r).contains(QStringLiteral("The cover could not be fetched")), qPrintable(Said(r).right(4000)));
        if (endless) {
            // The cap, plus what the sockets held: not a disk's worth.
            const qint64 sent = FSite->Server().BodyBytesSent() - sentBefore;
            // 20 MiB and 24 MiB make 44 MiB, or 46,137,344 bytes. The count covers what the server
            // sent in all, so the clip is part of it.
            QVERIFY2(sent < 20 * 1024 * 1024 + 24 * 1024 * 1024, qPrintable(QString::number(sent)));
        } else {
            // One deadline for the picture, whatever its attempts (the engine's own fetch
            // waited for each of them).
            QVERIFY2(took < 20000 + 20000, qPrintable(QString::number(took)));
        }
    }

    // A site's words far longer than any tag (200 KiB of title and of description) never
    // stop a download, in whichever step they become an argument: the file carries the
    // title's first 1,000 characters and a beginning of the description.
    void hugeTitleAndDescription_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("suffix");
        // Each row takes a different way to the tags, so that the long text is handed on at
        // different steps.
        QTest::newRow("learned first, tagged by the engine") << QStringList{} << "mp4";
        QTest::newRow("learned in its download run")
            << QStringList{QStringLiteral("--format"), QStringLiteral("360p MP4")} << "mp4";
        QTest::newRow("converted, tagged by FFmpeg")
            << QStringList{QStringLiteral("--convert"), QStringLiteral("Audio only: MP3")} << "mp3";
    }
    void hugeTitleAndDescription()
    {
        QFETCH(QStringList, choices);
        QFETCH(QString, suffix);
        QString title;
        // The size is counted in UTF-8 bytes, as arguments are; "Ü" and "ä" take two each. 200 KiB
        // is more than the 128 KiB Linux accepts for a single argument, so passing the title on
        // uncut would stop a command from starting. The running number makes every piece
        // different.
        for (int i = 0; title.toUtf8().size() < 200 * 1024; ++i)
            title += QStringLiteral("Überlänge %1 ").arg(i);
        QString description;
        // Built in the same way, but with line breaks, which the tag has to survive as well.
        for (int i = 0; description.toUtf8().size() < 200 * 1024; ++i)
            description += QStringLiteral("Zeile %1 der Beschreibung.\n").arg(i);
        FSite->ServeVideoPage(QStringLiteral("/long-words.html"), title, description);
        // No subtitle: the engine's run makes the file, so the engine tags it.
        WriteSettings(kSettings + QStringLiteral("PreferedSubLang=\n"));
        QTemporaryDir out;
        const QString page = FSite->Url(QStringLiteral("/long-words.html"));
        const CliResult r = RunCli(QStringList{QStringLiteral("download"), page} + choices
                                   + QStringList{QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r).right(6000)));
        const QStringList files = FilesIn(out.path());
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(files.first()).suffix(), suffix);
        // Common Linux file systems allow 255 bytes in a name, not 255 characters, hence the
        // conversion to UTF-8 before counting.
        QVERIFY(files.first().toUtf8().size() <= 255);
        const QJsonObject probe = Probe(out.filePath(files.first()));
        // Ten pieces of 12 characters and 67 of 13 make 991, so the first 1,000 end with the nine
        // letters of another "Überlänge". Both sides are trimmed so that blanks at the ends do not
        // matter.
        QCOMPARE(TitleTag(probe).trimmed(), title.left(1000).trimmed());
        // The engine writes the description as "description", the program's own FFmpeg step
        // (a conversion, or the tags of a video learned in its download run) as "comment".
        QString words = Tag(probe, "description");
        if (words.trimmed().isEmpty())
            words = Tag(probe, "comment");
        // Has to come before the last check, because startsWith() is true for an empty string and
        // a lost description would pass.
        QVERIFY2(!words.trimmed().isEmpty(), qPrintable(QString::fromUtf8(QJsonDocument(probe).toJson()).left(4000)));
        // No exact length is asked for: the text must have been cut, and what is left must be the
        // beginning of the original.
        QVERIFY(words.size() < description.size());
        QVERIFY(description.startsWith(words.trimmed()));
    }

    void chaptersAreKeptAndSplit()
    {
        // The settings file, not an option on the command line, turns the splitting on for this
        // run.
        WriteSettings(kSettings + QStringLiteral("SplitChapters=1\n"));
        QTemporaryDir out;
        const CliResult r = RunCli({QStringLiteral("download"), FSite->Url(QStringLiteral("/chapters.html")),
                                    QStringLiteral("--output"), out.path(), QStringLiteral("--name"),
                                    QStringLiteral("%(title)s")});
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        const QStringList files = FilesIn(out.path());
        // FilesIn() leaves out folders, so the folder with the parts does not count and the whole
        // video has to be the one file here.
        QCOMPARE(files.size(), 1);
        // The whole video keeps the chapters the site lists...
        const QJsonArray chapters = Probe(out.filePath(files.first())).value(QStringLiteral("chapters")).toArray();
        QStringList names;
        for (const QJsonValue &c : chapters)
            names << c.toObject().value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString();
        // Compares the lists in order, so a chapter that is missing, doubled or out of place
        // fails.
        QCOMPARE(names, SiteFixture::ChapterTitles());
        // ...and each chapter is a file of its own in a folder named after it.
        const QString folder = out.filePath(QFileInfo(files.first()).completeBaseName());
        const QStringList parts = FilesIn(folder);
        // Also guards the loop, which uses the same index in both lists.
        QCOMPARE(parts.size(), SiteFixture::ChapterTitles().size());
        for (int i = 0; i < parts.size(); ++i) {
            // parts is sorted by name, so this holds only if the names sort in the order of the
            // chapters.
            QVERIFY2(parts.at(i).contains(SiteFixture::ChapterTitles().at(i)), qPrintable(parts.join(QLatin1Char('|'))));
            // The picture of each part is its chapter (the file's chapter track may run on).
            const double seconds = VideoSeconds(Probe(QDir(folder).filePath(parts.at(i))));
            // Two seconds are expected for each chapter; 1.5 to 2.5 pass. An uncut copy of the
            // video under a chapter's name would be too long.
            QVERIFY2(qAbs(seconds - 2.0) <= 0.5, qPrintable(QStringLiteral("%1 s").arg(seconds)));
        }
    }

    void convertedChaptersAreSplitToo()
    {
        WriteSettings(kSettings + QStringLiteral("SplitChapters=1\n"));
        QTemporaryDir out;
        const CliResult r = RunCli({QStringLiteral("download"), FSite->Url(QStringLiteral("/chapters.html")),
                                    QStringLiteral("--convert"), QStringLiteral("Audio only: MP3"),
                                    QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        const QStringList files = FilesIn(out.path());
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(files.first()).suffix(), QStringLiteral("mp3"));
        // One part per chapter, each converted as the whole file was.
        const QString folder = out.filePath(QFileInfo(files.first()).completeBaseName());
        const QStringList parts = FilesIn(folder);
        QCOMPARE(parts.size(), SiteFixture::ChapterTitles().size());
        // The folder of parts must hold no folder of its own, so anything left there by the
        // splitting or the conversion is noticed.
        QVERIFY(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        for (int i = 0; i < parts.size(); ++i) {
            QVERIFY2(parts.at(i).contains(SiteFixture::ChapterTitles().at(i)) && parts.at(i).endsWith(QLatin1String(".mp3")),
                     qPrintable(parts.join(QLatin1Char('|'))));
            const QJsonObject probe = Probe(QDir(folder).filePath(parts.at(i)));
            // The exact list rules out a picture in a part, since that would appear as a second,
            // "video" entry.
            QCOMPARE(StreamKinds(probe), QStringList{QStringLiteral("audio")});
            // The length of the whole file is taken here; VideoSeconds() would give 0 for a file
            // without a video stream.
            const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
            QVERIFY2(qAbs(seconds - 2.0) <= 0.5, qPrintable(QStringLiteral("%1 s").arg(seconds)));
        }
    }

    void severalSubtitleLanguagesAreEmbedded_data()
    {
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<QString>("suffix");
        // An empty conversion means that --convert is left out, so this row shows the file as the
        // download itself makes it.
        QTest::newRow("MP4") << QString() << "mp4";
        QTest::newRow("MKV") << "MKV (stream copy)" << "mkv";
    }
    void severalSubtitleLanguagesAreEmbedded()
    {
        QFETCH(QString, conversion);
        QFETCH(QString, suffix);
        DashFixtureOptions options;
        options.SiteStyle = true;
        options.SubtitleLangs = {QStringLiteral("en"), QStringLiteral("de")};
        DashFixture dash(options);
        if (!dash.IsReady())
            QSKIP(qPrintable(dash.ErrorMsg()));
        QTemporaryDir out;
        QStringList args{QStringLiteral("download"), dash.ManifestUrl(), QStringLiteral("--subtitle"), QStringLiteral("en,de"),
                         QStringLiteral("--subtitle-file"), QStringLiteral("--output"), out.path()};
        if (!conversion.isEmpty())
            args << QStringLiteral("--convert") << conversion;
        const CliResult r = RunCli(args);
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        const QStringList files = FilesIn(out.path());
        // value(0) gives an empty name when nothing matches, where at(0) would stop the program;
        // the next line then lists the files that are there.
        const QString video = files.filter(QLatin1Char('.') + suffix).value(0);
        QVERIFY2(!video.isEmpty(), qPrintable(files.join(QLatin1Char('|'))));
        // Both languages, in the order asked for, each tagged with its language.
        QStringList languages;
        // Not sorted, unlike StreamKinds(), because the order is part of what is tested.
        for (const QJsonValue &s : Probe(out.filePath(video)).value(QStringLiteral("streams")).toArray())
            if (s.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("subtitle"))
                languages << s.toObject().value(QStringLiteral("tags")).toObject().value(QStringLiteral("language")).toString();
        // The options take two letters, while the file carries the three-letter codes: en becomes
        // eng and de becomes deu.
        QCOMPARE(languages, (QStringList{QStringLiteral("eng"), QStringLiteral("deu")}));
        // And an .srt beside the video for each.
        const QString base = QFileInfo(video).completeBaseName();
        for (const char *lang : {"en", "de"}) {
            QFile f(out.filePath(base + QLatin1Char('.') + QLatin1String(lang) + QStringLiteral(".srt")));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(files.join(QLatin1Char('|'))));
            // The cue text names its language in brackets, so two .srt files with swapped contents
            // are found out.
            QVERIFY(f.readAll().contains(QByteArray("(") + lang + ")"));
        }
        // The video and two .srt files; a leftover of the work in between would make it more.
        QCOMPARE(files.size(), 3);
    }

    void rangeCutsTheSubtitlesToo_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("suffix");
        // Common to the rows: the part that is cut out, and the wish for .srt files beside the
        // video.
        const QStringList range{QStringLiteral("--range"), QStringLiteral("0:01-0:04"), QStringLiteral("--subtitle-file")};
        // road chooses how the video is reached, by its own link or through a feed, and languages
        // lists what must be embedded, in that order.
        QTest::newRow("learned first, a further language embedded")
            << "link" << range + QStringList{QStringLiteral("--subtitle"), QStringLiteral("en,de")}
            << QStringList{QStringLiteral("en"), QStringLiteral("de")} << "mp4";
        QTest::newRow("one engine run for a catalogue format")
            << "link" << range + QStringList{QStringLiteral("--subtitle"), QStringLiteral("en"), QStringLiteral("--format"), QStringLiteral("1080p MP4")}
            << QStringList{QStringLiteral("en")} << "mp4";
        QTest::newRow("WebM keeps WebVTT")
            << "link" << range + QStringList{QStringLiteral("--subtitle"), QStringLiteral("en,de"), QStringLiteral("--format"), QStringLiteral("1080p WebM")}
            << QStringList{QStringLiteral("en"), QStringLiteral("de")} << "webm";
        QTest::newRow("playlist entry")
            << "playlist" << range + QStringList{QStringLiteral("--subtitle"), QStringLiteral("en")}
            << QStringList{QStringLiteral("en")} << "mp4";
    }
    void rangeCutsTheSubtitlesToo()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, options);
        QFETCH(QStringList, languages);
        QFETCH(QString, suffix);
        DashFixtureOptions fixture;
        fixture.Seconds = 6;
        fixture.SubtitleLangs = {QStringLiteral("en"), QStringLiteral("de")};
        DashFixture dash(fixture);
        if (!dash.IsReady())
            QSKIP(qPrintable(dash.ErrorMsg()));
        // These routes serve the cues the case reckons with under the paths of the subtitle
        // tracks. lang is captured by value because the handler runs during the download, when the
        // loop variable no longer exists.
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("de")})
            dash.Server().SetHandler(QLatin1Char('/') + lang + QStringLiteral(".vtt"), [lang](const RecordedRequest &) {
                HttpResponse r;
                r.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/vtt")));
                r.Body = TrackAroundThePart(lang);
                return r;
            });
        QStringList args{QStringLiteral("download")};
        if (road == QLatin1String("playlist")) {
            // A feed whose one episode is the video.
            const QString feed = QStringLiteral(
                "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Talks</title><link>%1</link>"
                "<item><title>Talk</title><guid>cut-talk</guid><link>%1</link>"
                "<enclosure url=\"%1\" type=\"application/dash+xml\" length=\"1000\"/></item></channel></rss>")
                                     .arg(dash.ManifestUrl());
            // feed is copied into the handler for the same reason: it is a local of this block,
            // which has ended by the time the program asks for the page.
            dash.Server().SetHandler(QStringLiteral("/talks.xml"), [feed](const RecordedRequest &) {
                HttpResponse r;
                r.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/rss+xml")));
                r.Body = feed.toUtf8();
                return r;
            });
            args << QStringLiteral("--playlist") << dash.FileUrl(QStringLiteral("talks.xml"));
        } else {
            args << dash.ManifestUrl();
        }
        QTemporaryDir out;
        const CliResult r = RunCli(args + options + QStringList{QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        const QStringList files = FilesIn(out.path());
        const QString video = files.filter(QLatin1Char('.') + suffix).value(0);
        QVERIFY2(!video.isEmpty(), qPrintable(files.join(QLatin1Char('|'))));
        // The picture is the part...
        const double seconds = VideoSeconds(Probe(out.filePath(video)));
        // Checked before the cues, because their expected times make sense only for a part of
        // three seconds.
        QVERIFY2(qAbs(seconds - 3.0) <= 0.5, qPrintable(QStringLiteral("%1 s").arg(seconds)));
        const QString base = QFileInfo(video).completeBaseName();
        for (int i = 0; i < languages.size(); ++i) {
            // i is both the place in the list and the number of the subtitle stream, so the
            // languages must be embedded in the order they were asked for.
            const QString &lang = languages.at(i);
            // ...and so is every subtitle in the file, as FFmpeg reads it out...
            QCOMPARE(EmbeddedCues(out.filePath(video), i), CuesOfThePart(lang));
            // The same three cues in seconds from the start of the part. Times still counted from
            // the start of the whole video would read 1.00-1.50 for the first one.
            QCOMPARE(EmbeddedPacketTimes(out.filePath(video), i),
                     (QStringList{QStringLiteral("0.00-0.50"), QStringLiteral("1.50-2.00"), QStringLiteral("2.50-3.00")}));
            // ...and beside it.
            QFile srt(out.filePath(base + QLatin1Char('.') + lang + QStringLiteral(".srt")));
            QVERIFY2(srt.open(QIODevice::ReadOnly), qPrintable(files.join(QLatin1Char('|'))));
            // The file beside the video must hold the same clipped cues; a track merely saved as
            // it was downloaded would have all five at their old times.
            QCOMPARE(SrtCues(srt.readAll()), CuesOfThePart(lang));
        }
        // One video and one .srt for each language, so uncut tracks or other remains in the folder
        // fail the case.
        QCOMPARE(files.size(), 1 + languages.size());
    }

    void srtOnlySubtitleArrivesAndGoesBeside()
    {
        DashFixtureOptions options;
        options.SiteStyle = true;
        options.SubtitleLangs = {};
        // The German track is offered as SubRip alone, with no WebVTT one to fall back on.
        options.SrtSubtitleLangs = {QStringLiteral("de")};
        DashFixture dash(options);
        if (!dash.IsReady())
            QSKIP(qPrintable(dash.ErrorMsg()));
        QTemporaryDir out;
        const CliResult r = RunCli({QStringLiteral("download"), dash.ManifestUrl(), QStringLiteral("--subtitle"), QStringLiteral("de"),
                                    QStringLiteral("--subtitle-file"), QStringLiteral("--name"),
                                    QStringLiteral("%(uploader)s - %(title)s"), QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        const QStringList files = FilesIn(out.path());
        QCOMPARE(files.size(), 2);
        const QString video = files.filter(QStringLiteral(".mp4")).value(0);
        // A missing video gives an empty name here, and probing the folder instead yields no
        // streams, so that fails as well.
        QVERIFY2(StreamKinds(Probe(out.filePath(video))).contains(QStringLiteral("subtitle")), qPrintable(video));
        // The name comes from the video that was found, so the case does not need to know what the
        // name pattern was filled with, only that both files share it.
        const QString srt = QFileInfo(video).completeBaseName() + QStringLiteral(".de.srt");
        QVERIFY2(files.contains(srt), qPrintable(files.join(QLatin1Char('|'))));
        QFile f(out.filePath(srt));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Looks for a line of the track itself, since an empty .srt with the right name would pass
        // the checks before.
        QVERIFY(f.readAll().contains("Line 1 (de)"));
    }
};

MVD_TEST_MAIN(TestMediaE2e)
#include "test_media_e2e.moc"
