#pragma once
#include "core/video/InterfaceFormat.h"

#include <QString>

// The engine's format selector for a video whose streams are not known yet: the chosen
// format's catalogue codes in preference order (a stream without sound joined with the
// matching audio), then the same kind of stream described by its properties (height,
// container), then whatever comes closest. The engine picks the first alternative the
// video has, so one run can learn the video and download it.
QString FormatSelector(const TInterfaceFormat &Chosen);

// The height a format's title names ("1080p MP4" -> 1080); 0 when it names none.
int FormatHeight(const QString &Title);
