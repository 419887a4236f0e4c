// The window's side of the download history and subscriptions: rows downloaded before,
// "Download All" passing them over, the History and Subscriptions windows.
// With MVD_SCREENSHOT_DIR set, both windows are saved there in both looks.
#include "gui/window/AppWindows.h"
#include "GuiTestUtil.h"
#include "gui/history/HistoryForm.h"
#include "gui/window/MainForm.h"
#include "RowProbe.h"
#include "gui/widgets/Skin.h"
#include "gui/subscriptions/SubscriptionsForm.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/history/HistoryStore.h"
#include "core/collections/SubscriptionStore.h"
#include "core/settings/SettingsManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace guitest;

namespace {

// A video of a site with its own extractor name and id.
QByteArray SiteInfo(const QString &id, const QString &title)
{
    // The extractor key equals the one Record() stores, so a recorded id and a pasted one can
    // match. Id and title go into the JSON as they are and must contain no quotes or backslashes.
    return QStringLiteral("{\"id\":\"%1\",\"extractor_key\":\"Example\",\"fulltitle\":\"%2\",\"duration\":65,"
                          "\"formats\":[{\"format_id\":\"18\",\"ext\":\"mp4\"}]}")
        .arg(id, title)
        .toUtf8();
}

} // namespace

class TestHistoryWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir FEngineDir;
    QString FEngine;
    std::unique_ptr<TAppWindows> W;

    // These helpers go through W, so they are valid between init() and cleanup() and not outside.
    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }
    QList<TRowPtr> Rows() { return RowsOf(Main()); }
    QAction *Action(const char *name) { return Main().findChild<QAction *>(QLatin1String(name)); }

    // Adds one row the way a user does, through the clipboard and the paste action. The video's
    // data is written first and the core must be idle again before returning, because the next
    // call overwrites the same file. Returns null unless exactly one row was added, so callers
    // check the result.
    TRowPtr Paste(const QString &id, const QString &title)
    {
        WriteText(FEngineDir.filePath(QStringLiteral("info.json")), SiteInfo(id, title));
        const int before = Rows().size();
        QGuiApplication::clipboard()->setText(QStringLiteral("https://video.example/watch/") + id);
        Action("PasteLinkAction")->trigger();
        guitest::WaitIdle(Core());
        return Rows().size() == before + 1 ? Rows().last() : nullptr;
    }

    // Puts a finished download into the history without running one. Its link has /old/ where
    // Paste() uses /watch/, so a row is recognized by extractor and id and not by its address. A
    // failing QVERIFY2 leaves this helper only; the calling test goes on, already marked as
    // failed.
    void Record(const QString &id, const QString &title, qint64 time)
    {
        THistoryEntry e;
        e.Extractor = QStringLiteral("Example");
        e.VideoId = id;
        e.Title = title;
        e.Link = QStringLiteral("https://video.example/old/") + id;
        e.FilePath = QStringLiteral("/home/user/Videos/") + title + QStringLiteral(".mp4");
        e.Format = QStringLiteral("720p MP4");
        e.Size = 12345678;
        e.Time = QDateTime::fromSecsSinceEpoch(time);
        QString error;
        QVERIFY2(Core().History->Record(e, error), qPrintable(error));
    }

    void Screenshot(QWidget *window, const QString &name)
    {
        const QString dir = QString::fromLocal8Bit(qgetenv("MVD_SCREENSHOT_DIR"));
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // Takes the same open window in both looks, with a short run of the event loop for
        // repainting, then returns to light for the rest of the test.
        for (int skin : {0, 1}) {
            TSkin::Apply(skin);
            QTest::qWait(50);
            window->grab().save(QDir(dir).filePath(name + (skin ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
        }
        TSkin::Apply(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuietOffscreenWarnings();
        QVERIFY(FEngineDir.isValid());
        // The "x" video is a placeholder that Paste() replaces before each link.
        FEngine = WriteFakeEngine(FEngineDir.path(), SiteInfo(QStringLiteral("x"), QStringLiteral("x")));
    }

    void init()
    {
        WriteText(FEngineDir.filePath(QStringLiteral("delay")), "0");
        WriteText(FEngineDir.filePath(QStringLiteral("infodelay")), "0");
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        QVERIFY(Core().History);
        // The history lives in the application folder and outlasts the window, so entries of an
        // earlier test would mark rows as downloaded before and upset the counts.
        for (const THistoryEntry &e : Core().History->List())
            Core().History->ForgetEntry(e.Extractor, e.VideoId);
        for (const TSubscription &s : TSubscriptionStore(*Core().History).List())
            TSubscriptionStore(*Core().History).Remove(s.Link);
        Core().YTDlpPath = FEngine;
        Core().YoutubeDlPath = FEngine;
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseYoutubeDl = false;
        s.UseOnlineCache = false;
        s.PreferedSubLang.clear();
        s.ProcessCount = 1;
        s.Overwrite = 1;
        Core().SettingsManager->Save();
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    }

    void cleanup()
    {
        // Stops what a test, perhaps a failed one, left running before the window and its core are
        // taken down.
        for (const TVideoItemPtr &item : Core().Rows)
            item->Stop();
        guitest::DropWindow(W);
    }

    void downloadAllPassesOverRowsDownloadedBefore()
    {
        // The entry must be there before the link is pasted, as the row is expected to carry the
        // mark right after.
        Record(QStringLiteral("seen1"), QStringLiteral("Old one"), 1700000000);
        TRowPtr old = Paste(QStringLiteral("seen1"), QStringLiteral("Old one"));
        TRowPtr fresh = Paste(QStringLiteral("new1"), QStringLiteral("New one"));
        QVERIFY(old && fresh);
        // The day is formatted in local time, as the expected text must be. 1700000000 is 22:13:20
        // UTC on the 14th, already the 15th two hours further east, so a fixed date would fail in
        // some time zones.
        const QString before = QStringLiteral("Downloaded before ")
                               + QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(old->StateText(), before);
        QCOMPARE(fresh->StateText(), QStringLiteral("Idle"));

        const QDir output(Core().SettingsManager->Settings().OutputFolderPath);
        // The output folder may already hold files, so the test compares against this count and
        // not against fixed numbers.
        const int filesBefore = int(output.entryList(QDir::Files).size());
        Main().DownloadAllBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(fresh->StateText(), QStringLiteral("Done"), 20000);
        QTRY_VERIFY(!Core().IsBatchDownloadMode);
        // Skipping changes the text shown but not the state: the item stays idle and can still be
        // downloaded by hand.
        QCOMPARE(old->StateText(), before + QStringLiteral(", skipped"));
        QCOMPARE(old->Item()->State(), tdsIdle);
        QCOMPARE(int(output.entryList(QDir::Files).size()), filesBefore + 1);
        bool counted = false;
        // Compares the whole message, including its two leading spaces and the count of 1.
        for (const TLogItem &item : Core().Logs())
            counted = counted || item.Msg == QLatin1String("  Skipped downloads 1.");
        QVERIFY(counted);
        // The new download is in the history now.
        QVERIFY(Core().History->Find(QStringLiteral("Example"), QStringLiteral("new1"), QString()));

        // Only every row downloaded before: the batch ends at once, nothing runs.
        Core().Rows.At(1)->DownloadedBefore = QDateTime::currentDateTime();
        TBoxAnswerer answer(QMessageBox::Ok);
        Main().DownloadAllBtn->click();
        QTRY_VERIFY(!Core().IsBatchDownloadMode);
        // Still one file more than at the start, the one from the first batch.
        QCOMPARE(int(output.entryList(QDir::Files).size()), filesBefore + 1);

        // The row's own Download button takes it again.
        old->DownloadBtn->click();
        // The mark holds back "Download All" but not the row's own button, so a second new file
        // appears.
        QTRY_COMPARE_WITH_TIMEOUT(old->StateText(), QStringLiteral("Done"), 20000);
        QCOMPARE(int(output.entryList(QDir::Files).size()), filesBefore + 2);
    }

    void historyWindowSearchesSortsAndForgets()
    {
        // The times are 100000 seconds apart, which makes the newest-first order certain: Gamma,
        // Beta, Alpha.
        Record(QStringLiteral("a1"), QStringLiteral("Alpha clip"), 1700000000);
        Record(QStringLiteral("b2"), QStringLiteral("Beta clip"), 1700100000);
        Record(QStringLiteral("c3"), QStringLiteral("Gamma song"), 1700200000);
        // This row shares its id with the second entry. It is here to show that forgetting the
        // entry also clears the mark in the main list.
        TRowPtr row = Paste(QStringLiteral("b2"), QStringLiteral("Beta clip"));
        QVERIFY(row);
        QVERIFY(row->StateText().startsWith(QStringLiteral("Downloaded before")));

        Action("HistoryAction")->trigger();
        THistoryForm *form = Main().HistoryForm();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        Screenshot(form, QStringLiteral("history"));
        QTableView *list = form->List();
        QCOMPARE(list->model()->rowCount(), 3);
        // Newest first, and a click on the title sorts by it.
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Gamma song"));
        // Column 1 holds the title; ascending order brings Alpha to the top.
        list->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Alpha clip"));

        form->SearchEdit()->setText(QStringLiteral("clip"));
        // "clip" is in Alpha and Beta but not in "Gamma song".
        QCOMPARE(list->model()->rowCount(), 2);
        // Lower case finds "Beta clip", so the search ignores case.
        form->SearchEdit()->setText(QStringLiteral("beta"));
        QCOMPARE(list->model()->rowCount(), 1);
        list->selectRow(0);
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("AddToListBtn"))->isEnabled());

        // Created before the click, since the click is what brings up the question to be answered
        // with Yes.
        TBoxAnswerer yes(QMessageBox::Yes);
        form->findChild<QPushButton *>(QStringLiteral("ForgetBtn"))->click();
        // The search for "beta" is still in place, so the list is empty now. Clearing it below
        // shows the two entries that remain.
        QCOMPARE(list->model()->rowCount(), 0);
        QVERIFY(!Core().History->Find(QStringLiteral("Example"), QStringLiteral("b2"), QString()));
        // The row in the list no longer says so.
        QCOMPARE(row->StateText(), QStringLiteral("Idle"));
        // The date behind the text must be gone too, as "Download All" goes by it.
        QVERIFY(!row->Item()->DownloadedBefore.isValid());
        form->SearchEdit()->clear();
        QCOMPARE(list->model()->rowCount(), 2);
        form->close();
    }

    void subscriptionsWindowListsAndRemoves()
    {
        // Works on the same history database as the window, so what it adds is what the window
        // must list, and it can confirm a removal independently.
        TSubscriptionStore store(*Core().History);
        QString error;
        TSubscription s;
        s.Link = QStringLiteral("https://video.example/channel/news");
        s.Format = QStringLiteral("Audio only");
        QVERIFY(store.Add(s, error));
        // The same object is reused, so the format of the first subscription is cleared before the
        // second is added.
        s.Link = QStringLiteral("https://podcast.example/feed.xml");
        s.Format.clear();
        s.Output = QStringLiteral("/home/user/Podcasts");
        QVERIFY(store.Add(s, error));

        Action("SubscriptionsAction")->trigger();
        TSubscriptionsForm *form = Main().SubscriptionsForm();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        Screenshot(form, QStringLiteral("subscriptions"));
        QTableView *list = form->List();
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Audio only"));
        // Checking needs no selection, while Remove stays disabled until a row is selected.
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("CheckBtn"))->isEnabled());
        auto *remove = form->findChild<QPushButton *>(QStringLiteral("RemoveBtn"));
        QVERIFY(!remove->isEnabled());
        list->selectRow(0);
        TBoxAnswerer yes(QMessageBox::Yes);
        remove->click();
        QCOMPARE(list->model()->rowCount(), 1);
        // Asks the store again, to see that the subscription is really removed and not merely
        // hidden from the view.
        QCOMPARE(store.List().size(), 1);
        QCOMPARE(store.List().first().Link, QStringLiteral("https://podcast.example/feed.xml"));
        // Never checked: nothing to say of its last check or its new entries yet.
        QCOMPARE(list->model()->index(0, 6).data().toString(), QStringLiteral("Never"));
        QVERIFY(list->model()->index(0, 7).data().toString().isEmpty());

        form->close();
    }
};

MVD_GUI_TEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
