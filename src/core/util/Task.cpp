#include "core/util/Task.h"

#include "core/log/FileLogger.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Every suspended wait of the thread, looked at together by one timer: a wait is a list
// entry, not a timer of its own, and a coroutine is never resumed from inside a signal of an
// object that its own ending may destroy.
class TWaitScheduler : public QObject
{
public:
    static TWaitScheduler &Instance()
    {
        static thread_local TWaitScheduler scheduler;
        return scheduler;
    }

    void Add(TSuspendWhile *wait)
    {
        FWaits.push_back(wait);
        Arm();
    }

    void Remove(TSuspendWhile *wait)
    {
        FWaits.erase(std::remove(FWaits.begin(), FWaits.end(), wait), FWaits.end());
        FReady.erase(std::remove(FReady.begin(), FReady.end(), wait), FReady.end());
        Arm();
    }

private:
    TWaitScheduler()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
    }

    void Arm()
    {
        if (FWaits.empty()) {
            FTimer.stop();
            return;
        }
        int interval = FWaits.front()->PollMs();
        for (const TSuspendWhile *w : FWaits)
            interval = std::min(interval, w->PollMs());
        interval = std::max(interval, 1);
        if (!FTimer.isActive() || FTimer.interval() != interval)
            FTimer.start(interval);
    }

    void Tick()
    {
        for (auto it = FWaits.begin(); it != FWaits.end();) {
            if ((*it)->Ready()) {
                FReady.push_back(*it);
                it = FWaits.erase(it);
            } else {
                ++it;
            }
        }
        // A resumed coroutine may end another waiting one (its job destroyed): that wait
        // leaves FReady in its destructor and is never resumed.
        while (!FReady.empty()) {
            TSuspendWhile *wait = FReady.front();
            FReady.erase(FReady.begin());
            wait->Handle().resume();
        }
        Arm();
    }

    QTimer FTimer;
    std::vector<TSuspendWhile *> FWaits;
    std::vector<TSuspendWhile *> FReady;
};

} // namespace

TSuspendWhile::TSuspendWhile(std::function<bool()> running, const std::atomic<bool> *abortFlag, int pollMs)
    : FRunning(std::move(running)), FAbortFlag(abortFlag), FPollMs(pollMs > 0 ? std::min(pollMs, 10) : 1)
{
}

TSuspendWhile::~TSuspendWhile()
{
    if (FRegistered)
        TWaitScheduler::Instance().Remove(this);
}

bool TSuspendWhile::Ready()
{
    if (FAbortFlag && FAbortFlag->load()) {
        FCompleted = false;
        return true;
    }
    if (!FRunning || !FRunning()) {
        FCompleted = true;
        return true;
    }
    return false;
}

bool TSuspendWhile::await_ready()
{
    return Ready();
}

void TSuspendWhile::await_suspend(std::coroutine_handle<> h)
{
    FHandle = h;
    FRegistered = true;
    TWaitScheduler::Instance().Add(this);
}

TSuspendWhile TPause(int ms, const std::atomic<bool> *abortFlag)
{
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    return TSuspendWhile([since, ms] { return since->elapsed() < ms; }, abortFlag, std::min(ms, 10));
}

TJob::~TJob() = default;

void TJob::StartTask(TTask<void> task)
{
    FRunning = true;
    FFinished = false;
    FDriver = Drive(std::move(task));
    FDriver.Run();
}

TTask<void> TJob::Drive(TTask<void> task)
{
    try {
        co_await task;
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TJob.Drive"), e);
    }
    FRunning = false;
    FFinished = true;
    QMetaObject::invokeMethod(this, [this] { Q_EMIT Finished(); }, Qt::QueuedConnection);
}
