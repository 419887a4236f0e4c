// The browser extension in a real headless Chromium: it loads from the source folder, the
// browser starts our native messaging host from its manifest, and "Download with Morvane"
// adds the link to the running window. Skipped where no Chromium is installed.
#include "HistoryReset.h"
#include "GuiTestUtil.h"
#include "RowProbe.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"
#include "gui/window/AppWindows.h"
#include "gui/window/MainForm.h"
#include "gui/window/SingleInstance.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace guitest;

namespace {

QString Chromium()
{
    for (const QString &path : {QStringLiteral("/usr/lib/chromium/chromium"), QStringLiteral("/usr/bin/chromium")})
        if (QFileInfo(path).isExecutable())
            return path;
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

// A JavaScript string literal of the text (JSON's string form is one).
QString JsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

class TestBrowserExtension : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TAppWindows> W;
    QProcess FBrowser;
    int FPort = 0;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }

    // "Download with Morvane" as the menu and the toolbar button run it, from the
    // extension's own service worker; its answer.
    QJsonValue SendFromExtension(const QString &link)
    {
        QProcess eval;
        eval.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        eval.start(QStringLiteral("python3"),
                   {QStringLiteral(MVD_SOURCE_DIR "/tests/support/cdp_eval.py"), QString::number(FPort),
                    QStringLiteral("chrome-extension://aejaaoimncapfhkpepmhjcenekpdceje/"),
                    QStringLiteral("downloadWithMorvane(%1)").arg(JsString(link))});
        // The event loop runs meanwhile: the window in this process takes the host's link.
        if (!QTest::qWaitFor([&eval] { return eval.state() == QProcess::NotRunning; }, 60000))
            return QJsonValue();
        return QJsonDocument::fromJson("[" + eval.readAllStandardOutput().trimmed() + "]").array().at(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuietOffscreenWarnings();
        if (Chromium().isEmpty())
            QSKIP("no Chromium on this machine");
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("no python3 to speak the browser's debugging protocol");
        const QString host = mvdtest::AppDir() + QStringLiteral("/morvane-native-host");
        if (!QFileInfo(host).isExecutable())
            QSKIP("the native messaging host was not built");
        QVERIFY(FDir.isValid());
        mvdtest::ForgetDownloadHistory();
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseOnlineCache = false;
        s.Services = NoWebServices();
        Core().SettingsManager->Save();
        // Adding only: the engine is a stand-in that knows no video.
        Core().YTDlpPath = Core().YoutubeDlPath = QStringLiteral("/bin/false");
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));

        // The browser's own folder holds the host manifest, as the installed one would name us.
        const QString profile = FDir.filePath(QStringLiteral("profile"));
        QVERIFY(QDir().mkpath(profile + QStringLiteral("/NativeMessagingHosts")));
        const QJsonObject manifest{
            {QStringLiteral("name"), QStringLiteral("org.morvane.videodownloader")},
            {QStringLiteral("description"), QStringLiteral("Morvane Video Downloader")},
            {QStringLiteral("path"), host},
            {QStringLiteral("type"), QStringLiteral("stdio")},
            {QStringLiteral("allowed_origins"), QJsonArray{QStringLiteral("chrome-extension://aejaaoimncapfhkpepmhjcenekpdceje/")}},
        };
        WriteText(profile + QStringLiteral("/NativeMessagingHosts/org.morvane.videodownloader.json"), QJsonDocument(manifest).toJson());

        FBrowser.setProcessChannelMode(QProcess::MergedChannels);
        FBrowser.setStandardOutputFile(FDir.filePath(QStringLiteral("browser.log")));
        FBrowser.start(Chromium(), {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                                    QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + profile,
                                    QStringLiteral("--load-extension=" MVD_SOURCE_DIR "/browser-extension"),
                                    QStringLiteral("--remote-debugging-port=0"), QStringLiteral("about:blank")});
        QVERIFY(FBrowser.waitForStarted());
        // The browser tells its debugging port in its profile.
        const QString portFile = profile + QStringLiteral("/DevToolsActivePort");
        QVERIFY(QTest::qWaitFor([&portFile] { return QFileInfo(portFile).size() > 0; }, 30000));
        QFile file(portFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        FPort = file.readLine().trimmed().toInt();
        QVERIFY(FPort > 0);
    }

    void cleanupTestCase()
    {
        if (FBrowser.state() != QProcess::NotRunning) {
            FBrowser.terminate();
            if (!FBrowser.waitForFinished(10000)) {
                FBrowser.kill();
                FBrowser.waitForFinished();
            }
        }
        DropWindow(W);
    }

    void extensionAddsTheLinkToTheRunningWindow()
    {
        TSingleInstance instance;
        QCOMPARE(instance.Claim(TAppCore::DefaultTempFolder()), TSingleInstance::clFirst);
        QVERIFY(instance.Listen());
        connect(&instance, &TSingleInstance::ParamsReceived, &Main(),
                [this](const QStringList &args) { Main().SecondStartParams(args); });
        instance.StartDelivering();

        const QString link = QStringLiteral("https://www.youtube.com/watch?v=fromTheBrowser");
        QCOMPARE(SendFromExtension(link), QJsonValue(QJsonObject{{QStringLiteral("ok"), true}}));
        QTRY_COMPARE_WITH_TIMEOUT(RowsOf(Main()).size(), 1, 15000);
        QCOMPARE(Core().Rows.At(0)->Video()->Url, link);

        // The extension sends web links only; the host would refuse the rest anyway.
        const QJsonValue refused = SendFromExtension(QStringLiteral("file:///etc/passwd"));
        QCOMPARE(refused.toObject().value(QStringLiteral("ok")).toBool(true), false);
        QTest::qWait(200);
        QCOMPARE(RowsOf(Main()).size(), 1);
    }
};

MVD_GUI_TEST_MAIN(TestBrowserExtension)
#include "test_browser_extension.moc"
