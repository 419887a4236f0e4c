// How a chain goes on past a failed step: an optional one is skipped, otherwise the chain fails.
#include "core/download/DownloadProcess.h"
#include "core/download/EncodingCommandline.h"
#include "core/download/RetryPolicy.h"
#include "core/engine/EngineOptions.h"
#include "core/download/CommandLineGenerator.h"
#include "core/video/JsonParser.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/OutputFile.h"
#include "platform/FileLock.h"
#include "core/video/WebVttCut.h"
#include "core/video/VttToStr.h"
#include "core/video/WebVttReader.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <exception>
#include <utility>

// Decides how the chain goes on after a failed step: true means the next item has already been
// started here, while false leaves the failure to the caller and changes nothing.
bool TDownloadProcess::SkipOptionalStep()
{
    if (!HasCurrentItem() || FStoppedByUser)
        return false;
    const TCommandLineItem step = CurrentItem();
    if (!step.Optional)
        return false;
    if (!step.FallbackResult.isEmpty()) {
        // Even an optional step cannot be skipped when its fallback file is missing.
        if (!QFileInfo::exists(step.FallbackResult))
            return false;
        // CopyTempFileToFinalFilePath later moves whatever this path names, so it must point at
        // the fallback, not at the failed step's output.
        FCommandLine->SetFinalTempFilePath(step.FallbackResult);
    }
    const QString msg = tr("%1 did not succeed; the download goes on without it.").arg(step.InfoStr);
    Log(msg, QStringLiteral("Info"));
    Report(msg, ltWarning);
    FFailure.Clear();
    RunNextCommandLineItem();
    return true;
}

void TDownloadProcess::FailChain()
{
    // Set before the call, because the argument alone marks no failure: MoveKeptResult also passes
    // false, with this flag cleared, to publish a finished file.
    FSubProcessFailed = true;
    FinishDownload(false);
}
