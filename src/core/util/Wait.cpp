#include "core/util/Wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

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
    const int interval = sleepMs > 0 ? sleepMs : 1;
    // Between two looks the thread sleeps in the event loop rather than in a plain sleep:
    // the child's output, its end or a click wake it at once, and the timer bounds the
    // sleep when nothing happens (a worker thread that only flips a flag). A plain sleep
    // added up to a whole interval after every engine run.
    const bool canBlock = QCoreApplication::instance() && QAbstractEventDispatcher::instance();
    QTimer wake;
    if (canBlock)
        wake.start(interval);
    bool completed = true;
    while (running()) {
        ProcessPendingEvents();
        if (abortFlag && abortFlag->load()) {
            completed = false;
            break;
        }
        if (!running())
            break;
        if (canBlock)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        else
            QThread::msleep(static_cast<unsigned long>(interval));
    }
    --waitDepth;
    return completed;
}
