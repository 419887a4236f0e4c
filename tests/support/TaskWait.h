#pragma once
#include "core/util/Task.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <functional>

// Tests wait for a task of the core the way the headless program does, with a bound: a task
// that never ends stops the test program instead of hanging it.
template <typename T>
T AwaitTask(TTask<T> task, int timeoutMs = 180000)
{
    TResultJob<T> job;
    job.Start(std::move(task));
    if (!QTest::qWaitFor([&job] { return job.IsFinished(); }, timeoutMs))
        qFatal("a task did not end within %d ms", timeoutMs);
    return job.Result();
}

inline void AwaitTask(TTask<void> task, int timeoutMs = 180000)
{
    TVoidJob job;
    job.Start(std::move(task));
    if (!QTest::qWaitFor([&job] { return job.IsFinished(); }, timeoutMs))
        qFatal("a task did not end within %d ms", timeoutMs);
}

// Polls Running every PollMs with the event loop going until it answers false (true), or
// until the bound has passed (false).
inline bool PollWhile(const std::function<bool()> &Running, int PollMs, int TimeoutMs = 180000)
{
    const QDeadlineTimer deadline(TimeoutMs);
    while (Running()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(PollMs);
    }
    return true;
}
