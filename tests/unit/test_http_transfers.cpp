/*
 * Runs the downloader, the uploader and two update threads against an HTTP server on this machine,
 * then compares returned text, error messages, files on disk and the requests the server recorded.
 * Most tests set a route first, make the transfer, and then read the request count, which is how
 * retries become visible. Downloader and uploader calls return their result directly, while the
 * thread classes are started and then polled until they stop running. The tests share one server,
 * so a test has to set its route before its first request.
 */
#include "LocalHttpServer.h"
#include "TestEnv.h"

#include "core/update/UpdateConstants.h"
#include "core/update/FileDownloadThread.h"
#include "core/update/UpdateJsonDownloadThread.h"
#include "core/util/Downloader.h"
#include "core/util/Uploader.h"
#include "TaskWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <thread>

using mvdtest::HttpResponse;
using mvdtest::LocalHttpServer;

namespace {

// An unreadable file and an empty one both give an empty array, so callers compare with content
// that is not empty.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from this helper alone: a failed open marks the test as failed, but the calling
// test goes on. Leaving the scope closes the file, so the data is there for the caller's next
// step.
void WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A port on 127.0.0.1 that nothing listens on.
quint16 ClosedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The number has to be read before close(), because a
    // server that is not listening reports port 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Makes a transfer last long enough to be interrupted. A body of 2 MB is 128 chunks of 16 KB, and
// at 30 ms for each chunk that is nearly four seconds.
HttpResponse SlowBody(int size)
{
    HttpResponse r;
    r.Body = QByteArray(size, 'x');
    r.ChunkSize = 16 * 1024;
    r.ChunkDelayMs = 30;
    return r;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the suffix then runs once for each row.
class TestHttpTransfers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(FServer.IsListening()); }
    // Runs before each test and each table row, so the request counts below start from zero and
    // can be compared with exact numbers.
    void init() { FServer.ClearRequests(); }

