#pragma once
#include <QObject>
#include <QStringList>

class QLocalServer;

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

    // True when a running instance took the parameters; this start should then end.
    bool SendToRunning(const QStringList &args, int timeoutMs = 2000) const;
    // Starts answering later starts. False when the socket cannot be opened (the
    // program then simply runs without the hand-over).
    bool Listen();

Q_SIGNALS:
    // Parameters of a later start.
    void ParamsReceived(const QStringList &args);

private:
    void ReadConnection();
    QLocalServer *FServer = nullptr;
};
