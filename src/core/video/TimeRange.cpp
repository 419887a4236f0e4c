/*
 * Typed text becomes a pair of second counts, which is then checked against a video's length and
 * written out for people or for the engine. A negative Start or End means that side is open, and
 * every function here keeps to that. Parse checks only the order of the two ends; Problem repeats
 * that check and adds the duration, which is not known while parsing.
 */
#include "core/video/TimeRange.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace TimeRange {

qint64 ParseClock(const QString &text)
{
    // The last part takes up to six digits so that plain seconds work, as in "5400"; the digit
    // limits also keep the total far from overflowing.
    static const QRegularExpression clock(QStringLiteral("^(?:(\\d{1,3}):)?(?:(\\d{1,3}):)?(\\d{1,6})$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = clock.match(t);
    if (!m.hasMatch())
        return -1;
    const QStringList parts = t.split(QLatin1Char(':'));
    qint64 total = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const qint64 v = parts.at(i).toLongLong();
        // Only the first part may reach 60: "1:75" is a typing error, "75" is fine.
        if (i > 0 && v >= 60)
            return -1;
        // Each further part shifts the sum by 60: "1:02:03" goes 1, 62, 3723.
        total = total * 60 + v;
    }
    return total;
}

QString ClockText(qint64 seconds)
{
    // An open end gives empty text, which Text relies on to print "1:00-".
    if (seconds < 0)
        return QString();
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

bool Parse(const QString &text, TTimeRange &range, QString &errorMsg)
{
    // Reset first, so after a failure the caller holds a default range and never half of a parsed
    // one.
    range = TTimeRange();
    errorMsg.clear();
    const QString t = text.trimmed();
    const int dash = t.indexOf(QLatin1Char('-'));
    const QString startText = dash < 0 ? t : t.left(dash).trimmed();
    const QString endText = dash < 0 ? QString() : t.mid(dash + 1).trimmed();
    // A second dash is refused here, as in "1-2-3", because only the first one splits the text.
    if (dash < 0 || (startText.isEmpty() && endText.isEmpty()) || endText.contains(QLatin1Char('-'))) {
        errorMsg = QCoreApplication::translate("TTimeRange", "The range \"%1\" is not START-END (m:ss or h:mm:ss, either end may be empty).").arg(t);
        return false;
    }
    TTimeRange r;
    // An empty side skips the assignment and keeps the default of TTimeRange; -1 from ParseClock
    // is an error here, not an open side.
    if (!startText.isEmpty() && (r.Start = ParseClock(startText)) < 0) {
        errorMsg = QCoreApplication::translate("TTimeRange", "The range \"%1\" has no time \"%2\" (m:ss or h:mm:ss).").arg(t, startText);
        return false;
    }
    if (!endText.isEmpty() && (r.End = ParseClock(endText)) < 0) {
        errorMsg = QCoreApplication::translate("TTimeRange", "The range \"%1\" has no time \"%2\" (m:ss or h:mm:ss).").arg(t, endText);
        return false;
    }
    // "0:00-" is the whole video.
    if (r.Start == 0)
        r.Start = -1;
    // An open start counts as 0, so "-0:00" is refused, and so is an empty range such as
    // "0:10-0:10".
    if (r.End >= 0 && r.End <= qMax<qint64>(r.Start, 0)) {
        errorMsg = QCoreApplication::translate("TTimeRange", "The range \"%1\" ends before it starts.").arg(t);
        return false;
    }
    range = r;
    return true;
}

QString Text(const TTimeRange &range)
{
    if (range.IsWhole())
        return QString();
    // An open start is written out as zero: End 150 alone gives "0:00-2:30".
    return (range.Start < 0 ? ClockText(0) : ClockText(range.Start)) + QLatin1Char('-') + ClockText(range.End);
}

QString Problem(const TTimeRange &range, qint64 durationSeconds)
{
    if (range.IsWhole())
        return QString();
    if (range.End >= 0 && range.End <= qMax<qint64>(range.Start, 0))
        return QCoreApplication::translate("TTimeRange", "The range %1 ends before it starts.").arg(Text(range));
    // Without a known duration only the order of the ends can be judged.
    if (durationSeconds <= 0)
        return QString();
    // For a video of 60 seconds a start at 60 is refused, while an end at 60 still fits.
    if (range.Start >= durationSeconds)
        return QCoreApplication::translate("TTimeRange", "The range %1 starts after the video's end (%2).").arg(Text(range), ClockText(durationSeconds));
    if (range.End > durationSeconds)
        return QCoreApplication::translate("TTimeRange", "The range %1 ends after the video's end (%2).").arg(Text(range), ClockText(durationSeconds));
    return QString();
}

QString EngineSection(const TTimeRange &range)
{
    // Both sides are always written, in plain seconds, so a whole range becomes "*0-inf".
    return QLatin1Char('*') + QString::number(qMax<qint64>(range.Start, 0)) + QLatin1Char('-')
        + (range.End < 0 ? QStringLiteral("inf") : QString::number(range.End));
}

} // namespace TimeRange
