// Long file: the journal's writer (appending, syncing, reading back, writing anew) and the
// store that follows the list are one design; each half is small and needs the other.
#include "core/project/ListStore.h"

#include "core/log/FileLogger.h"
#include "core/project/FormatsCache.h"
#include "core/project/ProjectSchema.h"
#include "core/rows/RowList.h"
#include "core/rows/VideoItem.h"
#include "core/util/EventTurns.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include <unistd.h>

namespace {

const QByteArray kMagic = QByteArrayLiteral("MVDLIST\x01");
// A record: payload length (4 bytes), kind (1), payload, CRC-32 of kind and payload (4).
constexpr qint64 kFrame = 9;
// No record is larger: a picture is capped by the project reader's limit, a document too.
constexpr quint32 kRecordCap = 32u * 1024 * 1024;
constexpr qint64 kPictureCap = 8 * 1024 * 1024;

// These numbers are stored in the file, so a value may be added but not renumbered or reused.
// Replay steps over a kind it does not know as long as the checksum holds.
enum TKind : quint8 { rkRow = 1, rkPicture = 2, rkRemove = 3, rkOrder = 4, rkFormats = 5 };
// How a row stood, as the file keeps it.
enum TKeptState : quint8 { ksIdle = 0, ksDone = 1, ksFailed = 2, ksPaused = 3 };

// The length goes out lowest byte first: a payload of 300 bytes (0x12C) starts with 2C 01 00 00,
// then the kind, and the record takes 309 bytes. The checksum starts at byte 4, so it covers kind
// and payload but not the length; a wrong length shows because the checksum is then taken over the
// wrong bytes.
QByteArray Frame(TKind kind, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + kFrame);
    const quint32 size = quint32(payload.size());
    const char head[5] = {char(size & 0xFF), char((size >> 8) & 0xFF), char((size >> 16) & 0xFF), char(size >> 24),
                          char(kind)};
    out.append(head, 5);
    out.append(payload);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(out.constData() + 4), uInt(payload.size() + 1));
    const char tail[4] = {char(crc & 0xFF), char((crc >> 8) & 0xFF), char((crc >> 16) & 0xFF), char((crc >> 24) & 0xFF)};
    out.append(tail, 4);
    return out;
}

// Values are written in argument order with the width of their own type, so a caller must pass the
// very types the reading side extracts; an int where a qint64 is read would shift everything after
// it. The stream version is fixed to keep records readable when Qt is updated, and each reader
// sets the same one.
template <typename... T> QByteArray Payload(const T &...values)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    (out << ... << values);
    return data;
}

// What the writer is handed for one row: a copy of its video (its formats stand as the id of
// a formats record) and its state; the document is made on the writer's thread.
struct TRowSnapshot
{
    qint64 Id = 0;
    TVideoInfo Video;
    qint32 FormatsId = 0;
    std::optional<int> EncodingId;
    quint8 State = ksIdle;
    QString Text;
    QString Detail;
};

struct TPictureOp
{
    qint64 Id = 0;
    QByteArray Bytes;
    // Read on the writer's thread when Bytes is empty.
    QString Path;
};

struct TRawOp
{
    TKind Kind;
    QByteArray Payload;
    // The row a removal is of (0 for others).
    qint64 Id = 0;
};

// A marker with no data: the file goes back to its bare header. It travels in the queue so that
// what was handed over before it is dropped and what comes after it is kept.
struct TResetOp
{
};

using TOp = std::variant<TRowSnapshot, TPictureOp, TRawOp, TResetOp>;

// The row's document as a project file holds it, with an empty list where its formats go
// (they are a record of their own, shared by the rows that have the same).
QByteArray RowDocument(const TRowSnapshot &row)
{
    // The literal is split because a hex escape takes all hex digits that follow it: written in
    // one piece, the "f" of "formats" would become part of the escape.
    static const QString kPlaceholder = QStringLiteral("\x01" "formats" "\x01");
    static const QByteArray kPlaceholderJson = QByteArrayLiteral("\"InterfaceFormats\":\"\\u0001formats\\u0001\"");
    QJsonObject o = ProjectSchema::VideoToJson(row.Video, &kPlaceholder);
    if (row.EncodingId)
        o.insert(ProjectSchema::SelectedEncodingIdKey, *row.EncodingId);
    QByteArray doc = QJsonDocument(o).toJson(QJsonDocument::Compact);
    const qsizetype at = doc.indexOf(kPlaceholderJson);
    if (at >= 0)
        doc.replace(at, kPlaceholderJson.size(), QByteArrayLiteral("\"InterfaceFormats\":[]"));
    return doc;
}

} // namespace

// ---------------------------------------------------------------- writer

// The thread that owns the file: it appends what it is handed, syncs after every batch,
// knows where each row's last records lie, and writes the file anew when most of it is
// no longer live. It also reads the file back at the start.
class TListStore::TWriter
{
public:
    // Where a record lies in the file, from its length field to its checksum; the payload starts
    // at Offset + 5 and is Size - 9 bytes long.
    struct TPlace
    {
        qint64 Offset = 0;
        qint64 Size = 0; // whole record
    };
    // What the replay passes to Restore, guarded by FLock. The maximum ids and the maps are
    // complete once Replayed is set, while Ready and Ids go on filling and are emptied by Restore;
    // entry i of one belongs to entry i of the other. Done comes last, when nothing more will be
    // added.
    struct TRestored
    {
        std::deque<TEximData> Ready;
        qsizetype Total = 0;
        bool Replayed = false;
        bool Done = false;
        qint64 MaxId = 0;
        qint32 MaxFormatsId = 0;
        QHash<QByteArray, qint32> FormatIds;
        QHash<qint64, bool> HasPicture;
        QList<qint64> Ids; // in order, with the records of Ready
    };

