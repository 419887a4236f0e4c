#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests that stand in for web services.
//
// It listens on a free port and runs in its own thread, so a test may call blocking
// HTTP code (libcurl) on its own thread while the server answers. Every connection gets
// one answer and is then closed ("Connection: close").
//
//   mvdtest::LocalHttpServer server;          // listening after construction
//   server.SetRoute("/a", {200, {{"Content-Type", "text/plain"}}, "hello"});
//   server.SetRoute("/b", {.Status = 404});
//   server.SetRouteSequence("/c", {{.Status = 500}, {.Status = 200, .Body = "ok"}}); // last one repeats
//   server.ServeFile("/f.bin", "/path/on/disk");
//   server.SetHandler("/d", [](const mvdtest::RecordedRequest &r) { return mvdtest::HttpResponse{...}; });
//   QString url = server.Url("/a");           // "http://127.0.0.1:<port>/a"
//   ... run the code under test ...
//   server.Requests();                        // every request received, in order
//   server.RequestCount("/a");                // requests whose path (without query) is "/a"
//   server.AbandonedAnswers();                // answers the client left before their end
//
// Routes match the path without the query. A path with no route answers 404 "Not Found".
// Responses may wait before the headers (DelayMs) and may trickle the body in chunks
// (ChunkSize/ChunkDelayMs); OmitContentLength sends the body with no size announced
// (the end is the closing of the connection); an Endless body never ends; Reset drops the
// connection instead of answering. Handlers run on the server thread.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace mvdtest {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse
{
    int Status = 200;
    HttpHeaderList Headers;
    QByteArray Body;
    int DelayMs = 0;          // pause before the answer begins
    int ChunkSize = 0;        // > 0: send the body in pieces of this size ...
    int ChunkDelayMs = 0;     // ... with this pause between pieces
    bool OmitContentLength = false;
    QString FilePath;         // when set, the body is this file's content
    bool Endless = false;     // the body is sent again and again until the client leaves
                              // (no size announced); BodyBytesSent() counts what went out
    bool Reset = false;       // no answer: the connection is reset (TCP RST), as a server
                              // that drops it does
};

struct RecordedRequest
{
    QByteArray Method;
    QString Target;           // path and query exactly as requested ("/a?x=1")
    HttpHeaderList Headers;   // as received, in order
    QByteArray Body;

    QString Path() const;     // Target without the query
    QString Query() const;    // text after "?", still percent-encoded
    // First header of that name (case-insensitive); empty when absent.
    QByteArray Header(const QByteArray &name) const;
    bool HasHeader(const QByteArray &name) const;
};

using HttpHandler = std::function<HttpResponse(const RecordedRequest &)>;

class LocalHttpServer
{
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    bool IsListening() const;
    // Takes no more connections: from now on a client's connection is refused, as by a
    // server that has gone. Connections already open are still answered. May be called
    // from a handler.
    void StopListening();
    quint16 Port() const;
    QString BaseUrl() const;                  // "http://127.0.0.1:<port>"
    QString Url(const QString &path) const;   // BaseUrl() + path

    void SetRoute(const QString &path, const HttpResponse &response);
    void SetRouteSequence(const QString &path, const QList<HttpResponse> &responses);
    void ServeFile(const QString &path, const QString &filePath,
                   const QByteArray &contentType = "application/octet-stream");
    void SetHandler(const QString &path, const HttpHandler &handler);
    void RemoveRoute(const QString &path);

    QList<RecordedRequest> Requests() const;
    int RequestCount() const;
    // Body bytes handed to the system for every endless answer so far.
    qint64 BodyBytesSent() const;
    // Body bytes handed to the system for every answer so far (a trickled answer counts
    // only the pieces that went out before its client left).
    qint64 AllBodyBytesSent() const;
    // Answers whose client went away before they were complete (a transfer it ended).
    int AbandonedAnswers() const;
    int RequestCount(const QString &path) const;
    void ClearRequests();

    // Waits (without an event loop on the caller's thread) until at least count requests
    // arrived or timeoutMs passed; for fire-and-forget senders. True when they arrived.
    bool WaitForRequests(int count, int timeoutMs = 5000) const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace mvdtest
