// The download process's place among the others: a run started ahead of its turn and held
// at its gate, and the joining and converting steps that wait for a free place.
#include "core/download/DownloadProcess.h"
#include "core/download/EncodingCommandline.h"
#include "core/engine/EngineOptions.h"
#include "core/download/CommandLineGenerator.h"
#include "core/video/JsonParser.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/OutputFile.h"
#include "core/video/WebVttCut.h"
#include "core/video/VttToStr.h"
#include "core/video/WebVttReader.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <exception>
#include <utility>

namespace {

// yt-dlp's before-download hook (a shell command) that holds a run started ahead until a
// line comes on its input; at the end of the input without one, the run gives up. The
// file path the engine adds goes to a no-op, quoted by the engine.
const QString kPrestartGate = QStringLiteral("before_dl:read -r go || exit 1; : {}");

// Joining and converting run beside the transfers of other downloads, at most one per
// core; the chains beyond that wait in order.
struct TPostProcessingPlaces
{
    int Running = 0;
    QList<TDownloadProcess *> Waiting;
};

TPostProcessingPlaces &PostPlaces()
{
    static TPostProcessingPlaces places;
    return places;
}

int PostPlaceCount()
{
    return std::max(1, QThread::idealThreadCount());
}

} // namespace

bool TDownloadProcess::Prestart()
{
    if (FPrestart != prNone || FState == tdsDownloading || FProcess->IsActive() || FWaitingForPlace
        || FCommandLine->Count() == 0 || FCommandLine->TempNameBase().isEmpty())
        return false;
    const TCommandLineItem first = FCommandLine->Item(0);
    if (first.Backend != bkyoutubedl || first.LearnedInfoPath.isEmpty())
        return false;
    // Another run downloads the same streams: this one waits for its own turn.
    if (!ClaimPartFolder().isEmpty())
        return false;
    // The link is the last argument, after "--"; the hook goes before that.
    QStringList args = first.Args;
    const qsizetype link = args.size() - 2;
    if (link < 0 || args.at(link) != QLatin1String("--"))
        return false;
    args.insert(link, kPrestartGate);
    args.insert(link, QStringLiteral("--exec"));
    FCommandLine->SetCommandLineItemIndex(0);
    FRunFirstItem = 0;
    FRunArgs = args;
    FRunCmd = CommandText(FRunArgs);
    FRunFromLink = true;
    FHeldLines.clear();
    FPrestart = prWaiting;
    FProgramPath = BackendPath ? BackendPath(first.Backend) : QString();
    FProcess->SetProgram(FProgramPath);
    FProcess->SetArguments(FRunArgs);
    FProcess->SetCommandText(FRunCmd);
    FProcess->SetInputGate(true);
    FProcess->Run();
    return true;
}

void TDownloadProcess::DropPrestart()
{
    if (FPrestart == prNone)
        return;
    FPrestart = prNone;
    FHeldLines.clear();
    FProcess->Discard();
    FProcess->ConsoleOutput().clear();
    // It may have written the subtitle and what it learned; nothing reached the output folder.
    // A folder of its own keeps what an earlier start of the download fetched.
    EndWithoutResult(false);
    FCommandLine->SetCommandLineItemIndex(-1);
    FRunFirstItem = -1;
}

void TDownloadProcess::GoOnFromPrestart()
{
    const TPrestart was = FPrestart;
    FPrestart = prNone;
    FRunFirstItem = 0;
    FPreviousProgress = -1;
    if (DownloadState)
        DownloadState(CurrentItem().InfoStr);
    // What the run said while it waited is told now, in order, then its end if it came.
    const QStringList held = std::exchange(FHeldLines, QStringList());
    for (const QString &line : held)
        OnProcessRead(line, true);
    if (was == prEnded)
        OnProcessTerminate(FPrestartExit);
    else
        FProcess->OpenGate();
}

bool TDownloadProcess::OnlyPostProcessingFrom(int Index) const
{
    for (int i = Index; i < FCommandLine->Count(); ++i)
        if (FCommandLine->CommandLineItems().at(i).Backend != bkffmpeg)
            return false;
    return Index < FCommandLine->Count();
}

void TDownloadProcess::RunOrQueue(int Index)
{
    if (FPostProcessing && !FHoldsPostPlace) {
        TPostProcessingPlaces &places = PostPlaces();
        if (places.Running >= PostPlaceCount()) {
            FWaitingForPlace = true;
            places.Waiting.append(this);
            if (DownloadState)
                DownloadState(QStringLiteral("Waiting for a free processor core"));
            return;
        }
        ++places.Running;
        FHoldsPostPlace = true;
    }
    FCommandLine->SetCommandLineItemIndex(Index);
    const TCommandLineItem item = FCommandLine->Item(Index);
    if (DownloadState)
        DownloadState(item.InfoStr);
    RunCommandLineItem(item);
}

void TDownloadProcess::LeavePostProcessing()
{
    FPostProcessing = false;
    TPostProcessingPlaces &places = PostPlaces();
    if (FWaitingForPlace) {
        places.Waiting.removeAll(this);
        FWaitingForPlace = false;
    }
    if (!FHoldsPostPlace)
        return;
    FHoldsPostPlace = false;
    --places.Running;
    while (!places.Waiting.isEmpty() && places.Running < PostPlaceCount()) {
        TDownloadProcess *next = places.Waiting.takeFirst();
        next->FWaitingForPlace = false;
        next->FHoldsPostPlace = true;
        ++places.Running;
        // From the event loop: the chain that gave the place finishes its own end first.
        QTimer::singleShot(0, next, [next] {
            if (!next->FHoldsPostPlace || next->FProcess->IsActive() || next->FState != tdsDownloading)
                return;
            next->RunOrQueue(next->FCommandLine->CommandLineItemIndex() + 1);
        });
    }
}