    explicit TWriter(const QString &path) : FPath(path) {}
    ~TWriter() { Stop(); }

    // With replay false FileEnd stays 0, and OpenForAppend then truncates whatever is at the path.
    // FReplay is set before the thread exists, so it needs no lock.
    void Start(bool replay)
    {
        FReplay = replay;
        FThread = std::thread([this] { Run(); });
    }
    // Ends the thread after it has written what is still queued, since Run leaves its loop on an
    // empty queue. A second call finds nothing to join and does no harm.
    void Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(FLock);
            FStopping = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }
    void Hand(std::vector<TOp> ops)
    {
        if (ops.empty())
            return;
        {
            const std::lock_guard<std::mutex> lock(FLock);
            for (TOp &op : ops) {
                // Picture bytes stay reachable from the moment they are handed over, because the
                // row drops its own copy and the record is not in the file yet.
                if (auto *picture = std::get_if<TPictureOp>(&op); picture && !picture->Bytes.isEmpty())
                    FPendingPictures.insert(picture->Id, picture->Bytes);
                if (std::holds_alternative<TResetOp>(op)) {
                    FPendingPictures.clear();
                    FPictures.clear();
                }
                FQueue.push_back(std::move(op));
            }
        }
        FWake.notify_all();
    }
    // FBusy is raised under the same lock that empties the queue, so a batch is seen either as
    // queued or as being written, up to and including its sync.
    bool Idle() const
    {
        const std::lock_guard<std::mutex> lock(FLock);
        return FQueue.empty() && !FBusy;
    }
    // Bytes not yet on disk win over the file. A place is an offset in one generation of the file:
    // after a reset or a compaction the reading handle is opened again, or it would look in the
    // old contents. The id stored in the payload is compared last, so a misread gives an empty
    // array and not another row's picture.
    QByteArray Picture(qint64 id) const
    {
        const std::lock_guard<std::mutex> lock(FLock);
        const auto pending = FPendingPictures.constFind(id);
        if (pending != FPendingPictures.cend())
            return *pending;
        const auto place = FPictures.constFind(id);
        if (place == FPictures.cend())
            return {};
        // The picture is read from a handle of this side's own (the writer's moves on).
        if (!FReader || FReaderGeneration != FGeneration) {
            FReader = std::make_unique<QFile>(FPath);
            if (!FReader->open(QIODevice::ReadOnly)) {
                FReader.reset();
                return {};
            }
            FReaderGeneration = FGeneration;
        }
        if (!FReader->seek(place->Offset + 5))
            return {};
        QByteArray payload = FReader->read(place->Size - kFrame);
        QDataStream in(payload);
        in.setVersion(QDataStream::Qt_6_0);
        qint64 pid = 0;
        QByteArray bytes;
        in >> pid >> bytes;
        return in.status() == QDataStream::Ok && pid == id ? bytes : QByteArray();
    }
    QString Error() const
    {
        const std::lock_guard<std::mutex> lock(FLock);
        return FError;
    }
    TRestored &Restored() { return FRestored; }
    std::mutex &Lock() const { return FLock; }

