#pragma once
#include "core/collections/SubscriptionStore.h"
#include "core/video/PlaylistEntry.h"
#include "core/util/Task.h"

#include <QList>
#include <QPair>
#include <QStringList>

class TAppCore;

// Following playlists, channels and feeds: subscribing (optionally from now on) and
// telling which entries of a followed playlist are new, from its flat listing alone, so
// entries already downloaded are never learned.
class TSubscriptionCheck
{
public:
    explicit TSubscriptionCheck(TAppCore &Core) : FCore(Core) {}

    struct TListing
    {
        QStringList Links;  // the entries' addresses (or ids), in the playlist's order
        QStringList Titles; // parallel to Links
        QList<QPair<QString, QString>> Keys; // extractor and id, parallel to Links
        TPlaylistEntryList Entries;          // what the listing says of each, parallel to Links
    };
    // How a listing or a subscribing ended: ErrorMsg says why when Ok is false.
    struct TOutcome
    {
        bool Ok = false;
        QString ErrorMsg;
        TListing Listing;
    };
    // Runs the engine's flat listing of Link (Core.AbortCurrentProgress stops it). Not Ok,
    // with the engine's reason, when it listed nothing. The object outlives the task.
    TTask<TOutcome> List(QString Link);
    // Lists several links in one engine run (the extra arguments before them), one
    // outcome per link in their order. A link that run could not list is listed alone
    // again for the engine's own reason. youtube-dl lists one link per run.
    TTask<QList<TOutcome>> ListMany(QStringList Links, QStringList Extra);
    // A listing of the lines of one link.
    static TListing ListingOf(const QStringList &Lines);
    // The entries of a listing that are neither in the history nor passed over.
    TListing NewEntries(const TSubscription &Subscription, const TListing &Listing);
    // Adds the subscription; FromNow lists it and passes over every entry it has today.
    TTask<TOutcome> Subscribe(TSubscription Subscription, bool FromNow);

    // The folder a subscription's downloads go to: its own output folder, else the
    // default one.
    static QString Folder(const TSubscription &Subscription, const QString &DefaultOutput);
    // True when its entries go to the playlist's numbered sub-folder of that folder: a
    // subscription without an output folder of its own.
    static bool UsesPlaylistFolder(const TSubscription &Subscription);
    // The lock file that lets one check at a time download.
    static QString LockPath(const QString &AppDataFolder);

private:
    TAppCore &FCore;
};
