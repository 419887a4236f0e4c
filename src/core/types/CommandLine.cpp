/*
 * Removes the listed temporary files, ignoring failures and keeping the list.
 */
#include "types/CommandLine.h"

#include <QFile>

void TCommandLine::ClearTempFiles()
{
    for (const QString &path : std::as_const(FTempFilesToDelete))
        QFile::remove(path);
}
