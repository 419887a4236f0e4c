#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <vector>

// One read event of the console: the text of the current line and whether that text
// starts a new line (otherwise it replaces the text delivered last).
struct TConsoleLineEvent
{
    QString Text;
    bool StartsNewLine = true;
};

// Turns the raw bytes a child writes into console lines the way a terminal shows them:
// a carriage return moves back to the start of the line so later characters overwrite it,
// a line feed ends the line, a tab is 8 blanks, a backspace moves one character back
// (never before the start), NUL and BEL become blanks.
//
// Every line feed raises an event with the line just ended, and every piece of output
// raises one more event with the current line as it stands (empty when the piece ended
// with a line feed). Bytes are decoded as UTF-8 with state kept between pieces, so a
// character split across two reads arrives whole.
class TConsoleLineAssembler
{
public:
    TConsoleLineAssembler();

    // Feeds one piece of output and appends the events it raises to Events.
    void Feed(QByteArrayView Piece, std::vector<TConsoleLineEvent> &Events);

    // Forgets the current line and any held-back bytes; the next text starts a new line.
    void Reset();

    // The line being assembled (delivered in part, or not yet at all).
    const QString &CurrentLine() const { return FLine; }

    // Applies one event to a console output list: a new entry or a rewrite of the last one.
    static void ApplyTo(const TConsoleLineEvent &Event, QStringList &ConsoleOutput);

private:
    void AddText(QStringView Text, std::vector<TConsoleLineEvent> &Events);
    void Put(QChar C);
    void PutBlanks(int Count);
    void EmitCurrent(std::vector<TConsoleLineEvent> &Events);

    QStringDecoder FDecoder;
    QString FLine;
    qsizetype FColumn = 0;
    // True once part of the current line has been delivered, so the next delivery rewrites it.
    bool FDelivered = false;
};
