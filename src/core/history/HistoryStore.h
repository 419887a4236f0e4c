#pragma once
#include "core/util/SqliteDb.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QTimer;

// One finished download. The key is the site's extractor (lower-cased, as the engine's
// own archive writes it) and the video's id; a video without both is keyed by its link,
// and so is one the engine knows only by its link (the generic extractor takes the id
// from the file name, and most streams are "index.m3u8").
struct THistoryEntry
{
    QString Extractor;
    QString VideoId;
    // The engine's own id where the key holds the link instead; empty: VideoId is it.
    QString ArchiveId;
    QString Title;
    QString Link;
    QString FilePath;
    QString Format;
    qint64 Size = 0;
    QDateTime Time;

    // "extractor id", the line of the engine's download archive.
    QString ArchiveLine() const
    {
        return Extractor + QLatin1Char(' ') + (ArchiveId.isEmpty() ? VideoId : ArchiveId);
    }
};

// The download history in the application data folder (SQLite). Several programs may
// use the file at once (the window, the headless program, syncs): every change is one
// statement or one transaction, and a busy file is waited for. A record is never lost to
// a file another program keeps locked: it waits beside the file ("history.db.pending")
// and is written once the file is free. A damaged file is put aside and said.
class THistoryStore
{
public:
    THistoryStore();
    ~THistoryStore();
    THistoryStore(const THistoryStore &) = delete;
    THistoryStore &operator=(const THistoryStore &) = delete;

    // File name in the application data folder; the subscriptions live in the same file.
    static QString FilePath(const QString &AppDataFolder);

    // Opens (and creates when missing) the file and its tables.
    bool Open(const QString &Path, QString &ErrorMsg);
    bool IsOpen() const { return FOpen; }

    // The key of a video: extractor lower-cased and the id, or the link without both.
    // A video of an extractor that names its videos after their links is keyed by the link.
    static void MakeKey(const QString &ExtractorKey, const QString &Id, const QString &Link, QString &Extractor,
                        QString &VideoId);
    // Whether the extractor's ids are only the file names of links ("generic").
    static bool KeyedByLink(const QString &Extractor);

    // Adds or renews an entry (a download repeated on purpose keeps one entry). When the
    // file is held by another program the entry waits (see FlushPending); it is true then
    // too, with Note saying so. False only for an entry that cannot be recorded at all.
    bool Record(THistoryEntry Entry, QString &ErrorMsg, QString *Note = nullptr);
    // Records waiting for the file; they are tried again every second and at every Open,
    // by whichever program opens it first.
    int PendingCount() const;
    // Writes the waiting records if the file is free now; true when none waits any more.
    bool FlushPending();
    // How long a record waits for another program's lock before it is put aside.
    static constexpr int RecordBusyMs = 1000;

    // Words for a file that was found damaged and replaced by a fresh one (its copy kept
    // as history.db.damaged); empty while the file is sound.
    const QString &Damage() const { return FDamage; }
    // The entry of a video, found by its key or by its link.
    std::optional<THistoryEntry> Find(const QString &ExtractorKey, const QString &Id, const QString &Link);
    // Every entry, newest first; with Search only those whose title, link or file holds it
    // (case-insensitive).
    QList<THistoryEntry> List(const QString &Search = QString());
    // Removes the entries with this link (or whose "extractor id" is this text); returns
    // how many went.
    int Forget(const QString &LinkOrKey);
    bool ForgetEntry(const QString &Extractor, const QString &VideoId);

    // Reads an engine download archive ("extractor id" per line) and adds the entries not
    // yet known; returns how many were added, -1 when the file cannot be read. Abort (set
    // from another thread) ends it within a moment; the lines taken until then stay
    // (each line is an entry of its own) and Stopped says it ended early.
    int ImportArchive(const QString &Path, QString &ErrorMsg, const std::atomic<bool> *Abort = nullptr,
                      bool *Stopped = nullptr);
    // Writes every entry that has an extractor as an engine download archive.
    bool ExportArchive(const QString &Path, QString &ErrorMsg);

    TSqliteDb &Db() { return FDb; }

private:
    static THistoryEntry ReadRow(const TSqliteDb::TQuery &Query);
    // Key and archive id as the table keeps them; false for an entry without either.
    static bool Normalize(THistoryEntry &Entry, QString &ErrorMsg);
    // Writes the entries in one transaction; the failure's code in Code.
    bool WriteEntries(const QList<THistoryEntry> &Entries, QString &ErrorMsg, int &Code);
    bool OpenFile(QString &ErrorMsg, int &Code);
    // Puts the damaged file aside and opens a fresh one in its place.
    bool ReplaceDamaged(const QString &Reason, QString &ErrorMsg);
    QString PendingPath() const { return FPath + QStringLiteral(".pending"); }
    bool AppendPending(const QList<THistoryEntry> &Entries);
    void ArmRetry();
    // Adds the column files written before it lack.
    bool AddArchiveIdColumn(QString &ErrorMsg);
    bool HasArchiveIdColumn();

    TSqliteDb FDb;
    bool FOpen = false;
    QString FPath;
    QString FDamage;
    // Waiting records the pending file could not take (a full disk): kept here meanwhile.
    QList<THistoryEntry> FMemory;
    std::unique_ptr<QTimer> FRetry;
    // Find's statement, prepared once: every added row looks itself up, and preparing the
    // statement cost more than running it. Declared after FDb so it is finalized first.
    std::unique_ptr<TSqliteDb::TQuery> FFind;
};
