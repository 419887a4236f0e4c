#pragma once
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
namespace ProcessLocks {
class TFileLock;
}

// At most one running window program per user. A second start hands its parameters
// to the running one over a local socket that only this user can reach.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(QObject *parent = nullptr);
    ~TSingleInstance() override;

    // The socket's name: in the user's runtime folder and derived from the user's home.
    static QString ServerName();

    enum TClaim {
        clFirst,  // this start is the one window: it holds the lock until it ends
        clOther,  // a window runs (or is starting): hand the parameters over and end
        clNoLock, // the temporary folder cannot hold the lock: fall back to the socket
    };
    // Claims the one window of this user by locking a file in tempFolder (created when
    // missing). Called first thing, before anything of the window program is built, so
    // two starts close together cannot both become windows and a start that is not the
    // window never cleans anything up.
    TClaim Claim(const QString &tempFolder);

    // True when a running instance took the parameters; this start should then end.
    // The connection is tried again until timeoutMs passed: a window that has just
    // claimed the instance may not be listening yet.
    bool SendToRunning(const QStringList &args, int timeoutMs = 2000) const;
    // Starts answering later starts. False when the socket cannot be opened (the
    // program then simply runs without the hand-over). Parameters that come in are kept
    // until StartDelivering.
    bool Listen();
    // From now on ParamsReceived is raised, first for what came in before.
    void StartDelivering();

Q_SIGNALS:
    // Parameters of a later start.
    void ParamsReceived(const QStringList &args);

private:
    void ReadConnection();
    void Deliver(const QStringList &args);
    QLocalServer *FServer = nullptr;
    std::unique_ptr<ProcessLocks::TFileLock> FLock;
    bool FDelivering = false;
    QList<QStringList> FPending;
};
