#include "core/operations/SubscriptionSync.h"

#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/download/CommandLine.h"
#include "core/engine/FailureReason.h"
#include "core/operations/AppOperations.h"
#include "core/operations/RowChoices.h"
#include "core/settings/SettingsManager.h"
#include "core/util/Downloader.h"
#include "core/util/Methods.h"
#include "core/video/PictureFetch.h"
#include "platform/FileLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int PollMs = 20;
constexpr int LockPollMs = 200;
// A subscription's picture is small: a larger answer is not kept.
constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
constexpr int kPictureTimeMs = 20000;

using TListJob = TResultJob<QList<TSubscriptionCheck::TOutcome>>;

QString Entries(int n)
{
    return n == 1 ? QStringLiteral("1 new entry") : QStringLiteral("%1 new entries").arg(n);
}

// The facts of a learned row, over what its listing said.
TEntryFacts RowFacts(const TVideoItem &Row, TEntryFacts Facts)
{
    const TVideoInfoPtr &video = Row.Video();
    if (!video)
        return Facts;
    if (!video->Title.trimmed().isEmpty() && Facts.Title.isEmpty())
        Facts.Title = video->Title;
    if (video->Duration > 0)
        Facts.Duration = video->Duration;
    const QDate uploaded = TSubscriptionFilter::ParseDate(video->Fields.value(QStringLiteral("upload_date")));
    if (uploaded.isValid())
        Facts.Uploaded = uploaded;
    return Facts;
}

} // namespace

