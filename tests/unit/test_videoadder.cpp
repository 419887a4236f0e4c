// Adding videos without a window: defaults, batches, hostile lines, abort, the cache path,
// playlists and imported videos, with a scripted stand-in engine and a recording view.
#include "TaskWait.h"
#include "HistoryReset.h"
#include "FakeEngine.h"
#include "FakeEngines.h"
#include "LocalHttpServer.h"
#include "TestCatalogue.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/adding/PlaylistDetails.h"
#include "core/adding/VideoAdder.h"
#include "core/engine/FailureReason.h"
#include "core/util/ItemRanges.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/project/EximWorker.h"
#include "core/settings/SettingsManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <functional>

using namespace mvdtest;

namespace {

// Lets JSON be written in C++ with single quotes: J("{'a': 1}") gives {"a": 1}.
QByteArray J(const char *text)
{
    // The swap covers the whole text, so an apostrophe inside a value would turn into a closing
    // quote and break the JSON.
    return QByteArray(text).replace('\'', '"');
}

// A document for the stand-in engine: formats by code, subtitles by language.
QByteArray Doc(const QString &title, const QStringList &codes, const QStringList &subs = {},
               const QString &originalUrl = QString())
{
    // Values go in without JSON escaping, so titles, codes and links must hold no quote or
    // backslash. Doc("A", {"140"}, {"en"}) gives {"fulltitle": "A", "formats": [{"format_id":
    // "140"}], "subtitles": {"en": [{"ext": "vtt"}]}}.
    QByteArray d = "{\"fulltitle\": \"" + title.toUtf8() + "\", ";
    // Leaving original_url out forces the adder to match a document to its link by order; giving
    // it allows a match by address. The chunk tests use both.
    if (!originalUrl.isEmpty())
        d += "\"original_url\": \"" + originalUrl.toUtf8() + "\", ";
    d += "\"formats\": [";
    // The comma goes before each element but the first, so an empty list gives a valid empty
    // array. The subtitles below are joined the same way.
    for (int i = 0; i < codes.size(); ++i)
        d += (i ? ", " : "") + QByteArray("{\"format_id\": \"") + codes.at(i).toUtf8() + "\"}";
    d += "], \"subtitles\": {";
    for (int i = 0; i < subs.size(); ++i)
        d += (i ? ", " : "") + QByteArray("\"") + subs.at(i).toUtf8() + "\": [{\"ext\": \"vtt\"}]";
    return d + "}}";
}

class TRecordingView : public TNullAppView
{
public:
    void SetProgressText(const QString &text) override
    {
        Texts << text;
        if (OnText)
            OnText(text);
    }
    bool Confirm(const QString &text, const QString &caption) override
    {
        Questions << caption + QStringLiteral(": ") + text;
        return Answer;
    }
    void ShowLogWindow() override { ++LogWindowShown; }
    void ShowError(const QString &text) override { Errors << text; }
    void ShowNote(const QString &text) override { Notes << text; }
    QStringList Errors;
    QStringList Notes;

    QStringList Texts;
    QStringList Questions;
    bool Answer = true;
    int LogWindowShown = 0;
    // The rows the core's list gained, as whoever shows them hears it.
    QList<TVideoItem *> Added;
    // May be empty. Tests set it to react to one particular progress text.
    std::function<void(const QString &)> OnText;
};

} // namespace

class TestVideoAdder : public QObject
{
    Q_OBJECT

    QTemporaryDir FTemp;
    std::unique_ptr<FakeEngine> FEngine;
    std::unique_ptr<TAppCore> FCore;
    TRecordingView FView;

    // A core on the stand-in engine and a small catalogue; settings go through the file,
    // as the adder reads it again for each row.
    void NewCore(const TInterfaceFormatList &catalogue, const QString &preferedSubLang = QStringLiteral("en"),
                 bool useCache = false, const QString &services = QString())
    {
        FCore = std::make_unique<TAppCore>(AppDir());
        QString err;
        FCore->Initialize(err);
        FCore->SetView(&FView);
        connect(&FCore->Rows, &TRowList::RowsInserted, this, [this](int first, int count) {
            for (int i = first; i < first + count; ++i)
                FView.Added << FCore->Rows.At(i).get();
        });
        FCore->YTDlpPath = FEngine->Path();
        FCore->KnownLangCodes = TestLangCodes();
        const QString db = FTemp.filePath(QStringLiteral("catalogue.db"));
        QVERIFY(WriteCatalogueDb(db, catalogue));
        FCore->FormatDataAccess = std::make_shared<TFormatDataAccess>(db);
        FCore->FormatDataAccess->LoadData();
        QCOMPARE(FCore->FormatDataAccess->InterfaceFormats().size(), catalogue.size());
        TSettings &s = FCore->SettingsManager->Settings();
        s.PreferedSubLang = preferedSubLang;
        s.UseOnlineCache = useCache;
        s.UseYoutubeDl = false;
        s.ProcessCount = 1;
        QFile::remove(FCore->SettingsManager->SettingsFilePath()); // no section left from an earlier test
        FCore->SettingsManager->Save();
        if (!services.isEmpty()) {
            QFile f(FCore->SettingsManager->SettingsFilePath());
            QVERIFY(f.open(QIODevice::Append));
            f.write("\n[Services]\n" + services.toUtf8() + "\n");
        }
        FCore->SettingsManager->Load();
    }

    void SetProcessCount(int n)
    {
        // Call it after NewCore, which creates the core and sets the count to 1. Without the save,
        // the next reading of the settings file would bring the old count back.
        FCore->SettingsManager->Settings().ProcessCount = n;
        FCore->SettingsManager->Save();
    }


    int ErrorCount() const
    {
        // Counts entries of type ltError, not log lines. A failed link can log two lines, the
        // plain words and the engine's own line, and still count as one error.
        int n = 0;
        for (const TLogItem &item : FCore->Logs())
            n += item.LogType == ltError ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        mvdtest::ForgetDownloadHistory();
        FEngine = std::make_unique<FakeEngine>();
        // A new view also drops the OnText callback of the test before, which could otherwise
        // raise Abort in the middle of this one. The object's address stays the same, so a core
        // can keep pointing at it.
        FView = TRecordingView();
    }

    void cleanup()
    {
        // The view is taken away first so that nothing done while the core is torn down can reach
        // it. The check covers a test that ended before it had a core.
        if (FCore)
            FCore->SetView(nullptr);
        FCore.reset();
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<bool>("twelveFirst");
        QTest::addColumn<QStringList>("subs");
        QTest::addColumn<int>("subtitle");
        QTest::addColumn<int>("format");
        // Entry 0 of a video's subtitle list stands for no subtitles, so a preference that cannot
        // be met gives 0. With both languages German is expected at 2, after English at 1,
        // although the document names German first: the list does not follow the document's order.
        const QStringList both{QStringLiteral("de"), QStringLiteral("en")};
        QTest::newRow("German preferred") << "de" << true << both << 2 << 1;
        // The format column is a place in the video's own list, where 7 is at 0 and 12 at 1. With
        // twelve first in the catalogue the default is therefore 1, and with seven first it is 0.
        QTest::newRow("preference the video lacks") << "fr" << true << both << 0 << 1;
        QTest::newRow("no preference") << "" << false << both << 0 << 0;
        QTest::newRow("no subtitles at all") << "en" << false << QStringList() << 0 << 0;
    }

