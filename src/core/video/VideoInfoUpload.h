#pragma once
#include <QString>

// Sends the engine's video JSON for one link to the video information cache on a
// detached thread that frees itself; the caller never waits for it. The thread works on
// its own copies, so the caller may go away at once.
class TVideoInfoUpload
{
public:
    // ServiceUrl: the endpoint (base address + "/SingleVideo"). An empty address sends
    // nothing. Returns true when an upload was started.
    static bool Start(const QString &ServiceUrl, const QString &ClientId, const QString &ClientSecret,
                      const QString &Link, const QString &JsonData);

    // {"url": "<link>", "payload": "<Base64 of the UTF-8 JSON>"}: the link is a JSON
    // string (escaped), the Base64 text has no line breaks.
    static QString BuildBody(const QString &Link, const QString &JsonData);

    // The upload itself, on the calling thread.
    static void Send(const QString &ServiceUrl, const QString &ClientId, const QString &ClientSecret,
                     const QString &Link, const QString &JsonData);
};
