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

int TCliApp::RunSync(const TCliOptions &options)
{
    if (options.installTimer || options.removeTimer) {
        QString message;
        QString error;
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
    if (!RequireHistory() || !RequireEngine())
        return ExitFailed;
    const QList<TSubscription> subscriptions = TSubscriptionStore(*FCore->History).List();
    if (subscriptions.isEmpty()) {
        PrintErr(tr("No subscriptions."));
        return ExitOk;
    }
    // One check at a time downloads: another waits until the first is over and then
    // finds its downloads in the history.
    ProcessLocks::TFileLock lock;
    const QString lockPath = TSubscriptionCheck::LockPath(FCore->AppDataFolder);
    if (!lock.TryLock(lockPath)) {
        if (!lock.HeldElsewhere()) {
            PrintErr(tr("error: unable to lock ") + lockPath);
            return ExitFailed;
        }
        PrintErr(tr("Another check of the subscriptions is running; waiting for it to end."));
        FCore->AbortCurrentProgress = false;
        AwaitTask(WhileRunning([&] { return !lock.TryLock(lockPath); }, 200, &FCore->AbortCurrentProgress));
        if (!lock.IsHeld())
            return FInterrupted ? InterruptedExit() : ExitFailed;
    }
    TKeepAwake awake;
    awake.SetActiveCount(1);
    AwaitTask(FCore->EngineProbeDone());
    const QString defaultOutput = FCore->SettingsManager->Settings().OutputFolderPath;
    const int parallel = options.parallel;
    int success = 0;
    int failed = 0;
    int skipped = 0;
    for (const TSubscription &s : subscriptions) {
        if (FInterrupted)
            break;
        PrintErr(tr("Checking ") + s.Link);
        TSubscriptionCheck check(*FCore);
        FCore->AbortCurrentProgress = false;
        TSubscriptionCheck::TOutcome listed = AwaitTask(check.List(s.Link));
        QString error = listed.ErrorMsg;
        if (!listed.Ok) {
            PrintAddFailure(error, s.Link);
            ++failed;
            continue;
        }
        const TSubscriptionCheck::TListing listing = std::move(listed.Listing);
        const TSubscriptionCheck::TListing fresh = check.NewEntries(s, listing);
        if (fresh.Links.isEmpty()) {
            PrintErr(tr("No new entries in ") + s.Link);
            continue;
        }
        PrintErr((fresh.Links.size() == 1 ? tr("1 new entry in %1") : tr("%n new entries in %1", nullptr, int(fresh.Links.size()))).arg(s.Link));
        // This subscription's folder for its downloads.
        const QString folder = TSubscriptionCheck::Folder(s, defaultOutput);
        error = FCore->OutputFolderProblem(folder);
        if (error.isEmpty() && !QDir().mkpath(folder))
            error = tr("Unable to create output folder ") + folder;
        if (!error.isEmpty()) {
            PrintErr(tr("error: ") + error);
            ++failed;
            continue;
        }
        // In the default output folder a subscription's files go to the playlist's own
        // sub-folder, numbered; a folder of its own takes them as they are named.
        const bool playlistFolder = TSubscriptionCheck::UsesPlaylistFolder(s);
        FCore->SettingsManager->SetOnLoaded([folder, parallel, playlistFolder](TSettings &settings) {
            settings.OutputFolderPath = folder;
            settings.PlaylistFolders = playlistFolder;
            if (parallel > 0)
                settings.ProcessCount = parallel;
        });
        FCore->SettingsManager->Load();
        int addFailures = 0;
        if (fresh.Entries.size() == fresh.Links.size()) {
            // The new entries only, learned from the playlist in the engine's stride, with
            // what the listing says of them (names, places).
            TPlaylistEntryList entries = fresh.Entries;
            for (TPlaylistEntry &entry : entries)
                if (entry.PlaylistTitle.trimmed().isEmpty())
                    entry.PlaylistTitle = s.Title;
            FOps->Adder->PickEntries = nullptr;
            addFailures = AwaitTask(FOps->Adder->AddPlaylistEntries(s.Link, entries));
        } else {
            addFailures = AwaitTask(FOps->Adder->AddVideoIds(fresh.Links, fresh.Titles));
        }
        failed += addFailures;
        TCliOptions choices;
        choices.format = s.Format;
        choices.subtitle = s.Subtitle;
        choices.convert = s.Convert;
        failed += ApplyChoices(choices);
        if (!FCore->Rows.IsEmpty() && !FInterrupted)
            DownloadRows(success, failed, skipped);
        for (int i = FCore->Rows.Count() - 1; i >= 0; --i)
            FOps->Downloads->DeleteVideoUIItem(i);
    }
    return Summary(success, failed, skipped);
}
