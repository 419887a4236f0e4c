/*
 * Holds the program's side of one run: the pipes, the process id and the handlers that are told of
 * output, end or refusal. Open makes the pipes and must come before the run is handed over; the
 * child's ends are then passed on and closed here, while notifiers read the others through Drain.
 * Started, Exited and Refused are the answers from the server's side. FActive is true from Open
 * until the run ends or is refused, and later answers are ignored. Handlers are called through a
 * copy, since one may clear them or delete the run.
 */
#include "core/engine/WarmRun.h"

#include "platform/ProcessTree.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Takes the variable by reference and sets it to -1, so a second call cannot close a descriptor
// number that has since been given to something else.
void CloseFd(int &Fd)
{
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
}

} // namespace

TWarmRun::TWarmRun(const QStringList &Arguments, bool MergeChannels, bool GatedInput, bool LowestPriority,
                   QObject *Parent)
    : QObject(Parent)
    , FArguments(Arguments)
    , FMerge(MergeChannels)
    , FGated(GatedInput)
    , FLowestPriority(LowestPriority)
{
}

// Handlers are dropped first, so none is called from here on. FPid is 0 once the run has ended, so
// only a child still running is killed.
TWarmRun::~TWarmRun()
{
    Detach();
    if (FPid > 0)
        ProcessTree::SignalTree(FPid, true);
    CloseChildEnds();
    CloseReadEnds();
}

