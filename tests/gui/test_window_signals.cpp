// The window program ended from outside (a polite kill, a closed terminal, Ctrl+C) keeps
// its list as closing the window does, and the next start shows it; killed outright
// (SIGKILL, as a crash or a power cut ends it) it has kept every row with its state.
#include "HistoryReset.h"
#include "gui/window/AppWindows.h"
#include "GuiTestUtil.h"
#include "gui/window/MainForm.h"
#include "TestEnv.h"
#include "TaskWait.h"
#include "core/project/ProjectController.h"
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

// Runs a window in a process of its own, ends it by a signal and then opens a second window here
// to see which rows were kept. initTestCase() writes a fake engine and a project of two rows into
// FDir. The stop-signal case starts the built program on that project; the kill case starts this
// test binary again, and main() turns that process into RunKilledWindow(). Both sides meet in the
// shared application data folder, where the journal and the logs lie, so a case clears its
// leftovers before it starts its process. NewWindow() then reads the list back in this process.
class TestWindowSignals : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString FEngine;
    QString FProject;
    std::unique_ptr<TAppWindows> W;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }

    // A failed QVERIFY in here returns from this helper only; the calling case goes on.
    void NewWindow()
    {
        // Destroys the old window first. The assignment below would build the new one while the
        // old one still existed.
        W.reset();
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        // Both paths name the fake engine, so neither leads to a real downloader.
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
        // Every log is searched, as no fixed file name is assumed. While the folder does not exist
        // yet the list is empty and the answer is false, so this can be polled from the moment the
        // process starts.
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

    // QSKIP here skips all cases, not just this function. The project is made through the window
    // itself: two links pasted, exported to two.mrq, then the window closed.
    void initTestCase()
    {
        QuietOffscreenWarnings();
        // The cases close windows and go on, so the last one closed must not quit the application.
        QApplication::setQuitOnLastWindowClosed(false);
        if (!QFileInfo(mvdtest::AppDir() + QStringLiteral("/MorvaneVideoDownloader")).isExecutable())
            QSKIP("the window program was not built");
        QVERIFY(FDir.isValid());
        FEngine = WriteFakeEngine(FDir.path(), InfoJson(QStringLiteral("Clip 1")));
        // A project of two rows: the list a window keeps when it is closed.
        NewWindow();
        for (int n = 1; n <= 2; ++n) {
            // The engine's answer is replaced before each paste, so link clip1 gets the title Clip
            // 1 and clip2 gets Clip 2. Waiting for idle at the end of the pass keeps the next
            // answer from overwriting one still in use.
            WriteText(FDir.filePath(QStringLiteral("info.json")), InfoJson(QStringLiteral("Clip %1").arg(n)));
            QGuiApplication::clipboard()->setText(QStringLiteral("https://www.youtube.com/watch?v=clip%1").arg(n));
            Main().PasteLinkClick();
            QVERIFY(guitest::WaitIdle(Main().Core()));
        }
        QCOMPARE(guitest::RowsOf(Main()).size(), 2);
        FProject = FDir.filePath(QStringLiteral("two.mrq"));
        {
            TBoxAnswerer ok(QMessageBox::Ok);
            QCOMPARE(AwaitTask(Main().Project().ExportProject(FProject)), QString());
        }
        QVERIFY(guitest::CloseWindow(Main()));
        guitest::DropWindow(W);
    }

    // The case below runs once for each row, with init() before every run.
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
                                + QStringLiteral("/MorvaneVideoDownloader/list.journal");
        // With the old journal gone, the size and existence checks below can only be met by what
        // this run's process writes.
        QFile::remove(session);
        const QString marker = QStringLiteral("ImportProject: 2 video(s) from ") + FProject;
        const QString appData = QFileInfo(session).path();
        // LogSays() looks through all logs, so the import line of an earlier signal's run would
        // end the wait at once.
        for (const QString &name : QDir(appData).entryList({QStringLiteral("*.nxlog")}, QDir::Files))
            QFile::remove(appData + QLatin1Char('/') + name);

        QProcess window;
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A display or platform chosen by the caller is kept; offscreen is used only when neither
        // variable is set.
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        window.setProcessEnvironment(env);
        window.start(mvdtest::AppDir() + QStringLiteral("/MorvaneVideoDownloader"), {FProject});
        QVERIFY(window.waitForStarted());
        QDeadlineTimer deadline(60000);
        // Ends on the first of three things: the import is logged, the process has ended or 60
        // seconds have passed. The check after the loop tells success from the other two.
        while (!LogSays(marker) && window.state() == QProcess::Running && !deadline.hasExpired())
            QTest::qWait(50);
        QVERIFY2(LogSays(marker), "the window did not import the project");
        // Kept as it changes, not only when the program ends.
        QTRY_VERIFY(QFileInfo(session).size() > 0);

        ::kill(static_cast<pid_t>(window.processId()), sig);
        QVERIFY(window.waitForFinished(30000));
        // A signal left to its default action would be reported as CrashExit. NormalExit with code
        // 0 shows that the program took the signal and left through its own exit path.
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
        QVERIFY(QFileInfo(session).isFile());

        // The next start shows both rows.
        NewWindow();
        // Retries for a while, since the rows may appear only after the window is shown.
        QTRY_COMPARE(guitest::RowsOf(Main()).size(), 2);
        QCOMPARE(guitest::RowsOf(Main()).at(0)->Title(), QStringLiteral("[00:01:05] Clip 1"));
        QCOMPARE(guitest::RowsOf(Main()).at(1)->Title(), QStringLiteral("[00:01:05] Clip 2"));
        // The path is asked for while the window still exists. The reset after it leaves W empty,
        // which killedWindowKeepsEveryRowWithItsState() demands at its start.
        QFile::remove(Main().SessionFile());
        W.reset();
    }

    void killedWindowKeepsEveryRowWithItsState()
    {
        // No window of this process may be open on the data folder while the other process works
        // in it.
        QVERIFY(!W);
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                + QStringLiteral("/MorvaneVideoDownloader");
        QFile::remove(appData + QStringLiteral("/list.journal"));
        // The window runs in a process of its own (this program in the role below), in the
        // same folders; it adds four rows and takes them to their states.
        QProcess window;
        window.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Serves two ends: its presence makes main() choose the other role, and its value tells
        // that role where the fake engine lies.
        env.insert(QStringLiteral("MVD_KILLED_WINDOW"), FDir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        window.setProcessEnvironment(env);
        window.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(window.waitForStarted());
        QDeadlineTimer deadline(90000);
        while (!window.readAllStandardOutput().contains("rows added") && window.state() == QProcess::Running
               && !deadline.hasExpired())
            window.waitForReadyRead(100);
        // RunKilledWindow() returns 2 when one of its steps fails, so an ended process here means
        // a row did not reach its state; the reason is on its error output.
        QVERIFY2(window.state() == QProcess::Running, "the window ended before its rows were added");
        QVERIFY(!deadline.hasExpired());
        // Nothing reports when the last change has reached the disk, so the window gets eight
        // seconds in its event loop before it is killed.
        QTest::qWait(8000);
        ::kill(static_cast<pid_t>(window.processId()), SIGKILL);
        QVERIFY(window.waitForFinished(10000));
        // SIGKILL cannot be caught, so no closing code ran and the rows below come from what was
        // written earlier.
        QCOMPARE(window.exitStatus(), QProcess::CrashExit);

        NewWindow();
        QTRY_COMPARE(guitest::RowsOf(Main()).size(), 4);
        const QList<TRowPtr> rows = guitest::RowsOf(Main());
        QCOMPARE(rows.at(0)->Title(), QStringLiteral("[00:01:05] Clip 1"));
        QCOMPARE(rows.at(0)->StateText(), QStringLiteral("Done"));
        QCOMPARE(rows.at(0)->StateImg(), siSuccess);
        QVERIFY(Core().Rows.At(0)->IsDone());
        // The failure keeps its words and the engine's line behind them.
        QCOMPARE(rows.at(1)->Title(), QStringLiteral("[00:01:05] Clip 2"));
        QCOMPARE(rows.at(1)->StateText(),
                 QStringLiteral("Download failed: Too many requests (429): the site limits requests; try later or fewer at once."));
        QVERIFY2(rows.at(1)->StateTip().contains(QStringLiteral("HTTP Error 429")), qPrintable(rows.at(1)->StateTip()));
        QCOMPARE(rows.at(1)->StateImg(), siFailed);
        // The one downloading when it was killed waits to go on.
        QCOMPARE(rows.at(2)->Title(), QStringLiteral("[00:01:05] Clip 3"));
        QCOMPARE(rows.at(2)->StateText(), QStringLiteral("Paused"));
        QCOMPARE(Core().Rows.At(2)->State(), tdsPaused);
        QCOMPARE(rows.at(3)->Title(), QStringLiteral("[00:01:05] Clip 4"));
        QCOMPARE(rows.at(3)->StateText(), QStringLiteral("Idle"));
        // The subtitle was chosen just before the rows were announced, so this checks that a late
        // change to a row is kept too.
        QCOMPARE(rows.at(3)->SubtitleBtn->text(), QStringLiteral("German"));
        QCOMPARE(Core().Rows.At(3)->Video()->Url, QStringLiteral("https://www.youtube.com/watch?v=clip4"));
        guitest::DropWindow(W);
    }
};

