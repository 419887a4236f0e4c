/*
 * Fetches the update document on a worker thread and hands it to TUpdateJsonParser, keeping the
 * parsed data only when a new version is found. The caller polls the running flag and then reads
 * the results; an abort set from outside reaches the downloader through the shared atomic.
 */
#include "core/update/UpdateCheckThread.h"

#include "core/update/UpdateConstants.h"
#include "core/update/UpdateJsonParser.h"
#include "core/util/Downloader.h"
#include "core/log/FileLogger.h"

TUpdateCheckThread::TUpdateCheckThread(const QString &MakerSiteUrl, const QString &OwnVersion)
    : FMakerSiteUrl(MakerSiteUrl), FOwnVersion(OwnVersion)
{
    Log(QStringLiteral("TUpdateCheckThread.Create"));
}

TUpdateCheckThread::~TUpdateCheckThread()
{
    wait();
}

QString TUpdateCheckThread::EndpointUrl(const QString &MakerSiteUrl)
{
    if (MakerSiteUrl.isEmpty())
        return QString();
    QString base = MakerSiteUrl;
    // Trailing slashes go because the appended path starts with one: "S//" becomes "S" and gives
    // "S/version/latest/1".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + Constants::Update::UpdateInfoPath();
}

void TUpdateCheckThread::Execute()
{
    Log(QStringLiteral("TUpdateCheckThread.Execute"));
    FIsRunning = true;
    try {
        const QString endpoint = EndpointUrl(FMakerSiteUrl);
        if (!endpoint.isEmpty()) {
            Log(QStringLiteral("TUpdateCheckThread.DownloadString2"));
            TDownloader downloader;
            downloader.SetMaxBytes(MaxBytes);
            // The downloader gets the address of the flag, so a later SetAborted reaches the
            // request already under way.
            downloader.SetAbortFlag(&FAborted);
            const QString body = downloader.DownloadString(endpoint, Constants::Update::BrowserUserAgent());
            if (!body.isEmpty() && !FAborted) {
                TUpdateJsonParser parser(FOwnVersion);
                parser.Parse(body);
                if (parser.NewVersion()) {
                    // The data is stored before the flag, so whoever reads NewVersion as true
                    // finds it complete.
                    FUpdateInfo = parser.UpdateData();
                    FNewVersion = true;
                } else {
                    FNewVersion = false;
                }
            }
        }
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TUpdateCheckThread.Execute"), e);
    }
    // Reached after an exception too; without it the caller would poll forever.
    FIsRunning = false;
}
