// The row list's model and delegate: the model contract over inserts in blocks, removals
// (also of rows not shown yet and during a batch), batched change notifications, and the
// delegate's painted buttons raising their actions.
#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoListView.h"
#include "gui/rows/VideoRowDelegate.h"

#include "core/rows/RowList.h"
#include "core/video/VideoInfo.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {
TVideoItemPtr MakeItem(const QString &title)
{
    auto video = std::make_shared<TVideoInfo>();
    video->Title = title;
    video->Url = QStringLiteral("https://example.org/v/") + title;
    video->Duration = 65;
    TSubtitleItem none;
    none.DisplayName = QStringLiteral("No subtitles");
    video->Subtitles.append(none);
    return std::make_shared<TVideoItem>(video);
}
} // namespace

class TestVideoListModel : public QObject
{
    Q_OBJECT

    // The core's list the model follows, with a few shortcuts.
    struct TCoreList
    {
        TRowList &Items;
        TVideoListModel &Model;
        void Add(int count)
        {
            for (int i = 0; i < count; ++i)
                Items.Append(MakeItem(QStringLiteral("v%1").arg(Items.Count())));
        }
        void Remove(int index) { Items.Remove(index); }
        // Every shown row is the list's row at the same place, and the rest wait in order.
        bool Consistent() const
        {
            for (int row = 0; row < Model.rowCount(); ++row)
                if (Model.ItemAt(row) != Items.At(row).get() || Model.RowOf(Items.At(row).get()) != row)
                    return false;
            return Model.rowCount() + Model.PendingInserts() == Items.Count();
        }
    };

private Q_SLOTS:
    void importArrivesInBlocksThatYield()
    {
        TRowList rows;
        TVideoListModel model(rows);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        TCoreList core{rows, model};
        const int count = 2 * TVideoListModel::InsertBlock + 17;
        core.Add(count);
        // Nothing enters while the adding code runs; blocks follow as events are handled.
        QCOMPARE(model.rowCount(), 0);
        QTRY_COMPARE(model.rowCount(), count);
        QCOMPARE(inserted.size(), 3);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), TVideoListModel::InsertBlock - 1);
        QVERIFY(core.Consistent());
        QCOMPARE(model.data(model.index(1), TVideoListModel::TitleRole).toString(), QStringLiteral("[00:01:05] v1"));
        QCOMPARE(model.data(model.index(1), TVideoListModel::StateTextRole).toString(), QStringLiteral("Idle"));
        QCOMPARE(model.data(model.index(1), TVideoListModel::SubtitleTextRole).toString(),
                 QStringLiteral("No subtitles"));
    }

    void subtitlesOnlyInFormsNothingConverts()
    {
        // The site's subtitles all come as SRV3 or ISMT: the row says none is usable rather
        // than the plain "No subtitles" of a video without any.
        TRowList rows;
        TVideoListModel model(rows);
        TVideoItemPtr unusable = MakeItem(QStringLiteral("srv3"));
        unusable->Video()->SubtitleNote =
            QStringLiteral("Subtitles in English (SRV3) come in a form that cannot be converted; they are not offered.");
        TVideoItemPtr some = MakeItem(QStringLiteral("some"));
        some->Video()->SubtitleNote = unusable->Video()->SubtitleNote;
        some->Subtitles.append(TSubtitleItem{QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("vtt")});
        rows.Append(unusable);
        rows.Append(some);
        rows.Append(MakeItem(QStringLiteral("none")));
        model.FlushInserts();
        QCOMPARE(model.data(model.index(0), TVideoListModel::SubtitleTextRole).toString(),
                 QStringLiteral("No usable subtitles"));
        QCOMPARE(model.data(model.index(1), TVideoListModel::SubtitleTextRole).toString(), QStringLiteral("No subtitles"));
        QCOMPARE(model.data(model.index(2), TVideoListModel::SubtitleTextRole).toString(), QStringLiteral("No subtitles"));
    }

    void removingShownAndWaitingRows()
    {
        TRowList rows;
        TVideoListModel model(rows);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        TCoreList core{rows, model};
        core.Add(TVideoListModel::InsertBlock + 100);
        QTRY_VERIFY(model.rowCount() >= TVideoListModel::InsertBlock);
        model.FlushInserts();
        core.Add(50); // these wait for the next block
        QCOMPARE(model.PendingInserts(), 50);
        core.Remove(10);                       // a shown row
        core.Remove(core.Items.Count() - 5);   // a waiting one
        core.Remove(model.rowCount() - 1);     // the last shown row
        QCOMPARE(model.PendingInserts(), 49);
        QVERIFY(core.Consistent());
        model.FlushInserts();
        QCOMPARE(model.rowCount(), core.Items.Count());
        QVERIFY(core.Consistent());
        // Everything goes, from the last row up, as "Clear List" does.
        while (!core.Items.IsEmpty())
            core.Remove(core.Items.Count() - 1);
        QCOMPARE(model.rowCount(), 0);
    }

    // Rows placed anywhere in the list, several at once, and a list that had rows first:
    // row i of the model is always the list's row i, the rest wait in the list's order.
    void rowsInsertedAndRemovedAnywhere()
    {
        TRowList rows;
        for (const char *t : {"a", "b", "c"})
            rows.Append(MakeItem(QString::fromLatin1(t)));
        TVideoListModel model(rows);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList told;
        model.RowAdded = [&](TVideoRowState &row) {
            told << row.Item()->Video()->Title;
            row.PicturePath = QStringLiteral("/pictures/") + row.Item()->Video()->Title;
        };
        TCoreList core{rows, model};
        QCOMPARE(model.PendingInserts(), 3);
        model.FlushInserts();
        const auto titles = [&] {
            QStringList t;
            for (int row = 0; row < model.rowCount(); ++row)
                t << model.ItemAt(row)->Video()->Title;
            return t.join(QLatin1Char(' '));
        };

        // Among the shown rows a row enters at once; behind them it waits for its block.
        rows.Insert(1, MakeItem(QStringLiteral("x")));
        QCOMPARE(titles(), QStringLiteral("a x b c"));
        rows.Append(MakeItem(QStringLiteral("d")));
        rows.Insert(5, QList<TVideoItemPtr>{MakeItem(QStringLiteral("y")), MakeItem(QStringLiteral("z"))});
        rows.Insert(4, MakeItem(QStringLiteral("w"))); // right after the shown rows
        QCOMPARE(told, (QStringList{"x", "d", "y", "z", "w"}));
        QCOMPARE(model.PendingInserts(), 4);
        QVERIFY(core.Consistent());
        QCOMPARE(model.StateOf(rows.At(5).get())->PicturePath, QStringLiteral("/pictures/d"));

        // A removal across shown and waiting rows.
        rows.Remove(3, 3); // c, w, d
        QCOMPARE(titles(), QStringLiteral("a x b"));
        QCOMPARE(model.PendingInserts(), 2);
        QVERIFY(core.Consistent());
        model.FlushInserts();
        QCOMPARE(titles(), QStringLiteral("a x b y z"));

        // A row the core changes is repainted at the next refresh, at its place now.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        rows.Remove(0);
        Q_EMIT rows.At(3)->Changed();
        model.FlushChanges();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 3);
        rows.Clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(core.Consistent());
    }

    void removingDuringABatchKeepsTheOthersWaiting()
    {
        TRowList rows;
        TVideoListModel model(rows);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        TCoreList core{rows, model};
        core.Add(5);
        model.FlushInserts();
        // What the batch does to the rows it queues.
        for (const TVideoItemPtr &item : core.Items) {
            item->View()->QueuedState();
            item->View()->UpdateState(QStringLiteral("Waiting"));
        }
        core.Items.At(0)->View()->DownloadingState();
        core.Remove(2);
        model.FlushChanges();
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(core.Consistent());
        QCOMPARE(model.data(model.index(0), TVideoListModel::LookRole).toInt(), int(TRowLook::Downloading));
        QVERIFY(!model.data(model.index(0), TVideoListModel::ChoicesEnabledRole).toBool());
        for (int row = 1; row < 4; ++row) {
            QCOMPARE(model.data(model.index(row), TVideoListModel::StateTextRole).toString(), QStringLiteral("Waiting"));
            QCOMPARE(model.data(model.index(row), TVideoListModel::LookRole).toInt(), int(TRowLook::Queued));
            QVERIFY(model.data(model.index(row), TVideoListModel::ChoicesEnabledRole).toBool());
        }
        // The end of the batch puts every row back.
        for (const TVideoItemPtr &item : core.Items)
            item->View()->NormalState();
        QCOMPARE(model.data(model.index(3), TVideoListModel::LookRole).toInt(), int(TRowLook::Normal));
    }

    void progressIsRepaintedInBatches()
    {
        TRowList rows;
        TVideoListModel model(rows);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        TCoreList core{rows, model};
        core.Add(1000);
        model.FlushInserts();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Every row reports many times: one notification for the whole list.
        for (int step = 1; step <= 20; ++step)
            for (const TVideoItemPtr &item : core.Items)
                item->View()->UpdateProgress(step, 20);
        QCOMPARE(changed.size(), 0);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 999);
        QCOMPARE(model.data(model.index(999), TVideoListModel::ProgressRole).toInt(), 20);

        // A few rows: one notification each, however often they report.
        changed.clear();
        for (int step = 0; step < 10; ++step)
            for (int row : {3, 500, 998})
                core.Items.At(row)->View()->UpdateStateDetail(QStringLiteral("Downloading %1%").arg(step),
                                                                       QStringLiteral("engine line"));
        model.FlushChanges();
        QCOMPARE(changed.size(), 3);
        QCOMPARE(model.data(model.index(500), TVideoListModel::StateTipRole).toString(),
                 QStringLiteral("Downloading 9%\nengine line"));
        // A removed row is not reported later.
        changed.clear();
        core.Items.At(7)->View()->UpdateProgress(1, 2);
        core.Remove(7);
        model.FlushChanges();
        QCOMPARE(changed.size(), 0);
        // A zero scale keeps an empty bar, not a busy one.
        core.Items.At(0)->View()->UpdateProgress(5, 0);
        QCOMPARE(model.data(model.index(0), TVideoListModel::ProgressMaxRole).toInt(), 1);
    }

    void clickOnEachPaintedButton_data()
    {
        QTest::addColumn<int>("look");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("raised");
        using D = TVideoRowDelegate;
        const int normal = int(TRowLook::Normal), running = int(TRowLook::Downloading), queued = int(TRowLook::Queued);
        QTest::newRow("format") << normal << int(D::FormatButton) << int(D::FormatButton);
        QTest::newRow("subtitle") << normal << int(D::SubtitleButton) << int(D::SubtitleButton);
        QTest::newRow("conversion") << normal << int(D::EncodingButton) << int(D::EncodingButton);
        QTest::newRow("download") << normal << int(D::DownloadButton) << int(D::DownloadButton);
        QTest::newRow("remove") << normal << int(D::DeleteButton) << int(D::DeleteButton);
        // Stop takes Download's place while the row runs; the choices take no input then.
        QTest::newRow("stop") << running << int(D::StopButton) << int(D::StopButton);
        QTest::newRow("format while running") << running << int(D::FormatButton) << int(D::NoButton);
        // Pause takes Remove's place while the row runs: a running row cannot be removed.
        QTest::newRow("remove while running") << running << int(D::DeleteButton) << int(D::PauseButton);
        QTest::newRow("pause while running") << running << int(D::PauseButton) << int(D::PauseButton);
        // A waiting row shows neither Download nor Stop but can still be removed.
        QTest::newRow("download while waiting") << queued << int(D::DownloadButton) << int(D::NoButton);
        QTest::newRow("remove while waiting") << queued << int(D::DeleteButton) << int(D::DeleteButton);
    }

    void clickOnEachPaintedButton()
    {
        QFETCH(int, look);
        QFETCH(int, button);
        QFETCH(int, raised);
        TRowList rows;
        TVideoListModel model(rows);
        TVideoListView view;
        auto *delegate = new TVideoRowDelegate(model, QString(), &view);
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.resize(800, 300);
        TCoreList core{rows, model};
        core.Add(3);
        model.FlushInserts();
        IVideoRowView *row = core.Items.At(1)->View();
        if (look == int(TRowLook::Downloading))
            row->DownloadingState();
        else if (look == int(TRowLook::Queued))
            row->QueuedState();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QSignalSpy clicked(delegate, &TVideoRowDelegate::ButtonClicked);
        const QModelIndex index = model.index(1);
        const QRect where = TVideoRowDelegate::ButtonRect(view.visualRect(index), TVideoRowDelegate::TButton(button));
        QVERIFY(view.viewport()->rect().contains(where));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, where.center());
        if (raised == TVideoRowDelegate::NoButton) {
            QCOMPARE(clicked.size(), 0);
            return;
        }
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).value<QModelIndex>(), index);
        QCOMPARE(clicked.at(0).at(1).value<TVideoRowDelegate::TButton>(), TVideoRowDelegate::TButton(raised));
        // A button press does not select the row; a click beside the buttons does.
        QVERIFY(!view.selectionModel()->isSelected(index));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          view.visualRect(index).topLeft() + QPoint(TVideoRowDelegate::PictureWidth / 2, 10));
        QVERIFY(view.selectionModel()->isSelected(index));
    }

    void pressAndReleaseOnDifferentButtonsIsNoClick()
    {
        TRowList rows;
        TVideoListModel model(rows);
        TVideoListView view;
        auto *delegate = new TVideoRowDelegate(model, QString(), &view);
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.resize(800, 300);
        TCoreList core{rows, model};
        core.Add(1);
        model.FlushInserts();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy clicked(delegate, &TVideoRowDelegate::ButtonClicked);
        const QRect row = view.visualRect(model.index(0));
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          TVideoRowDelegate::ButtonRect(row, TVideoRowDelegate::DeleteButton).center());
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                            TVideoRowDelegate::ButtonRect(row, TVideoRowDelegate::FormatButton).center());
        QCOMPARE(clicked.size(), 0);
    }

    void selectedRowsAndTheDeleteKey()
    {
        TRowList rows;
        TVideoListModel model(rows);
        TVideoListView view;
        view.setItemDelegate(new TVideoRowDelegate(model, QString(), &view));
        view.setModel(&model);
        view.resize(800, 400);
        TCoreList core{rows, model};
        core.Add(4);
        model.FlushInserts();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy deleted(&view, &TVideoListView::DeleteRequested);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          view.visualRect(model.index(0)).topLeft() + QPoint(10, 10));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view.visualRect(model.index(2)).topLeft() + QPoint(10, 10));
        QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(view.SelectedRows(), (QList<int>{0, 2, 3}));
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(deleted.size(), 1);
    }
};

// The test class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestVideoListModel)
#include "test_video_list_model.moc"
