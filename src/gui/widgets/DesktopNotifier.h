#pragma once
#include <QString>

#include <functional>

// Desktop notifications through the freedesktop notification service on the session bus,
// for a desktop without a tray to show our messages. Nothing is waited for: a desktop
// without the service simply shows nothing.
class TDesktopNotifier
{
public:
    // False when there is no session bus or no notification service on it.
    static bool Available();
    static void Notify(const QString &summary, const QString &body);
    // Replaces the service while set (a test's recorder).
    static std::function<void(const QString &summary, const QString &body)> StandIn;
};
