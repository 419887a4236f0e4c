/*
 * Converts a WebVTT subtitle file to SubRip. Convert reads the source, lets TWebVttReader split it
 * into cues, passes them through SrtCues and writes the text from SrtText. For each usable cue
 * CueLines pulls tokens from NextToken and builds two parallel lists: lines with markup, which are
 * written out, and plain lines, which are used to compare neighbouring cues. When timestamps
 * inside the cue text mark the track as rolling captions, SrtCues drops the lines that a cue
 * repeats from the one before.
 */
#include "core/video/VttToStr.h"

#include "core/util/OutputFile.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace {

// QChar's own digit test accepts digits of other scripts, which would break the subtraction of '0'
// in the numeric references.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsAsciiHexDigit(QChar c)
{
    return IsAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool IsAsciiAlphanumeric(QChar c)
{
    return IsAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The references subtitles use. Longer names first: "amp;" wins over the old "amp".
struct TNamedReference
{
    const char *Name;
    char16_t Value;
};
const TNamedReference kNamedReferences[] = {
    {"nbsp;", 0x00A0}, {"quot;", 0x0022}, {"apos;", 0x0027}, {"nbsp", 0x00A0}, {"quot", 0x0022},
    {"amp;", 0x0026},  {"lrm;", 0x200E},  {"rlm;", 0x200F},  {"amp", 0x0026},  {"lt;", 0x003C},
    {"gt;", 0x003E},   {"lt", 0x003C},    {"gt", 0x003E},
};

// Numeric references to 0x80..0x9F mean the Windows-1252 characters there.
const char16_t kWindows1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString CodePointText(qint64 Value)
{
    // Zero, surrogates and values past the Unicode range are no characters; they become the
    // replacement character U+FFFD.
    if (Value == 0 || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF))
        return QString(QChar(0xFFFD));
    // For example "&#146;" is 0x92, index 18 of the table, and gives the right single quote
    // U+2019.
    if (Value >= 0x80 && Value <= 0x9F)
        return QString(QChar(kWindows1252[Value - 0x80]));
    const char32_t cp = char32_t(Value);
    return QString::fromUcs4(&cp, 1);
}

// A character reference after "&" at Pos: its text, with Pos moved past it; "&" alone,
// with Pos unchanged, when there is none.
QString ConsumeCharacterReference(const QString &In, qsizetype &Pos)
{
    if (Pos >= In.size())
        return QStringLiteral("&");
    const QChar c = In.at(Pos);
    if (c == QLatin1Char('#')) {
        qsizetype q = Pos + 1;
        bool hex = false;
        if (q < In.size() && (In.at(q) == QLatin1Char('x') || In.at(q) == QLatin1Char('X'))) {
            hex = true;
            ++q;
        }
        const qsizetype digits = q;
        qint64 value = 0;
        while (q < In.size() && (hex ? IsAsciiHexDigit(In.at(q)) : IsAsciiDigit(In.at(q)))) {
            const int d = IsAsciiDigit(In.at(q)) ? In.at(q).unicode() - '0' : (In.at(q).toLower().unicode() - 'a' + 10);
            // The cap is one past the last code point, so a long run of digits cannot overflow and
            // still ends as U+FFFD.
            value = std::min<qint64>(value * (hex ? 16 : 10) + d, 0x110000);
            ++q;
        }
        // "&#" or "&#x" without a digit is no reference; Pos has not moved, so the characters
        // after "&" are read on as plain text.
        if (q == digits)
            return QStringLiteral("&");
        // The semicolon is optional: "&#65;" and "&#65" both give "A".
        if (q < In.size() && In.at(q) == QLatin1Char(';'))
            ++q;
        Pos = q;
        return CodePointText(value);
    }
    if (!IsAsciiAlphanumeric(c))
        return QStringLiteral("&");
    const QStringView rest = QStringView(In).mid(Pos);
    // The first match wins and case counts. "&lt;b" takes "lt;" and leaves "b"; "&copy;" matches
    // nothing, so it stays in the text as written.
    for (const TNamedReference &r : kNamedReferences) {
        const QLatin1String name(r.Name);
        if (rest.startsWith(name)) {
            Pos += name.size();
            return QString(QChar(r.Value));
        }
    }
    return QStringLiteral("&");
}

// A start tag may have an empty name, as from "<>"; CueLines finds no match for it and drops it.
struct TToken
{
    enum TKind { tkText, tkStartTag, tkEndTag, tkTimestamp } Kind = tkText;
    QString Value; // text, tag name or timestamp
};

bool IsTagSpace(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char('\f') || c == QLatin1Char(' ');
}

// The next token of cue text from Pos. Classes and annotations are read past but not
// kept: nothing in a SubRip cue can use them.
TToken NextToken(const QString &In, qsizetype &Pos)
{
    // The state machine starts in sData on every call and keeps nothing between calls but Pos. The
    // end of the text closes whatever token is open, so an unfinished tag such as "<i" still
    // counts as a tag.
    enum { sData, sTag, sStartTag, sStartTagClass, sStartTagAnnotation, sEndTag, sTimestampTag } state = sData;
    QString result;
    for (;;) {
        const bool eof = Pos >= In.size();
        const QChar c = eof ? QChar() : In.at(Pos);
        switch (state) {
        case sData:
            if (eof)
                return {TToken::tkText, result};
            if (c == QLatin1Char('&')) {
                ++Pos;
                result += ConsumeCharacterReference(In, Pos);
                // Skips the step at the end of the loop, because the reference has already moved
                // Pos past itself.
                continue;
            }
            if (c == QLatin1Char('<')) {
                // Pos stays on "<", so the text goes out first and the next call reads the tag.
                if (!result.isEmpty())
                    return {TToken::tkText, result};
                state = sTag;
                break;
            }
            result += c;
            break;
        case sTag:
            if (eof)
                return {TToken::tkStartTag, QString()};
            if (IsTagSpace(c) || c == QLatin1Char('\n'))
                state = sStartTagAnnotation;
            else if (c == QLatin1Char('.'))
                state = sStartTagClass;
            else if (c == QLatin1Char('/'))
                state = sEndTag;
            else if (IsAsciiDigit(c)) {
                // A digit right after "<" marks a timestamp, and it is the first character of the
                // value.
                result = c;
                state = sTimestampTag;
            } else if (c == QLatin1Char('>')) {
                ++Pos;
                return {TToken::tkStartTag, QString()};
            } else {
                result = c;
                state = sStartTag;
            }
            break;
        case sStartTag:
            if (eof)
                return {TToken::tkStartTag, result};
            if (IsTagSpace(c) || c == QLatin1Char('\n'))
                state = sStartTagAnnotation;
            else if (c == QLatin1Char('.'))
                state = sStartTagClass;
            else if (c == QLatin1Char('>')) {
                ++Pos;
                return {TToken::tkStartTag, result};
            } else
                result += c;
            break;
        // Characters are skipped here, so "<c.yellow.bg>" comes out as the name "c".
        case sStartTagClass:
            if (eof)
                return {TToken::tkStartTag, result};
            if (IsTagSpace(c) || c == QLatin1Char('\n'))
                state = sStartTagAnnotation;
            else if (c == QLatin1Char('>')) {
                ++Pos;
                return {TToken::tkStartTag, result};
            }
            break;
        case sStartTagAnnotation:
            if (eof)
                return {TToken::tkStartTag, result};
            if (c == QLatin1Char('&')) {
                ++Pos;
                // The call is made to move Pos; the text it returns is dropped with the rest of
                // the annotation.
                ConsumeCharacterReference(In, Pos);
                continue;
            }
            if (c == QLatin1Char('>')) {
                ++Pos;
                return {TToken::tkStartTag, result};
            }
            break;
        case sEndTag:
            if (eof)
                return {TToken::tkEndTag, result};
            if (c == QLatin1Char('>')) {
                ++Pos;
                return {TToken::tkEndTag, result};
            }
            result += c;
            break;
        case sTimestampTag:
            if (eof)
                return {TToken::tkTimestamp, result};
            if (c == QLatin1Char('>')) {
                ++Pos;
                return {TToken::tkTimestamp, result};
            }
            result += c;
            break;
        }
        ++Pos;
    }
}

// The values index the table of tag names in CueLines, so the order here and there must stay the
// same.
enum TNode { nClass, nItalic, nBold, nUnderline, nRuby, nRubyText, nVoice, nLanguage };

// What a node writes when it opens and closes in SubRip: the three styles SubRip
// players know, and the reading of ruby text in brackets after its base.
QString OpenText(TNode Node)
{
    switch (Node) {
    case nItalic:
        return QStringLiteral("<i>");
    case nBold:
        return QStringLiteral("<b>");
    case nUnderline:
        return QStringLiteral("<u>");
    case nRubyText:
        return QStringLiteral("(");
    default:
        return QString();
    }
}

// Must stay the counterpart of OpenText, since CueLines closes every node it has opened.
QString CloseText(TNode Node)
{
    switch (Node) {
    case nItalic:
        return QStringLiteral("</i>");
    case nBold:
        return QStringLiteral("</b>");
    case nUnderline:
        return QStringLiteral("</u>");
    case nRubyText:
        return QStringLiteral(")");
    default:
        return QString();
    }
}

// Cue text as lines with SubRip markup and the same lines as plain text.
void CueLines(const QString &Text, QStringList &Markup, QStringList &Plain, bool &HasTimestamps)
{
    HasTimestamps = false;
    QList<TNode> open;
    QString markup;
    QString plain;
    QStringList markupLines;
    QStringList plainLines;
    // Adds text to both versions of the current line, or to the markup alone when it is not
    // visible. A visible line feed ends the line in both, so index i means the same line in the
    // two lists: "<i>a", "b</i>" beside "a", "b".
    auto put = [&](const QString &s, bool visible) {
        for (const QChar c : s) {
            if (c == QLatin1Char('\n') && visible) {
                markupLines << markup;
                plainLines << plain;
                markup.clear();
                plain.clear();
                continue;
            }
            markup += c;
            if (visible)
                plain += c;
        }
    };
    auto attach = [&](TNode node) {
        // The brackets around a ruby reading count as visible, so they appear in the plain text as
        // well.
        open.append(node);
        put(OpenText(node), node == nRubyText);
    };
    auto close = [&]() {
        // Needs an open node; takeLast must not be called on an empty list.
        const TNode node = open.takeLast();
        put(CloseText(node), node == nRubyText);
    };

    qsizetype pos = 0;
    while (pos < Text.size()) {
        const TToken token = NextToken(Text, pos);
        const TNode current = open.isEmpty() ? nClass : open.last();
        switch (token.Kind) {
        case TToken::tkText:
            put(token.Value, true);
            break;
        case TToken::tkStartTag:
            if (token.Value == QLatin1String("c"))
                attach(nClass);
            else if (token.Value == QLatin1String("i"))
                attach(nItalic);
            else if (token.Value == QLatin1String("b"))
                attach(nBold);
            else if (token.Value == QLatin1String("u"))
                attach(nUnderline);
            else if (token.Value == QLatin1String("ruby"))
                attach(nRuby);
            else if (token.Value == QLatin1String("rt")) {
                // A reading is accepted directly inside ruby and nowhere else, so an open
                // nRubyText has an nRuby right below it.
                if (!open.isEmpty() && current == nRuby)
                    attach(nRubyText);
            } else if (token.Value == QLatin1String("v"))
                attach(nVoice);
            else if (token.Value == QLatin1String("lang"))
                attach(nLanguage);
            break;
        case TToken::tkEndTag: {
            if (open.isEmpty())
                break;
            static const QLatin1String names[] = {QLatin1String("c"),    QLatin1String("i"),  QLatin1String("b"),
                                                  QLatin1String("u"),    QLatin1String("ruby"), QLatin1String("rt"),
                                                  QLatin1String("v"),    QLatin1String("lang")};
            // An end tag counts when it matches the innermost open node; others are ignored.
            // "<b><i>x</b>" therefore keeps both open until the end of the cue and gives
            // "<b><i>x</i></b>".
            if (token.Value == names[current]) {
                close();
            } else if (token.Value == QLatin1String("ruby") && current == nRubyText) {
                // "</ruby>" may come without "</rt>": the first call closes the reading and writes
                // its bracket, the second closes the ruby node below it.
                close();
                close();
            }
            break;
        }
        case TToken::tkTimestamp: {
            qsizetype at = 0;
            qint64 ms = 0;
            // The whole tag must be a timestamp; one with anything left over does not mark the
            // track as rolling.
            if (TWebVttReader::CollectTimestamp(token.Value, at, ms) && at == token.Value.size())
                HasTimestamps = true;
            break;
        }
        }
    }
    // Closes what the cue left open, innermost first, so that the markup does not run into the
    // next cue.
    while (!open.isEmpty())
        close();
    markupLines << markup;
    plainLines << plain;

    // A line with nothing to see would end the SubRip cue; its tags go to a neighbour.
    QString carry;
    // "<i>" on a line of its own before "Hello</i>" becomes "<i>Hello</i>". A line of no-break
    // spaces counts as blank too, since trimmed removes them. If all lines are blank, both lists
    // stay empty and SrtCues leaves the cue out.
    for (qsizetype i = 0; i < markupLines.size(); ++i) {
        const QString p = plainLines.at(i).trimmed();
        if (p.isEmpty()) {
            carry += markupLines.at(i).trimmed();
            continue;
        }
        Markup << carry + markupLines.at(i).trimmed();
        Plain << p;
        carry.clear();
    }
    // Tags after the last visible line have no following line, so they join the one before.
    if (!carry.isEmpty() && !Markup.isEmpty())
        Markup.last() += carry;
}

QString CueName(int Number, const TWebVttCue &Cue)
{
    return QStringLiteral("Cue %1 (%2 --> %3)")
        .arg(Number)
        .arg(TVttToStr::SrtTime(Cue.StartMs), TVttToStr::SrtTime(Cue.EndMs));
}

} // namespace

