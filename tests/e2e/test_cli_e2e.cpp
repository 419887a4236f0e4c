// The headless program against the real engine and FFmpeg, on a DASH "site" on 127.0.0.1.
#include "HistoryReset.h"
#include "DashFixture.h"
#include "SiteFixture.h"
#include "TestEnv.h"
#include "platform/FileLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

using namespace mvdtest;

namespace {

struct CliResult
{
    // Stays at -1 when the program crashed or was killed at the time limit, which no status
    // expected by a case can equal.
    int exitCode = -1;
    QString out;
    QString err;
};

QString CliPath()
{
    return AppDir() + QStringLiteral("/morvane");
}

// Runs the program to its end and keeps both output streams apart, since the cases check that
// results go to one and errors to the other. A run longer than timeoutMs is killed, and the second
// wait collects the dead process, so its exit status reads as a crash and exitCode becomes -1.
// Output written before that is still returned for the failure message.
CliResult RunCli(const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(CliPath(), args);
    CliResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Gives the kind of each stream in file order, for example {"video", "audio", "subtitle"}. With
// "csv=p=0" ffprobe prints the bare value, one stream a line, without a section name in front. A
// file it can't read gives an empty list, so a check for a stream then fails.
QStringList StreamTypes(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), file});
    p.waitForFinished(30000);
    QStringList types = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &t : types)
        t = t.trimmed();
    return types;
}

// Sorted by name, so cases can compare the whole list: "Episode three" comes before "Episode two".
// Subfolders and hidden files are left out, and a folder that doesn't exist gives an empty list,
// the same as an empty one.
QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// Engine processes whose command line names our fixture's port.
int ChildrenFor(const QString &needle)
{
    // Counts every process with needle in its command line, the program itself included if it was
    // given that text. The arguments in cmdline are separated by zero bytes, so needle must lie
    // within one argument.
    int count = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        bool ok = false;
        pid.toInt(&ok);
        // Folders in /proc with a number for a name are processes; the others, such as /proc/sys,
        // are not.
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // A process may end between the listing and this line. Its file then can't be opened or
        // reads as empty, and it is not counted.
        if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(needle))
            ++count;
    }
    return count;
}

// Processes of the warm engine server of the program ProgramPid (the server and the guards
// of its runs keep its command line, which names that program).
int WarmProcessesOf(qint64 ProgramPid)
{
    int count = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = f.readAll().split('\0');
        for (qsizetype i = 0; i + 2 < args.size(); ++i)
            if (args.at(i).endsWith("warm-engine.py") && args.at(i + 2) == QByteArray::number(ProgramPid))
                ++count;
    }
    return count;
}

// Replaces the whole settings file, so each call must give every setting the next runs need, not
// just the one that changes. The program reads the file at its next start, which is why the cases
// can switch settings between two runs.
void WriteSettings(const QString &body)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                        + QStringLiteral("/MorvaneVideoDownloader");
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/settings.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(body.toUtf8());
}

} // namespace

class TestCliE2e : public QObject
{
    Q_OBJECT
private:
    // Made once in initTestCase and used by the cases after it. The slow download cases replace
    // its /140.m4a route and restore the plain file at their end.
    std::unique_ptr<DashFixture> FDash;

private Q_SLOTS:
    // Each case starts with an empty download history.
    void init() { mvdtest::ForgetDownloadHistory(); }

