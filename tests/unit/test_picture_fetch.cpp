/*
 * Checks how a list of candidate addresses becomes one small JPEG in a picture folder. Some tests
 * put a lambda in place of the download, which copies a local picture and records the addresses
 * asked for; the others let the real downloader talk to a local HTTP server and count its
 * requests. Every test builds its own target folder and fetcher, so remembered results don't carry
 * over, while the source pictures go to a folder shared by the class. An empty path as the result
 * means that no candidate gave a picture.
 */
#include "LocalHttpServer.h"
#include "TaskWait.h"
#include "TestEnv.h"
#include "core/video/PictureFetch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

// The format is passed explicitly, so the file suffix plays no part. A failed QVERIFY2 marks the
// test as failed but returns only from this helper, so the caller still runs its next line.
void WriteImage(const QString &path, int w, int h, const char *format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    QImageWriter writer(path, format);
    QVERIFY2(writer.write(img), qPrintable(writer.errorString()));
}

// Returns bare names, not paths. Hidden files are listed too, so a leftover whose name starts with
// a dot would also break the comparisons.
QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestPictureFetch : public QObject
{
    Q_OBJECT

    QTemporaryDir FTemp;

private Q_SLOTS:
    void jpegIsShrunk()
    {
        const QString source = FTemp.filePath(QStringLiteral("source.jpg"));
        WriteImage(source, 1280, 720, "jpeg");
        QTemporaryDir temp;
        TPictureFetch fetch(temp.path(), QString());
        QStringList requested;
        // Success is reported by an empty err together with a file at the given path. The QVERIFY
        // leaves only the lambda when it fails, not the test.
        fetch.SetFileFetcher([&](const QString &url, const QString &agent, const QString &file, QString &err) {
            requested << url;
            QVERIFY(agent.startsWith(QStringLiteral("Mozilla/5.0")));
            err.clear();
            // QFile::copy doesn't overwrite, so the target must not exist yet. Its result is
            // ignored here; a failed copy would show later as a missing picture.
            QFile::copy(source, file);
        });
        const QString path = AwaitTask(fetch.Fetch(TPictureFetch::Candidates(QStringLiteral("https://i.example/vi/a/hq.jpg?v=2"))));
        QCOMPARE(requested, QStringList{QStringLiteral("https://i.example/vi/a/hq.jpg?v=2")});
        QVERIFY(path.startsWith(QDir(temp.path()).absolutePath() + QStringLiteral("/{")));
        QVERIFY(path.endsWith(QStringLiteral("}.jpeg")));
        // The picture is scaled to a width of 84 with its proportions kept: 84 * 720 / 1280 =
        // 47.25, which gives 47.
        QCOMPARE(QImage(path).size(), QSize(84, 47));
        // The same address again is the same file, fetched once.
        QCOMPARE(AwaitTask(fetch.Fetch(TPictureFetch::Candidates(QStringLiteral("https://i.example/vi/a/hq.jpg?v=2")))), path);
        QCOMPARE(requested.size(), 1);
    }

    void overHttp()
    {
        // The real downloader: the big picture is missing, the smaller one is served.
        const QString jpeg = FTemp.filePath(QStringLiteral("served.jpg"));
        WriteImage(jpeg, 320, 180, "jpeg");
        LocalHttpServer server;
        server.ServeFile(QStringLiteral("/vi/a/mqdefault.jpg"), jpeg, "image/jpeg");
        QTemporaryDir temp;
        TPictureFetch fetch(temp.path(), QString());
        // Only one address is passed in; Candidates adds the mqdefault.jpg one itself. The server
        // has no route for the first, so the result can come only from the second.
        const QString path = AwaitTask(
            fetch.Fetch(TPictureFetch::Candidates(server.Url(QStringLiteral("/vi/a/maxresdefault.jpg")) + QStringLiteral("?sqp=1"))));
        QVERIFY(!path.isEmpty());
        QCOMPARE(QImage(path).size(), QSize(84, 47));
        QCOMPARE(server.RequestCount(QStringLiteral("/vi/a/maxresdefault.jpg")), 3); // three attempts
        const RecordedRequest last = server.Requests().last();
        QCOMPARE(last.Target, QStringLiteral("/vi/a/mqdefault.jpg"));
        QVERIFY(last.Header("User-Agent").startsWith("Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
        // The finished picture is the one file left, so what was downloaded on the way to it has
        // been removed.
        QCOMPARE(FilesIn(temp.path()), QStringList{QFileInfo(path).fileName()});
    }

    // An address that streams for ever: the download stops at the cap, counts as no
    // picture (not asked again, no file left).
    void endlessStopsAtTheCap()
    {
        LocalHttpServer server;
        HttpResponse endless;
        endless.Headers = {{"Content-Type", "image/jpeg"}};
        // This 64 KiB block is the body that the server goes on sending, so the transfer has no
        // natural end and the client has to break it off.
        endless.Body = QByteArray(64 * 1024, '\xff');
        endless.Endless = true;
        server.SetRoute(QStringLiteral("/vi/b/endless.jpg"), endless);
        QTemporaryDir temp;
        TPictureFetch fetch(temp.path(), QString());
        const QStringList links = TPictureFetch::Candidates(server.Url(QStringLiteral("/vi/b/endless.jpg")));
        QCOMPARE(AwaitTask(fetch.Fetch(links)), QString());
        // Both candidates are the same address here; each is asked for once.
        QCOMPARE(server.RequestCount(QStringLiteral("/vi/b/endless.jpg")), 2);
        // Two downloads may each reach MaxBytes. The extra 16 MiB leaves room for data the server
        // has already sent but the client hasn't read when it stops.
        QVERIFY2(server.BodyBytesSent() < 2 * TPictureFetch::MaxBytes + 16 * 1024 * 1024,
                 qPrintable(QString::number(server.BodyBytesSent())));
        QCOMPARE(FilesIn(temp.path()), QStringList());
        // Asking again with the same links gives the empty answer from memory: the request count
        // stays at 2.
        QCOMPARE(AwaitTask(fetch.Fetch(links)), QString());
        QCOMPARE(server.RequestCount(QStringLiteral("/vi/b/endless.jpg")), 2);
    }

    // A picture that answers slowly costs its one deadline in all: not per attempt, not per
    // address (two addresses of three attempts each used to cost six times as much).
    void slowPictureCostsOneDeadline()
    {
        LocalHttpServer server;
        HttpResponse slow;
        slow.Headers = {{"Content-Type", "image/jpeg"}};
        slow.Body = QByteArray(1024 * 1024, '\xff');
        // 1 MiB in chunks of 16 bytes is 65536 chunks; at 200 ms each that takes over three hours,
        // so only the deadline can end the transfer.
        slow.ChunkSize = 16;
        slow.ChunkDelayMs = 200;
        server.SetRoute(QStringLiteral("/vi/c/maxresdefault.jpg"), slow);
        server.SetRoute(QStringLiteral("/vi/c/mqdefault.jpg"), slow);
        QTemporaryDir temp;
        TPictureFetch fetch(temp.path(), QString());
        fetch.SetDeadlineMs(1500);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(AwaitTask(fetch.Fetch(TPictureFetch::Candidates(server.Url(QStringLiteral("/vi/c/maxresdefault.jpg"))))),
                 QString());
        const qint64 took = clock.elapsed();
        // One second of slack is allowed above the deadline. A deadline per address would take 2 *
        // 1500 = 3000 ms and miss the limit of 2500.
        QVERIFY2(took < 1500 + 1000, qPrintable(QString::number(took)));
        QCOMPARE(FilesIn(temp.path()), QStringList());
    }

    // Many videos naming one picture at the same time (a feed's episodes and the show's
    // cover): one fetch, one file.
    void oneFetchForOnePictureAskedTogether()
    {
        const QString jpeg = FTemp.filePath(QStringLiteral("cover.jpg"));
        WriteImage(jpeg, 320, 180, "jpeg");
        LocalHttpServer server;
        HttpResponse cover;
        cover.Headers = {{"Content-Type", "image/jpeg"}};
        cover.FilePath = jpeg;
        // The delay keeps the first request open while the other nine are started, so they meet a
        // fetch in progress and not a finished file.
        cover.DelayMs = 200;
        server.SetRoute(QStringLiteral("/cover.jpg"), cover);
        QTemporaryDir temp;
        TPictureFetch fetch(temp.path(), QString());
        const QStringList links{server.Url(QStringLiteral("/cover.jpg"))};
        std::vector<std::unique_ptr<TResultJob<QString>>> jobs;
        for (int i = 0; i < 10; ++i) {
            jobs.push_back(std::make_unique<TResultJob<QString>>());
            jobs.back()->Start(fetch.Fetch(links));
        }
        // Waits until the fetcher is idle and the last job is done. That says nothing about the
        // other jobs, so the loop below checks each one.
        QVERIFY(PollWhile([&] { return fetch.Busy() > 0 || !jobs.back()->IsFinished(); }, 10, 20000));
        for (const auto &job : jobs) {
            QVERIFY(job->IsFinished());
            QCOMPARE(job->Result(), jobs.front()->Result());
        }
        // Ten empty results would also be equal to each other, so a real path has to be checked
        // for separately.
        QVERIFY(!jobs.front()->Result().isEmpty());
        QCOMPARE(server.RequestCount(QStringLiteral("/cover.jpg")), 1);
        QCOMPARE(FilesIn(temp.path()).size(), 1);
    }

    void webpGoesThroughTheConverter()
    {
        const QString converter = AppDir() + QStringLiteral("/Tools/webp2jpeg");
        if (!QFile::exists(converter))
            QSKIP("webp2jpeg was not built");
        const QString source = FTemp.filePath(QStringLiteral("source.webp"));
        // Writing WebP needs Qt's WebP image plugin; without it the helper fails the test here.
        WriteImage(source, 640, 360, "webp");
        QTemporaryDir temp;
        TPictureFetch fetch(temp.path(), converter);
        QStringList requested;
        fetch.SetFileFetcher([&](const QString &url, const QString &, const QString &file, QString &err) {
            requested << url;
            err.clear();
            QFile::copy(source, file);
        });
        // A WebP link is fetched with its query.
        const QString path = AwaitTask(
            fetch.Fetch(TPictureFetch::Candidates(QStringLiteral("https://i.example/vi_webp/a/maxresdefault.webp?s=1"))));
        QCOMPARE(requested, QStringList{QStringLiteral("https://i.example/vi_webp/a/maxresdefault.webp?s=1")});
        QVERIFY(path.endsWith(QStringLiteral("}.jpeg")));
        QCOMPARE(QImage(path, "JPEG").size(), QSize(84, 47));
        QCOMPARE(FilesIn(temp.path()), QStringList{QFileInfo(path).fileName()}); // the WebP file went
    }

    void failedConversionFallsThroughToSecondCandidate()
    {
        const QString failing = FTemp.filePath(QStringLiteral("failing-converter"));
        {
            // The inner block closes the script before it is used: its text must be flushed, and
            // Linux refuses to execute a file that is still open for writing.
            QFile f(failing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 1\n");
        }
        QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString jpeg = FTemp.filePath(QStringLiteral("second.jpg"));
        WriteImage(jpeg, 320, 180, "jpeg");
        QTemporaryDir temp;
        TPictureFetch fetch(temp.path(), failing);
        QStringList requested;
        // Both addresses receive the same JPEG bytes, so only the address marks the first one as
        // WebP. Its download succeeds and the converter's exit code 1 is what sends the fetch on
        // to the second.
        fetch.SetFileFetcher([&](const QString &url, const QString &, const QString &file, QString &err) {
            requested << url;
            err.clear();
            QFile::copy(jpeg, file);
        });
        const QString path =
            AwaitTask(fetch.Fetch({QStringLiteral("https://i.example/a.webp"), QStringLiteral("https://i.example/b.jpg")}));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(requested, (QStringList{QStringLiteral("https://i.example/a.webp"), QStringLiteral("https://i.example/b.jpg")}));
        QVERIFY(path.endsWith(QStringLiteral(".jpeg")));
        QCOMPARE(QImage(path).size(), QSize(84, 47));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it.
MVD_TEST_MAIN(TestPictureFetch)
#include "test_picture_fetch.moc"
