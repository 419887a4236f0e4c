#pragma once
#include "core/util/Task.h"

#include <QElapsedTimer>

#include <memory>
#include <utility>

// For a long loop of a task that waits for nothing: once IntervalMs have passed since the
// last turn, Due() says so and `co_await Next()` hands the thread to the event loop for one
// turn (the window repaints, clicks and child output are handled), then the loop goes on.
// Nothing is handed over while the loop is quick.
class TEventTurns
{
public:
    explicit TEventTurns(int intervalMs) : FIntervalMs(intervalMs) { FSince.start(); }

    bool Due() const { return FSince.elapsed() >= FIntervalMs; }
    // The time until the next turn counts from when the loop is resumed.
    TSuspendWhile Next()
    {
        auto first = std::make_shared<bool>(true);
        return TSuspendWhile(
            [this, first] {
                if (std::exchange(*first, false))
                    return true;
                FSince.start();
                return false;
            },
            nullptr, 1);
    }

private:
    QElapsedTimer FSince;
    int FIntervalMs;
};
