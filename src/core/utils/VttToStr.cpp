#include "utils/VttToStr.h"

#include "utils/OutputFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <stdexcept>

namespace {

bool IsTimingLine(const QString &line)
{
    return line.contains(QLatin1String("-->"));
}

// "mm:ss.ttt" as "00:mm:ss.ttt": SubRip readers want the hours.
QString WithHours(const QString &timing)
{
    static const QRegularExpression shortTime(QStringLiteral("(?:^|(?<=\\s))\\d{2}:\\d{2}\\.\\d{3}(?=\\s|$)"));
    QString t = timing;
    // From the back, so earlier positions stay valid.
    QList<qsizetype> starts;
    for (auto it = shortTime.globalMatch(timing); it.hasNext();)
        starts.prepend(it.next().capturedStart());
    for (const qsizetype at : std::as_const(starts))
        t.insert(at, QLatin1String("00:"));
    return t;
}

} // namespace

// Cues of a WebVTT file after its header block: blocks are separated by blank lines and
// numbered; NOTE, STYLE and REGION blocks and cue identifiers are left out.
QString TVttToStr::CuesWithoutHeader(const QStringList &lines)
{
    QString out;
    int counter = 0;
    qsizetype i = 0;
    while (i < lines.size() && !lines[i].trimmed().isEmpty())
        ++i; // the header
    while (i < lines.size()) {
        while (i < lines.size() && lines[i].trimmed().isEmpty())
            ++i;
        if (i >= lines.size())
            break;
        const qsizetype blockStart = i;
        qsizetype blockEnd = i;
        while (blockEnd < lines.size() && !lines[blockEnd].trimmed().isEmpty())
            ++blockEnd;
        i = blockEnd;
        qsizetype timing = blockStart;
        while (timing < blockEnd && !IsTimingLine(lines[timing]))
            ++timing;
        if (timing == blockEnd)
            continue; // NOTE, STYLE, REGION or anything else without a time
        out += QString::number(++counter) + QLatin1String("\r\n");
        out += WithHours(lines[timing].trimmed()) + QLatin1String("\r\n");
        for (qsizetype k = timing + 1; k < blockEnd; ++k)
            out += lines[k].trimmed() + QLatin1String("\r\n");
    }
    return out;
}

TVttToStr::TVttToStr(const QString &SrcPath, const QString &DestPath)
    : FSrcPath(SrcPath)
    , FDestPath(DestPath)
{
}

void TVttToStr::Convert()
{
    QFile src(FSrcPath);
    if (!src.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\": %2").arg(FSrcPath, src.errorString()).toStdString());
    QStringDecoder decoder(QStringDecoder::Utf8); // skips a leading byte-order mark
    const QString text = decoder.decode(src.readAll());
    src.close();

    // Lines end at CR LF, LF or CR; a final line break does not open another line.
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));

    // In a WebVTT file the "Language" line belongs to the header, which ends at the first
    // blank line; a cue that begins with the word is text.
    qsizetype headerEnd = lines.size();
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("WEBVTT"))) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].trimmed().isEmpty()) {
                headerEnd = i;
                break;
            }
    }
    qsizetype first = -1;
    for (qsizetype i = 0; i < headerEnd; ++i) {
        if (lines[i].startsWith(QLatin1String("Language"))) {
            first = i + 1;
            break;
        }
    }

    QString out;
    if (first >= 0) {
        int counter = 0;
        for (qsizetype i = first; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty())
                out += QString::number(++counter);
            else
                out += line;
            out += QLatin1String("\r\n");
        }
    } else {
        // Most sites write no "Language" line: the header then ends at the first blank
        // line, and the language is the one the user chose.
        if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("WEBVTT")))
            throw std::runtime_error(QStringLiteral("\"%1\" is not a WebVTT file").arg(FSrcPath).toStdString());
        out = CuesWithoutHeader(lines);
    }

    const QString error = WriteWholeFile(FDestPath, QByteArray("\xEF\xBB\xBF") + out.toUtf8());
    if (!error.isEmpty())
        throw std::runtime_error(QStringLiteral("Cannot write file \"%1\": %2").arg(FDestPath, error).toStdString());
}