private:
    // Takes FLock itself, so it must not be called with the lock held. The latest error replaces
    // the one before; the log has them all.
    void SetError(const QString &error)
    {
        {
            const std::lock_guard<std::mutex> lock(FLock);
            FError = error;
        }
        Log(QStringLiteral("TListStore: ") + error, QStringLiteral("Error"));
    }

    // The order matters: the replay finds where the good records end, OpenForAppend cuts the file
    // there, and then queued ops are written. Ops handed over during a long replay wait in the
    // queue.
    void Run()
    {
        if (FReplay)
            ReplayFile();
        if (!OpenForAppend())
            return;
        {
            const std::lock_guard<std::mutex> lock(FLock);
            FRestored.Done = true;
        }
        for (;;) {
            std::deque<TOp> batch;
            {
                std::unique_lock<std::mutex> lock(FLock);
                FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
                if (FQueue.empty() && FStopping)
                    break;
                // The whole queue is taken at once and written outside the lock, so the other side
                // can hand over more meanwhile and the batch costs one sync.
                batch.swap(FQueue);
                FBusy = true;
            }
            WriteBatch(batch);
            {
                const std::lock_guard<std::mutex> lock(FLock);
                FBusy = false;
            }
        }
        if (FFile.isOpen())
            FFile.close();
    }

    // ---- reading back

    bool ReadRecord(QFile &file, qint64 &offset, TKind &kind, QByteArray &payload)
    {
        // Reads from the file's current position, which the caller has set to offset. offset moves
        // on just for a record whose checksum fits, so after a failure it still marks the end of
        // the last good one.
        char head[5];
        if (file.read(head, 5) != 5)
            return false;
        const quint32 size = quint8(head[0]) | quint32(quint8(head[1])) << 8 | quint32(quint8(head[2])) << 16
                             | quint32(quint8(head[3])) << 24;
        if (size > kRecordCap)
            return false;
        payload = file.read(size);
        char tail[4];
        if (payload.size() != qsizetype(size) || file.read(tail, 4) != 4)
            return false;
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(head + 4), 1);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(payload.constData()), uInt(payload.size()));
        const quint32 stored = quint8(tail[0]) | quint32(quint8(tail[1])) << 8 | quint32(quint8(tail[2])) << 16
                               | quint32(quint8(tail[3])) << 24;
        if (stored != quint32(crc))
            return false;
        kind = TKind(quint8(head[4]));
        offset += kFrame + size;
        return true;
    }

    // Works in two passes. The first walks the records and notes, per id, the place of the latest
    // one; the second reads the surviving rows in list order and builds them. A row that was saved
    // many times is thus parsed once.
    void ReplayFile()
    {
        QFile file(FPath);
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
            FileEnd = 0;
            return;
        }
        if (file.read(kMagic.size()) != kMagic) {
            SetError(QStringLiteral("the kept list is not one this program wrote; it starts anew"));
            FileEnd = 0;
            return;
        }
        qint64 offset = kMagic.size();
        QHash<qint32, TPlace> formats;
        QList<qint64> order;
        QHash<qint64, TPlace> rows;
        TKind kind;
        QByteArray payload;
        for (;;) {
            const qint64 at = offset;
            // Pictures are skipped here: only their place is kept.
            char head[5];
            if (file.read(head, 5) != 5) {
                break;
            }
            const quint32 size = quint8(head[0]) | quint32(quint8(head[1])) << 8 | quint32(quint8(head[2])) << 16
                                 | quint32(quint8(head[3])) << 24;
            if (size > kRecordCap || at + kFrame + size > file.size()) {
                break;
            }
            file.seek(at);
            if (!ReadRecord(file, offset, kind, payload))
                break;
            QDataStream in(payload);
            in.setVersion(QDataStream::Qt_6_0);
            const TPlace place{at, offset - at};
            switch (kind) {
            case rkRow: {
                qint64 id = 0;
                in >> id;
                // The first record of a row gives its position; later ones just replace its place.
                // Records of rows 1, 2, 1 leave the order 1, 2, with row 1 read from the third
                // record.
                if (!rows.contains(id))
                    order.append(id);
                rows.insert(id, place);
                FRows.insert(id, place);
                break;
            }
            case rkPicture: {
                qint64 id = 0;
                in >> id;
                const std::lock_guard<std::mutex> lock(FLock);
                FPictures.insert(id, place);
                break;
            }
            case rkRemove: {
                qint64 id = 0;
                in >> id;
                rows.remove(id);
                FRows.remove(id);
                const std::lock_guard<std::mutex> lock(FLock);
                FPictures.remove(id);
                break;
            }
            case rkOrder: {
                QList<qint64> ids;
                in >> ids;
                order = ids;
                FOrder = place;
                break;
            }
            case rkFormats: {
                qint32 id = 0;
                in >> id;
                formats.insert(id, place);
                FFormats.insert(id, place);
                break;
            }
            }
        }
        FileEnd = offset;
        if (offset < file.size())
            SetError(QStringLiteral("the kept list ends in a damaged record at byte %1; the rows before it are kept")
                         .arg(offset));

        // The rows in their order, each once; rows the order misses come after it.
        QSet<qint64> seen;
        // With rows 1 to 4 in the file and an order record of 3, 1 the result is 3, 1, 2, 4.
        QList<qint64> ids;
        ids.reserve(rows.size());
        for (qint64 id : std::as_const(order))
            if (rows.contains(id) && !seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        if (ids.size() < rows.size()) {
            QList<qint64> rest;
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                if (!seen.contains(it.key()))
                    rest.append(it.key());
            std::sort(rest.begin(), rest.end());
            ids += rest;
        }
        FOrderIds = ids;

        QHash<qint32, QByteArray> formatTexts;
        {
            const std::lock_guard<std::mutex> lock(FLock);
            FRestored.Total = ids.size();
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                FRestored.MaxId = std::max(FRestored.MaxId, it.key());
            for (auto it = FPictures.cbegin(); it != FPictures.cend(); ++it)
                FRestored.HasPicture.insert(it.key(), true);
            // The texts go to FormatIds as well, so a later save of a row with equal formats
            // points to the record already in the file.
            for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
                FRestored.MaxFormatsId = std::max(FRestored.MaxFormatsId, it.key());
                file.seek(it->Offset);
                qint64 o = it->Offset;
                if (ReadRecord(file, o, kind, payload)) {
                    QDataStream in(payload);
                    in.setVersion(QDataStream::Qt_6_0);
                    qint32 id = 0;
                    QByteArray text;
                    in >> id >> text;
                    formatTexts.insert(id, text);
                    FRestored.FormatIds.insert(text, id);
                }
            }
            FRestored.Replayed = true;
        }

        TFormatsCache cache;
        std::vector<TEximData> chunk;
        QList<qint64> chunkIds;
        // Slows the replay to the speed of the list: it waits while 4000 or more records stand
        // ready. With 3999 waiting a chunk of 256 still goes, which makes 4255. FStopping ends the
        // wait, or Stop could be left joining a thread that nobody relieves.
        const auto handOver = [&] {
            // At most a few thousand rows ahead of the window that makes them.
            for (;;) {
                {
                    const std::lock_guard<std::mutex> lock(FLock);
                    if (FRestored.Ready.size() < 4000 || FStopping)
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            const std::lock_guard<std::mutex> lock(FLock);
            for (TEximData &record : chunk)
                FRestored.Ready.push_back(std::move(record));
            FRestored.Ids += chunkIds;
            chunk.clear();
            chunkIds.clear();
        };
        for (qint64 id : std::as_const(ids)) {
            {
                const std::lock_guard<std::mutex> lock(FLock);
                if (FStopping)
                    break;
            }
            const TPlace place = rows.value(id);
            file.seek(place.Offset);
            qint64 o = place.Offset;
            if (!ReadRecord(file, o, kind, payload) || kind != rkRow)
                continue;
            QDataStream in(payload);
            in.setVersion(QDataStream::Qt_6_0);
            // These variables repeat the types WriteBatch passes to Payload, in the same order; a
            // change there needs the same change here, and files already written keep the old
            // layout.
            qint64 rid = 0;
            qint32 formatsId = 0;
            quint8 state = 0;
            QByteArray doc;
            QString text;
            QString detail;
            in >> rid >> formatsId >> state >> doc >> text >> detail;
            if (in.status() != QDataStream::Ok)
                continue;
            TEximData record;
            TInterfaceFormatList interfaceFormats;
            const bool haveFormats = formatsId > 0 && cache.Get(formatTexts.value(formatsId), interfaceFormats);
            const QJsonDocument parsed = QJsonDocument::fromJson(doc);
            QString error;
            if (!parsed.isObject()
                || !ProjectSchema::VideoFromJson(parsed.object(), *record.VideoInfo(), error, &interfaceFormats))
                continue;
            Q_UNUSED(haveFormats);
            const QJsonValue encoding = parsed.object().value(ProjectSchema::SelectedEncodingIdKey);
            if (encoding.isDouble())
                record.SelectedEncodingId = encoding.toInt();
            record.Done = state == ksDone;
            record.Paused = state == ksPaused;
            if (state == ksFailed) {
                record.FailedText = text;
                record.FailedDetail = detail;
            }
            chunk.push_back(std::move(record));
            chunkIds.append(id);
            if (chunk.size() >= 256)
                handOver();
        }
        handOver();
    }

    // ---- writing

    bool OpenForAppend()
    {
        FFile.setFileName(FPath);
        const bool fresh = FileEnd <= 0;
        if (!FFile.open(fresh ? (QIODevice::ReadWrite | QIODevice::Truncate) : QIODevice::ReadWrite)) {
            SetError(QStringLiteral("unable to open ") + FPath + QStringLiteral(": ") + FFile.errorString());
            return false;
        }
        FFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (fresh) {
            FFile.write(kMagic);
            FileEnd = kMagic.size();
            FRows.clear();
            FFormats.clear();
            FLive = 0;
            const std::lock_guard<std::mutex> lock(FLock);
            FPictures.clear();
        } else {
            // A torn tail goes: new records follow the last good one.
            FFile.resize(FileEnd);
            FFile.seek(FileEnd);
            // Just the latest records count. Superseded ones, removals and orders are dead weight,
            // which is what Compact gets rid of.
            FLive = 0;
            for (const TPlace &p : std::as_const(FRows))
                FLive += p.Size;
            const std::lock_guard<std::mutex> lock(FLock);
            for (const TPlace &p : std::as_const(FPictures))
                FLive += p.Size;
            for (const TPlace &p : std::as_const(FFormats))
                FLive += p.Size;
        }
        Sync();
        return true;
    }

    // flush hands QFile's own buffer to the system and fdatasync brings it to the disk; without
    // the first, the second would miss the latest records.
    void Sync()
    {
        FFile.flush();
        ::fdatasync(FFile.handle());
    }

    // The place comes from FileEnd and not from the file, so the handle must stand at FileEnd when
    // this is called; code that seeks elsewhere has to return there, as Compact does.
    void Append(TKind kind, const QByteArray &payload, TPlace &place)
    {
        const QByteArray framed = Frame(kind, payload);
        place = TPlace{FileEnd, framed.size()};
        if (FFile.write(framed) != framed.size())
            SetError(QStringLiteral("unable to write ") + FPath + QStringLiteral(": ") + FFile.errorString());
        FileEnd += framed.size();
    }

    // Swaps a row's size in the live count: a 500 byte record followed by one of 520 raises FLive
    // by 20, while the file grows by 520.
    void Replace(QHash<qint64, TPlace> &map, qint64 id, const TPlace &place)
    {
        const auto it = map.find(id);
        if (it != map.end())
            FLive -= it->Size;
        map.insert(id, place);
        FLive += place.Size;
    }

    // Writes the ops in the order they were handed over and syncs once at the end. Places go into
    // the maps as each record is appended; pictures are entered under the lock, as Picture reads
    // that map from other threads.
    void WriteBatch(std::deque<TOp> &batch)
    {
        QList<qint64> written;
        for (TOp &op : batch) {
            if (std::holds_alternative<TResetOp>(op)) {
                FFile.resize(0);
                FFile.seek(0);
                FFile.write(kMagic);
                FileEnd = kMagic.size();
                FRows.clear();
                FFormats.clear();
                FLive = 0;
                const std::lock_guard<std::mutex> lock(FLock);
                FPictures.clear();
                ++FGeneration;
                continue;
            }
            if (auto *row = std::get_if<TRowSnapshot>(&op)) {
                TPlace place;
                Append(rkRow, Payload(row->Id, row->FormatsId, row->State, RowDocument(*row), row->Text, row->Detail),
                       place);
                Replace(FRows, row->Id, place);
                continue;
            }
            if (auto *picture = std::get_if<TPictureOp>(&op)) {
                QByteArray bytes = picture->Bytes;
                if (bytes.isEmpty() && !picture->Path.isEmpty()) {
                    QFile f(picture->Path);
                    if (f.open(QIODevice::ReadOnly) && f.size() <= kPictureCap)
                        bytes = f.read(kPictureCap);
                }
                if (bytes.isEmpty())
                    continue;
                TPlace place;
                Append(rkPicture, Payload(picture->Id, bytes), place);
                {
                    const std::lock_guard<std::mutex> lock(FLock);
                    FPictures.insert(picture->Id, place);
                }
                FLive += place.Size;
                written.append(picture->Id);
                continue;
            }
            auto &raw = std::get<TRawOp>(op);
            TPlace place;
            Append(raw.Kind, raw.Payload, place);
            if (raw.Kind == rkRemove) {
                // Neither the removal record nor the row's old ones are live from here on. A
                // replay needs the removal to drop the row, while a compaction leaves out both.
                const auto row = FRows.find(raw.Id);
                if (row != FRows.end()) {
                    FLive -= row->Size;
                    FRows.erase(row);
                }
                const std::lock_guard<std::mutex> lock(FLock);
                const auto pic = FPictures.find(raw.Id);
                if (pic != FPictures.end()) {
                    FLive -= pic->Size;
                    FPictures.erase(pic);
                }
                FPendingPictures.remove(raw.Id);
            } else if (raw.Kind == rkFormats) {
                QDataStream in(raw.Payload);
                in.setVersion(QDataStream::Qt_6_0);
                qint32 id = 0;
                in >> id;
                FFormats.insert(id, place);
                FLive += place.Size;
            } else if (raw.Kind == rkOrder) {
                QDataStream in(raw.Payload);
                in.setVersion(QDataStream::Qt_6_0);
                in >> FOrderIds;
                FOrder = place;
            }
        }
        Sync();
        {
            const std::lock_guard<std::mutex> lock(FLock);
            for (qint64 id : std::as_const(written))
                FPendingPictures.remove(id);
        }
        // With 10 MB live the file is written anew once it passes about 30 MB, provided it is also
        // above CompactAboveBytes. A fresh file is all live, so the work is not repeated until
        // about two thirds are dead again.
        if (FileEnd > TListStore::CompactAboveBytes.load() && FileEnd > 3 * (FLive + kMagic.size()))
            Compact();
    }

    // Writes the live records into a new file beside the old one, which it then replaces.
    void Compact()
    {
        // Records hold ids and no offsets, so they are copied byte for byte and can be read at
        // their new place. Until the rename the old file and the maps keep their contents, and a
        // short read just removes the copy.
        const QString temp = FPath + QStringLiteral(".new");
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(kMagic);
        qint64 end = kMagic.size();
        QHash<qint64, TPlace> rows, pictures;
        QHash<qint32, TPlace> formats;
        const auto copy = [&](const TPlace &from, TPlace &to) {
            FFile.seek(from.Offset);
            const QByteArray bytes = FFile.read(from.Size);
            to = TPlace{end, bytes.size()};
            out.write(bytes);
            end += bytes.size();
            return bytes.size() == from.Size;
        };
        bool ok = true;
        // Formats are carried over even when no live row uses them, because the store remembers
        // their ids by text and may still give one to a new row.
        for (auto it = FFormats.cbegin(); it != FFormats.cend() && ok; ++it) {
            TPlace p;
            ok = copy(*it, p);
            formats.insert(it.key(), p);
        }
        // Rows in their last known order, then any the order misses.
        QSet<qint64> done;
        // No order record is written: a replay takes the order from the first record of each row,
        // which in the new file is the order of this list.
        QList<qint64> ids;
        for (qint64 id : std::as_const(FOrderIds))
            if (FRows.contains(id) && !done.contains(id)) {
                ids.append(id);
                done.insert(id);
            }
        QList<qint64> rest;
        for (auto it = FRows.cbegin(); it != FRows.cend(); ++it)
            if (!done.contains(it.key()))
                rest.append(it.key());
        std::sort(rest.begin(), rest.end());
        ids += rest;
        QHash<qint64, TPlace> picturesNow;
        {
            const std::lock_guard<std::mutex> lock(FLock);
            picturesNow = FPictures;
        }
        for (qint64 id : std::as_const(ids)) {
            if (!ok)
                break;
            TPlace p;
            ok = copy(FRows.value(id), p);
            rows.insert(id, p);
            const auto pic = picturesNow.constFind(id);
            if (ok && pic != picturesNow.cend()) {
                ok = copy(*pic, p);
                pictures.insert(id, p);
            }
        }
        out.flush();
        ::fdatasync(out.handle());
        out.close();
        FFile.seek(FileEnd);
        if (!ok) {
            QFile::remove(temp);
            return;
        }
        // The new file takes the old one's place in one step; a crash before leaves the old.
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(FPath).constData()) != 0) {
            QFile::remove(temp);
            return;
        }
        FFile.close();
        FFile.setFileName(FPath);
        if (!FFile.open(QIODevice::ReadWrite)) {
            SetError(QStringLiteral("unable to open ") + FPath + QStringLiteral(": ") + FFile.errorString());
            return;
        }
        FFile.seek(end);
        FileEnd = end;
        FRows = rows;
        FFormats = formats;
        FOrderIds = ids;
        FLive = end - kMagic.size();
        // Places and generation change under one lock, so Picture does not use new offsets on the
        // old handle.
        const std::lock_guard<std::mutex> lock(FLock);
        FPictures = pictures;
        ++FGeneration;
    }

    QString FPath;
    bool FReplay = false;
    std::thread FThread;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<TOp> FQueue;
    bool FStopping = false;
    bool FBusy = false;
    QString FError;
    TRestored FRestored;

    // The writer's own (under FLock where the other side reads them).
    QFile FFile;
    qint64 FileEnd = 0;
    qint64 FLive = 0;
    QHash<qint64, TPlace> FRows;
    QHash<qint64, TPlace> FPictures;
    QHash<qint32, TPlace> FFormats;
    QList<qint64> FOrderIds;
    TPlace FOrder;
    QHash<qint64, QByteArray> FPendingPictures;
    quint64 FGeneration = 0;
    mutable std::unique_ptr<QFile> FReader;
    mutable quint64 FReaderGeneration = 0;
};

