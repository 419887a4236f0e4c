/*
 * Starts one interpreter process as a server and passes runs to it over a socket pair, one JSON
 * packet per message, with each run's three standard descriptors attached. Start makes the socket
 * and the process; Take queues runs until the "ready" packet arrives, after which Send passes them
 * on under a fresh id. Answers come back through HandleMessages and are matched by that id in
 * FRunning, so the run hears of its start, refusal or exit. HandleServerEnd is the common way out:
 * it reads the last answers, settles the runs still open and emits Ended. FState decides at each
 * step what is still accepted.
 */
#include "core/engine/WarmEngine.h"

#include "core/engine/WarmRun.h"
#include "core/log/FileLogger.h"
#include "platform/ProcessTree.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Most bytes of one answer of the server, and of a request (a packet of a socket pair
// cannot be larger than its buffer).
constexpr int MaxAnswer = 64 * 1024;
constexpr int MaxRequest = 160 * 1024;
// What the server wrote to its own error stream is kept for the log up to this size.
constexpr int MaxServerOutput = 16 * 1024;
// Room in the server's own command line for the command line each child shows to ps.
constexpr int CommandLineRoom = 32 * 1024;

} // namespace

// Nothing is started here: until Start succeeds there is no process and no socket, and ServerPid
// gives 0.
TWarmEngine::TWarmEngine(const QString &ServerScript, const TWarmEngineKey &Key, QObject *Parent)
    : QObject(Parent)
    , FScript(ServerScript)
    , FKey(Key)
{
}

// The order matters: the notifier goes before the descriptor it watches, and the socket is closed
// before the wait, because its end is what tells the server to finish. The wait can hold the
// calling thread for about two seconds, one before the kill and one after it.
TWarmEngine::~TWarmEngine()
{
    FNotifier.reset();
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
    for (const QPointer<TWarmRun> &run : std::as_const(FQueued))
        if (run)
            run->Refused(QStringLiteral("the program let go of the warm engine"));
    // Disconnected first, so that the end of the process during the wait below does not call
    // HandleServerEnd on an object being destroyed.
    if (FServer) {
        QObject::disconnect(FServer.get(), nullptr, this, nullptr);
        // At the end of its socket the server kills its children's groups and ends.
        if (FServer->state() != QProcess::NotRunning && !FServer->waitForFinished(1000)) {
            ProcessTree::SignalTree(FServer->processId(), true);
            FServer->waitForFinished(1000);
        }
    }
    for (const QPointer<TWarmRun> &run : std::as_const(FRunning))
        if (run && run->Pid() > 0)
            ProcessTree::SignalTree(run->Pid(), true);
}

qint64 TWarmEngine::ServerPid() const
{
    return FServer ? FServer->processId() : 0;
}

// Queued and running runs both count. A run deleted meanwhile leaves a null pointer in its list
// and still counts until its answer or the server's end removes the entry.
int TWarmEngine::ActiveRuns() const
{
    return static_cast<int>(FRunning.size() + FQueued.size());
}

// True means that the process was launched, not that it works: an interpreter that fails to start
// is reported later through errorOccurred, and readiness comes as a packet. Only a failing
// socketpair gives false, with Error filled.
bool TWarmEngine::Start(QString &Error)
{
    // SOCK_SEQPACKET keeps message borders, so one recv gives one whole JSON object and no framing
    // is needed. It also reports the other side's close, which a datagram socket would not.
    int pair[2];
    // Both ends close on exec: only the server gets one, as its descriptor 3.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) < 0) {
        Error = QStringLiteral("socketpair: ") + QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    FServer = std::make_unique<QProcess>();
    QProcess *server = FServer.get();
    server->setProcessChannelMode(QProcess::SeparateChannels);
    server->setStandardInputFile(QProcess::nullDevice());
    server->setStandardOutputFile(QProcess::nullDevice());
    server->setProgram(FKey.Interpreter);
    // The interpreter's own options must stand before the script, or they would reach the script
    // as arguments. After the script come the descriptor number, our process id, the engine's path
    // and 32768 blanks as room.
    server->setArguments(FKey.InterpreterArgs
                         + QStringList{FScript, QStringLiteral("3"), QString::number(::getpid()), FKey.Engine,
                                       QString(CommandLineRoom, QLatin1Char(' '))});
    // Its own group, a guard that ends it with the program, normal priority: each child
    // lowers its own when its run asks for it.
    ProcessTree::ConfigureChild(*server, false, pair[1], 3);
    // The pipe is read even when the log's share is full, so the server cannot block on a full
    // pipe. With 16000 bytes kept, the next piece adds at most 384.
    connect(server, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray piece = FServer->readAllStandardError();
        if (FServerOutput.size() < MaxServerOutput)
            FServerOutput += piece.left(MaxServerOutput - FServerOutput.size());
    });
    connect(server, &QProcess::finished, this, [this] { HandleServerEnd(); });
    connect(server, &QProcess::errorOccurred, this, [this](QProcess::ProcessError E) {
        if (E == QProcess::FailedToStart)
            Fail(QStringLiteral("the interpreter did not start: ") + FServer->errorString());
    });
    // The child gets pair[1] at the fork, so our copy is closed only after start(). If the program
    // kept it, recv would never report the end of the server.
    server->start(QIODevice::ReadOnly);
    ::close(pair[1]);
    FSocket = pair[0];
    FNotifier = std::make_unique<QSocketNotifier>(FSocket, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TWarmEngine::HandleMessages);
    FAge.start();
    // With this object as context the timer dies with it. Fail moves the state to wsGone and
    // refuses the waiting runs; the kill then leads to HandleServerEnd through the finished
    // signal.
    QTimer::singleShot(ReadyTimeoutMs, this, [this] {
        if (FState == wsStarting) {
            Fail(QStringLiteral("the server did not become ready"));
            if (FServer)
                ProcessTree::SignalTree(FServer->processId(), true);
        }
    });
    return true;
}

