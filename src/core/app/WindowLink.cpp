#include "core/app/WindowLink.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

QString TWindowLink::ServerName()
{
    // Each user has a home folder of their own; its hash keeps the name short and portable.
    const QByteArray home = QDir::homePath().toUtf8();
    const QString name = QStringLiteral("MorvaneVideoDownloader-")
                         + QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(16));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name + QStringLiteral(".sock"));
    return name;
}

bool TWindowLink::SendToRunning(const QStringList &args, int timeoutMs, bool *connected)
{
    if (connected)
        *connected = false;
    QLocalSocket socket;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        socket.connectToServer(ServerName());
        if (socket.waitForConnected(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 1000))))
            break;
        if (deadline.hasExpired())
            return false;
        socket.abort();
        QThread::msleep(50);
    }
    if (connected)
        *connected = true;
    QByteArray message = QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact);
    message.append('\n');
    socket.write(message);
    socket.waitForBytesWritten(timeoutMs);
    // Wait for the running instance to confirm, so its window is in front before we end.
    const bool answered = socket.waitForReadyRead(timeoutMs) && socket.readLine(16).startsWith("ok");
    socket.disconnectFromServer();
    return answered;
}
