// The headless program's subscribe, subscriptions and unsubscribe: the followed playlists.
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

// Keeps the list of followed playlists: adds one with its choices and filter, prints them all, or
// removes one. The subscriptions live in the history store, so each command first requires the
// history. A new subscription goes through TSubscriptionCheck, while listing and removing work on
// TSubscriptionStore directly.
int TCliApp::RunSubscribe(const TCliOptions &options)
{
    if (!RequireHistory())
        return ExitFailed;
    const QString link = options.positional.first().trimmed();
    if (!IsValidLink(link)) {
        PrintErr(tr("error: ") + TVideoAdder::NotALinkMessage(link));
        return ExitFailed;
    }
    // The engine is needed here only for --from-now, which has to know today's entries to pass
    // them over; a plain subscription can be made without it.
    if (options.fromNow && !RequireEngine())
        return ExitFailed;
    TSubscription s;
    s.Link = link;
    s.Format = options.format;
    s.Subtitle = options.subtitle;
    s.Convert = options.convert;
    // Stored as an absolute path, because a later sync may start in another directory. An empty
    // value stays empty: QDir of an empty string is the current directory, which would then be
    // stored as if it had been chosen.
    s.Output = options.output.isEmpty() ? QString() : QDir(options.output).absolutePath();
    QString problem;
    // The filters are a flat list of name and value in turn, with an empty value for a switch.
    // ParseCliOptions has already tried the options that carry a value, so problem is not read
    // here.
    for (qsizetype k = 0; k + 1 < options.filters.size(); k += 2)
        s.Filter.SetOption(options.filters.at(k), options.filters.at(k + 1), problem);
    TSubscriptionCheck check(*FCore);
    const TSubscriptionCheck::TOutcome outcome = AwaitTask(check.Subscribe(s, options.fromNow));
    if (!outcome.Ok) {
        PrintAddFailure(outcome.ErrorMsg, link);
        // A stop by the user also arrives as a failed outcome, and gets its own exit code.
        return FInterrupted ? InterruptedExit() : ExitFailed;
    }
    PrintErr(tr("Subscribed to ") + link
             + (options.fromNow ? tr(" (from now on: today's entries are passed over)") : QString()));
    return ExitOk;
}

// Prints one line for each subscription: link, format, subtitle, conversion and output folder. A
// sixth column with the filter follows only where the filter differs from an empty one, so a
// reader must accept five or six columns.
int TCliApp::RunSubscriptions()
{
    if (!RequireHistory())
        return ExitFailed;
    QString out;
    for (const TSubscription &s : TSubscriptionStore(*FCore->History).List())
        out += Field(s.Link) + QLatin1Char('\t') + Field(s.Format) + QLatin1Char('\t') + Field(s.Subtitle)
               + QLatin1Char('\t') + Field(s.Convert) + QLatin1Char('\t') + Field(s.Output)
               + (s.Filter == TSubscriptionFilter() ? QString() : QLatin1Char('\t') + Field(s.Filter.Summary()))
               + QLatin1Char('\n');
    WriteRaw(FOut, out);
    return ExitOk;
}

int TCliApp::RunUnsubscribe(const TCliOptions &options)
{
    if (!RequireHistory())
        return ExitFailed;
    const QString link = options.positional.first();
    // Remove returns false when no subscription was removed, which is reported as an error and not
    // passed over.
    if (!TSubscriptionStore(*FCore->History).Remove(link)) {
        PrintErr(tr("error: not subscribed: ") + link);
        return ExitFailed;
    }
    PrintErr(tr("Unsubscribed from ") + link.trimmed());
    return ExitOk;
}
