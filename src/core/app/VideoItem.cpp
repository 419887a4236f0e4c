/*
 * Runs one list row's download and turns what its process reports into changes of the row's view
 * and of the batch counters. CreateDownloader has to come first, directly or through
 * SetCommandLine: until then Download and Stop return at once and State reads idle. It ties the
 * process's callbacks to the OnDownload handlers, which test the view and the core for null before
 * using them. FProgressTotal carries the last reported total over to the handlers that end a run.
 */
#include "app/VideoItem.h"

#include "app/AppCore.h"
#include "app/Downloads.h"
#include "manager/Settings.h"
#include "process/DownloadProcess.h"

#include <QFile>

TVideoItem::TVideoItem(TVideoInfoPtr video, QObject *parent)
    : QObject(parent), FVideo(std::move(video))
{
    // The row takes copies, so choosing another format or subtitle here leaves the video's own
    // indexes as they are. A null video keeps the empty lists and index 0.
    if (FVideo) {
        InterfaceFormats = FVideo->InterfaceFormats;
        SelectedFormatIndex = FVideo->SelectedFormatIndex;
        Subtitles = FVideo->Subtitles;
        SelectedSubtitleIndex = FVideo->SelectedSubtitleIndex;
    }
}

TVideoItem::~TVideoItem()
{
    // The download process (and a child it may still run) goes first.
    FDownloadProcess.reset();
    if (!FInfoJsonPath.isEmpty())
        QFile::remove(FInfoJsonPath);
}

void TVideoItem::SetItemIndex(int index)
{
    FItemIndex = index;
    // The process got its index when it was built, so a later move in the list has to be passed
    // on.
    if (FDownloadProcess)
        FDownloadProcess->SetItemIndex(index);
}

void TVideoItem::CreateDownloader(TAppCore &core)
{
    // Set even when the process already exists, so a repeated call still renews the core pointer
    // but neither replaces the process nor hooks it up twice.
    FCore = &core;
    if (FDownloadProcess)
        return;
    int overwrite = 0;
    if (core.SettingsManager) {
        core.SettingsManager->Load();
        overwrite = core.SettingsManager->Settings().Overwrite;
    }
    FDownloadProcess = std::make_unique<TDownloadProcess>(FItemIndex, overwrite);
    TDownloadsController::ConnectProcess(core, *FDownloadProcess);
    // The callbacks hold a bare this, which works because the row owns the process and drops it
    // first in its destructor.
    FDownloadProcess->DownloadProgress = [this](const TProgressData &pd, const QString &msg) {
        OnDownloadProgress(pd, msg);
    };
    FDownloadProcess->DownloadDone = [this](bool success, const QString &msg) { OnDownloadDone(success, msg); };
    FDownloadProcess->DownloadState = [this](const QString &msg) { OnDownloadState(msg); };
    FDownloadProcess->DownloadUpdateUIState = [this](TVideoUIState state) { OnDownloadUpdateUIState(state); };
    FDownloadProcess->DownloadSkipped = [this] { OnDownloadSkipped(); };
}

TCommandLine *TVideoItem::CommandLine() const
{
    return FDownloadProcess ? &FDownloadProcess->CommandLine() : nullptr;
}

void TVideoItem::SetCommandLine(TAppCore &core, std::unique_ptr<TCommandLine> commandLine)
{
    CreateDownloader(core);
    FDownloadProcess->SetCommandLine(std::move(commandLine));
}

void TVideoItem::Download()
{
    if (!FDownloadProcess || !FCore)
        return;
    // The value given at creation is only the fallback; with a settings manager the option is read
    // afresh for each start.
    int overwrite = FDownloadProcess->Overwrite();
    if (FCore->SettingsManager) {
        FCore->SettingsManager->Load();
        overwrite = FCore->SettingsManager->Settings().Overwrite;
    }
    FDownloadProcess->SetBackendOutputFolder(FCore->BackendOutputFolder);
    // Shown before Start, so that a run ending inside that call has the last word on the row's
    // look.
    if (FView)
        FView->DownloadingState();
    FDownloadProcess->Start(overwrite);
}

void TVideoItem::Stop()
{
    if (!FDownloadProcess)
        return;
    FDownloadProcess->Stop();
    if (FView)
        FView->NormalState();
}

TDownloadState TVideoItem::State() const
{
    return FDownloadProcess ? FDownloadProcess->State() : tdsIdle;
}

qint64 TVideoItem::DownloadSpeed() const
{
    return FDownloadProcess ? FDownloadProcess->DownloadSpeed() : 0;
}

void TVideoItem::OnDownloadProgress(const TProgressData &progressData, const QString &stateMsg)
{
    // Kept even without a view, because the closing handlers need the total.
    FProgressTotal = progressData.Total;
    if (!FView)
        return;
    FView->UpdateProgress(progressData.Progress, progressData.Total);
    FView->UpdateState(stateMsg);
}

void TVideoItem::OnDownloadDone(bool success, const QString &errorMsg)
{
    if (success) {
        if (FView)
            FView->UpdateStateImg(siSuccess);
        if (FCore)
            TDownloadsController::IncBatchSuccessCount(*FCore);
        // A step whose length nobody knew still ends with a full bar.
        const int total = FProgressTotal > 0 ? FProgressTotal : 1000;
        // A total of 250 gives 250 of 250; an unknown one, 0, gives 1000 of 1000.
        if (FView)
            FView->UpdateProgress(total, total);
    } else {
        if (FView)
            FView->UpdateStateImg(siFailed);
        if (FCore)
            TDownloadsController::IncBatchErrorCount(*FCore);
        if (FView)
            FView->UpdateProgress(0, FProgressTotal);
    }
    // Despite its name, the text is shown after a success too.
    if (FView)
        FView->UpdateState(errorMsg);
}

void TVideoItem::OnDownloadState(const QString &stateMsg)
{
    if (FView)
        FView->UpdateState(stateMsg);
}

void TVideoItem::OnDownloadUpdateUIState(TVideoUIState uiState)
{
    if (!FView)
        return;
    switch (uiState) {
    case usNormal:
        FView->NormalState();
        break;
    case usDownloading:
        FView->DownloadingState();
        FView->UpdateStateImg(siDownloading);
        break;
    case usQueued:
        FView->QueuedState();
        FView->UpdateStateImg(siSuccess);
        break;
    }
}

void TVideoItem::OnDownloadSkipped()
{
    if (FView)
        FView->UpdateStateImg(siSuccess);
    if (FCore)
        TDownloadsController::IncBatchSkippedCount(*FCore);
    if (FView) {
        FView->UpdateState(QStringLiteral("Skipped"));
        FView->UpdateProgress(0, FProgressTotal);
    }
}
