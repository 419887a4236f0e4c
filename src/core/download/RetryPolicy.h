#pragma once
#include <QString>
#include <QStringList>

// Which failures of a download pass by themselves, and how long to wait before trying again.
namespace RetryPolicy {

enum TKind {
    fkLasting,   // trying again changes nothing (no such video, no permission, a full disk)
    fkTransient, // a dropped connection, a time-out, a server error: tried again after a while
    fkSlowDown,  // the site asks for fewer requests (HTTP 429, a bot check): the site pauses
};

// A download is tried again by itself at most this often for one failure.
constexpr int MaxAttempts = 3;

// What an error line of the engine (or the plain words made of it) says.
TKind Classify(const QString &Line);

// What a whole run's output says: the strongest passing cause among its error and retry
// lines (an engine that gave up after its own retries may end on a garbled line), unless
// its last error names a lasting cause of the site's own (a 4xx other than 429).
TKind ClassifyOutput(const QStringList &Lines);

// Seconds to wait before attempt Attempt (1 for the first retry): growing, with a cap.
int BackoffSeconds(int Attempt);
// Seconds a site is left alone after its Times-th request to slow down (1 for the first)
// when it did not say how long.
int SlowDownSeconds(int Times);

} // namespace RetryPolicy
