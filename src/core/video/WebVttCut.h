#pragma once
#include "core/video/WebVttReader.h"

#include <QList>
#include <QString>

// The engine fetches a part of a video but writes its subtitles whole: these put a
// subtitle in step with the part.
namespace WebVttCut {

// The cues of the part from StartMs to EndMs (EndMs < 0: to the end of the video), timed
// from the part's start. Cues wholly outside the part are dropped, cues crossing an edge
// are clipped to it; timestamps inside cue text move with their cue and stay within it.
QList<TWebVttCue> CutCues(const QList<TWebVttCue> &Cues, qint64 StartMs, qint64 EndMs);

// The cues as a WebVTT file's text: the signature, then each cue with its identifier,
// timings, settings and text.
QString WebVttText(const QList<TWebVttCue> &Cues);

// "HH:MM:SS.mmm" (more hour digits when needed).
QString WebVttTime(qint64 Ms);

// Cuts the WebVTT file at Path to the part in place (the file is replaced whole). A file
// that is not WebVTT is left as it is, for the subtitle checks after it to name. Returns
// the reason in plain words when the file cannot be read or written, else "".
QString CutFile(const QString &Path, qint64 StartMs, qint64 EndMs);

} // namespace WebVttCut
