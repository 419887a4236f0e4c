#pragma once
#include "types/EncodingTemplates.h"
#include "types/Enums.h"
#include "types/VideoInfo.h"

#include <QByteArray>
#include <QObject>

// The screen side of one row: the window's row widget implements it; the headless
// program prints. Every call happens on the thread that owns the core.
class IVideoRowView
{
public:
    virtual ~IVideoRowView() = default;
    virtual void UpdateProgress(int progress, int total) = 0;
    virtual void UpdateState(const QString &msg) = 0;
    virtual void UpdateStateImg(TStateImg state) = 0;
    virtual void NormalState() = 0;
    virtual void DownloadingState() = 0;
    virtual void QueuedState() = 0;
    // The choices changed in the core (captions of the three choice buttons).
    virtual void ShowChoices() = 0;
};

// One row of the video list without its widgets: the video, the row's choices and
// (added by the download code) the row's download process.
class TVideoItem : public QObject
{
    Q_OBJECT
public:
    explicit TVideoItem(TVideoInfoPtr video, QObject *parent = nullptr)
        : QObject(parent), FVideo(std::move(video))
    {
        if (FVideo) {
            InterfaceFormats = FVideo->InterfaceFormats;
            SelectedFormatIndex = FVideo->SelectedFormatIndex;
            Subtitles = FVideo->Subtitles;
            SelectedSubtitleIndex = FVideo->SelectedSubtitleIndex;
        }
    }

    const TVideoInfoPtr &Video() const { return FVideo; }

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index) { FItemIndex = index; }

    IVideoRowView *View() const { return FView; }
    void SetView(IVideoRowView *view) { FView = view; }

    // The row's own lists; the interface-format objects belong to the video.
    TInterfaceFormatList InterfaceFormats;
    int SelectedFormatIndex = 0;
    TSubtitleList Subtitles;
    int SelectedSubtitleIndex = 0;
    TEncodingTemplateList EncodingTemplates;
    int SelectedEncodingIndex = 0;
    // A picture handed over with the video (project import); the row shows it instead of
    // the video's ImagePath. Empty for videos added from a link.
    QByteArray ImageData;

    TEncodingTemplate SelectedEncodingTemplate() const
    {
        if (SelectedEncodingIndex >= 0 && SelectedEncodingIndex < EncodingTemplates.size())
            return EncodingTemplates.at(SelectedEncodingIndex);
        return DoNotConvertTemplate();
    }

private:
    TVideoInfoPtr FVideo;
    int FItemIndex = 0;
    IVideoRowView *FView = nullptr;
};

using TVideoItemPtr = std::shared_ptr<TVideoItem>;
