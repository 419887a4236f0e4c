#pragma once
#include <QString>

// A systemd user timer that runs "morvane sync" once a day (and after a missed day at
// the next start). The unit files live in the user's systemd folder below the
// configuration folder; systemctl is asked only when a user bus is there.
namespace SyncTimer {

// The folder of the user's own unit files.
QString UnitFolder();
// Text of the service that runs Program ("sync").
QString ServiceText(const QString &Program);
QString TimerText();
// Writes both units and starts the timer when a user bus is there; Message says what
// was done or what the user still has to run.
bool Install(const QString &Program, QString &Message, QString &ErrorMsg);
bool Remove(QString &Message, QString &ErrorMsg);

} // namespace SyncTimer
