#pragma once
#include <QString>

namespace Constants::Update {

// Sent by the update checks, the engine downloads and the thumbnail download.
inline QString BrowserUserAgent()
{
    return QStringLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/106.0.0.0 Safari/537.36");
}

// Appended to the maker's site address to fetch the latest release document.
inline QString UpdateInfoPath()
{
    return QStringLiteral("/version/latest/1");
}

// The program's own version, compared with the announced one.
inline QString ProgramVersion()
{
    return QStringLiteral(MVD_VERSION);
}

// Stands for the remote release tag in the engine download addresses.
inline QString VersionPlaceholder()
{
    return QStringLiteral("%VERSION_STR%");
}

} // namespace Constants::Update
