/*
 * Reads the active conversion templates from the catalogue database into a list in memory. A load
 * starts from an empty list and opens its own connection; failures go to the log and to FErrorMsg.
 */
#include "core/catalogue/EncodingTemplateDataAccess.h"

#include "core/util/SqliteDb.h"
#include "core/log/FileLogger.h"

TEncodingTemplateDataAccess::TEncodingTemplateDataAccess(const QString &DbFilePath) : FDbPath(DbFilePath) {}

void TEncodingTemplateDataAccess::LoadData()
{
    FTemplates.clear();
    FErrorMsg.clear();

    TSqliteDb db;
    if (!db.Open(FDbPath, false, FErrorMsg)) {
        Log(QStringLiteral("TEncodingTemplateDataAccess.LoadData ") + FErrorMsg, QStringLiteral("Error"));
        return;
    }

    TSqliteDb::TQuery query(db, "select * from EncodingTemplates where IsActive = 1 order by OrderNo ASC");
    TSqliteDb::TQuery::TStepResult step = query.IsPrepared() ? query.Step() : TSqliteDb::TQuery::srError;
    // A table without active rows gives srDone here, so the list then holds just the built-in
    // entry.
    if (step != TSqliteDb::TQuery::srError)
        FTemplates.append(DoNotConvertTemplate());
    for (; step == TSqliteDb::TQuery::srRow; step = query.Step()) {
        TEncodingTemplate t;
        int64_t typeId = 0;
        if (!query.ReadInt32("Id", t.Id) || !query.ReadText("Title", t.Title)
            || !query.ReadText("Commandline", t.Commandline) || !query.ReadInt("TypeId", typeId)
            || !query.ReadText("OutputExtension", t.OutputExtension))
            continue; // an unreadable row is skipped
        // Keeps the low 8 bits as a signed byte: 255 becomes -1, the kind of the built-in entry.
        t.InterfaceFormatType = static_cast<int8_t>(static_cast<uint8_t>(typeId & 0xFF));
        FTemplates.append(t);
    }
    // Rows read before a failing step stay in the list.
    if (step == TSqliteDb::TQuery::srError) {
        FErrorMsg = query.ErrorMsg();
        Log(QStringLiteral("TEncodingTemplateDataAccess.LoadData ") + FErrorMsg, QStringLiteral("Error"));
    }
}
