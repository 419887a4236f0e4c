#pragma once
#include "core/video/LangCode.h"
#include "core/video/VideoInfo.h"

// The row's short word on its media choices: "0:01-0:04", "German audio", "+ French
// subtitles"; empty when the video is taken whole with its default audio and one subtitle.
// Languages are named from known, or from the program's list when known is empty.
QString MediaSummary(const TVideoInfo &video, const TLangCodeList &known = {});

// The program's language list for summaries made without one (set once it is read).
void SetSummaryLanguages(const TLangCodeList &known);
