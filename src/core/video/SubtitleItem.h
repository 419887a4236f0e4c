#pragma once
#include <QList>
#include <QString>

struct TSubtitleItem
{
    QString Code;        // empty for the no-subtitles entry
    QString DisplayName;
    QString Format;      // "vtt" for real entries, empty for the no-subtitles entry
    bool Automatic = false; // the site's automatic captions rather than a human track

    bool operator==(const TSubtitleItem &) const = default;
};

using TSubtitleList = QList<TSubtitleItem>;

inline TSubtitleItem NoSubtitlesItem()
{
    return TSubtitleItem{QString(), QStringLiteral("No subtitles"), QString()};
}
