/*
 * Performs one HTTP request at a time through libcurl, which is loaded at run time into a table of
 * function pointers. Perform sets up an easy handle, drives it through a multi handle and blocks
 * its caller until the transfer ends. Meanwhile curl calls the static callbacks, which reach the
 * caller's sinks and record the reason for a stop in a TCallContext on Perform's stack. The result
 * is then built from that context and curl's own code.
 */
#include "core/util/CurlTransfer.h"

#include "platform/LazyLibrary.h"

#include <QCoreApplication>
#include <curl/curl.h>

#include <mutex>

namespace {

// libcurl is loaded at the first transfer, not at start-up: with its TLS, Kerberos and LDAP
// libraries it costs more start-up time than the rest of the program, and most runs of the
// headless program never make a request.
struct TCurlApi
{
    // Types are taken from curl's header, so each call through the table is checked against the
    // real signature.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_reset) easy_reset = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    bool Loaded = false;
};

using LazyLibrary::Resolve;

// The loaded library, or one whose Loaded is false when libcurl is missing (every transfer
// then fails with a message instead of the program failing to start).
const TCurlApi &Curl()
{
    // A static local is initialised once even when several threads arrive together, so loading and
    // global_init run a single time. A failed load is remembered too and is not tried again.
    static const TCurlApi api = [] {
        TCurlApi a;
        // The destructor of QLibrary does not unload the library, so the resolved pointers stay
        // valid after this local is gone.
        QLibrary lib(QStringLiteral("curl"), 4);
        if (!LazyLibrary::Load(lib))
            return a;
        // The chain stops at the first symbol that is not found and leaves Loaded false, so a
        // partly filled table is never used for a transfer.
        a.Loaded = Resolve(lib, "curl_global_init", a.global_init) && Resolve(lib, "curl_easy_init", a.easy_init)
                   && Resolve(lib, "curl_easy_cleanup", a.easy_cleanup) && Resolve(lib, "curl_easy_reset", a.easy_reset)
                   && Resolve(lib, "curl_easy_setopt", a.easy_setopt) && Resolve(lib, "curl_easy_getinfo", a.easy_getinfo)
                   && Resolve(lib, "curl_easy_strerror", a.easy_strerror) && Resolve(lib, "curl_multi_init", a.multi_init)
                   && Resolve(lib, "curl_multi_cleanup", a.multi_cleanup)
                   && Resolve(lib, "curl_multi_add_handle", a.multi_add_handle)
                   && Resolve(lib, "curl_multi_remove_handle", a.multi_remove_handle)
                   && Resolve(lib, "curl_multi_perform", a.multi_perform)
                   && Resolve(lib, "curl_multi_info_read", a.multi_info_read) && Resolve(lib, "curl_multi_poll", a.multi_poll)
                   && Resolve(lib, "curl_slist_append", a.slist_append) && Resolve(lib, "curl_slist_free_all", a.slist_free_all);
        // Has to come before any handle is created; handles are made only through Curl(), which
        // guarantees that order.
        if (a.Loaded)
            a.global_init(CURL_GLOBAL_DEFAULT);
        return a;
    }();
    return api;
}

// State of one Perform call, shared with the callbacks through curl's user-data pointers. The
// sinks are borrowed from the caller or the transfer object, and each may hold an empty function,
// hence the double checks before the calls.
struct TCallContext
{
    const TCurlTransfer::TBodySink *Body = nullptr;
    const TCurlTransfer::TProgressSink *Progress = nullptr;
    const TCurlTransfer::TStopCheck *Stop = nullptr;
    const TCurlTransfer::THeaderSink *Header = nullptr;
    // Counts the header bytes of the whole transfer, so the heads of redirect answers add up with
    // the final one.
    qint64 Headers = 0;
    // Zero means that WriteCallback applies no limit.
    qint64 MaxBody = 0;
    qint64 Received = 0;
    bool Aborted = false;
    bool TooLarge = false;
};

// Passes header data to the sink as a copy. Returning a count other than the one received makes
// curl fail the transfer, so 0 ends it once the total passes 262144 bytes. This sets neither
// Aborted nor TooLarge, and the message then comes from curl.
size_t HeaderCallback(char *data, size_t size, size_t count, void *userData)
{
    auto *ctx = static_cast<TCallContext *>(userData);
    const size_t bytes = size * count;
    // The answer's head is capped like its body.
    ctx->Headers += qint64(bytes);
    if (ctx->Headers > 256 * 1024)
        return 0;
    if (ctx->Header && *ctx->Header)
        (*ctx->Header)(QByteArray(data, qsizetype(bytes)));
    return bytes;
}

size_t WriteCallback(char *data, size_t size, size_t count, void *userData)
{
    auto *ctx = static_cast<TCallContext *>(userData);
    const size_t bytes = size * count;
    // Counted before delivery, so the block that crosses the limit never reaches the sink: with a
    // limit of 1000 and 900 received, a block of 200 makes 1100 and is dropped whole.
    ctx->Received += static_cast<qint64>(bytes);
    if (ctx->MaxBody > 0 && ctx->Received > ctx->MaxBody) {
        ctx->TooLarge = true;
        return 0;
    }
    if (ctx->Body && *ctx->Body && !(*ctx->Body)(data, bytes)) {
        ctx->Aborted = true;
        return 0; // makes curl end the transfer with a write error
    }
    return bytes;
}

// Asks the stop check first, then reports progress; either one answering true ends the transfer,
// since curl aborts on a nonzero return. The total is 0 as long as the size is unknown.
int ProgressCallback(void *userData, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t)
{
    auto *ctx = static_cast<TCallContext *>(userData);
    if (ctx->Stop && *ctx->Stop && (*ctx->Stop)()) {
        ctx->Aborted = true;
        return 1;
    }
    if (ctx->Progress && *ctx->Progress && (*ctx->Progress)(static_cast<qint64>(dlTotal), static_cast<qint64>(dlNow))) {
        ctx->Aborted = true;
        return 1;
    }
    return 0;
}

} // namespace

