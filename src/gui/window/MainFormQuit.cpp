// The window's end: the downloads stopped and waited for, the list kept, the window closed.
#include "gui/window/MainForm.h"

#include <QFile>
#include <QTimer>

#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/operations/AppOperations.h"
#include "core/project/ListStore.h"
#include "core/settings/SettingsManager.h"

int TMainForm::RunningDownloads() const
{
    int running = 0;
    for (const TVideoItemPtr &item : FCore->Rows)
        if (item->State() == tdsDownloading)
            ++running;
    return running;
}

bool TMainForm::ShutDown()
{
    if (FShutDown)
        return true;
    if (!FClosing) {
        FClosing = true;
        ActiveDownloadsUITimer->stop();
        UpdateProgramCheckDelayTimer->stop();
        UpdateBackendCheckDelayTimer->stop();
        DragAndDropDelayTimer->stop();
        // Rows that were downloading come back paused, to go on where they stopped.
        FPausedAtQuit.clear();
        for (const TVideoItemPtr &item : FCore->Rows)
            if (item->State() == tdsDownloading)
                FPausedAtQuit.append(item);
        if (FCore->IsBatchDownloadMode)
            FOps->Downloads->StopAll();
        for (const TVideoItemPtr &item : FCore->Rows)
            item->Stop();
        // Each stopped engine tree is waited for, so nothing outlives the program and every
        // download has removed its pieces before the folder is emptied; then what changed in
        // the last moment is written by the kept list's thread. The window's own loop runs
        // meanwhile and the window closes itself at the end.
        FShutDownClock.start();
        if (!FinishShutDown()) {
            auto *poll = new QTimer(this);
            poll->setInterval(20);
            connect(poll, &QTimer::timeout, this, [this, poll] {
                if (!FinishShutDown())
                    return;
                poll->stop();
                poll->deleteLater();
                close();
            });
            poll->start();
        }
    }
    return FShutDown;
}

bool TMainForm::FinishShutDown()
{
    if (FShutDown)
        return true;
    if (RunningDownloads() > 0 && FShutDownClock.elapsed() < QuitWaitMs)
        return false;
    if (!FListFlushed) {
        FListFlushed = true;
        for (const TVideoItemPtr &item : std::as_const(FPausedAtQuit))
            if (FCore->Rows.Contains(item.get()))
                item->MarkPaused();
        FPausedAtQuit.clear();
        if (FKeptList && FCore->SettingsManager && FCore->SettingsManager->Settings().RestoreSession) {
            FKeptList->Flush();
        } else {
            if (FKeptList)
                FKeptList->Discard();
            if (!SessionFile().isEmpty())
                QFile::remove(SessionFile());
        }
    }
    // A store that cannot write (a disk gone) does not hold the program forever.
    if (FKeptList && !FKeptList->IsWritten() && FCore->SettingsManager
        && FCore->SettingsManager->Settings().RestoreSession && FShutDownClock.elapsed() < 2 * QuitWaitMs)
        return false;
    FShutDown = true;
    FCore->ClearTempFolder();
    return true;
}
