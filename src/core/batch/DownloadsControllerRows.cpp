// The row actions of the downloads that take a set of rows (pause, resume, stop and
// discard, retry) and what the program does by itself when a download fails for a
// passing reason: it tries again after a while, or pauses the rows of a site that asked
// to slow down and goes on once the site lets it.
#include "core/batch/DownloadsController.h"

#include "core/app/AppCore.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/download/DownloadProcess.h"
#include "core/download/RetryPolicy.h"
#include "core/engine/SitePacing.h"
#include "core/log/FileLogger.h"
#include "core/settings/SettingsManager.h"
#include "core/util/RetryAfterProbe.h"

#include <QTimer>

#include <algorithm>

namespace {

QString SiteOfRow(const TVideoItem &Row)
{
    return Row.Video() ? SitePacing::SiteOf(Row.Video()->Url) : QString();
}

} // namespace

QString TDownloadsController::SlowDownText(const QDateTime &Until)
{
    return QStringLiteral("The site asks us to slow down: resuming at %1").arg(Until.toString(QStringLiteral("HH:mm")));
}

QDateTime TDownloadsController::SiteResumeTime(const QString &Site) const
{
    const auto it = FSitePauses.constFind(Site);
    if (it == FSitePauses.constEnd() || it->Until <= QDateTime::currentDateTime())
        return QDateTime();
    return it->Until;
}

void TDownloadsController::PauseRows(const QList<TVideoItemPtr> &Rows)
{
    for (const TVideoItemPtr &row : Rows) {
        if (!row || !FCore.Rows.Contains(row.get()))
            continue;
        const bool waits = FHeld.contains(row.get()) || FLauncher->IsWaiting(row.get())
                           || (row->DownloadProcess() && row->DownloadProcess()->IsPrestarted());
        if (row->State() == tdsDownloading || waits) {
            FHeld.remove(row.get());
            FRetryAt.remove(row.get());
            FPausingForSite.remove(row.get());
            row->Pause();
        }
    }
}

void TDownloadsController::ResumeRows(const QList<TVideoItemPtr> &Rows)
{
    QList<TVideoItemPtr> paused;
    for (const TVideoItemPtr &row : Rows)
        if (row && row->IsPaused() && FCore.Rows.Contains(row.get()))
            paused.append(row);
    for (const TVideoItemPtr &row : std::as_const(paused))
        row->SetRetryAttempts(0);
    // A row paused while it waited in the running batch still has its place there.
    for (qsizetype i = paused.size() - 1; i >= 0; --i) {
        if (FLauncher->IsWaiting(paused.at(i).get())) {
            paused.at(i)->SetWaiting(QStringLiteral("Waiting"));
            paused.removeAt(i);
            LaunchNextIfBatch(FCore);
        }
    }
    // Several rows outside a batch go as one, at the parallel count of the settings.
    if (paused.size() > 1 && !FCore.IsBatchDownloadMode && !FCore.BusyCount() > 0) {
        Run(DownloadSome(paused));
        return;
    }
    for (const TVideoItemPtr &row : std::as_const(paused))
        Restart(row);
}

void TDownloadsController::RetryRows(const QList<TVideoItemPtr> &Rows)
{
    QList<TVideoItemPtr> failed;
    for (const TVideoItemPtr &row : Rows)
        if (row && row->IsFailed() && row->State() != tdsDownloading && FCore.Rows.Contains(row.get()))
            failed.append(row);
    for (const TVideoItemPtr &row : std::as_const(failed))
        row->SetRetryAttempts(0);
    if (failed.size() > 1 && !FCore.IsBatchDownloadMode && !FCore.BusyCount() > 0) {
        Run(DownloadSome(failed));
        return;
    }
    for (const TVideoItemPtr &row : std::as_const(failed))
        Restart(row);
}

void TDownloadsController::DiscardRows(const QList<TVideoItemPtr> &Rows)
{
    for (const TVideoItemPtr &row : Rows) {
        if (!row || !FCore.Rows.Contains(row.get()) || row->IsDone())
            continue;
        FHeld.remove(row.get());
        FRetryAt.remove(row.get());
        FPausingForSite.remove(row.get());
        row->StopAndDiscard();
    }
}

void TDownloadsController::PauseAll()
{
    PauseRows(FCore.Rows.Snapshot());
}

void TDownloadsController::ResumeAll()
{
    ResumeRows(FCore.Rows.Snapshot());
}

void TDownloadsController::RetryFailed()
{
    RetryRows(FCore.Rows.Snapshot());
}

void TDownloadsController::Restart(const TVideoItemPtr &Item)
{
    const int index = FCore.Rows.IndexOf(Item);
    if (index < 0 || Item->State() == tdsDownloading)
        return;
    // Inside a batch the row joins its queue; else it downloads at once.
    DownloadItem(index);
}

