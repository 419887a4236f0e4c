// The smaller windows: progress, log, batch add, choice dialogs, about box, window
// placement and the hand-over of a second start.
#include "gui/dialogs/AboutForm.h"
#include "gui/window/AppWindows.h"
#include "gui/dialogs/BatchAddForm.h"
#include "gui/dialogs/EncodingSelectionForm.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "GuiTestUtil.h"
#include "gui/log/LogForm.h"
#include "gui/window/MainForm.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/window/SingleInstance.h"
#include "gui/widgets/Skin.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "TaskWait.h"
#include "core/settings/SettingsManager.h"

#include <QComboBox>
#include <QStyle>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>

#include <memory>
#include <optional>

using namespace guitest;

// Drives the application's secondary windows together with a real core and checks what a user
// would see in them. W is the one piece of state the tests share: init builds a new window set
// before each test function or data row and cleanup drops it again. Tests act through the window's
// own click handlers, buttons and signals, then read back widgets and core state. A TBoxAnswerer
// has to exist before the action that raises a message box, and its Seen list then holds each box
// as "title|text". Two tests drop and rebuild W themselves to imitate a new start.
class TestWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TAppWindows> W;
    // Follows W at each call, so after a test rebuilds W it yields the new window. A reference
    // kept from before the rebuild would dangle.
    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }

