// Download history and subscriptions through the headless program, with the real engine
// against media and feeds served from 127.0.0.1.
#include "SiteFixture.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <signal.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <unistd.h>

using namespace mvdtest;

namespace {

// What one run of the program left behind. exitCode is -1 until Finish sets it, and stays -1 for a
// process that did not exit by itself, so it can't be mistaken for the 0, 1, 2 or 130 the cases
// compare it with.
struct CliResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The program is taken from AppDir(), so the cases run the built binary and not one found through
// PATH. initTestCase checks that it is executable.
QString CliPath()
{
    return AppDir() + QStringLiteral("/morvane");
}

// Waits for a process the caller has already started, then collects its exit code and both output
// channels. A run over the limit is killed and comes back as -1 with whatever it had printed, so a
// hang shows up as a failed exit code check and does not block the suite.
CliResult Finish(QProcess &p, int timeoutMs = 180000)
{
    CliResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // kill() only sends the signal. The second wait lets QProcess see the end, so that
        // exitStatus() below reports the kill and the output is complete.
        p.waitForFinished();
    }
    // exitCode() means something only after a normal exit. A crash or a kill by signal is turned
    // into -1 here.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Starts a new process per call and blocks until it ends, within the default limit of Finish.
// Nothing in memory is carried from one call to the next: what a later call knows of an earlier
// one must have been stored.
CliResult RunCli(const QStringList &args)
{
    QProcess p;
    p.start(CliPath(), args);
    return Finish(p);
}

// The names are sorted, so cases can compare the result with a literal list. Sub-folders and
// hidden files are left out, and a folder that does not exist gives an empty list, the same as an
// empty folder.
QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// Requests for a media file that asked for its content (the engine also probes with HEAD).
int MediaGets(LocalHttpServer &server, const QString &path)
{
    int n = 0;
    for (const RecordedRequest &r : server.Requests())
        if (r.Path() == path && r.Method == "GET")
            ++n;
    return n;
}

// Adds up the requests for several paths. Unlike MediaGets it does not filter by method itself.
// The cases compare the sum with 0 to show that entries were passed over without being looked at.
int MediaRequests(LocalHttpServer &server, const QStringList &paths)
{
    int n = 0;
    for (const QString &p : paths)
        n += server.RequestCount(p);
    return n;
}

// GenericDataLocation follows XDG_DATA_HOME, or ~/.local/share without it. The program inherits
// this process's environment, which is how the cases and the program come to mean the same folder
// when the cases delete the history, write settings.ini or count log lines here.
QString AppData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/MorvaneVideoDownloader");
}

} // namespace

