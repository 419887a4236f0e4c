// The download history and subscription store on a real SQLite file.
#include "TestEnv.h"
#include "core/history/HistoryStore.h"
#include "core/util/SqliteDb.h"
#include "core/collections/SubscriptionStore.h"

#include "TaskWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

// Another program that holds the history's write lock for Seconds, started once it holds it.
bool HoldLock(QProcess &p, const QString &db, int seconds)
{
    // Only standard output is read back for the "held" line. A Python error goes to the test's own
    // error output, where it can be seen.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With isolation_level=None the sqlite3 module sends BEGIN EXCLUSIVE and COMMIT just as
    // written. The flush is needed because standard output is a pipe here: without it "held" would
    // sit in Python's buffer until the script ends, when the lock is already gone.
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sqlite3,sys,time\n"
                            "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                            "c.execute('BEGIN EXCLUSIVE')\n"
                            "print('held',flush=True)\n"
                            "time.sleep(float(sys.argv[2]))\n"
                            "c.execute('COMMIT')\n"),
             db, QString::number(seconds)});
    // False when nothing was printed within 10 seconds or the script ended early, for example
    // because BEGIN EXCLUSIVE failed. A caller has to check it before relying on the lock.
    return p.waitForReadyRead(10000) && p.readAll().startsWith("held");
}

} // namespace

// Qt Test calls init() before each slot and each data row, so they start from the same three
// entries in a new history.db. The temporary folder is shared by the whole run, though: other
// files a test leaves there are still present for the next one.
class TestHistoryStore : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Declared after the folder, so it is destroyed first and the database is closed before the
    // folder is deleted. Tests that work on the file themselves reset this pointer first.
    std::unique_ptr<THistoryStore> FStore;

    // The file path follows from the title: "Cached dogs" gives "/videos/Cached dogs.mp4", which
    // the file row of search_data() looks for.
    static THistoryEntry Entry(const QString &extractor, const QString &id, const QString &title, const QString &link,
                               qint64 time = 1700000000)
    {
        THistoryEntry e;
        e.Extractor = extractor;
        e.VideoId = id;
        e.Title = title;
        e.Link = link;
        e.FilePath = QStringLiteral("/videos/") + title + QStringLiteral(".mp4");
        e.Time = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
        return e;
    }

    // Records entries 100 seconds apart, so that "newest first" has one right answer. A failing
    // QVERIFY leaves only this helper and not init(), but the test still counts as failed.
    void Fill()
    {
        QString error;
        QVERIFY(FStore->Record(Entry(QStringLiteral("Youtube"), QStringLiteral("abc"), QStringLiteral("Cats 100%"),
                                     QStringLiteral("https://y.example/watch?v=abc"), 1700000000),
                               error));
        // The underscore in this title and the percent sign in the one before are there for the
        // search test, as both are wildcards in SQL's LIKE.
        QVERIFY(FStore->Record(Entry(QStringLiteral("Generic"), QStringLiteral("ep1"), QStringLiteral("Episode_one"),
                                     QStringLiteral("http://feed.example/ep1.mp3"), 1700000100),
                               error));
        // With neither extractor nor id, this entry is keyed by its link. It has no archive line,
        // so exports leave it out.
        QVERIFY(FStore->Record(Entry(QString(), QString(), QStringLiteral("Cached dogs"),
                                     QStringLiteral("http://site.example/dogs"), 1700000200),
                               error));
    }

