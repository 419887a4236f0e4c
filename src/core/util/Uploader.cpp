#include "core/util/Uploader.h"

#include "core/util/CurlTransfer.h"
#include "core/log/FileLogger.h"

void TUploader::UploadJson(const QString &Url, const QString &UserAgent, const QString &JsonData,
                           const THttpHeaders &Headers)
{
    FAbort = false;
    FLastStatus = 0;
    TCurlTransfer transfer;
    transfer.SetTimeLimitMs(TimeLimitMs);
    transfer.SetMaxBodyBytes(1024 * 1024);
    // The answer is read and dropped; the status is not judged.
    const TCurlTransfer::TResult r =
        transfer.Perform("POST", Url, UserAgent, Headers, JsonData.toUtf8(), TCurlTransfer::TBodySink(),
                         TCurlTransfer::TProgressSink());
    if (r.Completed)
        FLastStatus = r.Status;
    else
        LogException(QStringLiteral("TUploader.UploadJson"), r.ErrorMsg + QStringLiteral(" (") + Url + QLatin1Char(')'));
}
