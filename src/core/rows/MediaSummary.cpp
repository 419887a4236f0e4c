/*
 * Builds two short texts for a row: its media choices joined by commas, and its length or start
 * time. Both are worked out afresh from the video at each call. The one thing kept between calls
 * is the program's language list, which SetSummaryLanguages replaces and MediaSummary copies when
 * its caller passes no list; both do so under the same mutex.
 */
#include "core/rows/MediaSummary.h"

#include "core/util/Methods.h"

#include <QDateTime>

#include "core/video/AudioLanguages.h"
#include "core/video/TimeRange.h"
#include "core/video/LanguageTags.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

QMutex &LanguagesLock()
{
    // Built at the first call, which C++ makes safe even when two threads arrive together.
    static QMutex lock;
    return lock;
}

TLangCodeList &Languages()
{
    static TLangCodeList languages;
    return languages;
}

} // namespace

void SetSummaryLanguages(const TLangCodeList &known)
{
    const QMutexLocker locker(&LanguagesLock());
    Languages() = known;
}

QString MediaSummary(const TVideoInfo &video, const TLangCodeList &known)
{
    TLangCodeList names = known;
    if (names.isEmpty()) {
        // Copied under the lock, which ends with this block, so the naming below works on a list
        // no other thread can replace.
        const QMutexLocker locker(&LanguagesLock());
        names = Languages();
    }
    QStringList parts;
    const QString range = TimeRange::Text(video.Media.Range);
    if (!range.isEmpty())
        parts << range;
    // The language is worth a word only when one was chosen and the tracks offer at least two.
    if (!video.Media.AudioLanguage.isEmpty() && AudioLanguages::LanguagesOf(video.AudioTracks).size() > 1) {
        // "German audio", "English audio (original)".
        const QString mark = QCoreApplication::translate("TMediaSummary", " (original)");
        // The mark moves behind the word: "English (original)" loses " (original)", gains " audio"
        // and gets the mark back.
        QString name = AudioLanguages::DisplayName(video.Media.AudioLanguage, video.AudioTracks, names);
        const bool original = name.endsWith(mark);
        if (original)
            name.chop(mark.size());
        parts << name + QCoreApplication::translate("TMediaSummary", " audio") + (original ? mark : QString());
    }
    // Further subtitles go with the row's own only.
    if (!video.SelectedSubtite().Code.isEmpty()) {
        QStringList more;
        for (const QString &code : video.Media.MoreSubtitles) {
            // The name from the list is the fallback; a subtitle of the video with the same code,
            // in any letter case, and a display name replaces it.
            QString name = LanguageName(code, names);
            for (const TSubtitleItem &item : video.Subtitles)
                if (item.Code.compare(code, Qt::CaseInsensitive) == 0 && !item.DisplayName.isEmpty())
                    name = item.DisplayName;
            // Compared by name, so two codes that read the same appear once.
            if (!name.isEmpty() && !more.contains(name))
                more << name;
        }
        if (!more.isEmpty())
            parts << QStringLiteral("+ ") + more.join(QStringLiteral(", ")) + QCoreApplication::translate("TMediaSummary", " subtitles");
    }
    return parts.join(QStringLiteral(", "));
}

QString LengthText(const TVideoInfo &video, qint64 now)
{
    if (video.IsLive())
        return QCoreApplication::translate("TMediaSummary", "Live");
    if (!video.IsUpcoming())
        return DurationText(video.Duration);
    if (video.ReleaseTimestamp <= 0)
        return QCoreApplication::translate("TMediaSummary", "Upcoming");
    const QDateTime start = QDateTime::fromSecsSinceEpoch(video.ReleaseTimestamp);
    // Any negative now means the current clock; 0 is a real time. Both dates are in local time, so
    // "today" follows the user's midnight.
    const QDateTime today = now >= 0 ? QDateTime::fromSecsSinceEpoch(now) : QDateTime::currentDateTime();
    if (start.date() == today.date())
        return QCoreApplication::translate("TMediaSummary", "Starts at ") + start.toString(QStringLiteral("HH:mm"));
    return QCoreApplication::translate("TMediaSummary", "Starts at ") + start.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
