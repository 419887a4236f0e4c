/*
 * Wraps SQLite's C interface: the outer class owns the connection, and the nested query class owns
 * one prepared statement and borrows the connection's handle. A query is prepared on construction,
 * then bound, stepped and read by column name, and Reset readies it for another round. Failures
 * come back as return values and messages, and a query that failed to prepare refuses every later
 * call. The handle is copied when the query is built, so a query must not be used after its
 * connection was closed or reopened.
 */
#include "core/util/SqliteDb.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace {
// sqlite3_open_v2 leaves a null handle only when it cannot allocate one, hence the fixed text.
QString DbMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}
} // namespace

TSqliteDb::~TSqliteDb()
{
    Close();
}

bool TSqliteDb::Open(const QString &path, bool writable, QString &errorMsg)
{
    Close();
    const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &FDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Read before Close: a failed open usually still yields a handle, which holds the message
        // and has to be released.
        errorMsg = DbMessage(FDb) + QStringLiteral(": ") + path;
        Close();
        return false;
    }
    sqlite3_busy_timeout(FDb, 2000);
    return true;
}

bool TSqliteDb::OpenOrCreate(const QString &path, QString &errorMsg)
{
    Close();
    const QByteArray name = path.toUtf8();
    // Created empty first (never through a link), and kept to its owner.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        // SQLite accepts an empty file as a new database. NewOnly fails when another process
        // created the file in the meantime, and its permissions are then left alone.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const int rc = sqlite3_open_v2(name.constData(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        errorMsg = DbMessage(FDb) + QStringLiteral(": ") + path;
        Close();
        return false;
    }
    sqlite3_busy_timeout(FDb, 10000);
    return true;
}

int TSqliteDb::Changes() const
{
    return FDb ? sqlite3_changes(FDb) : 0;
}

int TSqliteDb::ErrorCode() const
{
    // The low byte of an extended code is the primary one: 517 (SQLITE_BUSY_SNAPSHOT) gives 5
    // (SQLITE_BUSY).
    return FDb ? (sqlite3_extended_errcode(FDb) & 0xff) : 0;
}

// Both open methods set their own timeout, so this takes effect only when called after opening.
void TSqliteDb::SetBusyTimeout(int Ms)
{
    if (FDb)
        sqlite3_busy_timeout(FDb, Ms);
}

// Compares with primary codes; an extended code has to be masked first, as ErrorCode does.
bool TSqliteDb::IsDamage(int Code)
{
    return Code == SQLITE_CORRUPT || Code == SQLITE_NOTADB;
}

bool TSqliteDb::IsBusy(int Code)
{
    return Code == SQLITE_BUSY || Code == SQLITE_LOCKED;
}

void TSqliteDb::Close()
{
    if (FDb) {
        // Every statement is finalized by its own destructor before this runs; v2 still
        // releases the handle safely should one be left.
        sqlite3_close_v2(FDb);
        FDb = nullptr;
    }
}

