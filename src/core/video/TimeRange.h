#pragma once
#include "core/video/MediaChoices.h"

#include <QString>

// Time ranges as people type them: "1:00-2:30", "0:01-0:04", "1:02:03-", "-0:30".
namespace TimeRange {

// Seconds of "ss", "m:ss" or "h:mm:ss" (minutes and seconds below 60 after the first
// part); -1 when the text is no such time.
qint64 ParseClock(const QString &text);

// "m:ss" below an hour, "h:mm:ss" from an hour on.
QString ClockText(qint64 seconds);

// Parses "START-END" where either side may be empty (not both). False with a message
// naming the text when it is no range or its end is not after its start.
bool Parse(const QString &text, TTimeRange &range, QString &errorMsg);

// "0:01-0:04", "1:00-" or "-2:30"; empty for the whole video.
QString Text(const TTimeRange &range);

// Why a range does not fit a video of durationSeconds (0: not known); empty when it fits.
QString Problem(const TTimeRange &range, qint64 durationSeconds);

// The engine's section text: "*1-4", "*60-inf".
QString EngineSection(const TTimeRange &range);

} // namespace TimeRange
