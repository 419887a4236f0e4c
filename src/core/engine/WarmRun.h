#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

// One engine run handed to a warm engine server: the pipes of the child's standard
// streams (the program keeps the reading ends, the server gets the others), and what the
// server says about the child. The child is a process of its own, in its own session and
// process group, so stopping it is the same signal to its group as for a child the
// program started itself.
//
// Events come from the event loop of the run's thread; OnEnded comes once, after every
// byte the child wrote has gone through OnOutput/OnErrorOutput.
class TWarmRun : public QObject
{
    Q_OBJECT
public:
    TWarmRun(const QStringList &Arguments, bool MergeChannels, bool GatedInput, bool LowestPriority,
             QObject *Parent = nullptr);
    // A child that still runs is killed with its group.
    ~TWarmRun() override;

    // Makes the pipes; false (with Error) when the system has none to give.
    bool Open(QString &Error);

    const QStringList &Arguments() const { return FArguments; }
    bool LowestPriority() const { return FLowestPriority; }
    // The child's ends: standard input, output, error (output and error may be one pipe).
    // Valid after Open until CloseChildEnds.
    int ChildFd(int Index) const { return FChildFds[Index]; }
    void CloseChildEnds();

    // Called by the server's side.
    void Started(qint64 Pid);
    void Exited(quint32 ExitCode);
    // The server could not take the run (it never started): the run is started plainly.
    void Refused(const QString &Why);

    // Process id (and process group) of the child; 0 before it runs and after its end.
    qint64 Pid() const { return FPid; }
    // From Open until OnEnded or OnRefused.
    bool Active() const { return FActive; }
    // Writes one line to a gated child's input and closes it.
    void OpenGate();
    // Ends the child's group: politely, or outright. A run the server has not started yet
    // ends at once with StoppedExitCode; a signal to a child not yet known is sent as soon
    // as its id arrives.
    void SignalGroup(bool Force);
    // Waits (at most TimeoutMs) until the child's group is gone.
    bool WaitForGroupGone(int TimeoutMs) const;
    // Forgets the events; the child, if any, is left to the caller to kill.
    void Detach();

    // What a child killed by SIGTERM reports, as a shell would.
    static constexpr quint32 StoppedExitCode = 128u + 15u;

    std::function<void(const QByteArray &Piece)> OnOutput;
    std::function<void(const QByteArray &Piece)> OnErrorOutput;
    std::function<void(quint32 ExitCode)> OnEnded;
    std::function<void(const QString &Why)> OnRefused;

private:
    // Reads what the pipe holds now; false at its end.
    bool Drain(int &Fd, QSocketNotifier *Notifier, bool Error);
    void Finish(quint32 ExitCode);
    void CloseReadEnds();

    QStringList FArguments;
    bool FMerge = true;
    bool FGated = false;
    bool FLowestPriority = true;
    int FChildFds[3] = {-1, -1, -1};
    int FOutFd = -1;
    int FErrFd = -1;
    int FInFd = -1;
    std::unique_ptr<QSocketNotifier> FOutNotifier;
    std::unique_ptr<QSocketNotifier> FErrNotifier;
    qint64 FPid = 0;
    bool FActive = false;
    bool FStarted = false;
    // A signal asked for before the child's id came: 0 none, 1 polite, 2 kill.
    int FPendingSignal = 0;
};
