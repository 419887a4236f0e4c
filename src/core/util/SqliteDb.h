#pragma once
#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

// One connection to an existing SQLite file. The destructor closes it, so every path out
// of a catalogue operation (success, failed query, exception) releases the file.
class TSqliteDb
{
public:
    // One prepared statement on the connection; finalized by its destructor. Values go in
    // through Bind, never into the SQL text.
    class TQuery
    {
    public:
        TQuery(TSqliteDb &db, const char *sql);
        ~TQuery();
        TQuery(const TQuery &) = delete;
        TQuery &operator=(const TQuery &) = delete;

        bool IsPrepared() const { return FStmt != nullptr; }
        // Message of the last failure of this statement (preparing, binding or stepping),
        // and SQLite's primary result code of it (0 when none failed).
        const QString &ErrorMsg() const { return FErrorMsg; }
        int ErrorCode() const { return FErrorCode; }

        // Position is 1-based as in SQLite.
        bool Bind(int position, int64_t value);
        bool Bind(int position, const QString &value);

        enum TStepResult { srRow, srDone, srError };
        TStepResult Step();
        // Makes the statement ready to run again with new values.
        bool Reset();

        // Reads the named column of the current row. False when the column is missing or
        // its value is not an integer (NULL reads as 0).
        bool ReadInt(const char *column, int64_t &value) const;
        // The same, limited to the 32-bit range.
        bool ReadInt32(const char *column, int32_t &value) const;
        // Reads the named column as text (NULL reads as empty). False when it is missing.
        bool ReadText(const char *column, QString &value) const;

    private:
        int ColumnIndex(const char *column) const;

        sqlite3 *FDb = nullptr;
        sqlite3_stmt *FStmt = nullptr;
        QString FErrorMsg;
        int FErrorCode = 0;
    };

    TSqliteDb() = default;
    ~TSqliteDb();
    TSqliteDb(const TSqliteDb &) = delete;
    TSqliteDb &operator=(const TSqliteDb &) = delete;

    // Opens an existing database file, read-only or for writing; a missing file is never
    // created. On failure returns false with the reason in errorMsg.
    bool Open(const QString &path, bool writable, QString &errorMsg);
    // Opens the file for writing and creates it (readable by the user only) when missing.
    bool OpenOrCreate(const QString &path, QString &errorMsg);
    void Close();

    // Runs a statement without values or results (BEGIN, COMMIT, ROLLBACK).
    bool Exec(const char *sql, QString &errorMsg);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    // SQLite's primary result code of the connection's last failure.
    int ErrorCode() const;
    // How long a statement waits for another connection's lock before it fails as busy.
    void SetBusyTimeout(int Ms);
    // The result codes of a file that is no database or a damaged one.
    static bool IsDamage(int Code);
    static bool IsBusy(int Code);

private:
    sqlite3 *FDb = nullptr;
};
