#pragma once
#include "core/engine/WarmEngine.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class TWarmRun;

// The program's warm engine servers: which engine can run warm, the server for it (started
// on the first run, or ahead with Prepare), and its replacement when the engine file, its
// interpreter or the environment changed, or after MaxRuns runs or MaxAgeMs. A run the
// servers cannot take is started plainly by its runner; why is said once in the log.
//
// One registry is current for the program (MakeCurrent); runners ask it, on its own thread
// only. Without a current registry every run starts plainly.
class TWarmEngines : public QObject
{
    Q_OBJECT
public:
    explicit TWarmEngines(const QString &ServerScript, QObject *Parent = nullptr);
    // Ends every server and, with them, their children.
    ~TWarmEngines() override;

    static TWarmEngines *Current();
    void MakeCurrent();

    // Hands the run of Program to a warm server. False: start it plainly (the run is
    // untouched).
    bool Take(const QString &Program, TWarmRun *Run);
    // Starts the server for Program now, so that its first run finds it warm.
    void Prepare(const QString &Program);
    // Ends the servers; the next run starts a new one. For a change the file checks cannot
    // see (settings the engine reads at its import).
    void Restart();

    // Whether runs of Program go warm, in plain words: "runs warm: Python 3.11.2, zip",
    // "starts warm at its first run", or why it does not.
    QString Describe(const QString &Program);
    // True when runs of Program can go warm (the server may still have to start).
    bool CanRunWarm(const QString &Program, QString *Why = nullptr);

    // Says once in the log that runs of Program start plainly, and why.
    void TellPlainOnce(const QString &Program, const QString &Why);

    // Process id of the ready server that runs of Program go to now; 0 when none.
    qint64 ServerPid(const QString &Program);

    // The server program shipped in the program's Tools folder.
    static QString ServerScriptIn(const QString &ToolsFolder);

    bool Enabled = true;
    int MaxRuns = 500;
    qint64 MaxAgeMs = 30 * 60 * 1000;

private:
    struct TInspection
    {
        bool Warm = false;
        QString Why;
        TWarmEngineKey Key;
    };
    TInspection Inspect(const QString &Program);
    // The server for Key, started when there is none; null when it cannot start.
    TWarmEngine *ServerFor(const TWarmEngineKey &Key, bool &Fresh);
    void Drop(TWarmEngine *Engine);

    QString FScript;
    std::vector<std::unique_ptr<TWarmEngine>> FEngines;
    QSet<QString> FTold;
    // Engines that did not load in a server, by engine and stamp, with the reason.
    QHash<QByteArray, QString> FFailed;
    // What a file's first bytes said, by its identity, so a run reads nothing again.
    QHash<QByteArray, TInspection> FKnown;
};
