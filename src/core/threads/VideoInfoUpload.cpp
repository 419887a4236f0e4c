/*
 * Passes a video's link and JSON data to a web service on a detached thread, so the caller does
 * not wait for the network. Start checks the address and launches the thread, Send does the upload
 * there, and BuildBody makes the request text. Exceptions are logged and go no further: a true
 * result from Start says that a thread was started, not that the upload succeeded.
 */
#include "threads/VideoInfoUpload.h"

#include "constants/VideoInfoService.h"
#include "threads/VideoInfoGet.h"
#include "utils/Logger.h"
#include "utils/Methods.h"
#include "utils/Uploader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <thread>

namespace {

// A JSON string literal (with its quotes) for any text.
QString JsonStringLiteral(const QString &text)
{
    // The top level of a QJsonDocument is an array or an object, so the text goes in as a
    // one-element array.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[\"...\"]" -> "\"...\""
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString TVideoInfoUpload::BuildBody(const QString &Link, const QString &JsonData)
{
    const QString payload = Base64Encode(JsonData);
    return QStringLiteral("{\"url\": ") + JsonStringLiteral(Link) + QStringLiteral(", \"payload\": \"") + payload +
           QStringLiteral("\"}");
}

void TVideoInfoUpload::Send(const QString &ServiceUrl, const QString &ClientId, const QString &ClientSecret,
                            const QString &Link, const QString &JsonData)
{
    if (ServiceUrl.isEmpty())
        return;
    try {
        TUploader uploader;
        // An exception leaving the thread's function would end the whole program, hence the catch
        // below.
        uploader.UploadJson(ServiceUrl, Constants::VideoInfoService::UserAgent(), BuildBody(Link, JsonData),
                            TVideoInfoGetThread::ServiceHeaders(ClientId, ClientSecret));
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TUploader.UploadJson"), e);
    }
}

bool TVideoInfoUpload::Start(const QString &ServiceUrl, const QString &ClientId, const QString &ClientSecret,
                             const QString &Link, const QString &JsonData)
{
    if (ServiceUrl.isEmpty())
        return false; // the cache is off: nothing leaves the machine
    try {
        // Captured by value, since the detached thread can outlive the caller's strings.
        std::thread([ServiceUrl, ClientId, ClientSecret, Link, JsonData] {
            Send(ServiceUrl, ClientId, ClientSecret, Link, JsonData);
        }).detach();
        return true;
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoInfoUpload.Start"), e);
        return false;
    }
}
