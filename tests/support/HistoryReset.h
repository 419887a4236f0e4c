#pragma once
// The download history lives in the sandbox's application data folder for the whole test
// program; tests that download the same video in several cases start each with none.
#include <QFile>
#include <QStandardPaths>

namespace mvdtest {

inline void ForgetDownloadHistory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QStringLiteral("/MorvaneVideoDownloader/history.db");
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(base + QLatin1String(suffix));
}

} // namespace mvdtest
