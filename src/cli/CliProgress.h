#pragma once
#include <QElapsedTimer>
#include <QMap>
#include <QString>

#include <cstdio>

// Shows the downloads of the headless program. On a terminal, one line per running
// download is redrawn in place with a total line under them; otherwise each change of
// state (and every tenth of progress) becomes one plain line without control characters.
class TCliProgress
{
public:
    explicit TCliProgress(FILE *out = stdout, bool terminal = false);

    void SetTitle(int item, const QString &title);
    void SetState(int item, const QString &state);
    // progress out of total (the parsers count tenths of a percent).
    void SetProgress(int item, int progress, int total);
    void SetFinished(int item, bool finished);
    // Writes the last picture (terminal) and leaves the cursor below it.
    void Flush();

    bool IsTerminal() const { return FTerminal; }

private:
    struct Row
    {
        QString title;
        QString state;
        QString caption; // the step the state names
        int permille = -1;
        int lastPrintedDecile = -1;
        bool finished = false;
        bool retired = false; // printed for good above the redrawn block
    };
    void Redraw(bool force);
    void PrintPlain(int item, const QString &text);
    QString RowLine(const Row &row) const;

    FILE *FOut;
    bool FTerminal;
    QMap<int, Row> FRows;
    int FDrawnLines = 0;
    QElapsedTimer FSinceDraw;
};