    void defaults()
    {
        // Interface formats 7 and 12 are listed by id; the catalogue's order decides.
        QFETCH(QString, preferred);
        QFETCH(bool, twelveFirst);
        QFETCH(QStringList, subs);
        QFETCH(int, subtitle);
        QFETCH(int, format);
        const auto seven = MakeCatalogueEntry(7, QStringLiteral("Seven"), 1, {{QStringLiteral("70")}});
        const auto twelve = MakeCatalogueEntry(12, QStringLiteral("Twelve"), 1, {{QStringLiteral("120")}});
        NewCore(twelveFirst ? TInterfaceFormatList{twelve, seven} : TInterfaceFormatList{seven, twelve}, preferred);
        const QString link = QStringLiteral("https://v.example/1");
        FEngine->SetRuns(link, {{Doc(QStringLiteral("A"), {QStringLiteral("120"), QStringLiteral("70")}, subs) + "\n"}});

        TVideoAdder adder(*FCore);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(link));
        QCOMPARE(err, QString());
        QCOMPARE(FCore->Rows.Count(), 1);
        const TVideoInfoPtr v = FCore->Rows.At(0)->Video();
        QCOMPARE(v->InterfaceFormats.at(0)->Index(), 7);
        QCOMPARE(v->InterfaceFormats.at(1)->Index(), 12);
        QCOMPARE(v->SelectedSubtitleIndex, subtitle);
        QCOMPARE(v->SelectedFormatIndex, format);
        const TVideoItem *item = FCore->Rows.At(0).get();
        QCOMPARE(item->SelectedSubtitleIndex, subtitle);
        QCOMPARE(item->SelectedFormatIndex, format);
        QCOMPARE(FCore->Rows.IndexOf(item), 0);
        // The download process comes with the row's first download, not with the row.
        QVERIFY(!item->DownloadProcess());
        QCOMPARE(FView.Added, QList<TVideoItem *>{FCore->Rows.At(0).get()});
    }

    void refusedVideos_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("error");
        // The first document is well formed, but no catalogue entry maps code 999, so no format is
        // left to offer. The second has a code the catalogue knows and lacks just the title, so
        // each row meets one single reason.
        QTest::newRow("no mapped format") << Doc(QStringLiteral("A"), {QStringLiteral("999")}) << "Unable to extract formats.";
        QTest::newRow("no title") << J("{'formats': [{'format_id': '140'}]}") << "Unable to get video title";
    }

    void refusedVideos()
    {
        QFETCH(QByteArray, out);
        QFETCH(QString, error);
        NewCore(YoutubeLikeCatalogue());
        const QString link = QStringLiteral("https://v.example/1");
        FEngine->SetRuns(link, {{out + "\n"}});
        TVideoAdder adder(*FCore);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(link));
        QCOMPARE(err, error);
        QVERIFY(FCore->Rows.IsEmpty());
        QVERIFY(FCore->Rows.IsEmpty());
    }

    void batchAddsGoodLinesAndLogsTheRest()
    {
        NewCore(YoutubeLikeCatalogue());
        const QString one = QStringLiteral("https://v.example/1");
        const QString three = QStringLiteral("https://v.example/3");
        FEngine->SetRuns(one, {{Doc(QStringLiteral("One"), {QStringLiteral("140")}) + "\n"}});
        FEngine->SetRuns(three, {{Doc(QStringLiteral("Three"), {QStringLiteral("137")}) + "\n"}});
        TVideoAdder adder(*FCore);
        // An empty line is passed over; a line that is no link is named in plain words and
        // never reaches the engine; a link already in the list is skipped with a note.
        AwaitTask(adder.AddVideosInBatch({one, QString(), QStringLiteral("cats playing piano"), three, one}));

        QCOMPARE(FCore->Rows.Count(), 2);
        QCOMPARE(FCore->Rows.At(0)->Video()->Title, QStringLiteral("One"));
        QCOMPARE(FCore->Rows.At(1)->Video()->Title, QStringLiteral("Three"));
        QCOMPARE(FCore->Rows.IndexOf(FCore->Rows.At(1)), 1);
        QCOMPARE(ErrorCount(), 1);
        QCOMPARE(FCore->Logs().last().Msg, QStringLiteral("Line 3: Not a link: cats playing piano"));
        QCOMPARE(FView.Notes, QStringList{QStringLiteral("1 link was already in the list and was skipped.")});
        QCOMPARE(FView.LogWindowShown, 1);
        QVERIFY(FView.Texts.contains(QStringLiteral("Adding 2 of 2")));
        QVERIFY(!FView.IsProgressWindowVisible());
        // One engine run learned the two links from a batch file: private, in the program's
        // temporary folder, gone once the run ended; no link on the command line.
        const QList<QStringList> calls = FEngine->Calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(FEngine->Links().first(), (QStringList{one, three}));
        QVERIFY(!calls.first().contains(QStringLiteral("--")));
        const QString batch = calls.first().value(calls.first().indexOf(QStringLiteral("-a")) + 1);
        QVERIFY2(batch.startsWith(FCore->TempFolder + QLatin1Char('/')), qPrintable(batch));
        QCOMPARE(FEngine->BatchFileMode(0), QStringLiteral("-rw-------"));
        QVERIFY(!QFile::exists(batch));
    }

    void hostileLinesReachTheEngineAsOneLink()
    {
        NewCore(YoutubeLikeCatalogue());
        const QString pwned = QDir(SandboxHome()).filePath(QStringLiteral("PWNED"));
        QDir::setCurrent(SandboxHome());
        const QStringList lines{QStringLiteral("--exec=touch PWNED"),
                                QStringLiteral("https://v.example/x\" --exec \"touch ") + pwned};
        TVideoAdder adder(*FCore);
        AwaitTask(adder.AddVideosInBatch(lines));
        QVERIFY(!QFile::exists(pwned));
        QVERIFY(FCore->Rows.IsEmpty());
        QCOMPARE(ErrorCount(), 2);
        // The option-like line is no link and stays away from the engine; the link with
        // quotes in it goes as one line of the batch file.
        const QList<QStringList> calls = FEngine->Calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(FEngine->Links().first(), QStringList{lines.at(1)});
        // Pasted and typed links pass through the same path.
        FEngine->Reset();
        AwaitTask(adder.PasteLink(QStringLiteral("  https://v.example/y\" --exec \"touch PWNED  ")));
        QCOMPARE(FEngine->Calls().first().last(), QStringLiteral("https://v.example/y\" --exec \"touch PWNED"));
        QVERIFY(!QFile::exists(pwned));
    }

    void entryPointsTestTheLink()
    {
        NewCore(YoutubeLikeCatalogue());
        TVideoAdder adder(*FCore);
        AwaitTask(adder.PasteLink(QStringLiteral("--exec=x")));
        AwaitTask(adder.AddSingleLink(QStringLiteral("ftp://v.example/1")));
        AwaitTask(adder.AddSingleLink(QStringLiteral(" HTTPS://v.example/1")));
        AwaitTask(adder.PastePlaylist(QStringLiteral("list")));
        AwaitTask(adder.AddDroppedLink(QStringLiteral("file:///etc/passwd"), true));
        QVERIFY(FEngine->Calls().isEmpty());
        QCOMPARE(ErrorCount(), 0);
        // Typed or pasted text that is no link is told, not ignored.
        QCOMPARE(FView.Errors, (QStringList{QStringLiteral("Not a link: --exec=x"), QStringLiteral("Not a link: ftp://v.example/1"),
                                            QStringLiteral("Not a link: HTTPS://v.example/1"),
                                            QStringLiteral("Not a link: list")}));

        // A typed link keeps its blanks; only the test trims. The failure is logged in
        // plain words, the engine's line below it.
        AwaitTask(adder.AddSingleLink(QStringLiteral(" https://v.example/typed ")));
        QCOMPARE(FEngine->Calls().first().last(), QStringLiteral(" https://v.example/typed "));
        QCOMPARE(FCore->Logs().at(FCore->Logs().size() - 2).Msg,
                 QStringLiteral("This site is not supported.  https://v.example/typed "));
        QCOMPARE(FCore->Logs().last().Msg, QStringLiteral("  ERROR: Unsupported URL:  https://v.example/typed"));
        QCOMPARE(FView.LogWindowShown, 1);
        QVERIFY(!FView.IsProgressWindowVisible());
    }

    void chunkKeepsOrderAndNamesTheBrokenLink_data()
    {
        QTest::addColumn<int>("processCount");
        QTest::addColumn<bool>("withUrls");
        QTest::addColumn<int>("engineRuns");
        // The number of engine runs is the smaller of the process count and the number of links: 5
        // links give 1 run with a count of 1, 2 runs with 2, and 5 runs with 9.
        QTest::newRow("one run, matched by order") << 1 << false << 1;
        QTest::newRow("one run, matched by original_url") << 1 << true << 1;
        QTest::newRow("two runs side by side") << 2 << true << 2;
        QTest::newRow("more runs allowed than links") << 9 << false << 5;
    }

    void chunkKeepsOrderAndNamesTheBrokenLink()
    {
        QFETCH(int, processCount);
        QFETCH(bool, withUrls);
        QFETCH(int, engineRuns);
        NewCore(YoutubeLikeCatalogue());
        SetProcessCount(processCount);
        QStringList links;
        for (int i = 1; i <= 5; ++i)
            links << QStringLiteral("https://v.example/%1").arg(i);
        const QString broken = links.at(2);
        for (const QString &l : std::as_const(links)) {
            if (l == broken)
                FEngine->SetRuns(l, {{{}, "WARNING: falling back\nERROR: [generic] Unable to download webpage: "
                                          "HTTP Error 404: Not Found\n", 1, 0}});
            else
                FEngine->SetRuns(l, {{Doc(l.right(1), {QStringLiteral("140")}, {}, withUrls ? l : QString()) + "\n"}});
        }
        TVideoAdder adder(*FCore);
        AwaitTask(adder.AddVideosInBatch(links));

        QCOMPARE(FEngine->Calls().size(), engineRuns);
        QStringList titles;
        for (const TVideoInfoPtr &v : FCore->Rows.Videos())
            titles << v->Title;
        QCOMPARE(titles, (QStringList{"1", "2", "4", "5"}));
        for (int i = 0; i < FCore->Rows.Count(); ++i) {
            QCOMPARE(FCore->Rows.IndexOf(FCore->Rows.At(i)), i);
            QCOMPARE(FCore->Rows.At(i)->Video()->Url, links.at(i < 2 ? i : i + 1));
        }
        QCOMPARE(ErrorCount(), 1);
        // Plain words name the broken link; the engine's own line follows it.
        QCOMPARE(FCore->Logs().at(FCore->Logs().size() - 2).Msg,
                 FailureReason::PlainWords(QStringLiteral("ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found"))
                     + QLatin1Char(' ') + broken);
        QCOMPARE(FCore->Logs().last().Msg,
                 QStringLiteral("  ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found"));
        QCOMPARE(FView.LogWindowShown, 1);
        QVERIFY(FView.Texts.contains(QStringLiteral("Adding 5 of 5")));

        // Each row keeps the engine's document for its downloads, and takes it along.
        const QString saved = FCore->Rows.At(1)->InfoJsonPath();
        QVERIFY(saved.startsWith(FCore->TempFolder + QLatin1Char('/')));
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("\"fulltitle\": \"2\""));
        QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        f.close();
        FCore->Rows.Remove(1);
        QVERIFY(!QFile::exists(saved));
    }

    void chunkTriesAgainOnlyWhatAnotherRunCanMend()
    {
        NewCore(YoutubeLikeCatalogue());
        const QString flaky = QStringLiteral("https://v.example/flaky");
        const QString gone = QStringLiteral("https://v.example/gone");
        const QString fine = QStringLiteral("https://v.example/fine");
        FEngine->SetRuns(flaky, {{{}, "ERROR: Unable to download webpage: <urlopen error timed out>\n", 1, 0},
                                 {Doc(QStringLiteral("Flaky"), {QStringLiteral("140")}) + "\n"}});
        FEngine->SetRuns(gone, {{{}, "ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found\n", 1, 0}});
        FEngine->SetRuns(fine, {{Doc(QStringLiteral("Fine"), {QStringLiteral("140")}) + "\n"}});
        TVideoAdder adder(*FCore);
        QStringList failed;
        QVERIFY(AwaitTask(adder.ExtractVideoInfos({flaky, gone, fine},
                                        [&](int i, const QString &e) { failed << QString::number(i) + QLatin1Char(' ') + e; })));
        QCOMPARE(failed, QStringList{QStringLiteral("1 ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found")});
        QCOMPARE(FCore->Rows.Count(), 2);
        QCOMPARE(FCore->Rows.At(0)->Video()->Title, QStringLiteral("Flaky"));
        QCOMPARE(FCore->Rows.At(1)->Video()->Title, QStringLiteral("Fine"));
        const QList<QStringList> calls = FEngine->Calls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(FEngine->Links().at(1), QStringList{flaky});
    }

    void abortDuringAChunkLeavesNoEngine()
    {
        NewCore(YoutubeLikeCatalogue());
        SetProcessCount(2);
        const QStringList links{QStringLiteral("https://v.example/1"), QStringLiteral("https://v.example/2"),
                                QStringLiteral("https://v.example/3"), QStringLiteral("https://v.example/4")};
        // Each run delivers its first document and then hangs on its second link.
        FEngine->SetRuns(links.at(0), {{Doc(QStringLiteral("1"), {QStringLiteral("140")}) + "\n"}});
        FEngine->SetRuns(links.at(1), {{Doc(QStringLiteral("2"), {QStringLiteral("140")}) + "\n"}});
        FEngine->SetRuns(links.at(2), {{{}, {}, 0, 600000}});
        FEngine->SetRuns(links.at(3), {{{}, {}, 0, 600000}});
        FView.OnText = [&](const QString &text) {
            if (text == QLatin1String("Adding 3 of 4"))
                FCore->AbortCurrentProgress = true;
        };
        QElapsedTimer t;
        t.start();
        TVideoAdder adder(*FCore);
        AwaitTask(adder.AddVideosInBatch(links));
        QVERIFY2(t.elapsed() < 20000, "Abort must not wait for the engines");

        const QList<qint64> pids = FEngine->Pids();
        QCOMPARE(pids.size(), 2);
        // Every group was killed before Abort returned; its orphans are reaped a moment later.
        for (qint64 pid : pids)
            QVERIFY2(QTest::qWaitFor([pid] { return !ProcessGroupAlive(pid); }, 5000),
                     "an engine (or a child of it) outlived Abort");
        // What was learned in order stays; nothing after the abort is added.
        QCOMPARE(FCore->Rows.Count(), 2);
        QCOMPARE(FCore->Rows.At(1)->Video()->Url, links.at(1));
        QVERIFY(!FView.IsProgressWindowVisible());
        QCOMPARE(ErrorCount(), 0);
    }

    void droppedAddLeavesNoRowAndNoEngine_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("one link") << false;
        QTest::newRow("links in a batch") << true;
    }
    void droppedAddLeavesNoRowAndNoEngine()
    {
        // An add whose job goes (the window closed under it) takes its engines with it.
        QFETCH(bool, batch);
        NewCore(YoutubeLikeCatalogue());
        SetProcessCount(2);
        const QStringList links{QStringLiteral("https://v.example/1"), QStringLiteral("https://v.example/2")};
        for (const QString &link : links)
            FEngine->SetRuns(link, {{{}, {}, 0, 600000}});
        TVideoAdder adder(*FCore);
        auto job = std::make_unique<TVoidJob>();
        if (batch)
            job->Start(adder.AddVideosInBatch(links));
        else
            job->Start([](TVideoAdder *a, QString link) -> TTask<void> { co_await a->ExtractVideoInfo(link); }(&adder, links.at(0)));
        const int engines = batch ? 2 : 1;
        QVERIFY(QTest::qWaitFor([&] { return FEngine->Pids().size() == engines; }, 20000));
        QVERIFY(FCore->BusyCount() > 0);
        QVERIFY(!job->IsFinished());
        job.reset();
        QCOMPARE(FCore->BusyCount(), 0);
        for (qint64 pid : FEngine->Pids())
            QVERIFY2(QTest::qWaitFor([pid] { return !ProcessGroupAlive(pid); }, 5000),
                     "an engine (or a child of it) outlived its dropped add");
        QTest::qWait(100);
        QCOMPARE(FCore->Rows.Count(), 0);
    }

    void abortEndsTheWaitForTheCache()
    {
        // The lookup cannot be cut short, so Abort stops waiting for it; nothing is added.
        LocalHttpServer server;
        const QByteArray payload = Doc(QStringLiteral("Cached"), {QStringLiteral("140")});
        QJsonObject answer{{QStringLiteral("url"), QStringLiteral("x")}, {QStringLiteral("payload"), QString::fromUtf8(payload)}};
        HttpResponse slow{200, {}, QJsonDocument(answer).toJson(QJsonDocument::Compact)};
        slow.DelayMs = 3000;
        server.SetRoute(QStringLiteral("/svc/SingleVideo"), slow);
        NewCore(YoutubeLikeCatalogue(), QStringLiteral("en"), true,
                QStringLiteral("VideoInfoCacheUrl=") + server.Url(QStringLiteral("/svc")));
        TVideoAdder adder(*FCore);
        QTimer::singleShot(100, [this] { FCore->AbortCurrentProgress = true; });
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(QStringLiteral("https://v.example/1")));
        QCOMPARE(err, QStringLiteral("Unable to extract formats."));
        QVERIFY(FCore->Rows.IsEmpty());
    }

    void abortEndsTheSecondEngineRun()
    {
        // The second attempt runs while the first one's end is handled; Abort still ends it.
        NewCore(YoutubeLikeCatalogue());
        const QString link = QStringLiteral("https://v.example/hangs");
        FEngine->SetRuns(link, {{{}, "ERROR: flaky\n", 1, 0}, {{}, {}, 0, 600000}});
        TVideoAdder adder(*FCore);
        FView.OnText = nullptr;
        bool secondStarted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (FEngine->Calls().size() >= 2 && !secondStarted) {
                secondStarted = true;
                FCore->AbortCurrentProgress = true;
            }
        });
        poll.start(20);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(link));
        QVERIFY(secondStarted);
        QCOMPARE(err, QStringLiteral("Unable to extract formats."));
        QVERIFY(FCore->Rows.IsEmpty());
    }

    void cacheHitOffersNoSubtitles()
    {
        LocalHttpServer server;
        const QByteArray payload = Doc(QStringLiteral("Cached"), {QStringLiteral("140")}, {QStringLiteral("en")});
        QJsonObject answer{{QStringLiteral("url"), QStringLiteral("x")}, {QStringLiteral("payload"), QString::fromUtf8(payload)}};
        server.SetRoute(QStringLiteral("/svc/SingleVideo"),
                        HttpResponse{200, {}, QJsonDocument(answer).toJson(QJsonDocument::Compact)});
        NewCore(YoutubeLikeCatalogue(), QStringLiteral("en"), true,
                QStringLiteral("VideoInfoCacheUrl=") + server.Url(QStringLiteral("/svc")));
        const QString link = QStringLiteral("https://v.example/watch?v=1&t=2");
        TVideoAdder adder(*FCore);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(link));
        QCOMPARE(err, QString());
        QVERIFY(FEngine->Calls().isEmpty());
        const TVideoInfoPtr v = FCore->Rows.At(0)->Video();
        QCOMPARE(v->Title, QStringLiteral("Cached"));
        QCOMPARE(v->Url, link);
        QCOMPARE(v->Subtitles, TSubtitleList{NoSubtitlesItem()});
        QCOMPARE(v->SelectedSubtitleIndex, 0);
        const RecordedRequest r = server.Requests().first();
        QCOMPARE(QUrl::fromPercentEncoding(r.Query().mid(4).toLatin1()), link);

        // An answer without a usable payload falls back to the engine.
        server.SetRoute(QStringLiteral("/svc/SingleVideo"), HttpResponse{200, {}, "{\"url\": \"x\", \"payload\": \"\"}"});
        FEngine->SetRuns(link, {{Doc(QStringLiteral("Fresh"), {QStringLiteral("137")}, {QStringLiteral("en")}) + "\n"}});
        err.clear();
        err = AwaitTask(adder.ExtractVideoInfo(link));
        QCOMPARE(err, QString());
        QCOMPARE(FEngine->Calls().size(), 1);
        QCOMPARE(FCore->Rows.At(1)->Video()->Title, QStringLiteral("Fresh"));
        QCOMPARE(FCore->Rows.At(1)->Video()->Subtitles.size(), 2);
        QCOMPARE(FCore->Rows.At(1)->Video()->SelectedSubtitleIndex, 1);
    }

    void playlistAddsEachEntry()
    {
        NewCore(YoutubeLikeCatalogue(), QStringLiteral("en"), false, QStringLiteral("WatchHost=video.example"));
        // An entry with its own address, one with only an id, the same id again and an
        // entry whose address fails; the engine's warning is on its error output.
        FEngine->SetIds("{\"url\": \"https://cdn.example/one.mp4\", \"title\": \"One\"}\n"
                        "{\"id\": \"aaa\", \"url\": \"aaa\", \"title\": \"A\"}\n"
                        "{\"url\": \"https://cdn.example/gone.mp4\", \"title\": \"Gone\"}\n"
                        "{\"id\": \"aaa\"}\n",
                        0, 0, "WARNING: skipping one entry\n");
        FEngine->SetRuns(QStringLiteral("https://cdn.example/one.mp4"),
                         {{Doc(QStringLiteral("One"), {QStringLiteral("140")}) + "\n"}});
        FEngine->SetRuns(QStringLiteral("https://video.example/watch?v=aaa"),
                         {{Doc(QStringLiteral("A"), {QStringLiteral("140")}) + "\n"}});
        FEngine->SetWatchHost(QStringLiteral("video.example"));
        TVideoAdder adder(*FCore);
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://video.example/playlist?list=L"))), 1);
        // The same video twice in the playlist is learned once and gives one row.
        QCOMPARE(FCore->Rows.Count(), 2);
        QCOMPARE(FCore->Rows.At(0)->Video()->Url, QStringLiteral("https://cdn.example/one.mp4"));
        QCOMPARE(FCore->Rows.At(1)->Video()->Url, QStringLiteral("https://video.example/watch?v=aaa"));
        QCOMPARE(FEngine->Links().last().count(QStringLiteral("https://video.example/watch?v=aaa")), 1);
        QCOMPARE(ErrorCount(), 1);
        QCOMPARE(FCore->Logs().last().Msg,
                 QStringLiteral("ERROR: Unsupported URL: https://cdn.example/gone.mp4 Gone (https://cdn.example/gone.mp4)"));
        QCOMPARE(FView.LogWindowShown, 1);
        QVERIFY(FView.Texts.contains(QStringLiteral("Adding 4 of 4")));
        QVERIFY(!FView.IsProgressWindowVisible());
        QCOMPARE(TVideoAdder::WatchPageLink(QString(), QStringLiteral("x_Y-1")),
                 QStringLiteral("https://www.youtube.com/watch?v=x_Y-1"));
    }

    // The same link twice (among the links given, or already in the list) is learned once
    // and is no failure.
    void sameLinkTwiceIsLearnedOnce()
    {
        NewCore(YoutubeLikeCatalogue());
        const QString a = QStringLiteral("https://v.example/a");
        const QString b = QStringLiteral("https://v.example/b");
        const QString c = QStringLiteral("https://v.example/c");
        for (const QString &l : {a, b, c})
            FEngine->SetRuns(l, {{Doc(l.right(1), {QStringLiteral("140")}) + "\n"}});
        TVideoAdder adder(*FCore);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(c));
        QCOMPARE(err, QString());
        QStringList failed;
        QVERIFY(AwaitTask(adder.ExtractVideoInfos({a, b, a, QStringLiteral(" ") + b + QStringLiteral(" "), c},
                                        [&](int i, const QString &e) { failed << QString::number(i) + e; })));
        QCOMPARE(failed, QStringList());
        QStringList urls;
        for (const TVideoInfoPtr &v : FCore->Rows.Videos())
            urls << v->Url;
        QCOMPARE(urls, (QStringList{c, a, b}));
        QCOMPARE(FEngine->Links().size(), 2);
        QCOMPARE(FEngine->Links().last(), (QStringList{a, b}));
    }

    // A playlist of 50,000 entries with one engine slot: every entry is added, learned in
    // one run over the playlist's own range of entries (no link on the command line).
    void hugePlaylistIsAddedWhole()
    {
        NewCore(YoutubeLikeCatalogue());
        SetProcessCount(1);
        const int entries = 50000;
        // A quick stand-in that lists the entries and answers a document for each link of
        // its batch file (the shell stand-in would take minutes for so many).
        const QString engine = FTemp.filePath(QStringLiteral("many-engine"));
        // Each call is logged as one line of JSON next to the script. A call that is neither a
        // listing nor a run over playlist items exits with 3, so learning the entries by their own
        // links would fail here. The count is joined in as entries + 1 because Python's range
        // stops before its end.
        QVERIFY(WriteExecutable(engine, QByteArray(R"PY(#!/usr/bin/env python3
import json, sys
args = sys.argv[1:]
log = open(sys.argv[0] + '.calls', 'a')
log.write(json.dumps(args) + '\n')
if '--flat-playlist' in args:
    for n in range(1, )PY") + QByteArray::number(entries + 1) + R"PY():
        print(json.dumps({'url': 'https://v.example/e/%d' % n, 'title': str(n)}))
    sys.exit(0)
if '--playlist-items' in args:
    places = []
    for part in args[args.index('--playlist-items') + 1].split(','):
        first, _, last = part.partition('-')
        places += range(int(first), int(last or first) + 1)
    log.write('%d links\n' % len(places))
    for n in places:
        link = 'https://v.example/e/%d' % n
        print(json.dumps({'fulltitle': 'file %d' % n, 'original_url': link, 'playlist_index': n,
                          'formats': [{'format_id': '140'}]}))
    sys.exit(0)
sys.exit(3)
)PY"));
        FCore->YTDlpPath = engine;
        TVideoAdder adder(*FCore);
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://v.example/playlist?list=big"))), 0);
        QCOMPARE(FCore->Rows.Count(), entries);
        QCOMPARE(FCore->Rows.At(0)->Video()->Title, QStringLiteral("1"));
        QCOMPARE(FCore->Rows.Last()->Video()->Url, QStringLiteral("https://v.example/e/%1").arg(entries));
        QCOMPARE(ErrorCount(), 0);
        QFile calls(engine + QStringLiteral(".calls"));
        QVERIFY(calls.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = calls.readAll().trimmed().split('\n');
        // The listing, then one run over the playlist's own range of every entry.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.last(), QByteArray::number(entries) + " links");
    }

    // An address of 200 KB (more than the system passes as one argument) fails alone; the
    // links beside it are learned.
    void hugeAddressFailsAlone()
    {
        NewCore(YoutubeLikeCatalogue());
        const QString one = QStringLiteral("https://v.example/1");
        const QString two = QStringLiteral("https://v.example/2");
        const QString huge = QStringLiteral("https://v.example/x?q=") + QString(200 * 1024, QLatin1Char('a'));
        FEngine->SetRuns(one, {{Doc(QStringLiteral("One"), {QStringLiteral("140")}, {}, one) + "\n"}});
        FEngine->SetRuns(two, {{Doc(QStringLiteral("Two"), {QStringLiteral("140")}, {}, two) + "\n"}});
        TVideoAdder adder(*FCore);
        QStringList failed;
        QVERIFY(AwaitTask(adder.ExtractVideoInfos({one, huge, two}, [&](int i, const QString &) { failed << QString::number(i); })));
        QCOMPARE(failed, QStringList{QStringLiteral("1")});
        QCOMPARE(FCore->Rows.Count(), 2);
        QCOMPARE(FCore->Rows.At(1)->Video()->Title, QStringLiteral("Two"));
        QCOMPARE(FEngine->Links().first().size(), 3);

        // Alone, it fails with a reason and leaves the list as it was.
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(huge));
        QVERIFY(!err.isEmpty());
        QCOMPARE(FCore->Rows.Count(), 2);
    }

    // A link the batch file cannot carry as it is fails alone with a reason.
    void linkWithALineBreakFailsAlone()
    {
        NewCore(YoutubeLikeCatalogue());
        const QString one = QStringLiteral("https://v.example/1");
        FEngine->SetRuns(one, {{Doc(QStringLiteral("One"), {QStringLiteral("140")}) + "\n"}});
        TVideoAdder adder(*FCore);
        QStringList failed;
        QVERIFY(AwaitTask(adder.ExtractVideoInfos({QStringLiteral("https://v.example/2\n--exec=x"), one,
                                         QStringLiteral("https://v.example/3 #x")},
                                        [&](int i, const QString &e) { failed << QString::number(i) + QLatin1Char(' ') + e; })));
        QCOMPARE(failed.size(), 2);
        QVERIFY(failed.at(0).startsWith(QStringLiteral("0 The link holds a line break")));
        QVERIFY(failed.at(1).startsWith(QStringLiteral("2 The link holds a blank before")));
        QCOMPARE(FCore->Rows.Count(), 1);
        QCOMPARE(FEngine->Links().first(), QStringList{one});
    }

    // A feed of five episodes named by the listing; only the picked ones reach the engine,
    // as one range of the playlist, and the listing's names stand over the files'.
    void pickedEntriesKeepTheListingsNames()
    {
        NewCore(YoutubeLikeCatalogue());
        SetProcessCount(4);
        QByteArray listing;
        for (int n = 1; n <= 5; ++n) {
            const QString link = QStringLiteral("https://cdn.example/%1.mp4").arg(n);
            listing += QStringLiteral("{\"_type\": \"url_transparent\", \"url\": \"%1\", \"title\": \"Episode %2\", "
                                      "\"duration\": %3, \"playlist_index\": %2, \"playlist_title\": \"Big feed\", "
                                      "\"playlist_count\": 5}\n")
                           .arg(link)
                           .arg(n)
                           .arg(60 * n)
                           .toUtf8();
            FEngine->SetRuns(link, {{Doc(QString::number(n), {QStringLiteral("140")}) + "\n"}});
        }
        FEngine->SetIds(listing);
        TVideoAdder adder(*FCore);
        QList<int> offered;
        adder.PickEntries = [&](const TPlaylistEntryList &entries, TPlaylistEntryList &chosen) {
            for (const TPlaylistEntry &e : entries)
                offered << e.Index;
            chosen = {entries.at(1), entries.at(4)};
            return true;
        };
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://cdn.example/feed.xml"))), 0);
        QCOMPARE(offered, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(FCore->Rows.Count(), 2);
        QCOMPARE(FCore->Rows.At(0)->Video()->Title, QStringLiteral("Episode 2"));
        QCOMPARE(FCore->Rows.At(0)->Video()->Duration, 120);
        QCOMPARE(FCore->Rows.At(1)->Video()->Title, QStringLiteral("Episode 5"));
        QCOMPARE(FCore->Rows.At(1)->Video()->PlaylistIndex, 5);
        QCOMPARE(FCore->Rows.At(1)->Video()->PlaylistTitle, QStringLiteral("Big feed"));
        QCOMPARE(PlaylistFileTitle(*FCore->Rows.At(1)->Video()), QStringLiteral("5 - Episode 5"));
        // The listing, then the two entries: never a link of an entry not picked. Runs
        // side by side record their calls in either order.
        QStringList learned;
        for (const QStringList &links : FEngine->Links().mid(1))
            learned << links;
        learned.sort();
        QCOMPARE(learned, (QStringList{QStringLiteral("https://cdn.example/2.mp4"), QStringLiteral("https://cdn.example/5.mp4")}));
        for (const QStringList &call : FEngine->Calls().mid(1)) {
            QVERIFY2(call.contains(QStringLiteral("--playlist-items")), qPrintable(call.join(u' ')));
            QCOMPARE(call.last(), QStringLiteral("https://cdn.example/feed.xml"));
        }

        // Cancelling the picker adds nothing and learns nothing.
        const int calls = int(FEngine->Calls().size());
        adder.PickEntries = [](const TPlaylistEntryList &, TPlaylistEntryList &) { return false; };
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://cdn.example/feed.xml"))), 0);
        QCOMPARE(FCore->Rows.Count(), 2);
        QCOMPARE(FEngine->Calls().size(), calls + 1);
    }

    // A stand-in engine for a podcast feed of Count episodes that all share one cover: the
    // flat listing, and the documents of "--playlist-items" (places, ranges, slices), each
    // with long show notes and written in two pieces, as a real engine's long lines reach
    // the pipe. Places in Missing are skipped once (the first run that is asked for them),
    // places in Gone always; the listing takes ListingMs. The calls go to <engine>.calls.
    QString WriteFeedEngine(int Count, const QList<int> &Missing = {}, const QList<int> &Gone = {}, int ListingMs = 0)
    {
        // A name of its own for every engine: it keeps its calls and skips beside itself.
        static int made = 0;
        const QString engine = FTemp.filePath(QStringLiteral("feed-engine-%1").arg(++made));
        QStringList missing;
        for (int n : Missing)
            missing << QString::number(n);
        QStringList gone{QStringLiteral("0")};
        for (int n : Gone)
            gone << QString::number(n);
        const bool written = WriteExecutable(engine, QByteArray(R"PY(#!/usr/bin/env python3
import json, os, sys, time
args = sys.argv[1:]
count = )PY") + QByteArray::number(Count) + R"PY(
missing = {)PY" + missing.join(QLatin1Char(',')).toUtf8() + R"PY(}
gone = {)PY" + gone.join(QLatin1Char(',')).toUtf8() + R"PY(}
with open(sys.argv[0] + '.calls', 'a') as log:
    log.write(json.dumps(args) + '\n')
link = lambda n: 'https://cdn.example/ep/%d.mp3' % n
cover = 'https://cdn.example/cover.jpg'
if '--flat-playlist' in args:
    time.sleep()PY" + QByteArray::number(ListingMs / 1000.0) + R"PY()
    for n in range(1, count + 1):
        print(json.dumps({'_type': 'url_transparent', 'url': link(n), 'title': 'Episode %d' % n,
                          'thumbnail': cover, 'playlist_index': n, 'playlist_count': count}))
    sys.exit(0)
places = []
for part in args[args.index('--playlist-items') + 1].split(','):
    if ':' in part:
        start, stop, step = (part.split(':') + ['', ''])[:3]
        places += range(int(start or 1), int(stop or count) + 1, int(step or 1))
    else:
        first, _, last = part.partition('-')
        places += range(int(first), int(last or first) + 1)
skipped = sys.argv[0] + '.skipped'
for n in places:
    if n in gone:
        continue
    if n in missing and not os.path.exists(skipped + str(n)):
        open(skipped + str(n), 'w').close()
        continue
    doc = json.dumps({'fulltitle': 'file %d' % n, 'original_url': link(n), 'webpage_url': link(n),
                      'playlist_index': n, 'thumbnail': cover, 'description': 'Show notes. ' * 500,
                      'formats': [{'format_id': '140'}]})
    half = len(doc) // 2
    sys.stdout.write(doc[:half])
    sys.stdout.flush()
    time.sleep(0.001)
    sys.stdout.write(doc[half:] + '\n')
    sys.stdout.flush()
)PY");
        return written ? engine : QString();
    }

    QList<QStringList> FeedEngineCalls(const QString &engine)
    {
        QList<QStringList> calls;
        QFile f(engine + QStringLiteral(".calls"));
        if (!f.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                calls << QJsonDocument::fromJson(line).toVariant().toStringList();
        return calls;
    }

    // A feed whose episodes come in while the cover is being fetched (which lets the event
    // loop run): every document the engine wrote makes its row, in the feed's order, with no
    // failure and no second run; the one cover is fetched once (at most once per run, when
    // runs side by side ask for it at the same time).
    // With more than one slot (and no rows before their details) the runs over the feed
    // begin beside its listing, each for every other entry; what they write before the
    // listing has ended waits for it.
    void feedDocumentsArrivingDuringAFetchAreAllKept_data()
    {
        QTest::addColumn<int>("slots");
        QTest::addColumn<bool>("listingFirst");
        QTest::addColumn<int>("listingMs");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("one run") << 1 << false << 0 << QStringList{QStringLiteral("1-120")};
        QTest::newRow("two runs beside the listing") << 2 << false << 0
                                                     << QStringList{QStringLiteral("1::2"), QStringLiteral("2::2")};
        QTest::newRow("two runs beside a slow listing") << 2 << false << 1500
                                                        << QStringList{QStringLiteral("1::2"), QStringLiteral("2::2")};
        QTest::newRow("rows first, two runs") << 2 << true << 0
                                              << QStringList{QStringLiteral("1-60"), QStringLiteral("61-120")};
    }
    void feedDocumentsArrivingDuringAFetchAreAllKept()
    {
        QFETCH(int, slots);
        QFETCH(bool, listingFirst);
        QFETCH(int, listingMs);
        QFETCH(QStringList, runs);
        NewCore(YoutubeLikeCatalogue());
        SetProcessCount(slots);
        const int count = 120;
        const QString engine = WriteFeedEngine(count, {}, {}, listingMs);
        QVERIFY(!engine.isEmpty());
        FCore->YTDlpPath = engine;
        TVideoAdder adder(*FCore);
        adder.ListingFirst = listingFirst;
        QStringList fetched;
        adder.FileFetcher = [&](const QString &url, const QString &, const QString &path, QString &) {
            fetched << url;
            // As the real transfer does: the event loop runs while the picture comes.
            QTest::qWait(2);
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("not a picture");
        };
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://cdn.example/feed.xml"))), 0);
        if (listingFirst)
            QVERIFY(QTest::qWaitFor([&] { return adder.Details().PendingCount() == 0; }, 60000));
        QCOMPARE(FCore->Rows.Count(), count);
        for (int i = 0; i < count; ++i) {
            const TVideoInfo &video = *FCore->Rows.At(i)->Video();
            QCOMPARE(video.Title, QStringLiteral("Episode %1").arg(i + 1));
            QCOMPARE(video.PlaylistIndex, i + 1);
            QVERIFY2(!video.DetailsPending && !FCore->Rows.At(i)->InterfaceFormats.isEmpty(), qPrintable(video.Title));
        }
        QCOMPARE(ErrorCount(), 0);
        // The listing and one run per slot, nothing asked twice.
        QStringList asked;
        for (const QStringList &call : FeedEngineCalls(engine))
            if (!call.contains(QStringLiteral("--flat-playlist")))
                asked << call.value(call.indexOf(QStringLiteral("--playlist-items")) + 1);
        asked.sort();
        QCOMPARE(asked, runs);
        QCOMPARE(FeedEngineCalls(engine).size(), 1 + slots);
        QVERIFY2(!fetched.isEmpty() && fetched.size() <= slots, qPrintable(QString::number(fetched.size())));
        QCOMPARE(QSet<QString>(fetched.cbegin(), fetched.cend()), QSet<QString>{QStringLiteral("https://cdn.example/cover.jpg")});
        // Rows that share the cover share its scaled file.
        QSet<QString> files;
        for (const TVideoInfoPtr &video : FCore->Rows.Videos())
            files.insert(video->ImagePath);
        QVERIFY(!files.contains(QString()));
        QVERIFY(files.size() <= slots);

        // The same feed again: its entries are in the list already, so whatever began
        // beside the listing is ended and nothing is added or failed.
        if (!listingFirst) {
            QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://cdn.example/feed.xml"))), 0);
            QCOMPARE(FCore->Rows.Count(), count);
            QCOMPARE(ErrorCount(), 0);
        }
    }

    // Entries the engine went past are tried again at once, each as soon as it is missed
    // (not in one run after the first has ended); one that the engine never gives fails
    // alone, named by the listing's title, and the others are all added.
    void missedEntriesAreTriedAgainAtOnce_data()
    {
        QTest::addColumn<bool>("listingFirst");
        QTest::newRow("learned before the rows") << false;
        QTest::newRow("rows first") << true;
    }
    void missedEntriesAreTriedAgainAtOnce()
    {
        QFETCH(bool, listingFirst);
        NewCore(YoutubeLikeCatalogue());
        SetProcessCount(1);
        const int count = 120;
        const QString engine = WriteFeedEngine(count, {3, 100}, {50});
        QVERIFY(!engine.isEmpty());
        FCore->YTDlpPath = engine;
        TVideoAdder adder(*FCore);
        adder.ListingFirst = listingFirst;
        adder.FileFetcher = [](const QString &, const QString &, const QString &, QString &error) {
            error = QStringLiteral("no picture");
        };
        QStringList failed;
        adder.EntryFailed = [&](const QString &name) { failed << name; };
        const int problems = AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://cdn.example/feed.xml")));
        if (listingFirst)
            QVERIFY(QTest::qWaitFor([&] { return adder.Details().PendingCount() == 0; }, 60000));
        else
            QCOMPARE(problems, 1);
        QCOMPARE(failed, QStringList{QStringLiteral("Episode 50 (https://cdn.example/ep/50.mp3)")});
        QCOMPARE(FCore->Rows.Count(), listingFirst ? count : count - 1);
        int learned = 0;
        for (const TVideoInfoPtr &video : FCore->Rows.Videos())
            learned += video->InterfaceFormats.isEmpty() ? 0 : 1;
        QCOMPARE(learned, count - 1);
        QCOMPARE(ErrorCount(), 1);
        bool named = false;
        for (const TLogItem &item : FCore->Logs())
            named = named || (item.LogType == ltError && item.Msg.endsWith(QStringLiteral(" Episode 50 (https://cdn.example/ep/50.mp3)")));
        QVERIFY(named);
        // The listing, the run over all entries, then the second runs: the third entry's
        // alone, as soon as it was missed (long before the first run reached the hundredth),
        // the later misses in the next ones; the one never given is not asked a third time.
        QStringList asked;
        for (const QStringList &call : FeedEngineCalls(engine).mid(1))
            asked << call.value(call.indexOf(QStringLiteral("--playlist-items")) + 1);
        QVERIFY2(asked.size() >= 3 && asked.at(0) == QLatin1String("1-120") && asked.at(1) == QLatin1String("3"),
                 qPrintable(asked.join(u' ')));
        QList<int> again;
        for (const QString &items : asked.mid(1))
            for (int place : ItemRanges::Parse(items, count))
                again << place;
        QCOMPARE(again, (QList<int>{3, 50, 100}));
    }

    // The window's way: rows at once from the listing, their formats learned afterwards;
    // a row that is wanted now is learned at once.
    void listingFirstRowsBeforeDetails()
    {
        NewCore(YoutubeLikeCatalogue());
        SetProcessCount(2);
        QByteArray listing;
        for (int n = 1; n <= 4; ++n) {
            const QString link = QStringLiteral("https://cdn.example/%1.mp4").arg(n);
            listing += QStringLiteral("{\"url\": \"%1\", \"title\": \"Episode %2\", \"playlist_index\": %2}\n")
                           .arg(link)
                           .arg(n)
                           .toUtf8();
            // The third never answers well: its row says so and stays.
            if (n != 3)
                FEngine->SetRuns(link, {{Doc(QString::number(n), {QStringLiteral("140")}) + "\n"}});
        }
        FEngine->SetIds(listing);
        TVideoAdder adder(*FCore);
        adder.ListingFirst = true;
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://cdn.example/feed.xml"))), 0);
        QCOMPARE(FCore->Rows.Count(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(FCore->Rows.At(i)->Video()->Title, QStringLiteral("Episode %1").arg(i + 1));
            QVERIFY(FCore->Rows.At(i)->Video()->DetailsPending);
            QVERIFY(FCore->Rows.At(i)->InterfaceFormats.isEmpty());
        }
        QVERIFY(!FView.IsProgressWindowVisible());
        // A row about to download waits for its own details only.
        QVERIFY(FCore->EnsureDetails);
        QVERIFY(AwaitTask(FCore->EnsureDetails(FCore->Rows.At(3)->Video())));
        QVERIFY(!FCore->Rows.At(3)->InterfaceFormats.isEmpty());
        QVERIFY(!FCore->Rows.At(3)->InfoJsonPath().isEmpty());
        QCOMPARE(FCore->Rows.At(3)->Video()->Title, QStringLiteral("Episode 4"));
        QVERIFY(QTest::qWaitFor([&] { return adder.Details().PendingCount() == 0; }, 20000));
        QVERIFY(!FCore->Rows.At(0)->InterfaceFormats.isEmpty());
        QVERIFY(FCore->Rows.At(2)->InterfaceFormats.isEmpty());
        QVERIFY(!FCore->Rows.At(2)->Video()->DetailsPending);
        QVERIFY(!AwaitTask(FCore->EnsureDetails(FCore->Rows.At(2)->Video())));
        bool logged = false;
        for (const TLogItem &item : FCore->Logs())
            logged = logged || (item.LogType == ltError && item.Msg.contains(QStringLiteral("Episode 3")));
        QVERIFY(logged);
        // Every engine run learned entries of the playlist itself.
        for (const QStringList &call : FEngine->Calls().mid(1))
            QVERIFY(call.contains(QStringLiteral("--playlist-items")));
    }

    // A list saved while some rows still wait for their details: opened again, those rows
    // come back waiting, keep what the listing said and learn their formats by their own
    // address (the playlist may have changed since, and its places with it).
    void listedRowsComeBackFromAProject()
    {
        NewCore(YoutubeLikeCatalogue());
        const QString feed = QStringLiteral("https://cdn.example/feed.xml");
        const auto link = [](int n) { return QStringLiteral("https://cdn.example/%1.mp4").arg(n); };
        QByteArray listing;
        for (int n = 1; n <= 3; ++n) {
            listing += QStringLiteral("{\"url\": \"%1\", \"title\": \"Episode %2\", \"duration\": %3, "
                                      "\"thumbnail\": \"https://cdn.example/%2.jpg\", \"playlist_index\": %2, "
                                      "\"playlist_count\": 3, \"playlist_title\": \"Big feed\"}\n")
                           .arg(link(n))
                           .arg(n)
                           .arg(60 * n)
                           .toUtf8();
            // Only the first answers before the list is saved.
            FEngine->SetRuns(link(n), {{.Out = Doc(QStringLiteral("file %1").arg(n), {QStringLiteral("140")}) + "\n",
                                        .DelayMs = n == 1 ? 0 : 60000}});
        }
        FEngine->SetIds(listing);
        const QString file = FTemp.filePath(QStringLiteral("listed.mrq"));
        {
            TVideoAdder adder(*FCore);
            adder.ListingFirst = true;
            QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(feed)), 0);
            QCOMPARE(FCore->Rows.Count(), 3);
            QVERIFY(AwaitTask(FCore->EnsureDetails(FCore->Rows.At(0)->Video())));
            adder.Details().StopAll();
            QVERIFY(FCore->Rows.At(1)->Video()->DetailsPending);
            TEximDataList records;
            for (const TVideoInfoPtr &video : FCore->Rows.Videos()) {
                TEximData record;
                record.SetVideoInfo(video);
                records.append(record);
            }
            QString error;
            TEximWorker::WriteToDisk(TEximWorker::CurrentVersion, records, file, FTemp.filePath(QStringLiteral("w")), error);
            QCOMPARE(error, QString());
        }

        // The next run: the files answer at once now.
        FEngine->Reset();
        for (int n = 1; n <= 3; ++n)
            FEngine->SetRuns(link(n), {{Doc(QStringLiteral("file %1").arg(n), {QStringLiteral("140")}) + "\n"}});
        NewCore(YoutubeLikeCatalogue());
        SetProcessCount(2);
        TEximDataList read;
        QString error;
        TEximWorker::ReadFromFile(FCore->TempFolder, TEximWorker::CurrentVersion, file, read, error);
        QCOMPARE(error, QString());
        QCOMPARE(read.size(), 3);
        TVideoAdder adder(*FCore);
        for (const TEximData &record : std::as_const(read))
            adder.AddImportedVideo(record);
        const TVideoInfoList videos = FCore->Rows.Videos();
        QVERIFY(!videos.at(0)->DetailsPending);
        QVERIFY(!FCore->Rows.At(0)->InterfaceFormats.isEmpty());
        for (int i : {1, 2}) {
            QVERIFY(videos.at(i)->DetailsPending);
            QVERIFY(FCore->Rows.At(i)->InterfaceFormats.isEmpty());
            QCOMPARE(videos.at(i)->Duration, 60 * (i + 1));
            QCOMPARE(videos.at(i)->Listing.Thumbnail, QStringLiteral("https://cdn.example/%1.jpg").arg(i + 1));
        }
        QVERIFY(QTest::qWaitFor([&] { return adder.Details().PendingCount() == 0; }, 20000));
        for (int i = 0; i < 3; ++i) {
            const TVideoInfo &video = *videos.at(i);
            QVERIFY(!video.DetailsPending);
            QVERIFY(!FCore->Rows.At(i)->InterfaceFormats.isEmpty());
            // The listing's words over the file's own.
            QCOMPARE(video.Title, QStringLiteral("Episode %1").arg(i + 1));
            QCOMPARE(video.Fields.value(QStringLiteral("title")), video.Title);
            QCOMPARE(video.PlaylistTitle, QStringLiteral("Big feed"));
            QCOMPARE(video.PlaylistIndex, i + 1);
            QCOMPARE(video.PlaylistCount, 3);
            QCOMPARE(PlaylistFileTitle(video), QStringLiteral("%1 - Episode %1").arg(i + 1));
        }
        QStringList learned;
        for (const QStringList &call : FEngine->Calls())
            QVERIFY2(!call.contains(QStringLiteral("--playlist-items")), qPrintable(call.join(u' ')));
        for (const QStringList &links : FEngine->Links())
            learned << links;
        learned.sort();
        QCOMPARE(learned, (QStringList{link(2), link(3)}));
    }

    void playlistThatFailsWhole()
    {
        NewCore(YoutubeLikeCatalogue());
        FEngine->SetIds(QByteArray(), 0, 1, "ERROR: [generic] list: HTTP Error 404\n");
        TVideoAdder adder(*FCore);
        const QString link = QStringLiteral("https://video.example/private");
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(link)), 1);
        QCOMPARE(FCore->Rows.Count(), 0);
        QCOMPARE(FCore->Logs().last().Msg, QStringLiteral("ERROR: [generic] list: HTTP Error 404 ") + link);
        QCOMPARE(FView.LogWindowShown, 1);
    }

    void playlistAbortKeepsFoundIdsOnYes_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("yes") << true << 2;
        QTest::newRow("no") << false << 0;
    }

    void playlistAbortKeepsFoundIdsOnYes()
    {
        QFETCH(bool, answer);
        QFETCH(int, rows);
        NewCore(YoutubeLikeCatalogue());
        // The listing prints two entries and then hangs until it is stopped.
        FEngine->SetIds("{\"id\": \"aaa\"}\n{\"id\": \"bbb\"}\n", 60000);
        FEngine->SetRuns(QStringLiteral("https://www.youtube.com/watch?v=aaa"),
                         {{Doc(QStringLiteral("A"), {QStringLiteral("140")}) + "\n"}});
        FEngine->SetRuns(QStringLiteral("https://www.youtube.com/watch?v=bbb"),
                         {{Doc(QStringLiteral("B"), {QStringLiteral("140")}) + "\n"}});
        FView.Answer = answer;
        FView.OnText = [this](const QString &text) {
            if (text == QLatin1String("Found 2 videos"))
                FCore->AbortCurrentProgress = true;
        };
        TVideoAdder adder(*FCore);
        AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://www.youtube.com/playlist?list=L")));
        QCOMPARE(FView.Questions, QStringList{QStringLiteral("Add Links: Program found some links. Would you like to add them?")});
        QCOMPARE(FCore->Rows.Count(), rows);
        QVERIFY(!FView.IsProgressWindowVisible());
    }

    void importedVideoKeepsItsChoices()
    {
        NewCore(YoutubeLikeCatalogue());
        TEximData record;
        const TVideoInfoPtr v = record.VideoInfo();
        v->Title = QStringLiteral("Imported");
        v->InterfaceFormats = {MakeCatalogueEntry(1, QStringLiteral("A"), 1, {{QStringLiteral("1")}}),
                               MakeCatalogueEntry(2, QStringLiteral("B"), 0, {{QStringLiteral("2"), ftAudio}})};
        v->SelectedFormatIndex = 1;
        v->Subtitles = {NoSubtitlesItem(), TSubtitleItem{QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("vtt")}};
        v->SelectedSubtitleIndex = 1;
        record.SetImageData("JPEGDATA");
        TVideoAdder adder(*FCore);
        adder.AddImportedVideo(record);
        QCOMPARE(FCore->Rows.Count(), 1);
        QCOMPARE(FCore->Rows.At(0)->Video(), v);
        const TVideoItem *item = FCore->Rows.At(0).get();
        QCOMPARE(item->SelectedFormatIndex, 1);
        QCOMPARE(item->SelectedSubtitleIndex, 1);
        QCOMPARE(item->ImageData, QByteArray("JPEGDATA"));
        QCOMPARE(item->InterfaceFormats.at(1), v->InterfaceFormats.at(1));
        QVERIFY(FEngine->Calls().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included here, after the class is complete.
MVD_TEST_MAIN(TestVideoAdder)
#include "test_videoadder.moc"
