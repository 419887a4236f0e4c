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

// Rows for the launcher alone: starting a row marks it downloading, or (for rows listed
// in SkipOnStart) ends it at once and hands over, as a skipped download does.
class TFakeRows : public IBatchRows
{
public:
    explicit TFakeRows(int count) : States(count, tdsIdle) {}
    TBatchModeLaunchManager *Launcher = nullptr;
    QList<TDownloadState> States;
    QList<int> SkipOnStart;
    QList<int> Started, Stopped, Scrolled;
    int Finished = 0;

    int RowCount() const override { return int(States.size()); }
    TDownloadState RowState(int row) const override { return States.at(row); }
    void StartRow(int row) override
    {
        Started << row;
        if (SkipOnStart.contains(row)) {
            States[row] = tdsSkipped;
            Launcher->LaunchNewProcess();
        } else {
            States[row] = tdsDownloading;
        }
    }
    void StopRow(int row) override { Stopped << row; }
    void ScrollToRow(int row) override { Scrolled << row; }
    void BatchFinished() override { ++Finished; }

    // A running row ends and hands over.
    void End(int row)
    {
        States[row] = tdsFinished;
        Launcher->LaunchNewProcess();
    }
    QList<int> Running() const
    {
        QList<int> r;
        for (int i = 0; i < States.size(); ++i)
            if (States.at(i) == tdsDownloading)
                r << i;
        return r;
    }
};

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
    void QueuedState() override { Looks << QStringLiteral("queued"); }
    void ShowChoices() override {}