// ---------------------------------------------------------------- the store

TListStore::TListStore(TRowList &rows, const QString &filePath, QObject *parent)
    : QObject(parent), FRows(rows), FFilePath(filePath)
{
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    // Saves in slices of about 8 ms: a zero timer comes back for the rest after the event loop has
    // had its turn, so a long list does not block this thread for long.
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (!SaveSome(8))
            FTimer->start(0);
    });
}

// Drops this side's hold on the writer, whose destructor writes what is queued and joins the
// thread. Functions from PictureReader hold the writer too, so it ends with the last of them.
TListStore::~TListStore()
{
    FWriter.reset();
}

void TListStore::Follow()
{
    if (FFollowing)
        return;
    FFollowing = true;
    connect(&FRows, &TRowList::RowsInserted, this, &TListStore::Inserted);
    connect(&FRows, &TRowList::RowsAboutToBeRemoved, this, &TListStore::Removing);
    connect(&FRows, &TRowList::RowChanged, this, &TListStore::Changed);
}

// Replay is off, so an existing file is emptied. Rows already in the list are passed to Inserted
// by hand, as their signals came before Follow connected them.
void TListStore::StartEmpty()
{
    if (FWriter)
        return;
    QDir().mkpath(QFileInfo(FFilePath).path());
    FWriter = std::make_shared<TWriter>(FFilePath);
    FWriter->Start(false);
    Follow();
    if (FRows.Count() > 0)
        Inserted(0, FRows.Count());
}

