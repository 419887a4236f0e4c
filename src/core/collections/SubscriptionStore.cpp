/*
 * Keeps subscriptions in the history database, spread over four tables that share the trimmed link
 * as their key: the main row with its choices, a state row, the downloaded files and the entries
 * to pass over. Add writes the main row and the filter, Update goes through List and Add,
 * SetChecked and AddFile record what a check did, and Remove clears the four tables. Nothing is
 * cached: each call runs its own statements through a reference to the database, which must
 * therefore outlive this object.
 */
#include "core/collections/SubscriptionStore.h"
#include <QCoreApplication>

#include <QJsonDocument>

namespace {
// Beside the subscriptions table: what is not one of its first columns.
constexpr const char *kStateSchema = R"(
CREATE TABLE IF NOT EXISTS subscription_state(
  link TEXT PRIMARY KEY, filter TEXT, last_check INTEGER, last_new INTEGER, picture TEXT);
CREATE TABLE IF NOT EXISTS subscription_files(
  subscription TEXT NOT NULL, path TEXT NOT NULL, time INTEGER, PRIMARY KEY(subscription, path));
)";
// A stored filter is small; anything larger is not ours.
constexpr int kMaxFilterBytes = 64 * 1024;
} // namespace

// Creates the two tables the store adds for itself; the statements below take subscriptions and
// subscription_seen as given.
TSubscriptionStore::TSubscriptionStore(THistoryStore &History) : FDb(History.Db())
{
    QString ignored;
    // IF NOT EXISTS lets this run for each new store without touching stored rows. An error is
    // dropped here and shows later, when a statement on one of these tables fails.
    FDb.Exec(kStateSchema, ignored);
}

