#pragma once
#include "core/util/Task.h"

#include <QEventLoop>

#include <atomic>
#include <functional>
#include <utility>

// The headless program waits for a task of the core with an event loop of its own: the
// core's tasks never wait themselves.
template <typename T>
T AwaitTask(TTask<T> task)
{
    TResultJob<T> job;
    QEventLoop loop;
    QObject::connect(&job, &TJob::Finished, &loop, &QEventLoop::quit);
    job.Start(std::move(task));
    if (!job.IsFinished())
        loop.exec();
    return job.Result();
}

inline void AwaitTask(TTask<void> task)
{
    TVoidJob job;
    QEventLoop loop;
    QObject::connect(&job, &TJob::Finished, &loop, &QEventLoop::quit);
    job.Start(std::move(task));
    if (!job.IsFinished())
        loop.exec();
}

// A task that ends once Running answers false (true) or the abort flag is set (false);
// Running is asked at least every PollMs.
inline TTask<bool> WhileRunning(std::function<bool()> Running, int PollMs, const std::atomic<bool> *AbortFlag = nullptr)
{
    TSuspendWhile wait(std::move(Running), AbortFlag, PollMs);
    co_return co_await wait;
}
