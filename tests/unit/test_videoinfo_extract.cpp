// The engine runs of the video information code, against a scripted stand-in engine:
// argument lists, the judging of exit codes and output, the second attempt, the upload.
#include "FakeEngine.h"
#include "LocalHttpServer.h"
#include "TestCatalogue.h"
#include "TestEnv.h"
#include "core/collections/PlaylistExtractProcess.h"
#include "core/video/VideoInfoExtractProcess.h"
#include "TaskWait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

// JSON written with single quotes, which keeps the documents readable in C++ source.
QByteArray J(const char *text)
{
    // Every single quote is turned into a double quote, so the text passed in cannot contain an
    // apostrophe of its own.
    return QByteArray(text).replace('\'', '"');
}

// The judging tests rely on these values: uploader and fulltitle give "Chan - Clip", 12.4 seconds
// is stored as 12, and there are two formats and one subtitle language. The text must end with its
// closing brace and no line end, because the large-document tests chop one character and append
// further members.
const QByteArray kDoc = J("{'uploader': 'Chan', 'fulltitle': 'Clip', 'duration': 12.4, 'formats': [{'format_id': '140'},"
                          " {'format_id': '137'}], 'subtitles': {'en': [{'ext': 'vtt'}]}}");

QStringList Base(const QString &link)
{
    // Seven fixed arguments come first, then "--" at index 7 and the link at index 8. Tests insert
    // further options at index 7, so that they stay in front of "--"; whatever follows it is no
    // longer read as an option.
    return {QStringLiteral("--all-subs"), QStringLiteral("-j"), QStringLiteral("--no-playlist"),
            QStringLiteral("--playlist-start"), QStringLiteral("1"), QStringLiteral("--playlist-end"),
            QStringLiteral("1"), QStringLiteral("--"), link};
}

} // namespace

// The slots drive the real process classes and look at three things: the argument lists they
// build, the result they report, and how often the engine was started.
class TestVideoInfoExtract : public QObject
{
    Q_OBJECT

    QTemporaryDir FTemp;
    FakeEngine FEngine;
    TEngineFacts FEngineFacts; // nothing learned about the stand-in engine

    // Starts one extraction and polls until it is no longer running, so callers can compare the
    // results straight away. The returned object owns those results and must be kept for as long
    // as they are read.
    std::unique_ptr<TVideoInfoExtractProcess> Run(const QString &link, const TSettings &settings,
                                                  const QString &engine = QString())
    {
        auto p = std::make_unique<TVideoInfoExtractProcess>(link, engine.isEmpty() ? FEngine.Path() : engine,
                                                             FTemp.path(), settings, FEngineFacts,
                                                             YoutubeLikeCatalogue(), TestLangCodes());
        p->Start();
        PollWhile([&p] { return p->IsRunning(); }, 10);
        return p;
    }

private Q_SLOTS:
    // Qt Test runs this before each slot and each data row, so call counts such as the one in
    // judging() start from nothing.
    void init() { FEngine.Reset(); }

    void arguments_data()
    {
        QTest::addColumn<bool>("useUserName");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("proxy");
        // Holds just the options that come from the settings; arguments() puts --no-update in
        // front of them.
        QTest::addColumn<QStringList>("options");
        // The end of the command text, from behind "--no-update " onwards.
        QTest::addColumn<QString>("cmd");
        QTest::newRow("plain") << false << "bob" << "pw" << "" << QStringList() << " \"L\"";
        QTest::newRow("credentials off") << false << "bob" << "pw" << "" << QStringList() << " \"L\"";
        // The password is blank once trimmed, and then the user name is not passed either.
        QTest::newRow("empty password gives no credentials") << true << "bob" << "  " << "" << QStringList()
                                                            << " \"L\"";
        // Outer blanks go but the inner one stays: " p w " becomes "p w". In the command text that
        // value is quoted because of its blank, while bob is not.
        QTest::newRow("credentials trimmed")
            << true << " bob " << " p w " << ""
            << QStringList{QStringLiteral("-u"), QStringLiteral("bob"), QStringLiteral("-p"), QStringLiteral("p w")}
            << " -u bob -p \"p w\"  \"L\"";
        // Unlike the credentials, the proxy keeps its outer blanks, and the text shows it without
        // quotes. The three blanks before "L" are the stored one and the two that also follow the
        // options in the credentials row.
        QTest::newRow("proxy exactly as stored")
            << false << "" << "" << " socks5://127.0.0.1:9 "
            << QStringList{QStringLiteral("--proxy"), QStringLiteral(" socks5://127.0.0.1:9 ")}
            << " --proxy  socks5://127.0.0.1:9   \"L\"";
    }

