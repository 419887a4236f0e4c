#include "core/adding/VideoAdder.h"
#include "core/batch/DownloadHistory.h"
#include "core/adding/PlaylistDetails.h"

#include "core/app/AppCore.h"
#include "core/adding/VideoAdderShared.h"
#include "core/app/RowTemplates.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/settings/SettingsManager.h"
#include "core/video/StreamFormats.h"

// A learned or imported video becomes a row: its defaults, its row, the row's templates.

void TVideoAdder::ChooseDefaults(TVideoInfo &Video) const
{
    Video.SelectedFormatIndex = 0;
    Video.SelectedSubtitleIndex = 0;
    const QString preferred = Settings().PreferedSubLang;
    for (int i = 0; i < Video.Subtitles.size(); ++i) {
        if (Video.Subtitles.at(i).Code == preferred) {
            Video.SelectedSubtitleIndex = i;
            break;
        }
    }
    if (!FCore.FormatDataAccess)
        return;
    Video.SelectedFormatIndex =
        StreamFormats::PreferredPosition(FCore.FormatDataAccess->InterfaceFormats(), Video.InterfaceFormats);
}

TVideoItem *TVideoAdder::CreateVideoRow(const TVideoInfoPtr &Video, const QByteArray &ImageData,
                                        const QString &InfoJsonPath, const TRowRestore &Restore)
{
    // The row follows the settings file as it is now (ShowImage among others).
    if (FCore.SettingsManager)
        FCore.SettingsManager->Load();

    auto item = std::make_shared<TVideoItem>(Video);
    const int index = static_cast<int>(FCore.Rows.Count());
    // The download process (and what it needs of the program) comes when the row is
    // first prepared for a download.
    if (Video) {
        item->SelectedFormatIndex =
            Video->SelectedFormatIndex >= 0 && Video->SelectedFormatIndex < item->InterfaceFormats.size()
            ? Video->SelectedFormatIndex
            : 0;
        item->SelectedSubtitleIndex =
            Video->SelectedSubtitleIndex >= 0 && Video->SelectedSubtitleIndex < item->Subtitles.size()
            ? Video->SelectedSubtitleIndex
            : 0;
    }
    if (Video && !Video->SubtitleNote.isEmpty())
        FCore.AddToLog(Video->Title + QStringLiteral(": ") + Video->SubtitleNote, ltWarning);
    item->ImageData = ImageData;
    item->SetInfoJsonPath(InfoJsonPath);
    item->PendingEncodingId = Restore.EncodingId;
    FCore.Rows.Append(item);

    if (UpdateItemTemplates)
        UpdateItemTemplates(index);
    else
        FillRowEncodingTemplates(FCore, index);
    item->PendingEncodingId.reset();
    if (Restore.Done)
        item->MarkDone();
    else
        DownloadHistory::MarkRow(FCore, *item);
    if (RowAdded)
        RowAdded(index);
    return item.get();
}

void TVideoAdder::AddImportedVideo(const TEximData &Record)
{
    const TVideoInfoPtr &video = Record.VideoInfo();
    TVideoItem *item =
        CreateVideoRow(video, Record.ImageData(), QString(), TRowRestore{Record.SelectedEncodingId, Record.Done});
    if (item && !Record.Done) {
        if (Record.Paused)
            item->MarkPaused();
        else if (!Record.FailedText.isEmpty())
            item->MarkFailed(Record.FailedText, Record.FailedDetail);
    }
    // A row saved before its details came learns them now, by its own address: the
    // playlist may have changed since, and its entries' places with it.
    if (video && video->DetailsPending) {
        TPlaylistEntry entry = video->Listing;
        entry.Link = video->Url;
        Details().Add(QString(), {{video, entry}});
    }
}
