// The headless front end: the same core as the window, driven from the command line.
#include "CliApp.h"
#include "CliOptions.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int sig)
{
    const char c = static_cast<char>(sig);
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane"));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    TCliOptions options;
    QString errorMsg;
    if (!ParseCliOptions(args, options, errorMsg)) {
        std::fprintf(stderr, "morvane: %s\n%s\n", errorMsg.toUtf8().constData(),
                     CliUsage(options.command).toUtf8().constData());
        return TCliApp::ExitUsage;
    }

    TCliApp cli(stdout, stderr, ::isatty(STDOUT_FILENO) == 1);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&cli] {
            char c = 0;
            if (::read(signalPipe[0], &c, 1) == 1)
                cli.Interrupt(static_cast<unsigned char>(c));
        });
        struct sigaction sa = {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        // A closed terminal (SIGHUP) stops the run as cleanly as Ctrl+C or a polite kill.
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }
    return cli.Run(options);
}
