// The headless front end: the same core as the window, driven from the command line.
#include "cli/CliApp.h"
#include "cli/CliOptions.h"
#include "platform/SignalWatcher.h"
#include "core/app/Translations.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // The options are read before the Qt application is set up (a third of the start-up
    // time): help, the version and a usage error need nothing of it.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    TCliOptions options;
    QString errorMsg;
    const bool parsed = ParseCliOptions(args, options, errorMsg);
    if (!parsed || options.command == TCliOptions::Help || options.help) {
        // Help and usage errors in the user's language: read again with the translations.
        QCoreApplication app(argc, argv);
        TTranslations::Install(QCoreApplication::applicationDirPath(), TTranslations::Setting(TTranslations::SettingsFile()));
        if (!ParseCliOptions(args, options, errorMsg)) {
            std::fprintf(stderr, "morvane: %s\n%s\n", errorMsg.toUtf8().constData(),
                         CliUsage(options.command).toUtf8().constData());
            return TCliApp::ExitUsage;
        }
        TCliApp::AnswerAtOnce(options, stdout);
        return TCliApp::ExitOk;
    }
    if (TCliApp::AnswerAtOnce(options, stdout))
        return TCliApp::ExitOk;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane"));
    TTranslations::Install(QCoreApplication::applicationDirPath(), TTranslations::Setting(TTranslations::SettingsFile()));

    // Owned by the application object, so it outlives the run and its clean-up.
    // A closed terminal (SIGHUP) and a reader that went away ("| head -1", SIGPIPE) stop
    // the run as cleanly as Ctrl+C or a polite kill: downloads stopped, working folder gone.
    auto *watcher = new TSignalWatcher({SIGINT, SIGTERM, SIGHUP, SIGPIPE}, &app);
    TCliApp cli(stdout, stderr, ::isatty(STDOUT_FILENO) == 1);
    QObject::connect(watcher, &TSignalWatcher::Received, &cli, [&cli](int sig) { cli.Interrupt(sig); });
    return cli.Run(options);
}