QString TSubscriptionSync::PicturePath(const QString &AppDataFolder, const QString &Link)
{
    return AppDataFolder + QStringLiteral("/subscription-pictures/")
           + QString::fromLatin1(QCryptographicHash::hash(Link.trimmed().toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".img");
}

TTask<void> TSubscriptionSync::FetchPictures(QList<QPair<QString, QString>> Pictures)
{
    if (Pictures.isEmpty())
        co_return;
    const QString folder = FCore.AppDataFolder + QStringLiteral("/subscription-pictures");
    if (QFileInfo(folder).isSymLink() || !QDir().mkpath(folder))
        co_return;
    QList<QPair<QString, QString>> jobs;
    for (const auto &p : Pictures)
        jobs.append({PicturePath(FCore.AppDataFolder, p.first), p.second});
    const QString agent = TPictureFetch::BrowserUserAgent();
    // The fetch ends with the check, also when the check itself is dropped.
    struct TWorker
    {
        std::atomic<bool> Done{false};
        std::atomic<bool> Stop{false};
        std::thread Thread;
        ~TWorker()
        {
            Stop = true;
            if (Thread.joinable())
                Thread.join();
        }
    };
    auto worker = std::make_unique<TWorker>();
    TWorker *w = worker.get();
    w->Thread = std::thread([jobs, agent, w] {
        for (const auto &job : jobs) {
            TDownloader d;
            d.SetMaxBytes(kMaxPictureBytes);
            d.SetTimeLimitMs(kPictureTimeMs);
            d.SetAbortFlag(&w->Stop);
            QString error;
            d.DownloadToFile(job.second, agent, job.first, error);
        }
        w->Done = true;
    });
    co_await TSuspendWhile([w] { return !w->Done.load(); }, &FCore.AbortCurrentProgress, PollMs);
}

TEntryFacts TSubscriptionSync::FactsOf(const TPlaylistEntry &Entry)
{
    TEntryFacts facts;
    facts.Title = Entry.Title;
    facts.Link = Entry.Link;
    facts.Duration = qint64(Entry.Duration);
    facts.Uploaded = Entry.Uploaded;
    facts.LiveStatus = Entry.LiveStatus;
    return facts;
}

TTask<QList<TSubscriptionCheck::TOutcome>> TSubscriptionSync::ListAll(QStringList Links)
{
    const int slots = std::max(1, Parallel > 0 ? Parallel : FCore.SettingsManager->Settings().ProcessCount);
    const int groups = std::max(1, std::min<int>(slots, int(Links.size())));
    // Even shares in the subscriptions' order, so the outcomes join up again in order.
    std::vector<std::unique_ptr<TSubscriptionCheck>> checks;
    std::vector<std::unique_ptr<TListJob>> jobs;
    for (int g = 0; g < groups; ++g) {
        const int first = int(qint64(Links.size()) * g / groups);
        const int last = int(qint64(Links.size()) * (g + 1) / groups);
        const QStringList share = Links.mid(first, last - first);
        checks.push_back(std::make_unique<TSubscriptionCheck>(FCore));
        jobs.push_back(std::make_unique<TListJob>());
        const QStringList extra = ListingArguments ? ListingArguments(share) : QStringList();
        jobs.back()->Start(checks.back()->ListMany(share, extra));
    }
    std::vector<TListJob *> pointers;
    for (const std::unique_ptr<TListJob> &job : jobs)
        pointers.push_back(job.get());
    TListJob *const *running = pointers.data();
    const int count = int(pointers.size());
    co_await TSuspendWhile(
        [running, count] {
            for (int i = 0; i < count; ++i)
                if (running[i]->IsRunning())
                    return true;
            return false;
        },
        nullptr, PollMs);
    QList<TSubscriptionCheck::TOutcome> outcomes;
    for (const std::unique_ptr<TListJob> &job : jobs)
        if (job->HasResult())
            outcomes += job->Result();
    while (outcomes.size() < Links.size()) {
        TSubscriptionCheck::TOutcome stopped;
        stopped.ErrorMsg = QStringLiteral("stopped");
        outcomes.append(stopped);
    }
    co_return outcomes;
}

TTask<QList<TVideoItemPtr>> TSubscriptionSync::AddRows(TSubscription Subscription, TPlaylistEntryList Entries,
                                                       QStringList Links, QStringList Titles)
{
    QList<TVideoItemPtr> rows;
    // This subscription's folder for its downloads.
    const QString folder = FolderOf(Subscription);
    if (folder.isEmpty())
        co_return rows;
    QSet<const TVideoItem *> before;
    for (const TVideoItemPtr &row : FCore.Rows)
        before.insert(row.get());
    // A check takes every new entry: the window's picker is not asked.
    auto pick = std::move(FOps.Adder->PickEntries);
    FOps.Adder->PickEntries = nullptr;
    if (!Entries.isEmpty()) {
        for (TPlaylistEntry &entry : Entries)
            if (entry.PlaylistTitle.trimmed().isEmpty())
                entry.PlaylistTitle = Subscription.Title;
        co_await FOps.Adder->AddPlaylistEntries(Subscription.Link, Entries);
    } else {
        co_await FOps.Adder->AddVideoIds(Links, Titles);
    }
    FOps.Adder->PickEntries = std::move(pick);
    for (const TVideoItemPtr &row : FCore.Rows)
        if (!before.contains(row.get()))
            rows.append(row);
    PrepareRows(Subscription, folder, rows);
    co_return rows;
}

void TSubscriptionSync::PrepareRows(const TSubscription &Subscription, const QString &Folder,
                                    QList<TVideoItemPtr> &Rows)
{
    // In the default output folder a subscription's files go to the playlist's own
    // sub-folder, numbered; a folder of its own takes them as they are named.
    TRowChoices choices;
    choices.Format = Subscription.Format;
    choices.Subtitle = Subscription.Subtitle;
    choices.Convert = Subscription.Convert;
    for (qsizetype i = Rows.size() - 1; i >= 0; --i) {
        const TVideoItemPtr row = Rows.at(i);
        row->OwnFolder = TVideoItem::TOwnFolder{Folder, TSubscriptionCheck::UsesPlaylistFolder(Subscription)};
        const int index = FCore.Rows.IndexOf(row);
        const QString problem = index < 0 ? QString() : ApplyRowChoices(FCore, FOps, index, choices);
        if (!problem.isEmpty()) {
            ProblemLine(QStringLiteral("%1: %2").arg(row->Video() ? row->Video()->Title : QString(), problem));
            FOps.Downloads->DeleteVideoUIItem(index);
            Rows.removeAt(i);
        }
    }
}

QString TSubscriptionSync::FolderOf(const TSubscription &Subscription)
{
    const QString folder = TSubscriptionCheck::Folder(Subscription, FCore.SettingsManager->Settings().OutputFolderPath);
    QString error = FCore.OutputFolderProblem(folder);
    if (error.isEmpty() && !QDir().mkpath(folder))
        error = QStringLiteral("Unable to create output folder ") + folder;
    if (!error.isEmpty()) {
        ProblemLine(error);
        return QString();
    }
    return folder;
}

TTask<QList<TSubscriptionSync::TTaken>> TSubscriptionSync::AddTogether(QList<TSubscription> Subscriptions,
                                                                       QList<TPending> Pending)
{
    // One learning of every new entry of every subscription, in the slots' stride; each
    // row then takes what its listing said (the feed's title, its place) and its
    // subscription's choices.
    QList<TTaken> taken;
    QStringList links;
    QStringList titles;
    QHash<QString, QPair<int, TPlaylistEntry>> byKey;
    QHash<int, QString> folders;
    for (const TPending &p : Pending) {
        const QString folder = FolderOf(Subscriptions.at(p.Subscription));
        if (folder.isEmpty())
            continue;
        folders.insert(p.Subscription, folder);
        for (int k = 0; k < p.Links.size(); ++k) {
            links.append(p.Links.at(k));
            titles.append(p.Titles.value(k));
            TPlaylistEntry entry = k < p.Entries.size() ? p.Entries.at(k) : TPlaylistEntry();
            if (entry.Link.isEmpty()) {
                entry.Link = p.Links.at(k);
                entry.Title = p.Titles.value(k);
            }
            if (entry.PlaylistTitle.trimmed().isEmpty())
                entry.PlaylistTitle = Subscriptions.at(p.Subscription).Title;
            byKey.insert(TVideoAdder::SameLinkKey(p.Links.at(k)), {p.Subscription, entry});
        }
    }
    if (links.isEmpty())
        co_return taken;
    QSet<const TVideoItem *> before;
    for (const TVideoItemPtr &row : FCore.Rows)
        before.insert(row.get());
    auto pick = std::move(FOps.Adder->PickEntries);
    FOps.Adder->PickEntries = nullptr;
    co_await FOps.Adder->AddVideoIds(links, titles);
    FOps.Adder->PickEntries = std::move(pick);
    QHash<int, QList<TVideoItemPtr>> rowsOf;
    for (const TVideoItemPtr &row : FCore.Rows) {
        if (before.contains(row.get()) || !row->Video())
            continue;
        const auto it = byKey.constFind(TVideoAdder::SameLinkKey(row->Video()->Url));
        if (it == byKey.constEnd())
            continue;
        TVideoAdder::ApplyListing(*row->Video(), it->second);
        row->NotifyChanged();
        rowsOf[it->first].append(row);
    }
    for (auto it = rowsOf.begin(); it != rowsOf.end(); ++it) {
        PrepareRows(Subscriptions.at(it.key()), folders.value(it.key()), it.value());
        for (const TVideoItemPtr &row : it.value()) {
            TTaken t;
            t.Subscription = it.key();
            t.Row = row;
            t.Entry = byKey.value(TVideoAdder::SameLinkKey(row->Video()->Url)).second;
            taken.append(t);
        }
    }
    co_return taken;
}

TTask<void> TSubscriptionSync::Download(QList<TVideoItemPtr> Rows)
{
    if (Rows.isEmpty())
        co_return;
    QSet<const TVideoItem *> ours;
    for (const TVideoItemPtr &row : Rows)
        ours.insert(row.get());
    if (FCore.IsBatchDownloadMode) {
        // A running "Download All" takes them into its queue.
        for (const TVideoItemPtr &row : Rows)
            FOps.Downloads->JoinBatch(FCore.Rows.IndexOf(row));
    } else {
        // Only the check's rows: the user's other rows wait for their own "Download All".
        FOps.Downloads->BatchTakes = [ours](const TVideoItem &row) { return ours.contains(&row); };
        co_await FOps.Downloads->DownloadAll();
        FOps.Downloads->BatchTakes = nullptr;
    }
    TAppCore *core = &FCore;
    co_await TSuspendWhile([core] { return core->IsBatchDownloadMode; }, nullptr, PollMs);
    // A stop leaves children that end a moment later; wait for them so nothing is left.
    const QList<TVideoItemPtr> *rows = &Rows;
    co_await TSuspendWhile(
        [rows] {
            for (const TVideoItemPtr &row : *rows)
                if (row->State() == tdsDownloading)
                    return true;
            return false;
        },
        nullptr, PollMs);
}

TTask<TSyncCounts> TSubscriptionSync::Run(QList<TSubscription> Subscriptions)
{
    TSyncCounts counts;
    if (!FCore.History) {
        ProblemLine(QStringLiteral("the download history cannot be opened"));
        ++counts.Failed;
        co_return counts;
    }
    // One check at a time downloads: another waits until the first is over and then
    // finds its downloads in the history.
    ProcessLocks::TFileLock lock;
    const QString lockPath = TSubscriptionCheck::LockPath(FCore.AppDataFolder);
    if (!lock.TryLock(lockPath)) {
        if (!lock.HeldElsewhere()) {
            ProblemLine(QStringLiteral("unable to lock ") + lockPath);
            ++counts.Failed;
            co_return counts;
        }
        SayLine(QStringLiteral("Another check of the subscriptions is running; waiting for it to end."));
        ProcessLocks::TFileLock *waiting = &lock;
        const QString *path = &lockPath;
        co_await TSuspendWhile([waiting, path] { return !waiting->TryLock(*path); }, &FCore.AbortCurrentProgress,
                               LockPollMs);
        if (!lock.IsHeld()) {
            ++counts.Failed;
            co_return counts;
        }
    }
    co_await FCore.EngineProbeDone();

    QStringList links;
    for (const TSubscription &s : Subscriptions)
        links.append(s.Link.trimmed());
    SayLine(Subscriptions.size() == 1 ? QStringLiteral("Checking ") + links.first()
                                      : QStringLiteral("Checking %1 subscriptions").arg(Subscriptions.size()));
    const QList<TSubscriptionCheck::TOutcome> outcomes = co_await ListAll(links);

    TSubscriptionStore store(*FCore.History);
    TSubscriptionCheck check(FCore);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<TTaken> taken;
    QList<TPending> pending;
    int expected = 0;
    QList<QPair<QString, QString>> pictures;
    for (int i = 0; i < Subscriptions.size() && !FCore.AbortCurrentProgress; ++i) {
        const TSubscription &s = Subscriptions.at(i);
        const TSubscriptionCheck::TOutcome &listed = outcomes.at(i);
        if (!listed.Ok) {
            if (ListingFailed) {
                ListingFailed(s.Link, listed.ErrorMsg);
            } else {
                // Plain words first; the engine's own line below for details.
                const QString plain = FailureReason::PlainWords(listed.ErrorMsg);
                ProblemLine(plain + QLatin1Char(' ') + s.Link);
                if (plain != listed.ErrorMsg.trimmed())
                    SayLine(QStringLiteral("  ") + listed.ErrorMsg.trimmed());
            }
            ++counts.Failed;
            continue;
        }
        const TSubscriptionCheck::TListing fresh = check.NewEntries(s, listed.Listing);
        // The listing names the playlist and shows its picture.
        QString picture;
        QString title;
        for (const TPlaylistEntry &e : listed.Listing.Entries) {
            if (picture.isEmpty())
                picture = e.Thumbnail;
            if (title.isEmpty())
                title = e.PlaylistTitle;
        }
        // The filters decide on what the listing tells; what it does not tell is asked
        // again once the entry is learned.
        TSubscriptionCheck::TListing pass;
        QStringList passedOver;
        for (int k = 0; k < fresh.Links.size(); ++k) {
            TPlaylistEntry entry;
            if (k < fresh.Entries.size())
                entry = fresh.Entries.at(k);
            else {
                entry.Link = fresh.Links.at(k);
                entry.Title = fresh.Titles.value(k);
            }
            if (!s.Filter.Rejects(FactsOf(entry)).isEmpty()) {
                passedOver.append(fresh.Links.at(k));
                continue;
            }
            pass.Links.append(fresh.Links.at(k));
            pass.Titles.append(fresh.Titles.value(k));
            if (k < fresh.Entries.size())
                pass.Entries.append(entry);
        }
        if (!passedOver.isEmpty()) {
            QString ignored;
            store.MarkSeen(s.Link, passedOver, ignored);
            counts.PassedOver += int(passedOver.size());
        }
        store.SetChecked(s.Link, now, int(pass.Links.size()), picture, title);
        if (IsValidLink(picture)
            && (picture != s.Picture || !QFileInfo::exists(PicturePath(FCore.AppDataFolder, s.Link))))
            pictures.append({s.Link, picture});
        if (pass.Links.isEmpty()) {
            SayLine(QStringLiteral("No new entries in ") + s.Link
                    + (passedOver.isEmpty() ? QString()
                                            : QStringLiteral(" (%1 left out by its filters)").arg(passedOver.size())));
            continue;
        }
        SayLine(Entries(int(pass.Links.size())) + QStringLiteral(" in ") + s.Link);
        expected += int(pass.Links.size());
        if (!FOps.Adder->ListingFirst) {
            pending.append(TPending{i, pass.Links, pass.Titles, pass.Entries});
            continue;
        }
        const QList<TVideoItemPtr> rows = co_await AddRows(s, pass.Entries, pass.Links, pass.Titles);
        for (const TVideoItemPtr &row : rows) {
            TTaken t;
            t.Subscription = i;
            t.Row = row;
            // The listing's entry of the row: the same address.
            for (const TPlaylistEntry &e : pass.Entries)
                if (row->Video()
                    && (e.Link == row->Video()->Url
                        || TVideoAdder::SameLinkKey(e.Link) == TVideoAdder::SameLinkKey(row->Video()->Url))) {
                    t.Entry = e;
                    break;
                }
            taken.append(t);
        }
    }
    if (!pending.isEmpty())
        taken += co_await AddTogether(Subscriptions, pending);
    // What could not be added (or could not take its subscription's choices) failed.
    counts.Failed += std::max(0, expected - int(taken.size()));

    co_await FetchPictures(pictures);

    // Learned now, an entry may turn out to be one the filters leave out.
    QList<TVideoItemPtr> download;
    for (const TTaken &t : taken) {
        const TSubscription &s = Subscriptions.at(t.Subscription);
        if (s.Filter.HasEntryRules()) {
            co_await FOps.Downloads->LearnDetails(t.Row);
            const QString reason = s.Filter.Rejects(RowFacts(*t.Row, FactsOf(t.Entry)));
            if (!reason.isEmpty()) {
                SayLine(QStringLiteral("Left out (%1): %2")
                            .arg(reason, t.Row->Video() ? t.Row->Video()->Title : QString()));
                QString ignored;
                store.MarkSeen(s.Link, {t.Entry.Link.isEmpty() ? t.Row->Video()->Url : t.Entry.Link}, ignored);
                ++counts.PassedOver;
                const int index = FCore.Rows.IndexOf(t.Row);
                if (index >= 0)
                    FOps.Downloads->DeleteVideoUIItem(index);
                continue;
            }
        }
        ++counts.NewEntries;
        download.append(t.Row);
    }
    if (!FCore.AbortCurrentProgress)
        co_await Download(download);

    // What each check downloaded is the subscription's, for its retention.
    for (const TTaken &t : taken) {
        if (!t.Row->IsDone()) {
            if (download.contains(t.Row)) {
                if (t.Row->State() == tdsSkipped)
                    ++counts.Skipped;
                else
                    ++counts.Failed;
            }
            continue;
        }
        ++counts.Success;
        const TCommandLine *chain = t.Row->CommandLine();
        if (!chain || chain->FinalOutputFilePath().isEmpty())
            continue;
        // Newest by upload where it is known, else by when it came.
        QDate uploaded = RowFacts(*t.Row, FactsOf(t.Entry)).Uploaded;
        const QDateTime time = uploaded.isValid() ? uploaded.startOfDay(Qt::UTC) : now;
        store.AddFile(Subscriptions.at(t.Subscription).Link, chain->FinalOutputFilePath(), time);
    }
    for (const TSubscription &s : Subscriptions)
        if (s.Filter.HasRetention())
            counts.Trashed += ApplyRetention(store, s, Say, now);
    if (!KeepRows)
        for (const TTaken &t : taken) {
            const int index = FCore.Rows.IndexOf(t.Row);
            if (index >= 0)
                FOps.Downloads->DeleteVideoUIItem(index);
        }
    co_return counts;
}

int TSubscriptionSync::ApplyRetention(TSubscriptionStore &Store, const TSubscription &Subscription,
                                      const std::function<void(const QString &)> &Say, const QDateTime &Now)
{
    const TSubscriptionFilter &f = Subscription.Filter;
    if (!f.HasRetention())
        return 0;
    int kept = 0;
    int trashed = 0;
    for (const TSubscriptionFile &file : Store.Files(Subscription.Link)) {
        const QFileInfo info(file.Path);
        if (!info.exists() && !info.isSymLink()) {
            // Gone by other hands: nothing to keep count of.
            Store.ForgetFile(Subscription.Link, file.Path);
            continue;
        }
        const bool tooMany = f.KeepCount > 0 && kept >= f.KeepCount;
        const bool tooOld = f.KeepDays > 0 && file.Time.isValid() && file.Time.daysTo(Now) > f.KeepDays;
        if (!tooMany && !tooOld) {
            ++kept;
            continue;
        }
        // Only a file of ours goes: a link put in its place is not followed.
        if (info.isSymLink() || !info.isFile()) {
            if (Say)
                Say(QStringLiteral("Kept (not a plain file): ") + file.Path);
            continue;
        }
        QFile target(file.Path);
        if (target.moveToTrash()) {
            ++trashed;
            Store.ForgetFile(Subscription.Link, file.Path);
            if (Say)
                Say(QStringLiteral("Moved to the trash: ") + file.Path);
        } else if (Say) {
            Say(QStringLiteral("Unable to move to the trash: ") + file.Path);
        }
    }
    return trashed;
}
