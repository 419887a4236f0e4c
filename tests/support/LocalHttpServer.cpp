/*
 * Runs a small HTTP server on its own thread, so a test can block or wait while requests are
 * answered. A connection passes from OnNewConnection to OnReadyRead, which gathers one request,
 * lets Choose pick the response and records the request; Answer then writes the head and
 * SendChunks or SendEndless the body. Routes and recorded requests are shared with the test's
 * threads under one mutex, and the byte and abandon counters are atomic. Sockets and timers belong
 * to the server thread, so calls from outside that touch them are queued to it and waited for.
 */
#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>

#include <sys/socket.h>

namespace mvdtest {

namespace {

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Holds either a handler or a list of responses; a handler wins. Served is the position in the
// list, so a list of 503 and 200 answers 503, 200, 200 and so on.
struct Route
{
    QList<HttpResponse> Sequence; // served in turn; the last one repeats
    int Served = 0;
    HttpHandler Handler;
};

} // namespace

// The target is split at the first question mark and not percent-decoded: "/a?b=1" gives the path
// "/a" and the query "b=1".
QString RecordedRequest::Path() const
{
    const int q = Target.indexOf(QLatin1Char('?'));
    return q < 0 ? Target : Target.left(q);
}

QString RecordedRequest::Query() const
{
    const int q = Target.indexOf(QLatin1Char('?'));
    return q < 0 ? QString() : Target.mid(q + 1);
}

// The first header of that name counts. A missing header and one with an empty value both give an
// empty result; HasHeader tells them apart.
QByteArray RecordedRequest::Header(const QByteArray &name) const
{
    for (const auto &h : Headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

bool RecordedRequest::HasHeader(const QByteArray &name) const
{
    for (const auto &h : Headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct LocalHttpServer::Impl
{
    // Guards Routes and Received only. It is not recursive, so no code holding it may call a
    // method that locks it again.
    mutable std::mutex Lock;
    QHash<QString, Route> Routes;
    QList<RecordedRequest> Received;

    QThread Thread;
    QObject *Context = nullptr;   // lives on Thread; parent of the server and sockets
    QTcpServer *Server = nullptr;
    // Set once on the server thread while the constructor waits, so it can be read without the
    // lock; 0 means that listening failed.
    quint16 ListenPort = 0;

    void OnNewConnection();
    void OnReadyRead(QTcpSocket *socket);
    HttpResponse Choose(const RecordedRequest &request);
    void Answer(QPointer<QTcpSocket> socket, const HttpResponse &response, bool headOnly);
    void SendChunks(QPointer<QTcpSocket> socket, QByteArray rest, int chunkSize, int delayMs);
    void SendEndless(QPointer<QTcpSocket> socket, QByteArray piece);
    std::atomic<qint64> EndlessBytes{0};
    std::atomic<qint64> AllBodyBytes{0};
    std::atomic<int> Abandoned{0};
};

void LocalHttpServer::Impl::OnNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied here.
    while (QTcpSocket *socket = Server->nextPendingConnection()) {
        socket->setParent(Context);
        QObject::connect(socket, &QTcpSocket::readyRead, Context, [this, socket] { OnReadyRead(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// A request may arrive in several pieces. Until the blank line and the announced body are
// complete, the bytes wait in the socket's mvdBuffer property and are parsed again from the start
// next time. Each connection gets one answer; whatever arrives after that is read and dropped.
void LocalHttpServer::Impl::OnReadyRead(QTcpSocket *socket)
{
    if (socket->property("mvdAnswered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("mvdBuffer").toByteArray() + socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        socket->setProperty("mvdBuffer", buffer);
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.Method = requestLine.value(0);
    request.Target = QString::fromUtf8(requestLine.value(1));
    qint64 contentLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.Headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const QByteArray body = buffer.mid(headerEnd + 4);
    if (body.size() < contentLength) {
        socket->setProperty("mvdBuffer", buffer);
        return;
    }
    request.Body = body.left(contentLength);
    socket->setProperty("mvdAnswered", true);
    socket->setProperty("mvdBuffer", QByteArray());

    // The request is recorded after the choice but before the answer. A client that has its
    // response will therefore find the request in the list, while a handler does not yet see the
    // one it is serving.
    const HttpResponse response = Choose(request);
    {
        std::lock_guard guard(Lock);
        Received.append(request);
    }
    const bool headOnly = request.Method == "HEAD";
    QPointer<QTcpSocket> guarded(socket);
    // The delay is a timer, not a sleep, so other connections are served meanwhile. The socket may
    // be deleted before it fires, which the QPointer reveals.
    if (response.DelayMs > 0)
        QTimer::singleShot(response.DelayMs, Context, [this, guarded, response, headOnly] { Answer(guarded, response, headOnly); });
    else
        Answer(guarded, response, headOnly);
}

HttpResponse LocalHttpServer::Impl::Choose(const RecordedRequest &request)
{
    // The handler is copied and called after the lock is released, so it can change routes or read
    // the recorded requests without a deadlock.
    HttpHandler handler;
    {
        std::lock_guard guard(Lock);
        auto it = Routes.find(request.Path());
        if (it == Routes.end())
            return HttpResponse{404, {{"Content-Type", "text/plain"}}, "Not Found"};
        if (it->Handler) {
            handler = it->Handler;
        } else if (!it->Sequence.isEmpty()) {
            const int index = qMin(it->Served, static_cast<int>(it->Sequence.size()) - 1);
            ++it->Served;
            return it->Sequence.at(index);
        } else {
            return HttpResponse{};
        }
    }
    return handler(request);
}

void LocalHttpServer::Impl::Answer(QPointer<QTcpSocket> socket, const HttpResponse &response, bool headOnly)
{
    if (!socket) {
        ++Abandoned;
        return;
    }
    if (response.Reset) {
        // Closing with a zero linger time sends a reset instead of the orderly end.
        const linger reset{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        socket->abort();
        return;
    }
    // A file is read anew for each answer, so changes on disk show up at the next request. If it
    // cannot be opened, Body is sent instead.
    QByteArray body = response.Body;
    if (!response.FilePath.isEmpty()) {
        QFile file(response.FilePath);
        if (file.open(QIODevice::ReadOnly))
            body = file.readAll();
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + ReasonPhrase(response.Status) + "\r\n";
    for (const auto &h : response.Headers)
        head += h.first + ": " + h.second + "\r\n";
    // The length is taken before the body is cleared for HEAD, so HEAD reports the size that GET
    // would send. Without a length the client sees the end of the body when the connection closes.
    if (!response.OmitContentLength && !response.Endless && response.Status != 204 && response.Status != 304)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (headOnly || response.Status == 204 || response.Status == 304)
        body.clear();
    // An empty piece must not reach SendEndless: its loop waits for the socket buffer to grow and
    // would never finish. A HEAD request takes the normal path for that reason and is closed
    // there.
    if (response.Endless && !body.isEmpty()) {
        SendEndless(socket, body);
        return;
    }
    if (response.ChunkSize > 0 && body.size() > response.ChunkSize)
        SendChunks(socket, body, response.ChunkSize, response.ChunkDelayMs);
    else
        SendChunks(socket, body, qMax<int>(1, static_cast<int>(body.size())), 0);
}

// Sends one chunk per timer round: 2500 bytes with a chunk size of 1000 go out as 1000, 1000 and
// 500. An empty body goes straight to the closing step, and disconnectFromHost still sends what is
// buffered. The counter adds bytes handed to the socket, not bytes the client has read.
void LocalHttpServer::Impl::SendChunks(QPointer<QTcpSocket> socket, QByteArray rest, int chunkSize, int delayMs)
{
    if (!socket) {
        ++Abandoned;
        return;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        ++Abandoned;
        socket->deleteLater();
        return;
    }
    AllBodyBytes += socket->write(rest.left(chunkSize));
    rest.remove(0, qMin<qsizetype>(chunkSize, rest.size()));
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->flush();
    QTimer::singleShot(delayMs, Context, [this, socket, rest, chunkSize, delayMs] { SendChunks(socket, rest, chunkSize, delayMs); });
}

void LocalHttpServer::Impl::SendEndless(QPointer<QTcpSocket> socket, QByteArray piece)
{
    if (!socket) {
        ++Abandoned;
        return;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        ++Abandoned;
        socket->deleteLater();
        return;
    }
    // Only as fast as the client takes it: the socket's own buffer stays small.
    while (socket->bytesToWrite() < 256 * 1024) {
        socket->write(piece);
        EndlessBytes += piece.size();
        AllBodyBytes += piece.size();
    }
    socket->flush();
    QTimer::singleShot(1, Context, [this, socket, piece] { SendEndless(socket, piece); });
}

LocalHttpServer::LocalHttpServer() : d(std::make_unique<Impl>())
{
    // A proxy configured in the environment must not see requests meant for this server.
    for (const char *name : {"no_proxy", "NO_PROXY"}) {
        const QByteArray current = qgetenv(name);
        if (!current.contains("127.0.0.1"))
            qputenv(name, current.isEmpty() ? QByteArray("127.0.0.1,localhost") : current + ",127.0.0.1,localhost");
    }
    // The context has no parent because an object with one cannot change threads. The thread must
    // run before the blocking call, which would otherwise wait forever; the server is created
    // inside that call so that it belongs to the thread, and its port is known on return.
    d->Context = new QObject;
    d->Context->moveToThread(&d->Thread);
    d->Thread.start();
    Impl *impl = d.get();
    QMetaObject::invokeMethod(
        d->Context,
        [impl] {
            impl->Server = new QTcpServer(impl->Context);
            QObject::connect(impl->Server, &QTcpServer::newConnection, impl->Context, [impl] { impl->OnNewConnection(); });
            // Port 0 lets the system pick a free port, so several servers can run side by side.
            if (impl->Server->listen(QHostAddress::LocalHost, 0))
                impl->ListenPort = impl->Server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    Impl *impl = d.get();
    // The server and sockets must be deleted on their own thread. Timers bound to the context go
    // with it, so none can call into Impl after it is destroyed.
    QMetaObject::invokeMethod(
        d->Context, [impl] { delete impl->Context; impl->Context = nullptr; }, Qt::BlockingQueuedConnection);
    d->Thread.quit();
    d->Thread.wait();
}

bool LocalHttpServer::IsListening() const
{
    return d->ListenPort != 0;
}

void LocalHttpServer::StopListening()
{
    Impl *impl = d.get();
    const auto stop = [impl] {
        if (impl->Server)
            impl->Server->close();
    };
    // A handler runs on the server thread, where a blocking queued call would wait for itself.
    // Connections already accepted are not closed.
    if (QThread::currentThread() == &d->Thread)
        stop();
    else
        QMetaObject::invokeMethod(d->Context, stop, Qt::BlockingQueuedConnection);
}

quint16 LocalHttpServer::Port() const
{
    return d->ListenPort;
}

QString LocalHttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->ListenPort);
}

QString LocalHttpServer::Url(const QString &path) const
{
    return BaseUrl() + path;
}

void LocalHttpServer::SetRoute(const QString &path, const HttpResponse &response)
{
    SetRouteSequence(path, {response});
}

void LocalHttpServer::SetRouteSequence(const QString &path, const QList<HttpResponse> &responses)
{
    std::lock_guard guard(d->Lock);
    Route route;
    route.Sequence = responses;
    // Replaces any earlier route for the path, so the sequence starts again at its first response.
    d->Routes.insert(path, route);
}

void LocalHttpServer::ServeFile(const QString &path, const QString &filePath, const QByteArray &contentType)
{
    HttpResponse response;
    response.Headers = {{"Content-Type", contentType}};
    response.FilePath = filePath;
    SetRoute(path, response);
}

// The handler runs on the server thread: data it shares with the test needs its own protection,
// and a slow handler holds up the other connections.
void LocalHttpServer::SetHandler(const QString &path, const HttpHandler &handler)
{
    std::lock_guard guard(d->Lock);
    Route route;
    route.Handler = handler;
    d->Routes.insert(path, route);
}

void LocalHttpServer::RemoveRoute(const QString &path)
{
    std::lock_guard guard(d->Lock);
    d->Routes.remove(path);
}

QList<RecordedRequest> LocalHttpServer::Requests() const
{
    std::lock_guard guard(d->Lock);
    return d->Received;
}

int LocalHttpServer::RequestCount() const
{
    std::lock_guard guard(d->Lock);
    return static_cast<int>(d->Received.size());
}

int LocalHttpServer::AbandonedAnswers() const
{
    return d->Abandoned.load();
}

qint64 LocalHttpServer::AllBodyBytesSent() const
{
    return d->AllBodyBytes.load();
}

// Counts endless bodies only; AllBodyBytesSent includes the chunked and ordinary ones too.
qint64 LocalHttpServer::BodyBytesSent() const
{
    return d->EndlessBytes.load();
}

// The query is ignored, so "/a?x=1" counts for "/a".
int LocalHttpServer::RequestCount(const QString &path) const
{
    std::lock_guard guard(d->Lock);
    int n = 0;
    for (const RecordedRequest &r : d->Received)
        if (r.Path() == path)
            ++n;
    return n;
}

void LocalHttpServer::ClearRequests()
{
    std::lock_guard guard(d->Lock);
    // Only the list is emptied; the byte counters and the positions in route sequences stay.
    d->Received.clear();
}

// The count is the total since the last ClearRequests, not the number of new requests. Call it
// from outside the server thread, since sleeping there would stop requests from arriving.
bool LocalHttpServer::WaitForRequests(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (RequestCount() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace mvdtest
