#pragma once
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

// Request headers passed with a transfer, sent in list order.
struct THttpHeader
{
    QString Name;
    QString Value;
};
using THttpHeaders = QList<THttpHeader>;

namespace Utils::Downloader {
// Byte progress of a transfer. Total is the body size the server announced (0 or less
// when it announced none), Progress the bytes received so far; the receiver sets Abort
// to end the transfer. Called on the thread that runs the transfer.
using TDownloadProgressEvent = std::function<void(qint64 Total, qint64 Progress, bool &Abort)>;
} // namespace Utils::Downloader

// HTTP GET into a string or a file. Each call opens its own connection handle and makes
// up to three attempts; it never throws for network or HTTP failures.
class TDownloader
{
public:
    using TDownloadProgressEvent = Utils::Downloader::TDownloadProgressEvent;

    TDownloader() = default;
    TDownloader(const TDownloader &) = delete;
    TDownloader &operator=(const TDownloader &) = delete;

    // Body of the first response with a status from 200 to 299, decoded as UTF-8 (a
    // byte-order mark selects its encoding and is dropped). Empty when every attempt
    // failed or the transfer was aborted.
    QString DownloadString(const QString &Url, const QString &UserAgent, const THttpHeaders &Headers = {});

    // Downloads the body to FilePath. The body is written beside the target under a
    // temporary name and moved into place only after a 2xx answer, so a failed or aborted
    // download never leaves a partial file and never replaces an existing one.
    // ErrorMsg is empty on success, else the message of the last failure (a transport
    // error, a status outside 200-299, a target that cannot be written, or an abort).
    void DownloadToFile(const QString &Url, const QString &UserAgent, const QString &FilePath, QString &ErrorMsg,
                        const THttpHeaders &Headers = {});

    // Ends the running transfer within a few tens of milliseconds, also while the peer
    // sends nothing; no further attempt is made. May be called from any thread.
    void Stop() { FAbort = true; }
    // A flag of the caller (the window's Abort, a signal) that ends the call as Stop does;
    // unlike Stop it also holds when set before the call starts.
    void SetAbortFlag(const std::atomic<bool> *Flag) { FAbortFlag = Flag; }

    // Most bytes taken of a body (0 or less: DefaultMaxBytes). A body that goes past it
    // ends the call at once as failed (no further attempt); nothing is written or returned.
    void SetMaxBytes(qint64 Bytes) { FMaxBytes = Bytes > 0 ? Bytes : DefaultMaxBytes; }
    // Deadline of the whole call, from the first request to the last byte, every attempt
    // and pause included (0 or less: the default): a slow server costs it once, not once
    // per attempt.
    void SetTimeLimitMs(int Ms) { FTimeLimitMs = Ms > 0 ? Ms : DefaultTimeLimitMs; }
    // True when the last call ended because the body went past the size cap.
    bool TooLarge() const { return FTooLarge; }

    qint64 Total() const { return FTotal; }
    qint64 Progress() const { return FProgress; }
    // Status of the last completed attempt (0 when none completed).
    long LastStatus() const { return FLastStatus; }

    TDownloadProgressEvent OnProgress;

    // Pauses between attempts (milliseconds): after a status outside 200-299 and after a
    // transport error.
    static constexpr int StatusRetryWaitMs = 200;
    static constexpr int ErrorRetryWaitMs = 50;
    static constexpr int Attempts = 3;
    // Documents (update and release answers, checksum lists, cache answers) are small.
    static constexpr qint64 DefaultMaxBytes = 32 * 1024 * 1024;
    static constexpr int DefaultTimeLimitMs = 60 * 1000;

private:
    bool HandleProgress(qint64 total, qint64 now);
    bool StopRequested() const { return FAbort || (FAbortFlag && FAbortFlag->load()); }
    // Pause between attempts that a stop cuts short.
    void RetryPause(int ms) const;

    std::atomic<qint64> FTotal{0};
    std::atomic<qint64> FProgress{0};
    std::atomic<bool> FAbort{false};
    std::atomic<long> FLastStatus{0};
    std::atomic<bool> FTooLarge{false};
    const std::atomic<bool> *FAbortFlag = nullptr;
    qint64 FMaxBytes = DefaultMaxBytes;
    int FTimeLimitMs = DefaultTimeLimitMs;
};
