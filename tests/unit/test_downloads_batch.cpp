#include "BatchQueue.h"
#include "TaskWait.h"
#include "HistoryReset.h"
#include "FakeEngines.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/operations/SettingsActions.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"
#include "core/download/DownloadProcess.h"
#include "core/download/CommandLine.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Rows for the launcher alone, in a real list: starting a row marks it downloading, or
// (for rows listed in SkipOnStart) ends it at once and hands over, as a skipped download
// does. Rows are named by an id, the number of rows made before them, which stays with
// the row when rows before it leave.
class TFakeRows : public IBatchRows
{
public:
    explicit TFakeRows(int count)
    {
        for (int i = 0; i < count; ++i)
            Add();
    }
    TRowList List;
    TBatchModeLaunchManager *Launcher = nullptr;
    QList<int> SkipOnStart;
    QList<int> Started, Stopped, Scrolled;
    int Finished = 0;

    // A new row at the end of the list; returns its id.
    int Add()
    {
        auto row = std::make_shared<TVideoItem>(nullptr);
        FIds.insert(row.get(), int(FRows.size()));
        FRows.append(row);
        List.Append(row);
        return int(FRows.size()) - 1;
    }
    TVideoItemPtr Row(int id) const { return FRows.at(id); }
    int Id(const TVideoItem &row) const { return FIds.value(&row, -1); }
    // Removes rows from the list by id (the ids of one call stand together).
    void Remove(const QList<int> &ids)
    {
        const int first = List.IndexOf(Row(ids.first()));
        List.Remove(first, int(ids.size()));
    }
    // The queue, as ids (-1 for a row gone).
    void Queue(const QList<int> &ids)
    {
        Launcher->ItemsToLaunch().clear();
        for (const int id : ids)
            Launcher->ItemsToLaunch().append(Row(id));
    }
    QList<int> Queued() const
    {
        QList<int> ids;
        for (const std::weak_ptr<TVideoItem> &entry : Launcher->ItemsToLaunch()) {
            const TVideoItemPtr row = entry.lock();
            ids << (row ? Id(*row) : -1);
        }
        return ids;
    }

    TDownloadState RowState(const TVideoItem &row) const override { return FStates.value(&row, tdsIdle); }
    void StartRow(TVideoItem &row) override
    {
        Started << Id(row);
        if (SkipOnStart.contains(Id(row))) {
            FStates[&row] = tdsSkipped;
            Launcher->LaunchNewProcess();
        } else {
            FStates[&row] = tdsDownloading;
        }
    }
    void StopRow(TVideoItem &row) override { Stopped << Id(row); }
    void ScrollToRow(const TVideoItem &row) override { Scrolled << Id(row); }
    void BatchFinished() override { ++Finished; }

    // A running row ends and hands over.
    void End(int id)
    {
        FStates[Row(id).get()] = tdsFinished;
        Launcher->LaunchNewProcess();
    }
    // Rows of the list that download, in list order.
    QList<int> Running() const
    {
        QList<int> r;
        for (const TVideoItemPtr &row : List)
            if (RowState(*row) == tdsDownloading)
                r << Id(*row);
        return r;
    }

private:
    // Every row made, by id; rows removed from the list stay here.
    QList<TVideoItemPtr> FRows;
    QHash<const TVideoItem *, int> FIds;
    QHash<const TVideoItem *, TDownloadState> FStates;
};

// Locks and unlocks are counted apart, so a test can tell a balanced pair from a missing or
// doubled call. Assigning a fresh object in init() clears everything while the address given to
// the core stays the same.
class TRecordingView : public TNullAppView
{
public:
    int Locks = 0, Unlocks = 0;
    QStringList Errors;
    QList<int> Scrolled;
    void LockUIForBatch() override { ++Locks; }
    void UnlockUIAfterBatch() override { ++Unlocks; }
    void ShowError(const QString &text) override { Errors << text; }
    void ScrollToItem(int i) override { Scrolled << i; }
};

class TRecordingRow : public IVideoRowView
{
public:
    explicit TRecordingRow(QList<int> *order, int row) : FOrder(order), FRow(row) {}
    QStringList Looks;
    QList<TStateImg> Images;
    QStringList States;
    void UpdateProgress(int, int) override {}
    void UpdateState(const QString &msg) override { States << msg; }
    void UpdateStateImg(TStateImg s) override { Images << s; }
    void NormalState() override { Looks << QStringLiteral("normal"); }
    void DownloadingState() override
    {
        Looks << QStringLiteral("downloading");
        if (!FOrder->contains(FRow))
            FOrder->append(FRow);
    }
    void QueuedState() override
    {
        Looks << QStringLiteral("queued");
        if (Queued)
            Queued();
    }
    void ShowChoices() override {}
    std::function<void()> Queued;

private:
    QList<int> *FOrder;
    // Fixed at creation; it does not follow when rows above are deleted.
    int FRow;
};

} // namespace

class TestDownloadsBatch : public QObject
{
    Q_OBJECT

