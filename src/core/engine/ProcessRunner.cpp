#include "core/engine/ProcessRunner.h"

#include "platform/ProcessTree.h"
#include "core/engine/WarmEngines.h"
#include "core/engine/WarmRun.h"
#include "core/log/FileLogger.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <utility>

TProcessRunner::TProcessRunner(QObject *Parent)
    : QObject(Parent)
{
}

TProcessRunner::~TProcessRunner()
{
    OnRead = nullptr;
    OnTerminate = nullptr;
    OnErrorLine = nullptr;
    if (FWarm) {
        FWarm->Detach();
        if (FWarm->Active()) {
            FWarm->SignalGroup(false);
            if (!FWarm->WaitForGroupGone(1000)) {
                FWarm->SignalGroup(true);
                FWarm->WaitForGroupGone(2000);
            }
            FWarm->SignalGroup(true);
        }
        FWarm.release()->deleteLater();
    }
    if (FChild) {
        QObject::disconnect(FChild.get(), nullptr, this, nullptr);
        if (FChild->state() != QProcess::NotRunning) {
            const qint64 pid = FChild->processId();
            ProcessTree::SignalTree(pid, false);
            if (!FChild->waitForFinished(1000)) {
                ProcessTree::SignalTree(pid, true);
                FChild->waitForFinished(2000);
            }
            // Whatever the group still holds gets no grace period here.
            ProcessTree::SignalTree(pid, true);
        }
        // The runner may go from inside a handler of one of this process's own signals.
        FChild.release()->deleteLater();
    }
    for (const qint64 group : std::as_const(FPendingKills))
        ProcessTree::SignalTree(group, true);
}

void TProcessRunner::SetProgram(const QString &Path)
{
    FProgram = Path.trimmed();
}

QString TProcessRunner::Program() const
{
    return FProgram;
}

void TProcessRunner::SetArguments(const QStringList &Arguments)
{
    FArguments = Arguments;
    // Engines echo their arguments and links; the logs of this run hide what they carry.
    RememberSecretsOf(Arguments);
}

QStringList TProcessRunner::Arguments() const
{
    return FArguments;
}

void TProcessRunner::SetCommandText(const QString &Text)
{
    FCommandText = Text;
}

QString TProcessRunner::CommandText() const
{
    return FCommandText;
}

void TProcessRunner::SetLowestPriority(bool On)
{
    FLowestPriority = On;
}

void TProcessRunner::Run()
{
    if (FActive)
        return;
    FErrorMsg.clear();
    FAssembler.Reset();
    FRawOutput.clear();
    FActive = true;
    FPid = 0;
    FOutputBytes = 0;
    FOutputLimitExceeded = false;

    FErrorBuffer.clear();
    FSeparateErrors = static_cast<bool>(OnErrorLine);
    // Engines get no input from us, except the line that opens a gate; a closed input also
    // keeps FFmpeg from waiting for keystrokes.
    FGatedRun = std::exchange(FInputGate, false);
    if (!RunWarm())
        RunPlain();
}

bool TProcessRunner::RunWarm()
{
    TWarmEngines *servers = TWarmEngines::Current();
    // The servers belong to the program's main thread; a runner elsewhere starts plainly.
    if (!servers || servers->thread() != QThread::currentThread())
        return false;
    auto run = std::make_unique<TWarmRun>(FArguments, !FSeparateErrors, FGatedRun, FLowestPriority);
    QString error;
    if (!run->Open(error)) {
        servers->TellPlainOnce(FProgram, error);
        return false;
    }
    run->OnOutput = [this](const QByteArray &Piece) { FeedPiece(Piece); };
    run->OnErrorOutput = [this](const QByteArray &Piece) {
        if (!WithinOutputLimit(Piece.size()))
            return;
        FErrorBuffer += Piece;
        DeliverErrorLines(false);
    };
    run->OnEnded = [this](quint32 ExitCode) { HandleWarmEnd(ExitCode); };
    run->OnRefused = [this](const QString &Why) {
        // The server could not take it after all: the run starts as a program of its own.
        if (TWarmEngines *current = TWarmEngines::Current())
            current->TellPlainOnce(FProgram, Why);
        if (FWarm)
            FWarm.release()->deleteLater();
        RunPlain();
    };
    FWarm = std::move(run);
    TWarmRun *taken = FWarm.get();
    if (!servers->Take(FProgram, taken)) {
        FWarm.reset();
        return false;
    }
    return true;
}

