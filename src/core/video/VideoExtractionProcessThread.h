#pragma once
#include <QStringList>
#include <QThread>

#include <atomic>

// Runs one command to its end on a worker thread and keeps everything it prints, one
// entry per chunk as the chunks arrive (a chunk may end in the middle of a line).
// Standard output and standard error are read separately; both land in ConsoleOutput.
//
// Use: create, Start, wait until IsRunning is false, read ExitCode and ConsoleOutput.
class TVideoExtractionProcessThread : public QThread
{
    Q_OBJECT
public:
    // Program and Arguments are what runs; CommandLine is the full command text for logs.
    TVideoExtractionProcessThread(const QString &Program, const QStringList &Arguments,
                                  const QString &CommandLine = QString(), QObject *Parent = nullptr);
    ~TVideoExtractionProcessThread() override;

    // Starts the run. IsRunning is true from here on, so a caller that polls at once
    // never sees the run as over before it began.
    void Start();

    // Asks the run to end: the child's tree is killed at the next poll of the flag.
    // May be called from any thread.
    void Stop();

    bool IsRunning() const { return FIsRunning.load(); }
    // Exit code of the child; valid once IsRunning is false. A child that could not be
    // started leaves its previous value (0 after creation); ErrorMsg says why.
    int ExitCode() const { return FExitCode; }
    const QStringList &ConsoleOutput() const { return FConsoleOutput; }
    QString CommandLine() const { return FCommandLine; }
    QString ErrorMsg() const { return FErrorMsg; }

    // Most bytes of output the run may write (0: no limit); set before Start. A run that
    // writes more is killed with its tree, keeps what came within the limit and reports
    // OutputLimitExceeded().
    void SetOutputLimit(qint64 Bytes) { FOutputLimit = Bytes; }
    bool OutputLimitExceeded() const { return FOutputLimitExceeded; }

protected:
    void run() override;

private:
    void Execute();

    QString FProgram;
    QStringList FArguments;
    QString FCommandLine;
    std::atomic<bool> FStopped{false};
    int FExitCode = 0;
    QStringList FConsoleOutput;
    QString FErrorMsg;
    qint64 FOutputLimit = 0;
    bool FOutputLimitExceeded = false;
    std::atomic<bool> FIsRunning{false};
};
