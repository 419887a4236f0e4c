/*
 * Passes URLs to the desktop's opener, or to StandIn while it is set; ShowInFolder goes through
 * Open, so it is diverted too.
 */
#include "gui/widgets/DesktopOpener.h"

#include <QDesktopServices>
#include <QFileInfo>

std::function<bool(const QUrl &url)> TDesktopOpener::StandIn;

bool TDesktopOpener::Open(const QUrl &url)
{
    if (StandIn)
        return StandIn(url);
    return QDesktopServices::openUrl(url);
}

bool TDesktopOpener::ShowInFolder(const QString &filePath)
{
    return Open(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}
