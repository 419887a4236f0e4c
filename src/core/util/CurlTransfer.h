#pragma once
#include "core/util/Downloader.h"

#include <QByteArray>
#include <QString>

#include <functional>

// One HTTP request over libcurl: the common part of the downloader, the uploader and the
// feedback post. Each object owns one easy handle; requests are made one after another.
// Every request has an overall deadline and a cap on the answer's size, so no peer can
// hold a worker (and whoever waits for it) or fill memory for ever.
class TCurlTransfer
{
public:
    struct TResult
    {
        bool Completed = false; // a response arrived (any status)
        bool Aborted = false;   // ended by the progress or body receiver or the stop flag
        bool TimedOut = false;  // the deadline passed
        bool TooLarge = false;  // the answer went past the size cap
        long Status = 0;
        QString ErrorMsg;       // transport error text when not Completed
    };
    // Receives each piece of the body; returns false to end the transfer.
    using TBodySink = std::function<bool(const char *data, size_t size)>;
    // Total announced (0 when unknown), bytes so far; returns true to end the transfer.
    using TProgressSink = std::function<bool(qint64 total, qint64 now)>;

    // Defaults for requests whose owner sets nothing else.
    static constexpr int DefaultTimeLimitMs = 120 * 1000;
    static constexpr qint64 DefaultMaxBodyBytes = 64 * 1024 * 1024;
    // How often a waiting request looks at its stop flag.
    static constexpr int StopCheckMs = 50;

    TCurlTransfer();
    ~TCurlTransfer();
    TCurlTransfer(const TCurlTransfer &) = delete;
    TCurlTransfer &operator=(const TCurlTransfer &) = delete;

    // Whole request, connection and answer included (0 or less: the default).
    void SetTimeLimitMs(int Ms) { FTimeLimitMs = Ms > 0 ? Ms : DefaultTimeLimitMs; }
    // Most body bytes taken from an answer (0 or less: the default).
    void SetMaxBodyBytes(qint64 Bytes) { FMaxBodyBytes = Bytes > 0 ? Bytes : DefaultMaxBodyBytes; }
    // Asked often (also while nothing arrives, from the thread that runs the request);
    // true ends the request at once.
    using TStopCheck = std::function<bool()>;
    void SetStopCheck(TStopCheck Check) { FStopCheck = std::move(Check); }

    // Receives each line of the answer's head (also of a redirect's), with its line end.
    using THeaderSink = std::function<void(const QByteArray &line)>;
    void SetHeaderSink(THeaderSink Sink) { FHeaderSink = std::move(Sink); }
    // method: "GET", "HEAD" or "POST" (body sent only with POST). An empty userAgent sends none.
    TResult Perform(const QByteArray &method, const QString &url, const QString &userAgent,
                    const THttpHeaders &headers, const QByteArray &body, const TBodySink &bodySink,
                    const TProgressSink &progressSink);

private:
    void *FHandle = nullptr;
    void *FMulti = nullptr;
    int FTimeLimitMs = DefaultTimeLimitMs;
    qint64 FMaxBodyBytes = DefaultMaxBodyBytes;
    TStopCheck FStopCheck;
    THeaderSink FHeaderSink;
};
