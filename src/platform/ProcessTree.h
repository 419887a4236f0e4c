#pragma once
#include <QtGlobal>

class QProcess;

// Child processes are started as leaders of their own process group (or job) so that the
// whole tree they start (an engine that runs FFmpeg, a script that runs helpers) can be
// ended at once.
namespace ProcessTree {

// Sets up Process, before it starts, so that its child leads its own process group and,
// when LowestPriority is set, runs at the lowest scheduling priority, without a window.
void ConfigureChild(QProcess &Process, bool LowestPriority);
// The same, and the child gets the program's descriptor PassFd as its descriptor AsFd
// (open across exec, although PassFd is closed on exec everywhere else).
void ConfigureChild(QProcess &Process, bool LowestPriority, int PassFd, int AsFd);

// Asks the whole tree led by Pid to end (Force = false) or kills it outright (Force =
// true). Returns false when no process of the tree was there to receive the signal.
bool SignalTree(qint64 Pid, bool Force);

// Interrupts the whole tree led by Pid as Ctrl+C in a terminal would (SIGINT): programs
// that record a live stream end the recording and finish the file. False when no process
// of the tree was there.
bool InterruptTree(qint64 Pid);

} // namespace ProcessTree