// The cases drive the program as a user would, through its command line, and judge it by exit
// code, output, files on disk and the requests the local server recorded. They share one
// application data folder, and init() clears only the history in it. A case that adds
// subscriptions or a settings file therefore takes them away again at its end.
class TestHistoryE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        // A failed check in initTestCase makes Qt Test leave out the cases, so a program that was
        // not built gives one clear failure here.
        QVERIFY(QFileInfo(CliPath()).isExecutable());
    }

    // Each case starts with an empty history.
    void init()
    {
        // The empty suffix is the database itself; the others are SQLite's write-ahead log and its
        // shared memory index. They go together because the log can hold committed rows that are
        // not yet in the main file. Removing a file that is not there just returns false, which is
        // ignored.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(AppData() + QStringLiteral("/history.db") + QLatin1String(suffix));
    }

    // Takes one link through new, recorded, skipped, forced and forgotten. Each step builds on the
    // history the step before it left, so the order of the runs matters.
    void repeatedDownloadIsSkippedUntilAskedAgain()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir out;
        QTemporaryDir moved;
        const QString link = site.Url(QStringLiteral("/clip.mp4"));

        CliResult r = RunCli({QStringLiteral("download"), link, QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(FilesIn(out.path()).size(), 1);
        const QString file = FilesIn(out.path()).first();
        // The file leaves the output folder so that the later skip can come only from the history.
        // With the file still in place, a program that merely noticed it on disk would pass as
        // well.
        QVERIFY(QFile::rename(out.filePath(file), moved.filePath(file)));

        // The history has it: tab-separated date, title, link, file.
        r = RunCli({QStringLiteral("history")});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        const QStringList fields = lines.first().split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 4);
        QVERIFY2(QDateTime::fromString(fields.at(0), QStringLiteral("yyyy-MM-dd HH:mm")).isValid(), qPrintable(fields.at(0)));
        QCOMPARE(fields.at(2), link);
        // The history keeps the path the file was saved under. Moving it away afterwards, as done
        // above, does not change the record.
        QCOMPARE(fields.at(3), out.filePath(file));

        // Again, after the file went elsewhere: passed over, nothing fetched, success.
        site.Server().ClearRequests();
        r = RunCli({QStringLiteral("download"), link, QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Downloaded before")), qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Skipped downloads 1.")), qPrintable(r.out));
        // Zero requests of any kind for the clip means the skip was decided before the engine
        // looked at the link, not after a probe.
        QCOMPARE(site.Server().RequestCount(QStringLiteral("/clip.mp4")), 0);
        QVERIFY(FilesIn(out.path()).isEmpty());

        // --again takes it.
        r = RunCli({QStringLiteral("download"), link, QStringLiteral("--output"), out.path(), QStringLiteral("--again")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Successful downloads 1.")));
        QCOMPARE(FilesIn(out.path()), QStringList{file});
        // The number of GETs is left open, since one download may take several. They all belong to
        // the --again run: the requests were cleared before the skipped run, and that run made
        // none.
        QVERIFY(MediaGets(site.Server(), QStringLiteral("/clip.mp4")) > 0);

        // Forgotten, it downloads as new; an unknown link is an error.
        r = RunCli({QStringLiteral("history"), QStringLiteral("--forget"), link});
        QCOMPARE(r.exitCode, 0);
        // An empty history prints nothing at all, not even a heading, so scripts can test for
        // empty output.
        QVERIFY(RunCli({QStringLiteral("history")}).out.isEmpty());
        r = RunCli({QStringLiteral("history"), QStringLiteral("--forget"), link});
        // The same command returned 0 a moment ago. The second call finds no record to remove,
        // which counts as an error and not as success.
        QCOMPARE(r.exitCode, 1);
    }

    // Another program holds the history locked for 20 s: the download's record is not
    // dropped; the program writes it once the file is free, then ends.
    void lockedHistoryStillGetsTheRecord()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QVERIFY(RunCli({QStringLiteral("history")}).exitCode == 0); // the file and its tables
        QProcess holder;
        // Only standard output is kept for reading, because the case waits for a word on it.
        // Python's own errors go straight to the test's error output, where a failed lock can be
        // seen.
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // isolation_level=None stops Python's sqlite3 module from opening transactions by itself,
        // so the explicit BEGIN EXCLUSIVE and COMMIT mark exactly how long the lock lasts. The
        // word is printed, and flushed, after the lock is taken.
        holder.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3,sys,time\n"
                                     "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                                     "c.execute('BEGIN EXCLUSIVE')\n"
                                     "print('held',flush=True)\n"
                                     "time.sleep(20)\n"
                                     "c.execute('COMMIT')\n"),
                      AppData() + QStringLiteral("/history.db")});
        // The download must not start before the lock is held, or it could write its record
        // unhindered and the case would prove nothing.
        QVERIFY(holder.waitForReadyRead(10000) && holder.readAll().startsWith("held"));
        QTemporaryDir out;
        const QString link = site.Url(QStringLiteral("/clip.mp4"));
        const CliResult r = RunCli({QStringLiteral("download"), link, QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(FilesIn(out.path()).size(), 1);
        // This message shows that the run did meet the lock. Without the check, a download that
        // took longer than the lock would pass too.
        QVERIFY2(r.err.contains(QStringLiteral("The download history is held by another program")), qPrintable(r.err));
        QVERIFY(holder.waitForFinished(30000));
        const CliResult list = RunCli({QStringLiteral("history")});
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains(link), qPrintable(list.out));
        QVERIFY(!QFileInfo::exists(AppData() + QStringLiteral("/history.db.pending")));
    }

    // Two streams whose links end in the same file name (most HLS playlists are
    // "index.m3u8") are two videos to the history, and the engine's archive still gets
    // the engine's own line for them.
    void streamsOfOneFileNameAreTwoVideos()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        // Adds a second stream under /other next to the one at /hls. The links differ only in
        // their folder; both end in index.m3u8.
        site.ServeHlsAt(QStringLiteral("other"));
        QTemporaryDir out;
        QTemporaryDir work;
        const QString first = site.Url(QStringLiteral("/hls/index.m3u8"));
        const QString second = site.Url(QStringLiteral("/other/index.m3u8"));

        CliResult r = RunCli({QStringLiteral("download"), first, QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = RunCli({QStringLiteral("download"), second, QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("Downloaded before")), qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Successful downloads 1.")), qPrintable(r.out));
        // Looks at a media segment and not at the playlist, because reading the playlist alone
        // could be part of learning about the video. A fetched segment means the second stream was
        // downloaded.
        QVERIFY(MediaGets(site.Server(), QStringLiteral("/other/index0.ts")) > 0);
        QStringList links;
        for (const QString &line : RunCli({QStringLiteral("history")}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            links << line.split(QLatin1Char('\t')).value(2);
        // The order in which the history lists its records is not what is checked here. Sorted,
        // the /hls link comes before the /other link, which matches the expected list.
        links.sort();
        QCOMPARE(links, (QStringList{first, second}));

        // Each is still the video it was.
        r = RunCli({QStringLiteral("download"), second, QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0 && r.out.contains(QStringLiteral("Skipped downloads 1.")), qPrintable(r.out));

        // Out in the engine's own format, one line for both, and the engine obeys it.
        const QString exported = work.filePath(QStringLiteral("exported.txt"));
        QCOMPARE(RunCli({QStringLiteral("history"), QStringLiteral("--export"), exported}).exitCode, 0);
        QFile f(exported);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The engine's generic extractor takes the id from the file name, so /hls/index.m3u8 and
        // /other/index.m3u8 both become "generic index". The whole file is compared, so a repeated
        // line would fail, and so would anything added to keep the two apart.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("generic index\n"));
        QProcess engine;
        engine.start(TestEnginePath(), {QStringLiteral("--download-archive"), exported, QStringLiteral("-o"),
                                        work.filePath(QStringLiteral("again.%(ext)s")), QStringLiteral("--"), second});
        QVERIFY(engine.waitForFinished(120000));
        const QString said = QString::fromUtf8(engine.readAllStandardOutput());
        QVERIFY2(said.contains(QStringLiteral("already been recorded in the archive")), qPrintable(said));
    }

    void fromNowSubscriptionTakesOnlyLaterEntries()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir out;
        const QString feed = site.Url(QStringLiteral("/follow.xml"));
        const QStringList three{QStringLiteral("first.mp4"), QStringLiteral("second.mp4"), QStringLiteral("third.mp3")};
        const QStringList oldMedia{QStringLiteral("/first.mp4"), QStringLiteral("/second.mp4"), QStringLiteral("/third.mp3")};
        // The feed has a path of its own because its content changes during the case: serving the
        // same path again later stands for a publisher adding an episode.
        site.ServeFeed(QStringLiteral("/follow.xml"), three);

        CliResult r = RunCli({QStringLiteral("subscribe"), feed, QStringLiteral("--output"), out.path(),
                              QStringLiteral("--from-now")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = RunCli({QStringLiteral("subscriptions")});
        QVERIFY(r.out.startsWith(feed + QLatin1Char('\t')));

        // First check: everything there today was passed over, and never learned.
        site.Server().ClearRequests();
        r = RunCli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        QVERIFY(FilesIn(out.path()).isEmpty());
        QCOMPARE(MediaRequests(site.Server(), oldMedia), 0);

        // A fourth episode is the only file of the next check.
        QVERIFY(site.ServeCopy(QStringLiteral("first.mp4"), QStringLiteral("fourth.mp4")));
        site.ServeFeed(QStringLiteral("/follow.xml"), three + QStringList{QStringLiteral("fourth.mp4")});
        r = RunCli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Successful downloads 1.")), qPrintable(r.out));
        QCOMPARE(FilesIn(out.path()), QStringList{QStringLiteral("Episode 4.mp4")});
        // The requests were last cleared before the first sync, so this zero covers both checks so
        // far. Neither the first nor the second looked at the three old episodes.
        QCOMPARE(MediaRequests(site.Server(), oldMedia), 0);

        // A third check finds nothing new and learns nothing.
        site.Server().ClearRequests();
        r = RunCli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        QCOMPARE(FilesIn(out.path()).size(), 1);
        // The fourth episode joins the list here. It was downloaded by the check before, so from
        // now on it has to be passed over like the others.
        QCOMPARE(MediaRequests(site.Server(), oldMedia + QStringList{QStringLiteral("/fourth.mp4")}), 0);

        r = RunCli({QStringLiteral("unsubscribe"), feed});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(RunCli({QStringLiteral("subscriptions")}).out.isEmpty());
        QCOMPARE(RunCli({QStringLiteral("unsubscribe"), feed}).exitCode, 1);
    }

    // Many subscriptions are listed in as few engine runs as the slots allow (--parallel);
    // a feed that run could not list is listed alone for the engine's own reason.
    void manySubscriptionsListInFewRuns()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir out;
        QStringList feeds;
        for (int i = 1; i <= 5; ++i) {
            const QString path = QStringLiteral("/many-%1.xml").arg(i);
            // The five feeds offer the same two media files. The prefix many1- to many5- keeps the
            // entries of one feed apart from those of the next.
            site.ServeFeed(path, {QStringLiteral("first.mp4"), QStringLiteral("second.mp4")}, QStringLiteral("many%1-").arg(i));
            feeds.append(site.Url(path));
            const CliResult r = RunCli({QStringLiteral("subscribe"), feeds.last(), QStringLiteral("--output"), out.path(),
                                        QStringLiteral("--from-now")});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        }
        const QString broken = site.Url(QStringLiteral("/no-such-feed.xml"));
        // Subscribing to a link that answers 404 still succeeds, so the error first appears in
        // sync. The other feeds use --from-now, this one does not.
        QCOMPARE(RunCli({QStringLiteral("subscribe"), broken}).exitCode, 0);
        // Counts engine listings by the line the program logs when it starts one, summed over the
        // matching log files. Logs of earlier cases may still be there, so only the difference
        // between two calls says anything.
        const auto listingRuns = [] {
            int n = 0;
            for (const QString &name : QDir(AppData()).entryList({QStringLiteral("*_all.nxlog")}, QDir::Files)) {
                QFile log(AppData() + QLatin1Char('/') + name);
                if (log.open(QIODevice::ReadOnly))
                    n += int(log.readAll().count("TPlaylistExtractProcess.Start"));
            }
            return n;
        };
        const int before = listingRuns();
        site.Server().ClearRequests();
        const CliResult r = RunCli({QStringLiteral("sync"), QStringLiteral("--parallel"), QStringLiteral("2")});
        // One feed that can't be listed makes the whole sync return 1, although the other five
        // were checked without trouble. The messages below show that both outcomes are reported
        // per feed.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral("Successful downloads 0.")), qPrintable(r.out));
        // Two runs over the six, and the broken feed once more alone.
        QCOMPARE(listingRuns() - before, 3);
        for (const QString &feed : feeds)
            QVERIFY2(r.err.contains(QStringLiteral("No new entries in ") + feed), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral(" ") + broken + QLatin1Char('\n')) && r.err.contains(QStringLiteral("404")),
                 qPrintable(r.err));
        QVERIFY(FilesIn(out.path()).isEmpty());
        for (const QString &feed : feeds + QStringList{broken})
            QCOMPARE(RunCli({QStringLiteral("unsubscribe"), feed}).exitCode, 0);
    }

    // A filtered subscription downloads only the entries that pass every rule, and never
    // fetches the others; the next check offers the left-out ones no more.
    void filteredSubscriptionDownloadsOnlyWhatPasses()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir out;
        // Episode n is n minutes and 12 s long and came out on 2012-01-02 plus n-1 weeks.
        const QString feed = site.AddPodcastFeed(6);
        // One refused command line: the options added to a plain subscribe, and the words the
        // error must contain. In the last case both lengths are valid by themselves and only the
        // pair, 5:00 as minimum with 1:00 as maximum, is refused.
        struct TCase
        {
            QStringList options;
            QString error;
        };
        // Values the filters cannot take are usage errors.
        const QList<TCase> wrong = {
            {{QStringLiteral("--min-duration"), QStringLiteral("soon")}, QStringLiteral("--min-duration needs a length")},
            {{QStringLiteral("--after"), QStringLiteral("2012-13-01")}, QStringLiteral("--after needs a date")},
            {{QStringLiteral("--keep-last"), QStringLiteral("-1")}, QStringLiteral("--keep-last needs a whole number")},
            {{QStringLiteral("--min-duration"), QStringLiteral("5:00"), QStringLiteral("--max-duration"), QStringLiteral("1:00")},
             QStringLiteral("--min-duration is longer than --max-duration")},
        };
        for (const TCase &c : wrong) {
            const CliResult r = RunCli(QStringList{QStringLiteral("subscribe"), feed} + c.options);
            // Exit code 2 marks a usage error, apart from the 1 that other cases expect when a
            // command was understood but failed.
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains(c.error), qPrintable(r.err));
        }
        // A refused command must leave nothing behind. A subscription stored before its options
        // were checked would show up here.
        QVERIFY(RunCli({QStringLiteral("subscriptions")}).out.isEmpty());

        // The lengths run from 1:12 to 6:12 and the dates are 2, 9, 16, 23 and 30 January and 6
        // February. The minimum of 3:00 drops 1 and 2. Episode 3 is long enough at 3:12 but came
        // out before 20 January. "-5" drops episode 5, which passes the other rules. So every rule
        // set by a value is the deciding one for some episode or agrees with another.
        CliResult r = RunCli({QStringLiteral("subscribe"), feed, QStringLiteral("--output"), out.path(),
                              QStringLiteral("--min-duration"), QStringLiteral("3:00"), QStringLiteral("--after"),
                              QStringLiteral("2012-01-20"), QStringLiteral("--title-words"), QStringLiteral("talk -5"),
                              QStringLiteral("--no-shorts"), QStringLiteral("--no-lives")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = RunCli({QStringLiteral("subscriptions")});
        QVERIFY2(r.out.contains(QStringLiteral("no Shorts, no lives, 3:00-, after 2012-01-20, \"talk -5\"")),
                 qPrintable(r.out));

        site.Server().ClearRequests();
        r = RunCli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Successful downloads 2.")), qPrintable(r.out));
        // 1-3 are too short or too old, 5 has a left-out word: 4 and 6 remain.
        QCOMPARE(FilesIn(out.path()), (QStringList{SiteFixture::PodcastEpisodeTitle(4) + QStringLiteral(".mp3"),
                                                    SiteFixture::PodcastEpisodeTitle(6) + QStringLiteral(".mp3")}));
        // Counts GETs only: a left-out episode may be probed, but its content must not be fetched.
        for (int n : {1, 2, 3, 5})
            QCOMPARE(MediaGets(site.Server(), QStringLiteral("/episodes/%1.mp3").arg(n)), 0);

        site.Server().ClearRequests();
        r = RunCli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        QVERIFY2(r.err.contains(QStringLiteral("No new entries in ") + feed), qPrintable(r.err));
        // All six are checked. 4 and 6 are downloaded already, and the other four were turned down
        // by the filter and must not be tried again.
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(MediaGets(site.Server(), QStringLiteral("/episodes/%1.mp3").arg(n)), 0);
        QCOMPARE(RunCli({QStringLiteral("unsubscribe"), feed}).exitCode, 0);
    }

    // Retention keeps the newest files of a subscription; the older ones go to the
    // desktop's trash, with the trash's record of where they were.
    void retentionKeepsTheLastFiles()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir out;
        const QString feed = site.AddPodcastFeed(4);
        const auto name = [](int n) { return SiteFixture::PodcastEpisodeTitle(n) + QStringLiteral(".mp3"); };
        // A file of the user's beside them is no file of the subscription.
        QFile mine(out.filePath(QStringLiteral("mine.mp3")));
        // This file has to survive both checks. With --keep-last 2 the folder then holds three
        // files, which shows that the limit counts the subscription's own downloads and not
        // whatever lies in the folder.
        QVERIFY(mine.open(QIODevice::WriteOnly) && mine.write("x") == 1);
        mine.close();
        CliResult r = RunCli({QStringLiteral("subscribe"), feed, QStringLiteral("--output"), out.path(),
                              QStringLiteral("--keep-last"), QStringLiteral("2")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = RunCli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        // All four episodes are downloaded even though two are kept. Retention works on files that
        // have arrived; it does not cut down what is fetched.
        QVERIFY2(r.out.contains(QStringLiteral("Successful downloads 4.")), qPrintable(r.out));
        // Newest by their dates: 4 and 3 stay.
        QCOMPARE(FilesIn(out.path()), (QStringList{name(3), name(4), QStringLiteral("mine.mp3")}));
        QVERIFY2(r.err.contains(QStringLiteral("Moved to the trash: ") + out.filePath(name(1))), qPrintable(r.err));
        // Where the desktop's trash is for this folder: the home trash, else the one of
        // the folder's own file system.
        QStringList trashes{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash")};
        const QString root = QStorageInfo(out.path()).rootPath();
        trashes << root + QStringLiteral("/.Trash-") + QString::number(::getuid())
                << root + QStringLiteral("/.Trash/") + QString::number(::getuid());
        // Gives the trash folder that holds the file, or an empty string. Both the file and its
        // .trashinfo must be there, since a desktop needs the record to put the file back.
        const auto trashed = [&trashes](const QString &file) {
            for (const QString &t : trashes)
                if (QFileInfo::exists(t + QStringLiteral("/files/") + file)
                    && QFileInfo::exists(t + QStringLiteral("/info/") + file + QStringLiteral(".trashinfo")))
                    return t;
            return QString();
        };
        const QString trash = trashed(name(1));
        QVERIFY2(!trash.isEmpty(), qPrintable(trashes.join(QLatin1Char(' '))));
        QVERIFY(!trashed(name(2)).isEmpty());
        QFile info(trash + QStringLiteral("/info/") + name(1) + QStringLiteral(".trashinfo"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        QVERIFY(info.readAll().startsWith("[Trash Info]\nPath="));

        // Two more episodes: the newest two stay, 3 and 4 follow the others.
        site.AddPodcastFeed(6);
        r = RunCli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        // Two and not four: episodes 1 and 2 are gone from the folder but were downloaded before,
        // so moving a file to the trash does not make its entry new again.
        QVERIFY2(r.out.contains(QStringLiteral("Successful downloads 2.")), qPrintable(r.out));
        QCOMPARE(FilesIn(out.path()), (QStringList{name(5), name(6), QStringLiteral("mine.mp3")}));
        for (int n = 1; n <= 4; ++n) {
            QVERIFY(!trashed(name(n)).isEmpty());
            QFile::remove(trashed(name(n)) + QStringLiteral("/files/") + name(n));
            QFile::remove(trashed(name(n)) + QStringLiteral("/info/") + name(n) + QStringLiteral(".trashinfo"));
        }
        QCOMPARE(RunCli({QStringLiteral("unsubscribe"), feed}).exitCode, 0);
    }

    // A subscription without a folder of its own fills the playlist's numbered sub-folder
    // of the default output folder; one with its own folder gets the plain names there.
    void subscriptionsDownloadIntoTheirFolders()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir defaultOut;
        QTemporaryDir ownOut;
        QDir().mkpath(AppData());
        {
            QFile settings(AppData() + QStringLiteral("/settings.ini"));
            QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Sets the default output folder the first subscription falls back to. The file is
            // closed at the end of this block, so its content is on disk before the program is
            // first run.
            settings.write("[General]\nUseOnlineCache=0\nOutputFolderPath=" + defaultOut.path().toUtf8() + "\n");
        }
        // Two feeds of distinct files and ids, so that the history keeps them apart.
        for (const QString &name : {QStringLiteral("a.mp4"), QStringLiteral("b.mp4")})
            QVERIFY(site.ServeCopy(QStringLiteral("first.mp4"), name));
        site.ServeFeed(QStringLiteral("/own.xml"), {QStringLiteral("a.mp4"), QStringLiteral("b.mp4")}, QStringLiteral("own"));
        const QString usual = site.Url(QStringLiteral("/feed.xml"));
        const QString own = site.Url(QStringLiteral("/own.xml"));
        QCOMPARE(RunCli({QStringLiteral("subscribe"), usual}).exitCode, 0);
        QCOMPARE(RunCli({QStringLiteral("subscribe"), own, QStringLiteral("--output"), ownOut.path()}).exitCode, 0);

        const CliResult r = RunCli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        // Three episodes of the usual feed and two of the own one. Both feeds have titles in
        // common, so the count shows they were not taken for the same videos.
        QVERIFY2(r.out.contains(QStringLiteral("Successful downloads 5.")), qPrintable(r.out));
        // Lists folders as well as files: the playlist's folder must be the sole entry, and an
        // episode saved beside it would fail the check.
        QCOMPARE(QDir(defaultOut.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Local feed")});
        QCOMPARE(FilesIn(defaultOut.filePath(QStringLiteral("Local feed"))),
                 (QStringList{QStringLiteral("1 - First episode.mp4"), QStringLiteral("2 - Second episode.mp4"),
                              QStringLiteral("3 - Third episode.mp3")}));
        QCOMPARE(FilesIn(ownOut.path()), (QStringList{QStringLiteral("First episode.mp4"), QStringLiteral("Second episode.mp4")}));
        QCOMPARE(RunCli({QStringLiteral("unsubscribe"), usual}).exitCode, 0);
        QCOMPARE(RunCli({QStringLiteral("unsubscribe"), own}).exitCode, 0);
        // init() does not touch the settings, and defaultOut is deleted when this case ends. Left
        // in place, the file would point later cases to a folder that is gone.
        QFile::remove(AppData() + QStringLiteral("/settings.ini"));
    }

    // Two syncs run at the same time over one subscription. Together they must download each of
    // the three episodes once, and neither may fail because of the other.
    void concurrentSyncsFetchEachEntryOnce()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir out;
        const QString feed = site.Url(QStringLiteral("/feed.xml"));
        QCOMPARE(RunCli({QStringLiteral("subscribe"), feed, QStringLiteral("--output"), out.path()}).exitCode, 0);

        QProcess a;
        QProcess b;
        a.start(CliPath(), {QStringLiteral("sync")});
        // Both processes are started before either is waited for. Two RunCli calls would run one
        // after the other and never compete.
        b.start(CliPath(), {QStringLiteral("sync")});
        const CliResult ra = Finish(a);
        const CliResult rb = Finish(b);
        QVERIFY2(ra.exitCode == 0, qPrintable(ra.err));
        QVERIFY2(rb.exitCode == 0, qPrintable(rb.err));
        QCOMPARE(FilesIn(out.path()).size(), 3);
        // Three downloads in all, whichever run made them.
        const auto successes = [](const QString &text) {
            // A run without this line gives an empty capture, which toInt() turns into 0. How the
            // work is split is open: 3 and 0 is as good as 2 and 1.
            const QRegularExpression re(QStringLiteral("Successful downloads (\\d+)\\."));
            return re.match(text).captured(1).toInt();
        };
        QCOMPARE(successes(ra.out) + successes(rb.out), 3);
        QCOMPARE(RunCli({QStringLiteral("history")}).out.count(QLatin1Char('\n')), 3);
        QCOMPARE(RunCli({QStringLiteral("unsubscribe"), feed}).exitCode, 0);
    }

    // The engine's own archive comes in and goes out in its own format.
    void archiveRoundTripWithTheEngine()
    {
        SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QTemporaryDir work;
        const QString engine = TestEnginePath();
        const QString clip = site.Url(QStringLiteral("/clip.mp4"));
        const QString archive = work.filePath(QStringLiteral("archive.txt"));

        // Downloaded with the bare engine and its archive.
        QProcess p;
        p.start(engine, {QStringLiteral("--no-update"), QStringLiteral("--download-archive"), archive,
                         QStringLiteral("-o"), work.filePath(QStringLiteral("bare.%(ext)s")), QStringLiteral("--"), clip});
        if (!p.waitForFinished(120000))
            QFAIL("the engine did not end");
        // An engine that does not know --no-update can't run this case, so it is skipped. Other
        // failures go on to the next check, where the missing archive reveals them.
        if (p.exitCode() != 0 && QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("no such option")))
            QSKIP("this engine lacks --no-update");
        QVERIFY(QFileInfo::exists(archive));

        CliResult r = RunCli({QStringLiteral("history"), QStringLiteral("--import"), archive});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Imported 1")), qPrintable(r.err));
        // The program now knows the video by its site key and passes it over.
        QTemporaryDir out;
        // The imported line names the extractor and an id but no link, and the output folder is
        // new. The skip can therefore come neither from a matching link nor from a file on disk.
        r = RunCli({QStringLiteral("download"), clip, QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Skipped downloads 1.")), qPrintable(r.out));
        QVERIFY(FilesIn(out.path()).isEmpty());

        // A download of the program goes out in the engine's format, and the engine obeys it.
        const QString first = site.Url(QStringLiteral("/first.mp4"));
        r = RunCli({QStringLiteral("download"), first, QStringLiteral("--output"), out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString exported = work.filePath(QStringLiteral("exported.txt"));
        QCOMPARE(RunCli({QStringLiteral("history"), QStringLiteral("--export"), exported}).exitCode, 0);
        QFile f(exported);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains(QStringLiteral("generic first\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("generic clip\n")), qPrintable(text));
        QProcess again;
        again.start(engine, {QStringLiteral("--no-update"), QStringLiteral("--download-archive"), exported,
                             QStringLiteral("-o"), work.filePath(QStringLiteral("again.%(ext)s")), QStringLiteral("--"), first});
        QVERIFY(again.waitForFinished(120000));
        const QString said = QString::fromUtf8(again.readAllStandardOutput());
        QVERIFY2(said.contains(QStringLiteral("already been recorded in the archive")), qPrintable(said));
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("again.mp4"))));
    }

    // A damaged history is no empty one: said in plain words with exit 1, by the check too,
    // and a fresh file takes its place.
    void damagedHistoryIsSaid()
    {
        QVERIFY(QDir().mkpath(AppData()));
        const QString db = AppData() + QStringLiteral("/history.db");
        const QString words = QStringLiteral("The download history is damaged: file is not a database "
                                             "(a copy is kept as history.db.damaged)");
        for (const QString &command : {QStringLiteral("history"), QStringLiteral("doctor")}) {
            // The copy of the round before is removed, so the one found further down must have
            // been made by this round's command.
            QFile::remove(db + QStringLiteral(".damaged"));
            {
                QFile f(db);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                // An SQLite file begins with a fixed header text. 8192 bytes of Z lack it, which
                // is what gives SQLite's "file is not a database" in the expected words.
                f.write(QByteArray(8192, 'Z'));
            }
            const CliResult r = RunCli({command});
            QCOMPARE(r.exitCode, 1);
            // The two commands need not use the same channel for the message, so both are
            // searched.
            QVERIFY2((r.err + r.out).contains(words), qPrintable(r.err + r.out));
            QVERIFY(QFile::exists(db + QStringLiteral(".damaged")));
            // The damage is reported once. The next run works on the fresh file and has nothing to
            // say on standard error.
            const CliResult again = RunCli({QStringLiteral("history")});
            QCOMPARE(again.exitCode, 0);
            QVERIFY(again.err.isEmpty());
        }
    }

    // Ctrl+C during a long import ends it at once with the signal's exit status.
    void importEndsOnCtrlC()
    {
        QTemporaryDir work;
        const QString archive = work.filePath(QStringLiteral("archive.txt"));
        {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray chunk;
            for (int i = 0; i < 3000000; ++i) {
                chunk += "youtube v" + QByteArray::number(i) + '\n';
                // The shift is done before the comparison, so this writes whenever more than
                // 1048576 bytes have gathered. The whole file is about 50 MB, and the rest below
                // the limit is written after the loop.
                if (chunk.size() > 1 << 20) {
                    f.write(chunk);
                    chunk.clear();
                }
            }
            f.write(chunk);
        }
        QProcess p;
        p.start(CliPath(), {QStringLiteral("history"), QStringLiteral("--import"), archive});
        QVERIFY(p.waitForStarted());
        QTest::qWait(1500);
        // An import that had already ended would make the signal meaningless, so the run must
        // still be busy after the 1.5 seconds.
        QCOMPARE(p.state(), QProcess::Running);
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        const CliResult r = Finish(p, 20000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // 130 is 128 plus 2, the number of SIGINT. Finish gives -1 for a process the signal
        // killed, so the program has to catch the signal and exit with this code by itself.
        QCOMPARE(r.exitCode, 130);
        QVERIFY2(r.err.contains(QStringLiteral("Stopped: imported ")), qPrintable(r.err));
        // What was taken is there and the file is sound.
        const CliResult list = RunCli({QStringLiteral("history")});
        QCOMPARE(list.exitCode, 0);
    }

    void timerUnitsAreWrittenAndRemoved()
    {
        // An XDG_CONFIG_HOME that is set but empty counts as not set, as the XDG rules have it.
        // The program gets the same variable through the copied environment, so both arrive at the
        // same folder.
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty()
                                   ? QDir::homePath() + QStringLiteral("/.config/systemd/user")
                                   : qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/systemd/user");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No user bus: the files only, and the commands to run.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // Removing the bus address is not enough, since the user bus can also be found through the
        // runtime folder. Pointing that to a path that does not exist closes the second way.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath() + QStringLiteral("/no-such-runtime-dir"));
        p.setProcessEnvironment(env);
        p.start(CliPath(), {QStringLiteral("sync"), QStringLiteral("--install-timer")});
        CliResult r = Finish(p);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("systemctl --user")), qPrintable(r.out));
        QFile service(folder + QStringLiteral("/morvane-sync.service"));
        QFile timer(folder + QStringLiteral("/morvane-sync.timer"));
        QVERIFY(service.open(QIODevice::ReadOnly));
        QVERIFY(timer.open(QIODevice::ReadOnly));
        const QString serviceText = QString::fromUtf8(service.readAll());
        // systemd needs an absolute path here, and the expected one has its symbolic links
        // resolved. The quotes keep a path with spaces together as one word.
        QVERIFY2(serviceText.contains(QStringLiteral("ExecStart=\"") + QFileInfo(CliPath()).canonicalFilePath()
                                      + QStringLiteral("\" sync")),
                 qPrintable(serviceText));
        const QString timerText = QString::fromUtf8(timer.readAll());
        QVERIFY(timerText.contains(QStringLiteral("OnCalendar=daily")));
        // With Persistent=true systemd makes up for a run missed while the machine was off, so a
        // computer that sleeps at midnight still gets its daily check.
        QVERIFY(timerText.contains(QStringLiteral("Persistent=true")));

        QProcess q;
        q.setProcessEnvironment(env);
        q.start(CliPath(), {QStringLiteral("sync"), QStringLiteral("--remove-timer")});
        r = Finish(q);
        QCOMPARE(r.exitCode, 0);
        // Both files are still open in this process. On Linux that does not stop the program from
        // removing them, and fileName() still gives the path.
        QVERIFY(!QFileInfo::exists(service.fileName()));
        QVERIFY(!QFileInfo::exists(timer.fileName()));
    }
};

// The class has Q_OBJECT in a .cpp file, so the code moc generates for it must be included below,
// after the class is complete.
MVD_TEST_MAIN(TestHistoryE2E)
#include "test_history_e2e.moc"
