#pragma once
#include <QString>

namespace Constants::VideoInfoService {

inline QString UserAgent()
{
    return QStringLiteral("MorvaneVideoDownloader");
}

// Appended to the cache service's base address; lookup and upload share it.
inline QString SingleVideoPath()
{
    return QStringLiteral("/SingleVideo");
}

} // namespace Constants::VideoInfoService