bool TDownloadsController::TakePause(TVideoItem &Item)
{
    if (!FPausingForSite.remove(&Item))
        return false;
    const QString site = SiteOfRow(Item);
    QDateTime until = SiteResumeTime(site);
    // A pause that is over already still waits a moment: the row goes on from the event
    // loop, not from inside the end of its own download.
    if (!until.isValid())
        until = QDateTime::currentDateTime().addSecs(1);
    // Back in the batch's queue, the batch goes on with other sites and takes the row once
    // its site lets it; outside a batch the row waits for its site by itself.
    if (!Requeue(Item)) {
        FHeld.insert(&Item);
        if (const int index = FCore.Rows.IndexOf(&Item); index >= 0)
            FSiteHeld.append(FCore.Rows.At(index));
        WakeAt(until);
    }
    Item.SetWaiting(SlowDownText(until));
    // Its place goes to the next row.
    LaunchNextIfBatch(FCore);
    return true;
}

bool TDownloadsController::Requeue(TVideoItem &Item)
{
    const int index = FCore.Rows.IndexOf(&Item);
    if (index < 0 || !FCore.IsBatchDownloadMode || FLauncher->IsFinished() || FLauncher->IsWaiting(&Item))
        return index >= 0 && FLauncher->IsWaiting(&Item);
    // Its chain is made again when its turn comes, as for every queued row.
    const int limit = FCore.SettingsManager ? FCore.SettingsManager->Settings().ProcessCount : FDownloadThreadCount;
    FLauncher->Enqueue(FCore.Rows.At(index), std::max(1, limit));
    return true;
}

void TDownloadsController::WakeAt(const QDateTime &When)
{
    auto alive = std::weak_ptr<bool>(FAlive);
    QTimer::singleShot(std::max<qint64>(0, QDateTime::currentDateTime().msecsTo(When)) + 50, &FCore, [this, alive] {
        if (!alive.expired())
            ResumeSites();
    });
}

bool TDownloadsController::RowMayStartNow(const TVideoItem &Row) const
{
    const auto it = FRetryAt.constFind(&Row);
    return it == FRetryAt.constEnd() || *it <= QDateTime::currentDateTime();
}

bool TDownloadsController::TakeFailure(TVideoItem &Item)
{
    const TSettings settings = FCore.SettingsManager ? FCore.SettingsManager->Settings() : TSettings();
    if (settings.AutoRetries <= 0 || Item.HasKeptResult() || !Item.DownloadProcess())
        return false;
    const TFailureReason &failure = Item.DownloadProcess()->Failure();
    const RetryPolicy::TKind kind = std::max(RetryPolicy::Classify(failure.RawLine() + QLatin1Char('\n') + failure.Plain()),
                                             RetryPolicy::TKind(Item.DownloadProcess()->PassingFailure()));
    const int index = FCore.Rows.IndexOf(&Item);
    if (kind == RetryPolicy::fkLasting || index < 0) {
        Item.SetRetryAttempts(0);
        return false;
    }
    const TVideoItemPtr row = FCore.Rows.At(index);
    const QString title = row->Video() ? row->Video()->Title : QString();
    if (kind == RetryPolicy::fkSlowDown) {
        const QString site = SiteOfRow(Item);
        TSitePause &pause = FSitePauses[site];
        // A site that keeps refusing after several pauses is not going to let us in soon.
        if (site.isEmpty() || pause.Times >= 2 + settings.AutoRetries) {
            Item.SetRetryAttempts(0);
            return false;
        }
        const QDateTime until = QDateTime::currentDateTime().addSecs(RetryPolicy::SlowDownSeconds(pause.Times + 1));
        PauseSite(site, until);
        FCore.AddToLog(QStringLiteral("%1: %2").arg(title, SlowDownText(until)), ltWarning);
        FPausingForSite.insert(&Item);
        TakePause(Item);
        // How long the site itself asks for, when it says so, is better than our guess. The
        // question goes straight to the site, so not for a user who reaches sites through a
        // proxy.
        const bool direct = settings.Proxy.trimmed().isEmpty() && !settings.ExtraEngineArgs.contains(QLatin1String("proxy"));
        auto alive = std::weak_ptr<bool>(FAlive);
        RetryAfterProbe::Start(direct && row->Video() ? row->Video()->Url : QString(), &FCore, [this, alive, site](int seconds) {
            if (alive.expired() || seconds < 0 || !FSitePauses.contains(site))
                return;
            PauseSite(site, QDateTime::currentDateTime().addSecs(std::max(1, seconds)), true);
        });
        return true;
    }
    const int attempt = Item.RetryAttempts() + 1;
    if (attempt > std::min(settings.AutoRetries, RetryPolicy::MaxAttempts)) {
        Item.SetRetryAttempts(0);
        return false;
    }
    Item.SetRetryAttempts(attempt);
    const int seconds = RetryPolicy::BackoffSeconds(attempt);
    const QDateTime at = QDateTime::currentDateTime().addSecs(seconds);
    FRetryAt.insert(&Item, at);
    const QString text = QStringLiteral("Trying again at %1 (attempt %2 of %3): %4")
                             .arg(at.toString(QStringLiteral("HH:mm:ss")))
                             .arg(attempt + 1)
                             .arg(std::min(settings.AutoRetries, RetryPolicy::MaxAttempts) + 1)
                             .arg(failure.Plain().isEmpty() ? QStringLiteral("the download failed.") : failure.Plain());
    FCore.AddToLog(title + QStringLiteral(": ") + text, ltWarning);
    // In a batch the row keeps its place in the queue until its next try; outside one it
    // starts by itself then.
    const bool queued = Requeue(Item);
    Item.SetWaiting(text);
    if (queued) {
        WakeAt(at);
        return true;
    }
    FHeld.insert(&Item);
    auto alive = std::weak_ptr<bool>(FAlive);
    auto weak = std::weak_ptr<TVideoItem>(row);
    QTimer::singleShot(seconds * 1000, &FCore, [this, alive, weak] {
        const TVideoItemPtr again = weak.lock();
        if (alive.expired() || !again || !FHeld.remove(again.get()) || again->IsPaused())
            return;
        FRetryAt.remove(again.get());
        Restart(again);
    });
    return true;
}