bool TWarmRun::Open(QString &Error)
{
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int in[2] = {-1, -1};
    // The arrays start at -1, so whatever was opened before the failing step is closed and the
    // rest is passed over.
    const auto fail = [&](const char *What) {
        Error = QStringLiteral("%1: %2").arg(QLatin1String(What), QString::fromLocal8Bit(::strerror(errno)));
        for (int *p : {out, err, in})
            for (int i = 0; i < 2; ++i)
                if (p[i] >= 0)
                    ::close(p[i]);
        return false;
    };
    // Every end is closed on exec: no other child of the program may hold one, or the
    // reading end would never see the end of the output.
    if (::pipe2(out, O_CLOEXEC) < 0)
        return fail("pipe");
    if (!FMerge && ::pipe2(err, O_CLOEXEC) < 0)
        return fail("pipe");
    // A gated run gets a pipe whose writing end stays in FInFd until OpenGate; any other reads an
    // immediate end from /dev/null.
    if (FGated) {
        if (::pipe2(in, O_CLOEXEC) < 0)
            return fail("pipe");
    } else {
        in[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (in[0] < 0)
            return fail("/dev/null");
    }
    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
    // Drain reads until the pipe is empty, and a blocking descriptor would stop the event loop
    // there.
    if (err[0] >= 0)
        ::fcntl(err[0], F_SETFL, ::fcntl(err[0], F_GETFL) | O_NONBLOCK);
    FChildFds[0] = in[0];
    FChildFds[1] = out[1];
    // When merged, errors go into the output pipe through a duplicate, so each entry is a
    // descriptor of its own and can be closed separately. err[0] then stays -1 and no second
    // notifier is made.
    FChildFds[2] = FMerge ? ::dup(out[1]) : err[1];
    if (FChildFds[2] < 0) {
        FChildFds[2] = -1;
        CloseChildEnds();
        ::close(out[0]);
        if (in[1] >= 0)
            ::close(in[1]);
        Error = QStringLiteral("dup: ") + QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    FOutFd = out[0];
    FErrFd = err[0];
    FInFd = in[1];
    FOutNotifier = std::make_unique<QSocketNotifier>(FOutFd, QSocketNotifier::Read);
    connect(FOutNotifier.get(), &QSocketNotifier::activated, this, [this] { Drain(FOutFd, FOutNotifier.get(), false); });
    if (FErrFd >= 0) {
        FErrNotifier = std::make_unique<QSocketNotifier>(FErrFd, QSocketNotifier::Read);
        connect(FErrNotifier.get(), &QSocketNotifier::activated, this,
                [this] { Drain(FErrFd, FErrNotifier.get(), true); });
    }
    FActive = true;
    return true;
}

void TWarmRun::CloseChildEnds()
{
    for (int &fd : FChildFds)
        CloseFd(fd);
}

// The notifiers go first, as they must not watch a descriptor that is closed or already given to
// another file.
void TWarmRun::CloseReadEnds()
{
    FOutNotifier.reset();
    FErrNotifier.reset();
    CloseFd(FOutFd);
    CloseFd(FErrFd);
    CloseFd(FInFd);
}

// Hands on what is in the pipe, at most 64 KiB a piece. True means empty for now; false means the
// end, an error, or that a handler deleted the run. At the end the notifier is switched off,
// because a finished pipe stays readable and would wake the loop without pause.
bool TWarmRun::Drain(int &Fd, QSocketNotifier *Notifier, bool Error)
{
    if (Fd < 0)
        return false;
    const QPointer<TWarmRun> alive(this);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(Fd, buffer, sizeof buffer);
        if (n > 0) {
            const QByteArray piece(buffer, n);
            const auto &handler = Error ? OnErrorOutput : OnOutput;
            if (handler) {
                const auto copy = handler;
                copy(piece);
                if (!alive)
                    return false;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // The end of the output: every writer has let go.
        if (Notifier)
            Notifier->setEnabled(false);
        return false;
    }
}

void TWarmRun::Started(qint64 Pid)
{
    if (!FActive)
        return;
    FPid = Pid;
    FStarted = true;
    // A stop asked for between the handover and this answer had no process to go to; it is
    // delivered now, 2 as a forced one and 1 as a gentle one.
    if (FPendingSignal)
        ProcessTree::SignalTree(FPid, FPendingSignal == 2);
}

void TWarmRun::Exited(quint32 ExitCode)
{
    if (!FActive)
        return;
    // The child is gone, so whatever it wrote is in the pipes now: deliver it first.
    const QPointer<TWarmRun> alive(this);
    Drain(FOutFd, FOutNotifier.get(), false);
    if (!alive)
        return;
    Drain(FErrFd, FErrNotifier.get(), true);
    if (!alive)
        return;
    Finish(ExitCode);
}

// Ignored once the child has started, since its end is then told by Exited. The handler comes
// last, with the pipes already closed, so it may delete the run or start it plainly.
void TWarmRun::Refused(const QString &Why)
{
    if (!FActive || FStarted)
        return;
    FActive = false;
    CloseChildEnds();
    CloseReadEnds();
    if (OnRefused) {
        const auto handler = OnRefused;
        handler(Why);
    }
}

// The process id is cleared because the system may give the number to another process, which a
// later signal would hit.
void TWarmRun::Finish(quint32 ExitCode)
{
    FActive = false;
    FPid = 0;
    CloseChildEnds();
    CloseReadEnds();
    if (OnEnded) {
        const auto handler = OnEnded;
        handler(ExitCode);
    }
}

// Sends the three bytes of "go" and its line break, without the closing zero, then closes the
// pipe. A second call, or one on a run without a gate, finds -1 and does nothing.
void TWarmRun::OpenGate()
{
    if (FInFd < 0)
        return;
    const char line[] = "go\n";
    ssize_t n;
    do
        n = ::write(FInFd, line, sizeof line - 1);
    while (n < 0 && errno == EINTR);
    CloseFd(FInFd);
}

// Three cases: a known process is signalled directly; a run still holding its child ends was not
// handed over and is ended here; one handed over whose process id has not come yet keeps the wish
// for Started.
void TWarmRun::SignalGroup(bool Force)
{
    if (!FActive)
        return;
    if (FPid > 0) {
        ProcessTree::SignalTree(FPid, Force);
        return;
    }
    if (FChildFds[1] >= 0) {
        // Still waiting for the server: the child never starts. Its end comes from the
        // event loop, as a child's end would.
        const quint32 code = Force ? 128u + 9u : StoppedExitCode;
        // Closing the ends also marks the run for the engine: Send passes over a run whose output
        // end is gone.
        CloseChildEnds();
        QMetaObject::invokeMethod(this, [this, code] {
            if (FActive)
                Finish(code);
        }, Qt::QueuedConnection);
        return;
    }
    // The stronger wish stays: a gentle stop after a forced one does not lower 2 to 1.
    FPendingSignal = std::max(FPendingSignal, Force ? 2 : 1);
}

// Blocks the calling thread and asks every 5 ms; signal 0 tests for the group without touching it.
// It must be called before the end is reported, as the id is 0 afterwards and the answer is then
// true at once.
bool TWarmRun::WaitForGroupGone(int TimeoutMs) const
{
    if (FPid <= 0)
        return true;
    QElapsedTimer clock;
    clock.start();
    // The server reaps its children at once; a group whose members are all gone is no
    // longer there to receive a signal.
    while (::kill(-static_cast<pid_t>(FPid), 0) == 0) {
        if (clock.elapsed() >= TimeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

void TWarmRun::Detach()
{
    OnOutput = nullptr;
    OnErrorOutput = nullptr;
    OnEnded = nullptr;
    OnRefused = nullptr;
}
