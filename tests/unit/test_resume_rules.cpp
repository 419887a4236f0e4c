// The rules behind pausing, resuming and retrying downloads and treating sites gently: the
// pacing a site gets and the engine options it becomes, which failures pass by themselves,
// how long a site asks to be left alone, where a download keeps its partial files, what
// the start-up clean-up spares, a known size too big for the disk, and a batch that keeps
// to each site's runs at once.
#include "FakeEngines.h"
#include "HistoryReset.h"
#include "TestCatalogue.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/batch/DownloadsController.h"
#include "core/download/CommandLineGenerator.h"
#include "core/download/DownloadProcess.h"
#include "core/download/RetryPolicy.h"
#include "core/engine/SitePacing.h"
#include "core/rows/RowList.h"
#include "core/util/RetryAfterProbe.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

namespace {

// Missing parent folders are made first, because opening a file for writing does not create them.
// An existing file is replaced. True means the file opened and write accepted the full byte count.
bool WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Sets a file's (or folder's) times Days days back.
void Age(const QString &path, int Days)
{
    // Days is turned into time_t before it is multiplied, so the sum is done in that type.
    // Age(path, 8) goes back 8 * 24 * 3600 = 691200 seconds, and the same moment serves as both
    // access and modification time.
    const time_t when = time(nullptr) - time_t(Days) * 24 * 3600;
    struct utimbuf times{when, when};
    utime(QFile::encodeName(path).constData(), &times);
}

// Rows of two sites for the batch launcher: it records which it starts and lets a test
// say which run still.
class TSiteRows : public IBatchRows
{
public:
    // Keyed by the row's address, so the rows have to outlive their entries. A row without an
    // entry has the empty string as its site.
    QHash<const TVideoItem *, QString> Sites;
    // StartRow adds to it, and nothing here takes a row out by itself: a test removes the row to
    // play the end of its run, then calls the launcher again.
    QSet<const TVideoItem *> Running;
    // Rows in the order they were started. Entries stay when a run ends, so a test can compare the
    // whole sequence.
    QList<const TVideoItem *> Started;
    // Runs allowed at once, the same number for whichever site is asked about.
    int Limit = 1;
    TDownloadState RowState(const TVideoItem &Row) const override
    {
        return Running.contains(&Row) ? tdsDownloading : tdsIdle;
    }
    void StartRow(TVideoItem &Row) override
    {
        Running.insert(&Row);
        Started << &Row;
    }
    void StopRow(TVideoItem &Row) override { Running.remove(&Row); }
    void ScrollToRow(const TVideoItem &) override {}
    void BatchFinished() override {}
    QString RowSite(const TVideoItem &Row) const override { return Sites.value(&Row); }
    // The parameter hides the set of the same name: this is a count handed in by the caller, not
    // the size of the set. With Limit 1 a count of 0 lets a row start and a count of 1 holds it
    // back.
    bool SiteMayStart(const QString &, int Running) const override { return Running < Limit; }
};

} // namespace

