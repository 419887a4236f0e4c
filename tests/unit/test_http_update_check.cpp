/*
 * Checks how the program looks for a newer version of itself, from reading the version document up
 * to the complete check against a local HTTP server. The complete check has two outcomes: it
 * announces the version through OnNewVersion and returns true, or it hands over to the engine
 * update through OnContinue and returns false. The tests set both callbacks before they await the
 * check, then compare what was called with what was returned.
 */
#include "LocalHttpServer.h"
#include "TaskWait.h"
#include "TestEnv.h"

#include "core/app/AppCore.h"
#include "core/update/ProgramUpdate.h"
#include "core/update/UpdateConstants.h"
#include "core/update/UpdateJsonParser.h"
#include "core/update/UpdateCheckThread.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using mvdtest::HttpResponse;
using mvdtest::LocalHttpServer;

namespace {

class RecordingView : public TNullAppView
{
public:
    void ShowProgressWindow(bool show, const QString &text, bool abortEnabled, bool marquee) override
    {
        // The base class is still called, so that IsProgressWindowVisible() can be asked after the
        // check.
        TNullAppView::ShowProgressWindow(show, text, abortEnabled, marquee);
        // Flags are written as 1 or 0, so showing the window with abort and marquee on gives
        // "1|Checking program update...|1|1".
        Calls << QStringLiteral("%1|%2|%3|%4").arg(show).arg(text).arg(abortEnabled).arg(marquee);
    }
    QStringList Calls;
};

// The engine update the check hands over to: notes how it was asked.
TTask<void> NoteContinue(QList<bool> *continued, bool abortEnabled)
{
    continued->append(abortEnabled);
    co_return;
}

QByteArray UpdateDoc(const QString &version)
{
    return QJsonDocument(QJsonObject{{"VersionStr", version},
                                     {"DownloadLink", "/download"},
                                     {"ChangeLog", "<ul><li>Fixes</li></ul>"},
                                     {"Title", "Release"},
                                     {"ReleaseDateTime", "2023-01-02T03:04:05"}})
        .toJson();
}

} // namespace

class TestHttpUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { FServer.ClearRequests(); }

    // A version is new when, once trimmed, it is not empty and differs from the running 1.1.3. The
    // two are compared as text and not by order, so 1.1.2 counts as new, and so does 1.1.3A with
    // its extra letter. A number in place of the string is not converted.
    void parserComparesTrimmedVersion_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("version");
        QTest::newRow("same, blanks around") << "{\"VersionStr\":\" 1.1.3 \"}" << false << QString();
        QTest::newRow("same, controls around") << "{\"VersionStr\":\"\\t1.1.3\\r\\n\"}" << false << QString();
        QTest::newRow("older counts as new") << "{\"VersionStr\":\"1.1.2\"}" << true << "1.1.2";
        QTest::newRow("newer, trimmed") << "{\"VersionStr\":\"\\n 1.2.0 \\t\"}" << true << "1.2.0";
        QTest::newRow("case differs") << "{\"VersionStr\":\"1.1.3A\"}" << true << "1.1.3A";
        QTest::newRow("empty version") << "{\"VersionStr\":\"  \"}" << false << QString();
        QTest::newRow("no version") << "{\"Title\":\"x\"}" << false << QString();
        QTest::newRow("version not a string") << "{\"VersionStr\":2}" << false << QString();
        QTest::newRow("array") << "[\"1.2\"]" << false << QString();
        QTest::newRow("not json") << "<html>" << false << QString();
    }
    void parserComparesTrimmedVersion()
    {
        QFETCH(QString, json);
        QFETCH(bool, isNew);
        QFETCH(QString, version);
        TUpdateJsonParser parser(QStringLiteral("1.1.3"));
        parser.Parse(json);
        QCOMPARE(parser.NewVersion(), isNew);
        // The rows that are not new give no expected version, so there is nothing to compare for
        // them.
        if (isNew)
            QCOMPARE(parser.UpdateData().VersionStr, version);
    }

    void parserCopiesFields()
    {
        TUpdateJsonParser parser(QStringLiteral("1.1.3"));
        parser.Parse(QString::fromUtf8(UpdateDoc(QStringLiteral("2.0"))));
        QVERIFY(parser.NewVersion());
        const TUpdateData expected{QStringLiteral("2.0"), QStringLiteral("/download"),
                                   QStringLiteral("<ul><li>Fixes</li></ul>"), QStringLiteral("Release"),
                                   QStringLiteral("2023-01-02T03:04:05")};
        QCOMPARE(parser.UpdateData(), expected);
        // Ties the constant to the number used in this file. The thread and the full check are not
        // handed a version, so the rows that serve 1.1.3 as up to date have to change together
        // with it.
        QCOMPARE(Constants::Update::ProgramVersion(), QStringLiteral("1.1.3"));
    }

    // A link that already starts with the site is kept, and otherwise the site is put in front as
    // it stands: "/download/latest" brings its own slash. The comparison is case-sensitive.
    void downloadLinkResolution_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << "https://maker.example";
        QTest::newRow("path") << "/download/latest" << "https://maker.example/download/latest";
        QTest::newRow("full on site") << "https://maker.example/d" << "https://maker.example/d";
        QTest::newRow("other case is not the site") << "HTTPS://maker.example/d" << "https://maker.exampleHTTPS://maker.example/d";
    }
    void downloadLinkResolution()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        QCOMPARE(TProgramUpdate::ResolveDownloadLink(link, QStringLiteral("https://maker.example")), expected);
    }

    void threadFetchesEndpoint_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new") << 200 << "1.2.0" << true;
        QTest::newRow("same") << 200 << "1.1.3" << false;
        // The document names a newer version, yet nothing is reported: the body of an error reply
        // must not count as an answer.
        QTest::newRow("server error") << 500 << "1.2.0" << false;
    }
    void threadFetchesEndpoint()
    {
        QFETCH(int, status);
        QFETCH(QString, version);
        QFETCH(bool, isNew);
        FServer.SetRoute(QStringLiteral("/version/latest/1"), {status, {}, UpdateDoc(version)});
        TUpdateCheckThread thread(FServer.BaseUrl());
        QVERIFY(thread.IsRunning());
        thread.Start();
        PollWhile([&] { return thread.IsRunning(); }, 5);
        QCOMPARE(thread.NewVersion(), isNew);
        if (isNew)
            QCOMPARE(thread.UpdateInfo().VersionStr, version);
        // At least one and not exactly one, because an error status may be asked for again.
        QVERIFY(FServer.RequestCount(QStringLiteral("/version/latest/1")) >= 1);
        QCOMPARE(QString::fromUtf8(FServer.Requests().first().Header("User-Agent")), Constants::Update::BrowserUserAgent());
    }

    void checkAnnouncesNewVersion()
    {
        FServer.SetRoute(QStringLiteral("/version/latest/1"), {200, {}, UpdateDoc(QStringLiteral("1.2.0"))});
        TAppCore core(mvdtest::AppDir());
        RecordingView view;
        core.SetView(&view);
        TProgramUpdate update(core, FServer.BaseUrl());
        QList<TUpdateData> shown;
        QList<bool> continued;
        update.OnNewVersion = [&](const TUpdateData &d) { shown << d; };
        update.OnContinue = [&](bool a) { return NoteContinue(&continued, a); };
        // True means a new version was announced. In that case the engine update is not started,
        // which the empty list below confirms.
        QVERIFY(AwaitTask(update.CheckProgramUpdate(true)));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(TProgramUpdate::VersionLabelText(shown.first()), QStringLiteral("There is a new version: 1.2.0"));
        QCOMPARE(update.ResolveDownloadLink(shown.first().DownloadLink), FServer.BaseUrl() + QStringLiteral("/download"));
        QVERIFY(continued.isEmpty());
        QCOMPARE(view.Calls.first(), QStringLiteral("1|Checking program update...|1|1"));
        // The window shown at the start must be closed again by the time the task ends.
        QVERIFY(!view.IsProgressWindowVisible());
        QCOMPARE(core.Logs().first().Msg, QStringLiteral("Checking for a new version of the program."));
    }

    // Whatever keeps the check from finding a new version, the engine update must still run, and
    // once. It gets the caller's abort flag unchanged, which is why one row passes false.
    void checkContinuesWithEngineUpdate_data()
    {
        QTest::addColumn<bool>("siteOff");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("abortEnabled");
        QTest::newRow("up to date") << false << 200 << true;
        QTest::newRow("service failing") << false << 404 << false;
        QTest::newRow("site address empty") << true << 200 << true;
    }
    void checkContinuesWithEngineUpdate()
    {
        QFETCH(bool, siteOff);
        QFETCH(int, status);
        QFETCH(bool, abortEnabled);
        FServer.SetRoute(QStringLiteral("/version/latest/1"), {status, {}, UpdateDoc(QStringLiteral("1.1.3"))});
        TAppCore core(mvdtest::AppDir());
        TProgramUpdate update(core, siteOff ? QString() : FServer.BaseUrl());
        QList<bool> continued;
        // QFAIL returns from the lambda alone, but it still marks the test as failed.
        update.OnNewVersion = [&](const TUpdateData &) { QFAIL("no new version expected"); };
        update.OnContinue = [&](bool a) { return NoteContinue(&continued, a); };
        QVERIFY(!AwaitTask(update.CheckProgramUpdate(abortEnabled)));
        QCOMPARE(continued, QList<bool>{abortEnabled});
        // Without a site address the check goes straight on, with no request sent.
        if (siteOff)
            QCOMPARE(FServer.RequestCount(), 0);
    }

    void abortIgnoresAnswer()
    {
        // Version 9.9 would be announced if the answer were used, so the zero count below shows
        // that the abort took effect.
        HttpResponse slow{200, {}, UpdateDoc(QStringLiteral("9.9"))};
        slow.DelayMs = 700;
        FServer.SetRoute(QStringLiteral("/version/latest/1"), slow);
        TAppCore core(mvdtest::AppDir());
        TProgramUpdate update(core, FServer.BaseUrl());
        int shown = 0;
        QList<bool> continued;
        update.OnNewVersion = [&](const TUpdateData &) { ++shown; };
        update.OnContinue = [&](bool a) { return NoteContinue(&continued, a); };
        // Has to be set up before the await. It fires at 50 ms, well inside the 700 ms the server
        // holds its reply back, so the check is already waiting when the flag changes.
        QTimer::singleShot(50, [&] { core.AbortCurrentProgress = true; });
        QVERIFY(!AwaitTask(update.CheckProgramUpdate(true)));
        QCOMPARE(shown, 0);
        // Aborting drops only the program check; the engine update is still asked for, once.
        QCOMPARE(continued, QList<bool>{true});
    }

private:
    // Outlives the objects made inside each test, so a request that was given up still has its
    // server when those are destroyed.
    LocalHttpServer FServer;
};

MVD_TEST_MAIN(TestHttpUpdateCheck)
#include "test_http_update_check.moc"