// A coroutine that adds the file's rows while the replay may still run, giving the event loop
// turns in between. addRow is expected to append at most one row per call, at the end of the list;
// Inserted then ties that row to its id in the file. Returns the number of rows added, 0 when a
// writer already exists.
TTask<int> TListStore::Restore(std::function<void(const TEximData &record)> addRow)
{
    if (FWriter)
        co_return 0;
    FWriter = std::make_shared<TWriter>(FFilePath);
    FWriter->Start(QFileInfo(FFilePath).isFile());
    TWriter::TRestored &shared = FWriter->Restored();
    std::mutex &lock = FWriter->Lock();
    // New rows need ids past the file's; the file's order is known first.
    co_await TSuspendWhile(
        [&shared, &lock] {
            const std::lock_guard<std::mutex> guard(lock);
            return !shared.Replayed && !shared.Done;
        },
        nullptr, 5);
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Set before Follow and Inserted, which give out ids: a number already used in the file
        // would make a new row's record replace a kept row.
        FNextId = shared.MaxId + 1;
        FFormatIds = shared.FormatIds;
        FNextFormatsId = shared.MaxFormatsId + 1;
    }
    const bool rowsBefore = FRows.Count() > 0;
    Follow();
    if (rowsBefore) {
        Inserted(0, FRows.Count());
        // They stand before the restored rows.
        FOrderChanged = true;
    }
    int added = 0;
    TEventTurns turns(40);
    for (;;) {
        std::deque<TEximData> batch;
        QList<qint64> ids;
        bool done = false;
        {
            const std::lock_guard<std::mutex> guard(lock);
            // Both are swapped under one lock, so ids still match the records by position. done is
            // read at the same moment: if it is set and the batch is empty, nothing more can
            // follow.
            batch.swap(shared.Ready);
            ids.swap(shared.Ids);
            done = shared.Done;
        }
        QHash<qint64, bool> pictures;
        if (!batch.empty()) {
            const std::lock_guard<std::mutex> guard(lock);
            for (qint64 id : std::as_const(ids))
                if (shared.HasPicture.contains(id))
                    pictures.insert(id, true);
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            if (turns.Due())
                co_await turns.Next();
            if (FDiscarded)
                co_return added;
            FRestoreId = ids.value(qsizetype(i));
            FRestoring = true;
            const int before = FRows.Count();
            addRow(batch[i]);
            FRestoring = false;
            if (FRows.Count() > before) {
                const TVideoItem *item = FRows.Last().get();
                auto it = FEntries.find(item);
                if (it != FEntries.end())
                    it->HasPicture = pictures.contains(FRestoreId);
                ++added;
            }
            FRestoreId = 0;
        }
        if (done && batch.empty())
            break;
        if (batch.empty())
            co_await TSuspendWhile(
                [&shared, &lock] {
                    const std::lock_guard<std::mutex> guard(lock);
                    return shared.Ready.empty() && !shared.Done;
                },
                nullptr, 10);
    }
    const QString error = FWriter->Error();
    if (!error.isEmpty())
        Log(QStringLiteral("TListStore.Restore: ") + error, QStringLiteral("Warning"));
    // Rows added meanwhile stand among the restored ones: the file learns the order.
    if (FRows.Count() != added)
        FOrderChanged = true;
    if (FOrderChanged)
        ScheduleSave();
    co_return added;
}

