#pragma once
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
};

// The subscriptions, kept beside the download history (same file), with the entries a
// subscription was told to pass over ("from now on").
class TSubscriptionStore
{
public:
    // The store works on an open history file.
    explicit TSubscriptionStore(THistoryStore &History) : FDb(History.Db()) {}

    // Adds a subscription or renews its choices.
    bool Add(TSubscription Subscription, QString &ErrorMsg);
    // Removes it (and what it passed over); false when there was none.
    bool Remove(const QString &Link);
    QList<TSubscription> List();
    // Entries (their links as the listing gives them) a subscription passes over.
    bool MarkSeen(const QString &Link, const QStringList &Entries, QString &ErrorMsg);
    bool IsSeen(const QString &Link, const QString &Entry);

private:
    TSqliteDb &FDb;
};
