#pragma once
#include "core/update/EngineUpdate.h"
#include "core/util/Task.h"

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
// (a task: the window stays live). Learns yt-dlp's version and the runtime on the way.
// The check must outlive the task Run gives.
class TEngineCheck
{
public:
    explicit TEngineCheck(TAppCore &Core) : FCore(Core) {}

    TTask<QList<TEngineStatus>> Run();

    // False when something needed is missing or broken.
    static bool AllNeededWork(const QList<TEngineStatus> &Statuses);
    // The same as text, one block per program, with the headless program's fixes.
    static QString Report(const QList<TEngineStatus> &Statuses);
    // The browsers an engine can pass for, from its "--list-impersonate-targets" table
    // ("Chrome", "Firefox-135 (Macos-14)"); those marked "(unavailable)" are left out.
    static QStringList ImpersonationTargets(const QStringList &Lines);

    // "works", "works, with a warning" or "does not work".
    static QString StateText(TEngineStatus::TState State);

    // Longest wait for one program's answer.
    int TimeoutMs = 30000;

private:
    TTask<QString> AskVersion(QString Path, QString Option);
    TTask<TEngineStatus> CheckEngine();
    TTask<TEngineStatus> CheckJsRuntime();
    TTask<TEngineStatus> CheckFFmpegTool(QString Name, QString Path);
    TTask<TEngineStatus> CheckImpersonation(TEngineStatus Engine);

    TAppCore &FCore;
};
