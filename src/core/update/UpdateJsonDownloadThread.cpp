/*
 * Fetches a small document into a string on a worker thread and can read a release tag out of it.
 * Execute writes the plain string FJsonStr, so JsonStr and YTDlpVersion belong after IsRunning has
 * turned false.
 */
#include "core/update/UpdateJsonDownloadThread.h"

#include "core/update/UpdateConstants.h"
#include "core/util/Downloader.h"
#include "core/log/FileLogger.h"

#include <QJsonDocument>
#include <QJsonObject>

TUpdateJsonDownloadThread::TUpdateJsonDownloadThread(const QString &Url) : FUrl(Url) {}

TUpdateJsonDownloadThread::~TUpdateJsonDownloadThread()
{
    wait();
}

void TUpdateJsonDownloadThread::Execute()
{
    FIsRunning = true;
    try {
        if (!FUrl.isEmpty()) { // an empty address means the source is switched off
            TDownloader downloader;
            // A release document or a checksum list is small; an endless answer is cut.
            downloader.SetMaxBytes(MaxBytes);
            // Stop sets this same flag, and Execute never clears it, so a stop made before the
            // thread began still counts.
            downloader.SetAbortFlag(&FAbort);
            FJsonStr = downloader.DownloadString(FUrl, Constants::Update::BrowserUserAgent());
        }
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TUpdateJsonDownloadThread.Execute"), e);
    }
    FIsRunning = false;
}

QString TUpdateJsonDownloadThread::YTDlpVersion() const
{
    return VersionFromReleaseJson(FJsonStr);
}

QString TUpdateJsonDownloadThread::VersionFromReleaseJson(const QString &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Text that is not valid JSON gives a null document and leaves here as well.
    if (!doc.isObject())
        return QString();
    // A missing or non-text value becomes an empty string.
    const QString htmlUrl = doc.object().value(QStringLiteral("html_url")).toString();
    if (htmlUrl.isEmpty())
        return QString();
    // An address ending in "/tag/1.2.3" gives "1.2.3"; one ending in "/" gives an empty tag.
    return htmlUrl.section(QLatin1Char('/'), -1);
}
