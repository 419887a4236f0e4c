#pragma once
#include "core/engine/Backend.h"
#include "core/engine/ProgressData.h"

#include <QString>

// The short status a row shows while a step runs, e.g.
// "Downloading video 2/3 - 18% - 2.3 MiB/s - 0:12 left" for an engine step and
// "Muxing 3/3 - 45%" for an FFmpeg step (its percent of the video's duration). Parts
// that are not known (speed, time left, a duration of 0) are left out.
namespace StatusText {

// "Downloading video [2/3]" -> "Downloading video 2/3".
QString StepCaption(const QString &InfoStr);
QString Compact(const QString &InfoStr, const TProgressData &Pd, TBackend Backend);
// A speed in bytes per second in the rows' units: "0 B/s", "512 KiB/s", "2.3 MiB/s".
QString Speed(qint64 BytesPerSecond);

} // namespace StatusText