namespace {

// The window that the kill test ends: it lives in the test's folders (given by the
// environment), adds four rows, takes the first to "Done", the second to a failure and the
// third into a long download, says so on its output and runs until it is killed.
int RunKilledWindow(int argc, char *argv[])
{
    // This role needs its own application object, since main() returns before it makes one.
    QApplication app(argc, argv);
    QuietOffscreenWarnings();
    QApplication::setQuitOnLastWindowClosed(false);
    const QString dir = qEnvironmentVariable("MVD_KILLED_WINDOW");
    auto windows = std::make_unique<TAppWindows>(mvdtest::AppDir());
    TMainForm &main = *windows->Main;
    TAppCore &core = main.Core();
    core.YTDlpPath = dir + QStringLiteral("/fake-engine");
    core.YoutubeDlPath = core.YTDlpPath;
    TSettings &s = core.SettingsManager->Settings();
    s.CheckUpdateAtStart = false;
    s.CheckBackendAtStart = false;
    s.UseYoutubeDl = false;
    s.UseOnlineCache = false;
    s.PreferedSubLang.clear();
    s.RestoreSession = true;
    s.ProcessCount = 2;
    s.Overwrite = 1;
    s.Services = NoWebServices();
    core.SettingsManager->Save();
    main.show();
    // Returning 2 ends the process, which the waiting test notices as a window no longer running.
    const auto fail = [](const char *what) {
        std::fprintf(stderr, "killed window: %s\n", what);
        return 2;
    };
    // The files fail and delay steer the fake engine. They are put in a known state first, so that
    // adding the rows and the first download go through.
    QFile::remove(dir + QStringLiteral("/fail"));
    WriteText(dir + QStringLiteral("/delay"), "0");
    for (int n = 1; n <= 4; ++n) {
        WriteText(dir + QStringLiteral("/info.json"), InfoJson(QStringLiteral("Clip %1").arg(n)));
        QGuiApplication::clipboard()->setText(QStringLiteral("https://www.youtube.com/watch?v=clip%1").arg(n));
        main.PasteLinkClick();
        // Each paste must add exactly one row: after the third, the count has to be 3.
        if (!guitest::WaitIdle(core) || core.Rows.Count() != n)
            return fail("a row was not added");
    }
    const QList<TRowPtr> rows = guitest::RowsOf(main);
    // The first download must be finished before the fail file is written, or it could fail as
    // well.
    rows.at(0)->DownloadBtn->click();
    if (!QTest::qWaitFor([&] { return core.Rows.At(0)->IsDone(); }, 20000))
        return fail("the first row was not downloaded");
    WriteText(dir + QStringLiteral("/fail"),
              "ERROR: [youtube] clip2: HTTP Error 429: Too Many Requests; please report this issue on https://x");
    rows.at(1)->DownloadBtn->click();
    if (!QTest::qWaitFor([&] { return !core.Rows.At(1)->FailureText().isEmpty(); }, 20000))
        return fail("the second row did not fail");
    // Both files are changed before the third click: the failure is taken away, and the delay of
    // 30 keeps this download going while the test waits and kills.
    QFile::remove(dir + QStringLiteral("/fail"));
    WriteText(dir + QStringLiteral("/delay"), "30");
    rows.at(2)->DownloadBtn->click();
    if (!QTest::qWaitFor([&] { return core.Rows.At(2)->State() == tdsDownloading; }, 20000))
        return fail("the third row did not start");
    // A choice of the last row.
    TVideoItem &last = *core.Rows.At(3);
    // The choice is looked up by its shown name. If no German entry exists nothing is selected,
    // and the test's check of the button text fails.
    for (int i = 0; i < last.Subtitles.size(); ++i)
        if (last.Subtitles.at(i).DisplayName == QLatin1String("German")) {
            // The index is held by the row and by its video; both are set so that they agree
            // before ChoiceChanged() is called.
            last.SelectedSubtitleIndex = i;
            last.Video()->SelectedSubtitleIndex = i;
        }
    last.ChoiceChanged();
    std::fprintf(stdout, "rows added\n");
    // Output to a pipe is buffered, so without the flush the line could stay in this process and
    // the test would wait in vain.
    std::fflush(stdout);
    // The windows object is still in scope, so the window lives on while events are handled.
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Asked before anything else, so the second process skips IsolateUserFolders() and keeps to
    // the folders it shares with the test that started it.
    if (qEnvironmentVariableIsSet("MVD_KILLED_WINDOW"))
        return RunKilledWindow(argc, argv);
    mvdtest::IsolateUserFolders();
    QApplication app(argc, argv);
    TestWindowSignals tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_window_signals.moc"
