#pragma once
#include "core/collections/SubscriptionFilter.h"
#include "core/history/HistoryStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A followed playlist, channel or feed with the choices its new entries download with.
struct TSubscription
{
    QString Link;
    QString Title;
    QString Format;   // interface-format id or text; empty: the usual choice
    QString Subtitle; // language code; empty: none
    QString Convert;  // conversion title; empty: none
    QString Output;   // folder; empty: the output folder of the settings
    QDateTime Added;
    TSubscriptionFilter Filter;
    // What the last check found: when, how many new entries, the picture it showed.
    QDateTime LastCheck;
    int LastNew = 0;
    QString Picture; // address of the playlist's (or its newest entry's) picture
};

// A file a subscription's check downloaded, for its retention.
struct TSubscriptionFile
{
    QString Path;
    QDateTime Time;
};

// The subscriptions, kept beside the download history (same file), with the entries a
// subscription was told to pass over ("from now on").
class TSubscriptionStore
{
public:
    // The store works on an open history file.
    explicit TSubscriptionStore(THistoryStore &History);

    // Adds a subscription or renews its choices.
    bool Add(TSubscription Subscription, QString &ErrorMsg);
    // Removes it (and what it passed over); false when there was none.
    bool Remove(const QString &Link);
    QList<TSubscription> List();
    // Entries (their links as the listing gives them) a subscription passes over.
    bool MarkSeen(const QString &Link, const QStringList &Entries, QString &ErrorMsg);
    bool IsSeen(const QString &Link, const QString &Entry);
    // Changes the choices, folder, title and filter of a subscription (not its link).
    bool Update(const TSubscription &Subscription, QString &ErrorMsg);
    // Keeps what a check found (time, new entries, picture when not empty).
    bool SetChecked(const QString &Link, const QDateTime &Time, int NewEntries, const QString &Picture,
                    const QString &Title);
    // The files its checks downloaded, newest first, and their bookkeeping.
    bool AddFile(const QString &Link, const QString &Path, const QDateTime &Time);
    QList<TSubscriptionFile> Files(const QString &Link);
    void ForgetFile(const QString &Link, const QString &Path);

private:
    TSqliteDb &FDb;
};