    void initTestCase()
    {
        // A skip in initTestCase skips all the cases, so none of them has to check for the
        // program, ffprobe or the site again.
        if (!QFile::exists(CliPath()))
            QSKIP("the headless program was not built");
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        FDash = std::make_unique<DashFixture>();
        if (!FDash->IsReady())
            QSKIP(qPrintable(FDash->ErrorMsg()));
        // The cache service stays off; downloads add an index instead of overwriting.
        WriteSettings(QStringLiteral("[General]\nOverwrite=1\nUseOnlineCache=0\n"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList();
        QTest::newRow("unknown command") << QStringList{QStringLiteral("fetch")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("download"), QStringLiteral("--fast"),
                                                       QStringLiteral("http://x")};
        QTest::newRow("missing link") << QStringList{QStringLiteral("info")};
        QTest::newRow("bad parallel") << QStringList{QStringLiteral("download"), QStringLiteral("--parallel"),
                                                     QStringLiteral("0"), QStringLiteral("http://x")};
        QTest::newRow("too many retries") << QStringList{QStringLiteral("download"), QStringLiteral("--retries"),
                                                         QStringLiteral("9"), QStringLiteral("http://x")};
        QTest::newRow("pause of no seconds") << QStringList{QStringLiteral("sync"), QStringLiteral("--sleep-requests"),
                                                            QStringLiteral("soon")};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const CliResult r = RunCli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("usage:")), qPrintable(r.err));
    }