// Writes the main row with the caller's values, including title and date, over those of an
// existing row, then stores the filter in the state row. The link is the one field that must not
// be blank.
bool TSubscriptionStore::Add(TSubscription Subscription, QString &ErrorMsg)
{
    // The other methods trim the link as well, so " a " and "a" name the same subscription in all
    // four tables.
    Subscription.Link = Subscription.Link.trimmed();
    if (Subscription.Link.isEmpty()) {
        ErrorMsg = QCoreApplication::translate("TSubscriptionStore", "no link");
        return false;
    }
    // A new subscription gets the present time; Update passes the stored date, which is valid and
    // stays.
    if (!Subscription.Added.isValid())
        Subscription.Added = QDateTime::currentDateTimeUtc();
    TSqliteDb::TQuery q(FDb, "INSERT OR REPLACE INTO subscriptions(link, title, format, subtitle, convert, output, added) "
                             "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    const bool ok = q.Bind(1, Subscription.Link) && q.Bind(2, Subscription.Title) && q.Bind(3, Subscription.Format)
                    && q.Bind(4, Subscription.Subtitle) && q.Bind(5, Subscription.Convert)
                    && q.Bind(6, Subscription.Output) && q.Bind(7, int64_t(Subscription.Added.toSecsSinceEpoch()))
                    && q.Step() == TSqliteDb::TQuery::srDone;
    if (!ok) {
        ErrorMsg = q.ErrorMsg();
        return false;
    }
    // An upsert instead of a REPLACE: on an existing row only the filter changes, so the last
    // check, its count and the picture survive new choices.
    TSqliteDb::TQuery st(FDb, "INSERT INTO subscription_state(link, filter) VALUES(?1, ?2) "
                              "ON CONFLICT(link) DO UPDATE SET filter = excluded.filter");
    const QString filter = QString::fromUtf8(QJsonDocument(Subscription.Filter.ToJson()).toJson(QJsonDocument::Compact));
    if (!st.Bind(1, Subscription.Link) || !st.Bind(2, filter) || st.Step() != TSqliteDb::TQuery::srDone) {
        ErrorMsg = st.ErrorMsg();
        return false;
    }
    return true;
}

// Changes an existing subscription only: the link is looked up in List first, because Add alone
// would quietly create one that is not there.
bool TSubscriptionStore::Update(const TSubscription &Subscription, QString &ErrorMsg)
{
    TSubscription s = Subscription;
    for (const TSubscription &old : List())
        if (old.Link == Subscription.Link.trimmed()) {
            // List sorts by this date, so keeping it leaves the subscription at its place whatever
            // date the caller passed.
            s.Added = old.Added;
            return Add(s, ErrorMsg);
        }
    ErrorMsg = QCoreApplication::translate("TSubscriptionStore", "not subscribed: ") + Subscription.Link;
    return false;
}

// Works without a state row, too, and leaves a stored filter alone. An empty picture becomes NULL
// through NULLIF, and COALESCE then falls back to the stored one. The result speaks for the state
// row; a title that could not be written does not turn it false.
bool TSubscriptionStore::SetChecked(const QString &Link, const QDateTime &Time, int NewEntries, const QString &Picture,
                                    const QString &Title)
{
    TSqliteDb::TQuery q(FDb, "INSERT INTO subscription_state(link, last_check, last_new, picture) VALUES(?1, ?2, ?3, ?4) "
                             "ON CONFLICT(link) DO UPDATE SET last_check = excluded.last_check, "
                             "last_new = excluded.last_new, picture = COALESCE(NULLIF(excluded.picture, ''), picture)");
    const bool ok = q.Bind(1, Link.trimmed()) && q.Bind(2, int64_t(Time.toSecsSinceEpoch())) && q.Bind(3, int64_t(NewEntries))
                    && q.Bind(4, Picture) && q.Step() == TSqliteDb::TQuery::srDone;
    if (ok && !Title.trimmed().isEmpty()) {
        // A title the user gave stays; the listing names the others.
        TSqliteDb::TQuery t(FDb, "UPDATE subscriptions SET title = ?2 WHERE link = ?1 AND (title IS NULL OR title = '')");
        // The title comes from the listing, so its stored length is limited to 1000 characters.
        if (t.Bind(1, Link.trimmed()) && t.Bind(2, Title.trimmed().left(1000)))
            t.Step();
    }
    return ok;
}

// The key is subscription and path: a file downloaded again to the same path replaces its row, so
// it counts once and with its new time.
bool TSubscriptionStore::AddFile(const QString &Link, const QString &Path, const QDateTime &Time)
{
    TSqliteDb::TQuery q(FDb, "INSERT OR REPLACE INTO subscription_files(subscription, path, time) VALUES(?1, ?2, ?3)");
    return q.Bind(1, Link.trimmed()) && q.Bind(2, Path) && q.Bind(3, int64_t(Time.toSecsSinceEpoch()))
           && q.Step() == TSqliteDb::TQuery::srDone;
}

QList<TSubscriptionFile> TSubscriptionStore::Files(const QString &Link)
{
    QList<TSubscriptionFile> files;
    // Times are whole seconds, so files of one check can tie; the higher rowid, the row written
    // later, then comes first.
    TSqliteDb::TQuery q(FDb, "SELECT path, time FROM subscription_files WHERE subscription = ?1 ORDER BY time DESC, rowid DESC");
    if (!q.Bind(1, Link.trimmed()))
        return files;
    while (q.Step() == TSqliteDb::TQuery::srRow) {
        TSubscriptionFile f;
        int64_t time = 0;
        q.ReadText("path", f.Path);
        q.ReadInt("time", time);
        f.Time = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
        files.append(f);
    }
    return files;
}

// Drops the record alone; the file on disk is not touched here.
void TSubscriptionStore::ForgetFile(const QString &Link, const QString &Path)
{
    TSqliteDb::TQuery q(FDb, "DELETE FROM subscription_files WHERE subscription = ?1 AND path = ?2");
    if (q.Bind(1, Link.trimmed()) && q.Bind(2, Path))
        q.Step();
}

bool TSubscriptionStore::Remove(const QString &Link)
{
    const QString link = Link.trimmed();
    TSqliteDb::TQuery q(FDb, "DELETE FROM subscriptions WHERE link = ?1");
    if (!q.Bind(1, link) || q.Step() != TSqliteDb::TQuery::srDone)
        return false;
    // Read before the next deletes run, since each of them would replace this count with its own.
    const bool removed = FDb.Changes() > 0;
    // These run even when no main row was there, which clears leftovers of the link. Their
    // failures do not change the result.
    for (const char *sql : {"DELETE FROM subscription_seen WHERE subscription = ?1",
                            "DELETE FROM subscription_state WHERE link = ?1",
                            "DELETE FROM subscription_files WHERE subscription = ?1"}) {
        TSqliteDb::TQuery q2(FDb, sql);
        if (q2.Bind(1, link))
            q2.Step();
    }
    return removed;
}

QList<TSubscription> TSubscriptionStore::List()
{
    QList<TSubscription> list;
    // The LEFT JOIN keeps a subscription that has no state row; it is listed with the default
    // filter and no last check.
    TSqliteDb::TQuery q(FDb, "SELECT s.*, t.filter AS filter, t.last_check AS last_check, t.last_new AS last_new, "
                             "t.picture AS picture FROM subscriptions s LEFT JOIN subscription_state t ON t.link = s.link "
                             "ORDER BY s.added, s.rowid");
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
        QString filter;
        q.ReadText("filter", filter);
        // Text that is not valid JSON yields an empty object, so a damaged filter does not stop
        // the list.
        if (!filter.isEmpty() && filter.size() < kMaxFilterBytes)
            s.Filter = TSubscriptionFilter::FromJson(QJsonDocument::fromJson(filter.toUtf8()).object());
        int64_t lastCheck = 0;
        int64_t lastNew = 0;
        q.ReadInt("last_check", lastCheck);
        q.ReadInt("last_new", lastNew);
        // Zero means not checked yet: LastCheck then stays invalid instead of showing 1970.
        if (lastCheck > 0)
            s.LastCheck = QDateTime::fromSecsSinceEpoch(lastCheck, Qt::UTC);
        s.LastNew = int(lastNew);
        q.ReadText("picture", s.Picture);
        list.append(s);
    }
    return list;
}

// Marks the entries in one transaction, so that a failing entry takes back those before it and a
// long list needs a single commit. An entry already marked is ignored and is no error.
bool TSubscriptionStore::MarkSeen(const QString &Link, const QStringList &Entries, QString &ErrorMsg)
{
    QString ignored;
    // IMMEDIATE takes the write lock at the start rather than at the first insert.
    FDb.Exec("BEGIN IMMEDIATE", ignored);
    TSqliteDb::TQuery q(FDb, "INSERT OR IGNORE INTO subscription_seen(subscription, entry) VALUES(?1, ?2)");
    bool ok = true;
    for (const QString &entry : Entries) {
        // SQLite refuses new values on a statement that has been stepped and not reset.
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

// A failing statement reads as not seen, the same as a missing row.
bool TSubscriptionStore::IsSeen(const QString &Link, const QString &Entry)
{
    TSqliteDb::TQuery q(FDb, "SELECT 1 FROM subscription_seen WHERE subscription = ?1 AND entry = ?2");
    return q.Bind(1, Link.trimmed()) && q.Bind(2, Entry) && q.Step() == TSqliteDb::TQuery::srRow;
}
