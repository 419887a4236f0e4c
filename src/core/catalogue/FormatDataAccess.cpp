/*
 * Loads the interface formats with the engine formats that belong to them, and rewrites their
 * ranks in the catalogue database. Loading builds the owners first and then hangs the rows of the
 * Formats table on them by Id. The order operations open a writable connection of their own and
 * change OrderNo inside a transaction, leaving the list in memory as it was, so a caller sees the
 * new order after the next LoadData. Failures are logged and kept in FErrorMsg.
 */
#include "core/catalogue/FormatDataAccess.h"

#include "core/util/SqliteDb.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/video/MediaKinds.h"

#include <limits>

namespace {
// The catalogue column holds a full integer; the kind of a format is its low 8 bits,
// read as a signed byte.
int8_t LowByte(int64_t value)
{
    // For example 257 gives 1 and 255 gives -1; going through uint8_t keeps the bit pattern before
    // the sign is applied.
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}
} // namespace

TFormatDataAccess::TFormatDataAccess(const QString &DbFilePath) : FDbPath(DbFilePath) {}

void TFormatDataAccess::LoadData()
{
    // Only our references go; videos keep the objects they share.
    FInterfaceFormats.clear();
    FErrorMsg.clear();

    TSqliteDb db;
    if (!db.Open(FDbPath, false, FErrorMsg)) {
        Log(QStringLiteral("TFormatDataAccess.LoadData ") + FErrorMsg, QStringLiteral("Error"));
        return;
    }

    {
        TSqliteDb::TQuery query(db, "select * from InterfaceFormats where IsActive = 1 order by OrderNo ASC");
        TSqliteDb::TQuery::TStepResult step = query.IsPrepared() ? query.Step() : TSqliteDb::TQuery::srError;
        for (; step == TSqliteDb::TQuery::srRow; step = query.Step()) {
            int32_t id = 0;
            int64_t typeId = 0;
            QString title;
            if (!query.ReadInt32("Id", id) || !query.ReadText("Title", title) || !query.ReadInt("TypeId", typeId))
                continue; // an unreadable row is skipped
            auto format = std::make_shared<TInterfaceFormat>();
            format->SetIndex(id);
            format->SetText(title);
            format->InterfaceFormatType = LowByte(typeId);
            // Every owner gets its own empty list here, because the second step appends to it
            // without checking for null.
            format->SetAvailableFormats(std::make_shared<TFormatList>());
            FInterfaceFormats.append(format);
        }
        if (step == TSqliteDb::TQuery::srError) {
            FErrorMsg = query.ErrorMsg();
            Log(QStringLiteral("TFormatDataAccess.LoadData ") + FErrorMsg, QStringLiteral("Error"));
        }
    }

    // Runs also after a failed first step; it then finds no owners.
    TSqliteDb::TQuery query(db, "select * from Formats");
    // Rows come in no set order, so the formats of an owner are listed as the database returns
    // them.
    TSqliteDb::TQuery::TStepResult step = query.IsPrepared() ? query.Step() : TSqliteDb::TQuery::srError;
    for (; step == TSqliteDb::TQuery::srRow; step = query.Step()) {
        int32_t ownerId = 0;
        if (!query.ReadInt32("InterfaceFormatId", ownerId))
            continue;
        TInterfaceFormatPtr owner;
        // Index() holds the Id column from the first step, so this matches InterfaceFormatId
        // against Id and not against a list position.
        for (const TInterfaceFormatPtr &f : std::as_const(FInterfaceFormats)) {
            if (f->Index() == ownerId) {
                owner = f;
                break;
            }
        }
        if (!owner)
            continue; // inactive or missing owner

        QString fileTypeText, tempFormatText;
        if (!query.ReadText("FileType", fileTypeText) || !query.ReadText("TempFormat", tempFormatText))
            continue;
        const TFormatFileType fileType = FileTypeFromText(fileTypeText);
        const TTempOutputFormat tempFormat = TempOutputFormatFromText(tempFormatText);
        // A file type or temporary format that the program does not recognise drops the row.
        if (fileType == ftUnknown || tempFormat == tofNone)
            continue;

        auto format = std::make_shared<TFormat>();
        format->InterfaceFormatId = ownerId;
        format->FileType = fileType;
        format->TempOutputFormat = tempFormat;
        // The format joins its owner only after all columns were read, so a row that fails halfway
        // leaves nothing behind.
        if (!query.ReadInt32("Id", format->Id) || !query.ReadText("FormatCode", format->FormatCode)
            || !query.ReadText("Format", format->Format) || !query.ReadText("Info", format->Info)
            || !query.ReadText("TypeStr", format->TypeStr))
            continue;
        owner->AvailableFormats()->append(format);
    }
    // When both steps fail, this message replaces that of the first one; the log has both.
    if (step == TSqliteDb::TQuery::srError) {
        FErrorMsg = query.ErrorMsg();
        Log(QStringLiteral("TFormatDataAccess.LoadData ") + FErrorMsg, QStringLiteral("Error"));
    }
}