    mvdtest::FakeEngines FFake;
    std::unique_ptr<QTemporaryDir> FRoot;
    std::unique_ptr<TAppCore> FCore;
    std::unique_ptr<TDownloadsController> FDownloads;
    TRecordingView FView;
    QList<int> FStartOrder;
    // Held by pointer, so a view keeps its address when the vector grows. Nothing is taken out
    // when a row is deleted, so the index is the order of AddRow() calls and not the current row
    // number: the fourth row added stays at 3 even when it is now row 2.
    std::vector<std::unique_ptr<TRecordingRow>> FRowViews;

    QString Out() const { return FRoot->filePath(QStringLiteral("out")); }
    QString Temp() const { return FRoot->filePath(QStringLiteral("temp")); }

    // The tests show two of the overwrite values at work: with 2 a row whose file exists is
    // skipped, with 1 a second download of B is saved as B_1.mp4.
    void SaveSettings(int processCount, int overwrite)
    {
        TSettings &s = FCore->SettingsManager->Settings();
        s.OutputFolderPath = Out();
        s.ProcessCount = processCount;
        s.Overwrite = overwrite;
        FCore->SettingsManager->Save();
    }

    // A row whose video asks for one engine format code.
    void AddRow(const QString &title, const QString &code, qint64 duration = 10)
    {
        auto fmt = std::make_shared<TFormat>();
        fmt->FormatCode = code;
        auto iformat = std::make_shared<TInterfaceFormat>();
        iformat->AvailableFormats()->append(fmt);
        auto video = std::make_shared<TVideoInfo>();
        video->Url = QStringLiteral("https://127.0.0.1/watch?v=") + title;
        video->Title = title;
        video->Duration = duration;
        video->InterfaceFormats << iformat;
        video->Subtitles << NoSubtitlesItem();
        auto item = std::make_shared<TVideoItem>(video);
        FRowViews.push_back(std::make_unique<TRecordingRow>(&FStartOrder, int(FRowViews.size())));
        item->SetView(FRowViews.back().get());
        item->SetHost(TDownloadsController::RowHost(*FCore));
        item->CreateDownloader();
        FCore->Rows.Append(item);
    }

    // One text for each log entry in the same order, so an index found here is also valid in
    // Logs().
    QStringList LogTexts() const
    {
        QStringList r;
        for (const TLogItem &item : FCore->Logs())
            r << item.Msg;
        return r;
    }

    // The five lines that close a batch, in log order. Tests compare them with the last five log
    // entries, so a line added here needs the same change in the number 5 they use.
    QStringList Summary(int ok, int failed, int skipped, int stopped = 0) const
    {
        return {QStringLiteral("Batch mode downloads are finished."),
                QStringLiteral("  Successful downloads %1.").arg(ok),
                QStringLiteral("  Failed downloads %1.").arg(failed),
                QStringLiteral("  Skipped downloads %1.").arg(skipped),
                QStringLiteral("  Stopped downloads %1.").arg(stopped)};
    }

private Q_SLOTS:
    // ---------------------------------------------------------------- launcher alone

    void launcherKeepsTwoRunning()
    {
        TFakeRows rows(3);
        TBatchModeLaunchManager launcher(rows, rows.List);
        rows.Launcher = &launcher;
        rows.Queue({0, 1, 2});
        launcher.SetProcessCount(2);
        launcher.SetErrorCount(7); // counters start from zero for each batch
        launcher.Launch();
        QCOMPARE(launcher.ErrorCount(), 0);
        QCOMPARE(rows.Started, (QList<int>{0, 1}));
        QCOMPARE(launcher.ActiveCount(), 2);
        rows.End(1);
        QCOMPARE(rows.Started, (QList<int>{0, 1, 2}));
        QCOMPARE(rows.Scrolled, QList<int>{2});
        rows.End(0);
        QCOMPARE(rows.Finished, 0); // row 2 still runs
        QVERIFY(!launcher.IsFinished());
        rows.End(2);
        QCOMPARE(rows.Finished, 1);
        QVERIFY(launcher.IsFinished());
        QCOMPARE(rows.Started.size(), 3);
    }

    // Qt Test runs the slot of the same name without the suffix once for each row of this table.
    // The columns give the rows that skip, the rows still running when Launch() returns, and how
    // often the batch has finished by then.
    void skippedRowHandsOverInsideLaunch_data()
    {
        QTest::addColumn<QList<int>>("skip");
        QTest::addColumn<QList<int>>("running");
        QTest::addColumn<int>("finished");
        QTest::newRow("first row skipped") << QList<int>{0} << QList<int>{1, 2} << 0;
        QTest::newRow("first two skipped") << QList<int>{0, 1} << QList<int>{2} << 0;
        QTest::newRow("all skipped") << QList<int>{0, 1, 2} << QList<int>{} << 1;
    }

    void skippedRowHandsOverInsideLaunch()
    {
        QFETCH(QList<int>, skip);
        QFETCH(QList<int>, running);
        QFETCH(int, finished);
        TFakeRows rows(3);
        rows.SkipOnStart = skip;
        TBatchModeLaunchManager launcher(rows, rows.List);
        rows.Launcher = &launcher;
        rows.Queue({0, 1, 2});
        launcher.SetProcessCount(2);
        launcher.Launch();
        // Every queued row starts exactly once and never more than two run.
        QCOMPARE(rows.Started, (QList<int>{0, 1, 2}));
        QCOMPARE(rows.Running(), running);
        QCOMPARE(rows.Finished, finished);
        for (const int r : running)
            rows.End(r);
        QCOMPARE(rows.Finished, 1);
        QCOMPARE(rows.Started.size(), 3);
    }

