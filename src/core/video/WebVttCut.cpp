#include "core/video/WebVttCut.h"

#include "core/util/OutputFile.h"
#include "core/video/VttToStr.h"

#include <QFile>

#include <algorithm>

namespace {

// Cue text with every timestamp tag ("<00:00:02.500>") moved by Shift and kept within
// the cue. A tag runs from "<" to the next ">", as the cue text reader takes it; tags
// that are no timestamp stay as written.
QString ShiftTimestampTags(const QString &Text, qint64 Shift, qint64 FromMs, qint64 ToMs)
{
    QString out;
    qsizetype pos = 0;
    while (pos < Text.size()) {
        const qsizetype open = Text.indexOf(QLatin1Char('<'), pos);
        if (open < 0) {
            out += QStringView(Text).mid(pos);
            break;
        }
        const qsizetype close = Text.indexOf(QLatin1Char('>'), open + 1);
        const qsizetype end = close < 0 ? Text.size() : close + 1;
        const QString inner = Text.mid(open + 1, (close < 0 ? Text.size() : close) - open - 1);
        out += QStringView(Text).mid(pos, open - pos);
        qsizetype at = 0;
        qint64 ms = 0;
        if (close >= 0 && TWebVttReader::CollectTimestamp(inner, at, ms) && at == inner.size())
            out += QLatin1Char('<') + WebVttCut::WebVttTime(std::clamp(ms - Shift, FromMs, ToMs)) + QLatin1Char('>');
        else
            out += QStringView(Text).mid(open, end - open);
        pos = end;
    }
    return out;
}

} // namespace

namespace WebVttCut {

QList<TWebVttCue> CutCues(const QList<TWebVttCue> &Cues, qint64 StartMs, qint64 EndMs)
{
    const qint64 start = std::max<qint64>(StartMs, 0);
    const bool openEnd = EndMs < 0;
    QList<TWebVttCue> out;
    for (const TWebVttCue &cue : Cues) {
        // A cue that only touches an edge shows nothing of the part.
        if (cue.EndMs <= start || (!openEnd && cue.StartMs >= EndMs) || cue.EndMs <= cue.StartMs)
            continue;
        TWebVttCue c = cue;
        c.StartMs = std::max(cue.StartMs, start) - start;
        c.EndMs = (openEnd ? cue.EndMs : std::min(cue.EndMs, EndMs)) - start;
        c.Text = ShiftTimestampTags(cue.Text, start, c.StartMs, c.EndMs);
        out << c;
    }
    return out;
}

QString WebVttTime(qint64 Ms)
{
    const qint64 ms = std::max<qint64>(Ms, 0);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3'600'000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString WebVttText(const QList<TWebVttCue> &Cues)
{
    QString out = QStringLiteral("WEBVTT\n\n");
    for (const TWebVttCue &cue : Cues) {
        // The reader gives back an identifier of one line without "-->"; anything else
        // would be read as timings or text.
        if (!cue.Id.isEmpty() && !cue.Id.contains(QLatin1Char('\n')) && !cue.Id.contains(QLatin1String("-->")))
            out += cue.Id + QLatin1Char('\n');
        out += WebVttTime(cue.StartMs) + QLatin1String(" --> ") + WebVttTime(cue.EndMs);
        if (!cue.Settings.isEmpty())
            out += QLatin1Char(' ') + cue.Settings;
        out += QLatin1Char('\n');
        if (!cue.Text.isEmpty())
            out += cue.Text + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    return out;
}

QString CutFile(const QString &Path, qint64 StartMs, qint64 EndMs)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the subtitle file cannot be read (%1)").arg(file.errorString());
    if (file.size() > TVttToStr::MaxSourceBytes)
        return QStringLiteral("the subtitle file is too large");
    const TWebVttTrack track = TWebVttReader::Read(file.read(TVttToStr::MaxSourceBytes));
    file.close();
    if (!track.IsWebVtt)
        return QString();
    return WriteWholeFile(Path, WebVttText(CutCues(track.Cues, StartMs, EndMs)).toUtf8());
}

} // namespace WebVttCut