TVttToStr::TVttToStr(const QString &SrcPath, const QString &DestPath)
    : FSrcPath(SrcPath)
    , FDestPath(DestPath)
{
}

QStringList TVttToStr::SrtLines(const QString &CueText, bool *HasTimestamps)
{
    QStringList markup;
    QStringList plain;
    bool timestamps = false;
    CueLines(CueText, markup, plain, timestamps);
    if (HasTimestamps)
        *HasTimestamps = timestamps;
    return markup;
}

QList<TSrtCue> TVttToStr::SrtCues(const QList<TWebVttCue> &Cues, QStringList *Notes)
{
    struct TPrepared
    {
        // Points into the caller's list, which outlives this function's use of it.
        const TWebVttCue *Cue;
        QStringList Markup;
        QStringList Plain;
    };
    QList<TPrepared> prepared;
    bool rollUp = false;
    int number = 0;
    for (const TWebVttCue &cue : Cues) {
        // Counts the source cues, including those left out, so the numbers in the notes can differ
        // from those in the written file.
        ++number;
        QString why;
        if (cue.EndMs < cue.StartMs)
            why = QStringLiteral("ends before it starts");
        else if (cue.EndMs == cue.StartMs)
            why = QStringLiteral("lasts no time");
        TPrepared p{&cue, {}, {}};
        bool timestamps = false;
        if (why.isEmpty()) {
            CueLines(cue.Text, p.Markup, p.Plain, timestamps);
            if (p.Markup.isEmpty())
                why = QStringLiteral("has no text");
        }
        if (!why.isEmpty()) {
            if (Notes)
                *Notes << CueName(number, cue) + QLatin1Char(' ') + why + QStringLiteral("; left out.");
            continue;
        }
        // One kept cue with a timestamp switches the whole track to the rolling treatment below.
        rollUp |= timestamps;
        prepared << p;
    }

    QList<TSrtCue> out;
    // Without timestamps nothing is merged: two cues with the same text both stay.
    if (!rollUp) {
        for (const TPrepared &p : std::as_const(prepared))
            out << TSrtCue{p.Cue->StartMs, p.Cue->EndMs, p.Markup};
        return out;
    }

    // Automatic captions roll: each cue repeats the line(s) shown before it, then adds
    // the line being spoken; short cues in between only show what is already there.
    // Each spoken line is kept once, from the cue that brought it.
    QStringList before;
    for (const TPrepared &p : std::as_const(prepared)) {
        // Captions roll a line or two; a longer search would only cost time on odd input.
        qsizetype repeated = std::min({p.Plain.size(), before.size(), qsizetype(8)});
        // Finds the longest start of this cue that equals the end of the previous one. With "a",
        // "b" before and "b", "c" now, two lines do not match but one does, so "c" alone is new.
        // Plain lines are compared because the same words may carry different tags in the two
        // cues.
        while (repeated > 0 && p.Plain.mid(0, repeated) != before.mid(before.size() - repeated))
            --repeated;
        // Keeps all lines of this cue, not just the new ones, and does so before the test below,
        // so that a cue which adds nothing is still what the next one is compared with.
        before = p.Plain;
        // Plain is never empty here, so equality means that every line was already shown. A line
        // kept until 2000 ms and repeated by a cue that ends at 2010 ms then stays until 2010.
        if (repeated == p.Plain.size()) {
            // Nothing new: the line on screen stays up until this cue ends.
            if (!out.isEmpty() && out.last().EndMs < p.Cue->EndMs)
                out.last().EndMs = p.Cue->EndMs;
            continue;
        }
        // Cutting the markup by a count taken from the plain lines relies on the two lists running
        // in parallel.
        out << TSrtCue{p.Cue->StartMs, p.Cue->EndMs, p.Markup.mid(repeated)};
    }
    return out;
}

