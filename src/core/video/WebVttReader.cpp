/*
 * Turns subtitle bytes into a list of cues in one forward pass. The text is first brought to a
 * single form of line end and checked for its signature; then the header is skipped and blocks are
 * collected until the input is used up. The block helpers share one position passed by reference,
 * and each starts where the one before it stopped, so a block must consume at least one line or
 * the loop would not end.
 */
#include "core/video/WebVttReader.h"

#include <QStringDecoder>

namespace {

const QLatin1String kArrow("-->");

bool IsAsciiWhitespace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f')
           || c == QLatin1Char('\r');
}

// QChar::isDigit would also accept digits of other scripts, whose value cannot be had by
// subtracting '0' as CollectDigits does.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

void SkipWhitespace(const QString &Input, qsizetype &Pos)
{
    while (Pos < Input.size() && IsAsciiWhitespace(Input.at(Pos)))
        ++Pos;
}

// Digits at Pos: how many, and their value (saturated: absurd hours are refused later).
qsizetype CollectDigits(const QString &Input, qsizetype &Pos, qint64 &Value)
{
    const qsizetype start = Pos;
    Value = 0;
    while (Pos < Input.size() && IsAsciiDigit(Input.at(Pos))) {
        // The value stops growing at ten digits, well inside qint64, while Pos still passes the
        // remaining digits and the returned count stays true.
        if (Value < 1'000'000'000)
            Value = Value * 10 + (Input.at(Pos).unicode() - '0');
        ++Pos;
    }
    return Pos - start;
}

// "start --> end [settings]"; false leaves the cue unusable.
bool CollectTimingsAndSettings(const QString &Line, TWebVttCue &Cue)
{
    qsizetype pos = 0;
    SkipWhitespace(Line, pos);
    if (!TWebVttReader::CollectTimestamp(Line, pos, Cue.StartMs))
        return false;
    SkipWhitespace(Line, pos);
    // At the end of the line mid gives an empty view, so a line cut short fails here without a
    // bounds check.
    if (QStringView(Line).mid(pos, 3) != kArrow)
        return false;
    pos += 3;
    SkipWhitespace(Line, pos);
    if (!TWebVttReader::CollectTimestamp(Line, pos, Cue.EndMs))
        return false;
    Cue.Settings = Line.mid(pos).trimmed();
    return true;
}

// One block from Pos: returns true with Cue filled when the block is a cue. A header
// block (InHeader) never is; it ends before a line with "-->".
bool CollectBlock(const QString &Input, qsizetype &Pos, bool InHeader, TWebVttCue &Cue)
{
    int lineCount = 0;
    // Start of the line after the last one taken; going back to it leaves an arrow line unread for
    // the next block.
    qsizetype previous = Pos;
    QString buffer;
    bool seenArrow = false;
    bool haveCue = false;
    for (;;) {
        const qsizetype lf = Input.indexOf(QLatin1Char('\n'), Pos);
        const qsizetype end = lf < 0 ? Input.size() : lf;
        const QString line = Input.mid(Pos, end - Pos);
        ++lineCount;
        const bool seenEof = lf < 0;
        Pos = seenEof ? Input.size() : lf + 1;
        if (line.contains(kArrow)) {
            // Timings may stand on line one, or on line two below an identifier. With "a", "b" and
            // then "00:01.000 --> 00:02.000", the arrow is on line three: a and b are dropped and
            // the timings open the next block.
            if (!InHeader && (lineCount == 1 || (lineCount == 2 && !seenArrow))) {
                seenArrow = true;
                previous = Pos;
                // A fresh cue, because parsing may set StartMs and then fail, and because ReadText
                // reuses one Cue for all blocks.
                TWebVttCue cue;
                cue.Id = buffer;
                haveCue = CollectTimingsAndSettings(line, cue);
                if (haveCue) {
                    Cue = cue;
                    // The buffer held the identifier, now kept in cue.Id; from here on it gathers
                    // the cue text.
                    buffer.clear();
                }
            } else {
                // The line starts the next block.
                Pos = previous;
                break;
            }
        } else if (line.isEmpty()) {
            break;
        } else {
            if (!buffer.isEmpty())
                buffer += QLatin1Char('\n');
            buffer += line;
            previous = Pos;
        }
        if (seenEof)
            break;
    }
    if (!haveCue)
        return false;
    Cue.Text = buffer;
    return true;
}

void SkipLineFeeds(const QString &Input, qsizetype &Pos)
{
    while (Pos < Input.size() && Input.at(Pos) == QLatin1Char('\n'))
        ++Pos;
}

} // namespace

