// The window as a user meets it around the list: quitting safely while downloads run, the
// list coming back at the next start with every choice, plain messages for text that is
// no link and for failures, the compact status of a running row, and commands switched
// off when their web service has no address.
#include "core/history/HistoryStore.h"
#include "HistoryReset.h"
#include "gui/dialogs/AboutForm.h"
#include "gui/window/AppWindows.h"
#include "gui/dialogs/EncodingSelectionForm.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "GuiTestUtil.h"
#include "gui/window/MainForm.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/settings/SettingsForm.h"
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "TestEnv.h"
#include "RowProbe.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace guitest;

namespace {
// The number is the only part that differs, so the same n gives the same text each time. Rows,
// clipboard and status messages can therefore be compared with Link(n) directly.
QString Link(int n)
{
    return QStringLiteral("https://www.youtube.com/watch?v=clip%1").arg(n);
}

// Processes whose command line names this folder (the stand-in engine lives there).
int ProcessesUsing(const QString &folder)
{
    // pgrep -f matches whole command lines and leaves itself out, so the folder in its own
    // arguments does not count.
    QProcess p;
    p.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), folder});
    // Blocks without running the event loop, for 5 seconds at most.
    p.waitForFinished(5000);
    // pgrep prints one process id a line, each ended by a newline. Two ids split into three parts,
    // minus one is 2; no output splits into one empty part, which gives 0.
    return int(p.readAllStandardOutput().split('\n').count() - 1);
}

// Chooses an entry as a user would. A text that is not in the list fails the test here, before
// index -1 could clear the selection.
void Pick(QComboBox *list, const QString &text)
{
    const int i = list->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    list->setCurrentIndex(i);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so it is
    // emitted by hand for whatever listens to that signal.
    Q_EMIT list->activated(i);
}
} // namespace

// Each test builds its window with NewWindow() and fills it with Paste(). The fake engine is
// steered through files in its folder: info.json for the details, delay for the time it takes,
// fail for an error. init() resets delay and fail before each test; cleanup() removes the session
// and settings files after it.
class TestWindowQuitSession : public QObject
{
    Q_OBJECT

