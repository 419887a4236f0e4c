#include "core/history/HistoryStore.h"

#include "core/log/FileLogger.h"
#include "platform/FileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <thread>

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
// The records waiting for a locked file are few; a pending file far larger is no list of them.
constexpr qint64 kMaxPendingBytes = 64 * 1024 * 1024;
// Files up to this size are checked whole when opened; larger ones by what is read.
constexpr qint64 kCheckedBytes = 32 * 1024 * 1024;

QByteArray PendingLine(const THistoryEntry &e)
{
    QJsonObject o;
    o.insert(QLatin1String("extractor"), e.Extractor);
    o.insert(QLatin1String("id"), e.VideoId);
    o.insert(QLatin1String("archive_id"), e.ArchiveId);
    o.insert(QLatin1String("title"), e.Title);
    o.insert(QLatin1String("link"), e.Link);
    o.insert(QLatin1String("file"), e.FilePath);
    o.insert(QLatin1String("format"), e.Format);
    o.insert(QLatin1String("size"), double(e.Size));
    o.insert(QLatin1String("time"), double(e.Time.toSecsSinceEpoch()));
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QList<THistoryEntry> ReadPending(const QString &Path)
{
    QList<THistoryEntry> entries;
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxPendingBytes)
        return entries;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        THistoryEntry e;
        e.Extractor = o.value(QLatin1String("extractor")).toString();
        e.VideoId = o.value(QLatin1String("id")).toString();
        if (e.VideoId.isEmpty())
            continue; // a line cut short by a crash
        e.ArchiveId = o.value(QLatin1String("archive_id")).toString();
        e.Title = o.value(QLatin1String("title")).toString();
        e.Link = o.value(QLatin1String("link")).toString();
        e.FilePath = o.value(QLatin1String("file")).toString();
        e.Format = o.value(QLatin1String("format")).toString();
        e.Size = qint64(o.value(QLatin1String("size")).toDouble());
        e.Time = QDateTime::fromSecsSinceEpoch(qint64(o.value(QLatin1String("time")).toDouble()), Qt::UTC);
        entries.append(e);
    }
    return entries;
}