private Q_SLOTS:
    void initTestCase() { QuietOffscreenWarnings(); }

    void init()
    {
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        // Both start-up checks are turned off before the window is first shown, and saved so that
        // a window set built later in the same test reads them as off too.
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        Core().SettingsManager->Save();
        Main().show();
        // The tests query visibility and enabled state, so they begin only once the window system
        // has really exposed the window.
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    }

    void cleanup() { guitest::DropWindow(W); }

    void progressWindowRoutines()
    {
        TProgressForm &p = *W->Progress;
        // With these arguments the window opens with Abort disabled and the bar in its busy state,
        // and the main window is locked until the matching call with false.
        Main().ShowProgressWindow(true, QStringLiteral("Adding video..."), false, true);
        QVERIFY(p.isVisible());
        QVERIFY(!Main().isEnabled());
        QCOMPARE(p.Text(), QStringLiteral("Adding video..."));
        QVERIFY(!p.AbortBtn->isEnabled());
        QCOMPARE(p.ProgressBar->maximum(), 0); // marquee
        QVERIFY(Main().IsProgressWindowVisible());

        // The busy state has to be left first, because it works by holding the bar's maximum at 0.
        // SetProgressBar then takes the position before the maximum.
        Main().SetProgressBarStyle(false);
        Main().SetProgressBar(3, 10);
        QCOMPARE(p.ProgressBar->maximum(), 10);
        QCOMPARE(p.ProgressBar->value(), 3);
        Main().SetProgressText(QStringLiteral("Adding 3 of 10"));
        QCOMPARE(p.Text(), QStringLiteral("Adding 3 of 10"));

        p.SetAbortEnabled(true);
        // Cleared first, so that the check after the click proves the click set it.
        Core().AbortCurrentProgress = false;
        p.AbortBtn->click();
        QVERIFY(Core().AbortCurrentProgress);
        QVERIFY(p.isVisible()); // Abort only raises the flag

        Main().ShowProgressWindow(false);
        QVERIFY(!p.isVisible());
        QVERIFY(Main().isEnabled());
        // Hiding also resets the window for its next user: no text, position 0, Abort enabled and
        // no busy state, whatever the last operation had set.
        QVERIFY(p.Text().isEmpty());
        QCOMPARE(p.ProgressBar->value(), 0);
        QVERIFY(p.AbortBtn->isEnabled());
        QVERIFY(!p.IsMarquee());
    }

    void logWindowShowsClearsAndSaves()
    {
        TLogForm &log = *W->Log;
        // Building the windows may already have logged something, and the row counts below need an
        // empty start.
        Core().ClearLogs();
        log.show();
        QCOMPARE(log.LogList->model()->rowCount(), 0);
        QVERIFY(!log.LogList->selectionModel()->hasSelection());
        log.close();

        Core().AddToLog(QStringLiteral("first"), ltInfo);
        // The message contains the separator of the saved file. The expected bytes further down
        // show that it is written as it is, without quotes.
        Core().AddToLog(QStringLiteral("broken; really"), ltError);
        Core().AddToLog(QStringLiteral("disk full"), ltWarning);
        log.show();
        QCOMPARE(log.LogList->model()->rowCount(), 3);
        // Opening the log makes the newest entry current: with three entries that is row 2. Column
        // 1 holds the message.
        QCOMPARE(log.LogList->currentIndex().row(), 2);
        QCOMPARE(log.LogList->model()->index(2, 1).data().toString(), QStringLiteral("disk full"));
        QVERIFY(Main().isEnabled()); // the log leaves the main window usable

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        // A default-constructed QLocale copies the current default, so it must be taken before
        // setDefault. The default is restored before the next QVERIFY, since a failing QVERIFY
        // returns from the function at once and would leave the C locale to later tests.
        const QLocale savedLocale;
        QLocale::setDefault(QLocale::c());
        const QString saveError = log.SaveToFile(path);
        QLocale::setDefault(savedLocale);
        // SaveToFile returns the error text, so an empty string means success.
        QVERIFY(saveError.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QList<TLogItem> &items = Core().Logs();
        // The date as the C locale writes it, put together here by hand.
        auto dateText = [](const QDateTime &t) {
            // Month names are spelled out so that the expected text does not depend on the locale
            // code under test. The day is not padded but the time is: 5 March at 7:08:09 in 2024
            // gives "5 Mar 2024 07:08:09".
            static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            const QDate d = t.date();
            const QTime h = t.time();
            return QStringLiteral("%1 %2 %3 %4:%5:%6")
                .arg(d.day())
                .arg(QLatin1String(months[d.month() - 1]))
                .arg(d.year())
                .arg(h.hour(), 2, 10, QLatin1Char('0'))
                .arg(h.minute(), 2, 10, QLatin1Char('0'))
                .arg(h.second(), 2, 10, QLatin1Char('0'));
        };
        // One line per entry in the form date;kind;message, each ended by CR LF, with no heading
        // line. The file was opened without text mode, so the line ends are compared byte for
        // byte.
        const QByteArray expected = (dateText(items.at(0).Date) + QStringLiteral(";Info;first\r\n")
                                     + dateText(items.at(1).Date) + QStringLiteral(";Error;broken; really\r\n")
                                     + dateText(items.at(2).Date) + QStringLiteral(";Warning;disk full\r\n"))
                                        .toUtf8();
        QCOMPARE(bytes, expected);

        // The same click is tried with both answers: No must leave all three entries, Yes must
        // empty the core's log and the visible list together.
        TBoxAnswerer answer(QMessageBox::No);
        log.ClearBtnClick();
        QCOMPARE(answer.Seen, QStringList{QStringLiteral("Confirm|Clear all logs?")});
        QCOMPARE(Core().Logs().size(), 3);
        answer.SetAnswer(QMessageBox::Yes);
        log.ClearBtnClick();
        QVERIFY(Core().Logs().isEmpty());
        QCOMPARE(log.LogList->model()->rowCount(), 0);
        // Saving an empty log is a success and replaces the earlier content, leaving a file of 0
        // bytes.
        QVERIFY(log.SaveToFile(path).isEmpty());
        QCOMPARE(QFileInfo(path).size(), 0);

        // The parent folder does not exist, so the file cannot be created and an error text must
        // come back.
        QVERIFY(!log.SaveToFile(dir.filePath(QStringLiteral("missing/dir/log.csv"))).isEmpty());
    }

    void choiceDialogReportsOnlyUserPicks()
    {
        TEncodingSelectionForm &dialog = *W->EncodingSelection;
        QList<int> picks;
        // Collects each reported index, which lets the test tell a pick by the user from a
        // selection made by code.
        dialog.SetOnSelectedTemplateChanged([&](int index) { picks.append(index); });
        TEncodingTemplateList list{DoNotConvertTemplate(), TEncodingTemplate{1, 0, QStringLiteral("MP3"), {}, {}},
                                   TEncodingTemplate{2, 0, QStringLiteral("FLAC"), {}, {}}};
        dialog.PopulateList(list, 1);
        QCOMPARE(dialog.EncodingTemplateList()->currentText(), QStringLiteral("MP3"));
        // No template matches 7, so nothing is selected; the list does not fall back to its first
        // entry. Neither of the two calls may reach the callback.
        dialog.PopulateList(list, 7);
        QCOMPARE(dialog.EncodingTemplateList()->currentIndex(), -1);
        QVERIFY(picks.isEmpty());

        dialog.ShowOverMain();
        QVERIFY(!Main().isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Encoding Format Selection"));
        // QComboBox emits activated only for user action, so emitting it by hand stands in for a
        // pick. It does not move the current index, which is still -1 here, so the reported values
        // follow the signal's argument. Index 0 counts as a pick like any other.
        Q_EMIT dialog.EncodingTemplateList()->activated(2);
        Q_EMIT dialog.EncodingTemplateList()->activated(0);
        QCOMPARE(picks, (QList<int>{2, 0}));
        // Closed by the window's close box just as by the button.
        dialog.close();
        QVERIFY(Main().isEnabled());

        TFormatSelectionForm &formats = *W->FormatSelection;
        // An empty list is valid input and leaves the box without entries.
        formats.PopulateList({}, 0);
        QCOMPARE(formats.FormatsList()->count(), 0);
        QCOMPARE(formats.windowTitle(), QStringLiteral("Format Selection"));
    }

    void batchWindowNeedsLines()
    {
        TBatchAddForm &batch = *W->BatchAdd;
        QStringList received;
        batch.OnAddLinks = [&](const QStringList &lines) { received = lines; };
        Main().AddBatchClick();
        QVERIFY(batch.isVisible());
        QVERIFY(!Main().isEnabled());
        QCOMPARE(batch.windowTitle(), QStringLiteral("Add Video Links in Batch"));

        TBoxAnswerer ok(QMessageBox::Ok);
        // With no text entered the click reports an error and keeps the window open, so the user
        // can go on typing.
        batch.AddBtnClick();
        QCOMPARE(ok.Seen, QStringList{QStringLiteral("Error|Please add links first.")});
        QVERIFY(batch.isVisible());

        // The blank drop must leave no line behind, or the received list would begin with it.
        // Lines in the edit field itself are passed on untouched: the empty one and the leading
        // space both arrive, giving three entries.
        batch.AppendDroppedLink(QStringLiteral("   "));
        batch.AppendDroppedLink(QStringLiteral("https://a.example/1"));
        batch.LinksList->appendPlainText(QString());
        batch.LinksList->appendPlainText(QStringLiteral(" https://a.example/2"));
        batch.AddBtnClick();
        QVERIFY(!batch.isVisible());
        QVERIFY(Main().isEnabled());
        QCOMPARE(received, (QStringList{QStringLiteral("https://a.example/1"), QString(), QStringLiteral(" https://a.example/2")}));

        // Showing it again starts empty.
        Main().AddBatchClick();
        QVERIFY(batch.LinksList->toPlainText().isEmpty());
        batch.close();
    }

    void aboutBoxShowsVersionAndYears()
    {
        // A single year is shown alone; any later year becomes the end of a range that starts in
        // 2018.
        QCOMPARE(TAboutForm::NoticeYears(2018), QStringLiteral("2018"));
        QCOMPARE(TAboutForm::NoticeYears(2019), QStringLiteral("2018-2019"));
        Main().AboutClick();
        QVERIFY(W->About->isVisible());
        QVERIFY(!Main().isEnabled());
        // The box and the main window's first status panel must show the same version text. The
        // prefix stops after "1.1.3." so that the last part may vary.
        QCOMPARE(W->About->VersionLabel->text(), Main().StatusPanel0());
        QVERIFY(W->About->VersionLabel->text().startsWith(QStringLiteral("Morvane Video Downloader 1.1.3.")));
        W->About->CloseBtn->click();
        QVERIFY(Main().isEnabled());
    }

    void placementIsKeptInPos1Ini()
    {
        Main().setGeometry(40, 50, 700, 500);
        // Held as a copy, because the window it is read from is destroyed before the comparison.
        const QRect before = Main().geometry();
        Main().close();
        const QString ini = Core().AppDataFolder + QStringLiteral("/pos1.ini");
        QVERIFY(QFileInfo::exists(ini));
        // The old set must be gone before the new one is built, so that the size can only come
        // from what was stored.
        guitest::DropWindow(W);
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QCOMPARE(Main().geometry().size(), before.size());
    }

    void secondStartHandsOverItsParameters()
    {
        TSingleInstance first;
        QVERIFY(first.Listen());
        first.StartDelivering();
        // Per user: the name lives in the user's own runtime folder.
        QVERIFY(TSingleInstance::ServerName().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        QSignalSpy spy(&first, &TSingleInstance::ParamsReceived);
        bool delivered = false;
        // The second start runs on its own thread, as it would in its own process.
        QThread *second = QThread::create([&] {
            // Created inside the thread so that its Qt objects belong to the thread that uses
            // them.
            TSingleInstance other;
            delivered = other.SendToRunning({QStringLiteral("/tmp/list one.mrq"), QStringLiteral("x")});
        });
        second->start();
        // Runs this thread's event loop while waiting, which lets the first instance accept and
        // read the message. Waiting for the thread straight away would block that loop while the
        // sender still needs it.
        QTRY_COMPARE(spy.count(), 1);
        // delivered is written by the other thread and may be read only after this wait has
        // succeeded. QThread::create leaves deletion to the caller.
        QVERIFY(second->wait(5000));
        delete second;
        QVERIFY(delivered);
        // The space in the first path must not split it: two parameters go in and two come out.
        QCOMPARE(spy.first().first().toStringList(), (QStringList{QStringLiteral("/tmp/list one.mrq"), QStringLiteral("x")}));

    }

    void handOverWaitsForTheRunningOperation_data()
    {
        QTest::addColumn<bool>("asTask");
        QTest::newRow("an operation showing the progress window") << false;
        QTest::newRow("an operation running as a task") << true;
    }
    void handOverWaitsForTheRunningOperation()
    {
        QFETCH(bool, asTask);
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("broken.mrq"));
        WriteText(project, "not an archive");
        TBoxAnswerer ok(QMessageBox::Ok);
        QStringList seenWhileWaiting;
        // A project handed over while another operation waits must not start inside it.
        if (asTask) {
            // What every task of the core holds while it runs; the window's loop goes on.
            std::optional<TAppCore::TBusy> operation(std::in_place, Core());
            Main().SecondStartParams({project});
            // Gives an import that wrongly starts early 300 ms of event loop to raise its error
            // box. The result is copied while the operation still runs but checked only after it
            // has ended, so that a failed check cannot leave it open.
            QTest::qWait(300);
            seenWhileWaiting = ok.Seen;
            // Destroys the busy marker, which ends the operation at this point and not at the end
            // of the block.
            operation.reset();
        } else {
            // An operation that shows the progress window while the window's loop goes on.
            Main().ShowProgressWindow(true, QStringLiteral("Adding video..."), true, true);
            Main().SecondStartParams({project});
            QTest::qWait(300);
            seenWhileWaiting = ok.Seen;
            Main().ShowProgressWindow(false, QString(), false, false);
        }
        QVERIFY(seenWhileWaiting.isEmpty());
        // The broken project's error box is the sign that the import ran. It comes from the event
        // loop some time after the operation ends, hence the polling.
        QTRY_COMPARE(ok.Seen.size(), 1);
        QVERIFY2(ok.Seen.first().startsWith(QStringLiteral("Error|")), qPrintable(ok.Seen.first()));
    }

    void projectOfTheCommandLineOpensWithoutUpdateChecks()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("broken.mrq"));
        WriteText(project, "not an archive");
        guitest::DropWindow(W);
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(!Core().SettingsManager->Settings().CheckUpdateAtStart);
        QVERIFY(!Core().SettingsManager->Settings().CheckBackendAtStart);
        // For a project path this returns false and only stores the path. The import follows once
        // the main window is shown, so the answerer is created before show().
        QVERIFY(!Core().ProcessCommandLine({project}));
        QCOMPARE(Core().ParamProjectFilePath, project);
        TBoxAnswerer ok(QMessageBox::Ok);
        Main().show();
        // The import ran (and reported the broken file).
        QTRY_COMPARE(ok.Seen.size(), 1);
        QVERIFY(ok.Seen.first().startsWith(QStringLiteral("Error|")));
    }

    void bothLooksKeepTextReadable_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }

    void bothLooksKeepTextReadable()
    {
        QFETCH(int, skin);
        // Changes the style and palette of the whole application, so the palette must be read
        // after it.
        TSkin::Apply(skin);
        QCOMPARE(TSkin::IsDark(), skin != 0);
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        const QPalette p = QApplication::palette();
        auto luminance = [](const QColor &c) {
            // Turns an sRGB channel from 0 to 1 into linear light, as the WCAG definition of
            // relative luminance asks; the weights below add up to 1.
            auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        auto contrast = [&](QPalette::ColorRole fg, QPalette::ColorRole bg, QPalette::ColorGroup group) {
            // The lighter colour goes on top, so the order of the two roles does not matter. White
            // on black gives 1.05 / 0.05 = 21, and two equal colours give 1.
            const double a = luminance(p.color(group, fg)), b = luminance(p.color(group, bg));
            return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
        };
        // Text against its background, at the usual threshold for body text.
        QVERIFY(contrast(QPalette::WindowText, QPalette::Window, QPalette::Active) >= 4.5);
        QVERIFY(contrast(QPalette::Text, QPalette::Base, QPalette::Active) >= 4.5);
        QVERIFY(contrast(QPalette::ButtonText, QPalette::Button, QPalette::Active) >= 4.5);
        QVERIFY(contrast(QPalette::HighlightedText, QPalette::Highlight, QPalette::Active) >= 3.0);
        QVERIFY(contrast(QPalette::Link, QPalette::Window, QPalette::Active) >= 4.5);
        // Disabled captions stay legible, if fainter.
        QVERIFY(contrast(QPalette::ButtonText, QPalette::Button, QPalette::Disabled) >= 2.0);
        // The skin outlives this test's windows, so the light one is put back for the tests that
        // follow.
        TSkin::Apply(0);
    }

    void downloadAllWithoutRowsSaysSo()
    {
        TBoxAnswerer ok(QMessageBox::Ok);
        Main().DownloadAllBtn->click();
        QCOMPARE(ok.Seen, QStringList{QStringLiteral("Error|Please add some links first.")});
        // The refused start must leave no trace: batch mode stays off and the button stays in
        // place.
        QVERIFY(!Core().IsBatchDownloadMode);
        QVERIFY(Main().DownloadAllBtn->isVisibleTo(&Main()));
    }

    void firstStartFindsNoInstance()
    {
        TSingleInstance alone;
        // With no one listening the call returns false, which tells a first start that it is
        // alone.
        QVERIFY(!alone.SendToRunning({QStringLiteral("x")}, 300));
    }
};

MVD_GUI_TEST_MAIN(TestWindows)
#include "test_windows.moc"