    // The limit is held between 1 and the number of queued rows: 5 with two rows queued becomes 2,
    // while 0 and -3 become 1, so a batch can always move on.
    void processCountLimits_data()
    {
        QTest::addColumn<int>("processCount");
        QTest::addColumn<int>("started");
        QTest::addColumn<int>("effective");
        QTest::newRow("more than queued") << 5 << 2 << 2;
        QTest::newRow("zero counts as one") << 0 << 1 << 1;
        QTest::newRow("negative counts as one") << -3 << 1 << 1;
    }

    void processCountLimits()
    {
        QFETCH(int, processCount);
        QFETCH(int, started);
        QFETCH(int, effective);
        TFakeRows rows(2);
        TBatchModeLaunchManager launcher(rows, rows.List);
        rows.Launcher = &launcher;
        rows.Queue({0, 1});
        launcher.SetProcessCount(processCount);
        launcher.Launch();
        QCOMPARE(rows.Started.size(), started);
        QCOMPARE(launcher.ProcessCount(), effective);
        rows.End(0);
        if (started == 1)
            rows.End(1);
        else
            QCOMPARE(rows.Finished, 0);
        if (started == 2)
            rows.End(1);
        QCOMPARE(rows.Finished, 1);
    }

    void emptyQueueEndsAtOnce()
    {
        TFakeRows rows(2);
        TBatchModeLaunchManager launcher(rows, rows.List);
        rows.Launcher = &launcher;
        launcher.SetProcessCount(2);
        launcher.Launch();
        QVERIFY(rows.Started.isEmpty());
        QCOMPARE(rows.Finished, 1);
        QVERIFY(launcher.IsFinished());
    }

    void rowsJoinAndLeaveARunningBatch()
    {
        TFakeRows rows(3);
        TBatchModeLaunchManager launcher(rows, rows.List);
        rows.Launcher = &launcher;
        rows.Queue({0, 1});
        launcher.SetProcessCount(1);
        launcher.Launch();
        QCOMPARE(rows.Started, QList<int>{0});
        // A row that joins while the limit is reached waits; joining twice queues it once.
        launcher.Enqueue(rows.Row(2), 1);
        launcher.Enqueue(rows.Row(2), 1);
        QCOMPARE(rows.Queued(), (QList<int>{0, 1, 2}));
        QVERIFY(launcher.IsWaiting(rows.Row(1).get()) && launcher.IsWaiting(rows.Row(2).get())
                && !launcher.IsWaiting(rows.Row(0).get()));
        QCOMPARE(launcher.WaitingCount(), 2);

        // The waiting row 1 leaves the list: row 2 moves up and keeps its turn.
        rows.Remove({1});
        QCOMPARE(rows.Queued(), (QList<int>{0, 2}));
        QCOMPARE(launcher.WaitingCount(), 1);
        rows.End(0);
        QCOMPARE(rows.Started, (QList<int>{0, 2}));
        QCOMPARE(launcher.WaitingCount(), 0);

        // The finished row 0 leaves while row 2 runs; a new row joins with room for two
        // and starts at once.
        rows.Remove({0});
        QCOMPARE(rows.Queued(), QList<int>{2});
        QCOMPARE(launcher.ActiveCount(), 1);
        const int joined = rows.Add();
        launcher.Enqueue(rows.Row(joined), 2);
        QCOMPARE(rows.Started, (QList<int>{0, 2, joined}));
        QCOMPARE(launcher.ActiveCount(), 2);
        rows.End(2);
        QCOMPARE(rows.Finished, 0);
        rows.End(joined);
        QCOMPARE(rows.Finished, 1);
        // After the end nobody joins; nor is a row that left the list ever queued.
        launcher.Enqueue(rows.Row(rows.Add()), 2);
        launcher.Enqueue(rows.Row(1), 2);
        QCOMPARE(rows.Started.size(), 3);
        QCOMPARE(rows.Queued(), (QList<int>{2, joined}));
    }

    void rowJoiningAfterTheQueueRanOutStartsNext()
    {
        // The last queued row runs and the queue is spent: a joining row is the next one.
        TFakeRows rows(2);
        TBatchModeLaunchManager launcher(rows, rows.List);
        rows.Launcher = &launcher;
        rows.Queue({0});
        launcher.SetProcessCount(1);
        launcher.Launch();
        launcher.LaunchNewProcess(); // a stray hand-over (a row that was not queued) changes nothing
        QCOMPARE(rows.Finished, 0);
        launcher.Enqueue(rows.Row(1), 1);
        QCOMPARE(rows.Started, QList<int>{0});
        rows.End(0);
        QCOMPARE(rows.Started, (QList<int>{0, 1}));
        rows.End(1);
        QCOMPARE(rows.Finished, 1);
    }

