#include "gui/window/WindowProgram.h"

#include "gui/window/AppWindows.h"
#include "gui/window/MainForm.h"
#include "gui/window/SingleInstance.h"
#include "gui/settings/PasswordPrompt.h"
#include "core/app/AppCore.h"
#include "core/app/Translations.h"
#include "platform/SignalWatcher.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <cstdio>

int RunWindowProgram(int argc, char *argv[], const std::function<void(TMainForm &)> &beforeShow)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MorvaneVideoDownloader"));
    QApplication::setApplicationDisplayName(QStringLiteral("Morvane Video Downloader"));
    QApplication::setDesktopFileName(QStringLiteral("morvane-video-downloader"));
    QStringList args = QApplication::arguments().mid(1);
    // The desktop may name a project file as a file:// address (the entry takes addresses,
    // for the "morvane://" scheme).
    for (QString &arg : args)
        if (arg.startsWith(QLatin1String("file://")))
            arg = QUrl(arg).toLocalFile();
    TTranslations::Install(QApplication::applicationDirPath(), TTranslations::Setting(TTranslations::SettingsFile()));

    // Registering the project file type is this start's own job even while a window runs,
    // so it is done before anything is handed over.
    if (TAppCore::IsRegisterParam(args))
        return TAppCore::RegisterProjectFileType() ? 0 : 1;

    // A second start only hands its parameters to the running window. That window runs in
    // another folder, so a file named relative to this start's folder goes over as a full path.
    QStringList handedOver;
    for (const QString &arg : args) {
        const QFileInfo file(arg);
        handedOver << (file.isRelative() && file.isFile() ? file.absoluteFilePath() : arg);
    }
    // One window per user, decided before anything else is built: a start that is not
    // the window hands over and ends without touching any folder.
    TSingleInstance instance;
    switch (instance.Claim(TAppCore::DefaultTempFolder())) {
    case TSingleInstance::clFirst:
        break;
    case TSingleInstance::clOther:
        if (instance.SendToRunning(handedOver, 15000))
            return 0;
        std::fprintf(stderr, "Morvane Video Downloader is already running, but it does not answer.\n");
        return 1;
    case TSingleInstance::clNoLock:
        if (instance.SendToRunning(handedOver, 200))
            return 0;
        break;
    }
    instance.Listen();

    TAppWindows windows;
    TMainForm &main = *windows.Main;
    if (!main.IsInitialized())
        return 1;
    if (main.Core().ProcessCommandLine(args))
        return 0;

    QObject::connect(&instance, &TSingleInstance::ParamsReceived, &main, [&main](const QStringList &received) {
        if (main.isMinimized())
            main.showNormal();
        main.raise();
        main.activateWindow();
        main.SecondStartParams(received);
    });
    instance.StartDelivering();

    // A polite kill, a closed terminal, Ctrl+C and the desktop's log-out end the program
    // as closing the window does: downloads stopped, the list kept for the next start.
    auto *watcher = new TSignalWatcher({SIGINT, SIGTERM, SIGHUP, SIGPIPE}, &app);
    QObject::connect(watcher, &TSignalWatcher::Received, &main, [&main](int sig) {
        if (sig != SIGPIPE) // a reader of our output that went away is no reason to end
            main.EndSession();
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                     [&main](QSessionManager &) { main.EndSession(); }, Qt::DirectConnection);

    if (beforeShow)
        beforeShow(main);
    main.show();
    TPasswordPrompt::AskIfNeeded(&main, main.Core().SettingsManager);
    // Links on the command line (a web link, "morvane://add?url=...") come after the list
    // of the last run is back.
    QTimer::singleShot(0, &main, [&main, args] { main.AddHandedLinks(args); });
    return app.exec();
}
