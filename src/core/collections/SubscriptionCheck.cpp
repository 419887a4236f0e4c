#include "core/collections/SubscriptionCheck.h"

#include "core/app/AppCore.h"
#include "core/engine/EngineOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/collections/PlaylistExtractProcess.h"
#include "core/util/Methods.h"
#include "core/util/Wait.h"

#include <memory>

namespace {
constexpr int ListingPollMs = 20;
}

bool TSubscriptionCheck::List(const QString &Link, TListing &Listing, QString &ErrorMsg)
{
    Listing = TListing();
    const TSettings &settings = FCore.SettingsManager->Settings();
    ErrorMsg = EngineOptionsProblem(settings);
    if (!ErrorMsg.isEmpty())
        return false;
    FCore.WaitForEngineProbe();
    auto process =
        std::make_unique<TPlaylistExtractProcess>(Link.trimmed(), FCore.GetEnginePath(), settings, FCore.EngineFacts);
    process->Start();
    const bool done = WaitWhile([&] { return process->IsRunning(); }, ListingPollMs, &FCore.AbortCurrentProgress);
    if (!done) {
        process->Stop();
        WaitWhile([&] { return process->IsRunning(); }, ListingPollMs);
        ErrorMsg = QStringLiteral("stopped");
        return false;
    }
    Listing.Links = process->Ids();
    Listing.Titles = process->Titles();
    Listing.Keys = process->Keys();
    Listing.Entries = process->Entries();
    if (Listing.Entries.size() != Listing.Links.size())
        Listing.Entries.clear();
    if (Listing.Links.isEmpty()) {
        const QStringList lines = process->ErrorLines();
        ErrorMsg = !lines.isEmpty() ? lines.last() : process->ErrorMsg();
        if (ErrorMsg.isEmpty())
            ErrorMsg = QStringLiteral("the listing has no entries");
        return false;
    }
    return true;
}

TSubscriptionCheck::TListing TSubscriptionCheck::NewEntries(const TSubscription &Subscription, const TListing &Listing)
{
    TListing fresh;
    TSubscriptionStore store(*FCore.History);
    for (int i = 0; i < Listing.Links.size(); ++i) {
        const QString link = Listing.Links.at(i);
        const QPair<QString, QString> key = Listing.Keys.value(i);
        if (store.IsSeen(Subscription.Link, link))
            continue;
        if (FCore.History->Find(key.first, key.second, IsValidLink(link) ? link : QString()))
            continue;
        fresh.Links.append(link);
        fresh.Titles.append(Listing.Titles.value(i));
        fresh.Keys.append(key);
        if (i < Listing.Entries.size())
            fresh.Entries.append(Listing.Entries.at(i));
    }
    return fresh;
}

bool TSubscriptionCheck::Subscribe(const TSubscription &Subscription, bool FromNow, QString &ErrorMsg)
{
    if (!FCore.History) {
        ErrorMsg = QStringLiteral("the download history cannot be opened");
        return false;
    }
    TSubscription s = Subscription;
    TListing listing;
    if (FromNow) {
        if (!List(s.Link, listing, ErrorMsg))
            return false;
    }
    TSubscriptionStore store(*FCore.History);
    if (!store.Add(s, ErrorMsg))
        return false;
    return !FromNow || store.MarkSeen(s.Link, listing.Links, ErrorMsg);
}

QString TSubscriptionCheck::Folder(const TSubscription &Subscription, const QString &DefaultOutput)
{
    return UsesPlaylistFolder(Subscription) ? DefaultOutput : Subscription.Output.trimmed();
}

bool TSubscriptionCheck::UsesPlaylistFolder(const TSubscription &Subscription)
{
    return Subscription.Output.trimmed().isEmpty();
}

QString TSubscriptionCheck::LockPath(const QString &AppDataFolder)
{
    return AppDataFolder + QStringLiteral("/sync.lock");
}
