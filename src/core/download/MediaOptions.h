#pragma once
#include "core/video/MediaChoices.h"
#include "core/settings/Settings.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What a download step's engine run does to the media besides fetching it: the part of
// the video, metadata and cover, chapters and sponsor segments. Only yt-dlp has these
// options; youtube-dl runs get none of them.
struct TMediaStep
{
    TTimeRange Range;
    // The step writes a file with a container extension, so the engine can rewrite it
    // with metadata (a stream named by its code cannot be).
    bool Metadata = false;
    // The step's file is the result (no mux after it) in a container that holds a cover.
    bool Cover = false;
    // The video came from a playlist: its title and position become album and track.
    bool PlaylistEntry = false;
    // The title the file should carry where it differs from the engine's (a feed's name
    // for its episode); empty: the engine's own.
    QString Title;
    // Folder for one file per chapter (outside text never names it); empty: no split.
    QString ChapterFolder;
};

// Appends the step's options to the argument list and returns them as command text. The
// site's words the engine writes as tags are cut to the lengths of util/TagText.h.
QString AppendMediaOptions(const TSettings &settings, const TMediaStep &step, QStringList &args);

// FFmpeg options that write the video's metadata into a file the program joins itself
// ("-metadata title=..." each one argument pair, each value cut to the lengths of
// util/TagText.h); empty when the setting is off.
QStringList MuxMetadataArgs(const TSettings &settings, const QString &title, const QHash<QString, QString> &fields);
// The same whatever the setting (a chain that learns its video asked for them already).
QStringList MetadataArgs(const QString &title, const QHash<QString, QString> &fields);

// Whether a file of this extension (".mp4") holds a cover picture the engine can embed.
bool HoldsCover(const QString &ext);
