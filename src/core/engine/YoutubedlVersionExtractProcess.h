#pragma once
#include "core/engine/BaseProcess.h"

#include <QString>

#include <functional>

// Asks an engine for its version ("--version"). Use: create, Start, poll IsRunning, read
// VersionStr (empty when the run failed; ErrorMsg then says why when the engine said so).
class TYoutubedlVersionExtractProcess : public TBaseProcess
{
    Q_OBJECT
public:
    explicit TYoutubedlVersionExtractProcess(const QString &BackendPath, QObject *Parent = nullptr);

    void Start();

    // The option that asks for the version; "--version" unless set (FFmpeg: "-version").
    void SetVersionOption(const QString &Option) { FVersionOption = Option; }

    // Most output a version answer may have, and the most of its line that is kept.
    static constexpr qint64 MaxAnswerBytes = 64 * 1024;
    static constexpr int MaxVersionChars = 200;
    // Raised once a run has been evaluated (not after Stop, not while the object is freed).
    std::function<void()> OnDone;

    bool IsRunning() const { return FIsRunning; }
    QString ErrorMsg() const { return FErrorMsg; }
    QString VersionStr() const { return FVersionStr; }

    // Handles the end of a run as the runner reports it; public so the evaluation can be
    // fed recorded output.
    void Evaluate(quint32 ExitCode, const QStringList &Output);

private:
    void OnProcessTerminate(quint32 ExitCode);

    bool FIsRunning = false;
    QString FErrorMsg;
    QString FVersionStr;
    QString FVersionOption = QStringLiteral("--version");
};
