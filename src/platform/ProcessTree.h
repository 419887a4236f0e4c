#pragma once
#include <QtGlobal>

// Child processes are started as leaders of their own process group so that the whole
// tree they start (an engine that runs FFmpeg, a shell that runs a pipeline) can be
// ended with one signal.
namespace ProcessTree {

// Runs inside the freshly forked child, before exec: makes it a process-group leader
// and, when LowestPriority is set, gives it the lowest scheduling priority. Only
// async-signal-safe calls are made here.
void PrepareChild(bool LowestPriority);

// Asks the whole tree led by Pid to end (Force = false) or kills it outright (Force =
// true). Returns false when no process of the tree was there to receive the signal.
bool SignalTree(qint64 Pid, bool Force);

} // namespace ProcessTree
