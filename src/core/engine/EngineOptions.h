#pragma once
#include "core/engine/EngineFacts.h"
#include "core/settings/Settings.h"

#include <QString>
#include <QStringList>

// Everything an engine run gets besides its own task: "--no-update" (an engine that knows
// it would otherwise warn about its age on every run), the site account, the proxy,
// cookies, the JavaScript runtime and the user's extra arguments. The settings say what
// the user chose; the engine facts (the core's, learned at run time) say what the engine
// takes and which runtime there is. Every engine command
// line (information, a chunk of links, the playlist listing, downloads, the version
// question) is built through here, so a run never misses one of them and an engine never
// gets an option it does not know.

// The kinds of engine run.
enum TEngineRun {
    erInformation, // one link's document
    erChunk,       // documents of several links in one run
    erListing,     // the entries of a playlist or channel
    erDownload,    // one download step
    erVersion,     // "--version": answered before any site is reached, so it gets none of them
};

// Appends the options to the argument list (each value one argument, all before the
// "--" or the batch file the caller adds) and returns them as they read in a command text
// for logs. The password part reads " -u USER -p \"PASSWORD\" " (mask it before logging);
// cookie values never appear, only the browser's name or the cookies file's path.
QString AppendEngineOptions(const TSettings &settings, const TEngineFacts &engine, TEngineRun run, QStringList &args);

// True when yt-dlp of this version takes "--no-update" (2022.06.22 and later, or unknown:
// the program keeps its engine current).
bool EngineKnowsNoUpdate(const QString &version);

// Why an engine run cannot start with these settings (a cookies file that cannot be
// read, cookies from a browser for an engine that cannot read them); empty when it can.
QString EngineOptionsProblem(const TSettings &settings);

// True when an engine of this version takes "--js-runtimes" (yt-dlp 2025.11.12 and later).
bool EngineKnowsJsRuntimes(const QString &version);
// Whether yt-dlp of this version knows --impersonate and --list-impersonate-targets
// (2024.03.10 and later); false when the version is not known.
bool EngineKnowsImpersonation(const QString &version);

// Numeric parts of a dotted version ("2025.11.12.232950" -> 2025, 11, 12, 232950; a
// leading "v" and anything after the numbers are ignored); empty when there are none.
QList<int> VersionParts(const QString &version);
// -1, 0 or 1 as a is older than, the same as or newer than b (missing parts count as 0).
int CompareVersions(const QString &a, const QString &b);

// Plain words for an engine error ("ERROR: ..." lines of its output) that means the site wants a sign-in or a bot check,
// naming the setting that helps; empty for any other error.
QString ExplainEngineError(const QString &engineText);

// The browsers cookies can be read from: the engine's names, in the order shown.
QStringList CookieBrowsers();

// The version a JavaScript runtime's "--version" line names ("deno 2.1.4 (stable, ...)" ->
// "2.1.4"); empty when the line names none.
QString JsRuntimeVersion(const QString &VersionLine);
// The oldest runtime the engine works with; an older system runtime is not used.
inline QString MinimumJsRuntimeVersion()
{
    return QStringLiteral("2.0.0");
}
