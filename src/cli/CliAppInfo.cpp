// The headless program's info and formats: what the program knows of a video and of its formats.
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

// Prints what is known of one video as JSON, and the formats and conversions on offer as
// tab-separated lines. The first needs the engine, because the link is added as a row and learned
// before its details can be written; the second reads the loaded catalogues alone and works
// without it.
int TCliApp::RunInfo(const TCliOptions &options)
{
    if (!RequireEngine())
        return ExitFailed;
    const int before = FCore->Rows.Count();
    // A link can add no row without being counted as a failure, so the row count is compared too.
    // Past this test there is a new last row to print.
    if (AddLinks(options.positional) > 0 || FCore->Rows.Count() == before)
        return FInterrupted ? InterruptedExit() : ExitFailed;
    PrintOut(QString::fromUtf8(TEximWorker::VideoInfoJson(*FCore->Rows.Last()->Video())));
    return ExitOk;
}

// Prints two tables: first index, text and the comma-joined format codes of each interface format,
// then Id and title of each conversion.
int TCliApp::RunFormats()
{
    for (const TInterfaceFormatPtr &f : FCore->FormatDataAccess->InterfaceFormats()) {
        QStringList codes;
        for (const TFormatPtr &fmt : *f->AvailableFormats())
            codes.append(fmt->FormatCode);
        PrintOut(QString::number(f->Index()) + QLatin1Char('\t') + f->Text() + QLatin1Char('\t')
                 + codes.join(QLatin1Char(',')));
    }
    // The empty line parts the two tables, so a reader can tell where the conversions begin.
    PrintOut(QString());
    for (const TEncodingTemplate &t : FCore->EncodingTemplateDataAccess->Templates())
        PrintOut(QString::number(t.Id) + QLatin1Char('\t') + t.Title);
    return ExitOk;
}
