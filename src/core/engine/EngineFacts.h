#pragma once
#include <QString>

// What the program found out about its engines during this run: never read from or
// written to settings.ini. The core keeps one of these apart from the settings, so that
// reading the settings again (before every row and every download) cannot forget it, and
// every engine command line reads it from the same place.
struct TEngineFacts
{
    QString YtDlpVersion;  // as yt-dlp answered "--version"; empty when not known
    QString JsRuntimePath; // the JavaScript runtime (deno) engine runs get; empty: none

    bool operator==(const TEngineFacts &) const = default;
};
