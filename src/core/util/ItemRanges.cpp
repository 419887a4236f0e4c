/*
 * Turns a text of ranges into a list of positions and back. Parse marks each named position in a
 * table of flags and then reads the table in order, which sorts the result and removes duplicates
 * without further work. Format joins neighbouring positions into runs, so its output for ascending
 * positions from 1 to Count can be given to Parse again.
 */
#include "core/util/ItemRanges.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace ItemRanges {

namespace {

bool ReadNumber(const QString &Text, int &Value)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;
    // toInt alone would also accept a sign, as in "+5"; only plain ASCII digits may pass.
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    Value = t.toInt(&ok);
    // Zero fails because positions start at 1; a number too large for int fails through ok.
    return ok && Value > 0;
}

} // namespace

QList<int> Parse(const QString &Text, int Count, QString *ErrorMsg)
{
    if (ErrorMsg)
        ErrorMsg->clear();
    // Indexed by position, so slot 0 stays unused; a negative Count is treated as 0.
    std::vector<bool> picked(size_t(std::max(Count, 0)) + 1, false);
    const QStringList parts = Text.split(QLatin1Char(','));
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        int first = 0;
        int last = 0;
        // Splits at the first dash only. In "1-2-3" the right side is "2-3", which ReadNumber
        // refuses; a lone "-" has two empty sides and names everything.
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        bool ok = false;
        if (dash < 0) {
            ok = ReadNumber(part, first);
            last = first;
        } else {
            const QString left = part.left(dash);
            const QString right = part.mid(dash + 1);
            // "-5" reads as "1-5", "20-" as "20 to the end".
            ok = (left.trimmed().isEmpty() ? (first = 1, true) : ReadNumber(left, first))
                && (right.trimmed().isEmpty() ? (last = std::max(Count, first), true) : ReadNumber(right, last))
                && first <= last;
        }
        // One bad part discards the whole result, including parts already marked.
        if (!ok) {
            if (ErrorMsg)
                *ErrorMsg = QCoreApplication::translate("TItemRanges", "\"%1\" is no number or range (as in 1-10, 15, 20-)").arg(part);
            return {};
        }
        // Clamped to Count to stay inside the table. With Count 10, "8-50" marks 8 to 10, and
        // "20-" gets last = 20, passes as a valid range and marks nothing.
        for (int i = first; i <= std::min(last, Count); ++i)
            picked[size_t(i)] = true;
    }
    QList<int> result;
    for (int i = 1; i <= Count; ++i)
        if (picked[size_t(i)])
            result.append(i);
    return result;
}

QString Format(const QList<int> &Positions)
{
    QStringList parts;
    for (qsizetype i = 0; i < Positions.size();) {
        qsizetype j = i;
        // Extends j to the end of the run that starts at i; a repeated or smaller position ends
        // it.
        while (j + 1 < Positions.size() && Positions.at(j + 1) == Positions.at(j) + 1)
            ++j;
        parts.append(j == i ? QString::number(Positions.at(i))
                            : QString::number(Positions.at(i)) + QLatin1Char('-') + QString::number(Positions.at(j)));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

} // namespace ItemRanges
