/*
 * Rebuilds console lines from raw output that arrives in pieces, following the cursor as a
 * terminal would. Feed decodes a piece, AddText edits the current line and reports finished ones,
 * and EmitCurrent reports the unfinished line as it stands. ApplyTo replays the events, in order,
 * on a list of lines. FColumn stays between 0 and the length of FLine.
 */
#include "core/engine/ConsoleLineAssembler.h"

#include <QStringList>

TConsoleLineAssembler::TConsoleLineAssembler()
    : FDecoder(QStringDecoder::Utf8)
{
}

void TConsoleLineAssembler::Feed(QByteArrayView Piece, std::vector<TConsoleLineEvent> &Events)
{
    // The decoder keeps its state between calls, so a UTF-8 character split across two pieces
    // comes out whole.
    const QString text = FDecoder.decode(Piece);
    AddText(text, Events);
    EmitCurrent(Events);
}

void TConsoleLineAssembler::Reset()
{
    FDecoder.resetState();
    FLine.clear();
    FColumn = 0;
    FDelivered = false;
}

void TConsoleLineAssembler::ApplyTo(const TConsoleLineEvent &Event, QStringList &ConsoleOutput)
{
    // After "ab\n" the list holds "ab" and an empty line; a following "cd" replaces that empty
    // line. An empty list has no last line to replace, so the text is appended.
    if (Event.StartsNewLine || ConsoleOutput.isEmpty())
        ConsoleOutput.append(Event.Text);
    else
        ConsoleOutput.last() = Event.Text;
}

void TConsoleLineAssembler::AddText(QStringView Text, std::vector<TConsoleLineEvent> &Events)
{
    const QChar *p = Text.data();
    const QChar *const end = p + Text.size();
    while (p < end) {
        // Copy a run of ordinary characters in one go; most output is plain text.
        const QChar *run = p;
        while (p < end) {
            const char16_t u = p->unicode();
            if (u < 14 && (u == u'\n' || u == u'\r' || u == u'\t' || u == u'\b' || u == 0 || u == 7))
                break;
            ++p;
        }
        if (p > run) {
            const qsizetype n = p - run;
            if (FColumn == FLine.size()) {
                FLine.append(run, n);
            } else {
                // Overwrite what the cursor passes over, extend past the end.
                const qsizetype over = std::min(n, FLine.size() - FColumn);
                for (qsizetype i = 0; i < over; ++i)
                    FLine[FColumn + i] = run[i];
                if (over < n)
                    FLine.append(run + over, n - over);
            }
            FColumn += n;
        }
        if (p == end)
            break;
        switch (p->unicode()) {
        case u'\n':
            // The whole line is reported wherever the cursor is, so "abc\r\n" gives "abc". If part
            // of it was reported before, this event replaces that part.
            Events.push_back({FLine, !FDelivered});
            FLine.clear();
            FColumn = 0;
            FDelivered = false;
            break;
        case u'\r':
            // Only the cursor moves: "12.0%", a return and "9%" leave "9%.0%".
            FColumn = 0;
            break;
        case u'\t':
            PutBlanks(8);
            break;
        case u'\b':
            // Steps back without erasing; the next character overwrites.
            if (FColumn > 0)
                --FColumn;
            break;
        default: // NUL and BEL
            Put(QLatin1Char(' '));
            break;
        }
        ++p;
    }
}

void TConsoleLineAssembler::Put(QChar C)
{
    if (FColumn == FLine.size())
        FLine.append(C);
    else
        FLine[FColumn] = C;
    ++FColumn;
}

void TConsoleLineAssembler::PutBlanks(int Count)
{
    for (int i = 0; i < Count; ++i)
        Put(QLatin1Char(' '));
}

void TConsoleLineAssembler::EmitCurrent(std::vector<TConsoleLineEvent> &Events)
{
    Events.push_back({FLine, !FDelivered});
    FDelivered = true;
}