// After true the run's outcome comes through its own handlers, even if Send refuses it on the
// spot, so the caller must not start it a second time. False leaves the run as it was.
bool TWarmEngine::Take(TWarmRun *Run)
{
    if (FState == wsStarting) {
        FQueued.append(Run);
        return true;
    }
    if (FState != wsReady)
        return false;
    Send(Run);
    return true;
}

// Runs already handed over go on and their answers are still read; waiting ones are refused so
// that they can start elsewhere. A second call does nothing. If the server cannot be told, it is
// treated as ended at once.
void TWarmEngine::Retire()
{
    if (FState == wsGone || FState == wsRetiring)
        return;
    FState = wsRetiring;
    // The list is emptied before the handlers run, so one that calls back into this object finds
    // no half-walked queue.
    const QList<QPointer<TWarmRun>> queued = std::exchange(FQueued, {});
    for (const QPointer<TWarmRun> &run : queued)
        if (run)
            run->Refused(QStringLiteral("the warm engine was being replaced"));
    const QByteArray packet = QJsonDocument(QJsonObject{{QStringLiteral("op"), QStringLiteral("retire")}})
                                  .toJson(QJsonDocument::Compact);
    if (FSocket < 0 || ::send(FSocket, packet.constData(), packet.size(), MSG_NOSIGNAL) < 0)
        HandleServerEnd();
}

void TWarmEngine::Send(TWarmRun *Run)
{
    // A run stopped while it waited has let go of its ends.
    if (!Run || !Run->Active() || Run->ChildFd(1) < 0)
        return;
    // Ids are not used twice, so a late answer cannot be taken for that of a newer run.
    const qint64 id = FNextId++;
    QJsonObject request{{QStringLiteral("id"), id},
                        {QStringLiteral("argv"), QJsonArray::fromStringList(Run->Arguments())},
                        {QStringLiteral("cwd"), QDir::currentPath()},
                        {QStringLiteral("nice"), Run->LowestPriority()}};
    const QByteArray packet = QJsonDocument(request).toJson(QJsonDocument::Compact);
    if (packet.size() > MaxRequest) {
        Run->Refused(QStringLiteral("the argument list is too long for the warm engine"));
        return;
    }
    const int fds[3] = {Run->ChildFd(0), Run->ChildFd(1), Run->ChildFd(2)};
    // SCM_RIGHTS makes the kernel duplicate the three descriptors into the server, in the order
    // input, output, errors. CMSG_SPACE includes the padding the buffer needs, while CMSG_LEN
    // below gives the length without it.
    char control[CMSG_SPACE(sizeof fds)] = {};
    iovec part{const_cast<char *>(packet.constData()), static_cast<size_t>(packet.size())};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof fds);
    std::memcpy(CMSG_DATA(header), fds, sizeof fds);
    ssize_t sent;
    do
        sent = ::sendmsg(FSocket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        Run->Refused(QStringLiteral("the warm engine did not take the run: ") + QString::fromLocal8Bit(::strerror(errno)));
        return;
    }
    // The server holds its own copies now; ours would keep the output open after the child.
    Run->CloseChildEnds();
    // Entered after the send succeeded, so a refused run leaves nothing behind here. The answer
    // cannot overtake this line, because answers are read later, from the event loop.
    FRunning.insert(id, Run);
    ++FRuns;
}

// Reads until the socket is empty, since several packets may wait behind one notification. A
// length of 0 is the server's close and ends the engine as an error does. A handler may delete
// this object, hence the guard after each message.
void TWarmEngine::HandleMessages()
{
    const QPointer<TWarmEngine> alive(this);
    QByteArray buffer(MaxAnswer, Qt::Uninitialized);
    while (FSocket >= 0) {
        const ssize_t n = ::recv(FSocket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            HandleServerEnd();
            return;
        }
        HandleMessage(buffer.left(n));
        if (!alive)
            return;
    }
}

