#include "core/update/ProgramUpdate.h"

#include "core/app/AppCore.h"
#include "core/update/UpdateConstants.h"
#include "core/update/UpdateCheckThread.h"
#include "core/log/FileLogger.h"
#include "core/util/Wait.h"

#include <memory>

TProgramUpdate::TProgramUpdate(TAppCore &Core, const QString &MakerSiteUrl)
    : OwnVersion(Constants::Update::ProgramVersion()), FCore(Core), FMakerSiteUrl(MakerSiteUrl)
{
}

QString TProgramUpdate::VersionLabelText(const TUpdateData &Data)
{
    return QStringLiteral("There is a new version: ") + Data.VersionStr;
}

QString TProgramUpdate::ResolveDownloadLink(const QString &DownloadLink, const QString &MakerSiteUrl)
{
    if (DownloadLink.isEmpty())
        return MakerSiteUrl;
    if (!DownloadLink.startsWith(MakerSiteUrl, Qt::CaseSensitive))
        return MakerSiteUrl + DownloadLink;
    return DownloadLink;
}

bool TProgramUpdate::CheckProgramUpdate(bool AbortEnabled)
{
    Log(QStringLiteral("TMainForm.CheckProgramUpdate invoked."), QStringLiteral("Info"));
    FCore.AddToLog(QStringLiteral("Checking for a new version of the program."), ltInfo);
    FCore.AbortCurrentProgress = false;
    IAppView *view = FCore.View();
    bool announced = false;
    try {
        view->ShowProgressWindow(true, QStringLiteral("Checking program update..."), AbortEnabled, true);
        auto thread = std::make_unique<TUpdateCheckThread>(FMakerSiteUrl, OwnVersion);
        thread->Start();
        const bool finished = WaitWhile([&] { return thread->IsRunning(); }, PollIntervalMs, &FCore.AbortCurrentProgress);
        if (!finished) {
            thread->SetAborted(true);
            if (OnContinue)
                OnContinue(AbortEnabled);
        } else if (thread->NewVersion()) {
            announced = true;
            const TUpdateData data = thread->UpdateInfo();
            if (OnNewVersion)
                OnNewVersion(data);
            else
                FCore.AddToLog(VersionLabelText(data), ltInfo);
        } else if (OnContinue) {
            OnContinue(AbortEnabled);
        }
        thread.reset(); // waits for a request that is still under way
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TMainForm.CheckProgramUpdate"), e);
    }
    view->ShowProgressWindow(false);
    return announced;
}