void TDownloadsController::PauseSite(const QString &Site, const QDateTime &Until)
{
    PauseSite(Site, Until, false);
}

void TDownloadsController::PauseSite(const QString &Site, const QDateTime &Until, bool Replace)
{
    if (Site.isEmpty())
        return;
    TSitePause &pause = FSitePauses[Site];
    if (!Replace)
        ++pause.Times;
    if (!Replace && pause.Until.isValid() && pause.Until >= Until)
        return;
    pause.Until = Until;
    // The site's running rows stop too and wait with their partial files.
    for (const TVideoItemPtr &row : FCore.Rows.Snapshot()) {
        if (SiteOfRow(*row) != Site)
            continue;
        if (row->State() == tdsDownloading && !FPausingForSite.contains(row.get())) {
            FPausingForSite.insert(row.get());
            row->Pause();
        } else if (row->View() && !row->IsPaused() && !row->IsDone() && row->State() != tdsDownloading
                   && (FHeld.contains(row.get()) || FLauncher->IsWaiting(row.get()))) {
            row->SetWaiting(SlowDownText(Until));
        }
    }
    WakeAt(Until);
}

void TDownloadsController::ResumeSites()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (auto it = FRetryAt.begin(); it != FRetryAt.end();)
        it = *it <= now ? FRetryAt.erase(it) : std::next(it);
    QList<std::weak_ptr<TVideoItem>> still;
    QList<TVideoItemPtr> go;
    for (const std::weak_ptr<TVideoItem> &entry : std::as_const(FSiteHeld)) {
        const TVideoItemPtr row = entry.lock();
        if (!row || !FHeld.contains(row.get()))
            continue;
        const QDateTime until = SiteResumeTime(SiteOfRow(*row));
        if (until.isValid() && until > now)
            still.append(row);
        else
            go.append(row);
    }
    FSiteHeld = still;
    for (const TVideoItemPtr &row : std::as_const(go)) {
        FHeld.remove(row.get());
        if (!row->IsPaused())
            Restart(row);
    }
    // Rows of a batch's queue that waited for their site.
    for (const TVideoItemPtr &row : FCore.Rows.Snapshot())
        if (FLauncher->IsWaiting(row.get()) && RowMayStartNow(*row) && !SiteResumeTime(SiteOfRow(*row)).isValid()
            && row->View())
            row->View()->UpdateState(QStringLiteral("Waiting"));
    LaunchNextIfBatch(FCore);
}

QString TDownloadsController::RowSite(const TVideoItem &Row) const
{
    return SiteOfRow(Row);
}

bool TDownloadsController::SiteMayStart(const QString &Site, int Running) const
{
    if (SiteResumeTime(Site).isValid())
        return false;
    const QString pacing = FCore.SettingsManager ? FCore.SettingsManager->Settings().SitePacing : QString();
    return Running < SitePacing::PaceFor(pacing, Site).Runs;
}

void TDownloadsController::WaitForSites()
{
    // A site's own runs ending call the launcher again; the time a paused site or a row's
    // next try comes does the rest.
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime first;
    auto earliest = [&first, &now](const QDateTime &t) {
        if (t > now && (!first.isValid() || t < first))
            first = t;
    };
    for (auto it = FSitePauses.cbegin(); it != FSitePauses.cend(); ++it)
        earliest(it->Until);
    for (auto it = FRetryAt.cbegin(); it != FRetryAt.cend(); ++it)
        earliest(*it);
    if (first.isValid())
        WakeAt(first);
}
