#pragma once
#include "types/InterfaceFormat.h"
#include "types/MediaChoices.h"
#include "types/SubtitleItem.h"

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
    TSubtitleList Subtitles;
    int32_t SelectedSubtitleIndex = 0;
    int64_t Duration = 0;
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

using TVideoInfoPtr = std::shared_ptr<TVideoInfo>;
using TVideoInfoList = QList<TVideoInfoPtr>;