void TWarmEngine::HandleMessage(const QByteArray &Packet)
{
    const QJsonObject m = QJsonDocument::fromJson(Packet).object();
    if (m.contains(QStringLiteral("ready"))) {
        // A server retired while starting may still report itself ready; that must not bring it
        // back into use.
        if (FState != wsStarting)
            return;
        FState = wsReady;
        FReadyText = m.value(QStringLiteral("python")).toString() + QStringLiteral(", ")
                     + m.value(QStringLiteral("kind")).toString();
        Log(QStringLiteral("The engine %1 runs warm (Python %2)").arg(FKey.Engine, FReadyText));
        const QList<QPointer<TWarmRun>> queued = std::exchange(FQueued, {});
        for (const QPointer<TWarmRun> &run : queued)
            Send(run);
        return;
    }
    if (m.contains(QStringLiteral("fail"))) {
        Fail(m.value(QStringLiteral("fail")).toString());
        return;
    }
    // A packet without an id gives -1, which no run has, so the lookup gives a null pointer and
    // nobody is called.
    const qint64 id = m.value(QStringLiteral("id")).toInteger(-1);
    const QPointer<TWarmRun> run = FRunning.value(id);
    if (m.contains(QStringLiteral("pid"))) {
        if (run)
            run->Started(m.value(QStringLiteral("pid")).toInteger());
        return;
    }
    // The server took the packet but could not run it. The entry goes first, as the run's handler
    // may hand over another run.
    if (m.contains(QStringLiteral("error"))) {
        FRunning.remove(id);
        if (run)
            run->Refused(m.value(QStringLiteral("error")).toString());
        return;
    }
    // A child ended by a signal gets the shell's code, 128 plus the signal: signal 15 becomes 143.
    // A packet with neither field is ignored and the run stays listed.
    quint32 code;
    if (m.contains(QStringLiteral("code")))
        code = static_cast<quint32>(m.value(QStringLiteral("code")).toInt());
    else if (m.contains(QStringLiteral("signal")))
        code = 128u + static_cast<quint32>(m.value(QStringLiteral("signal")).toInt());
    else
        return;
    FRunning.remove(id);
    if (run)
        run->Exited(code);
}

// The first reason is kept, as later ones are often its consequences. Only a starting server
// changes state here; the socket stays open, and HandleServerEnd does the rest once its end is
// seen.
void TWarmEngine::Fail(const QString &Why)
{
    if (FFailReason.isEmpty())
        FFailReason = Why;
    if (FState == wsStarting) {
        FState = wsGone;
        const QList<QPointer<TWarmRun>> queued = std::exchange(FQueued, {});
        for (const QPointer<TWarmRun> &run : queued)
            if (run)
                run->Refused(Why);
    }
}

void TWarmEngine::HandleServerEnd()
{
    // Both conditions are needed: after Fail the state is already wsGone while the socket is still
    // open and must be cleaned up. A closed socket shows that the work below was begun before, for
    // example when the process's end follows the socket's.
    if (FState == wsGone && FSocket < 0)
        return;
    // Remembered before the state changes: a retired server is expected to end, so no failure
    // reason is noted for it.
    const bool wasRetiring = FState == wsRetiring;
    FState = wsGone;
    FNotifier.reset();
    // The last answers (the end of a retiring server's last child) may still wait.
    const QPointer<TWarmEngine> alive(this);
    QByteArray buffer(MaxAnswer, Qt::Uninitialized);
    while (FSocket >= 0) {
        const ssize_t n = ::recv(FSocket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        HandleMessage(buffer.left(n));
        if (!alive)
            return;
    }
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
    if (FFailReason.isEmpty() && !wasRetiring)
        FFailReason = QStringLiteral("the server ended");
    if (!FServerOutput.isEmpty())
        Log(QStringLiteral("The warm engine server said: ") + QString::fromUtf8(FServerOutput).trimmed(),
            QStringLiteral("Warning"));
    FServerOutput.clear();
    const QList<QPointer<TWarmRun>> queued = std::exchange(FQueued, {});
    for (const QPointer<TWarmRun> &run : queued)
        if (run)
            run->Refused(FFailReason);
    // Children of a server that is gone were killed with it (their parent-death signal);
    // what they started goes with their group.
    const QHash<qint64, QPointer<TWarmRun>> running = std::exchange(FRunning, {});
    // Runs still listed after the last answers have no exit code of their own and end with 137,
    // that is 128 plus 9 for a kill. Their groups are signalled before Exited, because that clears
    // the process id.
    for (const QPointer<TWarmRun> &run : running) {
        if (!run)
            continue;
        if (run->Pid() > 0)
            ProcessTree::SignalTree(run->Pid(), true);
        run->Exited(128u + 9u);
        if (!alive)
            return;
    }
    Q_EMIT Ended();
}
