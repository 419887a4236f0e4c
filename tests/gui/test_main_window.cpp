// The road of a link through the window, with a scripted stand-in for the engine:
// paste, choices, download, Download All, Stop All, delete and clear.
#include "HistoryReset.h"
#include "gui/window/AppWindows.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "GuiTestUtil.h"
#include "gui/log/LogForm.h"
#include "gui/widgets/ElidedLabel.h"
#include "gui/window/MainForm.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "TestEnv.h"
#include "RowProbe.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace guitest;

namespace {
// Runs a real TAppWindows against a fake engine that initTestCase() writes once into FEngineDir.
// The tests steer it through files in that folder, info.json for the answer and delay and
// infodelay for the pace. init() builds a new window with known settings for each test, and
// cleanup() stops the downloads and drops the window. Most tests then add rows through Paste(),
// click the widgets and compare what the row shows with what Core() holds. The engine's files
// outlive the window, so what one test leaves in them must be reset before the next.
const QString kLink = QStringLiteral("https://www.youtube.com/watch?v=abc");
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir FEngineDir;
    QString FEngine;
    // Filled by init() and handed to DropWindow() in cleanup(). Main(), Core() and Rows() go
    // through it unchecked, so they may be used only between the two.
    std::unique_ptr<TAppWindows> W;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }
    // Returns a fresh list on each call, so ask again after adding or deleting rows; an older copy
    // keeps its old size and order.
    QList<TRowPtr> Rows() { return RowsOf(Main()); }
    // Finds the action by its object name, so the name must match the one set in the main window;
    // findChild gives null for an unknown name.
    QAction *Action(const char *name) { return Main().findChild<QAction *>(QLatin1String(name)); }
    // Leaving out info writes "0" for it, so SetDelays("0.4") slows only the download and also
    // ends an earlier info delay.
    void SetDelays(const char *download, const char *info = "0")
    {
        WriteText(FEngineDir.filePath(QStringLiteral("delay")), download);
        WriteText(FEngineDir.filePath(QStringLiteral("infodelay")), info);
    }
    // Goes the user's way: engine answer, clipboard, paste action, then a wait until the core is
    // idle. It returns the last row only if the list grew by exactly one, otherwise null, so
    // callers check the result with QVERIFY; the abort test expects the null.
    TRowPtr Paste(const QString &title = QStringLiteral("Test Clip One"))
    {
        // Has to be in place before the paste is triggered, since the engine's answer supplies the
        // row's title and formats.
        WriteText(FEngineDir.filePath(QStringLiteral("info.json")), InfoJson(title));
        const int before = Rows().size();
        // Each title its own link: a link already in the list is not added again.
        const QString link = title == QLatin1String("Test Clip One")
                                 ? kLink
                                 : kLink + QStringLiteral("&t=") + QString::fromLatin1(QUrl::toPercentEncoding(title));
        // The blanks on both sides are there to be trimmed; the first test compares the stored Url
        // with the bare kLink. The title "First" gives kLink + "&t=First", and percent-encoding
        // keeps characters such as & or < in a title from altering the link.
        QGuiApplication::clipboard()->setText(QStringLiteral("  ") + link + QStringLiteral("  "));
        Action("PasteLinkAction")->trigger();
        guitest::WaitIdle(Core());
        return Rows().size() == before + 1 ? Rows().last() : nullptr;
    }
    // isVisibleTo(row) asks about the button within its row, whether or not the row itself is on
    // screen. isEnabled() also depends on the parents, so this gives false while a dialog keeps
    // the main window disabled.
    bool RowLooksNormal(TRowPtr row)
    {
        return row->DownloadBtn->isVisibleTo(row) && !row->StopBtn->isVisibleTo(row) && row->FormatBtn->isEnabled()
               && row->DeleteBtn->isEnabled() && row->EncodingBtn->isEnabled();
    }
    // Compares the whole text and the type, so leading blanks count, as in "  Successful downloads
    // 2.".
    bool LogHas(const QString &text, TLogType type)
    {
        for (const TLogItem &item : Core().Logs())
            if (item.Msg == text && item.LogType == type)
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuietOffscreenWarnings();
        QVERIFY(FEngineDir.isValid());
        FEngine = WriteFakeEngine(FEngineDir.path(), InfoJson(QStringLiteral("Test Clip One")));
        // init() builds every window from this same folder, so a missing database is reported once
        // here and not by each test.
        QVERIFY(QFileInfo::exists(mvdtest::AppDir() + QStringLiteral("/Data/data.db")));
    }

    void init()
    {
        // Tests reuse the same links, such as kLink, so the history of one must not reach the
        // next. It is cleared before the window is built.
        mvdtest::ForgetDownloadHistory();
        // The delay files survive from the previous test: stopAllEndsTheBatch() leaves a download
        // delay of "5" and the abort test an info delay of "4".
        SetDelays("0");
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        // Both engine paths lead to the fake, so the UseYoutubeDl setting cannot bring in another
        // program.
        Core().YTDlpPath = FEngine;
        Core().YoutubeDlPath = FEngine;
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseYoutubeDl = false;
        s.UseOnlineCache = false;
        // Makes a new row start with "English" subtitles. The download tests clear it before
        // pasting to get "No subtitles".
        s.PreferedSubLang = QStringLiteral("en");
        // The batch tests rest on this: with one process the first row runs while the second
        // waits.
        s.ProcessCount = 1;
        s.Overwrite = 1;
        Core().SettingsManager->Save();
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    }

    void cleanup()
    {
        // cleanup() also runs after a failed check, when a download may still be going, so every
        // item is stopped before its window goes away.
        for (const TVideoItemPtr &item : Core().Rows)
            item->Stop();
        guitest::DropWindow(W);
    }

    void pastedLinkBecomesRowAndChoicesFollowTheFormat()
    {
        TRowPtr row = Paste();
        QVERIFY(row);
        QCOMPARE(row->Title(), QStringLiteral("[00:01:05] Test Clip One"));
        QCOMPARE(Core().Rows.At(0)->Video()->Url, kLink); // the pasted text is trimmed
        QCOMPARE(row->FormatBtn->text(), QStringLiteral("720p MP4"));
        QCOMPARE(row->SubtitleBtn->text(), QStringLiteral("English"));
        QCOMPARE(row->EncodingBtn->text(), QStringLiteral("Do not convert"));
        QCOMPARE(row->StateText(), QStringLiteral("Idle"));
        QCOMPARE(row->StateImg(), siIdle);
        QVERIFY(RowLooksNormal(row));
        QVERIFY(!W->Progress->isVisible());
        QVERIFY(Main().isEnabled());
        // Taken as a number while a video format is selected; the list itself shrinks and grows
        // again with the format picks below.
        const int videoTemplates = int(row->Item()->EncodingTemplates.size());

        // The format dialog opens on the row's format and reports each pick.
        row->FormatBtn->click();
        TFormatSelectionForm &dialog = *W->FormatSelection;
        QVERIFY(dialog.isVisible());
        QVERIFY(!Main().isEnabled());
        QComboBox *list = dialog.FormatsList();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentText(), QStringLiteral("720p MP4"));
        // findText() gives -1 when the text is absent, which the next check catches before the
        // index is used.
        const int audio = list->findText(QStringLiteral("Best audio M4A"));
        QVERIFY(audio >= 0);
        list->setCurrentIndex(audio);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so the
        // test emits it itself. Without it the dialog would not hear of the pick.
        Q_EMIT list->activated(audio);
        QCOMPARE(row->FormatBtn->text(), QStringLiteral("Best audio M4A"));
        // The position in the combo box and the index stored in the video have to be the same
        // number, so the list must keep the order of the formats.
        QCOMPARE(Core().Rows.At(0)->Video()->SelectedFormatIndex, audio);
        // The main window is disabled under the dialog, so ask for the row's own state.
        QVERIFY(!row->SubtitleBtn->isEnabledTo(&Main()));
        QCOMPARE(row->EncodingBtn->text(), QStringLiteral("Do not convert"));
        const TEncodingTemplateList &templates = row->Item()->EncodingTemplates;
        // An audio format must drop some templates yet leave more than one; the loop then checks
        // that none with a positive InterfaceFormatType is left.
        QVERIFY(templates.size() > 1 && templates.size() < videoTemplates);
        for (const TEncodingTemplate &t : templates)
            QVERIFY2(t.InterfaceFormatType <= 0, qPrintable(t.Title));

        // Back to a video format: subtitles are possible again, all templates return.
        const int video = list->findText(QStringLiteral("360p MP4"));
        QVERIFY(video >= 0);
        list->setCurrentIndex(video);
        Q_EMIT list->activated(video);
        QVERIFY(row->SubtitleBtn->isEnabledTo(&Main()));
        // Picking a video format again must bring back the full count, so the earlier filtering
        // may not lose templates for good.
        QCOMPARE(int(row->Item()->EncodingTemplates.size()), videoTemplates);
        dialog.CloseBtn->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(Main().isEnabled());

        // The subtitle dialog offers the video's languages.
        row->SubtitleBtn->click();
        QComboBox *subs = W->SubtitleSelection->SubtitlesList();
        QCOMPARE(subs->currentText(), QStringLiteral("English"));
        const int german = subs->findText(QStringLiteral("German"));
        // Being above 0 rules out both a missing entry (-1) and the first one in the list.
        QVERIFY(german > 0);
        subs->setCurrentIndex(german);
        Q_EMIT subs->activated(german);
        QCOMPARE(row->SubtitleBtn->text(), QStringLiteral("German"));
        QCOMPARE(Core().Rows.At(0)->Video()->SelectedSubtitleIndex, german);
        W->SubtitleSelection->close();
        QVERIFY(Main().isEnabled());
    }

    void markupInATitleStaysText()
    {
        // A site's title is outside text: the row and its tooltip show it as written.
        const QString title = QStringLiteral("<b>Bold</b> <img src=/etc/hostname> & more");
        TRowPtr row = Paste(title);
        QVERIFY(row);
        // Painted as plain text; the tooltip escapes it.
        QCOMPARE(row->Title(), QStringLiteral("[00:01:05] ") + title);
        // Reads the tooltip as rich text, the way Qt would show it. An escaped "&lt;b&gt;" comes
        // back as "<b>", while a raw "<b>" would vanish into formatting and make the comparison
        // fail.
        QTextDocument shown;
        shown.setHtml(row->TitleToolTip());
        QCOMPARE(shown.toPlainText(), QStringLiteral("[00:01:05] ") + title);
        QVERIFY(!row->TitleToolTip().contains(QStringLiteral("<img")));
    }

    void downloadShowsProgressAndEndsDone()
    {
        // Must come before Paste(), because the row takes its subtitle choice from this setting
        // when it is added.
        Core().SettingsManager->Settings().PreferedSubLang.clear();
        Core().SettingsManager->Save();
        TRowPtr row = Paste();
        QVERIFY(row);
        QCOMPARE(row->SubtitleBtn->text(), QStringLiteral("No subtitles"));
        // Slows the download so that the running state can be observed before the row is done.
        SetDelays("0.4");

        row->DownloadBtn->click();
        QTRY_VERIFY(row->StopBtn->isVisibleTo(row));
        QVERIFY(!row->DownloadBtn->isVisibleTo(row));
        QVERIFY(!row->FormatBtn->isEnabled() && !row->DeleteBtn->isEnabled() && !row->EncodingBtn->isEnabled());
        QCOMPARE(row->StateImg(), siDownloading);
        // Called directly so that the status text is current when it is compared, without waiting
        // for a refresh.
        Main().UpdateActiveDownloadsStatus();
        QVERIFY2(Main().StatusPanel1().startsWith(QStringLiteral("1 active download(s), Speed: ")),
                 qPrintable(Main().StatusPanel1()));
        {
            // The answerer must exist before the click, since the question is asked and answered
            // while click() runs. The block ends its life before the download goes on.
            TBoxAnswerer no(QMessageBox::No);
            row->StopBtn->click();
            QCOMPARE(no.Seen, QStringList{QStringLiteral("Confirm|Are you sure you want to stop this download?")});
            // Answering No must leave the download running, so the same run can still reach "Done"
            // below.
            QCOMPARE(row->Item()->State(), tdsDownloading);
        }
        // Some progress has to show while the download runs; the full bar is checked only after
        // "Done".
        QTRY_VERIFY_WITH_TIMEOUT(row->ProgressPosition() > 0, 15000);

        QTRY_COMPARE_WITH_TIMEOUT(row->StateText(), QStringLiteral("Done"), 20000);
        QCOMPARE(row->StateImg(), siSuccess);
        QVERIFY(row->StateImagePath().endsWith(QStringLiteral("/Data/2.png")));
        // A QPixmap is null when its file is missing or unreadable, so this proves that the image
        // exists and not just that the path looks right.
        QVERIFY(!QPixmap(row->StateImagePath()).isNull());
        QCOMPARE(row->ProgressPosition(), row->ProgressMax());
        QVERIFY(RowLooksNormal(row));
        const QDir output(Core().SettingsManager->Settings().OutputFolderPath);
        QVERIFY2(!output.entryList(QDir::Files).isEmpty(), qPrintable(output.path()));
        Main().UpdateActiveDownloadsStatus();
        // The blanks at the end belong to the expected text.
        QCOMPARE(Main().StatusPanel1(), QStringLiteral("0 active download(s), Speed: 0 B/s        "));
    }

    void downloadAllRunsOneAtATimeUnderTheLock()
    {
        Core().SettingsManager->Settings().PreferedSubLang.clear();
        Core().SettingsManager->Save();
        QVERIFY(Paste(QStringLiteral("First")));
        QVERIFY(Paste(QStringLiteral("Second")));
        SetDelays("0.3");

        Main().DownloadAllBtn->click();
        // No wait here: the click itself has to switch to batch mode, swap the two buttons and
        // start the first row.
        QVERIFY(Core().IsBatchDownloadMode);
        QVERIFY(Main().StopAllBtn->isVisibleTo(&Main()));
        QVERIFY(!Main().DownloadAllBtn->isVisibleTo(&Main()));
        // The window stays usable: links can be added, settings, logs, about and the
        // output folder are in reach; only what would pull the list or the engine from
        // under the downloads waits.
        QVERIFY(Main().PasteBtn->isEnabled() && Main().AddLinkBtn->isEnabled() && Main().SettingsBtn->isEnabled());
        QVERIFY(Main().OpenOutputFolderBtn->isEnabled());
        for (QMenu *menu : {Main().LinksMenu, Main().EditMenu, Main().HelpMenu})
            QVERIFY(menu->menuAction()->isEnabled());
        QVERIFY(Action("PasteLinkAction")->isEnabled());
        QVERIFY(!Action("ClearListAction")->isEnabled());
        QVERIFY(!Action("UpdateEngineAction")->isEnabled());

        TRowPtr first = Rows().at(0);
        TRowPtr second = Rows().at(1);
        // A running row keeps its own Stop; a waiting row can be removed or changed.
        QCOMPARE(first->Item()->State(), tdsDownloading);
        QVERIFY(first->StopBtn->isVisibleTo(first) && !first->DownloadBtn->isVisibleTo(first));
        QVERIFY(!first->FormatBtn->isEnabled() && !first->DeleteBtn->isEnabled());
        QVERIFY(!second->DownloadBtn->isVisibleTo(second) && !second->StopBtn->isVisibleTo(second));
        QVERIFY(second->FormatBtn->isEnabled() && second->DeleteBtn->isEnabled() && second->EncodingBtn->isEnabled());
        // The item is still idle; "Waiting" is only what the row shows while the batch has not
        // reached it.
        QCOMPARE(second->Item()->State(), tdsIdle);
        QCOMPARE(second->StateText(), QStringLiteral("Waiting"));
        // Polled, as the tray text may follow the start of the batch a little later.
        QTRY_VERIFY(Main().TrayText().startsWith(QStringLiteral("Downloading: 0 of 2 done, 1 running")));

        // Waiting for the second row is enough. With one process it starts only after the first
        // has ended, so the first is compared without a wait.
        QTRY_COMPARE_WITH_TIMEOUT(second->StateText(), QStringLiteral("Done"), 30000);
        QCOMPARE(first->StateText(), QStringLiteral("Done"));
        // The batch may end slightly after its last row shows "Done", so the flag is polled before
        // the buttons are checked.
        QTRY_VERIFY(!Core().IsBatchDownloadMode);
        QVERIFY(Main().DownloadAllBtn->isVisibleTo(&Main()));
        QVERIFY(!Main().StopAllBtn->isVisibleTo(&Main()));
        QVERIFY(Main().PasteBtn->isEnabled() && Main().AddLinkBtn->isEnabled() && Main().SettingsBtn->isEnabled());
        QVERIFY(Action("ClearListAction")->isEnabled() && Action("UpdateEngineAction")->isEnabled());
        QVERIFY(RowLooksNormal(first) && RowLooksNormal(second));
        QVERIFY(LogHas(QStringLiteral("  Successful downloads 2."), ltInfo));
        QVERIFY(LogHas(QStringLiteral("Launching batch mode with 1 download threads."), ltInfo));
        // The end is announced (on the desktop where a tray exists).
        QCOMPARE(Main().LastNotice(), QStringLiteral("Downloads finished: 2 succeeded, 0 failed"));
        // Without a tray (as here) the status bar keeps the summary.
        if (!Main().TrayIcon)
            QCOMPARE(Main().statusBar()->currentMessage(), QStringLiteral("Downloads finished: 2 succeeded, 0 failed"));
        // The tray text belongs to a running batch and must be gone afterwards, or it would go on
        // reporting finished downloads.
        QVERIFY(Main().TrayText().isEmpty());
    }

    void stopAllEndsTheBatch()
    {
        Core().SettingsManager->Settings().PreferedSubLang.clear();
        Core().SettingsManager->Save();
        QVERIFY(Paste(QStringLiteral("First")));
        QVERIFY(Paste(QStringLiteral("Second")));
        // Long enough to keep the first row downloading through both questions below.
        SetDelays("5");
        Main().DownloadAllBtn->click();
        TRowPtr first = Rows().at(0);
        TRowPtr second = Rows().at(1);
        QCOMPARE(first->Item()->State(), tdsDownloading);

        // One answerer serves both clicks. Its Seen list is compared after the first, while it
        // holds a single question.
        TBoxAnswerer no(QMessageBox::No);
        Main().StopAllBtn->click();
        QCOMPARE(no.Seen, QStringList{QStringLiteral("Stop|Stop batch downloads?")});
        // Answering No leaves the batch as it was, so the second click meets a batch that is still
        // running.
        QVERIFY(Core().IsBatchDownloadMode);

        no.SetAnswer(QMessageBox::Yes);
        Main().StopAllBtn->click();
        // Batch mode, buttons and log summary must be settled when click() returns. Only the
        // stopped row's own text may come later, hence the QTRY_COMPARE further down.
        QVERIFY(!Core().IsBatchDownloadMode);
        QVERIFY(Main().DownloadAllBtn->isVisibleTo(&Main()) && Main().PasteBtn->isEnabled());
        QVERIFY(RowLooksNormal(first) && RowLooksNormal(second));
        QVERIFY(LogHas(QStringLiteral("Batch download is stopped by user."), ltWarning));
        QVERIFY(LogHas(QStringLiteral("  Successful downloads 0."), ltInfo));
        // One and not two: only the first row was running, and the second never started, so it
        // stays idle and uncounted.
        QVERIFY(LogHas(QStringLiteral("  Stopped downloads 1."), ltInfo));
        QVERIFY(Main().LastNotice().isEmpty()); // the user's own stop is not announced
        QTRY_COMPARE_WITH_TIMEOUT(first->StateText(), QStringLiteral("Stopped by user"), 15000);
        QCOMPARE(first->StateImg(), siFailed);
        QCOMPARE(first->ProgressPosition(), 0);
        QCOMPARE(second->Item()->State(), tdsIdle);
    }

    void deletingTheMiddleRowRenumbers()
    {
        QVERIFY(Paste(QStringLiteral("Alpha")));
        QVERIFY(Paste(QStringLiteral("Beta")));
        QVERIFY(Paste(QStringLiteral("Gamma")));
        TRowPtr middle = Rows().at(1);
        // Fetched before the deletion to follow the same row from index 2 to index 1.
        TRowPtr last = Rows().at(2);

        TBoxAnswerer answer(QMessageBox::No);
        middle->DeleteBtn->click();
        QCOMPARE(answer.Seen, QStringList{QStringLiteral("Confirm|Are you sure you want to delete this?")});
        // Answering No keeps all three rows, so the second click acts on an unchanged list.
        QCOMPARE(Rows().size(), 3);

        answer.SetAnswer(QMessageBox::Yes);
        middle->DeleteBtn->click();
        QCOMPARE(Rows().size(), 2);
        QCOMPARE(Core().Rows.Count(), 2);
        // The window's rows and Core().Rows must agree after the deletion: the item that was at
        // index 2 is now at index 1 in both.
        QCOMPARE(Rows().at(1)->Item(), last->Item());
        QCOMPARE(Core().Rows.IndexOf(last->Item()), 1);
        QCOMPARE(Core().Rows.At(1).get(), last->Item());
        QCOMPARE(Core().Rows.At(1)->Video()->Title, QStringLiteral("Gamma"));
        // The row now at index 1 sits one RowHeight from the top. The layout may catch up later,
        // so the position is polled.
        QTRY_COMPARE(last->y(), TVideoRowDelegate::RowHeight);
        QCOMPARE(Rows().at(0)->Title(), QStringLiteral("[00:01:05] Alpha"));
    }

    void clearListRemovesEveryRow()
    {
        QVERIFY(Paste(QStringLiteral("One")));
        QVERIFY(Paste(QStringLiteral("Two")));
        QCOMPARE(Action("ClearListAction")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
        TBoxAnswerer yes(QMessageBox::Yes);
        Action("ClearListAction")->trigger();
        // One question covers the whole list, however many rows it holds.
        QCOMPARE(yes.Seen.size(), 1);
        QCOMPARE(Rows().size(), 0);
        QVERIFY(Core().Rows.IsEmpty());
        QVERIFY(Core().Rows.IsEmpty());
    }

    void abortDuringAddKeepsTheWindowAlive()
    {
        // Holds back the engine's answer about the link, so the timer below fires while the add is
        // still waiting.
        SetDelays("0", "4");
        bool progressSeen = false;
        bool mainDisabled = false;
        // Set up before Paste(), which does not return until the add is over; the timer fires in
        // the event loop running inside it. The lambda only records what it sees, since a failed
        // QVERIFY there would leave just the lambda and not the test.
        QTimer::singleShot(400, this, [&] {
            progressSeen = W->Progress->isVisible() && W->Progress->Text() == QStringLiteral("Adding video from clipboard...");
            mainDisabled = !Main().isEnabled();
            // Comes last, because aborting hides the progress window and enables the main window
            // again, which would spoil the two values above.
            W->Progress->AbortBtn->click();
        });
        // An aborted add must leave no row, so Paste() returns null here.
        QVERIFY(!Paste());
        QVERIFY(progressSeen);
        QVERIFY(mainDisabled);
        QVERIFY(Core().AbortCurrentProgress);
        QVERIFY(!W->Progress->isVisible());
        QVERIFY(Main().isEnabled());
        QVERIFY(LogHas(QStringLiteral("Unable to extract formats. ") + kLink, ltError));
        QVERIFY(W->Log->isVisible());
    }

    void droppedLinkIsAddedAfterTheMenuChoice()
    {
        // The link arrives by drop and not through Paste(), so the engine's answer has to be
        // written here.
        WriteText(FEngineDir.filePath(QStringLiteral("info.json")), InfoJson(QStringLiteral("Dropped")));
        const QPoint where = Main().VideoList->mapToGlobal(QPoint(20, 20));
        Main().LinkDropped(kLink, where);
        QTRY_VERIFY(Main().DropMenu->isVisible());
        Main().DropMenu->hide(); // dismissed: nothing happens
        // An added row would appear only after a delay, so the empty list means something only
        // after this pause.
        QTest::qWait(700);
        QCOMPARE(Rows().size(), 0);
        QVERIFY(!Main().DragAndDropDelayTimer->isActive());

        Main().LinkDropped(kLink, where);
        Main().DropMenu->actions().at(0)->trigger(); // "As Single Video"
        // The choice does not add the link at once but starts this timer. The row is therefore
        // polled for, and the timer must have stopped by then.
        QVERIFY(Main().DragAndDropDelayTimer->isActive());
        QTRY_COMPARE(Rows().size(), 1);
        QCOMPARE(Rows().first()->Title(), QStringLiteral("[00:01:05] Dropped"));
        QVERIFY(!Main().DragAndDropDelayTimer->isActive());
    }

    void shortcutsOfTheLinksMenu()
    {
        QCOMPARE(Action("PasteLinkAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(Action("PastePlaylistAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
        QStringList items;
        // Turns the menu into plain strings, with "-" for a separator and the & shortcut marks
        // removed, so one comparison covers texts, order and grouping.
        for (QAction *a : Main().LinksMenu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(QLatin1Char('&')));
        QCOMPARE(items, (QStringList{QStringLiteral("Paste Link"), QStringLiteral("Paste Playlist"),
                                     QStringLiteral("Subscribe to Pasted Playlist"), QStringLiteral("Add"),
                                     QStringLiteral("-"), QStringLiteral("Import from text"), QStringLiteral("Export to text"),
                                     QStringLiteral("-"), QStringLiteral("Import"), QStringLiteral("Export"),
                                     QStringLiteral("-"), QStringLiteral("Exit")}));
        Main().UpdateActiveDownloadsStatus();
        QCOMPARE(Main().StatusPanel1(), QStringLiteral("0 active download(s), Speed: 0 B/s        "));
        QVERIFY(Main().StatusPanel0().startsWith(QStringLiteral("Morvane Video Downloader 1.1.3.")));
    }
};

MVD_GUI_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
