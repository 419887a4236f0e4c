#include "parse/FFmpegOutput.h"

#include <QString>

namespace {

// Reads "h:m:s" as a time of day: three groups of digits, hours below 24, minutes and
// seconds below 60. Returns the seconds, or -1.
int ReadTimeOfDay(QStringView Text)
{
    int parts[3] = {0, 0, 0};
    int part = 0;
    int digits = 0;
    for (const QChar c : Text) {
        if (c == QLatin1Char(':')) {
            if (digits == 0 || part == 2)
                return -1;
            ++part;
            digits = 0;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (++digits > 2)
                return -1;
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
        } else {
            return -1;
        }
    }
    if (part != 2 || digits == 0)
        return -1;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

} // namespace

void TFFmpegOutputParser::Parse(QStringView Line)
{
    FProgressData.Progress = -1;

    // One pass does the four renames: none of the names overlaps another or the texts
    // that replace them, so the order of separate replacements would not matter.
    QString &out = FProgressData.ConsoleOutput;
    out.resize(0);
    out.reserve(Line.size() + 16);
    qsizetype copied = 0;
    for (qsizetype eq = Line.indexOf(QLatin1Char('=')); eq >= 0; eq = Line.indexOf(QLatin1Char('='), eq + 1)) {
        const QStringView head = Line.left(eq);
        QStringView name;
        QStringView label;
        if (head.endsWith(u"size")) {
            name = u"size";
            label = u"Size: ";
        } else if (head.endsWith(u"time")) {
            name = u"time";
            label = u"Position: ";
        } else if (head.endsWith(u"bitrate")) {
            name = u"bitrate";
            label = u"Bitrate: ";
        } else if (head.endsWith(u"speed")) {
            name = u"speed";
            label = u"Speed: ";
        } else {
            continue;
        }
        const qsizetype start = eq - name.size();
        if (start < copied)
            continue;
        out.append(Line.mid(copied, start - copied));
        out.append(label);
        copied = eq + 1;
    }
    out.append(Line.mid(copied));

    const qsizetype a = Line.indexOf(u"time=");
    const qsizetype b = Line.indexOf(u"bitrate=");
    const qsizetype c = Line.indexOf(u"speed=");
    if (a < 0 || b < 0 || c < 0)
        return;
    // FFmpeg writes hh:mm:ss.cc and a blank before "bitrate="; dropping the last four
    // characters leaves the whole seconds.
    const qsizetype from = a + 5;
    const qsizetype length = b - from - 4;
    if (length <= 0)
        return;
    const QStringView p = Line.mid(from, length).trimmed();
    if (p.isEmpty())
        return;
    FProgressData.Progress = ReadTimeOfDay(p);
}
