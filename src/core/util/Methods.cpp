/*
 * Free helper functions for showing sizes, durations and foreign text, for building file names,
 * for reading facts about files and for splitting or trimming text. They keep no changing state
 * between calls. The name builder is the most involved: it replaces or drops characters first,
 * then shortens to a byte limit, then repairs what is left, and each step relies on the one
 * before. Functions that open a file throw std::runtime_error when that fails, so their callers
 * must be ready to catch it.
 */
#include "core/util/Methods.h"

#include "platform/FileAssociation.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <stdexcept>

#ifndef MVD_BUILD_NUMBER
// Used when the build defines no number. Any definition must be a string literal, because it is
// passed to QStringLiteral.
#define MVD_BUILD_NUMBER "0"
#endif

QString FormatByteSize(qint64 bytes)
{
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    // Exactly 1024 is still written as "1024 Byte", and 1025 is the first value shown as "1.00
    // KB". Negative values also end here.
    if (bytes <= 1024)
        return QString::number(bytes) + QStringLiteral(" Byte");
    // Unit i (0 = KB) covers 2^(10(i+1)) < N <= 2^(10(i+2)).
    int unit = 0;
    // The upper bound of a unit belongs to it, so 1048576 gives "1024.00 KB", not "1.00 MB".
    // Stopping at unit 5 keeps the shifts at 60 bits or less, within qint64.
    while (unit < 5 && bytes > (qint64(1) << (10 * (unit + 2))))
        ++unit;
    const double value = double(bytes) / double(qint64(1) << (10 * (unit + 1)));
    // No digit grouping ("1024.00 KB"), only the locale's decimal separator.
    QString text = QString::number(value, 'f', 2);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text + QLatin1Char(' ') + QLatin1String(units[unit]);
}

// Zero or less is shown as an unknown duration, where FormatDuration would give "00:00:00".
QString DurationText(qint64 seconds)
{
    return seconds > 0 ? FormatDuration(seconds) : QStringLiteral("--:--");
}

QString FormatDuration(qint64 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("00:00:00");
    const qint64 h = seconds / 3600;
    // Whole minutes less those already counted as hours: 3725 s gives h = 1, m = 62 - 60 = 2, s =
    // 5, so "01:02:05". Hours are not wrapped into days; 360000 s gives "100:00:00".
    const qint64 m = seconds / 60 - h * 60;
    const qint64 s = seconds % 60;
    auto two = [](qint64 v) { return v < 10 ? QLatin1Char('0') + QString::number(v) : QString::number(v); };
    return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

// Local time from the largest unit to the smallest, so names sort by time. Two calls within the
// same second give the same name.
QString TimestampName()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
}

// Looks only at the start of the text, case-sensitively; the rest is not checked.
bool IsValidLink(const QString &text)
{
    return text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("http://"))
           || text.startsWith(QLatin1String("www"));
}

// A fragment that follows the "?" is cut off with the query; one that stands before it remains.
QString StripUrlQuery(const QString &text)
{
    const qsizetype pos = text.indexOf(QLatin1Char('?'));
    return pos < 0 ? text : text.left(pos);
}

namespace {

bool IsBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// What a name never holds and no one sees: every invisible formatting character (the
// direction marks and overrides, U+061C, zero-width characters, U+FEFF, soft hyphen, tag
// characters), the line and paragraph separators and the C1 controls (U+0085 ...).
bool IsInvisibleInName(char32_t c)
{
    if (c >= 0x80 && c <= 0x9F)
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return IsBidiControl(c);
    }
}

// Stands in for a name that holds nothing usable.
const QString kFallbackName = QStringLiteral("video");

} // namespace

// Makes control characters visible instead of passing them on: an escape character becomes the
// text "\x1b". Direction controls are dropped, since they could reorder what is shown around them.
// With keepLines, line feeds and tabs pass unchanged, but a carriage return is still written as
// "\x0d".
QString DisplayText(const QString &text, bool keepLines)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (keepLines && (u == u'\n' || u == u'\t'))
            out += c;
        else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (!IsBidiControl(u))
            out += c;
    }
    return out;
}

