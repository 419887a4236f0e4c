#pragma once
#include <QString>

#include <functional>

class TAppCore;
struct TServiceSettings;

// Where one engine's releases come from (settings). "%VERSION_STR%" in DownloadUrl and
// ChecksumUrl stands for the remote version. An empty LatestUrl switches that engine's
// check off; without a ChecksumUrl a download is never installed.
struct TEngineUpdateSource
{
    QString LatestUrl;
    QString DownloadUrl;
    QString ChecksumUrl;

    static TEngineUpdateSource YoutubeDl(const TServiceSettings &Services);
    static TEngineUpdateSource YTDlp(const TServiceSettings &Services);
};

// Keeps youtube-dl and yt-dlp up to date: compares the engine's own version with the
// publisher's latest release and, when they differ, downloads the release, checks it
// against the publisher's SHA-256 list, swaps it in atomically and makes sure the new
// engine answers "--version" (otherwise the previous one is put back). Runs on the
// user-interface thread and shows its progress through the core's view.
class TEngineUpdate
{
public:
    TEngineUpdate(TAppCore &Core, const TEngineUpdateSource &YoutubeDl, const TEngineUpdateSource &YTDlp);

    // youtube-dl, then (unless aborted) yt-dlp; the chain ends by opening the project
    // file given on the command line.
    void CheckYoutubeDlUpdate(bool AbortEnabled);
    void CheckYTDlpUpdate(bool AbortEnabled);

    // Brings the main window to the front at the end of the chain.
    std::function<void()> OnBringToFront;
    // Opens the project file given on the command line (called with a non-empty path).
    std::function<void(const QString &)> OnOpenProjectFile;

    // The short pause that leaves a result readable in the progress window.
    int PauseMs = 500;
    // Longest wait for a freshly installed engine to answer "--version".
    int VerifyTimeoutMs = 60000;

    // Replaces every "%VERSION_STR%" by the version, percent-encoded as a path piece.
    static QString ExpandTemplate(const QString &Template, const QString &Version);
    // The hex digest listed for fileName in a "<hex>  <name>" list; empty when absent.
    static QString ChecksumFor(const QString &SumsText, const QString &FileName);
    // Lower-case hex SHA-256 of a file; empty when it cannot be read.
    static QString FileSha256Hex(const QString &Path);

    static constexpr int PollIntervalMs = 20;

private:
    struct TEngine;
    enum class TOutcome { Finished, Aborted };

    TOutcome CheckEngine(const TEngine &Engine, bool AbortEnabled);
    // Checks and installs a downloaded file; false (with the reason logged) when the old
    // engine stays.
    bool VerifyAndInstall(const TEngine &Engine, const QString &RemoteVersion, const QString &Downloaded);
    QString RunVersion(const QString &EnginePath, bool Abortable, bool &Aborted);
    void Pause();
    void EndChain(bool OpenProject);

    TAppCore &FCore;
    TEngineUpdateSource FYoutubeDl;
    TEngineUpdateSource FYTDlp;
};