    void arguments()
    {
        QFETCH(bool, useUserName);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, proxy);
        QFETCH(QStringList, options);
        QFETCH(QString, cmd);
        TSettings s;
        s.UseUserName = useUserName;
        s.UserName = user;
        s.Password = password;
        s.Proxy = proxy;
        // yt-dlp of a version not known: it is told not to check for updates first.
        options.prepend(QStringLiteral("--no-update"));
        QStringList args;
        QString text;
        // The link is a mere letter because nothing is started here; only the argument list and
        // the text are built.
        TVideoInfoExtractProcess::BuildArguments(QStringLiteral("L"), s, TEngineFacts(), args, text);
        QStringList expected = Base(QStringLiteral("L"));
        // Adding i keeps the options in order. With credentials, --no-update lands at 7, -u at 8,
        // bob at 9, -p at 10 and "p w" at 11, which moves "--" to 12.
        for (int i = 0; i < options.size(); ++i)
            expected.insert(7 + i, options.at(i));
        QCOMPARE(args, expected);
        // The text is not simply the joined list: it has no "--", and the link stands in double
        // quotes.
        QCOMPARE(text, QStringLiteral(" --all-subs -j --no-playlist --playlist-start 1 --playlist-end 1  --no-update ") + cmd);

        // The playlist listing takes the same options, the proxy included.
        TPlaylistExtractProcess::BuildArguments(QStringLiteral("L"), s, TEngineFacts(), args, text);
        QStringList listing{QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("--skip-download")};
        listing << options;
        listing << QStringLiteral("--flat-playlist") << QStringLiteral("-j") << QStringLiteral("--") << QStringLiteral("L");
        // The same args and text variables are passed in again, so this also shows that the
        // builder replaces their earlier content instead of adding to it.
        QCOMPARE(args, listing);
        // Works in both directions: the option must appear when a proxy is set and must be absent
        // when none is.
        QCOMPARE(text.contains(QStringLiteral("--proxy")), !proxy.isEmpty());
        QVERIFY(text.endsWith(QStringLiteral(" --flat-playlist -j \"L\"")));
    }

    // A run is given as standard output, standard error and exit code, then one more number. The
    // calls column tells whether a second attempt was made.
    void judging_data()
    {
        QTest::addColumn<QList<FakeRun>>("runs");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("calls");

        // The document is found behind another line and behind leading blanks, and a warning does
        // not become an error when the exit code is 0.
        QTest::newRow("json after warnings")
            << QList<FakeRun>{{"[generic] probing\n  " + kDoc + "\n", "WARNING: slow site\n", 0, 0}} << ""
            << "Chan - Clip" << 1;
        QTest::newRow("exit 0 without json is tried twice")
            << QList<FakeRun>{{"nothing here\n", {}, 0, 0}} << "Unable to get video title" << "" << 2;
        // Valid JSON is not enough: without a title the attempt counts as failed and is repeated.
        QTest::newRow("json without a title")
            << QList<FakeRun>{{J("{'formats': []}\n"), {}, 0, 0}} << "Unable to get video title" << "" << 2;
        // The error is taken from the last line, so the warning before it does not reach the
        // message.
        QTest::newRow("engine error is the last line")
            << QList<FakeRun>{{"", "WARNING: a\nERROR: Video unavailable\n", 1, 0}} << "ERROR: Video unavailable"
            << "" << 2;
        // With nothing on either stream there is no second attempt and no message, so a caller
        // finds both the error and the title empty.
        QTest::newRow("non-zero exit without output")
            << QList<FakeRun>{{{}, {}, 3, 0}} << "" << "" << 1;
        // The message of the first attempt must be gone once the second one succeeds.
        QTest::newRow("second attempt succeeds")
            << QList<FakeRun>{{"", "ERROR: temporary failure\n", 1, 0}, {kDoc + "\n", {}, 0, 0}} << "" << "Chan - Clip"
            << 2;
    }

    void judging()
    {
        QFETCH(QList<FakeRun>, runs);
        QFETCH(QString, error);
        QFETCH(QString, title);
        QFETCH(int, calls);
        const QString link = QStringLiteral("https://v.example/watch?v=1");
        FEngine.SetRuns(link, runs);
        TSettings s;
        auto p = Run(link, s);
        QCOMPARE(p->ErrorMsg(), error);
        QCOMPARE(p->VideoInfo()->Title, title);
        QCOMPARE(FEngine.Calls().size(), calls);
        QStringList expected = Base(link);
        expected.insert(7, QStringLiteral("--no-update"));
        // With default settings --no-update is the sole addition, and a second attempt must use
        // the same arguments as the first.
        for (const QStringList &args : FEngine.Calls())
            QCOMPARE(args, expected);
        // Rows that expect a failure have no title, and so no details to compare.
        if (!title.isEmpty()) {
            const TVideoInfoPtr v = p->VideoInfo();
            QCOMPARE(v->Url, link);
            QCOMPARE(v->Duration, qint64(12));
            QCOMPARE(v->InterfaceFormats.size(), 2);
            QCOMPARE(v->Subtitles.size(), 2); // "No subtitles" once, then English
            QCOMPARE(v->Subtitles.first(), NoSubtitlesItem());
        }
    }

    void largeDocumentOnSecondAttempt()
    {
        // A document far larger than one pipe read reaches the second attempt in pieces;
        // it is still parsed as a whole.
        QByteArray doc = kDoc;
        // Takes off the closing brace so that the next line can add a member and close the object
        // again.
        doc.chop(1);
        doc += ", \"description\": \"" + QByteArray(400000, 'x') + "\"}";
        const QString link = QStringLiteral("https://v.example/big");
        FEngine.SetRuns(link, {{"", "ERROR: flaky\n", 1, 0}, {doc + "\n", {}, 0, 0}});
        TSettings s;
        auto p = Run(link, s);
        QCOMPARE(p->ErrorMsg(), QString());
        QCOMPARE(p->VideoInfo()->Title, QStringLiteral("Chan - Clip"));
        QCOMPARE(p->VideoInfo()->InterfaceFormats.size(), 2);
    }

    // A document past the limit ends the engine (this one would write for ever) and is
    // refused with a clear reason, without a second attempt.
    void documentOverTheLimitIsRefused()
    {
        const QString engine = FTemp.filePath(QStringLiteral("endless-engine"));
        const QString calls = FTemp.filePath(QStringLiteral("endless-calls"));
        QFile script(engine);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // printf opens a title string that is never closed, yes supplies letters without end, and
        // tr removes the line ends, so the output is one endless line. The %1 becomes the path of
        // the file that counts the starts.
        script.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\nprintf '{\"title\": \"'\n"
                                    "yes aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa | tr -d '\\n'\n")
                         .arg(calls)
                         .toUtf8());
        // Closing writes out the buffered script, which has to be complete on disk before it is
        // run.
        script.close();
        // A newly written file is not executable, and the engine could not be started without
        // this.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        TSettings s;
        auto p = Run(QStringLiteral("https://v.example/huge"), s, engine);
        QCOMPARE(p->ErrorMsg(), QStringLiteral("The engine's video information is larger than 64 MB; it was not read."));
        QVERIFY(p->VideoInfo()->Title.isEmpty());
        QVERIFY(p->Process().OutputLimitExceeded());
        QFile runs(calls);
        QVERIFY(runs.open(QIODevice::ReadOnly));
        // A single line means a single start: going over the limit is final.
        QCOMPARE(runs.readAll(), QByteArray("run\n"));
    }

    // A one-line document of a few megabytes, in many pipe reads, on the first attempt.
    void largeDocumentOnFirstAttempt()
    {
        QByteArray doc = kDoc;
        doc.chop(1);
        // 6 * 1024 * 1024 is 6,291,456 bytes, well below the 64 MB named in the refusal message.
        doc += ", \"description\": \"" + QByteArray(6 * 1024 * 1024, 'y') + "\"}";
        const QString link = QStringLiteral("https://v.example/large");
        FEngine.SetRuns(link, {{doc + "\n", {}, 0, 0}});
        TSettings s;
        auto p = Run(link, s);
        QCOMPARE(p->ErrorMsg(), QString());
        QCOMPARE(p->VideoInfo()->Title, QStringLiteral("Chan - Clip"));
        QCOMPARE(FEngine.Calls().size(), 1);
    }

    void missingEngine()
    {
        TSettings s;
        // Nothing creates this file, so the start itself fails; that must end the run with a
        // message instead of leaving it waiting.
        auto p = Run(QStringLiteral("https://v.example/1"), s, FTemp.filePath(QStringLiteral("no-such-engine")));
        QVERIFY(!p->ErrorMsg().isEmpty());
        QVERIFY(p->VideoInfo()->Title.isEmpty());
    }

    void uploadOnlyWhenAllowed()
    {
        LocalHttpServer server;
        server.SetRoute(QStringLiteral("/cache/SingleVideo"), HttpResponse{200, {}, "{}"});
        const QString first = QStringLiteral("https://v.example/a");
        // The double quotes in this link have to be escaped in the JSON body; reading the body
        // back below shows whether they were.
        const QString second = QStringLiteral("https://v.example/b?x=\"1\"");
        FEngine.SetRuns(first, {{kDoc + "\n", {}, 0, 0}});
        // The warning is on standard output here, so the payload check shows that just the
        // document is uploaded, without the line before it or the line end.
        FEngine.SetRuns(second, {{"WARNING: w\n" + kDoc + "\n", {}, 0, 0}});
        TSettings s;
        s.Services.VideoInfoCacheUrl = server.Url(QStringLiteral("/cache/"));
        s.Services.VideoInfoCacheClientId = QStringLiteral("id-1");
        s.Services.VideoInfoCacheClientSecret = QStringLiteral("secret-1");
        s.UseOnlineCache = false;
        // The run without permission goes first, so a request sent by it would be counted or
        // compared below.
        QCOMPARE(Run(first, s)->ErrorMsg(), QString());
        s.UseOnlineCache = true;
        // The process object is a temporary that is destroyed within this statement, yet its
        // request must still arrive.
        QCOMPARE(Run(second, s)->ErrorMsg(), QString());
        QVERIFY(server.WaitForRequests(1));
        const QList<RecordedRequest> requests = server.Requests();
        // Exactly one request, and the url in its body shows that it belongs to the second run.
        QCOMPARE(requests.size(), 1);
        const RecordedRequest &r = requests.first();
        QCOMPARE(r.Method, QByteArray("POST"));
        QCOMPARE(r.Path(), QStringLiteral("/cache/SingleVideo"));
        QCOMPARE(r.Header("clientId"), QByteArray("id-1"));
        const QJsonObject body = QJsonDocument::fromJson(r.Body).object();
        QCOMPARE(body.value(QStringLiteral("url")).toString(), second);
        QCOMPARE(QByteArray::fromBase64(body.value(QStringLiteral("payload")).toString().toLatin1()), kDoc);
    }

    void playlistEntries()
    {
        // Standard output holds one document per entry; the engine's warnings and errors
        // on standard error are never entries. Each entry's own address is used as given,
        // a bare id only where the engine gives no address.
        FEngine.SetIds("{\"_type\": \"url\", \"url\": \"https://site.example/a.mp4#frag\", \"title\": \"A\"}\n"
                       "not json\n"
                       "\n"
                       "{\"url\": \"relative/b\", \"webpage_url\": \"https://site.example/b\", \"title\": \"B\"}\n"
                       "{\"id\": \"xyz\", \"url\": \"xyz\"}\n"
                       "{\"title\": \"no address\"}\n",
                       0, 1, "WARNING: Falling back on generic information extractor\nERROR: [site] one: gone\n");
        TSettings s;
        TPlaylistExtractProcess p(QStringLiteral("https://v.example/list"), FEngine.Path(), s, FEngineFacts);
        p.Start();
        PollWhile([&p] { return p.IsRunning(); }, 10);
        // Three of the four entry documents give an address. The second has a relative url, so its
        // webpage_url is used; the third has nothing but its id; the one without any address is
        // left out.
        QCOMPARE(p.Ids(), (QStringList{QStringLiteral("https://site.example/a.mp4#frag"),
                                       QStringLiteral("https://site.example/b"), QStringLiteral("xyz")}));
        // Titles keep the positions of the ids, so an entry without a title leaves an empty string
        // instead of moving later titles up.
        QCOMPARE(p.Titles(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QString()}));
        QCOMPARE(p.ErrorLines(), QStringList{QStringLiteral("ERROR: [site] one: gone")});
        QCOMPARE(p.ErrorMsg(), QStringLiteral("ERROR: [site] one: gone"));
        // The entry without an address counts here, so this number can be larger than the size of
        // Ids().
        QCOMPARE(p.IdCount(), 4); // lines that begin an entry document
        const QStringList args = FEngine.Calls().last();
        // Comparing the last four arguments is enough, since arguments() checks the whole list.
        QCOMPARE(args.mid(args.size() - 4), (QStringList{QStringLiteral("--flat-playlist"), QStringLiteral("-j"),
                                                         QStringLiteral("--"), QStringLiteral("https://v.example/list")}));
    }
};

// The class is declared in a source file with Q_OBJECT, so its moc output has to be included below
// it.
MVD_TEST_MAIN(TestVideoInfoExtract)
#include "test_videoinfo_extract.moc"
