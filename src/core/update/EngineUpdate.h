#pragma once
#include "core/engine/EngineOptions.h"
#include "core/util/Task.h"

#include <QString>

#include <functional>

class TAppCore;
struct TServiceSettings;
struct TSettings;

// Where one engine's releases come from (settings). "%VERSION_STR%" in DownloadUrl and
// ChecksumUrl stands for the remote version. An empty LatestUrl switches that engine's
// check off; without a ChecksumUrl a download is never installed.
struct TEngineUpdateSource
{
    QString LatestUrl;
    QString DownloadUrl;
    QString ChecksumUrl;

    static TEngineUpdateSource YoutubeDl(const TServiceSettings &Services);
    // Channel 0 is the stable release, 1 the nightly builds.
    static TEngineUpdateSource YTDlp(const TServiceSettings &Services, int Channel = 0);
    // The JavaScript runtime; "%ARCH%" is filled with this machine's architecture.
    static TEngineUpdateSource JsRuntime(const TServiceSettings &Services);
};

// The engines the program looks after.
enum class TManagedEngine { YoutubeDl, YTDlp, JsRuntime };

// Keeps youtube-dl, yt-dlp and the JavaScript runtime (deno) up to date: compares the
// installed version with the publisher's latest release and, when they differ, downloads
// the release, checks it against the publisher's SHA-256 list, swaps it in atomically and
// makes sure the new engine answers "--version" (otherwise the previous one is put back).
// The engine that was replaced stays beside the new one as the one backup, for a roll
// back. Runs on the user-interface thread as tasks (the object must outlive them) and shows
// its progress through the core's view; every wait gives the event loop back, and the
// progress window's Abort (AbortCurrentProgress) ends the waits that may be aborted.
class TEngineUpdate
{
public:
    TEngineUpdate(TAppCore &Core, const TEngineUpdateSource &YoutubeDl, const TEngineUpdateSource &YTDlp);
    // All sources from the core's settings (the yt-dlp channel included).
    explicit TEngineUpdate(TAppCore &Core);

    // The runtime's source; without one (the default of the constructor with explicit
    // sources) the runtime is not looked after.
    void SetJsRuntimeSource(const TEngineUpdateSource &Source) { FJsRuntime = Source; }

    // youtube-dl, then (unless aborted) yt-dlp and the runtime; the chain ends by opening
    // the project file given on the command line.
    TTask<void> CheckYoutubeDlUpdate(bool AbortEnabled);
    TTask<void> CheckYTDlpUpdate(bool AbortEnabled);

    // One engine alone, for the engine check window; no project is opened. False when the
    // engine is not up to date afterwards (the reason is in the log).
    TTask<bool> UpdateOne(TManagedEngine Engine);

    // Puts the kept previous version of an engine back in place. It stays there until
    // the next update that the user starts (automatic updates leave it alone). False, with
    // the reason in the log, when there is nothing to roll back or it does not work.
    TTask<bool> RollBack(TManagedEngine Engine);
    // The kept previous version of an engine file ("" when no backup exists).
    static QString BackupOf(const QString &EnginePath);
    static bool HasBackup(const QString &EnginePath);
    // Whether a roll back of the engine has a kept previous version to put back.
    static bool CanRollBack(const TAppCore &Core, TManagedEngine Kind);

    // Whether the settings give an engine an update address (latest release and download);
    // without one its update commands are off.
    static bool HasSource(const TSettings &Settings, TManagedEngine Kind);
    static bool HasAnySource(const TSettings &Settings);
    // The tooltip of an update command that is off for want of an address.
    static QString NoSourceText(TManagedEngine Kind);

    // Set for the check at start-up: then "keep this version" and a roll back hold.
    bool Automatic = false;

    // Brings the main window to the front at the end of the chain.
    std::function<void()> OnBringToFront;
    // Opens the project file given on the command line (called with a non-empty path); the
    // chain ends when the task it gives has ended.
    std::function<TTask<void>(QString Path)> OnOpenProjectFile;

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
    // The runtime's version from its "--version" answer ("deno 2.5.6 (stable, ...)" -> "2.5.6").
    static QString JsRuntimeVersion(const QString &VersionLine);
    // The publisher's name of this machine's architecture ("x86_64", "aarch64").
    static QString MachineArch();
    // The oldest runtime the engine works with; an older system runtime is not used.
    static QString MinimumJsRuntimeVersion() { return ::MinimumJsRuntimeVersion(); }

    static constexpr int PollIntervalMs = 20;

private:
    struct TEngine
    {
        TManagedEngine Kind;
        QString Name;           // as the log texts name it
        QString FileName;       // engine file in the app-data folder
        QString AssetName;      // the release's file: what is downloaded and named in the checksum list
        QString LocalPath;      // the engine asked for its version
        QString *CorePath;      // the core's path of this engine, set to the new file (may be null)
        TEngineUpdateSource Source;
        bool JsonSource;        // release document (tag from "html_url") instead of a plain version text
        bool Zipped;            // the asset is a zip archive holding FileName
    };
    enum class TOutcome { Finished, Aborted, Failed };
    // What an engine answered to "--version" (empty when it did not), or that the user aborted.
    struct TVersionAnswer
    {
        QString Version;
        bool Aborted = false;
    };

    TEngine Engine(TManagedEngine Kind) const;
    TTask<TOutcome> CheckEngine(TEngine Engine, bool AbortEnabled);
    TTask<TOutcome> CheckJsRuntime(bool AbortEnabled);
    // The engine of the settings (youtube-dl or yt-dlp); the runtime always counts.
    bool IsEngineInUse(TManagedEngine Kind) const;
    // Checks and installs a downloaded file; false (with the reason logged) when the old
    // engine stays.
    TTask<bool> VerifyAndInstall(TEngine Engine, QString RemoteTag, QString Downloaded);
    TTask<TVersionAnswer> RunVersion(QString EnginePath, bool Abortable);
    TTask<TVersionAnswer> LocalVersion(TEngine Engine, QString Path, bool Abortable);
    void NoteInstalled(const TEngine &Engine, const QString &Version);
    TTask<void> Pause();
    TTask<void> EndChain(bool OpenProject);

    TAppCore &FCore;
    TEngineUpdateSource FYoutubeDl;
    TEngineUpdateSource FYTDlp;
    TEngineUpdateSource FJsRuntime;
};
