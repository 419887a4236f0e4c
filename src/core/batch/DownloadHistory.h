#pragma once
#include <QDateTime>
#include <QString>

class TAppCore;
class TVideoItem;

// What the rows and the downloads learn from and tell the download history.
namespace DownloadHistory {

// The row text of a video downloaded earlier ("Downloaded before 2026-12-15").
QString BeforeText(const QDateTime &Time);
// Looks the row's video up in the history and, when found, remembers the date on the row
// and shows it.
void MarkRow(TAppCore &Core, TVideoItem &Item);
// Records the row's finished download (its file, format and size).
void RecordDownload(TAppCore &Core, TVideoItem &Item);

} // namespace DownloadHistory
