// Controls behave as a user expects: Escape closes the small windows (not the progress
// window), the batch window can be cancelled, Settings fits a small screen, and commands
// whose web address is missing are off and not shown as on.
#include "gui/dialogs/AboutForm.h"
#include "gui/window/AppWindows.h"
#include "gui/dialogs/BatchAddForm.h"
#include "gui/dialogs/EncodingSelectionForm.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "GuiTestUtil.h"
#include "gui/log/LogForm.h"
#include "gui/window/MainForm.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/settings/SettingsForm.h"
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace guitest;

// Drives the program's windows with simulated keys and clicks and checks what they show and allow
// afterwards. Around each case, init() builds a new set of windows in W with known settings and no
// web services, and cleanup() deletes the settings file before dropping the windows, so a choice
// saved by one case does not reach the next. Main() and Core() dereference W, so they can be used
// only between those two calls.
class TestWindowControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TAppWindows> W;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }

    // Any name not listed falls through to the progress window, so a misspelt name in the data
    // table would test that window instead of failing. W keeps ownership of the returned pointer.
    QWidget *Window(const QString &name)
    {
        if (name == QLatin1String("batch"))
            return W->BatchAdd.get();
        if (name == QLatin1String("about"))
            return W->About.get();
        if (name == QLatin1String("logs"))
            return W->Log.get();
        if (name == QLatin1String("format"))
            return W->FormatSelection.get();
        if (name == QLatin1String("subtitle"))
            return W->SubtitleSelection.get();
        if (name == QLatin1String("encoding"))
            return W->EncodingSelection.get();
        return W->Progress.get();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuietOffscreenWarnings();
        // The cases hide and close windows; otherwise Qt could end the application when the last
        // visible one goes.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // Qt Test calls this before each data row too, so the seven rows of the Escape test each get
    // their own windows.
    void init()
    {
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        TSettings &s = Core().SettingsManager->Settings();
        // programCheckBoxWithoutSite relies on this true: its box shows unticked, so a save that
        // copied the box would turn the value false.
        s.CheckUpdateAtStart = true;
        s.CheckBackendAtStart = false;
        s.Services = NoWebServices();
        Core().SettingsManager->Save();
        // The services were replaced after the window was built, so the state of its commands has
        // to be worked out again.
        Main().ApplyServiceAvailability();
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    }

    void cleanup()
    {
        // The path comes from Core(), so this must run while W still holds the windows.
        QFile::remove(Core().SettingsManager->SettingsFilePath());
        guitest::DropWindow(W);
    }

    void escapeClosesTheWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("closes");
        for (const char *name : {"batch", "about", "logs", "format", "subtitle", "encoding"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // Only Abort ends what the progress window shows.
        QTest::newRow("progress") << QStringLiteral("progress") << false;
    }
    void escapeClosesTheWindow()
    {
        QFETCH(QString, window);
        QFETCH(bool, closes);
        auto *w = qobject_cast<TSubWindow *>(Window(window));
        // The cast gives null for a window that is not a TSubWindow; the case stops here before
        // using it.
        QVERIFY(w);
        w->ShowOverMain();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::keyClick(w, Qt::Key_Escape);
        // For "batch", closes is true and the window must be hidden; for "progress" it is false
        // and the window must still be visible.
        QCOMPARE(w->isVisible(), !closes);
        if (closes && window != QLatin1String("logs")) // the log window never disables the main window
            QVERIFY(Main().isEnabled());
        w->hide();
    }

    void batchWindowCancelAddsNothing()
    {
        TBatchAddForm &batch = *W->BatchAdd;
        QStringList added;
        batch.OnAddLinks = [&added](const QStringList &lines) { added = lines; };
        batch.ShowOverMain();
        QVERIFY(QTest::qWaitForWindowExposed(&batch));
        // With an empty box the list would stay empty even if Cancel submitted it, so a link is
        // needed.
        batch.LinksList->setPlainText(QStringLiteral("https://www.youtube.com/watch?v=clip1"));
        QVERIFY(batch.CancelBtn);
        batch.CancelBtn->click();
        QVERIFY(!batch.isVisible());
        QVERIFY(added.isEmpty());
        QVERIFY(Main().isEnabled());
    }

    // A 640 x 400 screen with a panel: every page still reaches its last control.
    void settingsFitsASmallScreen()
    {
        TSettingsForm form(Core(), &Main());
        form.FitScreen(QRect(0, 0, 640, 400 - 32));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.width() <= 640);
        QVERIFY(form.height() <= 368);
        // What the pages cannot give up lives in their scroll areas, not in the dialog.
        QVERIFY(form.layout()->minimumSize().height() <= form.height());
        for (int page = 0; page < form.PageControl->count(); ++page) {
            form.PageControl->setCurrentIndex(page);
            // Lets pending layout work finish after the page switch, so the heights and scroll
            // range below are current.
            QApplication::processEvents();
            auto *area = qobject_cast<QScrollArea *>(form.PageControl->widget(page));
            QVERIFY2(area, qPrintable(form.PageControl->tabText(page)));
            const int needed = area->widget()->minimumSizeHint().height();
            const int shown = area->viewport()->height();
            // If a page needs 500 and 300 is shown, the bar must reach at least 200; a page
            // needing 250 fits and needs no bar.
            QVERIFY(needed <= shown || area->verticalScrollBar()->maximum() >= needed - shown);
        }
        // On a screen large enough the dialog keeps its designed size.
        form.FitScreen(QRect(0, 0, 1920, 1080));
        QCOMPARE(form.size(), QSize(TSettingsForm::DesignWidth, TSettingsForm::DesignHeight));
    }

    // No site address: the program check is off and not ticked; saving keeps the stored choice.
    void programCheckBoxWithoutSite()
    {
        TSettingsForm form(Core(), &Main());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.CheckUpdateBtn->isEnabled());
        QVERIFY(!form.CheckUpdateBtn->isChecked());
        QVERIFY(!form.CheckUpdateBtn->toolTip().isEmpty());
        form.SaveBtnClick();
        // Reads the settings back from the file, so the check covers what was really saved.
        Core().SettingsManager->Load();
        QVERIFY(Core().SettingsManager->Settings().CheckUpdateAtStart);
    }

    void engineUpdateNeedsAnAddress()
    {
        QVERIFY(!Main().UpdateEngineAction->isEnabled());
        QVERIFY(Main().UpdateEngineAction->toolTip().contains(QStringLiteral("No engine update address")));
        TSettings &s = Core().SettingsManager->Settings();
        // The action is never triggered, so nothing has to listen at these addresses; only its
        // enabled state is read.
        s.Services.YtDlpLatestUrl = QStringLiteral("http://127.0.0.1:9/latest");
        s.Services.YtDlpDownloadUrl = QStringLiteral("http://127.0.0.1:9/%VERSION_STR%/yt-dlp");
        Main().ApplyServiceAvailability();
        QVERIFY(Main().UpdateEngineAction->isEnabled());
    }
};

MVD_GUI_TEST_MAIN(TestWindowControls)
#include "test_window_controls.moc"
