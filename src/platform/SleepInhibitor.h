#pragma once
#include <QString>

#include <memory>

// Asks the desktop not to suspend the machine while held. Tries the login manager on the
// system bus first (a "sleep" block held through a file descriptor), then the session's
// screen saver service. Where neither bus nor service is there it holds nothing and stays
// silent: keeping the machine awake is a courtesy, never a reason to fail or to complain.
class TSleepInhibitor
{
public:
    TSleepInhibitor(QString Who, QString Why);
    ~TSleepInhibitor();
    TSleepInhibitor(const TSleepInhibitor &) = delete;
    TSleepInhibitor &operator=(const TSleepInhibitor &) = delete;

    // True when some service accepted the request. Holding twice keeps one request.
    bool Hold();
    void Release();
    bool IsHeld() const;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> D;
};
