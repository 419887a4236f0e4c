#include "media/MediaSummary.h"

#include "media/AudioLanguages.h"
#include "media/TimeRange.h"

QString MediaSummary(const TVideoInfo &video, const TLangCodeList &known)
{
    QStringList parts;
    const QString range = TimeRange::Text(video.Media.Range);
    if (!range.isEmpty())
        parts << range;
    if (!video.Media.AudioLanguage.isEmpty() && AudioLanguages::LanguagesOf(video.AudioTracks).size() > 1)
        parts << AudioLanguages::DisplayName(video.Media.AudioLanguage, video.AudioTracks, known)
                     .remove(QStringLiteral(" (original)"))
                + QStringLiteral(" audio");
    return parts.join(QStringLiteral(", "));
}
