/*
 * Builds format catalogues in memory and can store one in an SQLite file. MakeCatalogueEntry turns
 * short format descriptions into an entry with a shared format list, and YoutubeLikeCatalogue
 * strings six such entries together. WriteCatalogueDb takes a list of this kind and writes one
 * InterfaceFormats row per entry and one Formats row per format. The place in the list is the
 * preference order, and the database keeps it as OrderNo.
 */
#include "TestCatalogue.h"

#include <QFile>

#include <sqlite3.h>

namespace mvdtest {

TInterfaceFormatPtr MakeCatalogueEntry(int id, const QString &title, int8_t type, const QList<TTestFormat> &formats)
{
    auto entry = std::make_shared<TInterfaceFormat>();
    entry->SetIndex(id);
    entry->SetText(title);
    entry->InterfaceFormatType = type;
    auto list = std::make_shared<TFormatList>();
    // Format ids count up from id * 100, so entry 2 gets 201 and 202. They stay distinct between
    // entries with different ids while an entry has at most 100 formats; the primary key of
    // Formats depends on that.
    int rowId = id * 100;
    for (const TTestFormat &f : formats) {
        auto fmt = std::make_shared<TFormat>();
        fmt->Id = ++rowId;
        fmt->FormatCode = f.Code;
        fmt->FileType = f.FileType;
        fmt->TempOutputFormat = f.Temp;
        fmt->InterfaceFormatId = id;
        list->append(fmt);
    }
    entry->SetAvailableFormats(list);
    return entry;
}

TInterfaceFormatList YoutubeLikeCatalogue()
{
    // The ids do not follow the list order, so code that sorts by id instead of place gets a
    // different preference.
    return TInterfaceFormatList{
        MakeCatalogueEntry(4, QStringLiteral("M4A audio"), 0, {{QStringLiteral("140"), ftAudio, tofM4a}}),
        MakeCatalogueEntry(1, QStringLiteral("MP4 1080p"), 1, {{QStringLiteral("137"), ftVideoOnly, tofMp4}}),
        MakeCatalogueEntry(2, QStringLiteral("MP4 720p"), 1,
                           {{QStringLiteral("22"), ftVideoWithAudio, tofMp4}, {QStringLiteral("136"), ftVideoOnly, tofMp4}}),
        MakeCatalogueEntry(3, QStringLiteral("WEBM 1080p"), 1, {{QStringLiteral("248"), ftVideoOnly, tofWebm}}),
        MakeCatalogueEntry(5, QStringLiteral("OPUS audio"), 0,
                           {{QStringLiteral("251"), ftAudio, tofOpus}, {QStringLiteral("250"), ftAudio, tofOpus}}),
        MakeCatalogueEntry(6, QStringLiteral("MP4 360p"), 1,
                           {{QStringLiteral("18"), ftVideoWithAudio, tofMp4}, {QStringLiteral("134"), ftVideoOnly, tofMp4}}),
    };
}

bool WriteCatalogueDb(const QString &path, const TInterfaceFormatList &entries)
{
    // CREATE TABLE fails on tables that exist, so an earlier file has to go first.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        return false;
    }
    bool ok = sqlite3_exec(db,
                           "CREATE TABLE InterfaceFormats (Id INTEGER PRIMARY KEY, Title TEXT, TypeId INTEGER,"
                           " IsActive INTEGER, OrderNo INTEGER);"
                           "CREATE TABLE Formats (Id INTEGER PRIMARY KEY, InterfaceFormatId INTEGER, FileType TEXT,"
                           " TempFormat TEXT, FormatCode TEXT, Format TEXT, Info TEXT, TypeStr TEXT);"
                           "CREATE TABLE EncodingTemplates (Id INTEGER PRIMARY KEY, Title TEXT, Commandline TEXT,"
                           " TypeId INTEGER, OutputExtension TEXT, IsActive INTEGER, OrderNo INTEGER);",
                           nullptr, nullptr, nullptr)
        == SQLITE_OK;
    sqlite3_stmt *ins = nullptr;
    sqlite3_stmt *fmt = nullptr;
    // Once ok is false the later steps are skipped, and a statement that was not prepared stays
    // null. The literal 1 fills IsActive.
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO InterfaceFormats VALUES (?, ?, ?, 1, ?)", -1, &ins, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Formats VALUES (?, ?, ?, ?, ?, '', '', '')", -1, &fmt, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < entries.size(); ++i) {
        const TInterfaceFormatPtr &e = entries.at(i);
        const QByteArray title = e->Text().toUtf8();
        // A statement that has been stepped must be reset before new values can be bound.
        sqlite3_reset(ins);
        sqlite3_bind_int(ins, 1, e->Index());
        sqlite3_bind_text(ins, 2, title.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 3, e->InterfaceFormatType);
        // The place becomes OrderNo: "M4A audio" has id 4 but is stored with 0.
        sqlite3_bind_int(ins, 4, i);
        ok = sqlite3_step(ins) == SQLITE_DONE;
        for (const TFormatPtr &f : *e->AvailableFormats()) {
            if (!ok)
                break;
            const QByteArray code = f->FormatCode.toUtf8();
            const QByteArray fileType = QByteArray::number(int(f->FileType));
            const QByteArray temp = QByteArray::number(int(f->TempOutputFormat));
            sqlite3_reset(fmt);
            sqlite3_bind_int(fmt, 1, f->Id);
            sqlite3_bind_int(fmt, 2, e->Index());
            sqlite3_bind_text(fmt, 3, fileType.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(fmt, 4, temp.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(fmt, 5, code.constData(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(fmt) == SQLITE_DONE;
        }
    }
    // This runs after a failure too: finalizing null does nothing, while closing with a live
    // statement would fail and leave the database open.
    sqlite3_finalize(ins);
    sqlite3_finalize(fmt);
    sqlite3_close(db);
    return ok;
}

TLangCodeList TestLangCodes()
{
    return TLangCodeList{{QStringLiteral("en"), QStringLiteral("English")},
                         {QStringLiteral("de"), QStringLiteral("German")},
                         {QStringLiteral("fr"), QStringLiteral("French")},
                         {QStringLiteral("x"), QStringLiteral("One letter")}};
}

} // namespace mvdtest
