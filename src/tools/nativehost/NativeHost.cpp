/*
 * Serves length-prefixed JSON requests from a stream, one at a time. Serve reads a header and a
 * body, Answer checks the request and passes its link to the Deliver callback, and Frame packs the
 * reply. A request that is refused gets an error reply and the loop goes on; a broken or oversized
 * frame ends it, as the start of the next message is then unknown.
 */
#include "tools/nativehost/NativeHost.h"

#include "core/adding/HandedLink.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cstring>

QJsonObject TNativeHost::Failure(const QString &Error)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), Error}};
}

QJsonObject TNativeHost::Answer(const QByteArray &Message) const
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(Message, &parseError);
    // Invalid JSON gives a null document, so this one test covers parse errors as well as arrays.
    if (!doc.isObject())
        return Failure(QStringLiteral("The message is not a JSON object."));
    const QJsonObject message = doc.object();
    const QJsonValue action = message.value(QStringLiteral("action"));
    if (!action.isString() || action.toString() != QLatin1String("add"))
        return Failure(QStringLiteral("Unknown action; only \"add\" is understood."));
    const QJsonValue url = message.value(QStringLiteral("url"));
    const QString link = url.toString().trimmed();
    if (!url.isString() || !THandedLink::IsWebLink(link))
        return Failure(QStringLiteral("Only web links (http or https) can be added."));
    QString error;
    // An unset Deliver counts as unreachable, and so does a failure that leaves error empty.
    if (!Deliver || !Deliver(link, error))
        return Failure(error.isEmpty() ? QStringLiteral("Morvane Video Downloader could not be reached.") : error);
    return QJsonObject{{QStringLiteral("ok"), true}};
}

// The length counts the body alone: {"ok":true} is 11 bytes, so the frame is 15.
QByteArray TNativeHost::Frame(const QJsonObject &Answer)
{
    const QByteArray body = QJsonDocument(Answer).toJson(QJsonDocument::Compact);
    const quint32 size = quint32(body.size());
    QByteArray framed(sizeof size, Qt::Uninitialized);
    std::memcpy(framed.data(), &size, sizeof size);
    return framed + body;
}

namespace {

bool ReadExactly(std::FILE *In, char *Buffer, size_t Size)
{
    return Size == 0 || std::fread(Buffer, 1, Size, In) == Size;
}

void Write(std::FILE *Out, const QByteArray &Bytes)
{
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), Out);
    // Without the flush the reply could stay in the buffer while the browser waits for it.
    std::fflush(Out);
}

} // namespace

int TNativeHost::Serve(std::FILE *In, std::FILE *Out) const
{
    for (;;) {
        quint32 size = 0;
        char header[sizeof size];
        const size_t got = std::fread(header, 1, sizeof header, In);
        if (got == 0)
            return 0; // the browser closed the stream
        // One to three bytes mean the stream broke off inside a header, unlike a clean end between
        // messages.
        if (got != sizeof header)
            return 1;
        std::memcpy(&size, header, sizeof size);
        // Checked before the buffer is allocated, so the sender's number cannot demand up to 4 GB;
        // exactly 65536 still passes.
        if (size > MaxMessage) {
            Write(Out, Frame(Failure(QStringLiteral("The message is too large."))));
            return 1;
        }
        QByteArray message(qsizetype(size), Qt::Uninitialized);
        if (!ReadExactly(In, message.data(), size))
            return 1;
        Write(Out, Frame(Answer(message)));
    }
}
