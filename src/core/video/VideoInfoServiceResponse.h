#pragma once
#include <QString>

// Answer of the video information cache for one link: the link and the engine's video
// JSON as text.
class TVideoInfoServiceResponse
{
public:
    TVideoInfoServiceResponse() = default;
    TVideoInfoServiceResponse(const QString &url, const QString &payload) : FUrl(url), FPayload(payload) {}

    QString Url() const { return FUrl; }
    void SetUrl(const QString &value) { FUrl = value; }
    QString Payload() const { return FPayload; }
    void SetPayload(const QString &value) { FPayload = value; }

private:
    QString FUrl;
    QString FPayload;
};