void TFormatDataAccess::MoveUp(int ListIndex)
{
    // Move looks at MaxIndex only for a downward step, so the value given here has no effect.
    Move(ListIndex, -1, std::numeric_limits<int>::max());
}

void TFormatDataAccess::MoveDown(int ListIndex, int MaxIndex)
{
    Move(ListIndex, 1, MaxIndex);
}

// Exchanges the rank of one entry with that of the row one rank away; Step is -1 for up and 1 for
// down. The list position only serves to find the Id. The current rank is read from the database,
// since the list may be older than the file.
void TFormatDataAccess::Move(int ListIndex, int Step, int MaxIndex)
{
    const QString context = Step < 0 ? QStringLiteral("TFormatDataAccess.MoveUp ") : QStringLiteral("TFormatDataAccess.MoveDown ");
    // The settings dialog only passes positions of its list; anything else is refused
    // instead of reading past the list.
    if (ListIndex < 0 || ListIndex >= FInterfaceFormats.size()) {
        FErrorMsg = QStringLiteral("List index out of bounds (%1)").arg(ListIndex);
        Log(context + FErrorMsg, QStringLiteral("Error"));
        return;
    }
    const int64_t id = FInterfaceFormats.at(ListIndex)->Index();

    TSqliteDb db;
    if (!db.Open(FDbPath, true, FErrorMsg)) {
        Log(context + FErrorMsg, QStringLiteral("Error"));
        return;
    }

    int64_t oldNo = 0;
    {
        TSqliteDb::TQuery query(db, "select * from InterfaceFormats where Id = ? LIMIT 1");
        query.Bind(1, id);
        const TSqliteDb::TQuery::TStepResult step = query.Step();
        if (step == TSqliteDb::TQuery::srError) {
            FErrorMsg = query.ErrorMsg();
            Log(context + FErrorMsg, QStringLiteral("Error"));
            return;
        }
        // The row vanished since the last load: nothing to move.
        if (step == TSqliteDb::TQuery::srDone || !query.ReadInt("OrderNo", oldNo))
            return;
    }

    // Rank 0 is the top for moving up, and MaxIndex is the bottom for moving down; at either end
    // nothing is written.
    if (Step < 0 ? oldNo <= 0 : oldNo >= MaxIndex)
        return;
    const int64_t newNo = oldNo + Step;

    // Id of the row that holds the neighbouring rank: 0 when no row does, -1 when the
    // query failed.
    int64_t other = 0;
    {
        TSqliteDb::TQuery query(db, "select * from InterfaceFormats where OrderNo = ? LIMIT 1");
        query.Bind(1, newNo);
        const TSqliteDb::TQuery::TStepResult step = query.Step();
        if (step == TSqliteDb::TQuery::srError) {
            FErrorMsg = query.ErrorMsg();
            Log(context + FErrorMsg, QStringLiteral("Error"));
            other = -1;
        } else if (step == TSqliteDb::TQuery::srRow && !query.ReadInt("Id", other)) {
            other = -1;
        }
    }
    // Without a sure answer about the neighbour the move stops before the first write, so two rows
    // cannot end up sharing a rank through a failed lookup.
    if (other < 0)
        return;

    // Both ranks change together or not at all.
    QString error;
    // IMMEDIATE asks for the write lock at once, so a database that another connection is writing
    // to fails here and not between the two updates.
    if (!db.Exec("BEGIN IMMEDIATE", error)) {
        FErrorMsg = error;
        Log(context + FErrorMsg, QStringLiteral("Error"));
        return;
    }
    bool ok = true;
    // The neighbour takes the old rank, then the moved row takes the new one. Moving Id 7 up from
    // rank 4 while Id 9 holds rank 3 writes 4 to Id 9 and 3 to Id 7. With no neighbour, other is
    // 0; an UPDATE that matches no row still ends in srDone, so the moved row simply steps into
    // the gap.
    for (const auto &[orderNo, rowId] : {std::pair{oldNo, other}, std::pair{newNo, id}}) {
        TSqliteDb::TQuery update(db, "UPDATE InterfaceFormats SET OrderNo = ? WHERE Id = ?");
        if (!update.Bind(1, orderNo) || !update.Bind(2, rowId) || update.Step() != TSqliteDb::TQuery::srDone) {
            error = update.ErrorMsg();
            ok = false;
            break;
        }
    }
    // A failed COMMIT falls through to the rollback just like a failed update.
    if (ok && db.Exec("COMMIT", error))
        return;
    FErrorMsg = error;
    Log(context + FErrorMsg, QStringLiteral("Error"));
    // The rollback reports into its own string, so FErrorMsg keeps the error that caused it.
    QString ignored;
    db.Exec("ROLLBACK", ignored);
}

