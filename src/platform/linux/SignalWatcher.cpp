#include "platform/SignalWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPair[2] = {-1, -1};

void OnSignal(int sig)
{
    const int saved = errno;
    const unsigned char c = static_cast<unsigned char>(sig);
    // Only async-signal-safe work here; the event loop does the rest. A full pair
    // (a storm of signals) drops the byte: the first one is what counts.
    [[maybe_unused]] const ssize_t n = ::write(signalPair[1], &c, 1);
    errno = saved;
}

} // namespace

TSignalWatcher::TSignalWatcher(std::initializer_list<int> Signals, QObject *Parent) : QObject(Parent)
{
    if (signalPair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPair) != 0)
        return;
    ::fcntl(signalPair[1], F_SETFL, ::fcntl(signalPair[1], F_GETFL) | O_NONBLOCK);
    FNotifier = new QSocketNotifier(signalPair[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TSignalWatcher::ReadPending);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : Signals)
        ::sigaction(sig, &sa, nullptr);
}

TSignalWatcher::~TSignalWatcher()
{
    if (!FNotifier)
        return;
    // Stop signals have their usual effect again; a closed reader no longer kills a
    // program that is still tidying up.
    struct sigaction sa = {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &sa, nullptr);
    sa.sa_handler = SIG_DFL;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    delete FNotifier;
    FNotifier = nullptr;
    const int reader = signalPair[0];
    const int writer = signalPair[1];
    signalPair[0] = signalPair[1] = -1;
    ::close(reader);
    ::close(writer);
}

void TSignalWatcher::ReadPending()
{
    unsigned char c = 0;
    if (::read(signalPair[0], &c, 1) == 1)
        Q_EMIT Received(int(c));
}
