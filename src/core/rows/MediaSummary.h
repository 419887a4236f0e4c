#pragma once
#include "core/video/LangCode.h"
#include "core/video/VideoInfo.h"

// The row's short word on its media choices: "0:01-0:04", "German audio", "+ French
// subtitles"; empty when the video is taken whole with its default audio and one subtitle.
// Languages are named from known, or from the program's list when known is empty.
QString MediaSummary(const TVideoInfo &video, const TLangCodeList &known = {});

// The program's language list for summaries made without one (set once it is read).
void SetSummaryLanguages(const TLangCodeList &known);

// What the row shows for the video's length: "Live" for a stream running now, "Starts at
// 18:00" (a later day with its date) for one still to come, "Upcoming" when the site gives
// no time; otherwise the duration ("--:--" when not known). now: seconds since 1970.
QString LengthText(const TVideoInfo &video, qint64 now = -1);
