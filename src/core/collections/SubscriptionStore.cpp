#include "core/collections/SubscriptionStore.h"
#include <QCoreApplication>

bool TSubscriptionStore::Add(TSubscription Subscription, QString &ErrorMsg)
{
    Subscription.Link = Subscription.Link.trimmed();
    if (Subscription.Link.isEmpty()) {
        ErrorMsg = QCoreApplication::translate("TSubscriptionStore", "no link");
        return false;
    }
    if (!Subscription.Added.isValid())
        Subscription.Added = QDateTime::currentDateTimeUtc();
    TSqliteDb::TQuery q(FDb, "INSERT OR REPLACE INTO subscriptions(link, title, format, subtitle, convert, output, added) "
                             "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    const bool ok = q.Bind(1, Subscription.Link) && q.Bind(2, Subscription.Title) && q.Bind(3, Subscription.Format)
                    && q.Bind(4, Subscription.Subtitle) && q.Bind(5, Subscription.Convert)
                    && q.Bind(6, Subscription.Output) && q.Bind(7, int64_t(Subscription.Added.toSecsSinceEpoch()))
                    && q.Step() == TSqliteDb::TQuery::srDone;
    if (!ok)
        ErrorMsg = q.ErrorMsg();
    return ok;
}

bool TSubscriptionStore::Remove(const QString &Link)
{
    const QString link = Link.trimmed();
    TSqliteDb::TQuery q(FDb, "DELETE FROM subscriptions WHERE link = ?1");
    if (!q.Bind(1, link) || q.Step() != TSqliteDb::TQuery::srDone)
        return false;
    const bool removed = FDb.Changes() > 0;
    TSqliteDb::TQuery seen(FDb, "DELETE FROM subscription_seen WHERE subscription = ?1");
    if (seen.Bind(1, link))
        seen.Step();
    return removed;
}

QList<TSubscription> TSubscriptionStore::List()
{
    QList<TSubscription> list;
    TSqliteDb::TQuery q(FDb, "SELECT * FROM subscriptions ORDER BY added, rowid");
    while (q.Step() == TSqliteDb::TQuery::srRow) {
        TSubscription s;
        int64_t added = 0;
        q.ReadText("link", s.Link);
        q.ReadText("title", s.Title);
        q.ReadText("format", s.Format);
        q.ReadText("subtitle", s.Subtitle);
        q.ReadText("convert", s.Convert);
        q.ReadText("output", s.Output);
        q.ReadInt("added", added);
        s.Added = QDateTime::fromSecsSinceEpoch(added, Qt::UTC);
        list.append(s);
    }
    return list;
}

bool TSubscriptionStore::MarkSeen(const QString &Link, const QStringList &Entries, QString &ErrorMsg)
{
    QString ignored;
    FDb.Exec("BEGIN IMMEDIATE", ignored);
    TSqliteDb::TQuery q(FDb, "INSERT OR IGNORE INTO subscription_seen(subscription, entry) VALUES(?1, ?2)");
    bool ok = true;
    for (const QString &entry : Entries) {
        q.Reset();
        if (!q.Bind(1, Link.trimmed()) || !q.Bind(2, entry) || q.Step() != TSqliteDb::TQuery::srDone) {
            ErrorMsg = q.ErrorMsg();
            ok = false;
            break;
        }
    }
    FDb.Exec(ok ? "COMMIT" : "ROLLBACK", ignored);
    return ok;
}

bool TSubscriptionStore::IsSeen(const QString &Link, const QString &Entry)
{
    TSqliteDb::TQuery q(FDb, "SELECT 1 FROM subscription_seen WHERE subscription = ?1 AND entry = ?2");
    return q.Bind(1, Link.trimmed()) && q.Bind(2, Entry) && q.Step() == TSqliteDb::TQuery::srRow;
}
