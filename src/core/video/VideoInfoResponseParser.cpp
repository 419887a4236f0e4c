/*
 * Turns the cache's JSON reply into a response object; the payload is passed on as the text it
 * arrived as, with no Base64 decoding here.
 */
#include "core/video/VideoInfoResponseParser.h"

#include <QJsonDocument>
#include <QJsonObject>

std::shared_ptr<TVideoInfoServiceResponse> TVideoInfoResponseParser::ParseGetResponse(const QString &JsonStr) const
{
    const QJsonDocument doc = QJsonDocument::fromJson(JsonStr.toUtf8());
    if (!doc.isObject())
        return nullptr;
    const QJsonObject obj = doc.object();
    return std::make_shared<TVideoInfoServiceResponse>(obj.value(QStringLiteral("url")).toString(),
                                                       obj.value(QStringLiteral("payload")).toString());
}
