#pragma once
#include <QString>

// Addresses and client credentials of the web services. They are settings with built-in
// defaults (section "Services" of settings.ini, keys named like the members); an empty
// address switches that service off.
struct TServiceSettings
{
    QString WatchHost = QStringLiteral("www.youtube.com");
    QString MakerSiteUrl;
    QString VideoInfoCacheUrl;
    QString VideoInfoCacheClientId;
    QString VideoInfoCacheClientSecret;
    QString FeedbackUrl;
    QString FeedbackClientId;
    QString FeedbackClientSecret;
    QString YtDlpLatestUrl = QStringLiteral("https://api.github.com/repos/yt-dlp/yt-dlp/releases/latest");
    QString YtDlpDownloadUrl =
        QStringLiteral("https://github.com/yt-dlp/yt-dlp/releases/download/%VERSION_STR%/yt-dlp");
    QString YtDlpChecksumUrl =
        QStringLiteral("https://github.com/yt-dlp/yt-dlp/releases/download/%VERSION_STR%/SHA2-256SUMS");
    QString YoutubeDlLatestUrl = QStringLiteral("https://youtube-dl.org/update/LATEST_VERSION");
    QString YoutubeDlDownloadUrl = QStringLiteral("https://youtube-dl.org/downloads/%VERSION_STR%/youtube-dl");
    QString YoutubeDlChecksumUrl = QStringLiteral("https://youtube-dl.org/downloads/%VERSION_STR%/SHA2-256SUMS");
    // yt-dlp's nightly channel: its own release repository, the same assets and checksum list.
    QString YtDlpNightlyLatestUrl =
        QStringLiteral("https://api.github.com/repos/yt-dlp/yt-dlp-nightly-builds/releases/latest");
    QString YtDlpNightlyDownloadUrl =
        QStringLiteral("https://github.com/yt-dlp/yt-dlp-nightly-builds/releases/download/%VERSION_STR%/yt-dlp");
    QString YtDlpNightlyChecksumUrl =
        QStringLiteral("https://github.com/yt-dlp/yt-dlp-nightly-builds/releases/download/%VERSION_STR%/SHA2-256SUMS");
    // The JavaScript runtime (deno): release document, zip asset and its published SHA-256.
    // "%ARCH%" stands for the machine's architecture as the publisher names it.
    QString JsRuntimeLatestUrl = QStringLiteral("https://api.github.com/repos/denoland/deno/releases/latest");
    QString JsRuntimeDownloadUrl = QStringLiteral(
        "https://github.com/denoland/deno/releases/download/%VERSION_STR%/deno-%ARCH%-unknown-linux-gnu.zip");
    QString JsRuntimeChecksumUrl = QStringLiteral(
        "https://github.com/denoland/deno/releases/download/%VERSION_STR%/deno-%ARCH%-unknown-linux-gnu.zip.sha256sum");
    // The sponsor-segment service the engine asks; empty: no segments are asked for.
    QString SponsorBlockUrl;

    bool operator==(const TServiceSettings &) const = default;
};

// Where cookies for the site come from.
enum TCookiesSource { csNone = 0, csBrowser = 1, csFile = 2 };

// All user preferences. A default-constructed object is the "empty" state (texts empty,
// numbers 0, flags false); TSettingsManager fills the factory defaults.
struct TSettings
{
    QString OutputFolderPath;
    int ProcessCount = 0;
    bool CheckUpdateAtStart = false;
    bool CheckBackendAtStart = false;
    QString PreferedSubLang;
    // Not a choice of this program (the preferred formats are the catalogue's order): it is
    // read and written back unchanged only so that settings.ini keeps its layout and the
    // value other versions put there. Nothing else may read it.
    QString PreferedFormatCode;
    bool ShowImage = false;
    int Overwrite = 0; // 0 overwrite, 1 add an index, 2 skip
    int SpeedLimit = 0; // KB/s, 0 = no limit
    bool UseUserName = false;
    QString UserName;
    QString Password;
    QString Proxy;
    bool UseYoutubeDl = false; // true: youtube-dl, false: yt-dlp
    int SkinIndex = 0;
    bool UseOnlineCache = false;
    // Keep the list between runs: saved when the window closes, restored at the next start.
    bool RestoreSession = false;
    // Links copied anywhere are offered in a bar of the window (never added unasked).
    bool WatchClipboard = false;
    // The engine program to run instead of the program's own copy (empty: its own).
    QString EnginePath;
    // Desktop notifications, each on its own: a batch's end, a failed download, new videos
    // of a subscription.
    bool NotifyBatchEnd = true;
    bool NotifyFailure = true;
    bool NotifySubscription = true;
    int EngineChannel = 0; // yt-dlp releases: 0 stable, 1 nightly
    bool KeepEngineVersion = false; // no automatic engine update
    // yt-dlp passes for a browser (--impersonate) for sites that let only browsers in; only
    // an engine build with an impersonation library can (see "Check engines").
    bool Impersonate = false;
    QString ExtraEngineArgs; // added to every engine run (site workarounds)
    QString Language; // language of the texts ("de"); empty: the system's
    int CookiesSource = csNone;
    QString CookiesBrowser; // firefox, chromium, chrome, brave, edge, opera, vivaldi
    QString CookiesBrowserProfile; // optional
    QString CookiesFile;
    // A playlist's files go in a folder named after it, each name led by the entry's number.
    bool PlaylistFolders = false;
    // How gently each site is treated (runs at once, pauses between requests and before
    // downloads), as "site: key=value ..." entries; see SitePacing.
    QString SitePacing;
    // How often a download that failed for a passing reason (a dropped connection, a
    // time-out, a server error, a site asking to slow down) is tried again by itself;
    // 0: never.
    int AutoRetries = 0;

    // Media of the downloaded files.
    QString NameTemplate;         // engine-style fields ("%(uploader)s - %(title)s"); empty: the title
    bool ExactCuts = false;       // a range is cut at its exact times (re-encodes)
    bool WriteMetadata = false;   // title, artist, date, cover and chapters into the files
    bool SplitChapters = false;   // one file per chapter, in a folder named after the video
    int SubtitleFile = 0;         // 0 embedded, 1 embedded and an .srt beside, 2 only the .srt
    int SponsorSegments = 0;      // 0 keep, 1 mark as chapters, 2 remove
    QString SponsorCategories;    // the engine's category names, comma separated

    // Not edited by the settings dialog; read from the optional "Services" section.
    TServiceSettings Services;

    bool operator==(const TSettings &) const = default;
};
