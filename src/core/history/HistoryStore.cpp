#include "core/history/HistoryStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace {

constexpr const char *kSchema = R"(
CREATE TABLE IF NOT EXISTS history(
  extractor TEXT NOT NULL, video_id TEXT NOT NULL, title TEXT, link TEXT, file TEXT, format TEXT,
  size INTEGER, time INTEGER, archive_id TEXT, PRIMARY KEY(extractor, video_id));
CREATE INDEX IF NOT EXISTS history_link ON history(link);
CREATE TABLE IF NOT EXISTS subscriptions(
  link TEXT PRIMARY KEY, title TEXT, format TEXT, subtitle TEXT, convert TEXT, output TEXT, added INTEGER);
CREATE TABLE IF NOT EXISTS subscription_seen(
  subscription TEXT NOT NULL, entry TEXT NOT NULL, PRIMARY KEY(subscription, entry));
)";

// An archive file is small text; anything far larger is not one.
constexpr qint64 kMaxArchiveBytes = 64 * 1024 * 1024;

// LIKE pattern that matches Text literally anywhere ("\" escapes the wildcards).
QString LikePattern(const QString &Text)
{
    QString escaped = Text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

QString THistoryStore::FilePath(const QString &AppDataFolder)
{
    return AppDataFolder + QStringLiteral("/history.db");
}

bool THistoryStore::Open(const QString &Path, QString &ErrorMsg)
{
    FOpen = false;
    FFind.reset();
    if (!FDb.OpenOrCreate(Path, ErrorMsg))
        return false;
    // Readers never wait for a writer; another program's write is waited for.
    QString ignored;
    FDb.Exec("PRAGMA journal_mode=WAL", ignored);
    if (!FDb.Exec(kSchema, ErrorMsg) || !AddArchiveIdColumn(ErrorMsg)) {
        FDb.Close();
        return false;
    }
    FOpen = true;
    return true;
}

bool THistoryStore::HasArchiveIdColumn()
{
    TSqliteDb::TQuery q(FDb, "PRAGMA table_info(history)");
    while (q.Step() == TSqliteDb::TQuery::srRow) {
        QString name;
        if (q.ReadText("name", name) && name == QLatin1String("archive_id"))
            return true;
    }
    return false;
}

bool THistoryStore::AddArchiveIdColumn(QString &ErrorMsg)
{
    // Files of earlier versions keep their rows; the column is only added. Another program
    // opening the same file may add it first.
    QString error;
    if (!HasArchiveIdColumn() && !FDb.Exec("ALTER TABLE history ADD COLUMN archive_id TEXT", error)
        && !HasArchiveIdColumn()) {
        ErrorMsg = error;
        return false;
    }
    // An archive import asks for every line whether a video kept under its link has it.
    return FDb.Exec("CREATE INDEX IF NOT EXISTS history_archive ON history(extractor, archive_id)", ErrorMsg);
}

bool THistoryStore::KeyedByLink(const QString &Extractor)
{
    return Extractor.trimmed().compare(QLatin1String("generic"), Qt::CaseInsensitive) == 0;
}

void THistoryStore::MakeKey(const QString &ExtractorKey, const QString &Id, const QString &Link, QString &Extractor,
                            QString &VideoId)
{
    Extractor = ExtractorKey.trimmed().toLower();
    // An id means something only on its site: without the site, the link is the key. An id
    // taken from a link's file name tells two videos of one name apart only by the link.
    VideoId = Extractor.isEmpty() || (KeyedByLink(Extractor) && !Link.trimmed().isEmpty()) ? QString() : Id.trimmed();
    if (VideoId.isEmpty())
        VideoId = Link.trimmed();
}

bool THistoryStore::Record(THistoryEntry Entry, QString &ErrorMsg)
{
    const QString id = Entry.ArchiveId.isEmpty() ? Entry.VideoId.trimmed() : Entry.ArchiveId.trimmed();
    MakeKey(Entry.Extractor, Entry.VideoId, Entry.Link, Entry.Extractor, Entry.VideoId);
    if (Entry.VideoId.isEmpty()) {
        ErrorMsg = QCoreApplication::translate("THistoryStore", "a video without id or link cannot be recorded");
        return false;
    }
    const bool byLink = KeyedByLink(Entry.Extractor) && Entry.VideoId == Entry.Link.trimmed();
    Entry.ArchiveId = byLink ? id : QString();
    if (!Entry.Time.isValid())
        Entry.Time = QDateTime::currentDateTimeUtc();
    QString ignored;
    FDb.Exec("BEGIN IMMEDIATE", ignored);
    bool ok = true;
    if (byLink) {
        // An entry of this link from before links were the key goes: one video, one entry.
        TSqliteDb::TQuery old(FDb, "DELETE FROM history WHERE extractor = ?1 AND link = ?2 AND video_id <> ?2");
        ok = old.Bind(1, Entry.Extractor) && old.Bind(2, Entry.VideoId) && old.Step() == TSqliteDb::TQuery::srDone;
        if (!ok)
            ErrorMsg = old.ErrorMsg();
    }
    if (ok) {
        TSqliteDb::TQuery q(FDb, "INSERT OR REPLACE INTO history(extractor, video_id, title, link, file, format, size, "
                                 "time, archive_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        ok = q.Bind(1, Entry.Extractor) && q.Bind(2, Entry.VideoId) && q.Bind(3, Entry.Title) && q.Bind(4, Entry.Link)
             && q.Bind(5, Entry.FilePath) && q.Bind(6, Entry.Format) && q.Bind(7, int64_t(Entry.Size))
             && q.Bind(8, int64_t(Entry.Time.toSecsSinceEpoch())) && q.Bind(9, Entry.ArchiveId)
             && q.Step() == TSqliteDb::TQuery::srDone;
        if (!ok)
            ErrorMsg = q.ErrorMsg();
    }
    FDb.Exec(ok ? "COMMIT" : "ROLLBACK", ignored);
    return ok;
}

THistoryEntry THistoryStore::ReadRow(const TSqliteDb::TQuery &Query)
{
    THistoryEntry e;
    int64_t size = 0;
    int64_t time = 0;
    Query.ReadText("extractor", e.Extractor);
    Query.ReadText("video_id", e.VideoId);
    Query.ReadText("title", e.Title);
    Query.ReadText("link", e.Link);
    Query.ReadText("file", e.FilePath);
    Query.ReadText("format", e.Format);
    Query.ReadText("archive_id", e.ArchiveId);
    Query.ReadInt("size", size);
    Query.ReadInt("time", time);
    e.Size = size;
    e.Time = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
    return e;
}

std::optional<THistoryEntry> THistoryStore::Find(const QString &ExtractorKey, const QString &Id, const QString &Link)
{
    QString extractor;
    QString videoId;
    MakeKey(ExtractorKey, Id, Link, extractor, videoId);
    // Without the site's extractor and id only the link can match.
    const bool keyUsable = !extractor.isEmpty() && !Id.trimmed().isEmpty();
    // A video keyed by its link is also the line an engine archive brought in for its id:
    // such a line names no link, and the engine itself would pass the video over.
    const QString archiveId = KeyedByLink(extractor) && videoId != Id.trimmed() ? Id.trimmed() : QString();
    if (!FFind || !FFind->IsPrepared())
        FFind = std::make_unique<TSqliteDb::TQuery>(
            FDb, "SELECT * FROM history WHERE (?1 AND extractor = ?2 AND video_id = ?3) "
                 "OR (?4 <> '' AND link = ?4) "
                 "OR (?5 <> '' AND extractor = ?2 AND video_id = ?5 AND COALESCE(link, '') = '') "
                 "ORDER BY time DESC LIMIT 1");
    TSqliteDb::TQuery &q = *FFind;
    std::optional<THistoryEntry> found;
    if (q.Bind(1, int64_t(keyUsable ? 1 : 0)) && q.Bind(2, extractor) && q.Bind(3, videoId) && q.Bind(4, Link.trimmed())
        && q.Bind(5, archiveId) && q.Step() == TSqliteDb::TQuery::srRow)
        found = ReadRow(q);
    // A statement left on a row would keep the file's read snapshot open.
    q.Reset();
    return found;
}

QList<THistoryEntry> THistoryStore::List(const QString &Search)
{
    QList<THistoryEntry> entries;
    TSqliteDb::TQuery q(FDb, "SELECT * FROM history WHERE ?1 = '' OR title LIKE ?2 ESCAPE '\\' "
                             "OR link LIKE ?2 ESCAPE '\\' OR file LIKE ?2 ESCAPE '\\' ORDER BY time DESC, rowid DESC");
    if (!q.Bind(1, Search) || !q.Bind(2, LikePattern(Search)))
        return entries;
    while (q.Step() == TSqliteDb::TQuery::srRow)
        entries.append(ReadRow(q));
    return entries;
}

int THistoryStore::Forget(const QString &LinkOrKey)
{
    const QString text = LinkOrKey.trimmed();
    if (text.isEmpty())
        return 0;
    TSqliteDb::TQuery q(FDb, "DELETE FROM history WHERE link = ?1 OR extractor || ' ' || video_id = ?1 "
                             "OR extractor || ' ' || archive_id = ?1");
    if (!q.Bind(1, text) || q.Step() != TSqliteDb::TQuery::srDone)
        return 0;
    return FDb.Changes();
}

bool THistoryStore::ForgetEntry(const QString &Extractor, const QString &VideoId)
{
    TSqliteDb::TQuery q(FDb, "DELETE FROM history WHERE extractor = ?1 AND video_id = ?2");
    return q.Bind(1, Extractor) && q.Bind(2, VideoId) && q.Step() == TSqliteDb::TQuery::srDone
           && FDb.Changes() > 0;
}

int THistoryStore::ImportArchive(const QString &Path, QString &ErrorMsg)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrorMsg = QCoreApplication::translate("THistoryStore", "Unable to read ") + Path;
        return -1;
    }
    if (file.size() > kMaxArchiveBytes) {
        ErrorMsg = QCoreApplication::translate("THistoryStore", "Not an archive file (too large): ") + Path;
        return -1;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    QString ignored;
    FDb.Exec("BEGIN IMMEDIATE", ignored);
    // A line of a video the history keeps under its link is known already.
    TSqliteDb::TQuery q(FDb, "INSERT OR IGNORE INTO history(extractor, video_id, title, link, file, format, size, time) "
                             "SELECT ?1, ?2, '', '', '', '', 0, ?3 WHERE NOT EXISTS "
                             "(SELECT 1 FROM history WHERE extractor = ?1 AND archive_id = ?2)");
    int added = 0;
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const int space = line.indexOf(QLatin1Char(' '));
        if (space <= 0)
            continue;
        const QString extractor = line.left(space).toLower();
        const QString id = line.mid(space + 1).trimmed();
        if (id.isEmpty())
            continue;
        q.Reset();
        if (q.Bind(1, extractor) && q.Bind(2, id) && q.Bind(3, now) && q.Step() == TSqliteDb::TQuery::srDone)
            added += FDb.Changes();
    }
    FDb.Exec("COMMIT", ignored);
    return added;
}

bool THistoryStore::ExportArchive(const QString &Path, QString &ErrorMsg)
{
    QByteArray data;
    QSet<QString> written;
    TSqliteDb::TQuery q(FDb, "SELECT extractor, video_id, archive_id FROM history WHERE extractor <> '' "
                             "ORDER BY time, rowid");
    while (q.Step() == TSqliteDb::TQuery::srRow) {
        THistoryEntry e;
        q.ReadText("extractor", e.Extractor);
        q.ReadText("video_id", e.VideoId);
        q.ReadText("archive_id", e.ArchiveId);
        // The engine's line, once: videos kept apart by their links may share their id.
        const QString line = e.ArchiveLine();
        // A line break inside an id would make two lines of one.
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')) || written.contains(line))
            continue;
        written.insert(line);
        data += (line + QLatin1Char('\n')).toUtf8();
    }
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        ErrorMsg = QCoreApplication::translate("THistoryStore", "Unable to write ") + Path;
        return false;
    }
    return true;
}
