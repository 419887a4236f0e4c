/*
 * Runs the update check as a coroutine: it starts a TUpdateCheckThread, suspends while that runs,
 * then either announces the new version or awaits the next link of the start-up chain. The user's
 * abort arrives through the core's AbortCurrentProgress flag and is passed on to the worker.
 */
#include "core/update/ProgramUpdate.h"

#include "core/app/AppCore.h"
#include "core/update/UpdateConstants.h"
#include "core/update/UpdateCheckThread.h"
#include "core/log/FileLogger.h"
#include "core/util/Task.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <memory>

TProgramUpdate::TProgramUpdate(TAppCore &Core, const QString &MakerSiteUrl)
    : OwnVersion(Constants::Update::ProgramVersion()), FCore(Core), FMakerSiteUrl(MakerSiteUrl)
{
}

QString TProgramUpdate::VersionLabelText(const TUpdateData &Data)
{
    return QCoreApplication::translate("TProgramUpdate", "There is a new version: ") + Data.VersionStr;
}

QString TProgramUpdate::ResolveDownloadLink(const QString &DownloadLink, const QString &MakerSiteUrl)
{
    if (DownloadLink.isEmpty())
        return MakerSiteUrl;
    // No slash is inserted: with site "S", the link "/get" gives "S/get", while "S/get" is
    // returned unchanged.
    if (!DownloadLink.startsWith(MakerSiteUrl, Qt::CaseSensitive))
        return MakerSiteUrl + DownloadLink;
    return DownloadLink;
}

TTask<bool> TProgramUpdate::CheckProgramUpdate(bool AbortEnabled)
{
    // Lives in the coroutine frame, so it is held across every suspension until the task ends.
    const TAppCore::TBusy busy(FCore);
    Log(QStringLiteral("TMainForm.CheckProgramUpdate invoked."), QStringLiteral("Info"));
    FCore.AddToLog(QCoreApplication::translate("TProgramUpdate", "Checking for a new version of the program."), ltInfo);
    // Cleared before the wait below, which would otherwise end at once on an abort left from
    // earlier work.
    FCore.AbortCurrentProgress = false;
    IAppView *view = FCore.View();
    bool announced = false;
    try {
        view->ShowProgressWindow(true, QCoreApplication::translate("TProgramUpdate", "Checking program update..."), AbortEnabled, true);
        // Must be declared before the guard: locals die in reverse order, so the abort is set
        // before the thread's destructor starts to wait.
        auto thread = std::make_unique<TUpdateCheckThread>(FMakerSiteUrl, OwnVersion);
        // A check dropped half-way ends its request at once instead of waiting for it.
        const auto abortOnDrop = qScopeGuard([&thread] {
            if (thread)
                thread->SetAborted(true);
        });
        thread->Start();
        const bool finished =
            co_await TSuspendWhile([&] { return thread->IsRunning(); }, &FCore.AbortCurrentProgress, PollIntervalMs);
        // False means the abort flag ended the wait while the worker may still be running; its
        // result is not read here.
        if (!finished) {
            thread->SetAborted(true);
            if (OnContinue)
                co_await OnContinue(AbortEnabled);
        } else if (thread->NewVersion()) {
            announced = true;
            const TUpdateData data = thread->UpdateInfo();
            if (OnNewVersion)
                OnNewVersion(data);
            else
                FCore.AddToLog(VersionLabelText(data), ltInfo);
        } else if (OnContinue) {
            co_await OnContinue(AbortEnabled);
        }
        // Leaves the pointer null, so the guard has nothing to abort on the normal way out.
        thread.reset(); // waits for a request that is still under way
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TMainForm.CheckProgramUpdate"), e);
    }
    // Stands after the handler so that a caught exception closes the progress window too.
    view->ShowProgressWindow(false);
    co_return announced;
}
