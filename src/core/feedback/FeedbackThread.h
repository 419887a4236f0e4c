#pragma once
#include "core/util/Downloader.h"

#include <QString>
#include <QThread>

#include <atomic>

// Posts the feedback document (program version, e-mail, message and the log archive) to
// the maker's feedback service. Single use: construct, set ProgramInfo/Email/Message,
// Start, poll IsRunning, read IsSuccessful. An empty service address sends nothing.
class TFeedbackThread : public QThread
{
public:
    // FeedbackUrl: the service's base address; the document goes to
    // FeedbackUrl + "/api/FeedBack/FeedBack". Credentials come from the settings.
    TFeedbackThread(const QString &TempZipFilePath, const QString &FeedbackUrl, const QString &ClientId,
                    const QString &ClientSecret);
    ~TFeedbackThread() override;

    void Start() { start(); }
    void Execute();
    // Ends the post within a few tens of milliseconds (also before it began); nothing counts as sent.
    void Stop() { FStop = true; }

    QString ProgramInfo() const { return FProgramInfo; }
    void SetProgramInfo(const QString &value) { FProgramInfo = value; }
    QString Email() const { return FEmail; }
    void SetEmail(const QString &value) { FEmail = value; }
    QString Message() const { return FMessage; }
    void SetMessage(const QString &value) { FMessage = value; }

    bool IsRunning() const { return FIsRunning; }
    // The service accepted the document (a 2xx answer).
    bool IsSuccessful() const { return FIsSuccessful; }

    // The six-line document; values are JSON-escaped, the message and the archive Base64.
    static QByteArray BuildDocument(const QString &ProgramInfo, const QString &Email, const QString &Message,
                                    const QByteArray &ZipBytes);
    static QString EndpointUrl(const QString &FeedbackUrl);
    static THttpHeaders Headers(const QString &ClientId, const QString &ClientSecret);

protected:
    void run() override { Execute(); }

private:
    QString FTempZipFilePath;
    QString FFeedbackUrl;
    QString FClientId;
    QString FClientSecret;
    QString FProgramInfo;
    QString FEmail;
    QString FMessage;
    std::atomic<bool> FIsSuccessful{false};
    std::atomic<bool> FIsRunning{true};
    std::atomic<bool> FStop{false};
};
