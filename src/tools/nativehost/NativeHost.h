#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <functional>

// The browsers' native messaging host: the extension sends {"action": "add", "url": "..."}
// and gets {"ok": true} or {"ok": false, "error": "..."}. Each message is a 32-bit length in
// the machine's byte order followed by that many bytes of UTF-8 JSON, both ways. Nothing a
// message says is ever run: an http(s) link is handed to the window as one parameter.
class TNativeHost
{
public:
    // A message bigger than this is refused and the host ends (the stream cannot be trusted).
    static constexpr quint32 MaxMessage = 64 * 1024;

    // The answer to one message.
    QJsonObject Answer(const QByteArray &Message) const;
    // Reads messages from In until it ends, answering each on Out. Returns the exit status:
    // 0 when the browser closed the stream, 1 after a broken or oversized message.
    int Serve(std::FILE *In, std::FILE *Out) const;

    // Frames an answer for the stream.
    static QByteArray Frame(const QJsonObject &Answer);

    // Hands a link to the window; false with Error when it could not.
    std::function<bool(const QString &Link, QString &Error)> Deliver;

private:
    static QJsonObject Failure(const QString &Error);
};
