#pragma once
#include "core/video/VideoInfoServiceResponse.h"
#include "core/util/Downloader.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

// Asks the video information cache for one link. Single use: construct, Start, poll
// IsRunning, read VideoInfo, destroy (which waits). An empty service address means the
// cache is off: the thread ends at once without a request.
class TVideoInfoGetThread : public QThread
{
public:
    // ServiceUrl: the endpoint (base address + "/SingleVideo"); the credentials are the
    // cache client's identifier and secret from the settings.
    TVideoInfoGetThread(const QString &url, const QString &ServiceUrl, const QString &ClientId,
                        const QString &ClientSecret);
    ~TVideoInfoGetThread() override;

    void Start() { start(); }
    void Execute();
    // Ends the request within a few tens of milliseconds.
    void Stop() { FAbort = true; }

    bool IsRunning() const { return FIsRunning; }
    // The answer; nullptr when nothing usable came back.
    std::shared_ptr<TVideoInfoServiceResponse> VideoInfo() const { return FVideoInfo; }

    // The three headers of both cache requests, in the order they are sent.
    static THttpHeaders ServiceHeaders(const QString &ClientId, const QString &ClientSecret);
    // The endpoint for a base address from the settings; empty (the cache is off) for an
    // empty base address.
    static QString EndpointUrl(const QString &BaseUrl);
    // Lookup address: endpoint + "?url=" + the link as a percent-encoded query value.
    static QString LookupUrl(const QString &ServiceUrl, const QString &url);

protected:
    void run() override { Execute(); }

private:
    QString FUrl;
    QString FServiceUrl;
    QString FClientId;
    QString FClientSecret;
    std::atomic<bool> FIsRunning{true};
    std::atomic<bool> FAbort{false};
    std::shared_ptr<TVideoInfoServiceResponse> FVideoInfo;
};