// Only text is cleaned; suffix and ext are appended as given, so ext must bring its own dot.
// Forbidden and control characters become "_", as in "a/b" to "a_b", while invisible ones vanish.
QString BuildFileName(const QString &text, const QString &ext, const QString &suffix)
{
    static const QString bad = QStringLiteral("\"*/:<>?\\|");
    QString name;
    name.reserve(text.size());
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        const QChar c = *it;
        // A whole surrogate pair (an emoji, a rare CJK character) is kept; a lone half is
        // no character at all.
        if (c.isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            const char32_t full = QChar::surrogateToUcs4(c, *(it + 1));
            if (!IsInvisibleInName(full)) {
                name += c;
                name += *(it + 1);
            }
            // Steps over the low half, which was handled together with the high one and would
            // otherwise be replaced as a lone half.
            ++it;
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || u < 0x20 || u == 0x7F || bad.contains(c))
            name += QLatin1Char('_');
        else if (!IsInvisibleInName(u))
            name += c;
    }
    name = name.trimmed();

    // Cut at a character boundary (a whole grapheme, so no accent is parted from its
    // letter) until the name with suffix and extension fits.
    const qsizetype room = MaxFileNameBytes - (suffix + ext).toUtf8().size();
    // The limit counts UTF-8 bytes, not characters. With room for 5 bytes, "añoé" (1+2+1+2) is cut
    // to "año", 4 bytes, because the last letter would make 6. If suffix and ext leave no room,
    // nothing is kept and the fallback name is used.
    if (name.toUtf8().size() > room) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
        qsizetype bytes = 0;
        qsizetype end = 0;
        finder.toStart();
        for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
            const qsizetype add = QStringView(name).mid(end, next - end).toUtf8().size();
            if (bytes + add > room)
                break;
            bytes += add;
            end = next;
        }
        name.truncate(end);
        // The cut may fall just after a blank, so the end is trimmed once more.
        name = name.trimmed();
    }

    // Has to run before the leading character is replaced, or "." would turn into "_" and escape
    // this test.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = kFallbackName;
    // A leading "." hides the file, a leading "-" makes it read as an option.
    if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-')))
        name[0] = QLatin1Char('_');
    return name + suffix + ext;
}

QString SanitizeFileName(const QString &text)
{
    return BuildFileName(text);
}

QString Base64Encode(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Reads the file through the hash in pieces, so a large file is not loaded whole. The digest is in
// upper-case hex, which matters when comparing it with a lower-case one.
QString FileMd5Hex(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open file " + path.toStdString() + ": " + f.errorString().toStdString());
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&f))
        throw std::runtime_error("Cannot read file " + path.toStdString());
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

qint64 GetFileSize(const QString &path)
{
    // Opening the file makes a missing or unreadable one throw instead of being reported as size
    // 0.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open file " + path.toStdString() + ": " + f.errorString().toStdString());
    return f.size();
}

QString GetFileBuildNumber(const QString &path)
{
    if (!QCoreApplication::instance())
        return QString();
    // Canonical paths resolve symbolic links, so a link to the running program still matches it.
    // The result is empty for a file that does not exist. For any file other than the program
    // itself no number is known, and an empty text is returned.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return QString();
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return wanted == own ? QStringLiteral(MVD_BUILD_NUMBER) : QString();
}

QString NewGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

bool RegisterFileAssociation(const QString &ext, const QString &progId, const QString &exePath,
                             const QString &description)
{
    mvdplatform::RegisterFileType(ext, progId, exePath, description);
    return true;
}

// Splits at white space outside double quotes; the quotes themselves are removed. For example, x"a
// b"y c gives the words "xa by" and "c". There is no escape for a quote, and an unclosed one runs
// to the end of the text.
QStringList SplitCommandWords(const QString &pattern)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'"') {
            quoted = !quoted;
            // A quote starts a word even if nothing follows, so "" yields an empty word instead of
            // disappearing.
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

// Removes every character up to U+0020 from both ends, control characters included. Unlike
// QString::trimmed it keeps a no-break space. A text of blanks alone gives an empty one, as begin
// stops at end.
QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}
