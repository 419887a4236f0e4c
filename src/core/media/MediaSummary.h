#pragma once
#include "types/LangCode.h"
#include "types/VideoInfo.h"

// The row's short word on its media choices: "0:01-0:04 of 0:06", "German audio";
// empty when the video is taken whole with its default audio.
QString MediaSummary(const TVideoInfo &video, const TLangCodeList &known);
