#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// One cue of a WebVTT track: its identifier, times in milliseconds, the settings text
// after the end time and the cue text as written (markup and references still in it).
struct TWebVttCue
{
    QString Id;
    qint64 StartMs = 0;
    qint64 EndMs = 0;
    QString Settings;
    QString Text;
};

struct TWebVttTrack
{
    // False when the text does not begin with the WebVTT signature.
    bool IsWebVtt = false;
    QList<TWebVttCue> Cues;
};

// Reads WebVTT the way players do: the signature line ("WEBVTT", then a space, a tab or
// the line end; a byte-order mark before it), header lines up to the first empty line or
// the first line with "-->", then blocks. A block whose first or second line holds "-->"
// is a cue when its timings are valid, otherwise it is dropped whole; STYLE, REGION, NOTE
// and any other block without timings carry no cue. Cue text ends at an empty line or at
// a line with "-->", which starts the next block. CR, LF and CR LF all end lines; NUL
// becomes U+FFFD. Never fails on malformed input: what cannot be read is left out.
class TWebVttReader
{
public:
    static TWebVttTrack Read(const QByteArray &Data);
    static TWebVttTrack ReadText(const QString &Text);

    // Reads a timestamp ("[h…h:]mm:ss.ttt") at Pos in Input and moves Pos past it.
    // Returns false, with Pos anywhere, when there is none.
    static bool CollectTimestamp(const QString &Input, qsizetype &Pos, qint64 &Ms);
};
