#pragma once
#include <QString>
#include <QThread>

#include <atomic>

// Fetches one small document (an engine's latest-release information) into a string.
// Single use: construct, Start, poll IsRunning, read JsonStr, destroy (which waits).
class TUpdateJsonDownloadThread : public QThread
{
public:
    explicit TUpdateJsonDownloadThread(const QString &Url);
    ~TUpdateJsonDownloadThread() override;

    void Start() { start(); }
    // Runs the fetch on the calling thread (what the worker thread runs).
    void Execute();
    // Ends the transfer within a few tens of milliseconds (also before it began).
    void Stop() { FAbort = true; }

    static constexpr qint64 MaxBytes = 8 * 1024 * 1024;

    bool IsRunning() const { return FIsRunning; }
    // Body received; empty on failure. Read after IsRunning became false.
    QString JsonStr() const { return FJsonStr; }
    // Release tag: the text after the last "/" of the document's "html_url"; empty when
    // the document is not a JSON object or has no such address.
    QString YTDlpVersion() const;
    static QString VersionFromReleaseJson(const QString &json);

protected:
    void run() override { Execute(); }

private:
    QString FUrl;
    QString FJsonStr;
    std::atomic<bool> FIsRunning{true};
    std::atomic<bool> FAbort{false};
};
