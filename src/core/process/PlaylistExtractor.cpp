#include "process/PlaylistExtractor.h"
#include "commandline/EngineOptions.h"

#include "utils/Logger.h"

TPlaylistExtractProcess::TPlaylistExtractProcess(const QString &VideoLink, const QString &BackendPath,
                                                 const TSettings &Settings, QObject *Parent)
    : TBaseProcess(Parent), FVideoLink(VideoLink), FBackendPath(BackendPath), FSettings(Settings)
{
    FProcess->SetProgram(BackendPath);
    FProcess->OnRead = [this](const QString &Text, bool StartsNewLine) { OnProcessRead(Text, StartsNewLine); };
    FProcess->OnTerminate = [this](quint32 ExitCode) { OnProcessTerminate(ExitCode); };
    FIsRunning = false;
    FStoppedByUser = false;
}

TPlaylistExtractProcess::~TPlaylistExtractProcess()
{
    FFreed = true;
}

int TPlaylistExtractProcess::IdCount() const
{
    return static_cast<int>(FProcess->ConsoleOutput().size());
}

void TPlaylistExtractProcess::BuildArguments(const QString &Link, const TSettings &Settings, QStringList &Arguments,
                                             QString &Cmd)
{
    Arguments = QStringList{QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("--skip-download")};
    const QString cred = AppendEngineOptions(Settings, Arguments);
    // The link is never read as an option, whatever it starts with.
    Arguments << QStringLiteral("--get-id") << QStringLiteral("--") << Link;
    Cmd = QStringLiteral(" -i -s --skip-download ") + cred + QStringLiteral(" --get-id \"") + Link + QLatin1Char('"');
}

void TPlaylistExtractProcess::Start()
{
    BuildArguments(FVideoLink, FSettings, FArguments, FCmd);
    FStoppedByUser = false;
    FIsRunning = true;
    FLastReadAdded = false;
    Log(QStringLiteral("TPlaylistExtractProcess.Start ") + MaskPassword(FCmd, FSettings.Password.trimmed()),
        QStringLiteral("Info"));
    FProcess->SetProgram(FBackendPath);
    FProcess->SetArguments(FArguments);
    FProcess->SetCommandText(FCmd);
    FProcess->Run();
}

void TPlaylistExtractProcess::OnProcessRead(const QString &Text, bool StartsNewLine)
{
    const QString id = Text.trimmed();
    if (!StartsNewLine && FLastReadAdded && !FIds.isEmpty()) {
        // The rest of a line whose beginning came in the previous piece.
        if (id.isEmpty()) {
            FIds.removeLast();
            FLastReadAdded = false;
        } else {
            FIds.last() = id;
        }
        return;
    }
    FLastReadAdded = !id.isEmpty();
    if (FLastReadAdded)
        FIds.append(id);
}

void TPlaylistExtractProcess::OnProcessTerminate(quint32 ExitCode)
{
    if (FFreed)
        return;
    if (!FStoppedByUser) {
        const QStringList &lines = FProcess->ConsoleOutput();
        if (ExitCode != 0) {
            for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
                if (!it->trimmed().isEmpty()) {
                    FErrorMsg = *it;
                    break;
                }
            }
        } else {
            FErrorMsg.clear();
        }
    }
    FIsRunning = false;
}
