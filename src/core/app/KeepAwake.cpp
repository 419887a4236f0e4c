#include "core/app/KeepAwake.h"

#include <QCoreApplication>

TKeepAwake::TKeepAwake()
    : FInhibitor(QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Morvane Video Downloader")
                                                               : QCoreApplication::applicationName(),
                 QCoreApplication::translate("TKeepAwake", "Downloads are running"))
{
}

void TKeepAwake::SetActiveCount(int Count)
{
    const bool wanted = Count > 0;
    if (wanted == FWanted)
        return;
    FWanted = wanted;
    // One attempt per start of activity: a desktop that refuses is not asked every tick.
    if (wanted)
        FInhibitor.Hold();
    else
        FInhibitor.Release();
}
