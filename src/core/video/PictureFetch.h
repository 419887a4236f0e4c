#pragma once
#include "core/util/Task.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Fetches a video's picture for its row: the candidate addresses in turn, under one size
// cap and one deadline for the whole picture (all addresses and attempts together), WebP
// through the converter, shrunk to the row's width. Pictures are kept by address, so
// videos that share one (a feed's episodes with the show's cover) fetch it once, also
// when they ask at the same time.
class TPictureFetch
{
public:
    // Downloads url into filePath; errorMsg is cleared on success and holds the reason
    // otherwise. Runs on a thread of its own; it must end when stop is set.
    using TFileFetcher = std::function<void(const QString &url, const QString &userAgent, const QString &filePath,
                                            QString &errorMsg)>;

    static constexpr qint64 MaxBytes = 20 * 1024 * 1024;
    static constexpr int DeadlineMs = 20 * 1000;
    static constexpr int MaxParallel = 4;
    static constexpr qsizetype MaxCachedPictures = 4096;
    static constexpr int RowWidth = 84;

    TPictureFetch(QString TempDir, QString ConverterPath);
    TPictureFetch(const TPictureFetch &) = delete;
    TPictureFetch &operator=(const TPictureFetch &) = delete;

    // Replaces the HTTP download (tests); it is called on the event loop's thread.
    void SetFileFetcher(TFileFetcher Fetcher) { FFetcher = std::move(Fetcher); }
    // The caller's abort flag (Abort button, signal): it ends a fetch at once.
    void SetAbortFlag(const std::atomic<bool> *Flag) { FAbortFlag = Flag; }
    void SetDeadlineMs(int Ms) { FDeadlineMs = Ms > 0 ? Ms : DeadlineMs; }
    void SetFolders(const QString &TempDir, const QString &ConverterPath);

    // The addresses to try for a document's "thumbnail": the address itself, then the
    // same without its query and in the smaller size the big video site also offers.
    static QStringList Candidates(const QString &Thumbnail);
    static QString BrowserUserAgent();

    // One address into FilePath, at most MaxBytes and DeadlineMs in all (every attempt
    // included); the error text, empty on success. No file is left on failure.
    static TTask<QString> FetchFile(QString Url, QString FilePath, int DeadlineMs, const std::atomic<bool> *Abort);

    // The shrunk picture's path; empty when no candidate gave one in time.
    TTask<QString> Fetch(QStringList Links);
    // Fetches running or waiting for their turn.
    int Busy() const { return FWaiting + FRunning; }

private:
    // One address into FilePath; the error text, empty on success.
    TTask<QString> Download(QString Url, QString FilePath, qint64 Deadline);
    // Runs the converter on the WebP file; true when it made the JPEG beside it.
    TTask<bool> Convert(QString WebpPath, qint64 Deadline);
    bool Aborted() const { return FAbortFlag && FAbortFlag->load(); }
    void Remember(const QString &Address, const QString &Path);

    QString FTempDir;
    QString FConverterPath;
    TFileFetcher FFetcher;
    const std::atomic<bool> *FAbortFlag = nullptr;
    int FDeadlineMs = DeadlineMs;
    QHash<QString, QString> FPictures;
    QSet<QString> FInFlight;
    int FRunning = 0;
    int FWaiting = 0;
};
