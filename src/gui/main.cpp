// The window program: one instance per user, windows created once, then the event loop.
#include "AppWindows.h"
#include "BenchProbe.h"
#include "Main.h"
#include "SingleInstance.h"
#include "app/AppCore.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MorvaneVideoDownloader"));
    QApplication::setApplicationDisplayName(QStringLiteral("Morvane Video Downloader"));
    QApplication::setDesktopFileName(QStringLiteral("morvane-video-downloader"));
    const QStringList args = QApplication::arguments().mid(1);

    // A second start only hands its parameters to the running window.
    TSingleInstance instance;
    if (instance.SendToRunning(args))
        return 0;

    TAppWindows windows;
    TMainForm &main = *windows.Main;
    if (!main.IsInitialized())
        return 1;
    if (main.Core().ProcessCommandLine(args))
        return 0;

    instance.Listen();
    QObject::connect(&instance, &TSingleInstance::ParamsReceived, &main, [&main](const QStringList &received) {
        if (main.isMinimized())
            main.showNormal();
        main.raise();
        main.activateWindow();
        main.SecondStartParams(received);
    });

    TBenchProbe::AttachIfRequested(main);
    main.show();
    return app.exec();
}
