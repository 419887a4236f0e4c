#pragma once
#include <QDate>
#include <QList>
#include <QString>

// One entry of a playlist, channel or feed as the engine's flat listing gives it. What
// the listing says of an entry (its title above all: a feed names its episodes, the
// media files behind them do not) stands over what the entry's own address tells.
struct TPlaylistEntry
{
    int Index = 0;           // 1-based position in the listing (the engine's playlist index)
    QString Link;            // the entry's own address, else its id
    QString Title;
    double Duration = 0;     // seconds; 0 when the listing gives none
    QString Thumbnail;       // picture address, when the listing has one
    QString Uploader;
    QString Episode;
    QString PlaylistTitle;   // the listing's own title ("Big feed")
    int PlaylistCount = 0;   // entries in the whole listing; 0 when not known
    QDate Uploaded;          // when the listing gives it (feeds); invalid when not known
    QString LiveStatus;      // the engine's "live_status", when the listing gives it
};

using TPlaylistEntryList = QList<TPlaylistEntry>;
