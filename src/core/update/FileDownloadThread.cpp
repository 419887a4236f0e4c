/*
 * Runs one download on a worker thread: Execute hands TDownloader a callback that publishes the
 * percentage and carries the stop request back to it. While the worker runs, the owner follows it
 * through atomics; the error text is a plain string and may be read only after the running flag
 * has dropped.
 */
#include "core/update/FileDownloadThread.h"

#include "core/update/UpdateConstants.h"
#include "core/util/Downloader.h"
#include "core/log/FileLogger.h"
#include <QCoreApplication>

TFileDownloadThread::TFileDownloadThread(const QString &Url, const QString &LocalFilePath)
    : FUrl(Url), FLocalFilePath(LocalFilePath)
{
}

TFileDownloadThread::~TFileDownloadThread()
{
    // Qt aborts the program when a running QThread is destroyed, so this blocks until Execute has
    // returned.
    wait();
}

void TFileDownloadThread::Execute()
{
    FAbort = false;
    FIsRunning = true;
    try {
        if (FUrl.isEmpty()) {
            FErrorMsg = QCoreApplication::translate("TFileDownloadThread", "No download address is set.");
        } else {
            TDownloader downloader;
            // An engine or a runtime archive: tens of megabytes, over a slow line too.
            downloader.SetMaxBytes(MaxBytes);
            downloader.SetTimeLimitMs(TimeLimitMs);
            // Multiplying before the integer division keeps the fraction: 30 of 120 bytes gives
            // 3000 / 120 = 25.
            downloader.OnProgress = [this](qint64 Total, qint64 Progress, bool &Abort) {
                FPercentage = Total > 0 ? static_cast<int>(Progress * 100 / Total) : 0;
                Abort = FAbort;
            };
            if (!FAbort)
                downloader.DownloadToFile(FUrl, Constants::Update::BrowserUserAgent(), FLocalFilePath, FErrorMsg);
        }
    } catch (const std::exception &e) {
        FErrorMsg = QString::fromUtf8(e.what());
        LogException(QStringLiteral("TFileDownloadThread.Execute"), e);
    }
    // Stored last, so a poller that reads false also sees the final FErrorMsg.
    FIsRunning = false;
}
