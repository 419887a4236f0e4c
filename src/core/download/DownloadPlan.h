#pragma once
#include "core/catalogue/EncodingTemplate.h"
#include "core/download/CommandLineItem.h"
#include "core/engine/EngineFacts.h"
#include "core/settings/Settings.h"
#include "core/video/InterfaceFormat.h"

#include <QString>

// Everything one download does, decided once when its row starts, from the row's choices
// and the settings of that moment. Every road to a download (a row's button, Download All,
// a row started ahead, a playlist's entry, a subscription's check, the headless program)
// makes one of these, and the one step builder (TCommandLineGenerator) turns it into the
// engine and FFmpeg steps; nothing a step does is decided anywhere else.
struct TDownloadPlan
{
    // What to fetch and how to name it: link, format (a catalogue code, or a selector when
    // one engine run learns the video as it downloads), audio language, subtitles with
    // their kinds, the part of the video, the file's title after the name template, the
    // playlist's folder and number, and the document's fields for the tags.
    TCommandLineParameters Media;
    // The settings of the moment: the engine's options (account, proxy, cookies, extra
    // arguments), what goes into the file (metadata, cover, chapters, sponsor segments),
    // the subtitle's form, the output folder and the overwrite policy.
    TSettings Settings;
    // What the program knows of its engine (its version, the JavaScript runtime).
    TEngineFacts Engine;
    // The conversion after the download ("Do not convert" for none).
    TEncodingTemplate Conversion;
    // The program's working folder, where the steps' files are made.
    QString TempFolder;
    // Not empty: the steps' files are made in a folder of this download's own below it,
    // named after what the download fetches, so that a download stopped or paused (in
    // this run or an earlier one) continues the engine's partial files.
    QString PartsFolder;
    // The folder of partial files this row's own download holds now (a run started ahead):
    // it is the row's, not another download's.
    QString OwnPartFolder;
    // The catalogue's interface formats in preference order (the chain's shape for a code).
    TInterfaceFormatList Catalogue;
};
