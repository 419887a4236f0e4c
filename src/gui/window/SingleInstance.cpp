#include "gui/window/SingleInstance.h"

#include "core/app/AppCore.h"
#include "core/app/WindowLink.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <utility>

namespace {
// A hand-over is one short JSON array; anything bigger is not ours.
constexpr qint64 kMaxMessage = 64 * 1024;
}

TSingleInstance::TSingleInstance(QObject *parent)
    : QObject(parent), FLock(std::make_unique<ProcessLocks::TFileLock>())
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ServerName()
{
    return TWindowLink::ServerName();
}

TSingleInstance::TClaim TSingleInstance::Claim(const QString &tempFolder)
{
    const QFileInfo folder(tempFolder);
    // Never a folder that is a link to somewhere else.
    if (tempFolder.isEmpty() || folder.isSymLink())
        return clNoLock;
    if (!folder.exists()) {
        if (!QDir().mkpath(tempFolder))
            return clNoLock;
        QFile::setPermissions(tempFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString lockPath = tempFolder + QLatin1Char('/') + TAppCore::WindowLockName();
    if (FLock->TryLock(lockPath))
        return clFirst;
    // Held: another window has it. Anything else (the file cannot be opened) says
    // nothing about other windows.
    return FLock->HeldElsewhere() ? clOther : clNoLock;
}

bool TSingleInstance::SendToRunning(const QStringList &args, int timeoutMs) const
{
    // A window reached is enough here: it shows itself when it takes the parameters.
    bool connected = false;
    TWindowLink::SendToRunning(args, timeoutMs, &connected);
    return connected;
}

bool TSingleInstance::Listen()
{
    if (FServer)
        return true;
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a run that crashed would block the name.
    QLocalServer::removeServer(ServerName());
    if (!FServer->listen(ServerName())) {
        delete FServer;
        FServer = nullptr;
        return false;
    }
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::ReadConnection);
    return true;
}

void TSingleInstance::ReadConnection()
{
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxMessage) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine(kMaxMessage);
            socket->write("ok\n");
            socket->flush();
            const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
            if (!doc.isArray())
                return;
            QStringList args;
            for (const QJsonValue &v : doc.array())
                args.append(v.toString());
            // Handled from the event loop, never inside the socket's own signal: the
            // handler may wait for long work while this socket goes away.
            QMetaObject::invokeMethod(
                this, [this, args] { Deliver(args); }, Qt::QueuedConnection);
        });
    }
}

void TSingleInstance::Deliver(const QStringList &args)
{
    if (!FDelivering) {
        FPending.append(args);
        return;
    }
    Q_EMIT ParamsReceived(args);
}

void TSingleInstance::StartDelivering()
{
    if (FDelivering)
        return;
    FDelivering = true;
    const QList<QStringList> pending = std::exchange(FPending, {});
    for (const QStringList &args : pending)
        QMetaObject::invokeMethod(
            this, [this, args] { Q_EMIT ParamsReceived(args); }, Qt::QueuedConnection);
}
