/*
 * Links rows with the download history: one way marks a row whose video was downloaded earlier,
 * the other records a finished download. Both leave the date in the row's DownloadedBefore, which
 * batch preparation reads to pass such rows over. Without a history or a video, neither does
 * anything.
 */
#include "core/batch/DownloadHistory.h"

#include "core/app/AppCore.h"
#include "core/rows/VideoItem.h"
#include "core/history/HistoryStore.h"
#include "core/download/DownloadProcess.h"
#include "core/download/CommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace DownloadHistory {

QString BeforeText(const QDateTime &Time)
{
    // Entries are stamped in UTC but shown in local time: 23:30 UTC reads as the next day at
    // UTC+2.
    return QCoreApplication::translate("TDownloadHistory", "Downloaded before ") + Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

void MarkRow(TAppCore &Core, TVideoItem &Item)
{
    const TVideoInfoPtr &video = Item.Video();
    if (!Core.History || !video)
        return;
    const auto entry = Core.History->Find(video->ExtractorKey, video->VideoId, video->Url);
    if (!entry)
        return;
    Item.DownloadedBefore = entry->Time;
    if (Item.View())
        Item.View()->UpdateState(BeforeText(entry->Time));
}

void RecordDownload(TAppCore &Core, TVideoItem &Item)
{
    const TVideoInfoPtr &video = Item.Video();
    if (!Core.History || !video)
        return;
    THistoryEntry entry;
    entry.Extractor = video->ExtractorKey;
    entry.VideoId = video->VideoId;
    entry.Title = video->Title;
    entry.Link = video->Url.trimmed();
    if (const TCommandLine *chain = Item.CommandLine())
        entry.FilePath = chain->FinalOutputFilePath();
    // An index outside the list leaves the format text empty; the download is still recorded.
    if (Item.SelectedFormatIndex >= 0 && Item.SelectedFormatIndex < Item.InterfaceFormats.size())
        entry.Format = Item.InterfaceFormats.at(Item.SelectedFormatIndex)->Text();
    entry.Size = entry.FilePath.isEmpty() ? 0 : QFileInfo(entry.FilePath).size();
    entry.Time = QDateTime::currentDateTimeUtc();
    QString error;
    QString note;
    // The row gets its date only once the entry is stored; a failure is just logged.
    if (Core.History->Record(entry, error, &note)) {
        Item.DownloadedBefore = entry.Time;
        if (!note.isEmpty())
            Core.AddToLog(note, ltWarning);
    } else
        Core.AddToLog(QCoreApplication::translate("TDownloadHistory", "The download could not be added to the history: ") + error, ltWarning);
}

} // namespace DownloadHistory