// Without the library both handles stay null, and Perform turns that into an error message.
TCurlTransfer::TCurlTransfer()
{
    if (!Curl().Loaded)
        return;
    FHandle = Curl().easy_init();
    FMulti = Curl().multi_init();
}

// The null checks also keep the destructor from calling through an unfilled table. Perform has
// already detached the easy handle, so the two can be freed separately.
TCurlTransfer::~TCurlTransfer()
{
    if (FMulti)
        Curl().multi_cleanup(static_cast<CURLM *>(FMulti));
    if (FHandle)
        Curl().easy_cleanup(static_cast<CURL *>(FHandle));
}

TCurlTransfer::TResult TCurlTransfer::Perform(const QByteArray &method, const QString &url, const QString &userAgent,
                                              const THttpHeaders &headers, const QByteArray &body,
                                              const TBodySink &bodySink, const TProgressSink &progressSink)
{
    TResult result;
    CURL *curl = static_cast<CURL *>(FHandle);
    CURLM *multi = static_cast<CURLM *>(FMulti);
    if (!curl || !multi) {
        result.ErrorMsg = Curl().Loaded ? QCoreApplication::translate("TCurlTransfer", "The HTTP client could not be created.")
                                        : QCoreApplication::translate("TCurlTransfer", "The HTTP client library (libcurl) cannot be loaded.");
        return result;
    }
    // Drops the options of the previous request, such as its method and headers. Connections are
    // kept by the multi handle and can be reused.
    Curl().easy_reset(curl);

    TCallContext ctx;
    ctx.Body = &bodySink;
    ctx.Progress = &progressSink;
    ctx.Stop = &FStopCheck;
    ctx.MaxBody = FMaxBodyBytes;
    // Starts empty, so an empty text after the transfer means that curl gave no detail.
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agentBytes = userAgent.toUtf8();
    Curl().easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    Curl().easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps curl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own list, so an answer cannot lead the transfer to another scheme.
    Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Release downloads are served through redirects to a storage host.
    Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // A dead peer must not hold a worker (and the window waiting for it) forever.
    Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // Together with the next option: under 1 byte per second for 60 seconds ends the transfer.
    Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // A peer that trickles just fast enough for the rule above is ended by the deadline.
    Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(FTimeLimitMs));
    // Lets curl refuse an answer by its announced size; WriteCallback counts the bytes for answers
    // that announce none.
    Curl().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(FMaxBodyBytes));
    if (!agentBytes.isEmpty())
        Curl().easy_setopt(curl, CURLOPT_USERAGENT, agentBytes.constData());

    // Curl does not copy this list, so it must live until the transfer is over.
    curl_slist *headerList = nullptr;
    for (const THttpHeader &h : headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        const QByteArray line = h.Value.isEmpty() ? (h.Name.toUtf8() + ';') : (h.Name.toUtf8() + ": " + h.Value.toUtf8());
        headerList = Curl().slist_append(headerList, line.constData());
    }
    // POST and HEAD are recognised; any other method is sent as GET, and the body is used for POST
    // only.
    const bool isPost = method == "POST";
    if (isPost)
        headerList = Curl().slist_append(headerList, "Expect:"); // no 100-continue round trip
    if (headerList)
        Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

    if (isPost) {
        Curl().easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit length allows zero bytes inside the body. Curl keeps only a pointer to the
        // data, so the caller's array must stay unchanged until Perform returns.
        Curl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        Curl().easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    } else if (method == "HEAD") {
        Curl().easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        Curl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    ctx.Header = &FHeaderSink;
    Curl().easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    Curl().easy_setopt(curl, CURLOPT_HEADERDATA, &ctx);

    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteCallback);
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &ctx);
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &ctx);

    // Driven through the multi interface so that a stop is seen within StopCheckMs even
    // while the peer sends nothing (the easy interface looks about once a second).
    CURLcode code = CURLE_OK;
    bool finished = false;
    // If the handle cannot be added, the loop is skipped and the code set here supplies the error
    // text.
    if (Curl().multi_add_handle(multi, curl) != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        finished = true;
    }
    while (!finished) {
        int running = 0;
        if (Curl().multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        // The result is copied out at once because the message belongs to curl and does not
        // survive removal of the handle.
        while (CURLMsg *msg = Curl().multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) {
                code = msg->data.result;
                finished = true;
            }
        }
        if (finished || running == 0) {
            finished = true;
            break;
        }
        // Asked on every round, since curl's progress callback alone may come too seldom. Breaking
        // here leaves the transfer unfinished, and removing the handle below ends it.
        if (FStopCheck && FStopCheck()) {
            ctx.Aborted = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Sleeps until there is network activity or StopCheckMs has passed, so the loop neither
        // spins nor misses a stop for long.
        Curl().multi_poll(multi, nullptr, 0, StopCheckMs, nullptr);
    }
    // The handle is detached first, because the header list may be freed only when curl no longer
    // uses it. It also readies both handles for the next Perform.
    Curl().multi_remove_handle(multi, curl);
    Curl().slist_free_all(headerList);

    // Stays 0 when no answer arrived, for example when the connection failed.
    long status = 0;
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.Status = status;
    result.Aborted = ctx.Aborted;
    // The limit shows in two ways: WriteCallback's flag, where curl itself reports just a write
    // error, or curl's own size code.
    result.TooLarge = ctx.TooLarge || code == CURLE_FILESIZE_EXCEEDED;
    result.TimedOut = code == CURLE_OPERATION_TIMEDOUT;
    // Completed speaks of the transfer, not the HTTP outcome: a 404 answer ends with CURLE_OK too,
    // so callers must look at Status.
    if (code == CURLE_OK) {
        result.Completed = true;
    } else if (ctx.Aborted) {
        result.ErrorMsg = QCoreApplication::translate("TCurlTransfer", "The transfer was aborted.");
    } else if (result.TooLarge) {
        // Whole megabytes by integer division: a limit of 8388608 bytes is shown as 8.
        result.ErrorMsg = QCoreApplication::translate("TCurlTransfer", "The answer is larger than %1 MB; it was stopped.").arg(FMaxBodyBytes / (1024 * 1024));
    } else {
        // Curl's detailed text is preferred; the general text for the code fills in when there is
        // none.
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        result.ErrorMsg = detail.isEmpty() ? QString::fromUtf8(Curl().easy_strerror(code)) : detail;
    }
    return result;
}
