#pragma once
#include "core/update/EngineUpdate.h"

#include <QList>
#include <QString>

class TAppCore;

// The state of one program the downloads depend on.
struct TEngineStatus
{
    enum TState { esWorks, esWarning, esBroken };
    enum TFix { fxUpdate, fxInstall, fxRollBack };

    QString Name;       // "yt-dlp", "JavaScript runtime", "FFmpeg", "ffprobe"
    QString Path;       // empty when not found
    QString Version;    // as the program answered; empty when it did not
    QString Detail;     // channel, whose copy, ...
    TState State = esBroken;
    // A download cannot work without it (the engine check of the headless program fails).
    bool Needed = true;
    // What is wrong and how to fix it, in plain words; empty when it works.
    QString Problem;
    // What the engine check window offers to fix, in button order.
    QList<TFix> Fixes;
    // The engine the fixes act on.
    TManagedEngine Engine = TManagedEngine::YTDlp;
};

// Looks at the download engine in use, the JavaScript runtime, FFmpeg and ffprobe: where
// they are, which version answers, and what is wrong. Asks each program for its version
// (waiting with the window live). Learns yt-dlp's version and the runtime on the way.
class TEngineCheck
{
public:
    explicit TEngineCheck(TAppCore &Core) : FCore(Core) {}

    QList<TEngineStatus> Run();

    // False when something needed is missing or broken.
    static bool AllNeededWork(const QList<TEngineStatus> &Statuses);
    // The same as text, one block per program, with the headless program's fixes.
    static QString Report(const QList<TEngineStatus> &Statuses);
    // "works", "works, with a warning" or "does not work".
    static QString StateText(TEngineStatus::TState State);

    // Longest wait for one program's answer.
    int TimeoutMs = 30000;

private:
    QString AskVersion(const QString &Path, const QString &Option);
    TEngineStatus CheckEngine();
    TEngineStatus CheckJsRuntime();
    TEngineStatus CheckFFmpegTool(const QString &Name, const QString &Path);

    TAppCore &FCore;
};
