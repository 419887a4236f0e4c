#include "core/feedback/FeedbackThread.h"

#include "core/util/CurlTransfer.h"
#include "core/util/JsonText.h"
#include "core/log/FileLogger.h"

#include <QFile>

TFeedbackThread::TFeedbackThread(const QString &TempZipFilePath, const QString &FeedbackUrl, const QString &ClientId,
                                 const QString &ClientSecret)
    : FTempZipFilePath(TempZipFilePath), FFeedbackUrl(FeedbackUrl), FClientId(ClientId), FClientSecret(ClientSecret)
{
}

TFeedbackThread::~TFeedbackThread()
{
    wait();
}

QString TFeedbackThread::EndpointUrl(const QString &FeedbackUrl)
{
    if (FeedbackUrl.isEmpty())
        return QString();
    QString base = FeedbackUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/api/FeedBack/FeedBack");
}

THttpHeaders TFeedbackThread::Headers(const QString &ClientId, const QString &ClientSecret)
{
    return {{QStringLiteral("clientId"), ClientId},
            {QStringLiteral("clientSecret"), ClientSecret},
            {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
}

QByteArray TFeedbackThread::BuildDocument(const QString &ProgramInfo, const QString &Email, const QString &Message,
                                          const QByteArray &ZipBytes)
{
    // One byte per character; what does not fit in one byte becomes "?".
    const QByteArray messageBytes = Message.toLatin1();
    const QString crlf = QStringLiteral("\r\n");
    QString doc;
    doc += QStringLiteral("{") + crlf;
    doc += QStringLiteral("\"appVersion\": \"") + JsonEscaped(ProgramInfo) + QStringLiteral("\",") + crlf;
    doc += QStringLiteral("\"email\": \"") + JsonEscaped(Email) + QStringLiteral("\",") + crlf;
    doc += QStringLiteral("\"message\": \"") + QString::fromLatin1(messageBytes.toBase64()) + QStringLiteral("\",") + crlf;
    doc += QStringLiteral("\"zipFileContent\": \" ") + QString::fromLatin1(ZipBytes.toBase64()) + QStringLiteral(" \"") + crlf;
    doc += QStringLiteral("}") + crlf;
    return doc.toUtf8();
}

void TFeedbackThread::Execute()
{
    FIsRunning = true;
    FIsSuccessful = false;
    try {
        const QString endpoint = EndpointUrl(FFeedbackUrl);
        if (endpoint.isEmpty()) {
            Log(QStringLiteral("TFeedbackThread.Execute: no feedback service address is set; nothing was sent."),
                QStringLiteral("Warning"));
        } else {
            QFile zip(FTempZipFilePath);
            if (!zip.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the log archive: " + zip.errorString().toStdString());
            const QByteArray document = BuildDocument(FProgramInfo, FEmail, FMessage, zip.readAll());
            TCurlTransfer transfer;
            // The log archive may take a while on a slow line; the answer is a few words.
            transfer.SetTimeLimitMs(10 * 60 * 1000);
            transfer.SetMaxBodyBytes(1024 * 1024);
            transfer.SetStopCheck([this] { return FStop.load(); });
            // The program sends no user agent of its own here.
            const TCurlTransfer::TResult r = transfer.Perform("POST", endpoint, QString(), Headers(FClientId, FClientSecret),
                                                              document, TCurlTransfer::TBodySink(),
                                                              TCurlTransfer::TProgressSink());
            if (!r.Completed)
                throw std::runtime_error(r.ErrorMsg.toStdString());
            FIsSuccessful = r.Status >= 200 && r.Status <= 299;
            if (!FIsSuccessful)
                Log(QStringLiteral("TFeedbackThread.Execute: the feedback service answered with HTTP status %1.").arg(r.Status),
                    QStringLiteral("Error"));
        }
    } catch (const std::exception &e) {
        FIsSuccessful = false;
        LogException(QStringLiteral("TFeedbackThread.Execute"), e);
    }
    FIsRunning = false;
}
