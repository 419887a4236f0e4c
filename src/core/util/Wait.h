#pragma once
#include <atomic>
#include <functional>

// The one place where core code waits with the event loop running: long operations
// poll a worker while the progress window stays painted and Abort stays clickable.
// Returns false when the abort flag ended the wait. Commands of the window check
// IsWaiting() so that no second operation starts while one waits.
bool WaitWhile(const std::function<bool()> &running, int sleepMs, const std::atomic<bool> *abortFlag = nullptr);

// Processes pending events once (for loops that work between polls).
void ProcessPendingEvents();

// True while a WaitWhile is in progress on this thread.
bool IsWaiting();