void TListStore::Inserted(int first, int count)
{
    if (FDiscarded)
        return;
    // Rows added at the end need no order record, since a replay appends new ids as they come.
    // Three rows inserted at 10 in a list that now has 13 give 13 < 13, no change; inserted at 4
    // they give 7 < 13, and the order must be written.
    if (first + count < FRows.Count())
        FOrderChanged = true;
    for (int i = first; i < first + count; ++i) {
        const TVideoItemPtr &item = FRows.At(i);
        TRowEntry entry;
        // The row is bound to the id it has in the file and is not marked dirty, so restoring it
        // writes nothing. Another row gets a fresh id and is queued for saving.
        if (FRestoring && FRestoreId > 0 && i == FRows.Count() - 1) {
            // A row of the file: it is there already, as it is.
            entry.Id = FRestoreId;
            FEntries.insert(item.get(), entry);
            continue;
        }
        entry.Id = FNextId++;
        FEntries.insert(item.get(), entry);
        MarkDirty(item.get());
    }
}

void TListStore::Removing(int first, int count)
{
    if (FDiscarded || !FWriter)
        return;
    std::vector<TOp> ops;
    if (first == 0 && count == FRows.Count()) {
        // The whole list goes: the file starts anew.
        FEntries.clear();
        FDirty.clear();
        FDirtyOrder.clear();
        FOrderChanged = false;
        // The formats records go with the rest of the file, so their ids are forgotten too;
        // otherwise a new row would point to a record that is gone.
        FFormatIds.clear();
        FLastFormats.clear();
        FLastFormatsId = 0;
        ops.push_back(TResetOp{});
        FWriter->Hand(std::move(ops));
        return;
    }
    for (int i = first; i < first + count; ++i) {
        const TVideoItem *item = FRows.At(i).get();
        const auto it = FEntries.find(item);
        if (it == FEntries.end())
            continue;
        ops.push_back(TRawOp{rkRemove, Payload(it->Id), it->Id});
        FEntries.erase(it);
        if (FDirty.remove(item))
            FDirtyOrder.removeOne(item);
    }
    FWriter->Hand(std::move(ops));
}

