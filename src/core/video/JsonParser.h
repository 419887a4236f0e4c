#pragma once
#include "core/video/InterfaceFormat.h"
#include "core/video/LangCode.h"
#include "core/video/SubtitleItem.h"
#include "core/video/VideoInfo.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Turns one video's information document (as the engine prints it with -j, or as the
// cache service returns it) into a TVideoInfo: duration, title, thumbnail, the interface
// formats found in the catalogue and the subtitle languages of the language list.
class TJsonParser
{
public:
    // Downloads url into filePath with the given user agent; errorMsg is cleared on success
    // and holds the reason otherwise.
    using TFileFetcher =
        std::function<void(const QString &url, const QString &userAgent, const QString &filePath, QString &errorMsg)>;

    // A thumbnail download that goes past this size or time is stopped and counts as failed.
    static constexpr qint64 MaxThumbnailBytes = 20 * 1024 * 1024;
    static constexpr int ThumbnailTimeLimitMs = 30 * 1000;

    // catalogue: the catalogue's interface formats in preference order (the list is copied;
    // the AvailableFormats lists stay shared). knownLangCodes: the language list in file order.
    TJsonParser(const QString &tempDir, const TInterfaceFormatList &catalogue, const TLangCodeList &knownLangCodes);

    // Fills videoInfo in place: sets Duration, Title and ImagePath and appends to its
    // InterfaceFormats and Subtitles. A text that is not a JSON object leaves it unchanged.
    void ParseJson(const QString &jsonStr, TVideoInfo &videoInfo, const QString &webp2JpegPath);
    // The same from the document's UTF-8 bytes, read where they are (no copy of the text).
    void ParseJson(const QByteArray &json, TVideoInfo &videoInfo, const QString &webp2JpegPath);

    // The first catalogue entry (in catalogue order) that lists formatId, as a new interface
    // format sharing the catalogue's AvailableFormats with that code selected.
    bool GetFormat(const QString &formatId, TInterfaceFormatPtr &result) const;

    // The language-list entry for code as a "vtt" subtitle; codes shorter than 2 are refused.
    bool GetSubtitle(const QString &code, TSubtitleItem &result) const;

    // Tries the candidate links in order until one gives a thumbnail (WebP links through
    // the converter), shrinks it and stores its path in videoInfo.ImagePath.
    void DoDownloadThumbnail(const QStringList &candidates, QString &errorMsg, TVideoInfo &videoInfo,
                             const QString &webp2JpegPath);

    // Replaces the HTTP download used for thumbnails (tests use a local file server or a stub).
    void SetFileFetcher(TFileFetcher fetcher) { FFetcher = std::move(fetcher); }
    // The caller's abort flag (Abort button, signal): it ends a thumbnail download at once.
    void SetAbortFlag(const std::atomic<bool> *Flag) { FAbortFlag = Flag; }
    // Pictures of earlier documents by address (the shrunk file, or empty for an address
    // that gave none): videos with the same picture, as a feed's episodes with the show's
    // cover, share one fetch and one file. The map must outlive the parser.
    void SetPictureCache(QHash<QString, QString> *Cache) { FPictures = Cache; }
    static constexpr qsizetype MaxCachedPictures = 4096;

    // What a document tells of its video besides its streams: the title a row shows and a
    // file is named by (the uploader in front where the title lacks it), and the fields a
    // file-name template and the files' metadata use (title, uploader, upload_date, ...),
    // texts only, kept short. A download that learns its video reads them from its engine
    // run as the adding reads them from the whole document.
    static QString VideoTitle(const QJsonObject &root);
    static QHash<QString, QString> VideoFields(const QJsonObject &root);
    // The document's members these two read, for an engine run asked to print only them.
    static const QStringList &VideoFieldNames();

    // The browser user agent sent with thumbnail requests.
    static QString BrowserUserAgent();

    // Runs the WebP converter on webpPath; returns its exit code (-1 when it cannot run).
    static int RunConverter(const QString &converterPath, const QString &webpPath);

private:
    // One subtitle entry per language that has a track the engine can give as WebVTT.
    void AppendSubtitles(const QJsonObject &subs, TVideoInfo &videoInfo) const;
    // Automatic captions, the audio languages and the fields names and metadata use.
    void AppendMediaDetails(const QJsonObject &root, const QJsonArray &formats, TVideoInfo &videoInfo) const;
    void Fetch(const QString &url, const QString &userAgent, const QString &filePath, QString &errorMsg);
    bool Aborted() const { return FAbortFlag && FAbortFlag->load(); }

    QString FTempDir;
    TInterfaceFormatList FCatalogue;
    TLangCodeList FKnownLangCodes;
    TFileFetcher FFetcher;
    const std::atomic<bool> *FAbortFlag = nullptr;
    QHash<QString, QString> *FPictures = nullptr;
};
