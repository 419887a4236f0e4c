#pragma once
#include "utils/Downloader.h"

#include <QByteArray>
#include <QString>

#include <functional>

// One HTTP request over libcurl: the common part of the downloader, the uploader and the
// feedback post. Each object owns one easy handle; requests are made one after another.
class TCurlTransfer
{
public:
    struct TResult
    {
        bool Completed = false; // a response arrived (any status)
        bool Aborted = false;   // ended by the progress or body receiver
        long Status = 0;
        QString ErrorMsg;       // transport error text when not Completed
    };
    // Receives each piece of the body; returns false to end the transfer.
    using TBodySink = std::function<bool(const char *data, size_t size)>;
    // Total announced (0 when unknown), bytes so far; returns true to end the transfer.
    using TProgressSink = std::function<bool(qint64 total, qint64 now)>;

    TCurlTransfer();
    ~TCurlTransfer();
    TCurlTransfer(const TCurlTransfer &) = delete;
    TCurlTransfer &operator=(const TCurlTransfer &) = delete;

    // method: "GET" or "POST" (body sent only with POST). An empty userAgent sends none.
    TResult Perform(const QByteArray &method, const QString &url, const QString &userAgent,
                    const THttpHeaders &headers, const QByteArray &body, const TBodySink &bodySink,
                    const TProgressSink &progressSink);

private:
    void *FHandle = nullptr;
};
