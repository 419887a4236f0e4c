// The download history and subscription store on a real SQLite file.
#include "TestEnv.h"
#include "core/history/HistoryStore.h"
#include "core/util/SqliteDb.h"
#include "core/collections/SubscriptionStore.h"

#include <QFile>
#include <QTemporaryDir>

class TestHistoryStore : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<THistoryStore> FStore;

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

    void Fill()
    {
        QString error;
        QVERIFY(FStore->Record(Entry(QStringLiteral("Youtube"), QStringLiteral("abc"), QStringLiteral("Cats 100%"),
                                     QStringLiteral("https://y.example/watch?v=abc"), 1700000000),
                               error));
        QVERIFY(FStore->Record(Entry(QStringLiteral("Generic"), QStringLiteral("ep1"), QStringLiteral("Episode_one"),
                                     QStringLiteral("http://feed.example/ep1.mp3"), 1700000100),
                               error));
        QVERIFY(FStore->Record(Entry(QString(), QString(), QStringLiteral("Cached dogs"),
                                     QStringLiteral("http://site.example/dogs"), 1700000200),
                               error));
    }

private Q_SLOTS:
    void init()
    {
        QFile::remove(FDir.filePath(QStringLiteral("history.db")));
        FStore = std::make_unique<THistoryStore>();
        QString error;
        QVERIFY2(FStore->Open(FDir.filePath(QStringLiteral("history.db")), error), qPrintable(error));
        Fill();
    }

    void fileIsPrivate()
    {
        const QFile::Permissions p = QFile::permissions(FDir.filePath(QStringLiteral("history.db")));
        QVERIFY(!(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    }

    void key_data()
    {
        QTest::addColumn<QString>("extractorKey");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("extractor");
        QTest::addColumn<QString>("videoId");
        QTest::newRow("site key lower-cased") << "Youtube" << "abc" << "https://x/" << "youtube" << "abc";
        QTest::newRow("id is kept as is") << "Vimeo" << " AbC1 " << "" << "vimeo" << "AbC1";
        QTest::newRow("no id: the link") << "Generic" << "" << " http://a/b " << "generic" << "http://a/b";
        QTest::newRow("nothing from the engine") << "" << "" << "http://a/b" << "" << "http://a/b";
        QTest::newRow("an id without its site: the link") << "" << "abc" << "http://a/b" << "" << "http://a/b";
        // The generic extractor's id is the link's file name: only the link tells videos apart.
        QTest::newRow("generic: the link, not the file name")
            << "Generic" << "index" << " http://127.0.0.1:8000/a/index.m3u8 " << "generic"
            << "http://127.0.0.1:8000/a/index.m3u8";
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

    void find_data()
    {
        QTest::addColumn<QString>("extractorKey");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title"); // empty: not found
        QTest::newRow("key, any case of the extractor") << "YOUTUBE" << "abc" << "https://other/" << "Cats 100%";
        QTest::newRow("link alone") << "" << "" << "http://feed.example/ep1.mp3" << "Episode_one";
        QTest::newRow("entry without id, by its link") << "" << "" << "http://site.example/dogs" << "Cached dogs";
        QTest::newRow("same id on another site") << "Vimeo" << "abc" << "" << "";
        QTest::newRow("id case matters") << "Youtube" << "ABC" << "" << "";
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
        QCOMPARE(FStore->List().size(), 5);
        QCOMPARE(FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"), a)->Title, QStringLiteral("Stream A"));
        QCOMPARE(FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"), b)->Title, QStringLiteral("Stream B"));
        QVERIFY(!FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"),
                              QStringLiteral("http://127.0.0.1:8000/c/index.m3u8")));
        const THistoryEntry stream = *FStore->Find(QString(), QString(), b);
        QCOMPARE(stream.VideoId, b);
        QCOMPARE(stream.ArchiveLine(), QStringLiteral("generic index"));
        const THistoryEntry cats = *FStore->Find(QStringLiteral("Youtube"), QStringLiteral("abc"), QString());
        QCOMPARE(cats.Extractor + QLatin1Char(' ') + cats.VideoId, QStringLiteral("youtube abc"));

        const QString out = FDir.filePath(QStringLiteral("out.txt"));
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
        FStore.reset();
        const QString path = FDir.filePath(QStringLiteral("old.db"));
        QFile::remove(path);
        {
            TSqliteDb db;
            QString error;
            QVERIFY(db.OpenOrCreate(path, error));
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
        QVERIFY2(other.Open(path, error), qPrintable(error));
        FStore = std::make_unique<THistoryStore>();
        QVERIFY2(FStore->Open(path, error), qPrintable(error));

        const QString a = QStringLiteral("http://127.0.0.1:8000/a/index.m3u8");
        QCOMPARE(FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"), a)->Title, QStringLiteral("Old stream"));
        QVERIFY(!FStore->Find(QStringLiteral("Generic"), QStringLiteral("index"), QStringLiteral("http://127.0.0.1:8000/b/index.m3u8")));
        QCOMPARE(FStore->Find(QStringLiteral("youtube"), QStringLiteral("abc"), QString())->Title, QStringLiteral("Cats"));
        QVERIFY(FStore->ExportArchive(FDir.filePath(QStringLiteral("old.txt")), error));
        QFile o(FDir.filePath(QStringLiteral("old.txt")));
        QVERIFY(o.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(o.readAll()), QStringLiteral("generic index\nyoutube abc\n"));

        QVERIFY(other.Record(Entry(QStringLiteral("Generic"), QStringLiteral("index"), QStringLiteral("New stream"), a), error));
        const QList<THistoryEntry> entries = FStore->List();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(FStore->Find(QString(), QString(), a)->Title, QStringLiteral("New stream"));
        QCOMPARE(FStore->Find(QString(), QString(), a)->ArchiveLine(), QStringLiteral("generic index"));
    }

    void recordingAgainKeepsOneEntry()
    {
        QString error;
        QVERIFY(FStore->Record(Entry(QStringLiteral("youtube"), QStringLiteral("abc"), QStringLiteral("Cats again"),
                                     QStringLiteral("https://y.example/watch?v=abc"), 1700000900),
                               error));
        QCOMPARE(FStore->List().size(), 3);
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
        QTest::newRow("percent is literal") << "100%" << QStringList{"Cats 100%"};
        QTest::newRow("underscore is literal") << "e_o" << QStringList{"Episode_one"};
        QTest::newRow("quote is data") << "x' OR '1'='1" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        QStringList found;
        for (const THistoryEntry &e : FStore->List(search))
            found.append(e.Title);
        QCOMPARE(found, titles);
    }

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
        QCOMPARE(FStore->List().size(), 3 - removed);
    }

    void archiveImportAndExport()
    {
        const QString in = FDir.filePath(QStringLiteral("in.txt"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // yt-dlp writes the extractor lower-cased; other lines are not entries.
        f.write("youtube abc\nYoutube newid\n\nnospace\n generic  ep9 \nvimeo 123\r\n");
        f.close();
        QString error;
        QCOMPARE(FStore->ImportArchive(in, error), 3); // abc was known already
        QVERIFY(FStore->Find(QStringLiteral("Youtube"), QStringLiteral("newid"), QString()));
        QVERIFY(FStore->Find(QStringLiteral("Generic"), QStringLiteral("ep9"), QString()));
        QVERIFY(FStore->Find(QStringLiteral("Vimeo"), QStringLiteral("123"), QString()));
        QCOMPARE(FStore->ImportArchive(FDir.filePath(QStringLiteral("missing.txt")), error), -1);

        const QString out = FDir.filePath(QStringLiteral("out.txt"));
        QVERIFY(FStore->ExportArchive(out, error));
        QFile o(out);
        QVERIFY(o.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(o.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.sort();
        // The entry without an extractor has no line of the engine's format.
        QCOMPARE(lines, (QStringList{"generic ep1", "generic ep9", "vimeo 123", "youtube abc", "youtube newid"}));
    }

    void subscriptions()
    {
        TSubscriptionStore subs(*FStore);
        QString error;
        TSubscription s;
        s.Link = QStringLiteral(" http://feed.example/rss ");
        s.Format = QStringLiteral("Audio only");
        s.Output = QStringLiteral("/music/feed");
        QVERIFY(subs.Add(s, error));
        s.Format = QStringLiteral("Best quality");
        QVERIFY(subs.Add(s, error)); // renews, no second entry
        QCOMPARE(subs.List().size(), 1);
        QCOMPARE(subs.List().first().Link, QStringLiteral("http://feed.example/rss"));
        QCOMPARE(subs.List().first().Format, QStringLiteral("Best quality"));

        QVERIFY(subs.MarkSeen(s.Link, {QStringLiteral("http://feed.example/1.mp3")}, error));
        QVERIFY(subs.IsSeen(s.Link, QStringLiteral("http://feed.example/1.mp3")));
        QVERIFY(!subs.IsSeen(s.Link, QStringLiteral("http://feed.example/2.mp3")));
        QVERIFY(!subs.IsSeen(QStringLiteral("http://other/"), QStringLiteral("http://feed.example/1.mp3")));

        QVERIFY(subs.Remove(QStringLiteral("http://feed.example/rss")));
        QVERIFY(!subs.Remove(QStringLiteral("http://feed.example/rss")));
        QVERIFY(subs.List().isEmpty());
        // Subscribing again starts afresh.
        QVERIFY(!subs.IsSeen(s.Link, QStringLiteral("http://feed.example/1.mp3")));
    }
};

MVD_TEST_MAIN(TestHistoryStore)
#include "test_history_store.moc"
