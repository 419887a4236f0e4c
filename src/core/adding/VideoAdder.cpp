/*
 * Turns a typed, pasted or dropped link into an adding run, and holds the link helpers the adder's
 * other code shares. Each entry point first turns away text it cannot use, then opens the progress
 * window where it needs one and awaits the work. Single links go through ExtractAndReport, which
 * logs a failure and closes the window; playlist links go to AddPlaylistOrUser. The core's abort
 * flag and the view's one progress window are shared by these tasks, so pasting and dropping do
 * nothing while that window is up.
 */
#include "core/adding/VideoAdder.h"

#include "core/app/AppCore.h"
#include "core/adding/PlaylistDetails.h"
#include "core/adding/VideoAdderShared.h"
#include "core/settings/SettingsManager.h"
#include "core/engine/FailureReason.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"

#include <QCoreApplication>
#include <QUrl>

TVideoAdder::TVideoAdder(TAppCore &Core) : FCore(Core) {}

TVideoAdder::~TVideoAdder()
{
    // Runs before the members are destroyed, so the core's hook is gone before FDetails is.
    if (FDetails)
        FCore.EnsureDetails = nullptr;
}

const TSettings &TVideoAdder::Settings() const
{
    // Both branches refer to an object that outlives the call; the fallback is a member because a
    // reference to a temporary would dangle.
    return FCore.SettingsManager ? FCore.SettingsManager->Settings() : FFallbackSettings;
}

QString TVideoAdder::WatchPageLink(const QString &Host, const QString &Id)
{
    const QString host = Host.trimmed().isEmpty() ? QStringLiteral("www.youtube.com") : Host.trimmed();
    return QStringLiteral("https://") + host + QStringLiteral("/watch?v=")
        + QString::fromLatin1(QUrl::toPercentEncoding(Id));
}

// ---------------------------------------------------------------- entry points

QString TVideoAdder::NotALinkMessage(const QString &Text)
{
    // Line breaks and runs of spaces become single spaces first, so the length is measured on what
    // is shown: 81 characters become 77 plus three dots, 80 in all.
    QString shown = Text.simplified();
    if (shown.size() > 80)
        shown = shown.left(77) + QStringLiteral("...");
    return QCoreApplication::translate("TVideoAdder", "Not a link: ") + shown;
}

QString TVideoAdder::SameLinkKey(const QString &Link)
{
    // The engine lists a feed's or page's entries with data of its own behind a fragment;
    // the entry is still the address before it.
    QString key = Link.trimmed();
    // Only this marker cuts the address; any other fragment stays part of the key.
    const qsizetype smuggled = key.indexOf(QLatin1String("#__youtubedl_smuggle="));
    if (smuggled >= 0)
        key.truncate(smuggled);
    return key;
}

bool TVideoAdder::IsInList(const QString &Link) const
{
    // An exact, case-sensitive comparison: two spellings of one video's address count as different
    // links.
    const QString wanted = Link.trimmed();
    for (const TVideoInfoPtr &video : FCore.Rows.Videos())
        if (video && video->Url.trimmed() == wanted)
            return true;
    return false;
}

bool TVideoAdder::RefuseLink(const QString &Text)
{
    const QString link = Text.trimmed();
    if (!IsValidLink(link)) {
        FCore.View()->ShowError(NotALinkMessage(Text));
        return true;
    }
    if (IsInList(link)) {
        FCore.View()->ShowNote(QCoreApplication::translate("TVideoAdder", "Already in the list: ") + link);
        return true;
    }
    return false;
}

void TVideoAdder::LogAddFailure(const QString &ErrorMsg, const QString &Link)
{
    // The engine's wording becomes plain words; its own line stays in the log below.
    const QString plain = FailureReason::PlainWords(ErrorMsg);
    // The engine's own line follows only when the plain words differ from it, so an error without
    // a translation is not logged twice.
    FCore.AddToLog(plain + QLatin1Char(' ') + Link, ltError);
    if (plain != ErrorMsg.trimmed())
        FCore.AddToLog(QStringLiteral("  ") + ErrorMsg.trimmed(), ltInfo);
}

