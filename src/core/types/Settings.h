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

    bool operator==(const TServiceSettings &) const = default;
};

// All user preferences. A default-constructed object is the "empty" state (texts empty,
// numbers 0, flags false); TSettingsManager fills the factory defaults.
struct TSettings
{
    QString OutputFolderPath;
    int ProcessCount = 0;
    bool CheckUpdateAtStart = false;
    bool CheckBackendAtStart = false;
    QString PreferedSubLang;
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

    // Not edited by the settings dialog; read from the optional "Services" section.
    TServiceSettings Services;

    bool operator==(const TSettings &) const = default;
};
