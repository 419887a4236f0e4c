/*
 * Turns a Retry-After header into a wait in seconds, and fetches that header with a HEAD request
 * on a worker thread. Start hands matching header lines to Parse as they arrive and posts the last
 * outcome to the thread of Context. The value -1 means "nothing usable" all the way through, so a
 * caller needs no separate error path.
 */
#include "core/util/RetryAfterProbe.h"

#include "core/util/CurlTransfer.h"

#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace RetryAfterProbe {

int Parse(const QByteArray &Value, const QDateTime &Now)
{
    constexpr int Day = 24 * 3600;
    const QByteArray v = Value.trimmed();
    if (v.isEmpty())
        return -1;
    bool number = false;
    // A number too large for qlonglong fails here, then fails as a date as well, and ends as -1.
    const qlonglong seconds = v.toLongLong(&number);
    // Capped before the narrowing to int: "120" gives 120, "999999" gives 86400.
    if (number)
        return seconds < 0 ? -1 : int(std::min<qlonglong>(seconds, Day));
    // "Wed, 21 Oct 2015 07:28:00 GMT"
    QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(v).remove(QStringLiteral(" GMT")),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!when.isValid())
        return -1;
    // The zone was cut off before parsing, so the result counts as local time; this keeps the
    // clock reading and declares it UTC.
    when.setTimeSpec(Qt::UTC);
    // A date already past gives 0, not -1: the site did answer.
    return int(std::clamp<qint64>(Now.secsTo(when), 0, Day));
}

void Start(const QString &Url, QObject *Context, std::function<void(int Seconds)> Done)
{
    const QUrl url(Url);
    if (!Context || !Done || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        // Here Done runs at once on the caller's thread, before Start returns.
        if (Done)
            Done(-1);
        return;
    }
    QPointer<QObject> context(Context);
    QThread *thread = QThread::create([Url, context, Done] {
        int seconds = -1;
        TCurlTransfer transfer;
        transfer.SetTimeLimitMs(10 * 1000);
        transfer.SetMaxBodyBytes(64 * 1024);
        transfer.SetHeaderSink([&seconds](const QByteArray &line) {
            // A new head (after a redirect) starts again.
            if (line.startsWith("HTTP/"))
                seconds = -1;
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "retry-after")
                seconds = Parse(line.mid(colon + 1));
        });
        const TCurlTransfer::TResult r =
            transfer.Perform("HEAD", Url, QString(), THttpHeaders(), QByteArray(), nullptr, nullptr);
        // A head that arrived counts, even when the transfer then stopped.
        if (r.Status == 0)
            seconds = -1;
        if (context)
            QMetaObject::invokeMethod(context, [context, Done, seconds] {
                if (context)
                    Done(seconds);
            }, Qt::QueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace RetryAfterProbe
