// The window program ended from outside (a polite kill, a closed terminal, Ctrl+C) keeps
// its list as closing the window does, and the next start shows it.
#include "HistoryReset.h"
#include "gui/window/AppWindows.h"
#include "GuiTestUtil.h"
#include "gui/window/MainForm.h"
#include "TestEnv.h"
#include "RowProbe.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace guitest;

class TestWindowSignals : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString FEngine;
    QString FProject;
    std::unique_ptr<TAppWindows> W;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }

    void NewWindow()
    {
        W.reset();
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        Core().YTDlpPath = FEngine;
        Core().YoutubeDlPath = FEngine;
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseYoutubeDl = false;
        s.UseOnlineCache = false;
        s.PreferedSubLang.clear();
        s.RestoreSession = true;
        s.Services = NoWebServices();
        Core().SettingsManager->Save();
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    }

    // True once the program's file log says the project's rows are in its list.
    static bool LogSays(const QString &text)
    {
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                + QStringLiteral("/MorvaneVideoDownloader");
        for (const QString &name : QDir(appData).entryList({QStringLiteral("*.nxlog")}, QDir::Files)) {
            QFile f(appData + QLatin1Char('/') + name);
            if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(text))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    // Each case starts with an empty download history.
    void init() { mvdtest::ForgetDownloadHistory(); }

    void initTestCase()
    {
        QuietOffscreenWarnings();
        QApplication::setQuitOnLastWindowClosed(false);
        if (!QFileInfo(mvdtest::AppDir() + QStringLiteral("/MorvaneVideoDownloader")).isExecutable())
            QSKIP("the window program was not built");
        QVERIFY(FDir.isValid());
        FEngine = WriteFakeEngine(FDir.path(), InfoJson(QStringLiteral("Clip 1")));
        // A project of two rows: the list a window keeps when it is closed.
        NewWindow();
        for (int n = 1; n <= 2; ++n) {
            WriteText(FDir.filePath(QStringLiteral("info.json")), InfoJson(QStringLiteral("Clip %1").arg(n)));
            QGuiApplication::clipboard()->setText(QStringLiteral("https://www.youtube.com/watch?v=clip%1").arg(n));
            Main().PasteLinkClick();
            QVERIFY(guitest::WaitIdle(Main().Core()));
        }
        QCOMPARE(guitest::RowsOf(Main()).size(), 2);
        const QString session = Main().SessionFile();
        QVERIFY(Main().close());
        W.reset();
        FProject = FDir.filePath(QStringLiteral("two.mrq"));
        QVERIFY(QFile::rename(session, FProject));
    }

    void stopSignalKeepsTheList_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stopSignalKeepsTheList()
    {
        QFETCH(int, sig);
        const QString session = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                + QStringLiteral("/MorvaneVideoDownloader/session.mrq");
        QFile::remove(session);
        const QString marker = QStringLiteral("ImportProject: 2 video(s) from ") + FProject;
        const QString appData = QFileInfo(session).path();
        for (const QString &name : QDir(appData).entryList({QStringLiteral("*.nxlog")}, QDir::Files))
            QFile::remove(appData + QLatin1Char('/') + name);

        QProcess window;
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        window.setProcessEnvironment(env);
        window.start(mvdtest::AppDir() + QStringLiteral("/MorvaneVideoDownloader"), {FProject});
        QVERIFY(window.waitForStarted());
        QDeadlineTimer deadline(60000);
        while (!LogSays(marker) && window.state() == QProcess::Running && !deadline.hasExpired())
            QTest::qWait(50);
        QVERIFY2(LogSays(marker), "the window did not import the project");
        QVERIFY(!QFileInfo::exists(session));

        ::kill(static_cast<pid_t>(window.processId()), sig);
        QVERIFY(window.waitForFinished(30000));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
        QVERIFY(QFileInfo(session).isFile());

        // The next start shows both rows.
        NewWindow();
        QTRY_COMPARE(guitest::RowsOf(Main()).size(), 2);
        QCOMPARE(guitest::RowsOf(Main()).at(0)->Title(), QStringLiteral("[00:01:05] Clip 1"));
        QCOMPARE(guitest::RowsOf(Main()).at(1)->Title(), QStringLiteral("[00:01:05] Clip 2"));
        QFile::remove(Main().SessionFile());
        W.reset();
    }
};

MVD_GUI_TEST_MAIN(TestWindowSignals)
#include "test_window_signals.moc"
