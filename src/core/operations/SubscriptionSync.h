#pragma once
#include "core/collections/SubscriptionCheck.h"
#include "core/collections/SubscriptionStore.h"
#include "core/rows/VideoItem.h"
#include "core/util/Task.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TAppCore;
class TAppOperations;

// What a check of the subscriptions did.
struct TSyncCounts
{
    int Success = 0;
    int Failed = 0;
    int Skipped = 0;
    int NewEntries = 0; // entries that passed the filters and were taken
    int PassedOver = 0; // new entries the filters left out
    int Trashed = 0;    // files retention moved to the trash
};

// The check of every subscription, the same from the window and the headless program:
// the listings in as few engine runs as the slots allow, all at once; the new entries
// that pass each subscription's filters become rows with its choices and folder and are
// downloaded; then each subscription's retention sends its older files to the trash.
// One check at a time downloads (a lock file beside the history): another waits.
class TSubscriptionSync
{
public:
    TSubscriptionSync(TAppCore &Core, TAppOperations &Ops)
        : FCore(Core)
        , FOps(Ops)
    {}

    // What the check is doing, a line at a time ("Checking ...", "2 new entries in ...").
    std::function<void(const QString &Line)> Say;
    // What went wrong, a line at a time (a subscription that cannot be listed).
    std::function<void(const QString &Line)> Problem;
    // A subscription could not be listed (the engine's reason); unset: said through Problem.
    std::function<void(const QString &Link, const QString &ErrorMsg)> ListingFailed;
    // Extra engine arguments for the listing run over these links (pacing of a site);
    // unset: none.
    std::function<QStringList(const QStringList &Links)> ListingArguments;
    // Engine runs at a time for the listings; 0: the parallel downloads of the settings.
    int Parallel = 0;
    // The rows a check made stay in the list (the window shows them); else they go when
    // the check ends.
    bool KeepRows = false;

    // Checks the subscriptions; Core.AbortCurrentProgress stops it. The object outlives
    // the task.
    TTask<TSyncCounts> Run(QList<TSubscription> Subscriptions);

    // Moves the files of the subscription beyond its retention to the trash (only files
    // its checks downloaded, regular files, never through a link); gives their number.
    static int ApplyRetention(TSubscriptionStore &Store, const TSubscription &Subscription,
                              const std::function<void(const QString &)> &Say,
                              const QDateTime &Now = QDateTime::currentDateTimeUtc());
    // Where the picture of a subscription is kept (its listing's, fetched at a check).
    static QString PicturePath(const QString &AppDataFolder, const QString &Link);
    // The entry's facts as its listing gives them.
    static TEntryFacts FactsOf(const TPlaylistEntry &Entry);

private:
    struct TTaken
    {
        int Subscription = 0;
        TVideoItemPtr Row;
        TPlaylistEntry Entry;
    };
    // New entries of one subscription still to be added.
    struct TPending
    {
        int Subscription = 0;
        QStringList Links;
        QStringList Titles;
        TPlaylistEntryList Entries;
    };
    void SayLine(const QString &Line) const
    {
        if (Say)
            Say(Line);
    }
    void ProblemLine(const QString &Line) const
    {
        if (Problem)
            Problem(Line);
    }
    // The listings of all subscriptions, in their order.
    TTask<QList<TSubscriptionCheck::TOutcome>> ListAll(QStringList Links);
    // Adds the new entries of one subscription as rows; returns the rows.
    TTask<QList<TVideoItemPtr>> AddRows(TSubscription Subscription, TPlaylistEntryList Entries, QStringList Links,
                                        QStringList Titles);
    // Fetches the pictures (subscription link, address) off the event loop's thread.
    TTask<void> FetchPictures(QList<QPair<QString, QString>> Pictures);
    // The new entries of every subscription learned together (the headless program, which
    // learns before it adds); rows with their subscription's listing, choices and folder.
    TTask<QList<TTaken>> AddTogether(QList<TSubscription> Subscriptions, QList<TPending> Pending);
    // The subscription's folder, made when missing; empty (after saying why) when unusable.
    QString FolderOf(const TSubscription &Subscription);
    // Gives the rows the subscription's folder and choices; rows that cannot take them go.
    void PrepareRows(const TSubscription &Subscription, const QString &Folder, QList<TVideoItemPtr> &Rows);
    // Downloads the rows and waits for their ends.
    TTask<void> Download(QList<TVideoItemPtr> Rows);

    TAppCore &FCore;
    TAppOperations &FOps;
};
