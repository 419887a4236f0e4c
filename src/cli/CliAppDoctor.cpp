// The headless program's doctor and update-engines: what the downloads need, and bringing the engines up to date.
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

int TCliApp::RunDoctor()
{
    TEngineCheck check(*FCore);
    const QList<TEngineStatus> statuses = AwaitTask(check.Run());
    PrintOut(TEngineCheck::Report(statuses));
    // The history found damaged at this start is a problem of the installation too.
    if (FCore->History && !FCore->History->Damage().isEmpty()) {
        PrintOut(FCore->History->Damage());
        return ExitFailed;
    }
    return TEngineCheck::AllNeededWork(statuses) ? ExitOk : ExitFailed;
}

int TCliApp::RunUpdateEngines()
{
    // The engines, then the JavaScript runtime, from the sources and channel of the settings.
    TEngineUpdate update(*FCore);
    FCore->ParamProjectFilePath.clear();
    AwaitTask(update.CheckYoutubeDlUpdate(true));
    bool anyError = false;
    for (const TLogItem &item : FCore->Logs())
        anyError = anyError || item.LogType == ltError;
    return FInterrupted ? InterruptedExit() : (anyError ? ExitFailed : ExitOk);
}
