#pragma once
#include "core/update/UpdateData.h"

#include <QString>
#include <QThread>

#include <atomic>

// Fetches and reads the maker's update document. Single use: construct, Start, poll
// IsRunning, read NewVersion/UpdateInfo, destroy (which waits). An empty site address
// means the check is off: no request, no new version.
class TUpdateCheckThread : public QThread
{
public:
    // MakerSiteUrl: the maker's web site; the document is at MakerSiteUrl + "/version/latest/1".
    explicit TUpdateCheckThread(const QString &MakerSiteUrl, const QString &OwnVersion = QString());
    ~TUpdateCheckThread() override;

    void Start() { start(); }
    void Execute();

    bool IsRunning() const { return FIsRunning; }
    bool NewVersion() const { return FNewVersion; }
    TUpdateData UpdateInfo() const { return FUpdateInfo; }
    // Set by the caller when the user aborted; the answer is then not read.
    bool Aborted() const { return FAborted; }
    // An abort also ends the request under way within a few tens of milliseconds.
    void SetAborted(bool value) { FAborted = value; }

    static constexpr qint64 MaxBytes = 8 * 1024 * 1024;

    static QString EndpointUrl(const QString &MakerSiteUrl);

protected:
    void run() override { Execute(); }

private:
    QString FMakerSiteUrl;
    QString FOwnVersion;
    std::atomic<bool> FIsRunning{true};
    std::atomic<bool> FNewVersion{false};
    std::atomic<bool> FAborted{false};
    TUpdateData FUpdateInfo;
};