void TListStore::Changed(int row)
{
    // A change announced while a restored row is being added is ignored, or a start could write
    // the whole list again.
    if (FDiscarded || FRestoring)
        return;
    const TVideoItemPtr item = FRows.Value(row);
    if (item)
        MarkDirty(item.get());
}

void TListStore::MarkDirty(const TVideoItem *item)
{
    // A row changed many times before a save is queued once; its snapshot is taken at the save,
    // with the latest values.
    if (FDirty.contains(item))
        return;
    FDirty.insert(item);
    FDirtyOrder.append(item);
    ScheduleSave();
}

void TListStore::ScheduleSave()
{
    // A running timer is not restarted, so steady changes cannot put the save off without end.
    if (!FTimer->isActive())
        FTimer->start(SaveDelayMs);
}

// Gives the id of the formats record that fits the video: 0 for no formats, the last id when the
// lists match, an id known by its text, or a new one. newText is filled in the last case alone,
// and the caller must then write that record.
qint32 TListStore::FormatsId(const TVideoInfo &video, QByteArray &newText)
{
    const TInterfaceFormatList &formats = video.InterfaceFormats;
    if (formats.isEmpty())
        return 0;
    // Rows of one list share their lists of engine formats: a comparison is enough.
    bool same = FLastFormatsId > 0 && formats.size() == FLastFormats.size();
    for (qsizetype i = 0; same && i < formats.size(); ++i) {
        const TInterfaceFormatPtr &a = formats.at(i);
        const TInterfaceFormatPtr &b = FLastFormats.at(i);
        // The lists of formats are compared by pointer. Equal lists held apart count as different,
        // which costs a conversion to text but still finds the same id.
        same = a && b
               && (a == b
                   || (a->Index() == b->Index() && a->SelectedFormatIndex() == b->SelectedFormatIndex()
                       && a->InterfaceFormatType == b->InterfaceFormatType && a->Text() == b->Text()
                       && a->AvailableFormats() == b->AvailableFormats()));
    }
    if (same)
        return FLastFormatsId;
    QByteArray text = QJsonDocument(ProjectSchema::InterfaceFormatsToJson(video)).toJson(QJsonDocument::Compact);
    qint32 id = FFormatIds.value(text, 0);
    if (id == 0) {
        id = FNextFormatsId++;
        FFormatIds.insert(text, id);
        newText = text;
    }
    FLastFormats = formats;
    FLastFormatsId = id;
    return id;
}