    QTemporaryDir FEngineDir;
    // Written once in initTestCase() and shared by all tests; NewWindow() points the core at it.
    QString FEngine;
    // Null before the first NewWindow() and after cleanup(). Main(), Core() and Rows() dereference
    // it, so they need a window to exist.
    std::unique_ptr<TAppWindows> W;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }
    QList<TRowPtr> Rows() { return RowsOf(Main()); }
    // The text goes into a file beside the engine, so a test can change the speed between pasting
    // a link and downloading it.
    void SetDelay(const char *seconds) { WriteText(FEngineDir.filePath(QStringLiteral("delay")), seconds); }

    // A second call in one test plays a restart of the program. The settings are set after
    // construction but before show(), and restore decides both whether quitting keeps the list and
    // whether the next window brings it back.
    void NewWindow(bool restore = true)
    {
        // The old windows must be gone first: the assignment below would build the new set before
        // it destroyed the old one.
        W.reset();
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        // Both engine paths lead to the fake one, so no real engine is run whichever of them is in
        // use.
        Core().YTDlpPath = FEngine;
        Core().YoutubeDlPath = FEngine;
        TSettings &s = Core().SettingsManager->Settings();
        // No checks at the start, so no message of theirs mixes with the boxes a test counts.
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseYoutubeDl = false;
        s.UseOnlineCache = false;
        // No subtitle by default: the stand-in's media could not be muxed with one.
        s.PreferedSubLang.clear();
        s.ProcessCount = 2;
        s.Overwrite = 1;
        s.RestoreSession = restore;
        s.Services = guitest::NoWebServices();
        Core().SettingsManager->Save();
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    }
    // Adds clip n the way a user does and returns its row, or null unless the list grew by exactly
    // one. With one row listed, pasting the same link again leaves 1 where 2 is expected, so the
    // result is null; the test of repeated links counts on that.
    TRowPtr Paste(int n)
    {
        // The engine's answer is written first, because the paste below makes it learn the link: n
        // = 2 gives the title "Clip 2".
        WriteText(FEngineDir.filePath(QStringLiteral("info.json")), InfoJson(QStringLiteral("Clip %1").arg(n)));
        const int before = Rows().size();
        QGuiApplication::clipboard()->setText(Link(n));
        Main().PasteLinkClick();
        guitest::WaitIdle(Core());
        return Rows().size() == before + 1 ? Rows().last() : nullptr;
    }
    // The whole message must match, leading spaces included; a part of it is not enough.
    bool LogHas(const QString &text)
    {
        for (const TLogItem &item : Core().Logs())
            if (item.Msg == text)
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuietOffscreenWarnings();
        // Closing the window is what these tests do; the test program goes on.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(FEngineDir.isValid());
        FEngine = WriteFakeEngine(FEngineDir.path(), InfoJson(QStringLiteral("Clip 1")));
        // Checked here because a failure in initTestCase() stops the whole class with one clear
        // message instead of one for each test.
        QVERIFY(QFileInfo::exists(mvdtest::AppDir() + QStringLiteral("/Data/data.db")));
    }

    void init()
    {
        // Nearly every test uses clip 1 again, so a download remembered from an earlier test must
        // not reach the next one.
        mvdtest::ForgetDownloadHistory();
        // A test that ended early may have left a long delay or an error behind.
        SetDelay("0");
        QFile::remove(FEngineDir.filePath(QStringLiteral("fail")));
    }

    // Runs after a failed test as well, when downloads may still be going or no window was made.
    void cleanup()
    {
        if (W) {
            for (const TVideoItemPtr &item : Core().Rows)
                item->Stop();
            // Without this the next window that restores its list would start with the rows of
            // this test.
            QFile::remove(Main().SessionFile());
            // Web service addresses one test wrote by hand go with it.
            QFile::remove(Core().SettingsManager->SettingsFilePath());
        }
        W.reset();
    }

    // Two rows are listed, only the first downloads, and the second carries choices of its own, so
    // the restart can show both an interrupted row and a configured one.
    void quitWhileDownloadingAsksStopsAndKeepsTheList()
    {
        NewWindow();
        TRowPtr first = Paste(1);
        TRowPtr second = Paste(2);
        QVERIFY(first && second);
        // Choices of the second row: German subtitles and a conversion.
        second->SubtitleBtn->click();
        Pick(W->SubtitleSelection->SubtitlesList(), QStringLiteral("German"));
        W->SubtitleSelection->close();
        second->EncodingBtn->click();
        QComboBox *templates = W->EncodingSelection->EncodingTemplateList();
        // Entry 2 is taken below, so at least three are needed.
        QVERIFY(templates->count() > 2);
        const QString conversion = templates->itemText(2);
        Pick(templates, conversion);
        W->EncodingSelection->close();
        QCOMPARE(second->EncodingBtn->text(), conversion);

        // Set after both pastes: learning the links stays quick, and only the download lasts long
        // enough to be caught running.
        SetDelay("3");
        first->DownloadBtn->click();
        QTRY_COMPARE(Main().RunningDownloads(), 1);
        // Shows that the search does find the engine; otherwise the count of 0 after quitting
        // would prove nothing.
        QTRY_VERIFY(ProcessesUsing(FEngineDir.path()) > 0);
        // A piece left in the temporary folder.
        WriteText(QDir(Core().TempFolder).filePath(QStringLiteral("piece.part")), "x");

        {
            TBoxAnswerer no(QMessageBox::No);
            // close() returns false when the window refuses the close event. The answerer presses
            // No and records each box as "title|text" in Seen.
            QVERIFY(!Main().close());
            QCOMPARE(no.Seen, QStringList{QStringLiteral("Quit|1 download is running. Stop it and quit?")});
            QVERIFY(Main().isVisible());
            QCOMPARE(Main().RunningDownloads(), 1);
        }
        const QString session = Main().SessionFile();
        const QString temp = Core().TempFolder;
        {
            TBoxAnswerer yes(QMessageBox::Yes);
            // The window stays while the engines end (no loop of its own waits for them),
            // and closes itself after them; a second close meanwhile asks nothing.
            QVERIFY(!Main().close());
            QVERIFY(Main().isVisible());
            QVERIFY(!Main().close());
            QCOMPARE(yes.Seen.size(), 1);
        }
        // The engine was told to take 3 seconds, so the window may need a while to go; 15 seconds
        // is the limit, not a fixed wait.
        QTRY_VERIFY_WITH_TIMEOUT(!Main().isVisible(), 15000);
        // Nothing outlives the window: no engine, no pieces; the list is kept.
        QCOMPARE(Main().RunningDownloads(), 0);
        QCOMPARE(ProcessesUsing(FEngineDir.path()), 0);
        QCOMPARE(QDir(temp).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(QFileInfo(session).isFile());

        // The next start brings the list back with every choice.
        NewWindow();
        // Polled, because the rows may come only once the event loop runs after the window is
        // shown.
        QTRY_COMPARE(Rows().size(), 2);
        QCOMPARE(Rows().at(0)->Title(), QStringLiteral("[00:01:05] Clip 1"));
        // It was downloading: it waits to go on, neither done nor failed.
        QCOMPARE(Rows().at(0)->StateText(), QStringLiteral("Paused"));
        QCOMPARE(Rows().at(1)->SubtitleBtn->text(), QStringLiteral("German"));
        QCOMPARE(Rows().at(1)->EncodingBtn->text(), conversion);
        QCOMPARE(Core().Rows.At(1)->Video()->Url, Link(2));
    }

    // A damaged history is said when the window opens, and a fresh one takes its place.
    void damagedHistoryIsSaidAtStart()
    {
        // This first window serves only to tell where the history lives. It is closed before the
        // file is overwritten, so no open database is changed underneath it.
        NewWindow(false);
        const QString db = Core().AppDataFolder + QStringLiteral("/history.db");
        W.reset();
        // SQLite's side files belong to the old database and must not be combined with the new
        // content. An old copy goes too, so that the one found later can only come from this
        // start.
        for (const char *suffix : {"-wal", "-shm", ".damaged"})
            QFile::remove(db + QLatin1String(suffix));
        // 8192 letters Z have no SQLite header, which gives SQLite's own message "file is not a
        // database".
        WriteText(db, QByteArray(8192, 'Z'));
        {
            // The answerer must exist before the window, because the box comes up while the window
            // opens.
            TBoxAnswerer ok(QMessageBox::Ok);
            NewWindow(false);
            QTRY_COMPARE(ok.Seen.size(), 1);
            QVERIFY2(ok.Seen.first().endsWith(QStringLiteral("|The download history is damaged: file is not a database "
                                                              "(a copy is kept as history.db.damaged)")),
                     qPrintable(ok.Seen.first()));
        }
        QVERIFY(QFileInfo::exists(db + QStringLiteral(".damaged")));
        // The damage stays readable after the message was shown, although the history in use is
        // already the fresh, empty one.
        QVERIFY(Core().History && Core().History->Damage().startsWith(QStringLiteral("The download history is damaged")));
        QVERIFY(Core().History->List().isEmpty());
        QVERIFY(guitest::CloseWindow(Main()));
        QFile::remove(db + QStringLiteral(".damaged"));
    }

    void quitWithoutDownloads()
    {
        // The list is kept without a question.
        NewWindow();
        QVERIFY(Paste(1));
        {
            // Answering No makes an unexpected question visible twice: the close would be refused
            // and the box would be recorded.
            TBoxAnswerer boxes(QMessageBox::No);
            QVERIFY(guitest::CloseWindow(Main()));
            QVERIFY(boxes.Seen.isEmpty());
        }
        QVERIFY(QFileInfo(Main().SessionFile()).isFile());

        // With the list not kept between runs, dropping it is asked first.
        NewWindow(false);
        // A fixed wait, because rows that must not appear cannot be polled for.
        QTest::qWait(100);
        QVERIFY(Rows().isEmpty()); // not restored either
        QVERIFY(Paste(1));
        TBoxAnswerer boxes(QMessageBox::No);
        QVERIFY(!Main().close());
        QCOMPARE(boxes.Seen,
                 QStringList{QStringLiteral("Quit|The list of 1 video(s) is not kept after quitting. Quit anyway?")});
        // The same answerer now says Yes, so the same question lets the window go.
        boxes.SetAnswer(QMessageBox::Yes);
        QVERIFY(guitest::CloseWindow(Main()));
        // The file left by the first window has to disappear as well, or a later start could bring
        // back a list the user agreed to drop.
        QVERIFY(!QFileInfo::exists(Main().SessionFile()));
    }

    void downloadedRowComesBackDoneAndIsNotTakenAgain()
    {
        NewWindow();
        TRowPtr row = Paste(1);
        QVERIFY(row);
        row->DownloadBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(row->StateText(), QStringLiteral("Done"), 20000);
        QVERIFY(guitest::CloseWindow(Main()));

        NewWindow();
        QTRY_COMPARE(Rows().size(), 1);
        row = Rows().first();
        QCOMPARE(row->StateText(), QStringLiteral("Done"));
        QCOMPARE(row->StateImg(), siSuccess);
        QCOMPARE(row->ProgressPosition(), row->ProgressMax());
        TBoxAnswerer ok(QMessageBox::Ok);
        // The only row is already done, so batch mode must not begin and the user is told why.
        Main().DownloadAllBtn->click();
        QVERIFY(!Core().IsBatchDownloadMode);
        QTRY_COMPARE(ok.Seen.size(), 1);
        QVERIFY2(ok.Seen.first().startsWith(QStringLiteral("Error|Nothing to download")), qPrintable(ok.Seen.first()));
    }

    void notALinkAndRepeatedLinks()
    {
        NewWindow(false);
        TBoxAnswerer ok(QMessageBox::Ok);
        QGuiApplication::clipboard()->setText(QStringLiteral("hello world"));
        Main().PasteLinkClick();
        QTRY_COMPARE(ok.Seen, QStringList{QStringLiteral("Error|Not a link: hello world")});
        // Pasted markup is shown as the user wrote it, never drawn.
        QGuiApplication::clipboard()->setText(QStringLiteral("<b>bold</b> <img src=\"x\">"));
        Main().PasteLinkClick();
        QTRY_COMPARE(ok.Seen.size(), 2);
        QCOMPARE(ok.Seen.last(), QStringLiteral("Error|Not a link: <b>bold</b> <img src=\"x\">"));
        // Formats holds the text format of each box. With Qt's default, AutoText, the pasted tags
        // could be drawn as markup.
        QCOMPARE(ok.Formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
        ok.Seen.clear();

        // The add-link box is wide enough for a long link, and its answer is checked too.
        QTimer::singleShot(200, this, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QInputDialog *>(w); d && d->isVisible()) {
                    QVERIFY(d->width() >= 560);
                    d->setTextValue(QStringLiteral("not/a/link"));
                    d->accept();
                }
        });
        Main().AddSingleLinkClick();
        QTRY_COMPARE(ok.Seen.size(), 1);
        QCOMPARE(ok.Seen.last(), QStringLiteral("Error|Not a link: not/a/link"));
        QVERIFY(Rows().isEmpty());

        QVERIFY(Paste(1));
        // Null, because the list did not grow.
        QVERIFY(!Paste(1));
        QCOMPARE(Rows().size(), 1);
        QCOMPARE(Main().statusBar()->currentMessage(), QStringLiteral("Already in the list: ") + Link(1));

        // The batch box names the failing line plainly, without the engine's hints.
        Main().AddLinksInBatch({QStringLiteral("just words"), Link(1), QString()});
        QVERIFY(guitest::WaitIdle(Core()));
        QVERIFY(LogHas(QStringLiteral("Line 1: Not a link: just words")));
        QCOMPARE(Main().statusBar()->currentMessage(), QStringLiteral("1 link was already in the list and was skipped."));
        for (const TLogItem &item : Core().Logs())
            QVERIFY2(!item.Msg.contains(QStringLiteral("--default-search")), qPrintable(item.Msg));
        QCOMPARE(Rows().size(), 1);
    }

    void runningRowShowsACompactStatusAndAFailureSaysWhy()
    {
        NewWindow(false);
        TRowPtr row = Paste(1);
        QVERIFY(row);
        SetDelay("2");
        row->DownloadBtn->click();
        QTRY_VERIFY_WITH_TIMEOUT(row->StateText().contains(QLatin1Char('%')), 10000);
        // The engine's line "10.0% of 1.00MiB at 512.00KiB/s ETA 00:01" is shortened for the row:
        // 10.0% becomes 10%, 512.00KiB/s becomes 512 KiB/s and 00:01 becomes 0:01. The full line
        // stays in the tip.
        QCOMPARE(row->StateText(), QStringLiteral("Downloading 1/1 - 10% - 512 KiB/s - 0:01 left"));
        QVERIFY2(row->StateTip().contains(QStringLiteral("10.0% of 1.00MiB at 512.00KiB/s ETA 00:01")),
                 qPrintable(row->StateTip()));
        // Answers any question the stop may raise.
        TBoxAnswerer yes(QMessageBox::Yes);
        row->StopBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(row->StateText(), QStringLiteral("Stopped by user"), 10000);

        // From here on the fake engine fails with this text, in the form of a real engine's error
        // line.
        WriteText(FEngineDir.filePath(QStringLiteral("fail")),
                  "ERROR: [youtube] clip1: HTTP Error 429: Too Many Requests; please report this issue on https://x");
        SetDelay("0");
        // The failure as it stands: the site is not waited for and the download not tried again.
        Core().SettingsManager->Settings().AutoRetries = 0;
        Core().SettingsManager->Save();
        row->DownloadBtn->click();
        const QString plain = QStringLiteral("Too many requests (429): the site limits requests; try later or fewer at once.");
        QTRY_COMPARE_WITH_TIMEOUT(row->StateText(), QStringLiteral("Download failed: ") + plain, 10000);
        QCOMPARE(row->StateImg(), siFailed);
        QVERIFY(row->StateTip().contains(QStringLiteral("ERROR: [youtube] clip1: HTTP Error 429")));
        // The log keeps both forms: the plain sentence with the title, then the engine's own line
        // indented by two spaces.
        QVERIFY(LogHas(QStringLiteral("Download failed: Clip 1: ") + plain));
        QVERIFY(LogHas(QStringLiteral("  ERROR: [youtube] clip1: HTTP Error 429: Too Many Requests; please report this "
                                      "issue on https://x")));
    }

    // The row's Pause takes the place of its remove button while it downloads; the paused
    // row offers Download again, which goes on; Pause All and Resume All do the same for
    // every row.
    void rowPausesAndResumes()
    {
        NewWindow(false);
        TRowPtr row = Paste(1);
        QVERIFY(row);
        SetDelay("2");
        // Pause and remove share one place, so both are checked each time: exactly one of them is
        // shown.
        QVERIFY(row->DeleteBtn.Shown() && !row->PauseBtn.Shown());
        row->DownloadBtn->click();
        QTRY_VERIFY_WITH_TIMEOUT(row->StateText().contains(QLatin1Char('%')), 10000);
        QVERIFY(row->PauseBtn.Shown() && !row->DeleteBtn.Shown());
        row->PauseBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(row->StateText(), QStringLiteral("Paused"), 10000);
        QCOMPARE(row->Item()->State(), tdsPaused);
        QVERIFY(row->DownloadBtn.Shown());

        Main().ResumeAllBtnClick();
        QTRY_VERIFY_WITH_TIMEOUT(row->StateText().contains(QLatin1Char('%')), 10000);
        Main().PauseAllBtnClick();
        QTRY_COMPARE_WITH_TIMEOUT(row->StateText(), QStringLiteral("Paused"), 10000);
        // Changed while the row is paused, so the run started by the next click finishes quickly.
        SetDelay("0");
        row->DownloadBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(row->StateText(), QStringLiteral("Done"), 10000);
        // A finished row must not keep its paused mark.
        QVERIFY(!row->Item()->IsPaused());
    }

    void audioRowKeepsItsSubtitleChoiceOff()
    {
        NewWindow();
        TRowPtr row = Paste(1);
        QVERIFY(row);
        row->FormatBtn->click();
        Pick(W->FormatSelection->FormatsList(), QStringLiteral("Best audio M4A"));
        W->FormatSelection->close();
        QVERIFY(!row->SubtitleBtn->isEnabled());
        row->DownloadBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(row->StateText(), QStringLiteral("Done"), 20000);
        // The end of a download switches the row's buttons on again; the subtitle button has to
        // stay off, because the audio format is still chosen.
        QVERIFY(row->FormatBtn->isEnabled());
        QVERIFY(!row->SubtitleBtn->isEnabled());
        // And after the list comes back.
        QVERIFY(guitest::CloseWindow(Main()));
        NewWindow();
        QTRY_COMPARE(Rows().size(), 1);
        QCOMPARE(Rows().first()->FormatBtn->text(), QStringLiteral("Best audio M4A"));
        QVERIFY(Rows().first()->FormatBtn->isEnabled());
        QVERIFY(!Rows().first()->SubtitleBtn->isEnabled());
    }

    void commandsWithoutAServiceAreOff()
    {
        NewWindow(false);
        QVERIFY(!Main().DonateBtn->isEnabled() && !Main().DonateAction->isEnabled());
        QVERIFY(!Main().DonateBtn->toolTip().isEmpty());
        QVERIFY(!Main().FeedbackAction->isEnabled());
        QVERIFY(Main().FeedbackAction->toolTip().contains(QStringLiteral("No feedback address")));
        Main().AboutClick();
        QVERIFY(!W->About->HomepageLinkLabel->isEnabled());
        W->About->close();
        {
            TSettingsForm settings(Core(), &Main());
            settings.show();
            QVERIFY(!settings.UseOnlineCacheBtn->isEnabled());
            QVERIFY(!settings.CheckUpdateBtn->isEnabled());
            QVERIFY(settings.RestoreSessionBtn->isChecked() == Core().SettingsManager->Settings().RestoreSession);
            settings.close();
        }

        // The addresses live in the settings file's own section, written by hand.
        {
            // Appending puts the new section after what Save() wrote. The block ends before
            // Load(), so the file is closed and its content written out by then.
            QFile ini(Core().SettingsManager->SettingsFilePath());
            QVERIFY(ini.open(QIODevice::Append));
            ini.write("[Services]\nMakerSiteUrl=http://127.0.0.1:9\nFeedbackUrl=http://127.0.0.1:9/fb\n"
                      "VideoInfoCacheUrl=http://127.0.0.1:9/cache\n");
        }
        Core().SettingsManager->Load();
        // Works out again which commands are on. The About window is switched with them, although
        // it was created before the addresses were known.
        Main().ApplyServiceAvailability();
        QVERIFY(Main().DonateBtn->isEnabled() && Main().DonateAction->isEnabled() && Main().FeedbackAction->isEnabled());
        QVERIFY(W->About->HomepageLinkLabel->isEnabled());
        TSettingsForm settings(Core(), &Main());
        settings.show();
        QVERIFY(settings.UseOnlineCacheBtn->isEnabled());
        QVERIFY(settings.CheckUpdateBtn->isEnabled());
        settings.close();
    }

    void engineUpdateFailureIsSaid()
    {
        NewWindow(false);
        TServiceSettings &services = Core().SettingsManager->Settings().Services;
        // Nothing listens on the discard port: the update cannot reach its server.
        services.YtDlpLatestUrl = QStringLiteral("http://127.0.0.1:9/latest");
        services.YoutubeDlLatestUrl = QStringLiteral("http://127.0.0.1:9/LATEST_VERSION");
        services.YtDlpDownloadUrl = QStringLiteral("http://127.0.0.1:9/yt-dlp");
        services.YoutubeDlDownloadUrl = QStringLiteral("http://127.0.0.1:9/youtube-dl");
        Core().SettingsManager->Save();
        // With an update address the action is offered again.
        Main().ApplyServiceAvailability();
        QVERIFY(Main().UpdateEngineAction->isEnabled());
        TBoxAnswerer ok(QMessageBox::Ok);
        Main().UpdateEngineAction->trigger();
        // A failed connection is usually reported at once; the long limit allows for a slow one.
        QTRY_COMPARE_WITH_TIMEOUT(ok.Seen.size(), 1, 60000);
        QVERIFY2(ok.Seen.first().startsWith(QStringLiteral("Error|The download engine could not be updated: ")),
                 qPrintable(ok.Seen.first()));
        // The window has to be usable again after the failure.
        QTRY_VERIFY(Main().isEnabled());
    }

    void progressWindowStaysUntilItsOperationEnds()
    {
        NewWindow(false);
        Main().ShowProgressWindow(true, QStringLiteral("Working"), false, true);
        QVERIFY(W->Progress->isVisible());
        // Any close but the operation's own (the window manager's Alt+F4) is refused.
        QVERIFY(!W->Progress->close());
        // Closes through the platform window rather than the widget, the way a window manager's
        // request arrives.
        W->Progress->windowHandle()->close();
        QApplication::processEvents();
        QVERIFY(W->Progress->isVisible());
        QVERIFY(!Main().isEnabled());
        // Only this call ends the operation: it hides the progress window and gives the main
        // window back.
        Main().ShowProgressWindow(false);
        QVERIFY(!W->Progress->isVisible());
        QVERIFY(Main().isEnabled());
    }

    void firstStartOpensRoomy()
    {
        // Without the saved placement the window has to choose its own size, as on a first start.
        // The file must go before the windows are built.
        QFile::remove(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                          .filePath(QStringLiteral("MorvaneVideoDownloader/pos1.ini")));
        W.reset();
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = Main().size();
        // At least six tenths of the free area, and never under 626 wide. An area of 1280 x 800
        // asks for 768 x 480; one 800 wide would ask for only 480, so there 626 decides.
        QVERIFY2(size.width() >= qMin(area.width(), area.width() * 6 / 10) && size.width() >= 626,
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QVERIFY(size.height() >= qMin(area.height(), area.height() * 6 / 10));
        QVERIFY(size.width() <= area.width() && size.height() <= area.height());
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the moc output is included right below; the
// program would not link without it.
MVD_GUI_TEST_MAIN(TestWindowQuitSession)
#include "test_window_quit_session.moc"
