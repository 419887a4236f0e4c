#include "cli/CliProgress.h"

#include "core/util/Methods.h"
#include <QCoreApplication>

namespace {

QString Clip(const QString &s, int width)
{
    return s.size() <= width ? s : s.left(width - 1) + QChar(0x2026);
}

// Titles and engine lines are outside text: shown escaped, never acted on.
QString Printable(const QString &s)
{
    return DisplayText(s);
}

} // namespace

TCliProgress::TCliProgress(FILE *out, bool terminal) : FOut(out), FTerminal(terminal)
{
    FSinceDraw.start();
}

void TCliProgress::SetTitle(int item, const QString &title)
{
    FRows[item].title = Printable(title);
}

void TCliProgress::SetState(int item, const QString &state)
{
    Row &row = FRows[item];
    const QString clean = Printable(state);
    if (row.state == clean)
        return;
    row.state = clean;
    // A new step starts from nothing: the last step's 100% must not stand beside it.
    QString caption = clean.section(QStringLiteral(" - "), 0, 0);
    caption.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (!row.finished && caption != row.caption) {
        row.caption = caption;
        row.permille = -1;
    }
    if (FTerminal)
        Redraw(false);
    else if (!clean.isEmpty())
        PrintPlain(item, clean);
}

void TCliProgress::SetProgress(int item, int progress, int total)
{
    Row &row = FRows[item];
    if (total <= 0)
        return;
    const int permille = static_cast<int>(qBound<qint64>(qint64(0), qint64(progress) * 1000 / total, qint64(1000)));
    if (permille == row.permille)
        return;
    row.permille = permille;
    if (FTerminal) {
        Redraw(false);
        return;
    }
    const int decile = permille / 100;
    if (decile != row.lastPrintedDecile) {
        row.lastPrintedDecile = decile;
        PrintPlain(item, QString::number(decile * 10) + QLatin1Char('%'));
    }
}

void TCliProgress::SetFinished(int item, bool finished)
{
    // The row's last words (its final state and bar) follow at once; it is drawn for
    // good with them at the next picture.
    FRows[item].finished = finished;
}

void TCliProgress::Flush()
{
    if (FTerminal)
        Redraw(true);
    std::fflush(FOut);
}

void TCliProgress::PrintPlain(int item, const QString &text)
{
    const Row &row = FRows[item];
    const QString line = QStringLiteral("[%1] %2: %3\n").arg(item + 1).arg(row.title, text);
    std::fputs(line.toUtf8().constData(), FOut);
    std::fflush(FOut);
}

QString TCliProgress::RowLine(const Row &row) const
{
    const QString percent = row.permille < 0 ? QStringLiteral("   -  ")
                                             : QStringLiteral("%1%").arg(row.permille / 10.0, 5, 'f', 1);
    return QStringLiteral("%1 %2  %3").arg(percent, Clip(row.title, 40), Clip(row.state, 60));
}

void TCliProgress::Redraw(bool force)
{
    // Redrawing at most ten times a second keeps a fast engine from flooding the terminal.
    if (!force && FDrawnLines > 0 && FSinceDraw.elapsed() < 100)
        return;
    FSinceDraw.restart();
    QByteArray out;
    if (FDrawnLines > 0)
        out += "\x1b[" + QByteArray::number(FDrawnLines) + "A";
    int lines = 0;
    int running = 0, done = 0;
    // Finished downloads leave the block: their last line stays above it for good.
    for (auto it = FRows.begin(); it != FRows.end(); ++it) {
        if (it->finished && !it->retired) {
            out += "\r\x1b[2K" + RowLine(*it).toUtf8() + "\n";
            it->retired = true;
        }
    }
    for (auto it = FRows.cbegin(); it != FRows.cend(); ++it) {
        if (it->finished) {
            ++done;
            continue;
        }
        if (it->permille < 0 && it->state.isEmpty())
            continue;
        ++running;
        out += "\r\x1b[2K" + RowLine(*it).toUtf8() + "\n";
        ++lines;
    }
    out += "\r\x1b[2K" + QCoreApplication::translate("TCliProgress", "%1 of %2 finished, %3 running").arg(done).arg(FRows.size()).arg(running).toUtf8() + "\n";
    ++lines;
    // Clear what is left of a taller earlier picture.
    for (int extra = lines; extra < FDrawnLines; ++extra)
        out += "\r\x1b[2K\n";
    if (FDrawnLines > lines)
        out += "\x1b[" + QByteArray::number(FDrawnLines - lines) + "A";
    FDrawnLines = lines;
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), FOut);
    std::fflush(FOut);
}
