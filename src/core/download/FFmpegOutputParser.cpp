#include "core/download/FFmpegOutputParser.h"

#include "core/util/TextScan.h"

#include <QString>

#include <cstring>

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

    // One pass finds the four names (each ends at an "=") and renames them: none of the
    // names overlaps another or the texts that replace them, so this gives the same text
    // as four separate replacements in a row. THit stays trivial so the array costs no
    // set-up per line.
    struct THit
    {
        qsizetype Start;
        qsizetype End; // after the "="
        const char16_t *Label;
        qsizetype LabelSize;
    };
    constexpr int MaxHits = 32;
    THit hits[MaxHits];
    int hitCount = 0;
    qsizetype grow = 0;
    qsizetype a = -1; // "time="
    qsizetype b = -1; // "bitrate="
    qsizetype c = -1; // "speed="
    const char16_t *p = Line.utf16();
    const qsizetype n = Line.size();
    auto named = [&](qsizetype eq, QStringView name) {
        return eq >= name.size()
               && std::memcmp(p + eq - name.size(), name.utf16(), static_cast<std::size_t>(name.size()) * 2) == 0;
    };
    // A progress line has a handful of "=" in a hundred characters.
    for (qsizetype i = TextScan::FindChar(p, 1, n, u'='); i < n; i = TextScan::FindChar(p, i + 1, n, u'=')) {
        QStringView label;
        qsizetype nameLength = 0;
        if (p[i - 1] == u'e') {
            if (named(i, u"size")) {
                label = u"Size: ";
                nameLength = 4;
            } else if (named(i, u"time")) {
                label = u"Position: ";
                nameLength = 4;
                if (a < 0)
                    a = i - 4;
            } else if (named(i, u"bitrate")) {
                label = u"Bitrate: ";
                nameLength = 7;
                if (b < 0)
                    b = i - 7;
            }
        } else if (p[i - 1] == u'd' && named(i, u"speed")) {
            label = u"Speed: ";
            nameLength = 5;
            if (c < 0)
                c = i - 5;
        }
        if (nameLength == 0 || hitCount == MaxHits)
            continue;
        hits[hitCount++] = {i - nameLength, i + 1, label.utf16(), label.size()};
        grow += label.size() - (nameLength + 1);
    }

    QString &out = FProgressData.ConsoleOutput;
    if (hitCount == MaxHits) {
        // A line this odd is not worth a fast path.
        out = Line.toString();
        out.replace(QLatin1String("size="), QLatin1String("Size: "));
        out.replace(QLatin1String("time="), QLatin1String("Position: "));
        out.replace(QLatin1String("bitrate="), QLatin1String("Bitrate: "));
        out.replace(QLatin1String("speed="), QLatin1String("Speed: "));
    } else if (n == 0) {
        out.resize(0);
    } else {
        out.resize(n + grow);
        char16_t *d = reinterpret_cast<char16_t *>(out.data());
        qsizetype from = 0;
        for (int h = 0; h < hitCount; ++h) {
            const THit &hit = hits[h];
            if (hit.Start > from)
                std::memcpy(d, p + from, static_cast<std::size_t>(hit.Start - from) * 2);
            d += hit.Start - from;
            std::memcpy(d, hit.Label, static_cast<std::size_t>(hit.LabelSize) * 2);
            d += hit.LabelSize;
            from = hit.End;
        }
        if (n > from)
            std::memcpy(d, p + from, static_cast<std::size_t>(n - from) * 2);
    }

    if (a < 0 || b < 0 || c < 0) {
        ReadInputDuration(Line);
        return;
    }
    // FFmpeg writes hh:mm:ss.cc and a blank before "bitrate="; dropping the last four
    // characters leaves the whole seconds.
    const qsizetype from = a + 5;
    const qsizetype length = b - from - 4;
    if (length <= 0)
        return;
    const QStringView time = Line.mid(from, length).trimmed();
    if (time.isEmpty())
        return;
    FProgressData.Progress = ReadTimeOfDay(time);
}

void TFFmpegOutputParser::ReadInputDuration(QStringView Line)
{
    const QStringView l = Line.trimmed();
    if (!l.startsWith(u"Duration: "))
        return;
    // "Duration: hh:mm:ss.cc, start: ..." (or "N/A")
    const QStringView value = l.mid(10);
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const qsizetype end = dot >= 0 && (comma < 0 || dot < comma) ? dot : comma;
    if (end <= 0)
        return;
    const int seconds = ReadTimeOfDay(value.left(end));
    if (seconds < 0)
        return;
    bool fraction = false;
    if (dot >= 0 && dot == end) {
        for (qsizetype i = dot + 1; i < value.size() && value.at(i).isDigit(); ++i)
            fraction = fraction || value.at(i) != QLatin1Char('0');
    }
    FInputDuration = qMax(FInputDuration, seconds + (fraction ? 1 : 0));
}
