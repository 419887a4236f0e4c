#pragma once
#include <QString>
#include <QStringList>

// The line to the user's running window program: a local socket only this user can reach.
// The window listens on it (TSingleInstance); a second start of the window and the
// browsers' message host hand parameters over through it.
class TWindowLink
{
public:
    // The socket's name: in the user's runtime folder and derived from the user's home.
    static QString ServerName();
    // True when a running window took the parameters. The connection is tried again until
    // timeoutMs passed: a window that has just started may not be listening yet. connected
    // (when given) says whether a window was reached at all, answered or not.
    static bool SendToRunning(const QStringList &args, int timeoutMs = 2000, bool *connected = nullptr);
};
