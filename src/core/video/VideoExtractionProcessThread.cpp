/*
 * A child process runs on a thread of its own while its output and error text are gathered into
 * one string. Stopping is cooperative: other threads only set a flag, and the polling loop in
 * Execute sees it and signals the process tree. The running flag drops after Execute has ended,
 * whether it succeeded, failed to start or threw.
 */
#include "core/video/VideoExtractionProcessThread.h"

#include "platform/ProcessTree.h"
#include "core/log/FileLogger.h"

#include <QProcess>
#include <QStringDecoder>

#include <exception>

TVideoExtractionProcessThread::TVideoExtractionProcessThread(const QString &Program, const QStringList &Arguments,
                                                             const QString &CommandLine, QObject *Parent)
    : QThread(Parent)
    , FProgram(Program.trimmed())
    , FArguments(Arguments)
    , FCommandLine(CommandLine)
{
}

TVideoExtractionProcessThread::~TVideoExtractionProcessThread()
{
    // An owner that gives up early must not leave the child or the thread behind.
    FStopped = true;
    // A QThread must not be destroyed while it runs, so this blocks until the loop has seen the
    // flag and the child has ended.
    wait();
}

void TVideoExtractionProcessThread::Start()
{
    // Set before the thread begins, so a caller polling right after Start does not take it for
    // finished.
    FIsRunning = true;
    start();
}

void TVideoExtractionProcessThread::Stop()
{
    // Returns at once; the loop notices within about 50 ms.
    FStopped = true;
}

void TVideoExtractionProcessThread::run()
{
    FIsRunning = true;
    // An exception leaving run() would end the whole program.
    try {
        Execute();
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoExtractionProcessThread.Execute"), e);
    }
    FIsRunning = false;
}

void TVideoExtractionProcessThread::Execute()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.setProgram(FProgram);
    child.setArguments(FArguments);
    // Normal priority, but its own process group so that Stop reaches the whole tree.
    ProcessTree::ConfigureChild(child, false);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(-1)) {
        FErrorMsg = QStringLiteral("Unable to start \"%1\": %2").arg(FProgram, child.errorString());
        return;
    }
    // Taken now because QProcess reports 0 once the child has ended.
    const qint64 pid = child.processId();

    // One decoder for each stream, as each holds back a UTF-8 character cut between two reads.
    QStringDecoder outDecoder(QStringDecoder::Utf8);
    QStringDecoder errDecoder(QStringDecoder::Utf8);
    qint64 total = 0;
    // False once the output went over the limit: the rest is read and dropped.
    auto keep = [&](qsizetype size) {
        // Both streams count together, in bytes. With a limit of 100 and 90 kept, a chunk of 20 is
        // dropped whole, as is everything after it.
        total += size;
        if (FOutputLimit > 0 && total > FOutputLimit)
            FOutputLimitExceeded = true;
        return !FOutputLimitExceeded;
    };
    auto collect = [&] {
        const QByteArray out = child.readAllStandardOutput();
        if (!out.isEmpty() && keep(out.size()))
            FConsoleOutput.append(outDecoder.decode(out));
        const QByteArray err = child.readAllStandardError();
        if (!err.isEmpty() && keep(err.size()))
            FConsoleOutput.append(errDecoder.decode(err));
    };

    bool killed = false;
    while (child.state() != QProcess::NotRunning) {
        if ((FStopped || FOutputLimitExceeded) && !killed) {
            ProcessTree::SignalTree(pid, true);
            killed = true;
        }
        // The short timeout lets the flags be checked even when the child is silent.
        child.waitForReadyRead(50);
        collect();
    }
    // Picks up what arrived between the last read and the exit.
    collect();
    // A crash is moved above 128: code 9 becomes 137.
    FExitCode = child.exitStatus() == QProcess::CrashExit ? 128 + child.exitCode() : child.exitCode();
}
