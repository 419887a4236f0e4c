#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class QObject;

// How long a site that answered "429 Too Many Requests" asks to be left alone: the
// engines do not tell the site's Retry-After, so one short HEAD request to the same
// address asks the site itself.
namespace RetryAfterProbe {

// Seconds from a Retry-After value (seconds, or an HTTP date relative to Now); -1 when
// it says nothing usable. At most a day.
int Parse(const QByteArray &Value, const QDateTime &Now = QDateTime::currentDateTimeUtc());

// Asks Url on a thread of its own (a few seconds at most) and hands the seconds the site
// named, or -1, to Done on Context's thread; nothing when Context is gone by then. Only
// http and https addresses are asked.
void Start(const QString &Url, QObject *Context, std::function<void(int Seconds)> Done);

} // namespace RetryAfterProbe