bool TWebVttReader::CollectTimestamp(const QString &Input, qsizetype &Pos, qint64 &Ms)
{
    if (Pos >= Input.size() || !IsAsciiDigit(Input.at(Pos)))
        return false;
    qint64 v1 = 0;
    qint64 v2 = 0;
    qint64 v3 = 0;
    qint64 v4 = 0;
    // A first number that is not two digits up to 59 can only be hours, so a third part is then
    // required. "01:02.500" has two parts: the values shift down to 0 h, 1 min, 2 s, giving 62500
    // ms. "90:00.000" is refused.
    const bool hours = CollectDigits(Input, Pos, v1) != 2 || v1 > 59;
    if (Pos >= Input.size() || Input.at(Pos) != QLatin1Char(':'))
        return false;
    ++Pos;
    if (CollectDigits(Input, Pos, v2) != 2)
        return false;
    if (hours || (Pos < Input.size() && Input.at(Pos) == QLatin1Char(':'))) {
        if (Pos >= Input.size() || Input.at(Pos) != QLatin1Char(':'))
            return false;
        ++Pos;
        if (CollectDigits(Input, Pos, v3) != 2)
            return false;
    } else {
        v3 = v2;
        v2 = v1;
        v1 = 0;
    }
    if (Pos >= Input.size() || Input.at(Pos) != QLatin1Char('.'))
        return false;
    ++Pos;
    if (CollectDigits(Input, Pos, v4) != 3)
        return false;
    if (v2 > 59 || v3 > 59)
        return false;
    // Hours beyond any real video are taken for garbage rather than overflowing.
    if (v1 >= 1'000'000)
        return false;
    Ms = ((v1 * 60 + v2) * 60 + v3) * 1000 + v4;
    return true;
}

TWebVttTrack TWebVttReader::Read(const QByteArray &Data)
{
    // UTF-8 with a leading byte-order mark dropped; broken sequences become U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return ReadText(decoder.decode(Data));
}

TWebVttTrack TWebVttReader::ReadText(const QString &Text)
{
    TWebVttTrack track;
    QString input = Text;
    if (input.startsWith(QChar(0xFEFF)))
        input.remove(0, 1);
    input.replace(QChar(0), QChar(0xFFFD));
    // Pairs go first; replacing single CRs before them would turn each CR LF into two line ends,
    // and the empty line between would end every block.
    input.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    input.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // The signature.
    if (input.size() < 6 || !input.startsWith(QLatin1String("WEBVTT")))
        return track;
    if (input.size() > 6) {
        const QChar seventh = input.at(6);
        if (seventh != QLatin1Char(' ') && seventh != QLatin1Char('\t') && seventh != QLatin1Char('\n'))
            return track;
    }
    track.IsWebVtt = true;

    qsizetype pos = input.indexOf(QLatin1Char('\n'));
    if (pos < 0)
        return track;
    ++pos;
    if (pos >= input.size())
        return track;

    // The header: what follows the signature line up to an empty line or a cue's timings.
    TWebVttCue cue;
    if (input.at(pos) != QLatin1Char('\n'))
        CollectBlock(input, pos, true, cue);
    else
        ++pos;
    SkipLineFeeds(input, pos);

    while (pos < input.size()) {
        // Pos is on a non-empty line here, and even a block ended by a later arrow line has
        // consumed its first line, so the loop advances.
        if (CollectBlock(input, pos, false, cue))
            track.Cues.append(cue);
        SkipLineFeeds(input, pos);
    }
    return track;
}