    void stopReachesEveryRow()
    {
        TFakeRows rows(3);
        TBatchModeLaunchManager launcher(rows, rows.List);
        rows.Launcher = &launcher;
        rows.Queue({1});
        launcher.Launch();
        launcher.Stop();
        QCOMPARE(rows.Stopped, (QList<int>{0, 1, 2}));
        QVERIFY(!launcher.IsFinished());
    }

    // Rows leave the list while a batch runs (removed one by one, several at once, by any
    // path of the program): every row left in the queue keeps its own turn, a row that
    // left never starts, and the batch still ends once.
    void removalsDuringABatchKeepEveryTurn_data()
    {
        QTest::addColumn<QList<int>>("endFirst");
        QTest::addColumn<QList<QList<int>>>("removals");
        QTest::addColumn<QList<int>>("started");
        QTest::newRow("a waiting row in the middle") << QList<int>{} << QList<QList<int>>{{3}}
                                                     << QList<int>{0, 1, 2, 4, 5};
        QTest::newRow("the next waiting row") << QList<int>{} << QList<QList<int>>{{2}} << QList<int>{0, 1, 3, 4, 5};
        QTest::newRow("the last row") << QList<int>{} << QList<QList<int>>{{5}} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("two together") << QList<int>{} << QList<QList<int>>{{2, 3}} << QList<int>{0, 1, 4, 5};
        QTest::newRow("one at a time, from the end") << QList<int>{} << QList<QList<int>>{{4}, {3}, {2}}
                                                     << QList<int>{0, 1, 5};
        QTest::newRow("every waiting row") << QList<int>{} << QList<QList<int>>{{2, 3, 4, 5}} << QList<int>{0, 1};
        QTest::newRow("a finished row before the waiting ones")
            << QList<int>{0} << QList<QList<int>>{{0}} << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("finished, running and waiting rows together")
            << QList<int>{1} << QList<QList<int>>{{1, 2, 3}} << QList<int>{0, 1, 2, 4, 5};
    }

    void removalsDuringABatchKeepEveryTurn()
    {
        QFETCH(QList<int>, endFirst);
        QFETCH(QList<QList<int>>, removals);
        QFETCH(QList<int>, started);
        TFakeRows rows(6);
        TBatchModeLaunchManager launcher(rows, rows.List);
        rows.Launcher = &launcher;
        rows.Queue({0, 1, 2, 3, 4, 5});
        launcher.SetProcessCount(2);
        launcher.Launch();
        QCOMPARE(rows.Started, (QList<int>{0, 1}));
        for (const int id : endFirst)
            rows.End(id);
        for (const QList<int> &ids : removals)
            rows.Remove(ids);
        // The rest end one by one, each handing over to the next in the queue.
        for (int guard = 0; !rows.Running().isEmpty() && guard < 10; ++guard) {
            QVERIFY(rows.Running().size() <= 2);
            rows.End(rows.Running().first());
        }
        QCOMPARE(rows.Started, started);
        QCOMPARE(rows.Finished, 1);
        QCOMPARE(launcher.WaitingCount(), 0);
    }

    // ---------------------------------------------------------------- with real rows

    void init()
    {
        // Qt Test calls this before each slot and each data row, the launcher tests included.
        // State that lives outside the fixture is dealt with first, then the folders, the core and
        // last the controller.
        mvdtest::ForgetDownloadHistory();
        mvdtest::FakeEngines::ResetBehaviour();
        FFake.ClearCalls();
        FView = TRecordingView();
        FStartOrder.clear();
        FRoot = std::make_unique<QTemporaryDir>();
        // The names must match Temp(), Out() and the paths set below.
        for (const char *d : {"temp", "out", "outputs", "appdata"})
            QDir(FRoot->path()).mkpath(QLatin1String(d));
        FCore = std::make_unique<TAppCore>(mvdtest::AppDir());
        FCore->SetView(&FView);
        FCore->TempFolder = Temp();
        FCore->BackendOutputFolder = FRoot->filePath(QStringLiteral("outputs/"));
        FCore->YTDlpPath = FFake.EnginePath();
        FCore->FFMpegPath = FFake.FFmpegPath();
        FCore->SettingsManager = std::make_shared<TSettingsManager>(FRoot->filePath(QStringLiteral("appdata/settings.ini")), Out());
        FCore->SettingsManager->Load();
        // The format table is read from the application's data folder, not made up here. A missing
        // file fails at this point with its path in the message, instead of as odd preparation
        // errors later.
        const QString db = mvdtest::AppDir() + QStringLiteral("/Data/data.db");
        QVERIFY2(QFile::exists(db), qPrintable(db));
        FCore->FormatDataAccess = std::make_shared<TFormatDataAccess>(db);
        FCore->FormatDataAccess->LoadData();
        QVERIFY(!FCore->FormatDataAccess->InterfaceFormats().isEmpty());
        FDownloads = std::make_unique<TDownloadsController>(*FCore);
        // The core and the controller must share one launcher. Code that is given only the core,
        // such as TSettingsActions, can then act on the batch the controller runs.
        QCOMPARE(FCore->BatchModeLaunchManager.get(), &FDownloads->BatchModeLaunchManager());
    }