    // The time limit is the call's, not each attempt's: a server that answers slowly and
    // badly costs it once.
    void timeLimitCoversEveryAttempt()
    {
        HttpResponse slow;
        slow.Status = 503;
        // Three full attempts would take 3 x 600 = 1800 ms, which the bound of 1600 ms below rules
        // out. With the 1000 ms limit, the first attempt ends at about 600 ms and the second is
        // cut short at about 1000.
        slow.DelayMs = 600;
        FServer.SetRoute(QStringLiteral("/slow-fail"), slow);
        QTemporaryDir dir;
        for (bool toFile : {true, false}) {
            // Both passes belong to one test, so init() does not run between them and the log has
            // to be cleared here.
            FServer.ClearRequests();
            TDownloader d;
            d.SetTimeLimitMs(1000);
            QElapsedTimer clock;
            clock.start();
            QString error;
            if (toFile)
                d.DownloadToFile(FServer.Url(QStringLiteral("/slow-fail")), QStringLiteral("t"),
                                 dir.filePath(QStringLiteral("f")), error);
            else
                QVERIFY(d.DownloadString(FServer.Url(QStringLiteral("/slow-fail")), QStringLiteral("t")).isEmpty());
            const qint64 took = clock.elapsed();
            QVERIFY2(took < 1600, qPrintable(QString::number(took)));
            // A third attempt could not start before about 1200 ms, when the limit has already
            // passed.
            QVERIFY(FServer.RequestCount(QStringLiteral("/slow-fail")) <= 2);
            if (toFile) {
                QVERIFY(!error.isEmpty());
                QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("f"))));
            }
        }
    }

    void downloadStringDecodesBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac") << QStringLiteral(u"café €");
        // The byte order mark must not reach the caller: the expected text starts at the brace, as
        // a JSON parser needs.
        QTest::newRow("utf8 with bom") << QByteArray("\xef\xbb\xbf{\"a\":1}") << QStringLiteral("{\"a\":1}");
        // The length is given because the text holds zero bytes; without it the array would end at
        // the first one, after three bytes. The literal is split so that the letter a is not read
        // as a further digit of the hex escape.
        QTest::newRow("utf16le with bom") << QByteArray("\xff\xfe" "a\0b\0", 6) << QStringLiteral("ab");
    }
    void downloadStringDecodesBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FServer.SetRoute(QStringLiteral("/text"), {200, {{"Content-Type", "text/plain"}}, body});
        TDownloader d;
        QCOMPARE(d.DownloadString(FServer.Url(QStringLiteral("/text")), QStringLiteral("UA")), expected);
        QCOMPARE(FServer.RequestCount(), 1);
    }

    void downloadStringRetriesUpToThreeTimes_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requests");
        // A list with one entry stands for a server that keeps giving that status: three requests
        // are expected, and the last status must still be 404.
        QTest::newRow("404 always") << QList<int>{404} << QString() << 3;
        QTest::newRow("500 always") << QList<int>{500} << QString() << 3;
        QTest::newRow("500 then 200") << QList<int>{500, 200} << QStringLiteral("body") << 2;
        // A redirect without a location leaves nowhere to go, so it uses up one attempt like the
        // 503 after it. The third attempt gets 201, which counts as success.
        QTest::newRow("302 without location, then 503, then 201") << QList<int>{302, 503, 201} << QStringLiteral("body") << 3;
        // Success with no text returns the same empty string as a failure. The single request is
        // what tells the two apart.
        QTest::newRow("204 is success") << QList<int>{204} << QString() << 1;
    }
    void downloadStringRetriesUpToThreeTimes()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        QList<HttpResponse> sequence;
        // HTTP allows no body with a 204. The error statuses do carry one, so the rows that expect
        // an empty result also show that an error page is not returned as the text.
        for (int s : statuses)
            sequence.append({s, {}, s == 204 ? QByteArray() : QByteArray("body")});
        FServer.SetRouteSequence(QStringLiteral("/seq"), sequence);
        TDownloader d;
        const QString result = d.DownloadString(FServer.Url(QStringLiteral("/seq")), QStringLiteral("UA"));
        QCOMPARE(result, expected);
        QCOMPARE(FServer.RequestCount(QStringLiteral("/seq")), requests);
        // The status kept is that of the final attempt, not of the first failure: for 500 then 200
        // it is 200.
        QCOMPARE(d.LastStatus(), static_cast<long>(statuses.last()));
    }

    // A host that takes the connection and drops it without a word: three attempts, then
    // the call gives up (for the text and the file download alike).
    void droppedConnectionsAreTriedThreeTimes()
    {
        // This server lives on the test's own thread and learns of connections through a signal. A
        // blocking download made here would keep that signal from being handled, so the download
        // runs on a worker while this thread polls.
        QTcpServer dropper;
        QVERIFY(dropper.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&dropper, &QTcpServer::newConnection, this, [&] {
            // Takes what is pending in one go. abort() drops the connection without a reply, and
            // deleteLater() frees the socket once control is back in the event loop.
            while (QTcpSocket *socket = dropper.nextPendingConnection()) {
                ++connections;
                socket->abort();
                socket->deleteLater();
            }
        });
        const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(dropper.serverPort());
        QTemporaryDir dir;
        for (const bool toFile : {false, true}) {
            connections = 0;
            // Atomic because this thread reads it while the worker runs. The result and error
            // strings need no lock, as they are read only after join(), and the connection counter
            // is touched by this thread alone.
            std::atomic_bool done = false;
            // Starting with some text shows that the call really returned an empty string and did
            // not leave the variable untouched.
            QString result = QStringLiteral("stale"), error;
            std::thread worker([&] {
                TDownloader d;
                if (toFile)
                    d.DownloadToFile(url, QStringLiteral("UA"), dir.filePath(QStringLiteral("f")), error);
                else
                    result = d.DownloadString(url, QStringLiteral("UA"));
                done = true;
            });
            PollWhile([&] { return !done; }, 5);
            worker.join();
            QCOMPARE(connections, 3);
            if (toFile) {
                QVERIFY(!error.isEmpty());
                QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("f"))));
            } else {
                QCOMPARE(result, QString());
            }
        }
    }

    void sendsUserAgentAndHeadersInOrder()
    {
        FServer.SetRoute(QStringLiteral("/h"), {200, {}, "ok"});
        TDownloader d;
        const THttpHeaders headers{{QStringLiteral("clientId"), QStringLiteral("abc")},
                                   {QStringLiteral("clientSecret"), QStringLiteral("s3cr3t")},
                                   {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
        QCOMPARE(d.DownloadString(FServer.Url(QStringLiteral("/h")), Constants::Update::BrowserUserAgent(), headers),
                 QStringLiteral("ok"));
        const auto requests = FServer.Requests();
        QCOMPARE(requests.size(), 1);
        const auto &r = requests.first();
        QCOMPARE(r.Method, QByteArray("GET"));
        QCOMPARE(QString::fromUtf8(r.Header("User-Agent")), Constants::Update::BrowserUserAgent());
        QCOMPARE(r.Header("clientId"), QByteArray("abc"));
        QCOMPARE(r.Header("clientSecret"), QByteArray("s3cr3t"));
        QCOMPARE(r.Header("Content-Type"), QByteArray("application/json"));
        // The request also carries headers such as User-Agent, so the three of interest are picked
        // out by exact name. Comparing the whole list also catches a header sent twice or with its
        // case changed.
        QStringList order;
        for (const auto &h : r.Headers)
            if (h.first == "clientId" || h.first == "clientSecret" || h.first == "Content-Type")
                order << QString::fromUtf8(h.first);
        QCOMPARE(order, (QStringList{"clientId", "clientSecret", "Content-Type"}));
    }

    void abortThroughProgressEndsWithoutRetry()
    {
        FServer.SetRoute(QStringLiteral("/slow"), SlowBody(2 * 1024 * 1024));
        TDownloader d;
        // No real size is -1, so the check below fails if the callback never ran or was not told
        // the total.
        qint64 lastTotal = -1;
        d.OnProgress = [&](qint64 Total, qint64 Progress, bool &Abort) {
            lastTotal = Total;
            // Waits for the first bytes, so the abort comes in the middle of the body and not
            // while still connecting.
            if (Progress > 0)
                Abort = true;
        };
        QCOMPARE(d.DownloadString(FServer.Url(QStringLiteral("/slow")), QStringLiteral("UA")), QString());
        QCOMPARE(lastTotal, qint64(2 * 1024 * 1024));
        // Less than the full size shows that the transfer stopped early instead of being thrown
        // away after it was complete.
        QVERIFY(d.Progress() < 2 * 1024 * 1024);

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.bin"));
        QString error;
        // The same downloader is used again with its callback still set, so this call is aborted
        // in the same way.
        d.DownloadToFile(FServer.Url(QStringLiteral("/slow")), QStringLiteral("UA"), target, error);
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(target));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(FServer.RequestCount(QStringLiteral("/slow")), 2); // one per call, no retries
    }

    void downloadToFileJudgesStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("requests");
        QTest::newRow("200") << 200 << true << 1;
        QTest::newRow("206") << 206 << true << 1;
        QTest::newRow("404") << 404 << false << 3;
        QTest::newRow("500") << 500 << false << 3;
        // With no location to follow, the redirect is retried and reported like an error status.
        QTest::newRow("301 without location") << 301 << false << 3;
    }
    void downloadToFileJudgesStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(int, requests);
        FServer.SetRoute(QStringLiteral("/file"), {status, {}, "payload-bytes"});
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("engine"));
        // The old content shows that a failed download leaves an existing target as it was, while
        // a successful one replaces it whole.
        WriteFile(target, "old content");
        TDownloader d;
        // A successful call has to clear the caller's error string, which is why it does not start
        // out empty.
        QString error = QStringLiteral("stale");
        d.DownloadToFile(FServer.Url(QStringLiteral("/file")), QStringLiteral("UA"), target, error);
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(ReadAll(target), ok ? QByteArray("payload-bytes") : QByteArray("old content"));
        QCOMPARE(FServer.RequestCount(QStringLiteral("/file")), requests);
        if (!ok)
            QVERIFY2(error.contains(QString::number(status)), qPrintable(error));
        // no temporary left beside the target
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("engine")});
    }

    void downloadToFileStopsAtItsLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<bool>("ok");
        // The limit is inclusive: with 1 MB set, 1048576 bytes pass and 1048577 are refused.
        QTest::newRow("at the limit") << 1024 * 1024 << false << true;
        QTest::newRow("one byte over") << 1024 * 1024 + 1 << false << false;
        // The 4096 bytes given here are far below the limit, so this row can fail for its size
        // only if the bytes are counted as they arrive.
        QTest::newRow("no end") << 4096 << true << false;
    }
    void downloadToFileStopsAtItsLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, endless);
        QFETCH(bool, ok);
        HttpResponse response;
        response.Body = QByteArray(size, 'z');
        response.Endless = endless;
        FServer.SetRoute(QStringLiteral("/big"), response);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("picture"));
        WriteFile(target, "old content");
        TDownloader d;
        d.SetMaxBytes(1024 * 1024);
        QString error;
        d.DownloadToFile(FServer.Url(QStringLiteral("/big")), QStringLiteral("UA"), target, error);
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(ReadAll(target), ok ? QByteArray(size, 'z') : QByteArray("old content"));
        // Too large is final: asking again would only fetch the same.
        QCOMPARE(FServer.RequestCount(QStringLiteral("/big")), 1);
        if (!ok)
            QVERIFY2(error.contains(QStringLiteral("larger than 1 MB")), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("picture")});
    }

    void downloadToFileReportsUnwritableTarget()
    {
        FServer.SetRoute(QStringLiteral("/file"), {200, {}, "x"});
        QTemporaryDir dir;
        TDownloader d;
        QString error;
        // The parent folders do not exist. Zero requests means the output has to be found
        // unwritable before the server is contacted.
        d.DownloadToFile(FServer.Url(QStringLiteral("/file")), QStringLiteral("UA"),
                         dir.filePath(QStringLiteral("missing/sub/out.bin")), error);
        QVERIFY(!error.isEmpty());
        QCOMPARE(FServer.RequestCount(), 0);
    }

    void fileDownloadThreadReportsPercentage_data()
    {
        QTest::addColumn<bool>("announceSize");
        QTest::addColumn<int>("finalPercentage");
        QTest::newRow("size announced") << true << 100;
        // Without a total there is nothing to take a percentage of, so it stays at 0 even after a
        // complete download.
        QTest::newRow("no size") << false << 0;
    }
    void fileDownloadThreadReportsPercentage()
    {
        QFETCH(bool, announceSize);
        QFETCH(int, finalPercentage);
        HttpResponse r = SlowBody(256 * 1024);
        // Shortens the wait: 256 KB is 16 chunks, about 80 ms at 5 ms each, which still leaves
        // time for several polls.
        r.ChunkDelayMs = 5;
        r.OmitContentLength = !announceSize;
        FServer.SetRoute(QStringLiteral("/engine"), r);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("yt-dlp.tmp"));
        TFileDownloadThread thread(FServer.Url(QStringLiteral("/engine")), target);
        // The thread counts as running even before Start(). A poll loop entered right after
        // Start() therefore cannot end before the work has begun.
        QVERIFY(thread.IsRunning());
        thread.Start();
        int maxSeen = 0;
        PollWhile([&] { maxSeen = qMax(maxSeen, thread.Percentage()); return thread.IsRunning(); }, 5);
        QCOMPARE(thread.ErrorMsg(), QString());
        // The last reading is included because the final step may fall between two polls. In the
        // row without a size, the maximum of 0 shows that no poll saw another value.
        QCOMPARE(qMax(maxSeen, thread.Percentage()), finalPercentage);
        QCOMPARE(QFileInfo(target).size(), qint64(256 * 1024));
    }

    void fileDownloadThreadUnreachableHost()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("x"));
        TFileDownloadThread thread(QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedPort()), target);
        // A refused connection must end the run by itself, with a message and without leaving an
        // empty target behind.
        thread.Start();
        PollWhile([&] { return thread.IsRunning(); }, 5);
        QVERIFY(!thread.ErrorMsg().isEmpty());
        QVERIFY(!QFile::exists(target));
    }

    void fileDownloadThreadStop()
    {
        FServer.SetRoute(QStringLiteral("/big"), SlowBody(4 * 1024 * 1024));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("big"));
        TFileDownloadThread thread(FServer.Url(QStringLiteral("/big")), target);
        thread.Start();
        // Waits until data is flowing, so that Stop() interrupts a transfer under way. One percent
        // of 4 MB is about 42 KB, reached with the third chunk. Checking IsRunning() as well ends
        // the wait if the download fails early.
        PollWhile([&] { return thread.IsRunning() && thread.Percentage() == 0; }, 5);
        thread.Stop();
        // The run may go on for a moment after Stop(), so the message and the file are checked
        // only once it has ended.
        PollWhile([&] { return thread.IsRunning(); }, 5);
        QVERIFY(!thread.ErrorMsg().isEmpty());
        QVERIFY(!QFile::exists(target));
        QCOMPARE(FServer.RequestCount(QStringLiteral("/big")), 1);
    }

    // The expected tag is what follows the last slash of html_url, so an address ending in a slash
    // gives none. The tag_name field is not used in its place, and a reply that cannot be read
    // gives an empty tag instead of an error.
    void releaseTag_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("tag");
        QTest::newRow("release page") << QStringLiteral("{\"html_url\":\"https://h/yt-dlp/yt-dlp/releases/tag/2022.10.04\"}")
                                      << QStringLiteral("2022.10.04");
        QTest::newRow("no html_url") << QStringLiteral("{\"tag_name\":\"2022.10.04\"}") << QString();
        QTest::newRow("trailing slash") << QStringLiteral("{\"html_url\":\"https://h/releases/tag/\"}") << QString();
        QTest::newRow("not an object") << QStringLiteral("[\"https://h/tag/1\"]") << QString();
        QTest::newRow("not json") << QStringLiteral("<html>rate limited</html>") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void releaseTag()
    {
        QFETCH(QString, json);
        QFETCH(QString, tag);
        QCOMPARE(TUpdateJsonDownloadThread::VersionFromReleaseJson(json), tag);
    }

    void releaseDocumentThread()
    {
        FServer.SetRoute(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest"),
                         {200, {{"Content-Type", "application/json"}},
                          "{\"html_url\":\"https://h/yt-dlp/yt-dlp/releases/tag/2023.03.04\"}"});
        TUpdateJsonDownloadThread thread(FServer.Url(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest")));
        thread.Start();
        PollWhile([&] { return thread.IsRunning(); }, 5);
        QCOMPARE(thread.YTDlpVersion(), QStringLiteral("2023.03.04"));
        // value(0) gives a default entry when the list is empty, so a missing request shows up as
        // a failed comparison and not as access out of range.
        QCOMPARE(QString::fromUtf8(FServer.Requests().value(0).Header("User-Agent")), Constants::Update::BrowserUserAgent());

        // Braces are needed, since parentheses around QString() would declare a function. With an
        // empty address the thread ends without a request, so the count below stays at the one
        // made by the first thread.
        TUpdateJsonDownloadThread off{QString()};
        off.Start();
        PollWhile([&] { return off.IsRunning(); }, 5);
        QCOMPARE(off.JsonStr(), QString());
        QCOMPARE(FServer.RequestCount(), 1);
    }

    void onlyHttpSchemesAreFetched()
    {
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("local.txt"));
        WriteFile(local, "local secret");
        // A file address that does exist and can be read, so the empty result comes from refusing
        // the scheme and not from a missing file.
        const QString url = QUrl::fromLocalFile(local).toString();
        TDownloader d;
        QCOMPARE(d.DownloadString(url, QStringLiteral("UA")), QString());
        QString error;
        d.DownloadToFile(url, QStringLiteral("UA"), dir.filePath(QStringLiteral("copy")), error);
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("copy"))));
    }

    void uploadPostsUtf8Json()
    {
        FServer.SetRoute(QStringLiteral("/up"), {500, {}, "ignored"});
        TUploader u;
        // The accented letter takes two bytes, so the 3013 characters become 3014 bytes and a
        // length counted in characters would cut the body short. The size matters too: some HTTP
        // clients announce a large body with an Expect header and wait, which is checked below.
        const QString json = QStringLiteral(u"{\"t\": \"café\"}") + QString(3000, QLatin1Char('a'));
        u.UploadJson(FServer.Url(QStringLiteral("/up")), QStringLiteral("MorvaneVideoDownloader"), json,
                     {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
        const auto requests = FServer.Requests();
        QCOMPARE(requests.size(), 1); // one attempt whatever the status
        QCOMPARE(requests[0].Method, QByteArray("POST"));
        QCOMPARE(requests[0].Body, json.toUtf8());
        QCOMPARE(requests[0].Header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(requests[0].Header("User-Agent"), QByteArray("MorvaneVideoDownloader"));
        QVERIFY(!requests[0].HasHeader("Expect"));

        TUploader failing;
        failing.UploadJson(QStringLiteral("http://127.0.0.1:%1/up").arg(ClosedPort()), QStringLiteral("UA"), json);
        // No reply arrived, so the status is 0. That tells an unreachable host from a server that
        // answered with an error.
        QCOMPARE(failing.LastStatus(), 0L);
    }

private:
    // Several tests reuse a path with a different response, such as /file and /big, so no test
    // should rely on a route set by another.
    LocalHttpServer FServer;
};

// Q_OBJECT is used in a source file here, so the generated moc code has to be included after the
// full class definition.
MVD_TEST_MAIN(TestHttpTransfers)
#include "test_http_transfers.moc"
