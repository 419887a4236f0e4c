// The batch controls of the main window: Download All / Stop All, the lock while a batch
// runs, and the tray that shows it.
#include "gui/window/MainForm.h"

#include <QMessageBox>
#include <QStatusBar>

#include "gui/window/MessageBoxes.h"
#include "gui/widgets/DesktopNotifier.h"
#include "gui/rows/VideoListModel.h"
#include "core/rows/VideoItem.h"
#include "core/video/VideoInfo.h"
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
    ClearBatchSummary();
    UpdateTray();
}

void TMainForm::UnlockUIAfterBatch()
{
    if (FStopQuestion)
        FStopQuestion->done(QMessageBox::No);
    DownloadAllBtn->show();
    StopAllBtn->hide();
    ClearListAction->setEnabled(true);
    UpdateEngineAction->setEnabled(!FCore->SettingsManager || TEngineUpdate::HasAnySource(FCore->SettingsManager->Settings()));
    UpdateRollBackAction();
    const TBatchModeLaunchManager &launcher = FOps->Downloads->BatchModeLaunchManager();
    // A batch that ended by itself is announced; Stop All was the user's own doing.
    if (launcher.IsFinished()) {
        QStringList parts{tr("%1 succeeded").arg(launcher.SuccessCount()),
                          tr("%1 failed").arg(launcher.ErrorCount())};
        if (launcher.SkippedCount() > 0)
            parts << tr("%1 skipped").arg(launcher.SkippedCount());
        if (launcher.StoppedCount() > 0)
            parts << tr("%1 stopped").arg(launcher.StoppedCount());
        Notify(tr("Downloads finished"), parts.join(QStringLiteral(", ")),
               !FCore->SettingsManager || FCore->SettingsManager->Settings().NotifyBatchEnd);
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

void TMainForm::Notify(const QString &title, const QString &text, bool allowed)
{
    FLastNotice = title + QStringLiteral(": ") + text;
    if (!allowed)
        return;
    if (TrayIcon && QSystemTrayIcon::supportsMessages()) {
        TrayIcon->show();
        TrayIcon->showMessage(title, text, windowIcon(), 10000);
        // The icon stays a while for the message, then goes unless a new batch runs.
        QTimer::singleShot(15000, this, [this] {
            if (TrayIcon && !FCore->IsBatchDownloadMode)
                TrayIcon->hide();
        });
    } else if (TDesktopNotifier::Available()) {
        // No tray, but the desktop's notification service.
        TDesktopNotifier::Notify(title, text);
    } else {
        // Without either the task bar entry asks for attention.
        QApplication::alert(this);
    }
}

void TMainForm::NotifySubscriptionEntries(const QString &name, int count)
{
    if (count <= 0)
        return;
    Notify(tr("New videos"),
           count == 1 ? tr("1 new video of %1").arg(name) : tr("%1 new videos of %2").arg(count).arg(name),
           !FCore->SettingsManager || FCore->SettingsManager->Settings().NotifySubscription);
}

void TMainForm::RowFailed(const TVideoItem *item)
{
    // Found in the core's list: a row may not have entered the view's model yet.
    const int row = FCore->Rows.IndexOf(item);
    if (row < 0)
        return;
    FFailedRows.append(FCore->Rows.At(row));
    if (FFailedRows.size() > 1)
        return;
    // Several failures close together make one notice; by then a row's words also tell
    // a stop by the user (no failure) from a failure.
    QTimer::singleShot(1500, this, [this] {
        QStringList titles;
        for (const std::weak_ptr<TVideoItem> &weak : std::exchange(FFailedRows, {})) {
            const TVideoItemPtr failed = weak.lock();
            const TVideoRowState *state = failed && FCore->Rows.IndexOf(failed.get()) >= 0 ? FRowModel->StateOf(failed.get()) : nullptr;
            if (state && state->StateImg == siFailed && state->StateText != QCoreApplication::translate("TDownloadProcess", "Stopped by user"))
                titles.append(failed->Video() ? failed->Video()->Title : QString());
        }
        if (titles.isEmpty())
            return;
        const QString title =
            titles.size() == 1 ? tr("Download failed") : tr("%1 downloads failed").arg(titles.size());
        QString text = titles.mid(0, 3).join(QStringLiteral(", "));
        if (titles.size() > 3)
            text += QStringLiteral(", ...");
        Notify(title, text, !FCore->SettingsManager || FCore->SettingsManager->Settings().NotifyFailure);
    });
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
    QMessageBox box(QMessageBox::Question, tr("Stop"), tr("Stop batch downloads?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // The question goes with the batch: a batch that ends meanwhile answers it (see
    // UnlockUIAfterBatch).
    FStopQuestion = &box;
    const int answer = box.exec();
    FStopQuestion = nullptr;
    if (answer == QMessageBox::Yes && FCore->IsBatchDownloadMode)
        FOps->Downloads->StopAll();
    ClearBatchSummary();
}

void TMainForm::ClearBatchSummary()
{
    if (statusBar()->currentMessage().startsWith(tr("Downloads finished: ")))
        statusBar()->clearMessage();
}
