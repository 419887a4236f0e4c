#pragma once
#include "core/engine/ConsoleLineAssembler.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>

class TWarmRun;

// Runs one child program at a time, hidden and at the lowest priority, with standard
// output and standard error merged into one console stream. The child leads its own
// process group so TerminateTree reaches everything it started.
//
// Both events are raised on the thread that owns the runner, from its event loop:
// OnRead for every console line (see TConsoleLineAssembler), OnTerminate once per run
// after all output has been delivered. By the time OnTerminate is raised IsActive() is
// already false, so the handler may start the next child at once.
//
// An engine that a warm engine server can run (see TWarmEngines) is run by it: the child
// is forked from a process that has the engine imported already, but is a process of its
// own as any other (own session and group, the same streams, the engine's own exit code).
// Everything above holds the same for it.
//
// A child that cannot be started is reported like a run that ended: ErrorMsg() holds the
// system's reason, the reason is added to the console output as a line, and OnTerminate
// follows (from the event loop, never from inside Run) with StartFailedExitCode.
class TProcessRunner : public QObject
{
    Q_OBJECT
public:
    // Text of the current console line, and whether it starts a new line (otherwise it
    // rewrites the line delivered last).
    using TReadEvent = std::function<void(const QString &Text, bool StartsNewLine)>;
    using TTerminateEvent = std::function<void(quint32 ExitCode)>;

    static constexpr quint32 StartFailedExitCode = 0xFFFFFFFFu;

    explicit TProcessRunner(QObject *Parent = nullptr);
    // A child that still runs is ended with its whole tree; no event is raised afterwards.
    ~TProcessRunner() override;

    // Full path of the executable; surrounding blanks are dropped.
    void SetProgram(const QString &Path);
    QString Program() const;
    // The child's arguments, each passed as it is (no shell, no splitting).
    void SetArguments(const QStringList &Arguments);
    QStringList Arguments() const;
    // The command text shown in logs; it never reaches the child.
    void SetCommandText(const QString &Text);
    QString CommandText() const;

    // Children run at the lowest priority unless this is turned off.
    void SetLowestPriority(bool On);

    // Starts the child. Ignored while a run is active.
    void Run();

    // When set before Run, the child of that run (only) gets a pipe as its standard input
    // that stays open until OpenGate: a child told to wait for a line there waits until
    // then. Otherwise children get no input.
    void SetInputGate(bool On);
    // Writes one line to the gated child's input and closes it. Does nothing without a
    // gated child.
    void OpenGate();
    // Ends the child and its whole group at once, without a grace period and without an
    // end event: for a run that has not done anything worth keeping yet. Afterwards no run
    // is active.
    void Discard();

    // True from Run until OnTerminate has been raised for that run (the "process
    // handle" is non-zero). A run that could not start counts as active until its end
    // event.
    bool IsActive() const;
    // Process id of the running child; 0 when none runs.
    qint64 ProcessId() const;

    // Ends the child and every process of its group: a polite signal first, a kill
    // after a short grace period. Does nothing when no child runs.
    void TerminateTree();
    // Interrupts the child's group (Ctrl+C) so that it finishes what it records; ends the
    // tree as TerminateTree does when it is still there after LiveFinishMs.
    void InterruptTree();
    static constexpr int LiveFinishMs = 20000;

    // Lines of the runs so far, with rewrites applied in place. Owners read, amend and
    // clear it between runs.
    QStringList &ConsoleOutput();
    const QStringList &ConsoleOutput() const;

    // Why the last Run could not start the child; empty when it started.
    QString ErrorMsg() const;

    // Most bytes of output a run may write (0: no limit). A run that writes more is ended
    // with its tree; what came after the limit is not delivered, and the end event
    // follows as usual with OutputLimitExceeded() true.
    void SetOutputLimit(qint64 Bytes);
    bool OutputLimitExceeded() const;

    // When set before Run, the console stream is kept as the bytes the child wrote
    // (RawOutput) and not cut into lines: OnRead is not raised and ConsoleOutput holds only
    // a start failure. A document of many megabytes is then held once, as bytes.
    void SetKeepRawOutput(bool On);
    QByteArray &RawOutput();

    TReadEvent OnRead;
    TTerminateEvent OnTerminate;

    // When set before Run, standard error is kept apart from the console stream: each of
    // its lines goes here whole (without its line end), and OnRead and ConsoleOutput see
    // standard output alone. Unset: both channels form one console stream.
    using TErrorLineEvent = std::function<void(const QString &Line)>;
    TErrorLineEvent OnErrorLine;

    // Grace period between the polite signal and the kill of TerminateTree.
    static constexpr int TerminateGraceMs = 3000;

private:
    // Hands the run to a warm engine server; false when it has to start plainly.
    bool RunWarm();
    void RunPlain();
    void HandleWarmEnd(quint32 ExitCode);
    void HandleReadyRead();
    void HandleReadyReadError();
    // Delivers the complete lines of the error buffer; with Flush also the rest.
    void DeliverErrorLines(bool Flush);
    void HandleFinished(int ExitCode, QProcess::ExitStatus Status);
    void HandleError(QProcess::ProcessError Error);
    // False when a read handler let the runner go.
    bool FeedPiece(const QByteArray &Piece);
    // Counts a piece against the output limit; false when it is over the limit (the
    // child is then being ended).
    bool WithinOutputLimit(qsizetype Size);
    void DeliverEnd(quint32 ExitCode);
    void DetachProcess();

    std::unique_ptr<QProcess> FChild;
    // The run a warm engine server has, instead of FChild.
    std::unique_ptr<TWarmRun> FWarm;
    TConsoleLineAssembler FAssembler;
    QStringList FConsoleOutput;
    QByteArray FRawOutput;
    bool FKeepRawOutput = false;
    QString FProgram;
    QStringList FArguments;
    QString FCommandText;
    QString FErrorMsg;
    bool FLowestPriority = true;
    bool FInputGate = false;
    bool FGatedRun = false;
    bool FActive = false;
    qint64 FPid = 0;
    qint64 FOutputLimit = 0;
    qint64 FOutputBytes = 0;
    bool FOutputLimitExceeded = false;
    // Groups that were asked to end and get the kill when their grace period is over.
    QList<qint64> FPendingKills;
    // Standard error not yet delivered, while it is kept apart.
    QByteArray FErrorBuffer;
    bool FSeparateErrors = false;
};