    void versionAndHelp()
    {
        CliResult r = RunCli({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        // The text ends in a dot to leave the fourth part of the version open: a build number may
        // change without touching this test.
        QVERIFY(r.out.startsWith(QStringLiteral("Morvane Video Downloader 1.1.3.")));
        // Help is asked for without a link, which would be an error otherwise; --help has to win
        // over the missing argument.
        r = RunCli({QStringLiteral("download"), QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("--parallel")));
    }

    void infoPrintsTheVideoWithCatalogueFormats()
    {
        const CliResult r = RunCli({QStringLiteral("info"), FDash->ManifestUrl()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One link gives one line of JSON, so a caller can read the output line by line. Log text
        // mixed into this stream would raise the count.
        QCOMPARE(lines.size(), 1);
        const QJsonObject vi = QJsonDocument::fromJson(lines.first().toUtf8()).object();
        QCOMPARE(vi.value(QStringLiteral("Url")).toString(), FDash->ManifestUrl());
        QStringList texts;
        for (const QJsonValue &f : vi.value(QStringLiteral("InterfaceFormats")).toArray())
            texts << f.toObject().value(QStringLiteral("Text")).toString();
        QVERIFY2(texts.contains(QStringLiteral("1080p MP4")), qPrintable(texts.join(QLatin1Char(','))));
        QVERIFY(texts.contains(QStringLiteral("Best audio M4A")));
        const QJsonArray subs = vi.value(QStringLiteral("Subtitles")).toArray();
        QCOMPARE(subs.size(), 2);
        QCOMPARE(subs.at(1).toObject().value(QStringLiteral("Code")).toString(), QStringLiteral("en"));
    }

    void infoOfAnUnreachableLinkFails()
    {
        const CliResult r = RunCli({QStringLiteral("info"), FDash->FileUrl(QStringLiteral("missing.mpd"))});
        QCOMPARE(r.exitCode, 1);
        // Nothing may be printed as a result when there is none: a caller that parses the output
        // gets no half-filled object, and the reason goes to the error stream.
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    void downloadWithFormatAndSubtitleMuxes()
    {
        QTemporaryDir out;
        const CliResult r = RunCli({QStringLiteral("download"), FDash->ManifestUrl(), QStringLiteral("--format"),
                                    QStringLiteral("1080p MP4"), QStringLiteral("--subtitle"), QStringLiteral("en"),
                                    QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        QVERIFY(r.out.contains(QStringLiteral("Successful downloads 1.")));
        const QStringList files = FilesIn(out.path());
        // Picture, sound and subtitle arrive as separate streams. Exactly one file shows that they
        // were joined and that no part file or separate subtitle file was left beside it.
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().endsWith(QStringLiteral(".mp4")));
        const QStringList types = StreamTypes(out.path() + QLatin1Char('/') + files.first());
        QVERIFY2(types.contains(QStringLiteral("video")) && types.contains(QStringLiteral("audio"))
                     && types.contains(QStringLiteral("subtitle")),
                 qPrintable(types.join(QLatin1Char(','))));
    }

    void missingFormatFailsThatVideoOnly()
    {
        QTemporaryDir out;
        // The site has no 3GP stream of any kind (a larger picture than the site has would
        // give the best one below it).
        const CliResult r = RunCli({QStringLiteral("download"), FDash->ManifestUrl(), QStringLiteral("--format"),
                                    QStringLiteral("3GP"), QStringLiteral("--output"), out.path()});
        // The command line is valid, so this is 1 and not 2: whether a format exists is known only
        // after the site has been asked.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("format")), qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Failed downloads 1.")));
        QVERIFY(FilesIn(out.path()).isEmpty());
    }

    // The site answers while the video is learned, then is gone (its connection refused)
    // or drops the connection when the streams are fetched: the row's line and the error
    // output name the cause, with the engine's own line below.
    void siteGoneAtDownloadTimeIsNamed_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("engineWords");
        QTest::newRow("connection refused")
            << true << "The site refused the connection: nothing answers at its address (connection refused)."
            << "Connection refused";
        QTest::newRow("connection reset") << false << "The connection dropped; try again."
                                          << "Connection reset by peer";
    }

    void siteGoneAtDownloadTimeIsNamed()
    {
        QFETCH(bool, gone);
        QFETCH(QString, plain);
        QFETCH(QString, engineWords);
        DashFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        LocalHttpServer &server = site.Server();
        if (gone) {
            const QByteArray manifest = site.Manifest().toUtf8();
            server.SetHandler(QStringLiteral("/video.mpd"), [&server, manifest](const RecordedRequest &) {
                // This answer still goes out; the next connection is refused.
                server.StopListening();
                return HttpResponse{200, {{"Content-Type", "application/dash+xml"}}, manifest};
            });
        } else {
            for (const char *file : {"/137.mp4", "/140.m4a"})
                server.SetRoute(QString::fromLatin1(file), HttpResponse{.Reset = true});
        }
        QTemporaryDir out;
        // The failure as it stands: not tried again by itself.
        const CliResult r = RunCli({QStringLiteral("download"), site.ManifestUrl(), QStringLiteral("--format"),
                                    QStringLiteral("1080p MP4"), QStringLiteral("--output"), out.path(),
                                    QStringLiteral("--retries"), QStringLiteral("0")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral(": Download failed: ") + plain), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("Failed downloads 1.")));
        QVERIFY2(r.err.contains(QStringLiteral("error: Download failed: ")) && r.err.contains(plain), qPrintable(r.err));
        QVERIFY2(r.err.contains(engineWords), qPrintable(r.err));
        QVERIFY(FilesIn(out.path()).isEmpty());
        // The streams were asked for only where the site still took connections.
        QCOMPARE(server.RequestCount(QStringLiteral("/video.mpd")), 1);
        QCOMPARE(server.RequestCount() > 1, !gone);
    }

    void parallelDownloadsAllLinks()
    {
        QTemporaryDir out;
        // Three links to the same media: the same link given twice would be fetched once.
        const QString link = FDash->ManifestUrl();
        // With three links and two at a time, one has to wait for a free place, so this also
        // covers the start of a queued download after another has ended.
        const CliResult r = RunCli({QStringLiteral("download"), link, link + QStringLiteral("?copy=2"),
                                    link + QStringLiteral("?copy=3"), QStringLiteral("--format"),
                                    QStringLiteral("Best audio M4A"), QStringLiteral("--parallel"), QStringLiteral("2"),
                                    QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        QVERIFY(r.out.contains(QStringLiteral("Successful downloads 3.")));
        // The summary is the command's result, printed once (not again with the log).
        QVERIFY2(!r.err.contains(QStringLiteral("downloads 3.")) && !r.err.contains(QStringLiteral("are finished")),
                 qPrintable(r.err));
        // All three come from the same media, so their names would clash; three files show that
        // none replaced another.
        QCOMPARE(FilesIn(out.path()).size(), 3);
    }

    // Downloads put in the program's own folders would go with its next clean-up.
    void outputInTheProgramsFoldersIsRefused_data()
    {
        QTest::addColumn<QString>("folder");
        // This row is a folder below the program's own and the next is the program's folder
        // itself, so the refusal has to cover both.
        QTest::newRow("temporary folder")
            << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                   + QStringLiteral("/MorvaneVideoDownloader/videos");
        QTest::newRow("data folder") << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                            + QStringLiteral("/MorvaneVideoDownloader");
    }
    void outputInTheProgramsFoldersIsRefused()
    {
        QFETCH(QString, folder);
        const CliResult r = RunCli({QStringLiteral("download"), FDash->ManifestUrl(), QStringLiteral("--output"), folder});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1Char('"') + folder + QLatin1Char('"')), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Choose another output folder")), qPrintable(r.err));
        // The refusal must come before the output folder is made. Only this row can show it, since
        // the data folder already exists: WriteSettings made it.
        if (folder.endsWith(QLatin1String("/videos")))
            QVERIFY(!QFileInfo::exists(folder));
    }

    void exportThenBatchKeepsTheChoices()
    {
        QTemporaryDir work;
        const QString project = work.path() + QStringLiteral("/list.mrq");
        CliResult r = RunCli({QStringLiteral("export"), project, FDash->ManifestUrl(), QStringLiteral("--subtitle"),
                              QStringLiteral("en"), QStringLiteral("--convert"), QStringLiteral("MKV (stream copy)")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(project));

        r = RunCli({QStringLiteral("list"), project});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        // Title, duration, format, subtitle and the row's conversion.
        const QStringList columns = lines.first().split(QLatin1Char('\t'));
        QCOMPARE(columns.size(), 5);
        QCOMPARE(columns.at(3), QStringLiteral("English"));
        QCOMPARE(columns.at(4), QStringLiteral("MKV (stream copy)"));

        const QString out = work.path() + QStringLiteral("/out");
        r = RunCli({QStringLiteral("batch"), project, QStringLiteral("--output"), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        const QStringList files = FilesIn(out);
        QCOMPARE(files.size(), 1);
        // The saved conversion ran, and English was the saved subtitle, so the result carries it.
        QVERIFY2(files.first().endsWith(QStringLiteral(".mkv")), qPrintable(files.first()));
        QVERIFY(StreamTypes(out + QLatin1Char('/') + files.first()).contains(QStringLiteral("subtitle")));

        // Downloaded now: a new export skips it and names the option that takes it anyway,
        // which export accepts.
        const QString again = work.path() + QStringLiteral("/again.mrq");
        r = RunCli({QStringLiteral("export"), again, FDash->ManifestUrl()});
        QVERIFY2(r.err.contains(QStringLiteral("(--again downloads it again)")), qPrintable(r.err));
        QVERIFY(!QFile::exists(again));
        r = RunCli({QStringLiteral("export"), again, FDash->ManifestUrl(), QStringLiteral("--again")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(again));
    }

    void otherSitesShowAndAcceptTheWindowsLabels()
    {
        DashFixtureOptions options;
        // A second site with its own server, so the formats of the shared one stay as they are for
        // the other cases.
        options.SiteStyle = true;
        DashFixture site(options);
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        CliResult r = RunCli({QStringLiteral("info"), site.ManifestUrl()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The output is parsed as a whole. That works for a single object with its line end; a
        // second object would make the parse fail and leave texts empty.
        const QJsonObject vi = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QStringList texts;
        for (const QJsonValue &f : vi.value(QStringLiteral("InterfaceFormats")).toArray())
            texts << f.toObject().value(QStringLiteral("Text")).toString();
        // The whole list is compared, so the order and the absence of further entries count too,
        // not just the wording.
        QCOMPARE(texts, (QStringList{QStringLiteral("Best quality"), QStringLiteral("240p MP4"), QStringLiteral("180p MP4"),
                                     QStringLiteral("240p WebM"), QStringLiteral("Best audio M4A"),
                                     QStringLiteral("Opus audio")}));

        QTemporaryDir out;
        // The label printed by "info" is passed back word for word, which shows that a format can
        // be picked by copying its text.
        r = RunCli({QStringLiteral("download"), site.ManifestUrl(), QStringLiteral("--format"),
                    QStringLiteral("240p WebM"), QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        QCOMPARE(FilesIn(out.path()), QStringList{QStringLiteral("video.webm")});
        // English is the preferred subtitle language of a first start.
        QCOMPARE(StreamTypes(out.path() + QStringLiteral("/video.webm")),
                 (QStringList{QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("subtitle")}));
    }

    void chosenEngineNotInstalled()
    {
        if (QFile::exists(AppDir() + QStringLiteral("/Tools/youtube-dl")))
            QSKIP("youtube-dl is installed here");
        WriteSettings(QStringLiteral("[General]\nOverwrite=1\nUseOnlineCache=0\nUseYoutubeDl2=1\n"));
        const CliResult r = RunCli({QStringLiteral("info"), FDash->ManifestUrl()});
        // Put back before the checks, because a failed check returns from the method at once and
        // would leave the changed engine setting to the cases that follow.
        WriteSettings(QStringLiteral("[General]\nOverwrite=1\nUseOnlineCache=0\n"));
        // The other engine does the work, and the program says which one is missing.
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("youtube-dl chosen in the settings is not installed; yt-dlp is used instead")),
                 qPrintable(r.err));
    }

    void playlistOption()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir work;
        const QString project = work.path() + QStringLiteral("/feed.mrq");
        // --playlist turns one feed link into a row for each entry, so the project holds three
        // rows though one link was given.
        CliResult r = RunCli({QStringLiteral("export"), project, QStringLiteral("--playlist"),
                              site.Url(QStringLiteral("/feed.xml"))});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("error")), qPrintable(r.err));
        r = RunCli({QStringLiteral("list"), project});
        QCOMPARE(r.exitCode, 0);
        QStringList titles;
        for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            titles << line.section(QLatin1Char('\t'), 0, 0);
        // The feed's names, not the files'.
        QCOMPARE(titles, (QStringList{QStringLiteral("First episode"), QStringLiteral("Second episode"),
                                      QStringLiteral("Third episode")}));

        // A broken enclosure: the other two are downloaded, one clear error, a failed exit.
        const QString out = work.path() + QStringLiteral("/out");
        r = RunCli({QStringLiteral("download"), QStringLiteral("--playlist"), site.Url(QStringLiteral("/broken-feed.xml")),
                    QStringLiteral("--output"), out});
        // One failed entry is enough for status 1, though the entries around it were downloaded.
        // The failure of the second must not stop the third.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(FilesIn(out), (QStringList{QStringLiteral("First episode.mp4"), QStringLiteral("Third episode.mp3")}));
        QStringList errors;
        // Only lines that start with "error:" count, so progress and warnings on the same stream
        // don't disturb the check for exactly one.
        for (const QString &line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QStringLiteral("error:")))
                errors << line;
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("Second episode")), qPrintable(errors.first()));
        QVERIFY(r.out.contains(QStringLiteral("Successful downloads 2.")));
    }

    // A podcast's episodes are named as its feed names them, in a numbered folder of the
    // feed's own when asked.
    void feedEpisodesKeepTheFeedsNames()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir work;
        const QString out = work.path() + QStringLiteral("/out");
        CliResult r = RunCli({QStringLiteral("download"), QStringLiteral("--playlist"), site.Url(QStringLiteral("/podcast.xml")),
                              QStringLiteral("--output"), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(FilesIn(out), (QStringList{QStringLiteral("Episode one.mp4"), QStringLiteral("Episode three.m4a"),
                                            QStringLiteral("Episode two.mp4")}));

        // "2-" means from the second entry to the last. The first run of this case has already
        // fetched both episodes, and the history is emptied only between cases, hence --again.
        r = RunCli({QStringLiteral("download"), QStringLiteral("--playlist"), site.Url(QStringLiteral("/podcast.xml")),
                    QStringLiteral("--items"), QStringLiteral("2-"), QStringLiteral("--playlist-folder"),
                    QStringLiteral("--again"), QStringLiteral("--output"), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The numbers are positions in the feed, not in the selection: the picked episodes are 2
        // and 3, not 1 and 2.
        QCOMPARE(FilesIn(out + QStringLiteral("/Local podcast")),
                 (QStringList{QStringLiteral("2 - Episode two.mp4"), QStringLiteral("3 - Episode three.m4a")}));
    }

    // A feed of 1,000 episodes: only the picked ones are learned and fetched.
    void pickedItemsOfABigFeed()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        const QString feed = site.AddBigFeed(1000);
        QTemporaryDir work;
        const QString out = work.path() + QStringLiteral("/out");
        site.Server().ClearRequests();
        const CliResult r = RunCli({QStringLiteral("download"), QStringLiteral("--playlist"), feed, QStringLiteral("--items"),
                                    QStringLiteral("2,5-6"), QStringLiteral("--playlist-folder"), QStringLiteral("--parallel"),
                                    QStringLiteral("2"), QStringLiteral("--output"), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(FilesIn(out + QStringLiteral("/Big feed")),
                 (QStringList{QStringLiteral("0002 - Episode 2.mp4"), QStringLiteral("0005 - Episode 5.mp4"),
                              QStringLiteral("0006 - Episode 6.mp4")}));
        QSet<QString> media;
        for (const RecordedRequest &request : site.Server().Requests())
            if (request.Path().startsWith(QStringLiteral("/big/")))
                media.insert(request.Path());
        QCOMPARE(media, (QSet<QString>{QStringLiteral("/big/2.mp4"), QStringLiteral("/big/5.mp4"), QStringLiteral("/big/6.mp4")}));
        // The feed is read by its listing and by the one run that learns the picked entries
        // beside it, not again for every entry.
        QCOMPARE(site.Server().RequestCount(QStringLiteral("/big-feed.xml")), 2);

        // A range that names nothing is refused before anything runs.
        const CliResult bad = RunCli({QStringLiteral("download"), QStringLiteral("--playlist"), feed, QStringLiteral("--items"),
                                      QStringLiteral("3-1")});
        QCOMPARE(bad.exitCode, 2);
    }

    // A podcast's feed exported whole, given as a plain link or with --playlist: every
    // episode is in the project, in the feed's order and with its words, each episode's
    // file was asked for once (nothing learned twice, no second attempt), the show's cover
    // fetched once per run at most, and the last line says Success with exit status 0.
    // With an episode gone, the others are kept, the gone one is named in its error and
    // in the last line, no "Success" is printed and the exit status is 1.
    void podcastFeedExportKeepsEveryEpisode_data()
    {
        QTest::addColumn<bool>("asPlaylist");
        QTest::addColumn<int>("gone");
        QTest::newRow("--playlist, every episode answers") << true << 0;
        QTest::newRow("plain link, every episode answers") << false << 0;
        QTest::newRow("--playlist, one episode gone") << true << 77;
    }
    void podcastFeedExportKeepsEveryEpisode()
    {
        QFETCH(bool, asPlaylist);
        QFETCH(int, gone);
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        // 120 episodes keep the case quick; bench.py exports the 730 of a real show.
        const int count = 120;
        const QString feed = site.AddPodcastFeed(count, gone ? QList<int>{gone} : QList<int>{});
        // Two engine slots, as on a two-core machine.
        WriteSettings(QStringLiteral("[General]\nOverwrite=1\nUseOnlineCache=0\nProcessCount=2\n"));
        QTemporaryDir work;
        const QString project = work.path() + QStringLiteral("/show.mrq");
        site.Server().ClearRequests();
        QStringList args{QStringLiteral("export"), project};
        if (asPlaylist)
            args << QStringLiteral("--playlist");
        args << feed;
        const CliResult r = RunCli(args);
        WriteSettings(QStringLiteral("[General]\nOverwrite=1\nUseOnlineCache=0\n"));
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty(), "no output");

        const CliResult list = RunCli({QStringLiteral("list"), project});
        QCOMPARE(list.exitCode, 0);
        QStringList titles;
        for (const QString &line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            titles << line.section(QLatin1Char('\t'), 0, 0);
        QStringList expected;
        for (int n = count; n >= 1; --n)
            if (n != gone)
                expected << SiteFixture::PodcastEpisodeTitle(n);
        QCOMPARE(titles, expected);

        QMap<QString, int> asked;
        for (const RecordedRequest &request : site.Server().Requests())
            asked[request.Path()] += 1;
        // The newest episode, first in the feed, is also what the plain link gave when it
        // was learned as one video.
        for (int n = 1; n <= count; ++n)
            QCOMPARE(asked.value(QStringLiteral("/episodes/%1.mp3").arg(n)), n == count && !asPlaylist ? 2 : 1);
        QVERIFY2(asked.value(QStringLiteral("/cover.jpg")) >= 1 && asked.value(QStringLiteral("/cover.jpg")) <= 2,
                 qPrintable(QString::number(asked.value(QStringLiteral("/cover.jpg")))));

        if (!gone) {
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY2(!r.err.contains(QStringLiteral("error")), qPrintable(r.err));
            QVERIFY2(lines.last().startsWith(QStringLiteral("Success: ")), qPrintable(lines.last()));
            return;
        }
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(!r.err.contains(QStringLiteral("Success")), qPrintable(r.err));
        const QString name = SiteFixture::PodcastEpisodeTitle(gone);
        QStringList errors;
        for (const QString &line : lines)
            if (line.startsWith(QStringLiteral("error:")))
                errors << line;
        // The episode's own error, then the last line that sums up.
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors.first().contains(name + QStringLiteral(" (") + site.Url(QStringLiteral("/episodes/%1.mp3").arg(gone))
                                         + QLatin1Char(')')),
                 qPrintable(errors.first()));
        QCOMPARE(lines.last(), errors.last());
        QVERIFY2(lines.last().startsWith(QStringLiteral("error: 1 video could not be added: ") + name), qPrintable(lines.last()));
        QVERIFY2(lines.last().endsWith(project + QStringLiteral(" holds the other %1.").arg(count - 1)), qPrintable(lines.last()));
    }

    // Starts a download of the audio stream, which trickles in, and returns once the
    // engine is fetching it.
    bool StartSlowDownload(QProcess &p, const QString &out)
    {
        QFile media(FDash->MediaFile(QStringLiteral("140")));
        if (!media.open(QIODevice::ReadOnly))
            return false;
        HttpResponse slow;
        slow.Body = media.readAll();
        // 512 bytes every 100 ms is about 5 KB a second, so a file of 100 KB would take some 20
        // seconds. That leaves time to send a signal while the download is still running.
        slow.ChunkSize = 512;
        slow.ChunkDelayMs = 100;
        slow.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("audio/mp4")));
        FDash->Server().SetRoute(QStringLiteral("/140.m4a"), slow);
        // Without this, a request for /140.m4a from an earlier case would end the wait below at
        // once, before this run had reached the file.
        FDash->Server().ClearRequests();
        p.start(CliPath(), {QStringLiteral("download"), FDash->ManifestUrl(), QStringLiteral("--format"),
                            QStringLiteral("Best audio M4A"), QStringLiteral("--output"), out});
        if (!p.waitForStarted())
            return false;
        // Wait until the engine asks for the slow file.
        QDeadlineTimer deadline(60000);
        while (FDash->Server().RequestCount(QStringLiteral("/140.m4a")) == 0 && !deadline.hasExpired())
            QTest::qWait(50);
        // The request only shows that the transfer has begun. The pause lets some data arrive, so
        // the signal meets a download with a part file on disk.
        QTest::qWait(500);
        return FDash->Server().RequestCount(QStringLiteral("/140.m4a")) > 0;
    }

    // Qt Test runs only slots that return void and take no arguments, so this and
    // StartSlowDownload can stand among the cases without being run as cases.
    static QString TempFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
               + QStringLiteral("/MorvaneVideoDownloader");
    }

    // Ctrl+C, a polite kill and a closed terminal all stop the download cleanly: nothing
    // in the output folder, no engine left, the working folder gone, 128 + the signal.
    void interruptStopsCleanly_data()
    {
        QTest::addColumn<int>("sig");
        QTest::addColumn<int>("status");
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 129;
    }
    void interruptStopsCleanly()
    {
        QFETCH(int, sig);
        QFETCH(int, status);
        QTemporaryDir out;
        QProcess p;
        QVERIFY(StartSlowDownload(p, out.path()));
        const qint64 pid = p.processId();
        const QString own = TempFolder() + QStringLiteral("/cli-") + QString::number(pid);
        QVERIFY(QFileInfo(own).isDir());
        ::kill(static_cast<pid_t>(pid), sig);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        QVERIFY(FilesIn(out.path()).isEmpty());
        QVERIFY(!QFileInfo::exists(own));
        QTRY_COMPARE_WITH_TIMEOUT(ChildrenFor(FDash->ManifestUrl()), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(WarmProcessesOf(pid), 0, 10000);
        FDash->Server().ServeFile(QStringLiteral("/140.m4a"), FDash->MediaFile(QStringLiteral("140")));
    }

    // A killed run can clean up nothing itself: its engine goes with it at once, and the
    // next start of the program removes the working folder it left. Folders of live runs
    // stay.
    void killedRunLeavesNoEngineAndTheNextStartRemovesItsFolder()
    {
        QTemporaryDir out;
        QProcess p;
        QVERIFY(StartSlowDownload(p, out.path()));
        const qint64 pid = p.processId();
        const QString own = TempFolder() + QStringLiteral("/cli-") + QString::number(pid);
        QVERIFY(QFileInfo(own).isDir());
        QVERIFY(ChildrenFor(FDash->ManifestUrl()) > 0); // the engine runs
        QElapsedTimer killed;
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        killed.start();
        QVERIFY(p.waitForFinished(5000));
        // Every engine or FFmpeg process of the run names its folder or the link.
        while ((ChildrenFor(own) > 0 || ChildrenFor(FDash->ManifestUrl()) > 0 || WarmProcessesOf(pid) > 0)
               && killed.elapsed() < 5000)
            QTest::qWait(50);
        QCOMPARE(ChildrenFor(own), 0);
        QCOMPARE(ChildrenFor(FDash->ManifestUrl()), 0);
        QCOMPARE(WarmProcessesOf(pid), 0);
        QVERIFY(QFileInfo(own).isDir());
        QVERIFY(FilesIn(out.path()).isEmpty());

        // A run that is alive (this test holds its lock) and one whose id cannot exist.
        const QString live = TempFolder() + QStringLiteral("/cli-") + QString::number(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(live));
        ProcessLocks::TFileLock liveLock;
        QVERIFY(liveLock.TryLock(live + QStringLiteral("/.lock")));
        const QString gone = TempFolder() + QStringLiteral("/cli-4194304");
        QVERIFY(QDir().mkpath(gone + QStringLiteral("/sub")));

        const CliResult r = RunCli({QStringLiteral("formats")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!QFileInfo::exists(own));
        QVERIFY(!QFileInfo::exists(gone));
        QVERIFY(QFileInfo(live).isDir());
        liveLock.Release();
        QDir(live).removeRecursively();
        FDash->Server().ServeFile(QStringLiteral("/140.m4a"), FDash->MediaFile(QStringLiteral("140")));
    }
};

MVD_TEST_MAIN(TestCliE2e)
#include "test_cli_e2e.moc"
