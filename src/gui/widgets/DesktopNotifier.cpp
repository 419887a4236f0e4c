/*
 * Sends a desktop notification as a D-Bus method call on the session bus. Available asks the bus
 * whether the service is running or can be started; Notify does not depend on that answer and
 * simply returns when the bus is not connected. Both look at StandIn first, so while it is set
 * neither touches the bus.
 */
#include "gui/widgets/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

std::function<void(const QString &summary, const QString &body)> TDesktopNotifier::StandIn;

namespace {
// Used both as the bus name and as the interface name of the call.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
}

bool TDesktopNotifier::Available()
{
    if (StandIn)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // The service may be started on demand: one that can be activated counts.
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    if (registered.isValid() && registered.value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

void TDesktopNotifier::Notify(const QString &summary, const QString &body)
{
    if (StandIn) {
        StandIn(summary, body);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                                       kService, QStringLiteral("Notify"));
    // Titles come from sites: the body is plain text, never the service's markup.
    const QString plain = body.toHtmlEscaped();
    // In order: application name, 0 to replace no earlier notification, icon, summary, body, no
    // action buttons, hints, and -1 for the service's own expiry time.
    call << QStringLiteral("Morvane Video Downloader") << uint(0) << QStringLiteral("morvane-video-downloader")
         << summary << plain << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("morvane-video-downloader")}} << int(-1);
    // Sent without waiting for a reply, so a failed delivery goes unreported.
    bus.call(call, QDBus::NoBlock);
}
