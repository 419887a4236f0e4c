/*
 * Looks up one link in the cache service on a separate thread and leaves the parsed answer for the
 * owner. Execute builds the lookup address, downloads the body with the abort flag attached and
 * passes a non-empty body to the response parser. An exception is logged and leaves the answer
 * null, the same result as an empty body. The answer is a plain shared pointer without a lock, so
 * the owner reads it after IsRunning has turned false.
 */
#include "core/video/VideoInfoGetThread.h"

#include "core/video/VideoInfoServiceConstants.h"
#include "core/video/VideoInfoResponseParser.h"
#include "core/log/FileLogger.h"

#include <QUrl>

TVideoInfoGetThread::TVideoInfoGetThread(const QString &url, const QString &ServiceUrl, const QString &ClientId,
                                         const QString &ClientSecret)
    : FUrl(url), FServiceUrl(ServiceUrl), FClientId(ClientId), FClientSecret(ClientSecret)
{
}

TVideoInfoGetThread::~TVideoInfoGetThread()
{
    // Execute uses this object's members, so they must outlive it.
    wait();
}

THttpHeaders TVideoInfoGetThread::ServiceHeaders(const QString &ClientId, const QString &ClientSecret)
{
    return {{QStringLiteral("clientId"), ClientId},
            {QStringLiteral("clientSecret"), ClientSecret},
            {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
}

QString TVideoInfoGetThread::EndpointUrl(const QString &BaseUrl)
{
    if (BaseUrl.isEmpty())
        return QString();
    QString base = BaseUrl;
    // Strips every trailing slash, as the appended path brings its own.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + Constants::VideoInfoService::SingleVideoPath();
}

QString TVideoInfoGetThread::LookupUrl(const QString &ServiceUrl, const QString &url)
{
    // The link carries its own "?" and "&"; unescaped it would split into other parameters.
    return ServiceUrl + QStringLiteral("?url=") + QString::fromLatin1(QUrl::toPercentEncoding(url));
}

void TVideoInfoGetThread::Execute()
{
    FIsRunning = true;
    try {
        FVideoInfo.reset();
        if (!FServiceUrl.isEmpty()) {
            TDownloader downloader;
            downloader.SetAbortFlag(&FAbort);
            const QString body = downloader.DownloadString(LookupUrl(FServiceUrl, FUrl),
                                                           Constants::VideoInfoService::UserAgent(),
                                                           ServiceHeaders(FClientId, FClientSecret));
            if (!body.isEmpty())
                FVideoInfo = TVideoInfoResponseParser().ParseGetResponse(body);
        }
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoInfoGetThread.Execute"), e);
    }
    // Cleared last and outside the try block, so a poller sees the end after a failure too.
    FIsRunning = false;
}
