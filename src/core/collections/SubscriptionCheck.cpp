/*
 * Lists followed playlists through TPlaylistExtractProcess and sorts out the entries not met
 * before. The listing methods are coroutines that poll the process and watch
 * Core.AbortCurrentProgress. ListMany puts several links into one run and falls back to List for
 * links that run gave nothing for; Subscribe uses List to mark today's entries as seen. NewEntries
 * then compares a listing with the subscription store and the download history, relying on the
 * parallel lists of TListing.
 */
#include "core/collections/SubscriptionCheck.h"

#include "core/app/AppCore.h"
#include "core/engine/EngineOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/collections/PlaylistExtractProcess.h"
#include "core/util/Methods.h"

#include <QCoreApplication>
#include <QHash>

#include <memory>

namespace {
constexpr int ListingPollMs = 20;
}

// Link is taken by value because the coroutine still reads it after a suspension, when a caller's
// temporary would be gone.
TTask<TSubscriptionCheck::TOutcome> TSubscriptionCheck::List(QString Link)
{
    const TAppCore::TBusy busy(FCore);
    TOutcome outcome;
    const TSettings &settings = FCore.SettingsManager->Settings();
    outcome.ErrorMsg = EngineOptionsProblem(settings);
    if (!outcome.ErrorMsg.isEmpty())
        co_return outcome;
    // Has to come before the process is created and started: Start builds the arguments from
    // EngineFacts.
    co_await FCore.EngineProbeDone();
    auto process =
        std::make_unique<TPlaylistExtractProcess>(Link.trimmed(), FCore.GetEnginePath(), settings, FCore.EngineFacts);
    TPlaylistExtractProcess *running = process.get();
    process->Start();
    const bool done =
        co_await TSuspendWhile([running] { return running->IsRunning(); }, &FCore.AbortCurrentProgress, ListingPollMs);
    if (!done) {
        process->Stop();
        // Waits without the abort flag, which is what ended the first wait. The process must have
        // reported its end before the unique_ptr destroys it.
        co_await TSuspendWhile([running] { return running->IsRunning(); }, nullptr, ListingPollMs);
        outcome.ErrorMsg = QStringLiteral("stopped");
        co_return outcome;
    }
    TListing &listing = outcome.Listing;
    listing.Links = process->Ids();
    listing.Titles = process->Titles();
    listing.Keys = process->Keys();
    listing.Entries = process->Entries();
    // Entries may be used by index next to Links, so a list of another length is dropped whole;
    // NewEntries copes with an empty one.
    if (listing.Entries.size() != listing.Links.size())
        listing.Entries.clear();
    // Success is judged by the entries and not by the exit code, so a listing with some failed
    // entries still counts.
    if (listing.Links.isEmpty()) {
        const QStringList lines = process->ErrorLines();
        outcome.ErrorMsg = !lines.isEmpty() ? lines.last() : process->ErrorMsg();
        if (outcome.ErrorMsg.isEmpty())
            outcome.ErrorMsg = QCoreApplication::translate("TSubscriptionCheck", "the listing has no entries");
        outcome.Listing = TListing();
        co_return outcome;
    }
    outcome.Ok = true;
    co_return outcome;
}

// Links and titles are copied from the entries. KeysOf accepts the same lines as EntriesOf, so
// index i means the same entry in all four lists.
TSubscriptionCheck::TListing TSubscriptionCheck::ListingOf(const QStringList &Lines)
{
    TListing listing;
    listing.Entries = TPlaylistExtractProcess::EntriesOf(Lines);
    listing.Keys = TPlaylistExtractProcess::KeysOf(Lines);
    for (const TPlaylistEntry &e : listing.Entries) {
        listing.Links.append(e.Link);
        listing.Titles.append(e.Title);
    }
    return listing;
}

