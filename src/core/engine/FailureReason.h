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

// Follows the output of one run of a step's program and keeps why it failed, so that a
// failed download can say so: the last error line whose cause PlainWords knows by name (a
// refused connection stays the reason when the engine then only says "The downloaded file
// is empty"), else the last error line, else the exception line of an engine crash or
// the last of its retry warnings.
class TFailureReason
{
public:
    void Clear();
    // One console line of a step run by Backend.
    void Feed(QStringView Line, TBackend Backend);
    // A step whose program could not be started at all.
    void StartFailed(TBackend Backend, const QString &ErrorMsg);
    // A failure outside the steps (moving the result, for example), in its own words.
    void SetRawLine(const QString &Line);

    bool IsEmpty() const { return FRawLine.isEmpty(); }
    // The line as the program printed it (kept for the log).
    const QString &RawLine() const { return FRawLine; }
    // The line in plain words (see FailureReason::PlainWords).
    const QString &Plain() const { return FPlain; }

private:
    struct TLine
    {
        QString Raw;
        QString Plain;
        // Known: the table's sentence for the line, when it knows the cause.
        void Set(const QString &Raw, const QString &Known);
    };

    void FeedEngineChatter(QStringView Line);
    QString WithoutProgressLeftover(QStringView Line) const;
    void Choose();

    QString FRawLine;
    QString FPlain;
    TLine FLastKnown;
    TLine FLastError;
    TLine FCrash;
    TLine FRetry;
    bool FInTraceback = false;
    // FFmpeg's last progress line, whose tail an error written over it may keep.
    QString FProgressLine;
    // FFmpeg's last error line inside an engine run.
    QString FFFmpegLine;
};
