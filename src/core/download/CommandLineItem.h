#pragma once
#include "core/engine/Backend.h"
#include "core/engine/CommandText.h"
#include "core/video/MediaKinds.h"
#include "core/video/Format.h"

#include "core/video/MediaChoices.h"
#include "core/video/SubtitleItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One step of a download chain: which program runs, with which arguments, and what
// happens to the subtitle the step downloaded.
struct TCommandLineItem
{
    TBackend Backend = bkyoutubedl;
    // The arguments, one per element, as the child process receives them. Outside values
    // (link, paths, credentials, proxy) are single elements; the link follows "--".
    QStringList Args;
    // The arguments as they are shown and logged (begins with a blank, no program name),
    // always made from the list itself.
    QString Cmd() const { return CommandText(Args); }
    QString FileToDeleteAfter;
    TTempOutputFormat TempOutputFormat = tofNone;
    QString InfoStr;
    QString TempSubtitleFilePath;
    QString SubtitleFilePath;
    // An engine step that reads the video's saved document: the path of that document,
    // and the same step learning the video from its link instead (used when the document
    // is gone or its stream addresses no longer answer). Empty for other steps.
    QString InfoJsonPath;
    QStringList LinkArgs;
    QString LinkCmd() const { return CommandText(LinkArgs); }
    // The step has no child of its own: the child of the step before it does this step's
    // work too. The caption moves to this step when the child's output holds StartMarker.
    bool SharedRun = false;
    QString StartMarker;
    // An engine step that learns the video from its link while it downloads: the file in
    // which the engine leaves what it learned (title, length). Empty for other steps.
    QString LearnedInfoPath;
    // An FFmpeg step of such a chain that writes the video's file: the argument (its output
    // file) before which the video's metadata goes once the run has learned the video.
    QString LearnedMetadataBefore;
    // A finishing touch (a cover picture): when it fails the download goes on, its result
    // FallbackResult when that is given, else what it was.
    bool Optional = false;
    QString FallbackResult;

    void Reset()
    {
        Backend = bkyoutubedl;
        Args.clear();
        FileToDeleteAfter.clear();
        TempOutputFormat = tofNone;
        InfoStr.clear();
        TempSubtitleFilePath.clear();
        SubtitleFilePath.clear();
        InfoJsonPath.clear();
        LinkArgs.clear();
        SharedRun = false;
        StartMarker.clear();
        LearnedInfoPath.clear();
        LearnedMetadataBefore.clear();
        Optional = false;
        FallbackResult.clear();
    }

    bool operator==(const TCommandLineItem &) const = default;
};

using TCommandLineItemList = QList<TCommandLineItem>;

// The inputs of one generation.
struct TCommandLineParameters
{
    QString Url;
    QString FormatCode;
    QString SubtitleCode;
    QString Title;
    // The video's own description of the chosen format. Used for the chain's shape when
    // the catalogue does not list FormatCode (formats matched from stream properties).
    TFormatPtr SourceFormat;
    // The engine's document saved when the video was added; empty when there is none.
    QString InfoJsonPath;
    // Not empty: the video was not asked about before; one engine run learns it from the
    // link and downloads what this selector picks, and the result is named after the
    // title learned then (Title is not used).
    QString FormatSelector;
    // The subtitle is wanted only when the video has it: none downloaded is no problem.
    bool SubtitleOptional = false;
    // The part of the video to fetch (whole by default).
    TTimeRange Range;
    // The audio language the download takes (empty: whatever the format brings) and the
    // video's audio streams to find it among.
    QString AudioLanguage;
    TAudioTrackList AudioTracks;
    // The chosen subtitle is the site's automatic captions.
    bool SubtitleAutomatic = false;
    // "is_live" or "is_upcoming" for a stream that runs now or is still to come; empty
    // for an ordinary video (also one whose stream has ended).
    QString LiveStatus;
    // The site keeps a live stream from its start, so the recording can begin there.
    bool LiveFromStart = false;
    // Further subtitle languages embedded after the chosen one (MP4, MKV, WebM results).
    QList<TSubtitleItem> MoreSubtitles;
    // The document's fields (title, uploader, upload_date, playlist_title, ...).
    QHash<QString, QString> Fields;
    // A folder inside the output folder for the result (a playlist's title); empty: none.
    // Like the title it is outside text, made one safe name.
    QString SubFolder;
};