private Q_SLOTS:
    void init()
    {
        // The store of the preceding test may still be open on this file. Linux allows the name to
        // be removed all the same, and the assignment below closes that store before Open()
        // creates the new file.
        QFile::remove(FDir.filePath(QStringLiteral("history.db")));
        FStore = std::make_unique<THistoryStore>();
        QString error;
        QVERIFY2(FStore->Open(FDir.filePath(QStringLiteral("history.db")), error), qPrintable(error));
        Fill();
    }

    void fileIsPrivate()
    {
        // Checks the read and write bits of group and others on the database file itself; the
        // owner's bits are left open.
        const QFile::Permissions p = QFile::permissions(FDir.filePath(QStringLiteral("history.db")));
        QVERIFY(!(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    }

    // The first three columns go into MakeKey(), the last two are the key it should return.
    void key_data()
    {
        QTest::addColumn<QString>("extractorKey");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("extractor");
        QTest::addColumn<QString>("videoId");
        QTest::newRow("site key lower-cased") << "Youtube" << "abc" << "https://x/" << "youtube" << "abc";
        // Blanks around the id are cut but its case stays, since ids that differ only in case are
        // different videos. The extractor is the part that is lower-cased.
        QTest::newRow("id is kept as is") << "Vimeo" << " AbC1 " << "" << "vimeo" << "AbC1";
        QTest::newRow("no id: the link") << "Generic" << "" << " http://a/b " << "generic" << "http://a/b";
        QTest::newRow("nothing from the engine") << "" << "" << "http://a/b" << "" << "http://a/b";
        QTest::newRow("an id without its site: the link") << "" << "abc" << "http://a/b" << "" << "http://a/b";
        // The generic extractor's id is the link's file name: only the link tells videos apart.
        QTest::newRow("generic: the link, not the file name")
            << "Generic" << "index" << " http://127.0.0.1:8000/a/index.m3u8 " << "generic"
            << "http://127.0.0.1:8000/a/index.m3u8";
        // The link takes the place of a generic id only when there is a link. With an empty one,
        // "ep9" is still better than an empty key.
        QTest::newRow("generic without a link: its id") << "generic" << "ep9" << "" << "generic" << "ep9";
    }
    void key()
    {
        QFETCH(QString, extractorKey);
        QFETCH(QString, id);
        QFETCH(QString, link);
        QFETCH(QString, extractor);
        QFETCH(QString, videoId);
        QString madeExtractor;
        QString madeId;
        THistoryStore::MakeKey(extractorKey, id, link, madeExtractor, madeId);
        QCOMPARE(madeExtractor, extractor);
        QCOMPARE(madeId, videoId);
    }

    // The lookup goes by key or by link, and the rows below separate the two ways. The expected
    // title also tells whether an entry should be found at all.
    void find_data()
    {
        QTest::addColumn<QString>("extractorKey");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title"); // empty: not found
        // The link given here belongs to no entry, so the match can only come from the key
        // "youtube abc".
        QTest::newRow("key, any case of the extractor") << "YOUTUBE" << "abc" << "https://other/" << "Cats 100%";
        QTest::newRow("link alone") << "" << "" << "http://feed.example/ep1.mp3" << "Episode_one";
        QTest::newRow("entry without id, by its link") << "" << "" << "http://site.example/dogs" << "Cached dogs";
        QTest::newRow("same id on another site") << "Vimeo" << "abc" << "" << "";
        QTest::newRow("id case matters") << "Youtube" << "ABC" << "" << "";
        // "Cached dogs" was recorded with an empty extractor and id. An empty lookup must not
        // match it through those empty values.
        QTest::newRow("empty key and link find nothing") << "" << "" << "" << "";
        QTest::newRow("an id without its site finds nothing") << "" << "abc" << "" << "";
        QTest::newRow("unknown link") << "" << "" << "http://feed.example/ep2.mp3" << "";
    }
    void find()
    {
        QFETCH(QString, extractorKey);
        QFETCH(QString, id);
        QFETCH(QString, link);
        QFETCH(QString, title);
        const auto entry = FStore->Find(extractorKey, id, link);
        // Checked before the title is read: a failed QCOMPARE returns from the test, so a wrong
        // hit or miss is reported as such.
        QCOMPARE(entry.has_value(), !title.isEmpty());
        if (entry)
            QCOMPARE(entry->Title, title);
    }

    // Two streams whose links end in the same file name are two videos; a video of a site
    // with ids of its own keeps its key; the engine's archive still gets "extractor id".
    void sameFileNameUnderTwoLinks()
    {
        QString error;
        const QString a = QStringLiteral("http://127.0.0.1:8000/a/index.m3u8");
        const QString b = QStringLiteral("http://127.0.0.1:8000/b/index.m3u8");
        QVERIFY(FStore->Record(Entry(QStringLiteral("Generic"), QStringLiteral("index"), QStringLiteral("Stream A"), a,
                                     1700000250),
                               error));
        QVERIFY(FStore->Record(Entry(QStringLiteral("Generic"), QStringLiteral("index"), QStringLiteral("Stream B"), b,
                                     1700000300),
                               error));
        // The three entries of Fill() plus two streams. If "generic index" were the key, the
        // second stream would have replaced the first and there would be 4.
        QCOMPARE(FStore->List().size(), 5);
        QCOMPARE(FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"), a)->Title, QStringLiteral("Stream A"));
        QCOMPARE(FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"), b)->Title, QStringLiteral("Stream B"));
        QVERIFY(!FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"),
                              QStringLiteral("http://127.0.0.1:8000/c/index.m3u8")));
        // Looked up by link alone, the entry shows both of its identities: VideoId holds the link
        // that serves as its key, while ArchiveLine() still gives the "index" that the engine
        // knows.
        const THistoryEntry stream = *FStore->Find(QString(), QString(), b);
        QCOMPARE(stream.VideoId, b);
        QCOMPARE(stream.ArchiveLine(), QStringLiteral("generic index"));
        const THistoryEntry cats = *FStore->Find(QStringLiteral("Youtube"), QStringLiteral("abc"), QString());
        QCOMPARE(cats.Extractor + QLatin1Char(' ') + cats.VideoId, QStringLiteral("youtube abc"));

        const QString out = FDir.filePath(QStringLiteral("out.txt"));
        // The export goes by archive lines, not by keys. Five entries therefore give three lines:
        // the two streams share "generic index" and "Cached dogs" has none.
        QVERIFY(FStore->ExportArchive(out, error));
        QFile o(out);
        QVERIFY(o.open(QIODevice::ReadOnly));
        // The engine knows both streams by one line.
        QCOMPARE(QString::fromUtf8(o.readAll()), QStringLiteral("youtube abc\ngeneric ep1\ngeneric index\n"));
        // Forgetting one stream leaves the other.
        QCOMPARE(FStore->Forget(a), 1);
        QVERIFY(FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"), b));
    }

    // A file written before links were the key of such videos: its rows are found as they
    // were, without standing for every stream of the same file name, and a new download of
    // one of them keeps one entry.
    void fileOfAnEarlierVersion()
    {
        // Closes the store that init() opened on history.db, as this test works on a file of its
        // own.
        FStore.reset();
        const QString path = FDir.filePath(QStringLiteral("old.db"));
        QFile::remove(path);
        {
            // The inner scope closes this raw connection before the stores open the file, so they
            // find a finished file with no lock on it.
            TSqliteDb db;
            QString error;
            QVERIFY(db.OpenOrCreate(path, error));
            // In this table the generic row has the bare file name "index" as its video_id, where
            // MakeKey() would now give the link. It holds one row of that kind and one with an
            // ordinary site id.
            QVERIFY2(db.Exec("CREATE TABLE history(extractor TEXT NOT NULL, video_id TEXT NOT NULL, title TEXT, "
                             "link TEXT, file TEXT, format TEXT, size INTEGER, time INTEGER, "
                             "PRIMARY KEY(extractor, video_id));"
                             "INSERT INTO history VALUES('generic', 'index', 'Old stream', "
                             "'http://127.0.0.1:8000/a/index.m3u8', '/v/Old stream.mp4', 'Best', 10, 1600000000);"
                             "INSERT INTO history VALUES('youtube', 'abc', 'Cats', 'https://y.example/watch?v=abc', "
                             "'/v/Cats.mp4', '720p MP4', 20, 1600000100);",
                             error),
                     qPrintable(error));
        }
        // Opened twice, as by the window and the headless program.
        THistoryStore other;
        QString error;
        // Both Open() calls have to succeed, the second while the first store still has the file
        // open.
        QVERIFY2(other.Open(path, error), qPrintable(error));
        FStore = std::make_unique<THistoryStore>();
        QVERIFY2(FStore->Open(path, error), qPrintable(error));

        const QString a = QStringLiteral("http://127.0.0.1:8000/a/index.m3u8");
        // The old row is found through its own link a. Link b ends in the same file name but must
        // find nothing, although "index" is the id stored in the row.
        QCOMPARE(FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"), a)->Title, QStringLiteral("Old stream"));
        QVERIFY(!FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"), QStringLiteral("http://127.0.0.1:8000/b/index.m3u8")));
        QCOMPARE(FStore->Find(QStringLiteral("youtube"), QStringLiteral("abc"), QString())->Title, QStringLiteral("Cats"));
        QVERIFY(FStore->ExportArchive(FDir.filePath(QStringLiteral("old.txt")), error));
        QFile o(FDir.filePath(QStringLiteral("old.txt")));
        QVERIFY(o.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(o.readAll()), QStringLiteral("generic index\nyoutube abc\n"));

        // Written through one store and read through the other. The count stays at 2 because the
        // new entry takes the place of the old row of the same link, even though that row was
        // stored under "index".
        QVERIFY(other.Record(Entry(QStringLiteral("Generic"), QStringLiteral("index"), QStringLiteral("New stream"), a), error));
        const QList<THistoryEntry> entries = FStore->List();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(FStore->Find(QString(), QString(), a)->Title, QStringLiteral("New stream"));
        QCOMPARE(FStore->Find(QString(), QString(), a)->ArchiveLine(), QStringLiteral("generic index"));
    }

    void recordingAgainKeepsOneEntry()
    {
        QString error;
        // Fill() recorded this video as "Youtube"; the lower-case spelling leads to the same key,
        // so the row is renewed and not doubled.
        QVERIFY(FStore->Record(Entry(QStringLiteral("youtube"), QStringLiteral("abc"), QStringLiteral("Cats again"),
                                     QStringLiteral("https://y.example/watch?v=abc"), 1700000900),
                               error));
        QCOMPARE(FStore->List().size(), 3);
        // The later time, 1700000900 against 1700000200 for "Cached dogs", moves the renewed entry
        // to the front of the list.
        QCOMPARE(FStore->List().first().Title, QStringLiteral("Cats again"));
        QCOMPARE(FStore->List().first().Time.toSecsSinceEpoch(), 1700000900);
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("all, newest first") << "" << QStringList{"Cached dogs", "Episode_one", "Cats 100%"};
        QTest::newRow("title, any case") << "cats" << QStringList{"Cats 100%"};
        QTest::newRow("link") << "feed.example" << QStringList{"Episode_one"};
        QTest::newRow("file") << "/videos/Cached" << QStringList{"Cached dogs"};
        // In LIKE a percent sign stands for any run of characters and an underscore for any single
        // one. This row and the next expect them to be matched as typed.
        QTest::newRow("percent is literal") << "100%" << QStringList{"Cats 100%"};
        QTest::newRow("underscore is literal") << "e_o" << QStringList{"Episode_one"};
        // Put into the statement as text, this quote would end the string and make the condition
        // true for all rows. Treated as a plain value it matches no entry, hence the empty list.
        QTest::newRow("quote is data") << "x' OR '1'='1" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        QStringList found;
        for (const THistoryEntry &e : FStore->List(search))
            found.append(e.Title);
        // Compares the lists in order, so the sorting is tested together with the filter.
        QCOMPARE(found, titles);
    }

    // Forget() takes either a link or an archive line of the form "extractor id" and returns how
    // many entries it removed. Blank text counts as nothing, not as a match for empty fields.
    void forget_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("removed");
        QTest::newRow("link") << "http://feed.example/ep1.mp3" << 1;
        QTest::newRow("archive line") << "youtube abc" << 1;
        QTest::newRow("unknown") << "http://nowhere/" << 0;
        QTest::newRow("empty") << "  " << 0;
    }
    void forget()
    {
        QFETCH(QString, what);
        QFETCH(int, removed);
        QCOMPARE(FStore->Forget(what), removed);
        // Shows that the returned number agrees with what really left the table.
        QCOMPARE(FStore->List().size(), 3 - removed);
    }

    void archiveImportAndExport()
    {
        const QString in = FDir.filePath(QStringLiteral("in.txt"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // yt-dlp writes the extractor lower-cased; other lines are not entries.
        f.write("youtube abc\nYoutube newid\n\nnospace\n generic  ep9 \nvimeo 123\r\n");
        // Closing writes out the buffered lines; the import opens the file by its name and would
        // otherwise read too little.
        f.close();
        QString error;
        // Of the lines written, "newid", "ep9" and "123" are new. The blank line and "nospace" are
        // skipped, and the doubled blank and the carriage return do not become part of an id.
        QCOMPARE(FStore->ImportArchive(in, error), 3); // abc was known already
        QVERIFY(FStore->Find(QStringLiteral("Youtube"), QStringLiteral("newid"), QString()));
        QVERIFY(FStore->Find(QStringLiteral("Generic"), QStringLiteral("ep9"), QString()));
        QVERIFY(FStore->Find(QStringLiteral("Vimeo"), QStringLiteral("123"), QString()));
        // A file that cannot be read gives -1, which keeps it apart from 0, a readable file with
        // nothing new in it.
        QCOMPARE(FStore->ImportArchive(FDir.filePath(QStringLiteral("missing.txt")), error), -1);

        const QString out = FDir.filePath(QStringLiteral("out.txt"));
        QVERIFY(FStore->ExportArchive(out, error));
        QFile o(out);
        QVERIFY(o.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(o.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Sorted so that the test does not depend on the order in which imported entries are
        // exported.
        lines.sort();
        // The entry without an extractor has no line of the engine's format.
        QCOMPARE(lines, (QStringList{"generic ep1", "generic ep9", "vimeo 123", "youtube abc", "youtube newid"}));
    }

    // Another program holds the file longer than any wait: the record is not lost, it is
    // written once the file is free, without holding up the one who recorded it.
    void lockedFileKeepsTheRecord()
    {
        const QString db = FDir.filePath(QStringLiteral("history.db"));
        QProcess holder;
        // The lock lasts 20 seconds, well beyond the 5 seconds that Record() is allowed below, so
        // a Record() that waited for the lock would fail the test.
        QVERIFY(HoldLock(holder, db, 20));
        QElapsedTimer clock;
        clock.start();
        QString error;
        QString note;
        QVERIFY(FStore->Record(Entry(QStringLiteral("Youtube"), QStringLiteral("late"), QStringLiteral("Late"),
                                     QStringLiteral("https://y.example/watch?v=late")),
                               error, &note));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(note.startsWith(QStringLiteral("The download history is busy")), qPrintable(note));
        // Record() returned true although nothing could reach the database yet. The entry counts
        // as pending until the lock is gone.
        QCOMPARE(FStore->PendingCount(), 1);
        // A second program that ends before the file is free leaves its record beside it.
        {
            THistoryStore other;
            QVERIFY(other.Open(db, error));
            QVERIFY(other.Record(Entry(QStringLiteral("Youtube"), QStringLiteral("other"), QStringLiteral("Other"),
                                       QStringLiteral("https://y.example/watch?v=other")),
                                 error));
            // Two, not one: the count takes in the record left waiting by FStore as well as its
            // own, so both programs share the waiting records.
            QCOMPARE(other.PendingCount(), 2);
        }
        QVERIFY(holder.waitForFinished(30000));
        // Exit code 0 means that the script got through to its COMMIT, so the lock was held for
        // its full time.
        QCOMPARE(holder.exitCode(), 0);
        // No further Record() is made here. The waiting entries have to reach the database without
        // one, including the one whose store no longer exists.
        QVERIFY(PollWhile([this] { return FStore->PendingCount() > 0; }, 50, 10000));
        QVERIFY(FStore->Find(QStringLiteral("Youtube"), QStringLiteral("late"), QString()));
        QVERIFY(FStore->Find(QStringLiteral("Youtube"), QStringLiteral("other"), QString()));
        QVERIFY(!QFile::exists(db + QStringLiteral(".pending")));
        QCOMPARE(FStore->List().size(), 5);
    }

    // A file that is no database, or whose pages cannot be read, is said in plain words,
    // kept aside and replaced by a fresh one that records again.
    void damagedFileIsSaidAndReplaced_data()
    {
        QTest::addColumn<bool>("header");
        QTest::newRow("not a database") << true;
        QTest::newRow("pages damaged") << false;
    }
    void damagedFileIsSaidAndReplaced()
    {
        QFETCH(bool, header);
        const QString db = FDir.filePath(QStringLiteral("history.db"));
        QString error;
        // Each title carries 100 filler characters, so 2000 rows hold at least 200,000 bytes. That
        // gives the file enough pages for the damage below to land in the middle.
        for (int i = 0; i < 2000; ++i)
            QVERIFY(FStore->Record(Entry(QStringLiteral("Youtube"), QStringLiteral("v%1").arg(i),
                                         QStringLiteral("Video %1 ").arg(i) + QString(100, QLatin1Char('x')),
                                         QStringLiteral("https://y.example/%1").arg(i)),
                                   error));
        FStore.reset();
        // Pages in a leftover write-ahead log could stand in for the ones overwritten below and
        // hide the damage.
        QFile::remove(db + QStringLiteral("-wal"));
        QFile::remove(db + QStringLiteral("-shm"));
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (header) {
                // Overwrites the start of the file, where SQLite expects its fixed header text, so
                // it is not recognised as a database.
                f.write(QByteArray(4096, 'Z'));
            } else {
                // Above 64 KiB the middle lies beyond byte 32,768, and 16,384 bytes from there end
                // before byte 49,152. The header stays intact and the file does not grow.
                QVERIFY(f.size() > 64 * 1024);
                f.seek(f.size() / 2);
                f.write(QByteArray(16384, '\xA5'));
            }
        }
        // The folder outlives a data row, so the copy kept by the first row would satisfy the
        // exists() check of the second.
        QFile::remove(db + QStringLiteral(".damaged"));
        THistoryStore store;
        QVERIFY2(store.Open(db, error), qPrintable(error));
        // Only the start and the end of the message are fixed; the reason between them differs
        // with the kind of damage.
        QVERIFY2(store.Damage().startsWith(QStringLiteral("The download history is damaged: ")), qPrintable(store.Damage()));
        QVERIFY2(store.Damage().endsWith(QStringLiteral(" (a copy is kept as history.db.damaged)")), qPrintable(store.Damage()));
        QVERIFY(QFile::exists(db + QStringLiteral(".damaged")));
        QVERIFY(store.List().isEmpty());
        QVERIFY(store.Record(Entry(QStringLiteral("Youtube"), QStringLiteral("new"), QStringLiteral("New"),
                                   QStringLiteral("https://y.example/new")),
                             error));
        QCOMPARE(store.List().size(), 1);
        // Opened again, the fresh file is sound.
        THistoryStore again;
        QVERIFY(again.Open(db, error));
        QVERIFY(again.Damage().isEmpty());
        QCOMPARE(again.List().size(), 1);
    }

    // A long import stops within a moment of being asked, and what it took stays whole.
    void importStopsWhenAsked()
    {
        const QString archive = FDir.filePath(QStringLiteral("big.txt"));
        {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray chunk;
            for (int i = 0; i < 3000000; ++i) {
                chunk += "youtube id" + QByteArray::number(i) + '\n';
                // The shift binds tighter than the comparison, so the text is written out each
                // time it passes 1 MiB and is not held in memory as a whole.
                if (chunk.size() > 1 << 20) {
                    f.write(chunk);
                    chunk.clear();
                }
            }
            f.write(chunk);
        }
        // Both flags are shared between the two threads while the import runs, so they are atomic.
        // The plain variables below are read only after join(), which makes the worker's writes
        // visible.
        std::atomic<bool> abort{false};
        std::atomic<bool> done{false};
        int added = 0;
        bool stopped = false;
        QString error;
        std::thread worker([&] {
            added = FStore->ImportArchive(archive, error, &abort, &stopped);
            done = true;
        });
        // Gives the import time to take some lines before it is stopped; the test needs a partial
        // result, not an empty one.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        abort = true;
        while (!done && clock.elapsed() < 10000)
            QTest::qWait(5);
        // Has to come before the checks: a failing QVERIFY returns at once, and destroying a
        // thread that is still joinable ends the program.
        worker.join();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(stopped);
        QVERIFY(added > 0 && added < 3000000);
        // The number reported must equal the rows kept, on top of the three from Fill(). A batch
        // lost or counted twice at the stop would show here.
        QCOMPARE(FStore->List().size(), 3 + added);
    }

    void subscriptions()
    {
        TSubscriptionStore subs(*FStore);
        QString error;
        TSubscription s;
        // The blanks are deliberate: the stored link is expected without them, while later calls
        // pass this untrimmed form again.
        s.Link = QStringLiteral(" http://feed.example/rss ");
        s.Format = QStringLiteral("Audio only");
        s.Output = QStringLiteral("/music/feed");
        QVERIFY(subs.Add(s, error));
        s.Format = QStringLiteral("Best quality");
        QVERIFY(subs.Add(s, error)); // renews, no second entry
        QCOMPARE(subs.List().size(), 1);
        QCOMPARE(subs.List().first().Link, QStringLiteral("http://feed.example/rss"));
        QCOMPARE(subs.List().first().Format, QStringLiteral("Best quality"));

        // Seen items belong to one subscription. The same item asked for under another link is
        // therefore not seen.
        QVERIFY(subs.MarkSeen(s.Link, {QStringLiteral("http://feed.example/1.mp3")}, error));
        QVERIFY(subs.IsSeen(s.Link, QStringLiteral("http://feed.example/1.mp3")));
        QVERIFY(!subs.IsSeen(s.Link, QStringLiteral("http://feed.example/2.mp3")));
        QVERIFY(!subs.IsSeen(QStringLiteral("http://other/"), QStringLiteral("http://feed.example/1.mp3")));

        // The first call removes the subscription and the second finds nothing and returns false.
        // The items marked as seen go with it, as the last check shows.
        QVERIFY(subs.Remove(QStringLiteral("http://feed.example/rss")));
        QVERIFY(!subs.Remove(QStringLiteral("http://feed.example/rss")));
        QVERIFY(subs.List().isEmpty());
        // Subscribing again starts afresh.
        QVERIFY(!subs.IsSeen(s.Link, QStringLiteral("http://feed.example/1.mp3")));
    }
};

// The .moc include after this is needed because a Q_OBJECT class defined in a .cpp file must have
// its generated code compiled into the same file.
MVD_TEST_MAIN(TestHistoryStore)
#include "test_history_store.moc"