// Collects the Ids first and writes afterwards, so the table is not changed while it is being
// read. Ids 2, 5 and 9 get ranks 2, 5 and 9: gaps remain, and Move crosses them one rank per call.
// Inactive rows keep their rank.
void TFormatDataAccess::ResetOrder()
{
    const QString context = QStringLiteral("TFormatDataAccess.ResetOrder ");
    TSqliteDb db;
    if (!db.Open(FDbPath, true, FErrorMsg)) {
        Log(context + FErrorMsg, QStringLiteral("Error"));
        return;
    }

    QList<int64_t> ids;
    {
        TSqliteDb::TQuery query(db, "select * from InterfaceFormats where IsActive = 1 order by Id ASC");
        TSqliteDb::TQuery::TStepResult step = query.IsPrepared() ? query.Step() : TSqliteDb::TQuery::srError;
        for (; step == TSqliteDb::TQuery::srRow; step = query.Step()) {
            int64_t id = 0;
            if (query.ReadInt("Id", id))
                ids.append(id);
        }
        // A read that breaks off returns before any write, so a partial set of Ids never gets new
        // ranks.
        if (step == TSqliteDb::TQuery::srError) {
            FErrorMsg = query.ErrorMsg();
            Log(context + FErrorMsg, QStringLiteral("Error"));
            return;
        }
    }
    if (ids.isEmpty())
        return;

    QString error;
    if (!db.Exec("BEGIN IMMEDIATE", error)) {
        FErrorMsg = error;
        Log(context + FErrorMsg, QStringLiteral("Error"));
        return;
    }
    {
        // One prepared statement serves all rows; it has to be reset after each run before new
        // values can be bound. The block ends its life before the rollback below.
        TSqliteDb::TQuery update(db, "UPDATE InterfaceFormats SET OrderNo = ? WHERE Id = ?");
        bool ok = update.IsPrepared();
        if (!ok)
            error = update.ErrorMsg();
        for (int i = 0; ok && i < ids.size(); ++i) {
            if (!update.Bind(1, ids.at(i)) || !update.Bind(2, ids.at(i)) || update.Step() != TSqliteDb::TQuery::srDone
                || !update.Reset()) {
                error = update.ErrorMsg();
                ok = false;
            }
        }
        if (ok && db.Exec("COMMIT", error))
            return;
    }
    FErrorMsg = error;
    Log(context + FErrorMsg, QStringLiteral("Error"));
    QString ignored;
    db.Exec("ROLLBACK", ignored);
}
