// The headless program's history: what was downloaded, forgetting, importing and exporting.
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

#include <atomic>
#include <thread>
#include "cli/CliText.h"

// Works on the download history: forgets a link, takes in or writes out an archive, or lists the
// entries as tab-separated lines. The actions are tried in that order and the first one asked for
// ends the run, except that an import may be followed by an export. Results of the listing go to
// FOut, while messages go through PrintErr, so a script can read the list alone. The store must
// exist and be undamaged before anything touches it.
int TCliApp::RunHistory(const TCliOptions &options)
{
    if (!RequireHistory())
        return ExitFailed;
    THistoryStore &history = *FCore->History;
    // A damaged file found at this start was put aside: said, and no listing of the fresh
    // one passes for the history.
    if (!history.Damage().isEmpty()) {
        PrintErr(tr("error: ") + history.Damage());
        return ExitFailed;
    }
    if (!options.forget.isEmpty()) {
        // Forget returns how many entries went; zero means the link was not found, which is an
        // error here.
        const int n = history.Forget(options.forget);
        if (n == 0) {
            PrintErr(tr("error: not in the history: ") + options.forget);
            return ExitFailed;
        }
        PrintErr(tr("Forgot %1 download(s) of %2").arg(n).arg(options.forget));
        return ExitOk;
    }
    if (!options.importArchive.isEmpty() || !options.exportArchive.isEmpty()) {
        QString error;
        if (!options.importArchive.isEmpty()) {
            // On a thread of its own, so that Ctrl+C is seen at once: the import stops
            // between two lines and what it took stays.
            FCore->AbortCurrentProgress = FInterrupted;
            // The worker's end is told through this flag alone; n, stopped and error are plain
            // variables and may be read only after the join.
            std::atomic<bool> done{false};
            int n = 0;
            bool stopped = false;
            const QString archive = options.importArchive;
            // The lambda holds the locals by reference, so no return may come between here and the
            // join.
            std::thread worker([&] {
                n = history.ImportArchive(archive, error, &FCore->AbortCurrentProgress, &stopped);
                done = true;
            });
            // Keeps the event loop's side waiting while the worker runs, until done turns true.
            AwaitTask(WhileRunning([&done] { return !done.load(); }, 20));
            worker.join();
            // A negative count marks a failed import; zero is a valid result, an archive that
            // brought nothing new in.
            if (n < 0) {
                PrintErr(tr("error: ") + error);
                return ExitFailed;
            }
            // Either sign of a stop counts, and n still tells how many entries were kept.
            if (stopped || FInterrupted) {
                PrintErr(tr("Stopped: imported %1 download(s) from %2 before the stop").arg(n).arg(archive));
                return InterruptedExit();
            }
            PrintErr(tr("Imported %1 download(s) from %2").arg(n).arg(options.importArchive));
        }
        // Runs after the import, so with both options the written archive comes from the history
        // as the import left it.
        if (!options.exportArchive.isEmpty()) {
            if (!history.ExportArchive(options.exportArchive, error)) {
                PrintErr(tr("error: ") + error);
                return ExitFailed;
            }
            PrintErr(tr("Wrote ") + options.exportArchive);
        }
        return ExitOk;
    }
    QString out;
    // Without a search word value(0) gives an empty string instead of failing on the empty list.
    const QList<THistoryEntry> entries = history.List(options.positional.value(0));
    // Looked at again because reading the list can be what brings the damage to light.
    if (!history.Damage().isEmpty()) {
        PrintErr(tr("error: ") + history.Damage());
        return ExitFailed;
    }
    for (const THistoryEntry &e : entries) {
        // An entry without a link is shown by its archive line, so the column is not left blank.
        const QString link = e.Link.isEmpty() ? e.ArchiveLine() : e.Link;
        out += e.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char('\t') + Field(e.Title)
               + QLatin1Char('\t') + Field(link) + QLatin1Char('\t') + Field(e.FilePath) + QLatin1Char('\n');
    }
    WriteRaw(FOut, out);
    return ExitOk;
}
