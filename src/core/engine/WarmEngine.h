#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QSocketNotifier;
class TWarmRun;

// What a warm engine server was started for. A server is used only while all of it still
// holds: the same engine file (an update, a roll-back or a channel switch puts another
// file there), the same interpreter, the same environment.
struct TWarmEngineKey
{
    QString Engine;                // the engine as the program runs it
    QString Interpreter;           // the interpreter its first line names, resolved
    QStringList InterpreterArgs;   // options on that line
    QByteArray Stamp;              // identity of the engine and interpreter files, the environment

    bool operator==(const TWarmEngineKey &) const = default;
};

// One warm engine server: the interpreter running our small server program, which has
// imported the engine once and forks a child for every run it is given. It talks to the
// program only over a socket pair the program made and handed to it at its start; no
// socket is in the file system and no other process holds an end.
//
// Runs given while the server still warms up wait for it; if it never becomes ready they
// are refused (and started plainly by their runner).
class TWarmEngine : public QObject
{
    Q_OBJECT
public:
    enum TState { wsStarting, wsReady, wsRetiring, wsGone };

    TWarmEngine(const QString &ServerScript, const TWarmEngineKey &Key, QObject *Parent = nullptr);
    // Closes the socket: the server kills its children's groups and ends.
    ~TWarmEngine() override;

    bool Start(QString &Error);

    const TWarmEngineKey &Key() const { return FKey; }
    TState State() const { return FState; }
    // Why the server ended or never became ready.
    QString FailReason() const { return FFailReason; }
    // What the server said when it became ready ("3.11.2, zip").
    QString ReadyText() const { return FReadyText; }
    int Runs() const { return FRuns; }
    qint64 AgeMs() const { return FAge.isValid() ? FAge.elapsed() : 0; }
    qint64 ServerPid() const;
    // Runs handed to the server whose end has not come yet.
    int ActiveRuns() const;

    // Hands a run over (now, or once the server is ready). False when this server takes
    // no more runs; the run is untouched then.
    bool Take(TWarmRun *Run);
    // No more runs; the server ends once its children have.
    void Retire();

    // Longest wait for the server to become ready.
    static constexpr int ReadyTimeoutMs = 60000;

Q_SIGNALS:
    void Ended();

private:
    void Send(TWarmRun *Run);
    void HandleMessages();
    void HandleMessage(const QByteArray &Packet);
    void HandleServerEnd();
    void Fail(const QString &Why);

    QString FScript;
    TWarmEngineKey FKey;
    std::unique_ptr<QProcess> FServer;
    int FSocket = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    TState FState = wsStarting;
    QString FFailReason;
    QString FReadyText;
    int FRuns = 0;
    qint64 FNextId = 1;
    QElapsedTimer FAge;
    QList<QPointer<TWarmRun>> FQueued;
    QHash<qint64, QPointer<TWarmRun>> FRunning;
    QByteArray FServerOutput;
};