bool TSqliteDb::Exec(const char *sql, QString &errorMsg)
{
    if (!FDb) {
        errorMsg = QStringLiteral("database is not open");
        return false;
    }
    char *msg = nullptr;
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        // The text is allocated by SQLite and must go back through sqlite3_free, which accepts
        // null.
        errorMsg = msg ? QString::fromUtf8(msg) : DbMessage(FDb);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

TSqliteDb::TQuery::TQuery(TSqliteDb &db, const char *sql) : FDb(db.FDb)
{
    if (!FDb) {
        FErrorMsg = QStringLiteral("database is not open");
        return;
    }
    if (sqlite3_prepare_v2(FDb, sql, -1, &FStmt, nullptr) != SQLITE_OK) {
        FErrorMsg = DbMessage(FDb);
        FErrorCode = sqlite3_extended_errcode(FDb) & 0xff;
        sqlite3_finalize(FStmt);
        // The null statement is what IsPrepared and the other methods test.
        FStmt = nullptr;
    }
}

TSqliteDb::TQuery::~TQuery()
{
    sqlite3_finalize(FStmt);
}

bool TSqliteDb::TQuery::Bind(int position, int64_t value)
{
    if (!FStmt)
        return false;
    if (sqlite3_bind_int64(FStmt, position, value) != SQLITE_OK) {
        FErrorMsg = DbMessage(FDb);
        return false;
    }
    return true;
}

bool TSqliteDb::TQuery::Bind(int position, const QString &value)
{
    if (!FStmt)
        return false;
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local buffer is gone when Bind
    // returns, long before Step reads the value.
    if (sqlite3_bind_text(FStmt, position, text.constData(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        FErrorMsg = DbMessage(FDb);
        return false;
    }
    return true;
}

TSqliteDb::TQuery::TStepResult TSqliteDb::TQuery::Step()
{
    if (!FStmt)
        return srError;
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return srRow;
    if (rc == SQLITE_DONE)
        return srDone;
    FErrorMsg = DbMessage(FDb);
    FErrorCode = rc & 0xff;
    return srError;
}

bool TSqliteDb::TQuery::Reset()
{
    if (!FStmt)
        return false;
    // After a failed Step, sqlite3_reset reports that step's error again, so this returns false
    // and the old bindings stay.
    if (sqlite3_reset(FStmt) != SQLITE_OK) {
        FErrorMsg = DbMessage(FDb);
        return false;
    }
    // sqlite3_reset keeps bound values; without this a parameter not bound again would reuse the
    // last round's value instead of NULL.
    sqlite3_clear_bindings(FStmt);
    return true;
}

int TSqliteDb::TQuery::ColumnIndex(const char *column) const
{
    if (!FStmt)
        return -1;
    const int count = sqlite3_column_count(FStmt);
    // When two columns share a name, the first one wins.
    for (int i = 0; i < count; ++i) {
        // Column names in SQLite are case-insensitive.
        if (sqlite3_stricmp(sqlite3_column_name(FStmt, i), column) == 0)
            return i;
    }
    return -1;
}

bool TSqliteDb::TQuery::ReadInt(const char *column, int64_t &value) const
{
    const int i = ColumnIndex(column);
    if (i < 0)
        return false;
    switch (sqlite3_column_type(FStmt, i)) {
    case SQLITE_NULL:
        value = 0;
        return true;
    case SQLITE_INTEGER:
        value = sqlite3_column_int64(FStmt, i);
        return true;
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(FStmt, i);
        // Only whole numbers pass: 3.0 reads as 3, 2.5 is refused. The bound lies below the
        // int64_t maximum of about 9.22e18, because casting a larger double is undefined.
        if (std::trunc(d) != d || std::abs(d) > 9.0e18)
            return false;
        value = static_cast<int64_t>(d);
        return true;
    }
    case SQLITE_TEXT: {
        // Text counts when all of it is an integer after trimming: " 42 " reads as 42, "4.5" and
        // empty text fail.
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(FStmt, i))).trimmed();
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (!ok)
            return false;
        value = v;
        return true;
    }
    default:
        return false;
    }
}

bool TSqliteDb::TQuery::ReadInt32(const char *column, int32_t &value) const
{
    int64_t v = 0;
    // The caller's value is left untouched on failure.
    if (!ReadInt(column, v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool TSqliteDb::TQuery::ReadText(const char *column, QString &value) const
{
    const int i = ColumnIndex(column);
    if (i < 0)
        return false;
    // Fetched before sqlite3_column_bytes, since this call may convert the value to UTF-8 and the
    // length must be that of the converted text. A number therefore reads as its digits.
    const unsigned char *text = sqlite3_column_text(FStmt, i);
    value = text ? QString::fromUtf8(reinterpret_cast<const char *>(text), sqlite3_column_bytes(FStmt, i)) : QString();
    return true;
}
