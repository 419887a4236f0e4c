#include "core/feedback/FeedbackController.h"

#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"
#include "core/feedback/FeedbackThread.h"
#include "core/feedback/LogPackageThread.h"
#include "core/util/EmailValidator.h"
#include "core/log/FileLogger.h"
#include "core/util/Task.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <memory>

TFeedbackController::TFeedbackController(TAppCore &Core) : FCore(Core) {}

TTask<QString> TFeedbackController::PackLogFiles()
{
    const TAppCore::TBusy busy(FCore);
    IAppView *view = FCore.View();
    QString zipPath;
    try {
        view->ShowProgressWindow(true, QCoreApplication::translate("TFeedbackController", "Please wait..."), false, true);
        auto thread = std::make_unique<TLogPackageThread>(FCore.AppDataFolder, FCore.BackendOutputFolder);
        thread->Start();
        co_await TSuspendWhile([&] { return thread->IsRunning(); }, nullptr, PackPollIntervalMs);
        // A short pause so the progress window does not merely flash.
        co_await TPause(PackSettleMs);
        zipPath = thread->TempZipFilePath();
        if (!thread->ErrorMsg().isEmpty())
            Log(QStringLiteral("TMainForm.SendFeedback1Click ") + thread->ErrorMsg(), QStringLiteral("Warning"));
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TMainForm.SendFeedback1Click"), e);
    }
    view->ShowProgressWindow(false);
    co_return zipPath;
}

bool TFeedbackController::IsConfigured() const
{
    return FCore.SettingsManager && !FCore.SettingsManager->Settings().Services.FeedbackUrl.isEmpty();
}

QString TFeedbackController::NotConfiguredText()
{
    return QCoreApplication::translate("TFeedbackController", "Feedback is not configured: no feedback service address is set in the settings.");
}

QString TFeedbackController::CheckInputs(const QString &Email, const QString &Message)
{
    if (Email.isEmpty())
        return QCoreApplication::translate("TFeedbackController", "Please enter your email address.");
    if (!IsValidEmail(Email))
        return QCoreApplication::translate("TFeedbackController", "Please enter a valid email address.");
    if (Message.isEmpty())
        return QCoreApplication::translate("TFeedbackController", "Please enter your message.");
    return QString();
}

TTask<bool> TFeedbackController::Send(QString TempZipFilePath, QString Email, QString Message)
{
    if (!IsConfigured())
        co_return false;
    const TAppCore::TBusy busy(FCore);
    const TServiceSettings &services = FCore.SettingsManager->Settings().Services;
    TFeedbackThread thread(TempZipFilePath, services.FeedbackUrl, services.FeedbackClientId, services.FeedbackClientSecret);
    thread.SetProgramInfo(FCore.VersionText());
    thread.SetEmail(Email);
    thread.SetMessage(Message);
    // Also when the task is dropped: the post ends at once instead of being waited for.
    const auto stop = qScopeGuard([&thread] { thread.Stop(); });
    thread.Start();
    co_await TSuspendWhile([&] { return thread.IsRunning(); }, nullptr, SendPollIntervalMs);
    co_return thread.IsSuccessful();
}