// 3725042 ms gives "01:02:05,042". Hours are padded to two digits but not cut, so 100 hours take
// three.
QString TVttToStr::SrtTime(qint64 Ms)
{
    const qint64 hours = Ms / 3'600'000;
    return QStringLiteral("%1:%2:%3,%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(Ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
        .arg(Ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(Ms % 1000, 3, 10, QLatin1Char('0'));
}

// Numbers the cues from 1 again and ends each with an empty line. That line is the separator in
// SubRip, which is why CueLines lets no blank line through.
QString TVttToStr::SrtText(const QList<TSrtCue> &Cues)
{
    QString out;
    int number = 0;
    for (const TSrtCue &cue : Cues) {
        out += QString::number(++number) + QLatin1String("\r\n") + SrtTime(cue.StartMs) + QLatin1String(" --> ")
               + SrtTime(cue.EndMs) + QLatin1String("\r\n");
        for (const QString &line : cue.Lines)
            out += line + QLatin1String("\r\n");
        out += QLatin1String("\r\n");
    }
    return out;
}

void TVttToStr::Convert()
{
    // Results of an earlier run are cleared first, so the object can convert again.
    FProblem.clear();
    FNotes.clear();
    FCueCount = 0;
    // Never returns: it keeps the short reason in FProblem and throws the detail with the path.
    // The code after each check can rely on that check having passed.
    auto fail = [this](const QString &problem, const QString &detail) {
        FProblem = problem;
        throw std::runtime_error(detail.toStdString());
    };

    QFile src(FSrcPath);
    if (!src.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the subtitle file cannot be read"),
             QStringLiteral("Cannot open file \"%1\": %2").arg(FSrcPath, src.errorString()));
    if (src.size() > MaxSourceBytes)
        fail(QStringLiteral("the subtitle file is too large"),
             QStringLiteral("\"%1\" is larger than %2 bytes").arg(FSrcPath).arg(MaxSourceBytes));
    // The read has its own limit, so a file that grows after the size check still cannot exceed
    // it.
    const QByteArray data = src.read(MaxSourceBytes);
    src.close();

    const TWebVttTrack track = TWebVttReader::Read(data);
    if (!track.IsWebVtt)
        fail(QStringLiteral("the subtitle is not WebVTT"), QStringLiteral("\"%1\" is not a WebVTT file").arg(FSrcPath));
    const QList<TSrtCue> cues = SrtCues(track.Cues, &FNotes);
    // Also reached when the file had cues but all were left out; FNotes then holds the reason for
    // each.
    if (cues.isEmpty())
        fail(QStringLiteral("the subtitle has no cues"), QStringLiteral("\"%1\" has no cues").arg(FSrcPath));

    // The destination is first touched here, after all checks on the source. The three leading
    // bytes are the UTF-8 byte order mark, by which players can recognise the encoding.
    const QString error = WriteWholeFile(FDestPath, QByteArray("\xEF\xBB\xBF") + SrtText(cues).toUtf8());
    if (!error.isEmpty())
        fail(QStringLiteral("the converted subtitle cannot be saved"),
             QStringLiteral("Cannot write file \"%1\": %2").arg(FDestPath, error));
    // Set after the file is written, so the count stays 0 when the conversion fails.
    FCueCount = int(cues.size());
}
