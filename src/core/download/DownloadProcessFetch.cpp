// A step the program does itself: a cover picture fetched under its caps, never by a child
// that takes whatever a site sends.
#include "core/download/DownloadProcess.h"

#include "core/log/FileLogger.h"
#include "core/video/PictureFetch.h"

#include <QFile>
#include <QTimer>

void TDownloadProcess::RunOwnFetch(const TCommandLineItem &Item)
{
    FRunFirstItem = FCommandLine->CommandLineItemIndex();
    FRunArgs = Item.Args;
    FRunCmd = CommandText(FRunArgs);
    FRunFromLink = false;
    FProgramPath.clear();
    FFailure.Clear();
    const QString url = Item.Args.value(0);
    const QString file = Item.Args.value(1);
    Log(QStringLiteral("Fetching ") + url + QStringLiteral(" into ") + file, QStringLiteral("Info"));
    FOwnFetch = std::make_unique<TResultJob<QString>>();
    TResultJob<QString> *job = FOwnFetch.get();
    connect(job, &TJob::Finished, this, [this, job] {
        if (FOwnFetch.get() != job)
            return;
        const QString error = job->Result();
        // The job goes once its signal has been delivered.
        FOwnFetch.release()->deleteLater();
        OwnFetchEnded(error);
    });
    job->Start(TPictureFetch::FetchFile(url, file, TPictureFetch::DeadlineMs, nullptr));
}

void TDownloadProcess::OwnFetchEnded(const QString &ErrorMsg)
{
    if (FFreed || FState != tdsDownloading)
        return;
    if (ErrorMsg.isEmpty()) {
        RunNextCommandLineItem();
        return;
    }
    const TCommandLineItem step = CurrentItem();
    Log(step.InfoStr + QStringLiteral(": ") + ErrorMsg, QStringLiteral("Error"));
    if (!step.Optional) {
        Report(step.InfoStr + QStringLiteral(": ") + ErrorMsg, ltError);
        FFailReason = ErrorMsg;
        FailChain();
        return;
    }
    // The steps that would use the picture go with it: one word for the whole cover.
    int index = FCommandLine->CommandLineItemIndex();
    while (index + 1 < FCommandLine->Count()) {
        const TCommandLineItem &next = FCommandLine->CommandLineItems().at(index + 1);
        if (!next.Optional || !next.Args.contains(step.Args.value(1)))
            break;
        ++index;
    }
    const QString msg = QStringLiteral("The cover could not be fetched (%1); the download goes on without it.").arg(ErrorMsg);
    Report(msg, ltWarning);
    FCommandLine->SetCommandLineItemIndex(index);
    RunNextCommandLineItem();
}