bool TListStore::SaveSome(int budgetMs)
{
    if (FDiscarded || !FWriter)
        return true;
    QElapsedTimer spent;
    spent.start();
    std::vector<TOp> ops;
    qsizetype taken = 0;
    for (; taken < FDirtyOrder.size(); ++taken) {
        // The clock is read at every 64th row, first at index 63. If 200 rows are dirty and the
        // first 63 use up the budget, the loop stops there and 137 stay for the next call. A slice
        // therefore handles at least 63 rows when there are that many; a budget of 0 means no
        // limit.
        if (budgetMs > 0 && (taken & 63) == 63 && spent.elapsed() >= budgetMs)
            break;
        const TVideoItem *item = FDirtyOrder.at(taken);
        FDirty.remove(item);
        auto entry = FEntries.find(item);
        if (entry == FEntries.end() || !FRows.Contains(item))
            continue;
        TRowSnapshot row;
        row.Id = entry->Id;
        if (item->Video())
            row.Video = *item->Video();
        QByteArray formatsText;
        // The formats record goes ahead of the row that names it, so wherever the file is cut
        // short, a row that survived has its formats.
        row.FormatsId = FormatsId(row.Video, formatsText);
        if (!formatsText.isEmpty())
            ops.push_back(TRawOp{rkFormats, Payload(row.FormatsId, formatsText), 0});
        if (item->SelectedEncodingIndex >= 0 && item->SelectedEncodingIndex < item->EncodingTemplates.size())
            row.EncodingId = item->EncodingTemplates.at(item->SelectedEncodingIndex).Id;
        const TDownloadState state = item->State();
        // A running download is kept as paused, since it will not be running when the file is read
        // again. A row that matches none of the cases stays idle.
        if (state == tdsDownloading || state == tdsPaused) {
            row.State = ksPaused;
        } else if (item->IsDone()) {
            row.State = ksDone;
        } else if (!item->FailureText().isEmpty()) {
            row.State = ksFailed;
            row.Text = item->FailureText();
            row.Detail = item->FailureDetail();
        }
        ops.push_back(std::move(row));
        // The picture goes to the file once; the row keeps no bytes of it.
        auto *mutableItem = const_cast<TVideoItem *>(item);
        if (!mutableItem->ImageData.isEmpty()) {
            ops.push_back(TPictureOp{entry->Id, mutableItem->ImageData, QString()});
            mutableItem->ImageData = QByteArray();
            entry->HasPicture = true;
            entry->PicturePath.clear();
        } else if (item->Video() && !item->Video()->ImagePath.isEmpty()
                   && (!entry->HasPicture || entry->PicturePath != item->Video()->ImagePath)) {
            // Once queued from a path, the same path is not queued again. HasPicture tells that a
            // picture was handed over; a file that is unreadable or over kPictureCap leads to no
            // record.
            ops.push_back(TPictureOp{entry->Id, QByteArray(), item->Video()->ImagePath});
            entry->HasPicture = true;
            entry->PicturePath = item->Video()->ImagePath;
        }
    }
    FDirtyOrder.remove(0, taken);
    const bool all = FDirtyOrder.isEmpty();
    // Waits until the dirty rows are out, so a save spread over many slices writes one order
    // record, after the rows it names.
    if (all && FOrderChanged) {
        FOrderChanged = false;
        QList<qint64> ids;
        ids.reserve(FRows.Count());
        for (const TVideoItemPtr &item : FRows) {
            const auto it = FEntries.constFind(item.get());
            if (it != FEntries.cend())
                ids.append(it->Id);
        }
        ops.push_back(TRawOp{rkOrder, Payload(ids), 0});
    }
    FWriter->Hand(std::move(ops));
    return all;
}

// Saves without waiting for the delay, but still in slices: what 8 ms do not cover goes on by the
// timer, so callers ask IsWritten to learn when it is out.
void TListStore::Flush()
{
    FTimer->stop();
    if (!SaveSome(8))
        FTimer->start(0);
}

// Rows wait in two places, first in FDirtyOrder and then with the writer, and both must be empty.
// Without a writer the first alone counts.
bool TListStore::IsWritten() const
{
    return FDirtyOrder.isEmpty() && (!FWriter || FWriter->Idle());
}

// FDiscarded is set first, as the signal handlers and SaveSome look at it and do nothing from then
// on. The writer is let go before the file is removed, because its destructor still writes what is
// queued.
void TListStore::Discard()
{
    FDiscarded = true;
    FTimer->stop();
    FWriter.reset();
    FEntries.clear();
    FDirty.clear();
    FDirtyOrder.clear();
    QFile::remove(FFilePath);
}

QByteArray TListStore::Picture(const TVideoItem *item) const
{
    if (!FWriter)
        return {};
    const auto it = FEntries.constFind(item);
    if (it == FEntries.cend() || !it->HasPicture)
        return {};
    return FWriter->Picture(it->Id);
}

// The function holds the writer and the id, not the item or the store, so it can be called after
// the row has gone. Without a picture an empty function is returned, which must be tested before
// it is called.
std::function<QByteArray()> TListStore::PictureReader(const TVideoItem *item) const
{
    if (!FWriter)
        return {};
    const auto it = FEntries.constFind(item);
    if (it == FEntries.cend() || !it->HasPicture)
        return {};
    std::shared_ptr<TWriter> writer = FWriter;
    const qint64 id = it->Id;
    return [writer, id] { return writer->Picture(id); };
}

// Empty without a writer, so also after Discard; otherwise the writer's latest problem, which
// later successful writes do not clear.
QString TListStore::LastError() const
{
    return FWriter ? FWriter->Error() : QString();
}