TTask<QList<TSubscriptionCheck::TOutcome>> TSubscriptionCheck::ListMany(QStringList Links, QStringList Extra)
{
    QList<TOutcome> outcomes;
    const TSettings &settings = FCore.SettingsManager->Settings();
    // A single link needs no marks, and youtube-dl gets a run of its own for each link.
    if (Links.size() < 2 || settings.UseYoutubeDl) {
        for (const QString &link : Links) {
            TOutcome one = co_await List(link);
            outcomes.append(std::move(one));
            // After an abort the remaining links are not tried, so the result can be shorter than
            // Links.
            if (FCore.AbortCurrentProgress)
                break;
        }
        co_return outcomes;
    }
    QHash<QString, QStringList> byLink;
    {
        // Held for this block only: it is released, and the process destroyed, before List takes
        // its own below.
        const TAppCore::TBusy busy(FCore);
        TOutcome problem;
        problem.ErrorMsg = EngineOptionsProblem(settings);
        if (!problem.ErrorMsg.isEmpty()) {
            // The one problem is repeated for every link, so that callers can match outcomes to
            // links by position.
            for (int i = 0; i < Links.size(); ++i)
                outcomes.append(problem);
            co_return outcomes;
        }
        co_await FCore.EngineProbeDone();
        // Trimmed in place because the same text goes to the engine, comes back in the marks and
        // is looked up in byLink below.
        for (QString &link : Links)
            link = link.trimmed();
        auto process = std::make_unique<TPlaylistExtractProcess>(Links.first(), FCore.GetEnginePath(), settings,
                                                                 FCore.EngineFacts);
        // The constructor took the first link and these are the rest; Start reads both settings,
        // so they must be made before it.
        process->SetMoreLinks(Links.mid(1));
        process->SetExtraArguments(Extra);
        TPlaylistExtractProcess *running = process.get();
        process->Start();
        const bool done = co_await TSuspendWhile([running] { return running->IsRunning(); }, &FCore.AbortCurrentProgress,
                                                 ListingPollMs);
        if (!done) {
            process->Stop();
            co_await TSuspendWhile([running] { return running->IsRunning(); }, nullptr, ListingPollMs);
            TOutcome stopped;
            stopped.ErrorMsg = QStringLiteral("stopped");
            for (int i = 0; i < Links.size(); ++i)
                outcomes.append(stopped);
            co_return outcomes;
        }
        // Copied out here because the process, and its output with it, ends with this block.
        byLink = process->LinesByLink();
    }
    for (const QString &link : Links) {
        const auto it = byLink.constFind(link);
        // No element means the playlist was never marked as listed, an empty one that it was
        // marked without entries.
        if (it == byLink.constEnd() || it->isEmpty()) {
            // Listed alone, the engine says why (or lists it after all).
            TOutcome alone = co_await List(link);
            outcomes.append(std::move(alone));
            continue;
        }
        TOutcome outcome;
        outcome.Ok = true;
        outcome.Listing = ListingOf(*it);
        outcomes.append(std::move(outcome));
    }
    co_return outcomes;
}

// Keeps the listing's order and leaves out entries that the store has as seen or the history
// finds. Core.History must be open, as it is used without a test.
TSubscriptionCheck::TListing TSubscriptionCheck::NewEntries(const TSubscription &Subscription, const TListing &Listing)
{
    TListing fresh;
    TSubscriptionStore store(*FCore.History);
    for (int i = 0; i < Listing.Links.size(); ++i) {
        const QString link = Listing.Links.at(i);
        const QPair<QString, QString> key = Listing.Keys.value(i);
        if (store.IsSeen(Subscription.Link, link))
            continue;
        // An entry known only by its id is looked up by extractor and id, with an empty link.
        if (FCore.History->Find(key.first, key.second, IsValidLink(link) ? link : QString()))
            continue;
        fresh.Links.append(link);
        fresh.Titles.append(Listing.Titles.value(i));
        fresh.Keys.append(key);
        // List may have cleared Entries, so its length is tested apart from that of Links.
        if (i < Listing.Entries.size())
            fresh.Entries.append(Listing.Entries.at(i));
    }
    return fresh;
}

TTask<TSubscriptionCheck::TOutcome> TSubscriptionCheck::Subscribe(TSubscription Subscription, bool FromNow)
{
    TOutcome outcome;
    if (!FCore.History) {
        outcome.ErrorMsg = QCoreApplication::translate("TSubscriptionCheck", "the download history cannot be opened");
        co_return outcome;
    }
    if (FromNow) {
        // Listed before anything is stored, so a link that cannot be listed adds no subscription.
        outcome = co_await List(Subscription.Link);
        if (!outcome.Ok)
            co_return outcome;
        // List left this true; it is reset so that a failing Add is not returned as a success.
        outcome.Ok = false;
    }
    TSubscriptionStore store(*FCore.History);
    if (!store.Add(Subscription, outcome.ErrorMsg))
        co_return outcome;
    outcome.Ok = !FromNow || store.MarkSeen(Subscription.Link, outcome.Listing.Links, outcome.ErrorMsg);
    co_return outcome;
}

QString TSubscriptionCheck::Folder(const TSubscription &Subscription, const QString &DefaultOutput)
{
    return UsesPlaylistFolder(Subscription) ? DefaultOutput : Subscription.Output.trimmed();
}

// An output folder of nothing but spaces counts as none, here and so in Folder too.
bool TSubscriptionCheck::UsesPlaylistFolder(const TSubscription &Subscription)
{
    return Subscription.Output.trimmed().isEmpty();
}

QString TSubscriptionCheck::LockPath(const QString &AppDataFolder)
{
    return AppDataFolder + QStringLiteral("/sync.lock");
}
