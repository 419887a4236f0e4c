#include "platform/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int CallTimeoutMs = 2000;

// Connecting to an absent bus must not start anything (libdbus would otherwise try to
// autolaunch a session bus) nor print anything.
bool SessionBusExpected()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

bool SystemBusExpected()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty())
        return QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket"))
               || QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"));
    // A plain socket path that is not there means no bus; other address forms are tried.
    static const QLatin1String prefix("unix:path=");
    if (address.startsWith(prefix)) {
        const QString path = address.mid(prefix.size()).section(QLatin1Char(','), 0, 0);
        return QFileInfo::exists(path);
    }
    return true;
}

bool HasService(const QDBusConnection &bus, const QString &service)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}

} // namespace

struct TSleepInhibitor::TPrivate
{
    QString Who;
    QString Why;
    QDBusUnixFileDescriptor LoginLock; // the block lasts while this descriptor is open
    bool ScreenSaverHeld = false;
    uint ScreenSaverCookie = 0;
};

TSleepInhibitor::TSleepInhibitor(QString Who, QString Why) : D(std::make_unique<TPrivate>())
{
    D->Who = std::move(Who);
    D->Why = std::move(Why);
}

TSleepInhibitor::~TSleepInhibitor()
{
    Release();
}

bool TSleepInhibitor::IsHeld() const
{
    return D->LoginLock.isValid() || D->ScreenSaverHeld;
}

bool TSleepInhibitor::Hold()
{
    if (IsHeld())
        return true;
    if (SystemBusExpected()) {
        QDBusConnection bus = QDBusConnection::systemBus();
        const QString service = QStringLiteral("org.freedesktop.login1");
        if (HasService(bus, service)) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/login1"),
                                                               QStringLiteral("org.freedesktop.login1.Manager"),
                                                               QStringLiteral("Inhibit"));
            call << QStringLiteral("sleep") << D->Who << D->Why << QStringLiteral("block");
            const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                const auto fd = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
                if (fd.isValid()) {
                    D->LoginLock = fd;
                    return true;
                }
            }
        }
    }
    if (SessionBusExpected()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
        if (HasService(bus, service)) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                               service, QStringLiteral("Inhibit"));
            call << D->Who << D->Why;
            const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                D->ScreenSaverCookie = reply.arguments().constFirst().toUInt();
                D->ScreenSaverHeld = true;
                return true;
            }
        }
    }
    return false;
}

void TSleepInhibitor::Release()
{
    // Closing the descriptor ends the login manager's block.
    D->LoginLock = QDBusUnixFileDescriptor();
    if (D->ScreenSaverHeld) {
        D->ScreenSaverHeld = false;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        call << D->ScreenSaverCookie;
        QDBusConnection::sessionBus().call(call, QDBus::Block, CallTimeoutMs);
    }
}
