/*
 * Runs the client side of the video info cache against a local HTTP server that records the
 * requests it gets. The tests that need an answer set a route first, start a lookup thread or an
 * upload, and then compare both the recorded request and the parsed result with what was put in.
 * One server object serves the whole class, so its request log is emptied before each test and a
 * request count speaks for that test alone.
 */
#include "LocalHttpServer.h"
#include "TestEnv.h"

#include "core/video/VideoInfoResponseParser.h"
#include "core/video/VideoInfoGetThread.h"
#include "core/video/VideoInfoUpload.h"
#include "TaskWait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

using mvdtest::HttpResponse;
using mvdtest::LocalHttpServer;

namespace {

const QString ClientId = QStringLiteral("0b0e54a4-6f3e-4a59-9cde-0d5d0d6f5d11");
const QString ClientSecret = QStringLiteral("secret-of-the-cache-client");

// The shared pointer is taken after the wait on IsRunning() and outlives the thread object, which
// ends with this function. A null result means that the lookup got no usable answer.
std::shared_ptr<TVideoInfoServiceResponse> Lookup(const QString &serviceUrl, const QString &link)
{
    TVideoInfoGetThread thread(link, serviceUrl, ClientId, ClientSecret);
    thread.Start();
    PollWhile([&] { return thread.IsRunning(); }, 5);
    return thread.VideoInfo();
}

} // namespace

class TestHttpVideoInfoCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and also before each data row, so the three
    // requests of the "404" row do not add to the count of the next one.
    void init() { FServer.ClearRequests(); }

    void lookupSendsEncodedLinkAndCredentials()
    {
        // Each odd character would change the address if sent as it is: "&" starts another
        // parameter, "#" starts the fragment, "+" can be read as a blank and "%" starts an escape.
        const QString link = QStringLiteral("https://www.youtube.com/watch?v=a1&list=PL x#t=3 +%");
        FServer.SetRoute(QStringLiteral("/SingleVideo"),
                         {200, {{"Content-Type", "application/json"}},
                          QJsonDocument(QJsonObject{{"url", link}, {"payload", "{\"title\":\"T\"}"}, {"extra", 1}})
                              .toJson()});
        const auto info = Lookup(FServer.Url(QStringLiteral("/SingleVideo")), link);
        QVERIFY(info);
        QCOMPARE(info->Url(), link);
        QCOMPARE(info->Payload(), QStringLiteral("{\"title\":\"T\"}"));

        const auto requests = FServer.Requests();
        QCOMPARE(requests.size(), 1);
        const auto &r = requests.first();
        QCOMPARE(r.Path(), QStringLiteral("/SingleVideo"));
        const QUrlQuery query(r.Query());
        QCOMPARE(query.queryItems().size(), 1); // the link's own "&" did not split off a parameter
        // The default form of queryItemValue() may leave some escapes in place, so only the fully
        // decoded value can be compared with the raw link.
        QCOMPARE(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), link);
        QCOMPARE(r.Header("User-Agent"), QByteArray("MorvaneVideoDownloader"));
        QCOMPARE(QString::fromUtf8(r.Header("clientId")), ClientId);
        QCOMPARE(QString::fromUtf8(r.Header("clientSecret")), ClientSecret);
        QCOMPARE(r.Header("Content-Type"), QByteArray("application/json"));
    }

    void lookupWithoutUsableAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasInfo");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("requests");
        // The status decides here, not the body: the payload is well formed, yet no info comes
        // back. A 404 is asked for three times in all, while a 200 with an unusable body is asked
        // for once.
        QTest::newRow("404") << 404 << QByteArray("{\"payload\":\"x\"}") << false << QString() << 3;
        QTest::newRow("empty body") << 200 << QByteArray() << false << QString() << 1;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false << QString() << 1;
        QTest::newRow("array") << 200 << QByteArray("[1]") << false << QString() << 1;
        // Any JSON object counts as an answer. If its payload is missing or is no string, the info
        // exists with an empty payload.
        QTest::newRow("no payload") << 200 << QByteArray("{\"url\":\"u\"}") << true << QString() << 1;
        QTest::newRow("payload not a string") << 200 << QByteArray("{\"payload\":{}}") << true << QString() << 1;
    }
    void lookupWithoutUsableAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasInfo);
        QFETCH(QString, payload);
        QFETCH(int, requests);
        FServer.SetRoute(QStringLiteral("/SingleVideo"), {status, {}, body});
        const auto info = Lookup(FServer.Url(QStringLiteral("/SingleVideo")), QStringLiteral("https://x/v"));
        // The cast is needed because QCOMPARE wants both sides of one type and a shared pointer
        // turns into bool only explicitly.
        QCOMPARE(static_cast<bool>(info), hasInfo);
        if (info)
            QCOMPARE(info->Payload(), payload);
        QCOMPARE(FServer.RequestCount(), requests);
    }

    void cacheOffSendsNothing()
    {
        FServer.SetRoute(QStringLiteral("/SingleVideo"), {200, {}, "{\"payload\":\"x\"}"});
        QCOMPARE(TVideoInfoGetThread::EndpointUrl(QString()), QString());
        // The base address already ends in a slash, and the endpoint must not get a second one.
        QCOMPARE(TVideoInfoGetThread::EndpointUrl(QStringLiteral("https://cache.example/")),
                 QStringLiteral("https://cache.example/SingleVideo"));
        QVERIFY(!Lookup(TVideoInfoGetThread::EndpointUrl(QString()), QStringLiteral("https://x/v")));
        QVERIFY(!TVideoInfoUpload::Start(QString(), ClientId, ClientSecret, QStringLiteral("https://x/v"), QStringLiteral("{}")));
        // No result is looked at here; a request sent by mistake shows up in the count at the end,
        // where only the last lookup may appear.
        TVideoInfoUpload::Send(QString(), ClientId, ClientSecret, QStringLiteral("https://x/v"), QStringLiteral("{}"));
        // A request that was sent would have arrived by the time a later, synchronous one did.
        QVERIFY(Lookup(FServer.Url(QStringLiteral("/SingleVideo")), QStringLiteral("https://x/v")));
        QCOMPARE(FServer.RequestCount(), 1);
    }

    void uploadEscapesHostileLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << QStringLiteral("https://www.youtube.com/watch?v=abc");
        // Pasted in without escaping, this link would close the url string and bring its own
        // payload member.
        QTest::newRow("quote injection") << QStringLiteral("https://x/v\", \"payload\": \"evil\"}");
        QTest::newRow("backslash and controls") << QStringLiteral("https://x/\\v\n\t\r\x01");
        QTest::newRow("unicode") << QStringLiteral(u"https://x/видео?q=é😀");
    }
    void uploadEscapesHostileLink()
    {
        QFETCH(QString, link);
        FServer.SetRoute(QStringLiteral("/SingleVideo"), {200, {}, "stored"});
        // The 20000 digits make a Base64 text of more than 26000 characters, long enough to show
        // line breaks if the encoder put them in. The "ü" shows whether the text was encoded as
        // UTF-8.
        const QString json = QStringLiteral(u"{\"title\": \"T ü\", \"formats\": [") + QString(20000, QLatin1Char('1')) +
                             QStringLiteral("]}");
        QVERIFY(TVideoInfoUpload::Start(FServer.Url(QStringLiteral("/SingleVideo")), ClientId, ClientSecret, link, json));
        // Waiting first makes sure that Requests().first() is not called on an empty list.
        QVERIFY(FServer.WaitForRequests(1));
        const auto r = FServer.Requests().first();
        QCOMPARE(r.Method, QByteArray("POST"));
        QCOMPARE(r.Header("User-Agent"), QByteArray("MorvaneVideoDownloader"));
        QCOMPARE(QString::fromUtf8(r.Header("clientSecret")), ClientSecret);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.Body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject obj = doc.object();
        // QJsonObject returns its keys sorted, so "payload" comes first here although "url" comes
        // first in the body. The order sent is therefore checked on the raw bytes below.
        QCOMPARE(obj.keys(), (QStringList{QStringLiteral("payload"), QStringLiteral("url")}));
        QCOMPARE(obj.value(QStringLiteral("url")).toString(), link);
        const QByteArray base64 = obj.value(QStringLiteral("payload")).toString().toLatin1();
        QVERIFY(!base64.contains('\n') && !base64.contains('\r'));
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(base64)), json);
        // layout: url first, one blank after each colon and the comma
        QVERIFY(r.Body.startsWith("{\"url\": \""));
        QVERIFY(r.Body.contains("\", \"payload\": \""));
        QVERIFY(r.Body.endsWith("\"}"));
    }

    void uploadBodyOfPlainLinkKeepsLayout()
    {
        // "e30=" is the Base64 form of the two bytes "{}". The slashes of the link stay unescaped.
        QCOMPARE(TVideoInfoUpload::BuildBody(QStringLiteral("https://x/v?a=1"), QStringLiteral("{}")),
                 QStringLiteral("{\"url\": \"https://x/v?a=1\", \"payload\": \"e30=\"}"));
    }

private:
    LocalHttpServer FServer;
};

MVD_TEST_MAIN(TestHttpVideoInfoCache)
#include "test_http_videoinfo_cache.moc"
