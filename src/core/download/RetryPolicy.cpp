/*
 * Sorts failure text into the kinds of TKind and gives the waiting times. ClassifyOutput filters a
 * run's lines and hands each error line to Classify; the two wait functions work from the caller's
 * count alone, so nothing is remembered between calls.
 */
#include "core/download/RetryPolicy.h"

#include <QRegularExpression>

#include <algorithm>

namespace RetryPolicy {

TKind Classify(const QString &Line)
{
    static const QRegularExpression slowDown(
        QStringLiteral("HTTP Error 429|Too Many Requests|not a bot|rate[- ]?limit|temporarily blocked"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression transient(
        QStringLiteral("HTTP Error 5\\d\\d|Connection reset|ECONNRESET|Errno 104|timed out|time-?out|"
                       "Remote end closed connection|Connection aborted|IncompleteRead|Connection broken|"
                       "server error|Service Unavailable|Bad Gateway"),
        QRegularExpression::CaseInsensitiveOption);
    // Tested first, so a line that fits both patterns counts as a request to slow down.
    if (slowDown.match(Line).hasMatch())
        return fkSlowDown;
    if (transient.match(Line).hasMatch())
        return fkTransient;
    return fkLasting;
}

TKind ClassifyOutput(const QStringList &Lines)
{
    static const QRegularExpression siteRefused(QStringLiteral("HTTP Error 4(?!29)\\d\\d"));
    TKind strongest = fkLasting;
    QString lastError;
    for (const QString &line : Lines) {
        const bool error = line.contains(QLatin1String("ERROR")) || line.contains(QLatin1String("Got error"))
                           || line.contains(QLatin1String("HTTP Error")) || line.contains(QLatin1String("WARNING"));
        if (!error)
            continue;
        if (line.contains(QLatin1String("ERROR:")))
            lastError = line;
        // The maximum relies on the order of TKind: lasting, transient, slow down.
        strongest = std::max(strongest, Classify(line));
    }
    // A final "ERROR: ... HTTP Error 404" outweighs earlier 503 warnings. Without an "ERROR:" line
    // lastError is empty and the strongest cause stands.
    if (siteRefused.match(lastError).hasMatch())
        return fkLasting;
    return strongest;
}

int BackoffSeconds(int Attempt)
{
    // 5, 20, 60 seconds: a hiccup is over by the first, a restarting server by the last.
    static constexpr int steps[] = {5, 20, 60};
    // Counts outside 1 to 3 take the nearest step: 0 gives 5, 7 gives 60.
    return steps[std::clamp(Attempt, 1, 3) - 1];
}

int SlowDownSeconds(int Times)
{
    // One minute, doubling, at most half an hour.
    return std::min(60 << std::clamp(Times - 1, 0, 5), 1800);
}

} // namespace RetryPolicy
