// The Subscriptions window with the real engine against a feed served from 127.0.0.1: a
// subscription edited in the window (title, folder, filter), checked in this program with
// its downloads as rows of the main list and in the history, checked again with nothing
// new; the daily timer switched on and off; Subscribe from the paste road, the picker and
// a drop. With MVD_SCREENSHOT_DIR set, the window and the editor are saved in both looks.
#include "GuiTestUtil.h"
#include "HistoryReset.h"
#include "RowProbe.h"
#include "SiteFixture.h"
#include "TestEnv.h"
#include "core/adding/VideoAdder.h"
#include "core/app/AppCore.h"
#include "core/collections/SubscriptionStore.h"
#include "core/collections/SyncTimer.h"
#include "core/history/HistoryStore.h"
#include "core/operations/AppOperations.h"
#include "core/settings/SettingsManager.h"
#include "gui/dialogs/PlaylistPicker.h"
#include "gui/history/HistoryForm.h"
#include "gui/subscriptions/SubscriptionEditForm.h"
#include "gui/subscriptions/SubscriptionsForm.h"
#include "gui/widgets/Skin.h"
#include "gui/window/AppWindows.h"
#include "gui/window/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace guitest;

namespace {

// Processes other than this one whose command line holds the text.
int ProcessesWith(const QString &text)
{
    const QByteArray wanted = text.toUtf8();
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        if (pid.toLongLong(&number) == QCoreApplication::applicationPid() || !number)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().replace('\0', ' ').contains(wanted))
            ++count;
    }
    return count;
}

} // namespace

class TestSubscriptionsWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<mvdtest::SiteFixture> FSite;
    std::unique_ptr<TAppWindows> W;
    QTemporaryDir FOut;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }
    QAction *Action(const char *name) { return Main().findChild<QAction *>(QLatin1String(name)); }

    void Screenshot(QWidget *window, const QString &name)
    {
        const QString dir = qEnvironmentVariable("MVD_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        for (int skin : {0, 1}) {
            TSkin::Apply(skin);
            QTest::qWait(50);
            window->grab().save(
                QDir(dir).filePath(name + (skin ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
        }
        TSkin::Apply(0);
    }

    QStringList FilesIn(const QString &folder)
    {
        QStringList names;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names.append(QFileInfo(it.next()).fileName());
        names.sort();
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuietOffscreenWarnings();
        if (!QFile::exists(mvdtest::AppDir() + QStringLiteral("/Tools/yt-dlp")))
            QSKIP("yt-dlp is not installed");
        // The timer's units only, never the session's own systemd.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QDir::tempPath() + QStringLiteral("/no-such-runtime-dir")));
        QVERIFY(FOut.isValid());
        FSite = std::make_unique<mvdtest::SiteFixture>();
        if (!FSite->IsReady())
            QSKIP(qPrintable(FSite->ErrorMsg()));
        FSite->ServeFeed(QStringLiteral("/window-feed.xml"),
                         {QStringLiteral("first.mp4"), QStringLiteral("second.mp4"), QStringLiteral("third.mp3")},
                         QStringLiteral("win"));
    }

    void init()
    {
        mvdtest::ForgetDownloadHistory();
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        QVERIFY(Core().History);
        for (const TSubscription &s : TSubscriptionStore(*Core().History).List())
            TSubscriptionStore(*Core().History).Remove(s.Link);
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseOnlineCache = false;
        s.UseYoutubeDl = false;
        s.OutputFolderPath = FOut.path();
        s.Overwrite = 1;
        s.ProcessCount = 2;
        s.Services = guitest::NoWebServices();
        Core().SettingsManager->Save();
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    }

    void cleanup()
    {
        if (W) {
            QFile::remove(Main().SessionFile());
            for (const TVideoItemPtr &item : Core().Rows)
                item->Stop();
        }
        W.reset();
    }

    // The window edits a subscription and checks it in this program: what passes its
    // filter is downloaded into its folder, shows as rows and in the history; the next
    // check finds nothing new.
    void windowEditsAndChecks()
    {
        const QString feed = FSite->Url(QStringLiteral("/window-feed.xml"));
        QString error;
        TSubscription sub;
        sub.Link = feed;
        QVERIFY2(TSubscriptionStore(*Core().History).Add(sub, error), qPrintable(error));
        QTemporaryDir own;
        QVERIFY(own.isValid());

        Action("SubscriptionsAction")->trigger();
        TSubscriptionsForm *form = Main().SubscriptionsForm();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTableView *list = form->List();
        QCOMPARE(list->model()->rowCount(), 1);
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("EditBtn"))->isEnabled());
        list->selectRow(0);
        TSubscriptionEditForm *editor = form->EditSelected();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        editor->findChild<QLineEdit *>(QStringLiteral("TitleEdit"))->setText(QStringLiteral("My feed"));
        editor->findChild<QLineEdit *>(QStringLiteral("FolderEdit"))->setText(own.path());
        // A length that is no length is refused in the dialog, in its own words.
        auto *minLength = editor->findChild<QLineEdit *>(QStringLiteral("MinLengthEdit"));
        minLength->setText(QStringLiteral("two minutes"));
        editor->accept();
        QVERIFY(editor->isVisible());
        auto *problem = editor->findChild<QLabel *>(QStringLiteral("ErrorLabel"));
        QVERIFY2(problem->isVisible() && problem->text().startsWith(QStringLiteral("The shortest length needs")),
                 qPrintable(problem->text()));
        minLength->clear();
        editor->findChild<QLineEdit *>(QStringLiteral("WordsEdit"))->setText(QStringLiteral("-second"));
        editor->findChild<QSpinBox *>(QStringLiteral("KeepCountSpin"))->setValue(5);
        Screenshot(editor, QStringLiteral("subscription-editor"));
        editor->accept();
        QTRY_VERIFY(!editor->isVisible());
        const TSubscription saved = TSubscriptionStore(*Core().History).List().value(0);
        QCOMPARE(saved.Title, QStringLiteral("My feed"));
        QCOMPARE(saved.Output, own.path());
        QCOMPARE(saved.Filter.Words, QStringList{QStringLiteral("-second")});
        QCOMPARE(saved.Filter.KeepCount, 5);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("My feed"));
        QCOMPARE(list->model()->index(0, 5).data().toString(), QStringLiteral("\"-second\", keep 5"));

        // A row of the user's own waits for its own "Download All".
        auto mine = std::make_shared<TVideoInfo>();
        mine->Title = QStringLiteral("Mine");
        mine->Url = FSite->Url(QStringLiteral("/clip.mp4"));
        Main().Adder().ChooseDefaults(*mine);
        TVideoItem *users = Main().Adder().CreateVideoRow(mine);
        QVERIFY(users);
        const auto stateOfUsers = [this, users] {
            for (const TRowPtr &row : RowsOf(Main()))
                if (row->Item() == users)
                    return row->StateText();
            return QStringLiteral("(gone)");
        };
        const QString usersState = stateOfUsers();

        auto *check = form->findChild<QPushButton *>(QStringLiteral("CheckBtn"));
        QCOMPARE(check->text(), QStringLiteral("Check now"));
        check->click();
        // The window goes on while the check runs, and its button stops it.
        QVERIFY(form->IsChecking());
        QCOMPARE(check->text(), QStringLiteral("Stop check"));
        QTRY_VERIFY_WITH_TIMEOUT(!form->IsChecking(), 120000);
        const QString output = form->OutputText();
        QVERIFY2(output.contains(QStringLiteral("2 new entries in ") + feed), qPrintable(output));
        QVERIFY2(output.endsWith(QStringLiteral("Check finished.")), qPrintable(output));
        // The entries that passed are rows of the main list, downloaded into the folder.
        QStringList titles;
        for (const TRowPtr &row : RowsOf(Main()))
            if (row->Item() != users)
                titles.append(row->Item()->Video()->Title);
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("First episode"), QStringLiteral("Third episode")}));
        for (const TRowPtr &row : RowsOf(Main()))
            if (row->Item() != users)
                QVERIFY2(row->Item()->IsDone(), qPrintable(row->StateText()));
        QVERIFY(!users->IsDone() && users->State() == tdsIdle && !users->DownloadProcess());
        QCOMPARE(stateOfUsers(), usersState);
        const QStringList files = FilesIn(own.path());
        QCOMPARE(files.size(), 2);
        QVERIFY2(files.filter(QStringLiteral("Second")).isEmpty(), qPrintable(files.join(QLatin1Char(','))));
        QCOMPARE(Core().History->List().size(), 2);
        // The window tells what the check found.
        QVERIFY(!list->model()->index(0, 6).data().toString().isEmpty());
        QVERIFY(list->model()->index(0, 6).data().toString() != QStringLiteral("Never"));
        QCOMPARE(list->model()->index(0, 7).data().toString(), QStringLiteral("2"));
        Screenshot(form, QStringLiteral("subscriptions-checked"));
        // The history window shows what the check downloaded.
        Action("HistoryAction")->trigger();
        QTRY_COMPARE(Main().HistoryForm()->List()->model()->rowCount(), 2);
        Main().HistoryForm()->close();

        // Nothing new: the left-out entry is not offered again either.
        check->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->IsChecking(), 60000);
        QVERIFY2(form->OutputText().contains(QStringLiteral("No new entries in ") + feed),
                 qPrintable(form->OutputText()));
        QCOMPARE(list->model()->index(0, 7).data().toString(), QStringLiteral("0"));
        QCOMPARE(FilesIn(own.path()).size(), 2);
        form->close();
    }

    // "Stop check" ends a check whose download never ends: the window's check is over, its
    // engine gone, nothing downloaded.
    void stopCheckEndsItsDownloads()
    {
        mvdtest::HttpResponse endless;
        endless.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("video/mp4")));
        endless.Body = QByteArray(64 * 1024, 'x');
        endless.Endless = true;
        FSite->Server().SetRoute(QStringLiteral("/endless.mp4"), endless);
        FSite->ServeFeed(QStringLiteral("/endless-feed.xml"), {QStringLiteral("endless.mp4")},
                         QStringLiteral("endless"));
        TSubscription sub;
        sub.Link = FSite->Url(QStringLiteral("/endless-feed.xml"));
        QString error;
        QVERIFY(TSubscriptionStore(*Core().History).Add(sub, error));
        Action("SubscriptionsAction")->trigger();
        TSubscriptionsForm *form = Main().SubscriptionsForm();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->CheckSubscriptions();
        // The download runs: its row is downloading.
        QTRY_VERIFY_WITH_TIMEOUT(!Core().Rows.IsEmpty() && Core().Rows.At(0)->State() == tdsDownloading, 60000);
        auto *check = form->findChild<QPushButton *>(QStringLiteral("CheckBtn"));
        QCOMPARE(check->text(), QStringLiteral("Stop check"));
        check->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->IsChecking(), 20000);
        QVERIFY2(form->OutputText().endsWith(QStringLiteral("Check finished with problems (see above).")),
                 qPrintable(form->OutputText()));
        QVERIFY(Core().Rows.At(0)->State() != tdsDownloading);
        QTRY_COMPARE_WITH_TIMEOUT(ProcessesWith(FSite->Url(QStringLiteral("/endless.mp4"))), 0, 10000);
        QVERIFY(!Core().Rows.At(0)->IsDone());
        QVERIFY(!Core().IsBatchDownloadMode);
        QCOMPARE(Core().History->List().size(), 0);
        form->close();
    }

    // The daily check is switched on and off in the window; the list says when it comes.
    // A check shows the feed's title and picture, also when its filter leaves out all.
    void dailyTimerFromTheWindow()
    {
        TSubscription sub;
        sub.Link = FSite->Url(QStringLiteral("/media-feed.xml"));
        sub.Filter.Words = QStringList{QStringLiteral("-episode")};
        QString error;
        QVERIFY(TSubscriptionStore(*Core().History).Add(sub, error));
        const QString timer = SyncTimer::UnitFolder() + QStringLiteral("/morvane-sync.timer");
        const QString service = SyncTimer::UnitFolder() + QStringLiteral("/morvane-sync.service");
        QFile::remove(timer);
        Action("SubscriptionsAction")->trigger();
        TSubscriptionsForm *form = Main().SubscriptionsForm();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->CheckSubscriptions();
        QTRY_VERIFY_WITH_TIMEOUT(!form->IsChecking(), 60000);
        QVERIFY2(form->OutputText().contains(QStringLiteral("3 left out by its filters")),
                 qPrintable(form->OutputText()));
        QVERIFY(Core().Rows.IsEmpty());
        QCOMPARE(form->List()->model()->index(0, 0).data().toString(), QStringLiteral("Media feed"));
        QVERIFY(!form->List()->model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
        auto *daily = form->findChild<QCheckBox *>(QStringLiteral("DailyCheck"));
        QVERIFY(!daily->isChecked());
        QCOMPARE(form->List()->model()->index(0, 8).data().toString(), QStringLiteral("Not scheduled"));
        daily->click();
        QVERIFY(QFile::exists(timer) && QFile::exists(service));
        QFile unit(service);
        QVERIFY(unit.open(QIODevice::ReadOnly));
        QVERIFY2(unit.readAll().contains("/morvane\" sync"), qPrintable(service));
        QVERIFY(daily->isChecked());
        QVERIFY(form->List()->model()->index(0, 8).data().toString() != QStringLiteral("Not scheduled"));
        QVERIFY2(form->OutputText().contains(QStringLiteral("systemctl --user")), qPrintable(form->OutputText()));
        Screenshot(form, QStringLiteral("subscriptions-timer"));
        daily->click();
        QVERIFY(!QFile::exists(timer) && !QFile::exists(service));
        QCOMPARE(form->List()->model()->index(0, 8).data().toString(), QStringLiteral("Not scheduled"));
        form->close();
    }

    // Subscribe on the playlist roads: the copied link, the picker and a drop.
    void subscribeOnEveryPlaylistRoad()
    {
        const QString feed = FSite->Url(QStringLiteral("/window-feed.xml"));
        TSubscriptionStore store(*Core().History);
        // The copied link: "No" to today's entries lists the feed and passes them over.
        QGuiApplication::clipboard()->setText(feed);
        {
            TBoxAnswerer no(QMessageBox::No);
            Action("SubscribePastedAction")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(store.List().size() == 1, 60000);
            QVERIFY(WaitIdle(Core()));
            QTRY_VERIFY(no.Seen.filter(QStringLiteral("Subscribed to")).size() == 1);
        }
        QVERIFY(store.Remove(feed));

        // The picker: its box follows the playlist, the entries it listed being known.
        QTimer picker;
        picker.setInterval(50);
        connect(&picker, &QTimer::timeout, this, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TPlaylistPicker *>(w); p && p->isVisible()) {
                    p->SubscribeBox()->setChecked(true);
                    p->accept();
                }
        });
        picker.start();
        Action("PastePlaylistAction")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(store.List().size() == 1, 60000);
        picker.stop();
        QVERIFY(WaitIdle(Core()));
        QCOMPARE(store.List().first().Link, feed);
        QCOMPARE(store.List().first().Title, QStringLiteral("Local feed"));
        // What the picker listed is not new at the next check.
        Action("SubscriptionsAction")->trigger();
        TSubscriptionsForm *form = Main().SubscriptionsForm();
        const int rows = Core().Rows.Count();
        form->CheckSubscriptions();
        QTRY_VERIFY_WITH_TIMEOUT(!form->IsChecking(), 60000);
        QVERIFY2(form->OutputText().contains(QStringLiteral("No new entries in ") + feed),
                 qPrintable(form->OutputText()));
        QCOMPARE(Core().Rows.Count(), rows);
        form->close();
        QVERIFY(store.Remove(feed));

        // A dropped link: the drop menu's "Subscribe".
        auto *drop = Main().findChild<QMenu *>(QStringLiteral("DropMenu"));
        QVERIFY(drop);
        QAction *subscribe = nullptr;
        for (QAction *a : drop->actions())
            if (a->text() == QStringLiteral("Subscribe"))
                subscribe = a;
        QVERIFY(subscribe);
        Main().LinkDropped(feed, QPoint(10, 10));
        TBoxAnswerer yes(QMessageBox::Yes);
        subscribe->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(store.List().size() == 1, 30000);
        drop->hide();
    }
};

MVD_GUI_TEST_MAIN(TestSubscriptionsWindow)
#include "test_subscriptions_window.moc"
