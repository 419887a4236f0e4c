/*
 * Blocks the caller until a predicate turns false while Qt events keep being handled, and keeps a
 * per-thread depth count, so nested waits still report as waiting until the outermost one ends.
 */
#include "utils/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace {
thread_local int waitDepth = 0;
}

bool IsWaiting()
{
    return waitDepth > 0;
}

void ProcessPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool WaitWhile(const std::function<bool()> &running, int sleepMs, const std::atomic<bool> *abortFlag)
{
    ++waitDepth;
    bool completed = true;
    while (running()) {
        ProcessPendingEvents();
        if (abortFlag && abortFlag->load()) {
            completed = false;
            break;
        }
        // Zero or negative intervals become 1 ms, so the loop yields the processor.
        QThread::msleep(static_cast<unsigned long>(sleepMs > 0 ? sleepMs : 1));
    }
    --waitDepth;
    return completed;
}
