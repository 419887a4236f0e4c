/*
 * Runs a GET up to Attempts times, collecting the body in memory or in a QSaveFile. TCurlTransfer
 * does the network work and calls back into HandleProgress, which publishes the counters and tells
 * it whether to stop. Stop(), the progress receiver and the caller's flag all meet in
 * StopRequested(), which the transfer, the pauses and the attempt loops consult. One clock covers
 * the whole call, so each attempt gets only the time that is left. An abort, an oversized body or
 * a local file error ends the call; transport errors and statuses outside 200-299 lead to another
 * attempt.
 */
#include "core/util/Downloader.h"

#include "core/util/CurlTransfer.h"
#include "core/log/FileLogger.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringDecoder>
#include <QElapsedTimer>
#include <QThread>

namespace {

bool IsSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}

// Without a byte-order mark the bytes are read as UTF-8, whatever charset the response headers
// name; invalid sequences become replacement characters rather than an error.
QString DecodeBody(const QByteArray &bytes)
{
    // A byte-order mark decides the encoding and is not part of the text.
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder(bytes);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

// Returns true to end the transfer, as TProgressSink expects. The receiver sees the current stop
// state in abort and can only add a stop: setting it to true is latched in FAbort, while setting
// it back to false changes nothing, because the result is read afresh from StopRequested().
bool TDownloader::HandleProgress(qint64 total, qint64 now)
{
    FTotal = total;
    FProgress = now;
    bool abort = StopRequested();
    if (OnProgress) {
        OnProgress(total, now, abort);
        if (abort)
            FAbort = true;
    }
    return StopRequested();
}

// Sleeps in 10 ms slices so that a stop from another thread is noticed within about one slice
// instead of after the whole pause.
void TDownloader::RetryPause(int ms) const
{
    QElapsedTimer waited;
    waited.start();
    while (!StopRequested() && waited.elapsed() < ms)
        QThread::msleep(10);
}

QString TDownloader::DownloadString(const QString &Url, const QString &UserAgent, const THttpHeaders &Headers)
{
    // Clears a Stop() left from an earlier call, so the object can be used again. The caller's
    // flag is not touched and still ends this call if it is already set.
    FAbort = false;
    FTooLarge = false;
    FLastStatus = 0;
    TCurlTransfer transfer;
    transfer.SetMaxBodyBytes(FMaxBytes);
    transfer.SetStopCheck([this] { return StopRequested(); });
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0; attempt < Attempts && !StopRequested(); ++attempt) {
        // The limit is shared by all attempts: with 60000 ms, a first attempt that fails after
        // 45000 ms and a 200 ms pause leave about 14800 ms for the second. Zero must not reach
        // SetTimeLimitMs, which would take it as a request for its own default.
        const qint64 left = FTimeLimitMs - clock.elapsed();
        if (left <= 0)
            break;
        transfer.SetTimeLimitMs(int(left));
        // Fresh for each attempt, so the partial body of a failed one is never joined to the next.
        QByteArray buffer;
        FTotal = 0;
        FProgress = 0;
        const TCurlTransfer::TResult r = transfer.Perform(
            "GET", Url, UserAgent, Headers, QByteArray(),
            [&buffer](const char *data, size_t size) {
                buffer.append(data, static_cast<qsizetype>(size));
                return true;
            },
            [this](qint64 total, qint64 now) { return HandleProgress(total, now); });
        // Also drops a body that arrived completely if a stop came in meanwhile.
        if (r.Aborted || StopRequested())
            return QString(); // an abort ends the whole call, not just this attempt
        if (r.TooLarge) {
            // Another attempt would only fetch the same again.
            FTooLarge = true;
            Log(QStringLiteral("TDownloader.DownloadString: ") + r.ErrorMsg + QStringLiteral(" (") + Url + QLatin1Char(')'),
                QStringLiteral("Error"));
            return QString();
        }
        if (r.Completed) {
            // Stays set if a later attempt fails in transport, so LastStatus() can still report,
            // say, a 503 from the first attempt.
            FLastStatus = r.Status;
            if (IsSuccessStatus(r.Status))
                return DecodeBody(buffer);
            RetryPause(StatusRetryWaitMs);
        } else {
            LogException(QStringLiteral("TDownloader.DownloadString"), r.ErrorMsg + QStringLiteral(" (") + Url + QLatin1Char(')'));
            RetryPause(ErrorRetryWaitMs);
        }
    }
    return QString();
}

