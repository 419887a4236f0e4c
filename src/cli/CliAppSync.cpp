// The headless program's sync: the new entries of every subscription downloaded, and the daily timer.
#include "cli/CliApp.h"
#include "cli/TaskWait.h"
#include "core/operations/RowChoices.h"
#include "core/video/AudioLanguages.h"
#include "core/video/TimeRange.h"
#include "core/app/AppCore.h"
#include "core/operations/AppOperations.h"
#include "core/batch/DownloadsController.h"
#include "core/update/EngineCheck.h"
#include "core/update/EngineUpdate.h"
#include "core/app/KeepAwake.h"
#include "core/batch/DownloadHistory.h"
#include "core/collections/SubscriptionCheck.h"
#include "core/operations/SubscriptionSync.h"
#include "core/collections/SyncTimer.h"
#include "core/history/HistoryStore.h"
#include "core/collections/SubscriptionStore.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/project/EximWorker.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"
#include "core/util/ItemRanges.h"
#include "core/engine/FailureReason.h"
#include "core/video/JsonReduce.h"
#include "platform/FileLock.h"
#include "core/video/VideoInfoBatchExtractProcess.h"
#include "core/util/Methods.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <unistd.h>
#include "cli/CliText.h"

// Downloads the new entries of every subscription, or installs or removes the timer and ends
// there. For a sync the limits of the command line are laid over the settings first, then
// TSubscriptionSync runs through the list and reports back through its callbacks, and its counts
// become the summary and the exit code. The hook on the settings has to be set before they are
// loaded.
int TCliApp::RunSync(const TCliOptions &options)
{
    if (options.installTimer || options.removeTimer) {
        QString message;
        QString error;
        // The timer is given the path of the running program; moving the program afterwards leaves
        // the timer with the old path.
        const bool ok = options.installTimer
                            ? SyncTimer::Install(QCoreApplication::applicationFilePath(), message, error)
                            : SyncTimer::Remove(message, error);
        if (!ok) {
            PrintErr(tr("error: ") + error);
            return ExitFailed;
        }
        PrintOut(message);
        return ExitOk;
    }
    // The history is asked for first, and the engine is not looked at when it is missing. The
    // timer options above need neither.
    if (!RequireHistory() || !RequireEngine())
        return ExitFailed;
    const QList<TSubscription> subscriptions = TSubscriptionStore(*FCore->History).List();
    if (subscriptions.isEmpty()) {
        // Nothing to sync is a success, so a daily run without subscriptions does not count as
        // failed.
        PrintErr(tr("No subscriptions."));
        return ExitOk;
    }
    // A local, so it lasts until this method returns and covers the whole sync.
    TKeepAwake awake;
    awake.SetActiveCount(1);
    const int parallel = options.parallel;
    // How gently this run treats the sites holds for every subscription's runs.
    const int retries = options.retries;
    const QString pacing = options.pacing;
    // With none of the options given no hook is set and the settings hold as they are. The lambda
    // copies its values, so it does not depend on this method's locals.
    if (parallel > 0 || retries >= 0 || !pacing.isEmpty())
        FCore->SettingsManager->SetOnLoaded([parallel, retries, pacing](TSettings &settings) {
            if (parallel > 0)
                settings.ProcessCount = parallel;
            // Zero is a real choice here, no retries at all, so the test differs from the one for
            // parallel, where zero means not given.
            if (retries >= 0)
                settings.AutoRetries = retries;
            if (!pacing.isEmpty())
                settings.SitePacing += tr("; all:") + pacing;
        });
    FCore->SettingsManager->Load();
    FCore->AbortCurrentProgress = false;
    TSubscriptionSync sync(*FCore, *FOps);
    sync.Parallel = parallel;
    // These callbacks hold this program object; sync is a local and ends before it.
    sync.Say = [this](const QString &line) { PrintErr(line); };
    sync.Problem = [this](const QString &line) { PrintErr(tr("error: ") + line); };
    sync.ListingFailed = [this](const QString &link, const QString &error) { PrintAddFailure(error, link); };
    const TSyncCounts counts = AwaitTask(sync.Run(subscriptions));
    // Progress still held back is written out before the summary, so the summary comes last.
    FProgress->Flush();
    return Summary(counts.Success, counts.Failed, counts.Skipped);
}
