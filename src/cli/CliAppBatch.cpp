// The headless program's batch: the rows of a project or a link list downloaded.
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

// Fills the row list from the file, then lets ApplyChoices and DownloadAllRows work on those rows.
// Problems on the way are added up in one count, which ends in the exit status. The caller must
// have made sure that a positional argument is there, since first() needs a non-empty list.
int TCliApp::RunBatch(const TCliOptions &options)
{
    const QString file = options.positional.first();
    if (!QFileInfo(file).isFile()) {
        PrintErr(tr("error: no such file: ") + file);
        return ExitFailed;
    }
    int failures = 0;
    if (file.endsWith(QLatin1String(".mrq"), Qt::CaseInsensitive)) {
        const QString error = AwaitTask(FOps->Project->ImportProject(file));
        // A failed import counts as one problem and does not end the run: rows already in the list
        // are still downloaded.
        if (!error.isEmpty())
            ++failures;
    } else {
        QString error;
        const QStringList lines = TProjectController::ReadLinkList(file, error);
        if (!error.isEmpty()) {
            PrintErr(tr("error: ") + error);
            return ExitFailed;
        }
        QStringList links;
        // Blank lines are left out before the link check, which counts each line it refuses as a
        // failure.
        for (const QString &line : lines)
            if (!line.trimmed().isEmpty())
                links.append(line);
        failures += CanLearnOnDownload(options) ? AddLinksToLearn(links, options.subtitle) : AddLinks(links);
    }
    // Must run before the download, as it removes the rows that lack a choice. With one refused
    // link and one removed row, failures is 2, so the run gives ExitFailed even if every remaining
    // row succeeds.
    failures += ApplyChoices(options);
    return DownloadAllRows(failures);
}
