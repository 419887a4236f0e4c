#include "platform/ProcessTree.h"

#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace ProcessTree {

void ConfigureChild(QProcess &Process, bool LowestPriority)
{
    // Runs in the forked child before exec: only async-signal-safe calls.
    Process.setChildProcessModifier([LowestPriority] {
        // A new session also makes the child the leader of a new process group; setsid
        // only fails when the child already leads a group, which it then keeps.
        if (::setsid() < 0)
            ::setpgid(0, 0);
        if (LowestPriority)
            ::setpriority(PRIO_PROCESS, 0, 19);
    });
}

bool SignalTree(qint64 Pid, bool Force)
{
    if (Pid <= 0)
        return false;
    const int sig = Force ? SIGKILL : SIGTERM;
    // The negative id addresses the group the child leads (the leader included). Members
    // that moved to a group of their own are out of reach. The group id stays reserved
    // while any member lives, so this never hits an unrelated process.
    return ::kill(-static_cast<pid_t>(Pid), sig) == 0;
}

} // namespace ProcessTree