// The pending file is read and emptied by one program at a time; the lock is held for
// moments only, so it is waited for briefly.
bool LockPending(ProcessLocks::TFileLock &Lock, const QString &Path)
{
    for (int i = 0; i < 40; ++i) {
        if (Lock.TryLock(Path + QStringLiteral(".lock")))
            return true;
        if (!Lock.HeldElsewhere())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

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

THistoryStore::THistoryStore() = default;

THistoryStore::~THistoryStore()
{
    // What still waits stays in the pending file for the next program that opens it.
    if (!FMemory.isEmpty())
        AppendPending(FMemory);
}

bool THistoryStore::OpenFile(QString &ErrorMsg, int &Code)
{
    Code = 0;
    FOpen = false;
    FFind.reset();
    if (!FDb.OpenOrCreate(FPath, ErrorMsg))
        return false;
    // Readers never wait for a writer; another program's write is waited for.
    QString ignored;
    FDb.Exec("PRAGMA journal_mode=WAL", ignored);
    if (!FDb.Exec(kSchema, ErrorMsg) || !AddArchiveIdColumn(ErrorMsg)) {
        Code = FDb.ErrorCode();
        FDb.Close();
        return false;
    }
    if (QFileInfo(FPath).size() <= kCheckedBytes) {
        TSqliteDb::TQuery check(FDb, "PRAGMA quick_check(1)");
        QString verdict;
        if (check.Step() == TSqliteDb::TQuery::srRow)
            check.ReadText("quick_check", verdict);
        else
            verdict = check.ErrorMsg();
        if (verdict != QLatin1String("ok")) {
            ErrorMsg = verdict.isEmpty() ? QCoreApplication::translate("THistoryStore", "database disk image is malformed") : verdict;
            Code = 11; // SQLITE_CORRUPT
            FDb.Close();
            return false;
        }
    }
    FOpen = true;
    return true;
}

bool THistoryStore::Open(const QString &Path, QString &ErrorMsg)
{
    FPath = Path;
    FDamage.clear();
    int code = 0;
    if (!OpenFile(ErrorMsg, code)) {
        if (!TSqliteDb::IsDamage(code) || !ReplaceDamaged(ErrorMsg, ErrorMsg))
            return false;
    }
    // Records another program had to leave for later.
    FlushPending();
    ArmRetry();
    return true;
}

bool THistoryStore::ReplaceDamaged(const QString &Reason, QString &ErrorMsg)
{
    FOpen = false;
    FFind.reset();
    FDb.Close();
    const QString copy = FPath + QStringLiteral(".damaged");
    // The last damaged copy is the one kept; its journal goes with it.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(copy + suffix);
        if (QFileInfo::exists(FPath + suffix) && !QFile::rename(FPath + suffix, copy + suffix))
            QFile::remove(FPath + suffix);
    }
    FDamage = QCoreApplication::translate("THistoryStore", "The download history is damaged: %1 (a copy is kept as history.db.damaged)").arg(Reason);
    Log(FDamage, QStringLiteral("Error"));
    int code = 0;
    return OpenFile(ErrorMsg, code);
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

bool THistoryStore::Normalize(THistoryEntry &Entry, QString &ErrorMsg)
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
    return true;
}

bool THistoryStore::WriteEntries(const QList<THistoryEntry> &Entries, QString &ErrorMsg, int &Code)
{
    Code = 0;
    if (!FOpen) {
        ErrorMsg = QCoreApplication::translate("THistoryStore", "the history file is not open");
        return false;
    }
    if (!FDb.Exec("BEGIN IMMEDIATE", ErrorMsg)) {
        Code = FDb.ErrorCode();
        return false;
    }
    bool ok = true;
    for (const THistoryEntry &entry : Entries) {
        if (KeyedByLink(entry.Extractor) && entry.VideoId == entry.Link.trimmed()) {
            // An entry of this link from before links were the key goes: one video, one entry.
            TSqliteDb::TQuery old(FDb, "DELETE FROM history WHERE extractor = ?1 AND link = ?2 AND video_id <> ?2");
            ok = old.Bind(1, entry.Extractor) && old.Bind(2, entry.VideoId) && old.Step() == TSqliteDb::TQuery::srDone;
            if (!ok) {
                ErrorMsg = old.ErrorMsg();
                Code = old.ErrorCode();
                break;
            }
        }
        TSqliteDb::TQuery q(FDb, "INSERT OR REPLACE INTO history(extractor, video_id, title, link, file, format, size, "
                                 "time, archive_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        ok = q.Bind(1, entry.Extractor) && q.Bind(2, entry.VideoId) && q.Bind(3, entry.Title) && q.Bind(4, entry.Link)
             && q.Bind(5, entry.FilePath) && q.Bind(6, entry.Format) && q.Bind(7, int64_t(entry.Size))
             && q.Bind(8, int64_t(entry.Time.toSecsSinceEpoch())) && q.Bind(9, entry.ArchiveId)
             && q.Step() == TSqliteDb::TQuery::srDone;
        if (!ok) {
            ErrorMsg = q.ErrorMsg();
            Code = q.ErrorCode();
            break;
        }
    }
    QString ignored;
    if (ok && !FDb.Exec("COMMIT", ErrorMsg)) {
        Code = FDb.ErrorCode();
        ok = false;
    }
    if (!ok)
        FDb.Exec("ROLLBACK", ignored);
    return ok;
}

bool THistoryStore::Record(THistoryEntry Entry, QString &ErrorMsg, QString *Note)
{
    if (!Normalize(Entry, ErrorMsg))
        return false;
    // Records that waited go first, so a later download of the same video stays the newer.
    FlushPending();
    FDb.SetBusyTimeout(RecordBusyMs);
    int code = 0;
    QString error;
    bool ok = WriteEntries({Entry}, error, code);
    if (!ok && TSqliteDb::IsDamage(code) && ReplaceDamaged(error, error))
        ok = WriteEntries({Entry}, error, code);
    FDb.SetBusyTimeout(10000);
    if (ok)
        return true;
    // Never dropped: it waits beside the file until the file is free.
    if (!AppendPending({Entry}))
        FMemory.append(Entry);
    ArmRetry();
    const QString note = QCoreApplication::translate("THistoryStore", "The download history is busy (%1); the record is written as soon as it is free.")
                             .arg(error);
    Log(note, QStringLiteral("Warning"));
    if (Note)
        *Note = note;
    return true;
}

bool THistoryStore::AppendPending(const QList<THistoryEntry> &Entries)
{
    if (FPath.isEmpty())
        return false;
    ProcessLocks::TFileLock lock;
    if (!LockPending(lock, PendingPath()))
        return false;
    QFile f(PendingPath());
    if (QFileInfo(PendingPath()).isSymLink() || !f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray data;
    for (const THistoryEntry &e : Entries)
        data += PendingLine(e);
    return f.write(data) == data.size() && f.flush();
}

int THistoryStore::PendingCount() const
{
    int count = int(FMemory.size());
    if (!FPath.isEmpty() && QFileInfo::exists(PendingPath()))
        count += int(ReadPending(PendingPath()).size());
    return count;
}

bool THistoryStore::FlushPending()
{
    const bool onFile = !FPath.isEmpty() && QFileInfo::exists(PendingPath());
    if (!onFile && FMemory.isEmpty())
        return true;
    if (!FOpen)
        return false;
    ProcessLocks::TFileLock lock;
    if (!LockPending(lock, PendingPath()))
        return false;
    QList<THistoryEntry> entries = onFile ? ReadPending(PendingPath()) : QList<THistoryEntry>();
    entries += FMemory;
    if (entries.isEmpty()) {
        QFile::remove(PendingPath());
        return true;
    }
    FDb.SetBusyTimeout(200);
    QString error;
    int code = 0;
    const bool ok = WriteEntries(entries, error, code);
    FDb.SetBusyTimeout(10000);
    if (ok) {
        QFile::remove(PendingPath());
        FMemory.clear();
        Log(QStringLiteral("Wrote %1 waiting record(s) into the download history").arg(entries.size()),
            QStringLiteral("Info"));
        return true;
    }
    return false;
}

void THistoryStore::ArmRetry()
{
    if (PendingCount() == 0) {
        if (FRetry)
            FRetry->stop();
        return;
    }
    if (!FRetry) {
        FRetry = std::make_unique<QTimer>();
        FRetry->setInterval(1000);
        QObject::connect(FRetry.get(), &QTimer::timeout, [this] {
            if (FlushPending())
                FRetry->stop();
        });
    }
    if (!FRetry->isActive())
        FRetry->start();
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
    TSqliteDb::TQuery::TStepResult step;
    while ((step = q.Step()) == TSqliteDb::TQuery::srRow)
        entries.append(ReadRow(q));
    // Pages that cannot be read are no empty history: the file is put aside and said.
    if (step == TSqliteDb::TQuery::srError && TSqliteDb::IsDamage(q.ErrorCode())) {
        const QString reason = q.ErrorMsg();
        QString error;
        ReplaceDamaged(reason, error);
        return {};
    }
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

int THistoryStore::ImportArchive(const QString &Path, QString &ErrorMsg, const std::atomic<bool> *Abort, bool *Stopped)
{
    if (Stopped)
        *Stopped = false;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrorMsg = QCoreApplication::translate("THistoryStore", "Unable to read ") + Path;
        return -1;
    }
    if (file.size() > kMaxArchiveBytes) {
        ErrorMsg = QCoreApplication::translate("THistoryStore", "Not an archive file (too large): ") + Path;
        return -1;
    }
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    // A line of a video the history keeps under its link is known already.
    TSqliteDb::TQuery q(FDb, "INSERT OR IGNORE INTO history(extractor, video_id, title, link, file, format, size, time) "
                             "SELECT ?1, ?2, '', '', '', '', 0, ?3 WHERE NOT EXISTS "
                             "(SELECT 1 FROM history WHERE extractor = ?1 AND archive_id = ?2)");
    int added = 0;
    // Lines go in in transactions of some thousands: a stop ends within one of them, and
    // what was taken before it stays (each line is an entry of its own).
    constexpr int kBatch = 5000;
    int inBatch = 0;
    QString ignored;
    bool open = false;
    while (!file.atEnd()) {
        if (Abort && Abort->load()) {
            if (Stopped)
                *Stopped = true;
            break;
        }
        const QByteArray raw = file.readLine(64 * 1024);
        const QString line = QString::fromUtf8(raw).trimmed();
        const int space = line.indexOf(QLatin1Char(' '));
        if (space <= 0)
            continue;
        const QString extractor = line.left(space).toLower();
        const QString id = line.mid(space + 1).trimmed();
        if (id.isEmpty())
            continue;
        if (!open) {
            if (!FDb.Exec("BEGIN IMMEDIATE", ErrorMsg))
                return added > 0 ? added : -1;
            open = true;
        }
        q.Reset();
        if (q.Bind(1, extractor) && q.Bind(2, id) && q.Bind(3, now) && q.Step() == TSqliteDb::TQuery::srDone)
            added += FDb.Changes();
        if (++inBatch >= kBatch) {
            FDb.Exec("COMMIT", ignored);
            open = false;
            inBatch = 0;
        }
    }
    if (open)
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
