#pragma once
#include "core/update/UpdateData.h"
#include "core/util/Task.h"

#include <QString>

#include <functional>

class TAppCore;

// The start-up check for a newer release of the program. Runs on the user-interface
// thread as a task (the object must outlive it), shows its progress through the core's
// view and talks to the "New Version" dialog through OnNewVersion; the window forwards to it.
class TProgramUpdate
{
public:
    // MakerSiteUrl: the maker's web site (settings); empty switches the check off.
    TProgramUpdate(TAppCore &Core, const QString &MakerSiteUrl);

    // The whole check. A new version goes to OnNewVersion and ends the start-up chain;
    // otherwise (also after an abort or a failure) OnContinue runs the engine update
    // with the same AbortEnabled. Gives true when a new version was announced.
    TTask<bool> CheckProgramUpdate(bool AbortEnabled);

    // Shows the announcement (the window's dialog). Unset: the announcement goes to the log.
    std::function<void(const TUpdateData &)> OnNewVersion;
    // The next link of the start-up chain (the engine update); the check ends when the
    // task it gives has ended.
    std::function<TTask<void>(bool AbortEnabled)> OnContinue;

    // Texts and the address for the dialog.
    static QString VersionLabelText(const TUpdateData &Data);
    // The page the Download button opens: the site itself for an empty link, the site
    // followed by the link when the link does not begin with the site's address.
    static QString ResolveDownloadLink(const QString &DownloadLink, const QString &MakerSiteUrl);
    QString ResolveDownloadLink(const QString &DownloadLink) const { return ResolveDownloadLink(DownloadLink, FMakerSiteUrl); }

    QString MakerSiteUrl() const { return FMakerSiteUrl; }
    // The program's own version compared with the announced one; tests may change it.
    QString OwnVersion;

    static constexpr int PollIntervalMs = 50;

private:
    TAppCore &FCore;
    QString FMakerSiteUrl;
};
