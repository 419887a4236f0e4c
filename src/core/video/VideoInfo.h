#pragma once
#include "core/video/InterfaceFormat.h"
#include "core/video/MediaChoices.h"
#include "core/video/PlaylistEntry.h"
#include "core/video/SubtitleItem.h"

#include <algorithm>
#include <QHash>

#include <memory>

// Everything the program knows about one video, with the user's current choices.
class TVideoInfo
{
public:
    QString Url;
    QString Title;                        // empty: no usable information was obtained
    TInterfaceFormatList InterfaceFormats; // sorted by ascending Index
    int32_t SelectedFormatIndex = 0;
    QString ImagePath;
    // The addresses the document gives for its picture, best first (see TPictureFetch).
    QStringList PictureLinks;
    TSubtitleList Subtitles;
    int32_t SelectedSubtitleIndex = 0;
    // The site's machine translations of its captions into other languages: offered
    // apart from Subtitles, which holds the tracks people read.
    TSubtitleList TranslatedCaptions;
    // The engine's "live_status": "is_live", "is_upcoming" (then ReleaseTimestamp, in
    // seconds since 1970, says when it starts, 0 when not said), "post_live", or empty.
    QString LiveStatus;
    int64_t ReleaseTimestamp = 0;
    bool IsLive() const { return LiveStatus == QLatin1String("is_live"); }
    // Why subtitle languages the site lists are not offered ("" when all are).
    QString SubtitleNote;
    // Why the video has no formats although the engine listed streams ("" otherwise).
    QString NoFormatsReason;
    bool IsUpcoming() const { return LiveStatus == QLatin1String("is_upcoming"); }
    int64_t Duration = 0;
    // Where the video came from when it is an entry of a playlist, channel or feed: the
    // listing's title, the entry's 1-based position and the listing's size (for folders
    // and numbered names). Empty and 0 otherwise.
    QString PlaylistTitle;
    int32_t PlaylistIndex = 0;
    int32_t PlaylistCount = 0;
    // Known from the listing only: formats and subtitles are still to be learned.
    bool DetailsPending = false;
    // What the listing said of this entry (Index 0 when the video came from no listing):
    // its words stand over the entry's own document whenever the details are learned,
    // also when they are learned again after the list was saved and opened.
    TPlaylistEntry Listing;
    // The engine's name of the site's extractor and the site's id of the video (the key
    // of the download history); empty when the engine gave none.
    QString ExtractorKey;
    QString VideoId;
    // Range and audio language chosen for this video.
    TMediaChoices Media;
    // The audio-only streams with their languages (for the audio choice).
    TAudioTrackList AudioTracks;
    // The document's fields a file-name template may use ("uploader", "upload_date", ...).
    QHash<QString, QString> Fields;

    TInterfaceFormatPtr SelectedFormat() const
    {
        if (SelectedFormatIndex >= 0 && SelectedFormatIndex < InterfaceFormats.size())
            return InterfaceFormats.at(SelectedFormatIndex);
        return {};
    }

    // Name kept as the rest of the program knows it.
    TSubtitleItem SelectedSubtite() const
    {
        if (SelectedSubtitleIndex >= 0 && SelectedSubtitleIndex < Subtitles.size())
            return Subtitles.at(SelectedSubtitleIndex);
        return {};
    }

    bool DoesSelectedFormatSupportSubtitles() const
    {
        const TInterfaceFormatPtr f = SelectedFormat();
        if (!f)
            return true;
        const TFormatPtr fmt = f->Format();
        return !fmt || fmt->FileType != ftAudio;
    }
};

// The name of a playlist entry's file without extension: its number, zero-padded to the
// playlist's size, before its title ("007 - Episode 7" of 120 entries). Title: the name
// the file would have otherwise (the video's title unless a name template made another).
inline QString PlaylistFileTitle(const TVideoInfo &Video, const QString &Title = QString())
{
    const int width = int(QString::number(std::max(Video.PlaylistCount, Video.PlaylistIndex)).size());
    return QStringLiteral("%1 - ").arg(Video.PlaylistIndex, width, 10, QLatin1Char('0'))
        + (Title.isEmpty() ? Video.Title : Title);
}

using TVideoInfoPtr = std::shared_ptr<TVideoInfo>;
using TVideoInfoList = QList<TVideoInfoPtr>;
