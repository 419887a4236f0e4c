// The main window's start-up chain of update checks: the program's own, then the engines'.
#include "gui/window/MainForm.h"
#include "gui/history/HistoryForm.h"
#include "gui/subscriptions/SubscriptionsForm.h"
#include "core/app/KeepAwake.h"
#include "gui/dialogs/AboutForm.h"
#include "gui/dialogs/EngineCheckForm.h"
#include "gui/dialogs/BatchAddForm.h"
#include "gui/dialogs/EncodingSelectionForm.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "gui/widgets/Icons.h"
#include "gui/log/LogForm.h"
#include "gui/window/MessageBoxes.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/settings/SettingsForm.h"
#include "gui/log/FeedbackForm.h"
#include "gui/dialogs/UpdateForm.h"
#include "gui/widgets/Skin.h"
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoListView.h"
#include "gui/rows/VideoRowController.h"
#include "gui/rows/VideoRowDelegate.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/update/EngineUpdate.h"
#include "core/feedback/FeedbackController.h"
#include "core/update/ProgramUpdate.h"
#include "core/project/ProjectController.h"
#include "core/adding/VideoAdder.h"
#include "gui/dialogs/PlaylistPicker.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"
#include "core/engine/FailureReason.h"
#include "core/log/FileLogger.h"
#include "core/download/StatusText.h"
#include "core/util/Methods.h"
#include <QCoreApplication>
#include <QApplication>
#include <QEventLoop>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The end of the start-up chain opens a project; its message is shown by the import itself.
TTask<void> Awaited(TTask<QString> task)
{
    co_await task;
}

} // namespace


void TMainForm::UpdateProgramCheckTick()
{
    // Another operation (a restored list, an import) goes first.
    if (ProgressOrWaitBusy())
        return;
    ++FUpdateDelayCounter;
    if (FUpdateDelayCounter <= 4)
        return;
    UpdateProgramCheckDelayTimer->stop();
    StartProgramUpdateCheck();
}

void TMainForm::StartProgramUpdateCheck()
{
    const QString site = FCore->SettingsManager ? FCore->SettingsManager->Settings().Services.MakerSiteUrl : QString();
    FProgramUpdate = std::make_unique<TProgramUpdate>(*FCore, site);
    // The engine update runs inside the program update's check, which ends after it.
    FProgramUpdate->OnContinue = [this](bool abortEnabled) { return EngineUpdateChain(abortEnabled, false); };
    if (FWindows.Update)
        FProgramUpdate->OnNewVersion = [this](const TUpdateData &data) { FWindows.Update->ShowNewVersion(data); };
    StartJob(FProgramUpdate->CheckProgramUpdate(true));
}

TTask<void> TMainForm::EngineUpdateChain(bool abortEnabled, bool userAsked)
{
    FEngineUpdate = std::make_unique<TEngineUpdate>(*FCore);
    // Only the check at start-up respects "keep this version" and a roll back.
    FEngineUpdate->Automatic = !userAsked;
    FEngineUpdate->OnBringToFront = [this] {
        raise();
        activateWindow();
    };
    FEngineUpdate->OnOpenProjectFile = [this](QString path) {
        // The project of the command line is opened once, not at every later update.
        FCore->ParamProjectFilePath.clear();
        return Awaited(FOps->Project->ImportProject(path));
    };
    return FEngineUpdate->CheckYoutubeDlUpdate(abortEnabled);
}

void TMainForm::StartEngineUpdate(bool abortEnabled, bool userAsked)
{
    const qsizetype logBefore = FCore->Logs().size();
    TVoidJob *job = StartJob(EngineUpdateChain(abortEnabled, userAsked));
    if (!userAsked)
        return;
    connect(job, &TJob::Finished, this, [this, logBefore] {
        // Asked for from the menu: a failure is said in a message, not only in the log.
        QString lastError;
        for (qsizetype i = logBefore; i < FCore->Logs().size(); ++i)
            if (FCore->Logs().at(i).LogType == ltError)
                lastError = FCore->Logs().at(i).Msg;
        if (!lastError.isEmpty())
            TMessageBoxes::Error(this, QCoreApplication::translate("TMessageBoxes", "The download engine could not be updated: ")
                                           + FailureReason::PlainWords(lastError));
    });
}

void TMainForm::UpdateBackendCheckTick()
{
    if (ProgressOrWaitBusy())
        return;
    ++FUpdateDelayCounter;
    if (FUpdateDelayCounter <= 4)
        return;
    UpdateBackendCheckDelayTimer->stop();
    const bool asked = FEngineUpdateAsked;
    FEngineUpdateAsked = false;
    StartEngineUpdate(false, asked);
}

void TMainForm::UpdateRollBackAction()
{
    if (!RollBackEngineAction)
        return;
    const bool youtubeDl = FCore->SettingsManager && FCore->SettingsManager->Settings().UseYoutubeDl;
    const bool kept = TEngineUpdate::CanRollBack(*FCore, youtubeDl ? TManagedEngine::YoutubeDl : TManagedEngine::YTDlp);
    // Greyed with its reason, instead of asking first and then finding nothing to do.
    RollBackEngineAction->setEnabled(kept && !FCore->IsBatchDownloadMode);
    RollBackEngineAction->setToolTip(kept ? tr("Put the previous version of the engine back")
                                          : tr("No previous version of the engine is kept: there is nothing "
                                                           "to roll back"));
}