// Qt Test calls each private slot as a test, except that a slot ending in _data fills the table
// for the slot of the same name, which then runs once per table row. A failed check returns from
// the current function only, so the other rows and tests still run.
class TestResumeRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void siteOfALink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("site");
        // The first three rows must end at one name, because pacing is looked up and runs are
        // counted by site: www, the mobile host and the short link all have to share one
        // allowance.
        QTest::newRow("www") << "https://www.youtube.com/watch?v=x" << "youtube.com";
        QTest::newRow("mobile") << "https://m.youtube.com/watch?v=x" << "youtube.com";
        QTest::newRow("short link") << "https://youtu.be/x" << "youtube.com";
        // The host is put in lower case and loses its port, but its subdomain stays:
        // media.example.org is not cut down to example.org.
        QTest::newRow("other site") << "http://Media.Example.org:8080/a.mp4" << "media.example.org";
        QTest::newRow("loopback") << "http://127.0.0.1:9/clip.mp4" << "127.0.0.1";
        // Text without a host gives an empty site rather than an error.
        QTest::newRow("no host") << "not a link" << "";
    }
    void siteOfALink()
    {
        QFETCH(QString, link);
        QFETCH(QString, site);
        QCOMPARE(SitePacing::SiteOf(link), site);
    }

    // Every site gets "*", a site's own entry (or its domain's) overrides it key by key,
    // "all" overrides them all; what cannot be read is passed over and named.
    void paceOfASite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("runs");
        QTest::addColumn<double>("requests");
        QTest::addColumn<double>("interval");
        QTest::addColumn<double>("maxInterval");
        QTest::addColumn<bool>("problem");
        // Entries are separated by a semicolon or, as in the domain row below, by a line break.
        // Each is a site, a colon and key=value pairs with blanks between them.
        const QString defaults = QStringLiteral("*: runs=3; youtube.com: runs=2 requests=0.75 interval=2 max-interval=6");
        // Three runs are expected from an empty text too, so that number is built in and does not
        // depend on a "*" entry.
        QTest::newRow("empty text") << "" << "example.org" << 3 << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("any site") << defaults << "example.org" << 3 << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("youtube") << defaults << "youtube.com" << 2 << 0.75 << 2.0 << 6.0 << false;
        // The two entries add up: runs=1 comes from example.org and requests=2 from the entry of
        // video.example.org itself, which says nothing about runs.
        QTest::newRow("domain entry") << "example.org: runs=1\nvideo.example.org: requests=2" << "video.example.org" << 1
                                      << 2.0 << 0.0 << 0.0 << false;
        // Only the key that "all" names changes: requests goes from 0.75 to 3, while runs=2,
        // interval=2 and max-interval=6 stay as the youtube.com entry set them.
        QTest::newRow("all over a site") << defaults + QStringLiteral("; all: requests=3") << "youtube.com" << 2 << 3.0
                                         << 2.0 << 6.0 << false;
        // One bad key does not spoil its entry. Here runs=2 still counts beside the unknown speed,
        // and in the next row runs=1 counts although it follows a value that is no number.
        QTest::newRow("unknown key") << "*: runs=2 speed=9" << "a.org" << 2 << 0.0 << 0.0 << 0.0 << true;
        QTest::newRow("not a number") << "*: requests=soon runs=1" << "a.org" << 1 << 0.0 << 0.0 << 0.0 << true;
        // A value out of range is dropped, not cut to the nearest one allowed: the interval stays
        // 0. In the same way runs=0 below leaves the built-in 3, so a site cannot be shut off by
        // it.
        QTest::newRow("too long a pause") << "*: interval=99999" << "a.org" << 3 << 0.0 << 0.0 << 0.0 << true;
        QTest::newRow("no runs at all") << "*: runs=0" << "a.org" << 3 << 0.0 << 0.0 << 0.0 << true;
    }
    void paceOfASite()
    {
        QFETCH(QString, text);
        QFETCH(QString, site);
        QFETCH(int, runs);
        QFETCH(double, requests);
        QFETCH(double, interval);
        QFETCH(double, maxInterval);
        QFETCH(bool, problem);
        const TSitePace pace = SitePacing::PaceFor(text, site);
        QCOMPARE(pace.Runs, runs);
        QCOMPARE(pace.SleepRequests, requests);
        QCOMPARE(pace.SleepInterval, interval);
        QCOMPARE(pace.MaxSleepInterval, maxInterval);
        // Problem takes the text alone, without a site, and an empty answer means that it found
        // nothing to complain about.
        QCOMPARE(!SitePacing::Problem(text).isEmpty(), problem);
    }

    void paceBecomesEngineOptions_data()
    {
        QTest::addColumn<bool>("youtubeDl");
        QTest::addColumn<bool>("download");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");
        const QString pace = QStringLiteral("*: requests=0.5 interval=2 max-interval=6");
        // The expected list fixes the order of the options and how numbers are written: 2 becomes
        // "2", without a decimal part.
        QTest::newRow("download") << false << true << pace
                                  << QStringList{"--sleep-requests", "0.5", "--sleep-interval", "2",
                                                 "--max-sleep-interval", "6"};
        // A run that only asks for information keeps the pause between requests but gets neither
        // of the pauses that belong to a download.
        QTest::newRow("information run") << false << false << pace << QStringList{"--sleep-requests", "0.5"};
        // youtube-dl has no pause between requests.
        QTest::newRow("youtube-dl") << true << true << pace
                                    << QStringList{"--sleep-interval", "2", "--max-sleep-interval", "6"};
        // The engine refuses a maximum below the minimum.
        QTest::newRow("maximum below minimum") << false << true << "*: interval=5 max-interval=3"
                                               << QStringList{"--sleep-interval", "5"};
        // The number of runs at once has no engine option. It limits how many rows are started, so
        // a pace that sets only runs adds no arguments.
        QTest::newRow("no pacing") << false << true << "*: runs=2" << QStringList();
    }
    void paceBecomesEngineOptions()
    {
        QFETCH(bool, youtubeDl);
        QFETCH(bool, download);
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        TSettings settings;
        settings.UseYoutubeDl = youtubeDl;
        settings.SitePacing = text;
        QStringList out;
        // The site is worked out from the link. The texts in the table have only a "*" entry, so
        // example.org gets exactly the pace written there.
        SitePacing::AppendOptions(settings, QStringLiteral("https://example.org/v"), download, out);
        QCOMPARE(out, args);
    }

    void failuresThatPass_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        // The wording around the cause does not decide the kind: this line and the 404 line below
        // both begin with "unable to download video data", yet one passes and the other lasts.
        QTest::newRow("reset") << "ERROR: unable to download video data: [Errno 104] Connection reset by peer"
                               << int(RetryPolicy::fkTransient);
        QTest::newRow("time-out") << "ERROR: [generic] Unable to download webpage: The read operation timed out"
                                  << int(RetryPolicy::fkTransient);
        QTest::newRow("server error") << "ERROR: unable to download video data: HTTP Error 503: Service Unavailable"
                                      << int(RetryPolicy::fkTransient);
        // A 429 is in the same range of client errors as the 404 below, but it asks for patience,
        // so it has a kind of its own instead of counting as lasting.
        QTest::newRow("too many requests") << "ERROR: [youtube] x: HTTP Error 429: Too Many Requests"
                                           << int(RetryPolicy::fkSlowDown);
        // This message carries no HTTP status, so it has to be recognised by its words.
        QTest::newRow("bot check") << "ERROR: [youtube] x: Sign in to confirm you're not a bot"
                                   << int(RetryPolicy::fkSlowDown);
        QTest::newRow("gone") << "ERROR: unable to download video data: HTTP Error 404: Not Found"
                              << int(RetryPolicy::fkLasting);
        QTest::newRow("private") << "ERROR: [youtube] x: Private video" << int(RetryPolicy::fkLasting);
        // An errno does not make a failure transient by itself: 104 above is a dropped connection,
        // which a new try may get past, while 28 is a full disk, which waiting does not empty.
        QTest::newRow("full disk") << "ERROR: unable to write data: [Errno 28] No space left on device"
                                   << int(RetryPolicy::fkLasting);
    }
    void failuresThatPass()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QCOMPARE(int(RetryPolicy::Classify(line)), kind);
    }

    void backOffGrowsWithACap()
    {
        // Only the shape is checked for ordinary failures: the wait grows strictly over the first
        // three tries and the ninth waits no longer than the third. The seconds can be tuned
        // without touching this test.
        QVERIFY(RetryPolicy::BackoffSeconds(1) < RetryPolicy::BackoffSeconds(2));
        QVERIFY(RetryPolicy::BackoffSeconds(2) < RetryPolicy::BackoffSeconds(3));
        QCOMPARE(RetryPolicy::BackoffSeconds(9), RetryPolicy::BackoffSeconds(3));
        // For sites that ask for slowness the seconds are exact: one minute, then two, and half an
        // hour at the thirtieth try.
        QCOMPARE(RetryPolicy::SlowDownSeconds(1), 60);
        QCOMPARE(RetryPolicy::SlowDownSeconds(2), 120);
        QCOMPARE(RetryPolicy::SlowDownSeconds(30), 1800);
    }

    void retryAfterValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("seconds");
        // Blanks around the number are ignored.
        QTest::newRow("seconds") << QByteArray(" 120 ") << 120;
        // The test below fixes the present at 12:00:00 UTC on that day, so 12:01:30 is 90 seconds
        // away.
        QTest::newRow("date") << QByteArray("Sun, 03 Jan 2027 12:01:30 GMT") << 90;
        // A date gone by is still a valid answer and means no wait, 0. It must stay apart from -1,
        // which stands for a value that cannot be used.
        QTest::newRow("date gone by") << QByteArray("Sun, 03 Jan 2027 11:00:00 GMT") << 0;
        // A wait is cut to one day, 24 * 3600 = 86400 seconds, instead of being refused.
        QTest::newRow("more than a day") << QByteArray("999999") << 86400;
        QTest::newRow("negative") << QByteArray("-5") << -1;
        QTest::newRow("words") << QByteArray("later") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void retryAfterValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, seconds);
        // Parse is given the present time as an argument, so the date rows give the same result
        // whenever the test runs.
        const QDateTime now(QDate(2027, 1, 3), QTime(12, 0), Qt::UTC);
        QCOMPARE(RetryAfterProbe::Parse(value, now), seconds);
    }

    // The same video and streams always land in the same folder, in this run and the
    // next; other streams, another part or another link in another; a folder another
    // download holds is passed over.
    void partFolderFollowsWhatIsFetched()
    {
        QTemporaryDir root;
        // The lambda returns text, so it cannot use the QVERIFY macros, which leave with a plain
        // return. It reports trouble as a text in angle brackets, which the check on the first
        // folder then fails on and prints.
        auto folderOf = [&root](const TCommandLineParameters &media) {
            TDownloadPlan plan;
            plan.Media = media;
            plan.Settings.OutputFolderPath = root.filePath(QStringLiteral("out"));
            plan.TempFolder = root.filePath(QStringLiteral("temp"));
            plan.PartsFolder = root.filePath(QStringLiteral("temp/parts"));
            plan.Catalogue = mvdtest::YoutubeLikeCatalogue();
            TCommandLine chain;
            QString error;
            if (!TCommandLineGenerator(plan).Generate(chain, error))
                return QStringLiteral("<") + error + QLatin1Char('>');
            // Every file of the chain is made in its folder.
            for (const TCommandLineItem &item : chain.CommandLineItems())
                for (const QString &arg : item.Args)
                    if (arg.startsWith(root.path()) && !arg.startsWith(chain.PartFolder()) && item.Backend == bkyoutubedl)
                        return QStringLiteral("<outside: ") + arg + QLatin1Char('>');
            // Reached only if the engine's own arguments name no path under the root outside the
            // part folder. The output folder lies under the same root, so an engine told to write
            // straight into it would have been caught above.
            return chain.PartFolder();
        };
        TCommandLineParameters media{QStringLiteral("https://127.0.0.1/watch?v=x"), QStringLiteral("137"),
                                     QStringLiteral("en"), QStringLiteral("Title")};
        const QString first = folderOf(media);
        QVERIFY2(first.startsWith(root.filePath(QStringLiteral("temp/parts/part-"))), qPrintable(first));
        QCOMPARE(folderOf(media), first);
        // The title only names the result and does not change what is fetched, so a renamed
        // download has to find its partial files again.
        TCommandLineParameters renamed = media;
        renamed.Title = QStringLiteral("Another name");
        QCOMPARE(folderOf(renamed), first);
        // The plus sign turns each lambda into a plain function pointer. Without it the three
        // would have three different types and could not stand in one list.
        for (auto change : {+[](TCommandLineParameters &m) { m.FormatCode = QStringLiteral("248"); },
                            +[](TCommandLineParameters &m) { m.Url += QStringLiteral("&t=1"); },
                            +[](TCommandLineParameters &m) { m.Range = TTimeRange{10, 20}; }}) {
            // Each change is made to a fresh copy, so the format, the link and the time range are
            // each shown to matter alone.
            TCommandLineParameters other = media;
            change(other);
            QVERIFY(folderOf(other) != first);
        }
        // Held by a download that runs now: the next one gets a folder of its own.
        QVERIFY(QDir().mkpath(first));
        // The folder had to be made first, because the lock file lies inside it. Holder and asker
        // are in one process here, so a lock held by the same program must count as well.
        ProcessLocks::TFileLock held;
        QVERIFY(held.TryLock(first + QStringLiteral("/.lock")));
        QCOMPARE(folderOf(media), first + QStringLiteral("-2"));
        held.Release();
        // Once the lock is gone the plain name is free again, so a later try goes back to the
        // first folder instead of staying with "-2".
        QCOMPARE(folderOf(media), first);
    }

    // The start-up clean-up removes only what nobody owns, nobody uses and nobody touched
    // for a week.
    void cleanUpSparesWhatIsOwnedOrRecent()
    {
        mvdtest::ForgetDownloadHistory();
        TAppCore core(mvdtest::AppDir());
        QString error;
        QVERIFY2(core.Initialize(error), qPrintable(error));
        const QString parts = core.PartsFolder;
        QVERIFY(!parts.isEmpty());
        // Apart from the orphan, each folder has just one reason to be spared: a row owns it, its
        // times are new, its lock is held, or its name lacks the "part-" beginning.
        for (const char *name : {"part-orphan", "part-owned", "part-recent", "part-busy", "not-a-part"}) {
            QVERIFY(WriteFile(parts + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/x.mp4.part"), "data"));
            if (QLatin1String(name) != QLatin1String("part-recent")) {
                // Both file and folder are aged, because making the file also gave the folder a
                // new time. Eight days puts them just past the week.
                Age(parts + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/x.mp4.part"), 8);
                Age(parts + QLatin1Char('/') + QLatin1String(name), 8);
            }
        }
        auto row = std::make_shared<TVideoItem>(std::make_shared<TVideoInfo>());
        // Ownership is no mark in the folder itself: it is the row that names it, so the row also
        // has to be in the core's list before the clean-up runs.
        row->SetPartFolder(parts + QStringLiteral("/part-owned"));
        core.Rows.Append(row);
        ProcessLocks::TFileLock busy;
        QVERIFY(busy.TryLock(parts + QStringLiteral("/part-busy/.lock")));
        // Taking the lock made a new file and so renewed the folder's time. Both are aged again
        // afterwards, so that the lock and not a recent time is what spares this folder.
        Age(parts + QStringLiteral("/part-busy/.lock"), 8);
        Age(parts + QStringLiteral("/part-busy"), 8);

        QCOMPARE(core.RemoveOrphanParts(), 1);
        QStringList left = QDir(parts).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Sorted so that the comparison does not hang on the order in which the folder is listed.
        left.sort();
        QCOMPARE(left, (QStringList{"not-a-part", "part-busy", "part-owned", "part-recent"}));
        core.Rows.Clear();
    }

    // A size the video's document tells that the disk cannot take is said at the start;
    // the engine never runs.
    void knownSizeTooBigIsSaidNotTried()
    {
        mvdtest::FakeEngines fake;
        QVERIFY(fake.IsReady());
        // Calls recorded earlier are dropped, so the empty list checked at the end speaks for this
        // download alone.
        fake.ClearCalls();
        QTemporaryDir root;
        TAppCore core(mvdtest::AppDir());
        core.TempFolder = root.filePath(QStringLiteral("temp"));
        core.YTDlpPath = fake.EnginePath();
        core.FFMpegPath = fake.FFmpegPath();
        const QString doc = root.filePath(QStringLiteral("temp/video.info.json"));
        // 1e14 bytes is about 100 terabytes, chosen to exceed what the disk has free. The
        // format_id must equal the plan's format code, 140, or this size would not belong to the
        // download.
        QVERIFY(WriteFile(doc, R"({"formats": [{"format_id": "140", "filesize": 1e14}]})"));
        TDownloadPlan plan;
        plan.Media = TCommandLineParameters{QStringLiteral("https://127.0.0.1/watch?v=x"), QStringLiteral("140"),
                                            QString(), QStringLiteral("Title")};
        plan.Media.InfoJsonPath = doc;
        plan.Settings.OutputFolderPath = root.filePath(QStringLiteral("out"));
        plan.TempFolder = core.TempFolder;
        plan.PartsFolder = root.filePath(QStringLiteral("temp/parts"));
        plan.Catalogue = mvdtest::YoutubeLikeCatalogue();
        auto chain = std::make_unique<TCommandLine>();
        QString error;
        QVERIFY2(TCommandLineGenerator(plan).Generate(*chain, error), qPrintable(error));
        TDownloadProcess p(0);
        // Connected before Start, since the refusal comes at the very beginning of the run.
        TDownloadsController::ConnectProcess(core, p);
        QList<QPair<bool, QString>> done;
        p.DownloadDone = [&done](bool ok, const QString &m) { done << qMakePair(ok, m); };
        p.SetCommandLine(std::move(chain));
        p.Start(0);
        // Runs the event loop until the result is in, for ten seconds at most, so it does not
        // matter whether the report comes during Start or later.
        QVERIFY(QTest::qWaitFor([&] { return !done.isEmpty(); }, 10000));
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first, false);
        // Only the beginning of the message is compared, as the amounts that follow depend on the
        // machine.
        QVERIFY2(done.first().second.startsWith(QStringLiteral("Download failed: Not enough space: the download needs "
                                                               "about ")),
                 qPrintable(done.first().second));
        QVERIFY(fake.Calls().isEmpty());
        // Nothing was fetched, so nothing is kept.
        QCOMPARE(QDir(plan.PartsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // A site at its runs at once waits; the batch starts another site's row meanwhile and
    // the waiting row once the site's run ends, in list order otherwise.
    void batchKeepsToEachSitesRuns()
    {
        TRowList list;
        TSiteRows rows;
        TBatchModeLaunchManager launcher(rows, list);
        QList<TVideoItemPtr> items;
        // Rows 0, 1 and 3 belong to a.org and row 2 to b.org, so a waiting row stands in front of
        // one that may start.
        for (const char *site : {"a.org", "a.org", "b.org", "a.org"}) {
            items << std::make_shared<TVideoItem>(std::make_shared<TVideoInfo>());
            list.Append(items.last());
            rows.Sites.insert(items.last().get(), QLatin1String(site));
            launcher.ItemsToLaunch().append(items.last());
        }
        launcher.SetProcessCount(2);
        launcher.Launch();
        // Two places are free. Row 0 takes the first, row 1 is held back because a.org already has
        // its one run, and row 2 takes the second: a held row must not block those behind it.
        QCOMPARE(rows.Started, (QList<const TVideoItem *>{items[0].get(), items[2].get()}));
        // b.org's run ends: no a.org row may start while a.org's first runs.
        rows.Running.remove(items[2].get());
        launcher.LaunchNewProcess();
        // A place is free, but both rows left are a.org's and row 0 still runs, so the count stays
        // at two.
        QCOMPARE(rows.Started.size(), 2);
        rows.Running.remove(items[0].get());
        launcher.LaunchNewProcess();
        // Row 1 was passed over earlier but has kept its turn: it goes before row 3 of the same
        // site.
        QCOMPARE(rows.Started.last(), items[1].get());
        rows.Running.remove(items[1].get());
        launcher.LaunchNewProcess();
        QCOMPARE(rows.Started.last(), items[3].get());
        // All four rows have been started, yet row 3 still runs, so the batch is not over.
        QVERIFY(!launcher.IsFinished());
        rows.Running.clear();
        // With no row left to start and none running, this call is what lets the launcher find
        // that it is done.
        launcher.LaunchNewProcess();
        QVERIFY(launcher.IsFinished());
    }
};

MVD_TEST_MAIN(TestResumeRules)
#include "test_resume_rules.moc"