    void cleanup()
    {
        mvdtest::FakeEngines::ResetBehaviour();
        // The controller goes before the core it refers to, the core with its items before the
        // views they point to, and the folder last, when nothing uses its files any more.
        // Resetting an empty pointer does nothing, so this also works after init() gave up
        // halfway.
        FDownloads.reset();
        FCore.reset();
        FRowViews.clear();
        FRoot.reset();
    }

    void batchOfThreeWithSkippedFirstRow()
    {
        SaveSettings(2, 2);
        AddRow(QStringLiteral("A"), QStringLiteral("18"));
        AddRow(QStringLiteral("B"), QStringLiteral("18"));
        AddRow(QStringLiteral("C"), QStringLiteral("140"));
        QFile existing(Out() + QStringLiteral("/A.mp4"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();

        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(FCore->IsBatchDownloadMode);
        QCOMPARE(FView.Locks, 1);
        // Row 0 was skipped inside the launch and handed its place to row 2.
        QCOMPARE(FStartOrder, (QList<int>{0, 1, 2}));
        QCOMPARE(FCore->Rows.At(0)->State(), tdsSkipped);
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 20000));

        QCOMPARE(FView.Unlocks, 1);
        QCOMPARE(FView.Scrolled, QList<int>{1}); // the hand-over from the skipped row
        const QStringList log = LogTexts();
        QVERIFY(log.contains(QStringLiteral("Launching batch mode with 2 download threads.")));
        QCOMPARE(log.mid(log.size() - 5), Summary(2, 0, 1));
        QCOMPARE(QDir(Out()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("A.mp4"), QStringLiteral("B.mp4"), QStringLiteral("C.m4a")}));
        QCOMPARE(FFake.Calls().size(), 2);
        for (const auto &row : FRowViews) {
            QCOMPARE(row->Looks.first(), QStringLiteral("queued"));
            QCOMPARE(row->Looks.last(), QStringLiteral("normal"));
        }
        QCOMPARE(FRowViews.at(0)->States.last(), QStringLiteral("Skipped"));
        QCOMPARE(FRowViews.at(1)->Images.last(), siSuccess);
    }

    void failedRowCountsOnce()
    {
        qputenv("MVD_FAKE_FAIL_FORMAT", "140");
        SaveSettings(2, 0);
        AddRow(QStringLiteral("A"), QStringLiteral("137")); // three steps, the first fails
        AddRow(QStringLiteral("B"), QStringLiteral("18"));
        AddRow(QStringLiteral("C"), QStringLiteral("18"));
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 20000));
        const QStringList log = LogTexts();
        QCOMPARE(log.mid(log.size() - 5), Summary(2, 1, 0));
        QCOMPARE(FRowViews.at(0)->Images.last(), siFailed);
        // The row and the log say why, in plain words; the engine's line stays in the log.
        QCOMPARE(FRowViews.at(0)->States.last(),
                 QStringLiteral("Download failed: The chosen format is no longer offered by the site; choose another format."));
        QVERIFY(log.contains(QStringLiteral("Download failed: A: The chosen format is no longer offered by the site; "
                                            "choose another format.")));
        QVERIFY(log.contains(QStringLiteral("  ERROR: requested format not available")));
        QCOMPARE(QDir(Out()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("B.mp4"), QStringLiteral("C.mp4")}));
        QCOMPARE(QDir(Temp()).entryList(QDir::Files), QStringList());
    }

    void batchWithNothingQueuedEndsAtOnce()
    {
        SaveSettings(0, 0);
        AddRow(QStringLiteral("A"), QStringLiteral("nope"));
        AddRow(QStringLiteral("B"), QStringLiteral("nope"));
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(!FCore->IsBatchDownloadMode);
        QCOMPARE(FView.Locks, 1);
        QCOMPARE(FView.Unlocks, 1);
        QVERIFY(FView.Errors.isEmpty());
        const QStringList log = LogTexts();
        QCOMPARE(log.count(QStringLiteral("Prepare command failed with error (2) Unkown format selected nope")), 2);
        // The row and the log say what is wrong in words a user can act on.
        int plain = 0;
        for (const QString &l : log)
            plain += l.contains(QLatin1String("cannot be prepared")) && l.contains(QLatin1String("(stream nope)")) ? 1 : 0;
        QCOMPARE(plain, 2);
        QVERIFY(log.contains(QStringLiteral("Launching batch mode with 0 download threads.")));
        // Rows that could not even be prepared failed, and say why.
        QCOMPARE(log.mid(log.size() - 5), Summary(0, 2, 0));
        QVERIFY(FFake.Calls().isEmpty());
        for (const auto &row : FRowViews) {
            QCOMPARE(row->Looks.last(), QStringLiteral("normal"));
            QCOMPARE(row->Images.last(), siFailed);
            QVERIFY2(row->States.last().startsWith(QLatin1String("Download failed: The format \""))
                         && row->States.last().contains(QLatin1String("cannot be prepared")),
                     qPrintable(row->States.last()));
        }
    }

    void downloadAllRefusals()
    {
        AwaitTask(FDownloads->DownloadAll());
        QCOMPARE(FView.Errors, QStringList{QStringLiteral("Please add some links first.")});

        qputenv("MVD_FAKE_HANG_FORMAT", "18");
        SaveSettings(2, 0);
        AddRow(QStringLiteral("A"), QStringLiteral("18"));
        FDownloads->DownloadItem(0);
        QVERIFY(QTest::qWaitFor([&] { return FFake.Calls().size() == 1; }, 20000));
        QCOMPARE(FCore->Rows.At(0)->State(), tdsDownloading);
        AwaitTask(FDownloads->DownloadAll());
        QCOMPARE(FView.Errors.last(),
                 QStringLiteral("Unable to start batch download. Perhaps all items are already active."));
        QVERIFY(!FCore->IsBatchDownloadMode);
        QCOMPARE(FView.Locks, 0);
        FDownloads->StopItem(0);
        QVERIFY(QTest::qWaitFor([&] { return FCore->Rows.At(0)->State() == tdsFinished; }, 20000));
        QCOMPARE(FRowViews.at(0)->States.last(), QStringLiteral("Stopped by user"));
    }

    void stopAllDuringBatch()
    {
        qputenv("MVD_FAKE_HANG_FORMAT", "18");
        SaveSettings(1, 0);
        AddRow(QStringLiteral("A"), QStringLiteral("18"));
        AddRow(QStringLiteral("B"), QStringLiteral("18"));
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return FFake.Calls().size() == 1; }, 20000));
        const qint64 pid = FFake.LastPid();
        FDownloads->StopAllBtnClick(); // the null view answers Yes
        QVERIFY(!FCore->IsBatchDownloadMode);
        QCOMPARE(FView.Unlocks, 1);
        QVERIFY(QTest::qWaitFor([&] { return FCore->Rows.At(0)->State() == tdsFinished; }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return !mvdtest::ProcessGroupAlive(pid); }, 10000));
        QTest::qWait(200);
        QCOMPARE(FFake.Calls().size(), 1); // the queued row never started
        const QStringList log = LogTexts();
        const qsizetype warn = log.indexOf(QStringLiteral("Batch download is stopped by user."));
        QVERIFY(warn >= 0);
        // The running download counts as stopped; the queued one never started.
        QCOMPARE(log.mid(warn + 1, 5), Summary(0, 0, 0, 1));
        QCOMPARE(FCore->Logs().at(warn).LogType, ltWarning);
        QCOMPARE(FRowViews.at(1)->Looks.last(), QStringLiteral("normal"));
    }

    void downloadedRowsAreTakenAgainOnlyAfterAChange()
    {
        SaveSettings(2, 1);
        AddRow(QStringLiteral("A"), QStringLiteral("18"));
        AddRow(QStringLiteral("B"), QStringLiteral("18"));
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 20000));
        QVERIFY(FCore->Rows.At(0)->IsDone() && FCore->Rows.At(1)->IsDone());
        QCOMPARE(FFake.Calls().size(), 2);

        // Nothing left to do: no batch, no numbered copies.
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(!FCore->IsBatchDownloadMode);
        QVERIFY2(FView.Errors.last().startsWith(QStringLiteral("Nothing to download")), qPrintable(FView.Errors.last()));
        QCOMPARE(FFake.Calls().size(), 2);

        // A changed choice makes the row idle again, and only that row is taken.
        FDownloads->UpdateSelectedSubtitle(1, 0);
        QVERIFY(!FCore->Rows.At(1)->IsDone());
        QCOMPARE(FRowViews.at(1)->States.last(), QStringLiteral("Idle"));
        QCOMPARE(FRowViews.at(1)->Images.last(), siIdle);
        QVERIFY(FCore->Rows.At(0)->IsDone());
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 20000));
        QCOMPARE(FFake.Calls().size(), 3);
        const QStringList log = LogTexts();
        QCOMPARE(log.mid(log.size() - 5), Summary(1, 0, 0));
        QCOMPARE(QDir(Out()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("A.mp4"), QStringLiteral("B.mp4"), QStringLiteral("B_1.mp4")}));
        // The conversion is a choice too.
        FDownloads->UpdateSelectedEncoding(0, 0);
        QVERIFY(!FCore->Rows.At(0)->IsDone());
    }

    void runningBatchTakesNewRowsRemovalsStopsAndSettings()
    {
        qputenv("MVD_FAKE_HANG_FORMAT", "18");
        SaveSettings(1, 0);
        AddRow(QStringLiteral("A"), QStringLiteral("18"));  // hangs until stopped
        AddRow(QStringLiteral("B"), QStringLiteral("140"));
        AddRow(QStringLiteral("C"), QStringLiteral("140"));
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return FFake.Calls().size() == 1; }, 20000));
        TBatchModeLaunchManager &launcher = FDownloads->BatchModeLaunchManager();
        QCOMPARE(launcher.WaitingCount(), 2);

        // A waiting row leaves; the others move up and stay queued.
        FDownloads->DeleteVideoUIItem(1);
        QCOMPARE(mvdtest::QueuedPositions(launcher, FCore->Rows), (QList<int>{0, 1}));
        QVERIFY(launcher.IsWaiting(FCore->Rows.At(1).get()));
        // A new row joins the queue (the adder does this for every row it adds).
        AddRow(QStringLiteral("D"), QStringLiteral("140"));
        FDownloads->JoinBatch(2);
        FDownloads->JoinBatch(2);
        QCOMPARE(mvdtest::QueuedPositions(launcher, FCore->Rows), (QList<int>{0, 1, 2}));
        QCOMPARE(FRowViews.at(3)->Looks.last(), QStringLiteral("queued"));
        // A row's own Download during the batch joins it too, and is not queued twice.
        FDownloads->DownloadItem(2);
        QCOMPARE(launcher.ItemsToLaunch().size(), 3);

        // Settings changed during the batch count from the next download that starts.
        const QString laterOut = FRoot->filePath(QStringLiteral("later"));
        QVERIFY(QDir().mkpath(laterOut));
        FCore->SettingsManager->Settings().OutputFolderPath = laterOut;
        FCore->SettingsManager->Save();

        // The running row stopped by its own Stop hands over to the next queued row.
        FDownloads->StopItem(0);
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 20000));
        // A, then C and D; B never ran.
        QCOMPARE(FFake.Calls().size(), 3);
        QCOMPARE(FCore->Rows.At(2)->Video()->Title, QStringLiteral("D"));
        QCOMPARE(FCore->Rows.At(2)->State(), tdsFinished);
        QCOMPARE(FRowViews.at(0)->States.last(), QStringLiteral("Stopped by user"));
        const QStringList log = LogTexts();
        QCOMPARE(log.mid(log.size() - 5), Summary(2, 0, 0, 1));
        QCOMPARE(QDir(laterOut).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("C.m4a"), QStringLiteral("D.m4a")}));
        QCOMPARE(QDir(Out()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(Temp()).entryList(QDir::Files), QStringList());
    }

    // Rows leave a running batch by the list itself (as a cleared list or a cut-short import
    // lets them go) and by their own Remove while they run: the queue never moves on to
    // another row (not to F, downloaded before and not queued), and the rows left download.
    void removingRowsDuringARunningBatch()
    {
        qputenv("MVD_FAKE_HANG_FORMAT", "18");
        const auto unhang = qScopeGuard([] { qunsetenv("MVD_FAKE_HANG_FORMAT"); });
        SaveSettings(2, 0);
        AddRow(QStringLiteral("A"), QStringLiteral("18")); // hangs until stopped
        AddRow(QStringLiteral("B"), QStringLiteral("18")); // hangs until stopped
        for (const char *title : {"C", "D", "E", "F"})
            AddRow(QString::fromLatin1(title), QStringLiteral("140"));
        FCore->Rows.At(5)->MarkDone();
        TVoidJob all;
        all.Start(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return FFake.Calls().size() == 2; }, 20000));
        TBatchModeLaunchManager &launcher = FDownloads->BatchModeLaunchManager();
        QCOMPARE(launcher.WaitingCount(), 3);

        // D, waiting in the middle of the queue, leaves the list.
        FCore->Rows.Remove(3);
        QCOMPARE(mvdtest::QueuedPositions(launcher, FCore->Rows), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(launcher.WaitingCount(), 2);
        // The running A is removed: its place goes to C, and C's end to E.
        FDownloads->DeleteVideoUIItem(0);
        QVERIFY(QTest::qWaitFor([&] { return launcher.WaitingCount() == 0 && launcher.ActiveCount() == 1; }, 20000));
        QCOMPARE(FCore->Rows.At(0)->Video()->Title, QStringLiteral("B"));
        QCOMPARE(FCore->Rows.At(0)->State(), tdsDownloading);
        FDownloads->StopItem(0);
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 20000));

        QCOMPARE(FStartOrder, (QList<int>{0, 1, 2, 4}));
        QCOMPARE(FFake.Calls().size(), 4);
        QCOMPARE(QDir(Out()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("C.m4a"), QStringLiteral("E.m4a")}));
        const QStringList log = LogTexts();
        QCOMPARE(log.mid(log.size() - 5), Summary(2, 0, 0, 1));
    }

    // "Download All" lets the window work between the rows it queues: a row removed behind
    // it meanwhile makes it skip none of the rows after.
    void rowRemovedWhileDownloadAllQueuesTheRows()
    {
        SaveSettings(1, 0);
        for (const char *title : {"A", "B", "C", "D"})
            AddRow(QString::fromLatin1(title), QStringLiteral("140"));
        // As B is queued, A is removed (as a click handled between two rows would).
        bool removed = false;
        FRowViews.at(1)->Queued = [this, &removed] {
            if (!std::exchange(removed, true))
                FCore->Rows.Remove(0);
        };
        TVoidJob all;
        all.Start(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 20000));
        QCOMPARE(FCore->Rows.Count(), 3);
        QCOMPARE(FRowViews.at(2)->Looks.first(), QStringLiteral("queued"));
        QCOMPARE(FStartOrder, (QList<int>{1, 2, 3}));
        QCOMPARE(QDir(Out()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("B.m4a"), QStringLiteral("C.m4a"), QStringLiteral("D.m4a")}));
    }

    // The settings dialog's new parallel count counts at once during a batch.
    void processCountChangedDuringABatch()
    {
        qputenv("MVD_FAKE_HANG_FORMAT", "18");
        const auto unhang = qScopeGuard([] { qunsetenv("MVD_FAKE_HANG_FORMAT"); });
        SaveSettings(1, 0);
        for (const char *title : {"A", "B", "C", "D"})
            AddRow(QString::fromLatin1(title), QStringLiteral("18")); // each hangs until stopped
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return FFake.Calls().size() == 1; }, 20000));
        TBatchModeLaunchManager &launcher = FDownloads->BatchModeLaunchManager();
        QCOMPARE(launcher.ActiveCount(), 1);

        TSettingsActions actions(*FCore);
        TSettings more = FCore->SettingsManager->Settings();
        more.ProcessCount = 3;
        actions.Save(more);
        QCOMPARE(launcher.ActiveCount(), 3);
        QCOMPARE(launcher.WaitingCount(), 1);
        QVERIFY(QTest::qWaitFor([&] { return FFake.Calls().size() == 3; }, 20000));

        // Fewer: the running rows go on, and a row that ends hands over to none.
        more.ProcessCount = 1;
        actions.Save(more);
        QCOMPARE(launcher.ActiveCount(), 3);
        FDownloads->StopItem(0);
        QVERIFY(QTest::qWaitFor([&] { return launcher.ActiveCount() == 2; }, 20000));
        QCOMPARE(launcher.WaitingCount(), 1);
        FDownloads->StopAll();
        QVERIFY(QTest::qWaitFor([&] { return launcher.ActiveCount() == 0; }, 20000));
    }

    void singleRowCommands()
    {
        SaveSettings(2, 0);
        AddRow(QStringLiteral("A"), QStringLiteral("nope"));
        AddRow(QStringLiteral("B"), QStringLiteral("18"));
        // A preparation error is logged once as an error and nothing starts.
        FDownloads->DownloadItem(0);
        QVERIFY2(FCore->Logs().last().Msg.contains(QLatin1String("cannot be prepared (stream nope)"))
                     || FCore->Logs().last().Msg.contains(QLatin1String("(stream nope)")),
                 qPrintable(FCore->Logs().last().Msg));
        QCOMPARE(FCore->Logs().last().LogType, ltError);
        QCOMPARE(FCore->Rows.At(0)->State(), tdsIdle);
        QString error = QStringLiteral("x");
        QVERIFY(!FDownloads->PrepareCommandline(5, error, false));
        QCOMPARE(error, QStringLiteral("Index out of range."));

        FCore->IsBatchDownloadMode = true;
        FDownloads->DownloadItem(1); // no batch is running in the launcher: nothing to join
        QCOMPARE(FCore->Rows.At(1)->State(), tdsIdle);
        FCore->IsBatchDownloadMode = false;
        FDownloads->DownloadItem(1);
        QVERIFY(QTest::qWaitFor([&] { return FCore->Rows.At(1)->State() == tdsFinished; }, 20000));
        QCOMPARE(FRowViews.at(1)->States.last(), QStringLiteral("Done"));
        QCOMPARE(FRowViews.at(1)->Looks.last(), QStringLiteral("normal"));
        QVERIFY(QFile::exists(Out() + QStringLiteral("/B.mp4")));
    }

    void rowOperations()
    {
        AddRow(QStringLiteral("A"), QStringLiteral("18"), 11);
        AddRow(QStringLiteral("B"), QStringLiteral("140"), 22);
        AddRow(QStringLiteral("C"), QStringLiteral("18"), 33);
        QCOMPARE(FDownloads->GetDuration(2), qint64(33));
        QCOMPARE(FDownloads->GetDuration(3), qint64(0));
        QVERIFY(FDownloads->EnableSubtitleList(3));

        FDownloads->DeleteVideoUIItem(1);
        QCOMPARE(FCore->Rows.Count(), 2);
        QCOMPARE(FCore->Rows.Count(), 2);
        QCOMPARE(FCore->Rows.IndexOf(FCore->Rows.At(1)), 1);
        // The moved row's download process asks its own row for the length.
        QCOMPARE(FCore->Rows.At(1)->DownloadProcess()->VideoDuration(), qint64(33));
        QCOMPARE(FDownloads->GetDuration(1), qint64(33));
        FDownloads->DeleteVideoUIItem(2); // out of range: nothing
        QCOMPARE(FCore->Rows.Count(), 2);

        FDownloads->UpdateSelectedFormat(1, 4);
        QCOMPARE(FCore->Rows.At(1)->Video()->SelectedFormatIndex, 4);
        FDownloads->UpdateSelectedSubtitle(1, 3);
        QCOMPARE(FCore->Rows.At(1)->Video()->SelectedSubtitleIndex, 3);
        FDownloads->UpdateSelectedFormat(2, 9);
        FDownloads->UpdateSelectedSubtitle(2, 9);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// at the end, after the declaration.
MVD_TEST_MAIN(TestDownloadsBatch)
#include "test_downloads_batch.moc"
