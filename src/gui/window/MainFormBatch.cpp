// The batch controls of the main window: Download All / Stop All, the lock while a batch
// runs, and the tray that shows it.
#include "gui/window/MainForm.h"

#include "gui/window/MessageBoxes.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/update/EngineUpdate.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"

#include <QAction>
#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

void TMainForm::LockUIForBatch()
{
    // A batch leaves the window usable: links can be added (they join the batch), the
    // settings apply from the next download that starts. Only what would pull the list
    // or the engine from under running downloads waits for the batch's end.
    StopAllBtn->show();
    DownloadAllBtn->hide();
    ClearListAction->setEnabled(false);
    UpdateEngineAction->setEnabled(false);
    RollBackEngineAction->setEnabled(false);
    FLastNotice.clear();
    UpdateTray();
}

void TMainForm::UnlockUIAfterBatch()
{
    DownloadAllBtn->show();
    StopAllBtn->hide();
    ClearListAction->setEnabled(true);
    UpdateEngineAction->setEnabled(!FCore->SettingsManager || TEngineUpdate::HasAnySource(FCore->SettingsManager->Settings()));
    RollBackEngineAction->setEnabled(true);
    const TBatchModeLaunchManager &launcher = FOps->Downloads->BatchModeLaunchManager();
    // A batch that ended by itself is announced; Stop All was the user's own doing.
    if (launcher.IsFinished()) {
        QStringList parts{tr("%1 succeeded").arg(launcher.SuccessCount()),
                          tr("%1 failed").arg(launcher.ErrorCount())};
        if (launcher.SkippedCount() > 0)
            parts << tr("%1 skipped").arg(launcher.SkippedCount());
        if (launcher.StoppedCount() > 0)
            parts << tr("%1 stopped").arg(launcher.StoppedCount());
        Notify(tr("Downloads finished"), parts.join(QStringLiteral(", ")));
    }
    FTrayText.clear();
    if (TrayIcon) {
        TrayIcon->setToolTip(FCore->ProgramTitle());
        if (!launcher.IsFinished())
            TrayIcon->hide();
    }
}

void TMainForm::UpdateTray()
{
    if (!FCore->IsBatchDownloadMode || !FOps)
        return;
    const TBatchModeLaunchManager &launcher = FOps->Downloads->BatchModeLaunchManager();
    const int total = int(launcher.ItemsToLaunch().size());
    const int running = launcher.ActiveCount();
    const int waiting = launcher.WaitingCount();
    const int done = qMax(0, total - running - waiting);
    FTrayText = tr("Downloading: %1 of %2 done, %3 running").arg(done).arg(total).arg(running);
    if (TrayIcon) {
        TrayIcon->setToolTip(FCore->ProgramTitle() + QLatin1Char('\n') + FTrayText);
        TrayIcon->show();
    }
}

void TMainForm::Notify(const QString &title, const QString &text)
{
    FLastNotice = title + QStringLiteral(": ") + text;
    if (TrayIcon && QSystemTrayIcon::supportsMessages()) {
        TrayIcon->show();
        TrayIcon->showMessage(title, text, windowIcon(), 10000);
        // The icon stays a while for the message, then goes unless a new batch runs.
        QTimer::singleShot(15000, this, [this] {
            if (TrayIcon && !FCore->IsBatchDownloadMode)
                TrayIcon->hide();
        });
    } else {
        // Without a tray the task bar entry asks for attention.
        QApplication::alert(this);
    }
}

void TMainForm::DownloadAllBtnClick()
{
    StartJob(FOps->Downloads->DownloadAll());
}

void TMainForm::PauseAllBtnClick()
{
    FOps->Downloads->PauseAll();
}

void TMainForm::ResumeAllBtnClick()
{
    FOps->Downloads->ResumeAll();
}

void TMainForm::RetryFailedClick()
{
    FOps->Downloads->RetryFailed();
}

void TMainForm::StopAllBtnClick()
{
    if (TMessageBoxes::Confirm(this, tr("Stop batch downloads?"), tr("Stop")))
        FOps->Downloads->StopAll();
}
