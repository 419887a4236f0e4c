#include "core/engine/YoutubedlVersionExtractProcess.h"

#include "core/engine/EngineOptions.h"
#include "core/util/Methods.h"

TYoutubedlVersionExtractProcess::TYoutubedlVersionExtractProcess(const QString &BackendPath, QObject *Parent)
    : TBaseProcess(Parent)
{
    FProcess->SetProgram(BackendPath);
    // A version is one short line; a program that answers with more is cut off and
    // ended rather than kept in memory.
    FProcess->SetOutputLimit(MaxAnswerBytes);
    FProcess->OnRead = [](const QString &, bool) {};
    FProcess->OnTerminate = [this](quint32 ExitCode) { OnProcessTerminate(ExitCode); };
}

void TYoutubedlVersionExtractProcess::Start()
{
    FStoppedByUser = false;
    FIsRunning = true;
    FErrorMsg.clear();
    FVersionStr.clear();
    FProcess->ConsoleOutput().clear();
    // The version question gets nothing of the settings: the engine answers before it
    // would read any (and an option an old engine does not know would stop it).
    QStringList args;
    const QString common = AppendEngineOptions(TSettings(), TEngineFacts(), erVersion, args);
    args << FVersionOption;
    FProcess->SetArguments(args);
    FProcess->SetCommandText(common + QLatin1Char(' ') + FVersionOption);
    FProcess->Run();
}

void TYoutubedlVersionExtractProcess::OnProcessTerminate(quint32 ExitCode)
{
    if (FFreed)
        return;
    const bool evaluated = !FStoppedByUser;
    if (evaluated)
        Evaluate(ExitCode, FProcess->ConsoleOutput());
    FProcess->ConsoleOutput().clear();
    FIsRunning = false;
    if (evaluated && OnDone)
        OnDone();
}

void TYoutubedlVersionExtractProcess::Evaluate(quint32 ExitCode, const QStringList &Output)
{
    if (FProcess->OutputLimitExceeded()) {
        FErrorMsg = QStringLiteral("The answer to \"%1\" is longer than %2 bytes; it is no version.")
                        .arg(FVersionOption)
                        .arg(MaxAnswerBytes);
        return;
    }
    if (ExitCode != 0) {
        // The last line that says something (output ending in a line break leaves an empty one).
        for (qsizetype i = Output.size() - 1; i >= 0; --i) {
            if (!Output.at(i).trimmed().isEmpty()) {
                FErrorMsg = Output.at(i);
                break;
            }
        }
        if (FErrorMsg.isEmpty())
            FErrorMsg = QStringLiteral("The engine ended with exit code %1.").arg(ExitCode);
        return;
    }
    FErrorMsg.clear();
    for (const QString &line : Output) {
        const QString trimmed = TrimBlanks(line);
        if (!trimmed.isEmpty()) {
            FVersionStr = trimmed.left(MaxVersionChars);
            break;
        }
    }
}
