#pragma once
#include "core/util/SqliteDb.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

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
// statement or one transaction, and a busy file is waited for.
class THistoryStore
{
public:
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

    // Adds or renews an entry (a download repeated on purpose keeps one entry).
    bool Record(THistoryEntry Entry, QString &ErrorMsg);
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
    // yet known; returns how many were added, -1 when the file cannot be read.
    int ImportArchive(const QString &Path, QString &ErrorMsg);
    // Writes every entry that has an extractor as an engine download archive.
    bool ExportArchive(const QString &Path, QString &ErrorMsg);

    TSqliteDb &Db() { return FDb; }

private:
    static THistoryEntry ReadRow(const TSqliteDb::TQuery &Query);
    // Adds the column files written before it lack.
    bool AddArchiveIdColumn(QString &ErrorMsg);
    bool HasArchiveIdColumn();

    TSqliteDb FDb;
    bool FOpen = false;
    // Find's statement, prepared once: every added row looks itself up, and preparing the
    // statement cost more than running it. Declared after FDb so it is finalized first.
    std::unique_ptr<TSqliteDb::TQuery> FFind;
};
