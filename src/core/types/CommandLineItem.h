#pragma once
#include "types/Enums.h"
#include "types/Format.h"

#include <QList>
#include <QString>
#include <QStringList>

// One step of a download chain: which program runs, with which arguments, and what
// happens to the subtitle the step downloaded.
struct TCommandLineItem
{
    TBackend Backend = bkyoutubedl;
    // The argument text as it is shown and logged (begins with a blank, no program name).
    QString Cmd;
    // The same arguments, one per element, as the child process receives them. Outside
    // values (link, paths, credentials, proxy) are single elements; the link follows "--".
    QStringList Args;
    QString FileToDeleteAfter;
    TTempOutputFormat TempOutputFormat = tofNone;
    QString InfoStr;
    QString TempSubtitleFilePath;
    QString SubtitleFilePath;
    // An engine step that reads the video's saved document: the path of that document,
    // and the same step learning the video from its link instead (used when the document
    // is gone or its stream addresses no longer answer). Empty for other steps.
    QString InfoJsonPath;
    QString LinkCmd;
    QStringList LinkArgs;
    // The step has no child of its own: the child of the step before it does this step's
    // work too. The caption moves to this step when the child's output holds StartMarker.
    bool SharedRun = false;
    QString StartMarker;

    void Reset()
    {
        Backend = bkyoutubedl;
        Cmd.clear();
        Args.clear();
        FileToDeleteAfter.clear();
        TempOutputFormat = tofNone;
        InfoStr.clear();
        TempSubtitleFilePath.clear();
        SubtitleFilePath.clear();
        InfoJsonPath.clear();
        LinkCmd.clear();
        LinkArgs.clear();
        SharedRun = false;
        StartMarker.clear();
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
    // A folder inside the output folder for the result (a playlist's title); empty: none.
    // Like the title it is outside text, made one safe name.
    QString SubFolder;
};