void TDownloader::DownloadToFile(const QString &Url, const QString &UserAgent, const QString &FilePath,
                                 QString &ErrorMsg, const THttpHeaders &Headers)
{
    FAbort = false;
    FTooLarge = false;
    FLastStatus = 0;
    TCurlTransfer transfer;
    transfer.SetMaxBodyBytes(FMaxBytes);
    transfer.SetStopCheck([this] { return StopRequested(); });
    // FAbort has just been cleared, so this mainly catches a caller's flag set beforehand, before
    // any file is created or request sent.
    if (StopRequested()) {
        ErrorMsg = QCoreApplication::translate("TDownloader", "The download was aborted.");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const qint64 left = FTimeLimitMs - clock.elapsed();
        if (left <= 0) {
            // ErrorMsg still holds the failure of the previous attempt; it is put after the colon
            // to show why the time was spent retrying.
            ErrorMsg = QCoreApplication::translate("TDownloader", "The download took longer than %1 s: ").arg(FTimeLimitMs / 1000) + ErrorMsg;
            return;
        }
        transfer.SetTimeLimitMs(int(left));
        FTotal = 0;
        FProgress = 0;
        // Written beside the target and renamed only after a complete 2xx answer.
        QSaveFile file(FilePath);
        // Each attempt has its own QSaveFile, so a retry starts from an empty temporary file. An
        // existing target stays as it is until commit().
        if (!file.open(QIODevice::WriteOnly)) {
            ErrorMsg = QCoreApplication::translate("TDownloader", "Cannot create the file \"%1\": %2").arg(FilePath, file.errorString());
            LogException(QStringLiteral("TDownloader.DownloadToFile"), ErrorMsg);
            return; // retrying cannot make the folder writable
        }
        bool writeFailed = false;
        const TCurlTransfer::TResult r = transfer.Perform(
            "GET", Url, UserAgent, Headers, QByteArray(),
            [&file, &writeFailed](const char *data, size_t size) {
                // A short write, such as on a full disk, ends the transfer by returning false. The
                // flag records the cause, since the transfer itself reports only that it was
                // aborted.
                if (file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) {
                    writeFailed = true;
                    return false;
                }
                return true;
            },
            [this](qint64 total, qint64 now) { return HandleProgress(total, now); });

        if (r.TooLarge) {
            FTooLarge = true;
            file.cancelWriting();
            ErrorMsg = QCoreApplication::translate("TDownloader", "The download is larger than %1 MB; it was stopped.").arg(FMaxBytes / (1024 * 1024));
            Log(QStringLiteral("TDownloader.DownloadToFile: ") + ErrorMsg + QStringLiteral(" (") + Url + QLatin1Char(')'),
                QStringLiteral("Error"));
            return; // another attempt would only fetch the same again
        }
        // Must come before the Aborted check: the body receiver's false also sets Aborted, and a
        // disk error would otherwise be reported as an abort by the user.
        if (writeFailed) {
            ErrorMsg = QCoreApplication::translate("TDownloader", "Cannot write the file \"%1\": %2").arg(FilePath, file.errorString());
            file.cancelWriting();
            LogException(QStringLiteral("TDownloader.DownloadToFile"), ErrorMsg);
            return;
        }
        if (r.Aborted || StopRequested()) {
            file.cancelWriting();
            ErrorMsg = QCoreApplication::translate("TDownloader", "The download was aborted.");
            return;
        }
        if (r.Completed) {
            FLastStatus = r.Status;
            if (IsSuccessStatus(r.Status)) {
                // Moves the temporary file onto the target. Buffered data may fail to reach the
                // disk only here, so success is not reported before it returns true.
                if (!file.commit()) {
                    ErrorMsg = QCoreApplication::translate("TDownloader", "Cannot write the file \"%1\": %2").arg(FilePath, file.errorString());
                    LogException(QStringLiteral("TDownloader.DownloadToFile"), ErrorMsg);
                    return;
                }
                // Removes the message of an earlier failed attempt; an empty text is how the
                // caller recognises success.
                ErrorMsg.clear();
                return;
            }
            // An error page is not the file that was asked for.
            file.cancelWriting();
            ErrorMsg = QCoreApplication::translate("TDownloader", "The server answered with HTTP status %1.").arg(r.Status);
            Log(QStringLiteral("TDownloader.DownloadToFile: ") + ErrorMsg + QStringLiteral(" (") + Url + QLatin1Char(')'),
                QStringLiteral("Error"));
            RetryPause(StatusRetryWaitMs);
        } else {
            file.cancelWriting();
            ErrorMsg = r.ErrorMsg;
            LogException(QStringLiteral("TDownloader.DownloadToFile"), ErrorMsg + QStringLiteral(" (") + Url + QLatin1Char(')'));
            RetryPause(ErrorRetryWaitMs);
        }
        // The loop head does not look for a stop, so one that arrives during the pause is caught
        // here and replaces the HTTP or transport message. After the last attempt without a stop,
        // the loop ends with that message kept.
        if (StopRequested()) {
            ErrorMsg = QCoreApplication::translate("TDownloader", "The download was aborted.");
            return;
        }
    }
}