TTask<void> TVideoAdder::ExtractAndReport(QString Link, QString ShownLink)
{
    QString errorMsg;
    try {
        errorMsg = co_await ExtractVideoInfo(Link);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.ExtractVideoInfo"), e);
        if (errorMsg.isEmpty())
            errorMsg = QString::fromUtf8(e.what());
    }
    if (!errorMsg.isEmpty()) {
        LogAddFailure(errorMsg, ShownLink);
        FCore.View()->ShowLogWindow();
    }
    // Reached after success, a reported failure and a caught exception alike, so callers leave the
    // closing of the window to this task.
    FCore.View()->ShowProgressWindow(false);
}

// The text is taken by value because the coroutine may be suspended after the caller's string is
// gone.
TTask<void> TVideoAdder::AddSingleLink(QString Answer)
{
    if (Answer.trimmed().isEmpty() || RefuseLink(Answer))
        co_return;
    // A cancel left over from an earlier run would otherwise still be set when this one starts.
    FCore.AbortCurrentProgress = false;
    FCore.View()->ShowProgressWindow(true, QCoreApplication::translate("TVideoAdder", "Adding video..."), true, true);
    co_await ExtractAndReport(Answer, Answer);
}

TTask<void> TVideoAdder::PasteLink(QString ClipboardText)
{
    if (FCore.View()->IsProgressWindowVisible())
        co_return;
    const QString link = ClipboardText.trimmed();
    if (link.isEmpty() || RefuseLink(link))
        co_return;
    FCore.AbortCurrentProgress = false;
    FCore.View()->ShowProgressWindow(true, QCoreApplication::translate("TVideoAdder", "Adding video from clipboard..."), true, true);
    co_await ExtractAndReport(link, link);
}

TTask<void> TVideoAdder::PastePlaylist(QString ClipboardText)
{
    if (FCore.View()->IsProgressWindowVisible())
        co_return;
    const QString link = ClipboardText.trimmed();
    if (link.isEmpty())
        co_return;
    // No look at the list here: it holds videos, and a playlist's address stands for many.
    if (!IsValidLink(link)) {
        FCore.View()->ShowError(NotALinkMessage(link));
        co_return;
    }
    FCore.View()->ShowProgressWindow(true, QCoreApplication::translate("TVideoAdder", "Adding playlist / user..."), true, false);
    co_await AddPlaylistOrUser(link);
    FCore.View()->ShowProgressWindow(false);
}

TTask<void> TVideoAdder::AddPlaylistLink(QString Answer)
{
    if (Answer.trimmed().isEmpty())
        co_return;
    if (!IsValidLink(Answer.trimmed())) {
        FCore.View()->ShowError(NotALinkMessage(Answer));
        co_return;
    }
    co_await AddPlaylistOrUser(Answer);
}

TTask<void> TVideoAdder::AddDroppedLink(QString DroppedUrl, bool AsSingleVideo)
{
    // Unlike pasted text, a drop that is no link is ignored without a message.
    if (DroppedUrl.isEmpty() || FCore.View()->IsProgressWindowVisible() || !IsValidLink(DroppedUrl.trimmed()))
        co_return;
    if (AsSingleVideo && IsInList(DroppedUrl)) {
        FCore.View()->ShowNote(QCoreApplication::translate("TVideoAdder", "Already in the list: ") + DroppedUrl.trimmed());
        co_return;
    }
    FCore.AbortCurrentProgress = false;
    if (AsSingleVideo) {
        FCore.View()->ShowProgressWindow(true, QCoreApplication::translate("TVideoAdder", "Adding video..."), true, true);
        co_await ExtractAndReport(DroppedUrl, DroppedUrl);
    } else {
        FCore.View()->ShowProgressWindow(true, QCoreApplication::translate("TVideoAdder", "Adding playlist / user..."), true, false);
        co_await AddPlaylistOrUser(DroppedUrl);
        // Closed here only for playlists, since ExtractAndReport closes the window itself.
        FCore.View()->ShowProgressWindow(false);
    }
}
