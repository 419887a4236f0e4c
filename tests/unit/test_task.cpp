// Tasks and jobs: a chain of coroutines that waits without an event loop of its own, ends
// once, can be aborted, and is cancelled whole when its job goes.
#include "TaskWait.h"

#include "core/util/Task.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Counts how many are alive, so a test sees a cancelled coroutine's locals go.
struct TAlive
{
    explicit TAlive(int &count) : Count(count) { ++Count; }
    ~TAlive() { --Count; }
    int &Count;
};

TTask<int> Double(int value, std::shared_ptr<bool> release)
{
    const bool *released = release.get();
    co_await TSuspendWhile([released] { return !*released; });
    co_return value * 2;
}

TTask<int> SumOfDoubles(std::shared_ptr<bool> release, std::shared_ptr<QStringList> steps)
{
    steps->append(QStringLiteral("start"));
    const int a = co_await Double(1, release);
    steps->append(QStringLiteral("first"));
    const int b = co_await Double(20, release);
    steps->append(QStringLiteral("second"));
    co_return a + b;
}

TTask<bool> WaitForever(int *alive, const std::atomic<bool> *abort)
{
    TAlive guard(*alive);
    const bool completed = co_await TSuspendWhile([] { return true; }, abort);
    co_return completed;
}

TTask<void> Throws()
{
    co_await TPause(1);
    throw std::runtime_error("broken step");
}

TTask<QString> AtOnce()
{
    co_return QStringLiteral("ready");
}

} // namespace

class TestTask : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chainRunsInOrderAndGivesItsValue()
    {
        auto release = std::make_shared<bool>(false);
        auto steps = std::make_shared<QStringList>();
        TResultJob<int> job;
        QSignalSpy finished(&job, &TJob::Finished);
        job.Start(SumOfDoubles(release, steps));
        // Started, and waiting: the caller's thread is back at once.
        QCOMPARE(*steps, QStringList{QStringLiteral("start")});
        QVERIFY(job.IsRunning());
        QTest::qWait(30);
        QCOMPARE(finished.count(), 0);
        *release = true;
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(*steps, (QStringList{QStringLiteral("start"), QStringLiteral("first"), QStringLiteral("second")}));
        QCOMPARE(job.Result(), 42);
        QVERIFY(!job.IsRunning());
        QTest::qWait(30);
        QCOMPARE(finished.count(), 1);
    }

    void finishedComesFromTheEventLoopEvenWithoutWaits()
    {
        TResultJob<QString> job;
        QSignalSpy finished(&job, &TJob::Finished);
        job.Start(AtOnce());
        // Ended already, but a caller that connects after Start still hears of it.
        QVERIFY(job.IsFinished());
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(5000));
        QCOMPARE(job.Result(), QStringLiteral("ready"));
    }

    void abortFlagEndsAWait()
    {
        std::atomic<bool> abort{false};
        int alive = 0;
        TResultJob<bool> job;
        job.Start(WaitForever(&alive, &abort));
        QCOMPARE(alive, 1);
        abort = true;
        QTRY_VERIFY_WITH_TIMEOUT(job.IsFinished(), 5000);
        QCOMPARE(job.Result(), false);
        QCOMPARE(alive, 0);
    }

    void destroyingTheJobCancelsEveryStep()
    {
        int alive = 0;
        auto job = std::make_unique<TResultJob<bool>>();
        job->Start(WaitForever(&alive, nullptr));
        QTest::qWait(20);
        QCOMPARE(alive, 1);
        job.reset();
        // The waiting coroutine's locals went with it, and nothing resumes it later.
        QCOMPARE(alive, 0);
        QTest::qWait(30);
    }

    void anExceptionEndsTheJob()
    {
        TVoidJob job;
        QSignalSpy finished(&job, &TJob::Finished);
        job.Start(Throws());
        QVERIFY(finished.wait(5000));
        QVERIFY(job.IsFinished());
    }

    void pauseWaitsAboutItsTime()
    {
        QElapsedTimer timer;
        timer.start();
        AwaitTask([]() -> TTask<void> { co_await TPause(50); }());
        QVERIFY(timer.elapsed() >= 50);
    }
};

QTEST_GUILESS_MAIN(TestTask)
#include "test_task.moc"
