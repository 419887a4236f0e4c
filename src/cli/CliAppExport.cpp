// The headless program's export: links written into a project with their choices.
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

int TCliApp::RunExport(const TCliOptions &options)
{
    const QString file = options.positional.first();
    FFailedNames.clear();
    FOps->Adder->EntryFailed = [this](const QString &name) { FFailedNames.append(name); };
    const int firstRow = int(FCore->Rows.Count());
    int failures = AddLinks(options.positional.mid(1));
    // A feed or playlist given as a link is exported whole, as with --playlist.
    QStringList playlists = TakeListLinks(firstRow);
    if (!playlists.isEmpty())
        PrintErr(tr("%1 is a list; adding every entry").arg(playlists.join(QStringLiteral(", "))));
    playlists += options.playlists;
    failures += AddPlaylists(playlists);
    FOps->Adder->EntryFailed = nullptr;
    if (FInterrupted) {
        // A project of what happened to be learned when the user stopped is no export.
        PrintErr(tr("error: stopped before every video was added; nothing written"));
        return InterruptedExit();
    }
    failures += ApplyChoices(options);
    if (FInterrupted)
        return InterruptedExit();
    if (FCore->Rows.IsEmpty()) {
        PrintErr(tr("error: no video could be added; nothing written"));
        return ExitFailed;
    }
    // "Success" only for a project that holds everything asked for; otherwise the last
    // line says what it lacks.
    FQuietSuccess = failures > 0;
    const QString error = AwaitTask(FOps->Project->ExportProject(file));
    FQuietSuccess = false;
    if (FInterrupted) {
        // Stopped while writing: the project is whole or not there at all.
        if (!error.isEmpty())
            PrintErr(tr("error: stopped before the project was written; nothing written"));
        return InterruptedExit();
    }
    if (!error.isEmpty())
        return ExitFailed;
    if (failures == 0)
        return ExitOk;
    QStringList names;
    for (const QString &name : std::as_const(FFailedNames))
        if (!name.trimmed().isEmpty() && names.size() < 3)
            names.append(name.trimmed());
    QString what = names.isEmpty() ? tr("see above") : names.join(QStringLiteral("; "));
    if (!names.isEmpty() && failures > names.size())
        what += tr(" and %1 more").arg(failures - names.size());
    PrintErr(tr("error: %1 could not be added: %2; %3 holds the other %4.")
                 .arg(failures == 1 ? tr("1 video") : tr("%1 videos").arg(failures), what, file)
                 .arg(FCore->Rows.Count()));
    return ExitFailed;
}

QStringList TCliApp::TakeListLinks(int FirstRow)
{
    QStringList lists;
    for (int i = int(FCore->Rows.Count()) - 1; i >= FirstRow; --i) {
        const TVideoItem &item = *FCore->Rows.At(i);
        const TVideoInfoPtr video = item.Video();
        if (!video || item.InfoJsonPath().isEmpty())
            continue;
        QFile f(item.InfoJsonPath());
        if (!f.open(QIODevice::ReadOnly) || f.size() > TVideoInfoBatchExtractProcess::MaxDocumentSize)
            continue;
        const QJsonObject doc = QJsonDocument::fromJson(JsonReduce::ForParsing(f.readAll())).object();
        // The engine went from the link to an entry of a list of several: the link is the
        // list. A video's own link (also one that names its playlist beside it) is learned
        // as the video alone and carries no list.
        const QString link = video->Url.trimmed();
        const QString entry = doc.value(QLatin1String("original_url")).toString().trimmed();
        if (doc.value(QLatin1String("playlist_count")).toInt() > 1 && doc.value(QLatin1String("playlist_index")).toInt() > 0
            && !entry.isEmpty() && TVideoAdder::SameLinkKey(entry) != link) {
            lists.prepend(link);
            FOps->Downloads->DeleteVideoUIItem(i);
        }
    }
    return lists;
}
