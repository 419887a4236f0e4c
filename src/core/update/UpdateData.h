#pragma once
#include <QString>

// The latest release as the maker's update document announces it.
struct TUpdateData
{
    QString VersionStr; // trimmed
    QString DownloadLink;
    QString ChangeLog;  // HTML
    QString Title;
    QString ReleaseDate;

    bool operator==(const TUpdateData &) const = default;
};
