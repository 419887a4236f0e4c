#pragma once
#include "core/engine/Backend.h"

#include <QString>
#include <QStringView>

// Why an engine or FFmpeg step failed, in words a user understands.
//
// PlainWords turns one error line (the engine's "ERROR: ..." line, an FFmpeg error, a
// system error text such as "No space left on device") into a short sentence for the
// common causes; any other line comes back cleaned of the engine's prefixes and hints.
// The window's rows, the log and the headless program all word failures through it.
namespace FailureReason {

// The plain sentence for RawLine; empty for an empty line.
QString PlainWords(const QString &RawLine);

// True when the line is an error line of the program that printed it: the engine's
// "ERROR:" lines, FFmpeg's error lines (not its progress or stream listings).
bool IsErrorLine(QStringView Line, TBackend Backend);

} // namespace FailureReason

// Follows the output of one chain of steps and keeps the last error line seen, so that
// a failed download can say why.
class TFailureReason
{
public:
    void Clear();
    // One console line of a step run by Backend.
    void Feed(QStringView Line, TBackend Backend);
    // A step whose program could not be started at all.
    void StartFailed(TBackend Backend, const QString &ErrorMsg);
    // A failure outside the steps (moving the result, for example), in its own words.
    void SetRawLine(const QString &Line) { FRawLine = Line.trimmed(); }

    bool IsEmpty() const { return FRawLine.isEmpty(); }
    // The line as the program printed it (kept for the log).
    const QString &RawLine() const { return FRawLine; }
    // PlainWords of the line.
    QString Plain() const { return FailureReason::PlainWords(FRawLine); }

private:
    QString FRawLine;
};
