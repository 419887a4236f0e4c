// A pasted playlist in the window: the picker chooses the entries, rows come straight
// from the listing and their formats follow.
// With MVD_SCREENSHOT_DIR set, the picker is saved there in both looks.
#include "gui/window/AppWindows.h"
#include "FakeEngine.h"
#include "GuiTestUtil.h"
#include "gui/window/MainForm.h"
#include "gui/dialogs/PlaylistPicker.h"
#include "gui/widgets/Skin.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"
#include "gui/rows/VideoListModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace guitest;

namespace {

TPlaylistEntryList Episodes(int count)
{
    TPlaylistEntryList entries;
    for (int n = 1; n <= count; ++n) {
        TPlaylistEntry e;
        e.Index = n;
        e.Link = QStringLiteral("https://cdn.example/%1.mp4").arg(n);
        e.Title = QStringLiteral("Episode %1").arg(n);
        e.Duration = n == 3 ? 0 : 60 * n;
        entries.append(e);
    }
    return entries;
}

QList<int> Indexes(const TPlaylistEntryList &entries)
{
    QList<int> indexes;
    for (const TPlaylistEntry &e : entries)
        indexes << e.Index;
    return indexes;
}

QByteArray Doc(const QString &title)
{
    return QStringLiteral("{\"title\": \"%1\", \"duration\": 5, \"formats\": [{\"format_id\": \"18\", \"ext\": \"mp4\", "
                          "\"vcodec\": \"avc1\", \"acodec\": \"mp4a\", \"height\": 360}]}\n")
        .arg(title)
        .toUtf8();
}

} // namespace

class TestPlaylistWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuietOffscreenWarnings(); }

    void pickerRangeAndFilter()
    {
        TPlaylistPicker picker;
        picker.SetEntries(Episodes(30));
        QCOMPARE(picker.Chosen().size(), 30);

        // The range field checks exactly what it names.
        QTest::keyClicks(picker.RangeEdit(), QStringLiteral("1-10, 15, 20-"));
        QList<int> expected;
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30})
            expected << n;
        QCOMPARE(Indexes(picker.Chosen()), expected);
        // A range that is none leaves the checks as they were.
        picker.RangeEdit()->clear();
        QTest::keyClicks(picker.RangeEdit(), QStringLiteral("x"));
        QCOMPARE(Indexes(picker.Chosen()), expected);
        QVERIFY(!picker.RangeEdit()->toolTip().isEmpty());

        // The filter narrows the list; "None" and "All" act on what it shows.
        QTest::keyClicks(picker.FilterEdit(), QStringLiteral("episode 2"));
        QCOMPARE(picker.ShownCount(), 11); // 2, 20..29
        picker.findChild<QPushButton *>(QStringLiteral("PickerNone"))->click();
        QCOMPARE(Indexes(picker.Chosen()), (QList<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 15, 30}));
        picker.FilterEdit()->clear();
        QCOMPARE(picker.ShownCount(), 30);
        picker.findChild<QPushButton *>(QStringLiteral("PickerNone"))->click();
        QVERIFY(picker.Chosen().isEmpty());
        QVERIFY(!picker.OkButton()->isEnabled());
        picker.RangeEdit()->clear();
        QTest::keyClicks(picker.RangeEdit(), QStringLiteral("3"));
        QCOMPARE(Indexes(picker.Chosen()), QList<int>{3});
        QVERIFY(picker.OkButton()->isEnabled());

        const QString shots = qEnvironmentVariable("MVD_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            picker.RangeEdit()->clear();
            QTest::keyClicks(picker.RangeEdit(), QStringLiteral("1-10, 15, 20-"));
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            QDir().mkpath(shots);
            for (int skin : {0, 1}) {
                TSkin::Apply(skin);
                QTest::qWait(50);
                picker.grab().save(QDir(shots).filePath(skin ? QStringLiteral("picker-dark.png") : QStringLiteral("picker-light.png")));
            }
            TSkin::Apply(0);
        }
    }

    // Ctrl+Alt+V: the picker, then rows from the listing at once; formats come later.
    void playlistRowsBeforeTheirDetails()
    {
        mvdtest::FakeEngine engine;
        QByteArray listing;
        for (int n = 1; n <= 4; ++n) {
            const QString link = QStringLiteral("https://cdn.example/%1.mp4").arg(n);
            listing += QStringLiteral("{\"url\": \"%1\", \"title\": \"Episode %2\", \"playlist_index\": %2}\n")
                           .arg(link)
                           .arg(n)
                           .toUtf8();
            // Details take their time: the rows must not wait for them.
            engine.SetRuns(link, {{.Out = Doc(QString::number(n)), .DelayMs = 1500}});
        }
        engine.SetIds(listing);

        auto windows = std::make_unique<TAppWindows>(mvdtest::AppDir());
        TMainForm &main = *windows->Main;
        QVERIFY(main.IsInitialized());
        TAppCore &core = main.Core();
        core.YTDlpPath = engine.Path();
        TSettings &s = core.SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseYoutubeDl = false;
        s.UseOnlineCache = false;
        s.ProcessCount = 2;
        s.RestoreSession = false;
        core.SettingsManager->Save();
        // The user folders are this test's own: the window starts with an empty list.
        main.RowModel().FlushInserts();
        QCOMPARE(core.Rows.Count(), 0);
        const int base = 0;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // The picker comes up first; the user takes entries 2 to 4.
        bool pickerSeen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *picker = qobject_cast<TPlaylistPicker *>(QApplication::activeModalWidget());
            if (!picker)
                return;
            pickerSeen = true;
            QTest::keyClicks(picker->RangeEdit(), QStringLiteral("2-"));
            picker->accept();
        });
        poll.start();
        QStringList shownFirst;
        QObject::connect(&main.RowModel(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row)
                shownFirst << main.RowModel().index(row).data(TVideoListModel::TitleRole).toString()
                                  + (core.Rows.At(row)->InterfaceFormats.isEmpty() && core.Rows.At(row)->Video()->DetailsPending
                                         ? QStringLiteral(" pending")
                                         : QString());
        });
        QGuiApplication::clipboard()->setText(QStringLiteral("https://cdn.example/feed.xml"));
        main.findChild<QAction *>(QStringLiteral("PastePlaylistAction"))->trigger();
        QVERIFY(guitest::WaitIdle(core));
        poll.stop();
        QVERIFY(pickerSeen);

        TVideoListModel &model = main.RowModel();
        model.FlushInserts();
        QCOMPARE(model.rowCount(), base + 3);
        // As they entered the list: title from the listing, no length, no format yet.
        QCOMPARE(shownFirst, (QStringList{QStringLiteral("[--:--] Episode 2 pending"), QStringLiteral("[--:--] Episode 3 pending"),
                                          QStringLiteral("[--:--] Episode 4 pending")}));

        // The formats arrive while the window goes on; the listing's names stay.
        QVERIFY(QTest::qWaitFor([&] {
            for (const TVideoInfoPtr &video : core.Rows.Videos().mid(base))
                if (video->DetailsPending)
                    return false;
            return true;
        }, 30000));
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!core.Rows.At(base + row)->InterfaceFormats.isEmpty());
            QCOMPARE(core.Rows.At(base + row)->Video()->Title, QStringLiteral("Episode %1").arg(row + 2));
        }
        // Entry 1 was not picked: never learned.
        for (const QStringList &links : engine.Links())
            QVERIFY(!links.contains(QStringLiteral("https://cdn.example/1.mp4")));
        // The list is not kept: quitting asks first.
        TBoxAnswerer yes(QMessageBox::Yes);
        QVERIFY(guitest::CloseWindow(main));
        QCOMPARE(yes.Seen.size(), 1);
    }
};

MVD_GUI_TEST_MAIN(TestPlaylistWindow)
#include "test_playlist_window.moc"
