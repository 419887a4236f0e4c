#include "platform/ProcessTree.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ProcessTree {

namespace {

// Everything below runs in the forked child before exec, in a copy of a program that has
// threads: only async-signal-safe calls, no allocation, no locks, no glibc fork (its
// handlers take locks another thread may have held at the moment of the fork).

pid_t RawFork()
{
    return static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
}

void CloseAllFiles()
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 0u, ~0u, 0u) == 0)
        return;
#endif
    for (int fd = 0; fd < 1024; ++fd)
        ::close(fd);
}

// The guard: a copy of the child that stays in the engine's process group, holds no file
// of the program and waits. When the program is gone, however it ended (a kill included),
// it kills the whole group: the engine and whatever the engine started (FFmpeg). When
// the engine ends first, the engine's end ends the guard.
[[noreturn]] void GuardGroup(pid_t program, pid_t engine)
{
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &standard, nullptr);
    // The program's polite stop of the group is meant for the engine; the guard stays
    // until the engine is gone.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE})
        ::sigaction(sig, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_NAME, "mvd-guard", 0, 0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (::getppid() != engine)
        ::_exit(0); // the engine is already gone
    CloseAllFiles();

    int programFd = -1;
#ifdef SYS_pidfd_open
    programFd = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
#endif
    if (programFd < 0 && errno == ESRCH)
        ::kill(0, SIGKILL);
    for (;;) {
        if (programFd >= 0) {
            struct pollfd p = {programFd, POLLIN, 0};
            if (::poll(&p, 1, -1) > 0)
                ::kill(0, SIGKILL); // the group, the guard included
        } else {
            // Without process descriptors: look every half second.
            if (::kill(program, 0) < 0 && errno == ESRCH)
                ::kill(0, SIGKILL);
            struct timespec pause = {0, 500 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
}

} // namespace

void ConfigureChild(QProcess &Process, bool LowestPriority)
{
    ConfigureChild(Process, LowestPriority, -1, -1);
}

void ConfigureChild(QProcess &Process, bool LowestPriority, int PassFd, int AsFd)
{
    const pid_t program = ::getpid();
    Process.setChildProcessModifier([LowestPriority, program, PassFd, AsFd] {
        // dup2 leaves the copy open across exec, whatever the original's flags.
        if (PassFd >= 0 && AsFd >= 0 && ::dup2(PassFd, AsFd) < 0)
            ::_exit(127);
        // A new session also makes the child the leader of a new process group; setsid
        // only fails when the child already leads a group, which it then keeps.
        if (::setsid() < 0)
            ::setpgid(0, 0);
        if (LowestPriority)
            ::setpriority(PRIO_PROCESS, 0, 19);
        const pid_t engine = ::getpid();
        const pid_t guard = RawFork();
        if (guard == 0)
            GuardGroup(program, engine);
        if (guard < 0) {
            // No guard: at least the engine itself ends with the program.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
            if (::getppid() != program)
                ::_exit(127);
        }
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

bool InterruptTree(qint64 Pid)
{
    if (Pid <= 0)
        return false;
    return ::kill(-static_cast<pid_t>(Pid), SIGINT) == 0;
}

} // namespace ProcessTree
