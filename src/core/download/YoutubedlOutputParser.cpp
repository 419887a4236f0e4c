#include "core/download/YoutubedlOutputParser.h"

#include "core/util/TextScan.h"

#include <QString>

#include <limits>

namespace {

constexpr QStringView DownloadTag = u"[download]";

bool IsBlank(QChar C)
{
    return C == QLatin1Char(' ') || C == QLatin1Char('\t');
}

// Reads blanks, an optional sign and decimal digits, skipping dots and/or commas as if
// they had been removed first. Value is 0 when no digit was read; Valid tells whether
// the whole text was such a number and fits an int.
struct TIntRead
{
    qint64 Value = 0;
    bool Valid = false;
};

TIntRead ReadInt(QStringView Text, bool SkipDots, bool SkipCommas)
{
    TIntRead r;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    auto skipped = [&](qsizetype k) {
        const QChar c = Text[k];
        return (SkipDots && c == QLatin1Char('.')) || (SkipCommas && c == QLatin1Char(','));
    };
    while (i < n && (IsBlank(Text[i]) || skipped(i)))
        ++i;
    bool negative = false;
    if (i < n && (Text[i] == QLatin1Char('-') || Text[i] == QLatin1Char('+'))) {
        negative = Text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    int digits = 0;
    bool overflow = false;
    for (; i < n; ++i) {
        const QChar c = Text[i];
        if (skipped(i))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        if (value < std::numeric_limits<qint64>::max() / 10)
            value = value * 10 + (c.unicode() - u'0');
        else
            overflow = true;
        ++digits;
    }
    r.Value = negative ? -value : value;
    r.Valid = digits > 0 && i == n && !overflow && r.Value >= std::numeric_limits<int>::min()
              && r.Value <= std::numeric_limits<int>::max();
    return r;
}

} // namespace

void TYoutubedlOutputParser::Parse(QStringView Line)
{
    QStringView l = Line.trimmed();
    if (!l.startsWith(DownloadTag))
        return;
    l = l.mid(DownloadTag.size());
    QString &text = FProgressData.ConsoleOutput;
    text.resize(0);
    if (TextScan::Find(l, DownloadTag) >= 0) {
        text.append(l);
        text.remove(DownloadTag.toString());
        text = text.trimmed();
    } else {
        text.append(l.trimmed());
    }
    const QStringView t(text);

    const qsizetype pct = TextScan::Find(t, u"% of");
    if (pct >= 0) {
        const QStringView number = t.left(pct);
        if (number.contains(QLatin1Char('.'))) {
            // Written with one decimal: 45.3 reads as 453 tenths. A number past the scale
            // (a broken line, a 19-digit percent) is held to it.
            FProgressData.Progress = static_cast<int>(qBound(qint64(0), ReadInt(number, true, false).Value, qint64(1000)));
        } else {
            // A whole percent ("100%" at the end of a download) is ten tenths per percent.
            FProgressData.Progress =
                static_cast<int>(qBound(qint64(0), ReadInt(number, false, false).Value, qint64(100)) * 10);
        }
    }

    const qsizetype at = TextScan::Find(t, u"at");
    if (at < 0)
        return;
    const QStringView rest = t.mid(at + 2);
    const qsizetype perSecond = TextScan::Find(rest, u"/s");
    QStringView v = perSecond >= 0 ? rest.left(perSecond).trimmed() : QStringView();

    qint64 factor = 0;
    QString stripped; // only used when a unit occurs more than once
    auto dropUnit = [&](QStringView unit) {
        v = v.chopped(unit.size());
        if (TextScan::Find(v, unit) >= 0) {
            stripped = v.toString();
            stripped.remove(unit.toString());
            v = QStringView(stripped);
        }
        v = v.trimmed();
    };
    if (TextScan::EndsWith(v, u"KiB")) {
        dropUnit(u"KiB");
        factor = 1024;
    } else if (TextScan::EndsWith(v, u"MiB")) {
        dropUnit(u"MiB");
        factor = 1048576;
    } else if (TextScan::EndsWith(v, u"GiB")) {
        dropUnit(u"GiB");
        factor = 1073741824;
    } else if (TextScan::EndsWith(v, u"B") && !TextScan::EndsWith(v, u"iB")) {
        // Plain bytes per second count as no speed.
        v = v.chopped(1).trimmed();
        factor = 0;
    }

    const TIntRead speed = ReadInt(v, true, true);
    if (speed.Valid)
        FProgressData.SpeedInBytes = factor * speed.Value / 100;
}
