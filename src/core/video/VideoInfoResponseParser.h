#pragma once
#include "core/video/VideoInfoServiceResponse.h"

#include <QString>

#include <memory>

class TVideoInfoResponseParser
{
public:
    // The string members "url" and "payload" of a JSON object (empty when missing or not
    // strings). A text that is not a JSON object gives no response (nullptr).
    std::shared_ptr<TVideoInfoServiceResponse> ParseGetResponse(const QString &JsonStr) const;
};
