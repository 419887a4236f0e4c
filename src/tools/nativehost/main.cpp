// The browsers' native messaging host: started by the browser with the extension's origin
// (Chromium) or its manifest and id (Firefox) as arguments, which it does not need; it
// talks on its standard input and output only.
#include "tools/nativehost/NativeHost.h"

#include "core/app/WindowLink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {

bool DeliverToWindow(const QString &link, QString &error)
{
    if (TWindowLink::SendToRunning({link}, 3000))
        return true;
    // No window runs: start one with the link, which it adds once it is up.
    const QString window = QCoreApplication::applicationDirPath() + QStringLiteral("/MorvaneVideoDownloader");
    if (!QFileInfo(window).isExecutable()) {
        error = QStringLiteral("The window program of Morvane Video Downloader is not installed.");
        return false;
    }
    QProcess process;
    process.setProgram(window);
    process.setArguments({link});
    // Our output is the browser's channel: the window writes nothing into it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        error = QStringLiteral("Morvane Video Downloader could not be started.");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("MorvaneVideoDownloader"));
    TNativeHost host;
    host.Deliver = &DeliverToWindow;
    return host.Serve(stdin, stdout);
}
