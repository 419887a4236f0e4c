#pragma once
#include <QList>
#include <QString>

// Item ranges as people write them and as the engine's --playlist-items takes them:
// "1-10, 15, 20-" (1-based; "20-" runs to the end; blanks and empty parts are allowed).
namespace ItemRanges {

// The positions of 1..Count that Text names, ascending, each once. An empty text names
// none. ErrorMsg is set (and the result empty) for a part that is no number or range,
// a 0, or a range that runs backwards; positions beyond Count are left out.
QList<int> Parse(const QString &Text, int Count, QString *ErrorMsg = nullptr);

// Ascending positions written as the shortest list of ranges: {2, 5, 6, 7} -> "2,5-7".
QString Format(const QList<int> &Positions);

} // namespace ItemRanges
