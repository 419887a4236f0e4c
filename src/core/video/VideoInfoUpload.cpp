/*
 * Packs a link and its video JSON into a small JSON body and posts it with the same headers as the
 * lookup. Start copies its arguments into a detached thread that runs Send, so the encoding
 * happens there too. A failed upload shows up in the log alone: true from Start means that the
 * thread began, not that the service took the data.
 */
#include "core/video/VideoInfoUpload.h"

#include "core/video/VideoInfoServiceConstants.h"
#include "core/video/VideoInfoGetThread.h"
#include "core/util/JsonText.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/Uploader.h"

#include <thread>

QString TVideoInfoUpload::BuildBody(const QString &Link, const QString &JsonData)
{
    // Base64 text holds no quotes or backslashes, so it needs no JSON escaping, unlike the link.
    const QString payload = Base64Encode(JsonData);
    return QStringLiteral("{\"url\": ") + JsonQuoted(Link) + QStringLiteral(", \"payload\": \"") + payload +
           QStringLiteral("\"}");
}

void TVideoInfoUpload::Send(const QString &ServiceUrl, const QString &ClientId, const QString &ClientSecret,
                            const QString &Link, const QString &JsonData)
{
    if (ServiceUrl.isEmpty())
        return;
    // An exception that left the detached thread's function would end the whole program.
    try {
        TUploader uploader;
        uploader.UploadJson(ServiceUrl, Constants::VideoInfoService::UserAgent(), BuildBody(Link, JsonData),
                            TVideoInfoGetThread::ServiceHeaders(ClientId, ClientSecret));
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TUploader.UploadJson"), e);
    }
}

bool TVideoInfoUpload::Start(const QString &ServiceUrl, const QString &ClientId, const QString &ClientSecret,
                             const QString &Link, const QString &JsonData)
{
    if (ServiceUrl.isEmpty())
        return false; // the cache is off: nothing leaves the machine
    try {
        std::thread([ServiceUrl, ClientId, ClientSecret, Link, JsonData] {
            Send(ServiceUrl, ClientId, ClientSecret, Link, JsonData);
        }).detach();
        return true;
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoInfoUpload.Start"), e);
        return false;
    }
}
