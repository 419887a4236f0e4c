#pragma once
#include <QString>
#include <QThread>

#include <atomic>

// Downloads one file (an engine executable) and reports a percentage. The target is
// written only when the download succeeds. Single use: construct, Start, poll IsRunning
// and Percentage, read ErrorMsg, destroy (which waits).
class TFileDownloadThread : public QThread
{
public:
    TFileDownloadThread(const QString &Url, const QString &LocalFilePath);
    ~TFileDownloadThread() override;

    void Start() { start(); }
    void Execute();
    void Stop() { FAbort = true; }

    static constexpr qint64 MaxBytes = 512 * 1024 * 1024;
    static constexpr int TimeLimitMs = 30 * 60 * 1000;

    bool IsRunning() const { return FIsRunning; }
    // Empty on success. Read after IsRunning became false.
    QString ErrorMsg() const { return FErrorMsg; }
    // 0-100; stays 0 when the server announces no size.
    int Percentage() const { return FPercentage; }

protected:
    void run() override { Execute(); }

private:
    QString FUrl;
    QString FLocalFilePath;
    QString FErrorMsg;
    std::atomic<bool> FIsRunning{true};
    std::atomic<int> FPercentage{0};
    std::atomic<bool> FAbort{false};
};
