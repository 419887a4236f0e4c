#include "utils/CurlTransfer.h"

#include <curl/curl.h>

#include <mutex>

namespace {

void EnsureCurlReady()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCallContext
{
    const TCurlTransfer::TBodySink *Body = nullptr;
    const TCurlTransfer::TProgressSink *Progress = nullptr;
    bool Aborted = false;
};

size_t WriteCallback(char *data, size_t size, size_t count, void *userData)
{
    auto *ctx = static_cast<TCallContext *>(userData);
    const size_t bytes = size * count;
    if (ctx->Body && *ctx->Body && !(*ctx->Body)(data, bytes)) {
        ctx->Aborted = true;
        return 0; // makes curl end the transfer with a write error
    }
    return bytes;
}

int ProgressCallback(void *userData, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t)
{
    auto *ctx = static_cast<TCallContext *>(userData);
    if (ctx->Progress && *ctx->Progress && (*ctx->Progress)(static_cast<qint64>(dlTotal), static_cast<qint64>(dlNow))) {
        ctx->Aborted = true;
        return 1;
    }
    return 0;
}

} // namespace

TCurlTransfer::TCurlTransfer()
{
    EnsureCurlReady();
    FHandle = curl_easy_init();
}

TCurlTransfer::~TCurlTransfer()
{
    if (FHandle)
        curl_easy_cleanup(static_cast<CURL *>(FHandle));
}

TCurlTransfer::TResult TCurlTransfer::Perform(const QByteArray &method, const QString &url, const QString &userAgent,
                                              const THttpHeaders &headers, const QByteArray &body,
                                              const TBodySink &bodySink, const TProgressSink &progressSink)
{
    TResult result;
    CURL *curl = static_cast<CURL *>(FHandle);
    if (!curl) {
        result.ErrorMsg = QStringLiteral("The HTTP client could not be created.");
        return result;
    }
    curl_easy_reset(curl);

    TCallContext ctx;
    ctx.Body = &bodySink;
    ctx.Progress = &progressSink;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agentBytes = userAgent.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Release downloads are served through redirects to a storage host.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // A dead peer must not hold a worker (and the window waiting for it) forever.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    if (!agentBytes.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agentBytes.constData());

    curl_slist *headerList = nullptr;
    for (const THttpHeader &h : headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        const QByteArray line = h.Value.isEmpty() ? (h.Name.toUtf8() + ';') : (h.Name.toUtf8() + ": " + h.Value.toUtf8());
        headerList = curl_slist_append(headerList, line.constData());
    }
    const bool isPost = method == "POST";
    if (isPost)
        headerList = curl_slist_append(headerList, "Expect:"); // no 100-continue round trip
    if (headerList)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

    if (isPost) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &ctx);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headerList);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.Status = status;
    result.Aborted = ctx.Aborted;
    if (code == CURLE_OK) {
        result.Completed = true;
    } else if (ctx.Aborted) {
        result.ErrorMsg = QStringLiteral("The transfer was aborted.");
    } else {
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        result.ErrorMsg = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
    }
    return result;
}
