// The headless program's download: links or playlists downloaded now.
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

// Turns the links and playlists of the command line into rows, applies the given choices to those
// rows and downloads them all. What fails to be added or applied is counted, not fatal: the sum
// goes to DownloadAllRows, which decides the exit code, so one bad link does not keep the others
// from being tried.
int TCliApp::RunDownload(const TCliOptions &options)
{
    if (!RequireEngine())
        return ExitFailed;
    // Only the learning way of adding is handed the subtitle choice at this point.
    int failures = CanLearnOnDownload(options) ? AddLinksToLearn(options.positional, options.subtitle)
                                               : AddLinks(options.positional);
    failures += AddPlaylists(options.playlists);
    // Choices are applied to rows, so this comes after both kinds of adding.
    failures += ApplyChoices(options);
    return DownloadAllRows(failures);
}