void TProcessRunner::HandleWarmEnd(quint32 ExitCode)
{
    if (FSeparateErrors) {
        const QPointer<TProcessRunner> alive(this);
        DeliverErrorLines(true);
        if (!alive)
            return;
    }
    DeliverEnd(ExitCode);
}

void TProcessRunner::RunPlain()
{
    FChild = std::make_unique<QProcess>();
    QProcess *child = FChild.get();
    child->setProcessChannelMode(FSeparateErrors ? QProcess::SeparateChannels : QProcess::MergedChannels);
    if (!FGatedRun)
        child->setStandardInputFile(QProcess::nullDevice());
    child->setProgram(FProgram);
    child->setArguments(FArguments);
    ProcessTree::ConfigureChild(*child, FLowestPriority);
    connect(child, &QProcess::readyReadStandardOutput, this, &TProcessRunner::HandleReadyRead);
    if (FSeparateErrors)
        connect(child, &QProcess::readyReadStandardError, this, &TProcessRunner::HandleReadyReadError);
    connect(child, &QProcess::finished, this, &TProcessRunner::HandleFinished);
    connect(child, &QProcess::errorOccurred, this, &TProcessRunner::HandleError);
    child->start(FGatedRun ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (FChild.get() == child && child->state() != QProcess::NotRunning)
        FPid = child->processId();
}

void TProcessRunner::SetInputGate(bool On)
{
    FInputGate = On;
}

void TProcessRunner::OpenGate()
{
    if (FWarm) {
        if (FGatedRun && FWarm->Active()) {
            FGatedRun = false;
            FWarm->OpenGate();
        }
        return;
    }
    if (!FGatedRun || !FChild || FChild->state() == QProcess::NotRunning)
        return;
    FGatedRun = false;
    FChild->write("go\n");
    FChild->closeWriteChannel();
}

void TProcessRunner::Discard()
{
    if (!FActive)
        return;
    if (FWarm) {
        FWarm->Detach();
        if (FWarm->Active()) {
            FWarm->SignalGroup(true);
            FWarm->WaitForGroupGone(2000);
            FWarm->SignalGroup(true);
        }
        FWarm.release()->deleteLater();
    }
    if (FChild) {
        QObject::disconnect(FChild.get(), nullptr, this, nullptr);
        if (FChild->state() != QProcess::NotRunning) {
            const qint64 pid = FChild->processId();
            ProcessTree::SignalTree(pid, true);
            FChild->waitForFinished(2000);
            // The group may hold more than the child (a shell it started).
            ProcessTree::SignalTree(pid, true);
        }
        FChild.release()->deleteLater();
    }
    FPid = 0;
    FActive = false;
    FAssembler.Reset();
    FErrorBuffer.clear();
}

bool TProcessRunner::IsActive() const
{
    return FActive;
}

qint64 TProcessRunner::ProcessId() const
{
    return FWarm ? FWarm->Pid() : FPid;
}

void TProcessRunner::TerminateTree()
{
    if (FWarm) {
        const qint64 pid = FWarm->Pid();
        if (!FWarm->Active())
            return;
        // Not started yet: it ends without starting, or gets the signal when it starts.
        FWarm->SignalGroup(false);
        if (pid <= 0)
            return;
        if (!FPendingKills.contains(pid)) {
            FPendingKills.append(pid);
            QTimer::singleShot(TerminateGraceMs, this, [this, pid] {
                if (FPendingKills.removeOne(pid))
                    ProcessTree::SignalTree(pid, true);
            });
        }
        return;
    }
    if (!FChild || FPid <= 0 || FChild->state() == QProcess::NotRunning)
        return;
    const qint64 group = FPid;
    ProcessTree::SignalTree(group, false);
    if (!FPendingKills.contains(group)) {
        FPendingKills.append(group);
        QTimer::singleShot(TerminateGraceMs, this, [this, group] {
            if (FPendingKills.removeOne(group))
                ProcessTree::SignalTree(group, true);
        });
    }
}

void TProcessRunner::InterruptTree()
{
    if (FWarm) {
        // A run of the warm server leads its own group as a plain child does; one not
        // started yet has nothing to finish.
        const qint64 pid = FWarm->Pid();
        if (!FWarm->Active())
            return;
        if (pid <= 0) {
            TerminateTree();
            return;
        }
        ProcessTree::InterruptTree(pid);
        QTimer::singleShot(LiveFinishMs, this, [this, pid] {
            if (FWarm && FWarm->Active() && FWarm->Pid() == pid)
                TerminateTree();
        });
        return;
    }
    if (!FChild || FPid <= 0 || FChild->state() == QProcess::NotRunning)
        return;
    const qint64 group = FPid;
    ProcessTree::InterruptTree(group);
    QTimer::singleShot(LiveFinishMs, this, [this, group] {
        if (FChild && FPid == group && FChild->state() != QProcess::NotRunning)
            TerminateTree();
    });
}

QStringList &TProcessRunner::ConsoleOutput()
{
    return FConsoleOutput;
}

const QStringList &TProcessRunner::ConsoleOutput() const
{
    return FConsoleOutput;
}

QString TProcessRunner::ErrorMsg() const
{
    return FErrorMsg;
}

void TProcessRunner::SetOutputLimit(qint64 Bytes)
{
    FOutputLimit = Bytes;
}

bool TProcessRunner::OutputLimitExceeded() const
{
    return FOutputLimitExceeded;
}

void TProcessRunner::SetKeepRawOutput(bool On)
{
    FKeepRawOutput = On;
}

QByteArray &TProcessRunner::RawOutput()
{
    return FRawOutput;
}

void TProcessRunner::HandleReadyRead()
{
    if (!FChild)
        return;
    const QByteArray piece = FChild->readAllStandardOutput();
    if (!piece.isEmpty())
        FeedPiece(piece);
}

bool TProcessRunner::WithinOutputLimit(qsizetype Size)
{
    if (FOutputLimitExceeded)
        return false;
    FOutputBytes += Size;
    if (FOutputLimit <= 0 || FOutputBytes <= FOutputLimit)
        return true;
    FOutputLimitExceeded = true;
    TerminateTree();
    return false;
}

void TProcessRunner::HandleReadyReadError()
{
    if (!FChild)
        return;
    const QByteArray piece = FChild->readAllStandardError();
    // Both channels count against the one limit; what is past it is dropped.
    if (piece.isEmpty() || !WithinOutputLimit(piece.size()))
        return;
    FErrorBuffer += piece;
    DeliverErrorLines(false);
}

void TProcessRunner::DeliverErrorLines(bool Flush)
{
    QStringList lines;
    qsizetype end;
    while ((end = FErrorBuffer.indexOf('\n')) >= 0) {
        lines.append(QString::fromUtf8(FErrorBuffer.left(end)).remove(QLatin1Char('\r')));
        FErrorBuffer.remove(0, end + 1);
    }
    if (Flush && !FErrorBuffer.isEmpty()) {
        lines.append(QString::fromUtf8(FErrorBuffer).remove(QLatin1Char('\r')));
        FErrorBuffer.clear();
    }
    const QPointer<TProcessRunner> alive(this);
    for (const QString &line : std::as_const(lines)) {
        if (!OnErrorLine || !alive)
            return;
        const TErrorLineEvent handler = OnErrorLine;
        handler(line);
    }
}

bool TProcessRunner::FeedPiece(const QByteArray &Piece)
{
    // Output past the limit is read and dropped, so the pipe never blocks the child.
    if (!WithinOutputLimit(Piece.size()))
        return true;
    if (FKeepRawOutput) {
        FRawOutput += Piece;
        return true;
    }
    // The last entry of the console output shares the text of a line still being
    // assembled. Let go of it while the assembler appends, so that a long line grows in
    // place instead of being copied whole at every piece; the events below set it again.
    if (!FConsoleOutput.isEmpty() && !FAssembler.CurrentLine().isEmpty()
        && FConsoleOutput.last().constData() == FAssembler.CurrentLine().constData())
        FConsoleOutput.last() = QString();
    // A local list: a handler may wait with the event loop running, which can bring the
    // next piece in before this one is fully delivered.
    std::vector<TConsoleLineEvent> events;
    FAssembler.Feed(Piece, events);
    const QPointer<TProcessRunner> alive(this);
    for (const TConsoleLineEvent &e : events) {
        TConsoleLineAssembler::ApplyTo(e, FConsoleOutput);
        if (OnRead) {
            // A copy, so that a handler that lets its owner go does not pull the code it
            // runs from under itself.
            const TReadEvent handler = OnRead;
            handler(e.Text, e.StartsNewLine);
            if (!alive)
                return false;
        }
    }
    return true;
}

void TProcessRunner::HandleFinished(int ExitCode, QProcess::ExitStatus Status)
{
    QProcess *child = qobject_cast<QProcess *>(sender());
    if (!child || child != FChild.get())
        return;
    // Output still in the pipe belongs to this run and comes before its end.
    const QByteArray rest = child->readAllStandardOutput();
    if (!rest.isEmpty() && !FeedPiece(rest))
        return;
    if (FSeparateErrors) {
        const QPointer<TProcessRunner> alive(this);
        const QByteArray errors = child->readAllStandardError();
        if (!errors.isEmpty() && WithinOutputLimit(errors.size()))
            FErrorBuffer += errors;
        DeliverErrorLines(true);
        if (!alive)
            return;
    }
    // A child ended by a signal reports 128 + the signal, as shells do, so it never
    // looks like a success.
    const quint32 code = Status == QProcess::CrashExit ? 128u + static_cast<quint32>(ExitCode)
                                                       : static_cast<quint32>(ExitCode);
    DeliverEnd(code);
}

void TProcessRunner::HandleError(QProcess::ProcessError Error)
{
    if (Error != QProcess::FailedToStart)
        return;
    QProcess *child = qobject_cast<QProcess *>(sender());
    if (!child || child != FChild.get())
        return;
    FErrorMsg = QStringLiteral("Unable to start \"%1\": %2").arg(FProgram, child->errorString());
    FConsoleOutput.append(FErrorMsg);
    DetachProcess();
    // Never from inside Run: the caller finishes its own set-up before it hears the end.
    QMetaObject::invokeMethod(this, [this] { DeliverEnd(StartFailedExitCode); }, Qt::QueuedConnection);
}

void TProcessRunner::DetachProcess()
{
    FPid = 0;
    if (FWarm) {
        FWarm->Detach();
        // Its own event may be what brought us here.
        FWarm.release()->deleteLater();
    }
    if (!FChild)
        return;
    QObject::disconnect(FChild.get(), nullptr, this, nullptr);
    // The process object may be the sender of the signal being handled; let it go from
    // the event loop.
    FChild.release()->deleteLater();
}

void TProcessRunner::DeliverEnd(quint32 ExitCode)
{
    DetachProcess();
    FActive = false;
    if (OnTerminate) {
        // A copy: the handler may start the next run or let the owner go.
        const TTerminateEvent handler = OnTerminate;
        handler(ExitCode);
    }
}