private:
    QList<int> *FOrder;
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
    std::vector<std::unique_ptr<TRecordingRow>> FRowViews;

    QString Out() const { return FRoot->filePath(QStringLiteral("out")); }
    QString Temp() const { return FRoot->filePath(QStringLiteral("temp")); }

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
        item->SetItemIndex(int(FCore->Items.size()));
        FRowViews.push_back(std::make_unique<TRecordingRow>(&FStartOrder, int(FCore->Items.size())));
        item->SetView(FRowViews.back().get());
        item->SetHost(TDownloadsController::RowHost(*FCore));
        item->CreateDownloader();
        FCore->VideoInfos << video;
        FCore->Items << item;
    }

    QStringList LogTexts() const
    {
        QStringList r;
        for (const TLogItem &item : FCore->Logs())
            r << item.Msg;
        return r;
    }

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
        TBatchModeLaunchManager launcher(rows);
        rows.Launcher = &launcher;
        launcher.ItemsToLaunch() = {0, 1, 2};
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
        TBatchModeLaunchManager launcher(rows);
        rows.Launcher = &launcher;
        launcher.ItemsToLaunch() = {0, 1, 2};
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
        TBatchModeLaunchManager launcher(rows);
        rows.Launcher = &launcher;
        launcher.ItemsToLaunch() = {0, 1};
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
        TBatchModeLaunchManager launcher(rows);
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
        TBatchModeLaunchManager launcher(rows);
        rows.Launcher = &launcher;
        launcher.ItemsToLaunch() = {0, 1};
        launcher.SetProcessCount(1);
        launcher.Launch();
        QCOMPARE(rows.Started, QList<int>{0});
        // A row that joins while the limit is reached waits; joining twice queues it once.
        launcher.Enqueue(2, 1);
        launcher.Enqueue(2, 1);
        QCOMPARE(launcher.ItemsToLaunch(), (QList<int>{0, 1, 2}));
        QVERIFY(launcher.IsWaiting(1) && launcher.IsWaiting(2) && !launcher.IsWaiting(0));
        QCOMPARE(launcher.WaitingCount(), 2);

        // The waiting row 1 leaves the list: row 2 becomes row 1 and keeps its place.
        rows.States.removeAt(1);
        launcher.RowRemoved(1);
        QCOMPARE(launcher.ItemsToLaunch(), (QList<int>{0, 1}));
        QCOMPARE(launcher.WaitingCount(), 1);
        rows.End(0);
        QCOMPARE(rows.Started, (QList<int>{0, 1}));
        QCOMPARE(launcher.WaitingCount(), 0);

        // The finished row 0 leaves while row 1 runs; a new row joins with room for two
        // and starts at once.
        rows.States.removeAt(0);
        launcher.RowRemoved(0);
        QCOMPARE(launcher.ItemsToLaunch(), QList<int>{0});
        QCOMPARE(launcher.ActiveCount(), 1);
        rows.States.append(tdsIdle);
        launcher.Enqueue(1, 2);
        QCOMPARE(rows.Started, (QList<int>{0, 1, 1}));
        QCOMPARE(launcher.ActiveCount(), 2);
        rows.End(0);
        QCOMPARE(rows.Finished, 0);
        rows.End(1);
        QCOMPARE(rows.Finished, 1);
        // After the end nobody joins.
        launcher.Enqueue(0, 2);
        QCOMPARE(rows.Started.size(), 3);
    }

    void rowJoiningAfterTheQueueRanOutStartsNext()
    {
        // The last queued row runs and the queue is spent: a joining row is the next one.
        TFakeRows rows(2);
        TBatchModeLaunchManager launcher(rows);
        rows.Launcher = &launcher;
        launcher.ItemsToLaunch() = {0};
        launcher.SetProcessCount(1);
        launcher.Launch();
        launcher.LaunchNewProcess(); // a stray hand-over (a row that was not queued) changes nothing
        QCOMPARE(rows.Finished, 0);
        launcher.Enqueue(1, 1);
        QCOMPARE(rows.Started, QList<int>{0});
        rows.End(0);
        QCOMPARE(rows.Started, (QList<int>{0, 1}));
        rows.End(1);
        QCOMPARE(rows.Finished, 1);
    }

    void stopReachesEveryRow()
    {
        TFakeRows rows(3);
        TBatchModeLaunchManager launcher(rows);
        rows.Launcher = &launcher;
        launcher.ItemsToLaunch() = {1};
        launcher.Launch();
        launcher.Stop();
        QCOMPARE(rows.Stopped, (QList<int>{0, 1, 2}));
        QVERIFY(!launcher.IsFinished());
    }

    // ---------------------------------------------------------------- with real rows

    void init()
    {
        mvdtest::ForgetDownloadHistory();
        mvdtest::FakeEngines::ResetBehaviour();
        FFake.ClearCalls();
        FView = TRecordingView();
        FStartOrder.clear();
        FRoot = std::make_unique<QTemporaryDir>();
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
        const QString db = mvdtest::AppDir() + QStringLiteral("/Data/data.db");
        QVERIFY2(QFile::exists(db), qPrintable(db));
        FCore->FormatDataAccess = std::make_shared<TFormatDataAccess>(db);
        FCore->FormatDataAccess->LoadData();
        QVERIFY(!FCore->FormatDataAccess->InterfaceFormats().isEmpty());
        FDownloads = std::make_unique<TDownloadsController>(*FCore);
        QCOMPARE(FCore->BatchModeLaunchManager.get(), &FDownloads->BatchModeLaunchManager());
    }

    void cleanup()
    {
        mvdtest::FakeEngines::ResetBehaviour();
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
        QCOMPARE(FCore->Items.at(0)->State(), tdsSkipped);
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
        QCOMPARE(FCore->Items.at(0)->State(), tdsDownloading);
        AwaitTask(FDownloads->DownloadAll());
        QCOMPARE(FView.Errors.last(),
                 QStringLiteral("Unable to start batch download. Perhaps all items are already active."));
        QVERIFY(!FCore->IsBatchDownloadMode);
        QCOMPARE(FView.Locks, 0);
        FDownloads->StopItem(0);
        QVERIFY(QTest::qWaitFor([&] { return FCore->Items.at(0)->State() == tdsFinished; }, 20000));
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
        QVERIFY(QTest::qWaitFor([&] { return FCore->Items.at(0)->State() == tdsFinished; }, 20000));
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
        QVERIFY(FCore->Items.at(0)->IsDone() && FCore->Items.at(1)->IsDone());
        QCOMPARE(FFake.Calls().size(), 2);

        // Nothing left to do: no batch, no numbered copies.
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(!FCore->IsBatchDownloadMode);
        QVERIFY2(FView.Errors.last().startsWith(QStringLiteral("Nothing to download")), qPrintable(FView.Errors.last()));
        QCOMPARE(FFake.Calls().size(), 2);

        // A changed choice makes the row idle again, and only that row is taken.
        FDownloads->UpdateSelectedSubtitle(1, 0);
        QVERIFY(!FCore->Items.at(1)->IsDone());
        QCOMPARE(FRowViews.at(1)->States.last(), QStringLiteral("Idle"));
        QCOMPARE(FRowViews.at(1)->Images.last(), siIdle);
        QVERIFY(FCore->Items.at(0)->IsDone());
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 20000));
        QCOMPARE(FFake.Calls().size(), 3);
        const QStringList log = LogTexts();
        QCOMPARE(log.mid(log.size() - 5), Summary(1, 0, 0));
        QCOMPARE(QDir(Out()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("A.mp4"), QStringLiteral("B.mp4"), QStringLiteral("B_1.mp4")}));
        // The conversion is a choice too.
        FDownloads->UpdateSelectedEncoding(0, 0);
        QVERIFY(!FCore->Items.at(0)->IsDone());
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
        QCOMPARE(launcher.ItemsToLaunch(), (QList<int>{0, 1}));
        QVERIFY(launcher.IsWaiting(1));
        // A new row joins the queue (the adder does this for every row it adds).
        AddRow(QStringLiteral("D"), QStringLiteral("140"));
        FDownloads->JoinBatch(2);
        FDownloads->JoinBatch(2);
        QCOMPARE(launcher.ItemsToLaunch(), (QList<int>{0, 1, 2}));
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
        QCOMPARE(FCore->Items.at(2)->Video()->Title, QStringLiteral("D"));
        QCOMPARE(FCore->Items.at(2)->State(), tdsFinished);
        QCOMPARE(FRowViews.at(0)->States.last(), QStringLiteral("Stopped by user"));
        const QStringList log = LogTexts();
        QCOMPARE(log.mid(log.size() - 5), Summary(2, 0, 0, 1));
        QCOMPARE(QDir(laterOut).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("C.m4a"), QStringLiteral("D.m4a")}));
        QCOMPARE(QDir(Out()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(Temp()).entryList(QDir::Files), QStringList());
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
        QCOMPARE(FCore->Items.at(0)->State(), tdsIdle);
        QString error = QStringLiteral("x");
        QVERIFY(!FDownloads->PrepareCommandline(5, error, false));
        QCOMPARE(error, QStringLiteral("Index out of range."));

        FCore->IsBatchDownloadMode = true;
        FDownloads->DownloadItem(1); // no batch is running in the launcher: nothing to join
        QCOMPARE(FCore->Items.at(1)->State(), tdsIdle);
        FCore->IsBatchDownloadMode = false;
        FDownloads->DownloadItem(1);
        QVERIFY(QTest::qWaitFor([&] { return FCore->Items.at(1)->State() == tdsFinished; }, 20000));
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
        QCOMPARE(FCore->Items.size(), 2);
        QCOMPARE(FCore->VideoInfos.size(), 2);
        QCOMPARE(FCore->Items.at(1)->ItemIndex(), 1);
        QCOMPARE(FCore->Items.at(1)->DownloadProcess()->ItemIndex(), 1);
        QCOMPARE(FDownloads->GetDuration(1), qint64(33));
        FDownloads->DeleteVideoUIItem(2); // out of range: nothing
        QCOMPARE(FCore->Items.size(), 2);

        FDownloads->UpdateSelectedFormat(1, 4);
        QCOMPARE(FCore->VideoInfos.at(1)->SelectedFormatIndex, 4);
        FDownloads->UpdateSelectedSubtitle(1, 3);
        QCOMPARE(FCore->VideoInfos.at(1)->SelectedSubtitleIndex, 3);
        FDownloads->UpdateSelectedFormat(2, 9);
        FDownloads->UpdateSelectedSubtitle(2, 9);
    }
};

MVD_TEST_MAIN(TestDownloadsBatch)
#include "test_downloads_batch.moc"
