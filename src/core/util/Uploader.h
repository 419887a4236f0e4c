#pragma once
#include "core/util/Downloader.h"

#include <atomic>

// HTTP POST of a JSON text. One attempt; the answer is read and dropped, errors only go
// to the file log.
class TUploader
{
public:
    using TDownloadProgressEvent = Utils::Downloader::TDownloadProgressEvent;

    TUploader() = default;
    TUploader(const TUploader &) = delete;
    TUploader &operator=(const TUploader &) = delete;

    // Posts JsonData as UTF-8 without a byte-order mark.
    void UploadJson(const QString &Url, const QString &UserAgent, const QString &JsonData,
                    const THttpHeaders &Headers = {});
    // Kept for symmetry with TDownloader; an upload is not cut short.
    void Stop() { FAbort = true; }

    // Status of the answer (0 when the request failed); for diagnostics only.
    long LastStatus() const { return FLastStatus; }

    TDownloadProgressEvent OnProgress;

    static constexpr int TimeLimitMs = 60 * 1000;

private:
    std::atomic<qint64> FTotal{0};
    std::atomic<qint64> FProgress{0};
    std::atomic<bool> FAbort{false};
    std::atomic<long> FLastStatus{0};
};
