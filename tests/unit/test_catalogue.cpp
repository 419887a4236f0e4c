/*
 * Exercises the two catalogue readers, TFormatDataAccess and TEncodingTemplateDataAccess, against
 * small SQLite files built on the fly. A test writes its rows through ExecSql, usually by way of
 * NewDb, lets a reader load or reorder them, and then compares two views: the reader's in-memory
 * list and the ranks that OrderOf reads back over a connection of its own. Keeping these views
 * apart matters because moves and resets write to the file, while the list follows with the next
 * LoadData. Several tests finish by counting this process's open descriptors, which shows that a
 * reader lets go of the file while it is still alive.
 */
#include "TestEnv.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// InterfaceFormatId carries no foreign key, so a test can insert formats whose owner does not
// exist. FileType and TempFormat have TEXT affinity: SQLite stores an unquoted 1 as '1' and an
// unquoted 1.0 as '1.0', and the skip test relies on that difference.
const char *kSchema = R"SQL(
CREATE TABLE InterfaceFormats (Id INTEGER PRIMARY KEY, Title TEXT, TypeId INTEGER, IsActive INTEGER, OrderNo INTEGER);
CREATE TABLE Formats (Id INTEGER PRIMARY KEY, InterfaceFormatId INTEGER, FileType TEXT, TempFormat TEXT,
                      FormatCode TEXT, Format TEXT, Info TEXT, TypeStr TEXT);
CREATE TABLE EncodingTemplates (Id INTEGER PRIMARY KEY, Title TEXT, Commandline TEXT, TypeId INTEGER,
                                OutputExtension TEXT, IsActive INTEGER, OrderNo INTEGER);
)SQL";

// Runs SQL on a database file (created when missing). Fails the test on an error.
bool ExecSql(const QString &path, const QByteArray &sql)
{
    // sqlite3_open_v2 normally hands out a handle even when it fails, so the close at the end runs
    // on both paths.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    // Stays null unless sqlite3_exec reports an error, and sqlite3_free accepts null, so one free
    // covers success and failure.
    char *msg = nullptr;
    // Fixtures need no crash safety; skipping the syncs keeps the test quick on a busy disk.
    if (ok)
        sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;", nullptr, nullptr, nullptr);
    // The text may hold many statements. sqlite3_exec runs them in order and stops at the first
    // error, leaving the effects of earlier statements in the file unless the text opened a
    // transaction.
    if (ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        qWarning("SQL failed: %s", msg);
        ok = false;
    }
    sqlite3_free(msg);
    sqlite3_close(db);
    // An error comes back as false with a warning in the log; the caller has to check it, as NewDb
    // does by turning it into an empty path.
    return ok;
}

// "Id:OrderNo" for every row of InterfaceFormats, by Id.
QString OrderOf(const QString &path)
{
    // A separate read-only connection sees what was really committed to the file, independent of
    // any list a reader holds in memory.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "select Id, OrderNo from InterfaceFormats order by Id", -1, &stmt, nullptr);
    QStringList parts;
    // If the open or the prepare failed, stmt is null and sqlite3_step returns an error code
    // instead of SQLITE_ROW, so the result is an empty string that matches none of the expected
    // orders.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        parts << QStringLiteral("%1:%2").arg(sqlite3_column_int(stmt, 0)).arg(sqlite3_column_int(stmt, 1));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return parts.join(QLatin1Char(','));
}

// Descriptors of this process that point at the file: a catalogue operation must leave none.
int OpenHandlesTo(const QString &path)
{
    // The links under /proc hold resolved paths, so the target must be resolved too, or a
    // temporary directory reached through a symlink would never match. canonicalFilePath gives an
    // empty string for a file that does not exist.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    // Linux exposes the open descriptors here as symbolic links. Where the directory does not
    // exist, the listing is empty and the count is 0.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed to list links whose target is no ordinary path, such as sockets and
    // pipes or a file that has since been deleted.
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString link = QFile::symLinkTarget(fds.filePath(fd));
        // The empty check comes first because every string starts with an empty one, which would
        // count all descriptors. Prefix matching does not mix up the numbered fixtures: db1.db is
        // no prefix of db10.db.
        if (!target.isEmpty() && link.startsWith(target))
            ++count; // also catches the -journal / -wal companions
    }
    return count;
}

// Gives the engine format codes in list order, so one comparison checks both which rows were kept
// and their sequence. The entry's list pointer is dereferenced unchecked and must not be null;
// as_const makes the loop use const iterators on the shared list.
QStringList Codes(const TInterfaceFormatPtr &f)
{
    QStringList codes;
    for (const TFormatPtr &format : std::as_const(*f->AvailableFormats()))
        codes << format->FormatCode;
    return codes;
}

// Gives the titles in list order; comparing them before and after an operation shows whether the
// reader's memory changed.
QStringList Titles(const TFormatDataAccess &access)
{
    QStringList titles;
    for (const TInterfaceFormatPtr &f : access.InterfaceFormats())
        titles << f->Text();
    return titles;
}

} // namespace

// Qt Test runs the private slots one after another on the same object, and a slot with a matching
// _data function once per data row. They share the temporary directory, which is deleted together
// with the object, and the file counter, so each fixture gets a file of its own.
class TestCatalogue : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Shared by NewDb and brokenCatalogues and incremented before use, so the first file gets
    // number 1 and no number comes up twice.
    int FCounter = 0;

    // A fresh catalogue file with the schema and the given rows.
    QString NewDb(const QByteArray &rows)
    {
        const QString path = FDir.filePath(QStringLiteral("db%1.db").arg(++FCounter));
        // The schema runs before the rows in a single call. Empty rows are allowed and leave a
        // catalogue with empty tables.
        if (!ExecSql(path, QByteArray(kSchema) + rows))
            return QString();
        return path;
    }

private Q_SLOTS:
    // Active rows sort by OrderNo: Id 2 (1), Id 1 (3), Id 5 (5), Id 4 (7). Id 3 has rank 0 and
    // would come first if IsActive were ignored. Formats 11 and 13 belong to the inactive Id 3 and
    // to the nonexistent Id 42, so neither may show up.
    void loadsActiveFormatsInOrderWithTheirEngineFormats()
    {
        const QString path = NewDb(R"SQL(
            INSERT INTO InterfaceFormats VALUES (1, 'Video A', 1, 1, 3);
            INSERT INTO InterfaceFormats VALUES (2, 'Audio B', 0, 1, 1);
            INSERT INTO InterfaceFormats VALUES (3, 'Inactive', 1, 0, 0);
            INSERT INTO InterfaceFormats VALUES (4, 'No formats', 257, 1, 7);
            INSERT INTO InterfaceFormats VALUES (5, 'Odd kind', 255, 1, 5);
            INSERT INTO Formats VALUES (10, 1, '1', '0', '137', 'mp4', 'info 137', 'DASH video');
            INSERT INTO Formats VALUES (11, 3, '1', '0', '999', 'mp4', '', '');
            INSERT INTO Formats VALUES (12, 2, '0', '2', '140', 'm4a', 'info 140', 'DASH audio');
            INSERT INTO Formats VALUES (13, 42, '0', '2', '888', 'm4a', '', '');
            INSERT INTO Formats VALUES (14, 1, '2', '0', '22', 'mp4', '', '');
            INSERT INTO Formats VALUES (15, 5, '0', '3', '251', NULL, NULL, NULL);
        )SQL");
        QVERIFY(!path.isEmpty());
        TFormatDataAccess access(path);
        QVERIFY(access.InterfaceFormats().isEmpty()); // nothing read before LoadData
        access.LoadData();
        QCOMPARE(access.ErrorMsg(), QString());
        QCOMPARE(Titles(access), (QStringList{QStringLiteral("Audio B"), QStringLiteral("Video A"),
                                              QStringLiteral("Odd kind"), QStringLiteral("No formats")}));
        const TInterfaceFormatList &list = access.InterfaceFormats();
        QCOMPARE(list[0]->Index(), 2);
        QCOMPARE(list[0]->InterfaceFormatType, int8_t(0));
        QCOMPARE(list[1]->InterfaceFormatType, int8_t(1));
        QCOMPARE(list[2]->InterfaceFormatType, int8_t(-1)); // low byte, signed
        // TypeId 257 is 256 + 1, so its low byte is 1.
        QCOMPARE(list[3]->InterfaceFormatType, int8_t(1));

        // Table order inside an interface format; rows of inactive or missing owners dropped.
        QCOMPARE(Codes(list[1]), (QStringList{QStringLiteral("137"), QStringLiteral("22")}));
        QCOMPARE(Codes(list[0]), QStringList{QStringLiteral("140")});
        // An entry without formats still owns a list, empty but not null, so callers such as Codes
        // can dereference it without a check.
        QVERIFY(list[3]->AvailableFormats());
        QVERIFY(list[3]->AvailableFormats()->isEmpty());

        // Follows row 12 through the column mapping: FileType '0' becomes ftAudio and TempFormat
        // '2' becomes tofM4a.
        const TFormatPtr f = list[0]->AvailableFormats()->first();
        QCOMPARE(f->Id, 12);
        QCOMPARE(f->InterfaceFormatId, 2);
        QCOMPARE(f->FileType, ftAudio);
        QCOMPARE(f->TempOutputFormat, tofM4a);
        QCOMPARE(f->Format, QStringLiteral("m4a"));
        QCOMPARE(f->Info, QStringLiteral("info 140"));
        QCOMPARE(f->TypeStr, QStringLiteral("DASH audio"));
        const TFormatPtr withAudio = list[1]->AvailableFormats()->at(1);
        QCOMPARE(withAudio->FileType, ftVideoWithAudio);
        QCOMPARE(withAudio->TempOutputFormat, tofMp4);
        QCOMPARE(list[2]->AvailableFormats()->first()->TempOutputFormat, tofOpus);
        QCOMPARE(list[2]->AvailableFormats()->first()->Info, QString()); // NULL reads as empty
        // The reader is still in scope here, so the connection must have been closed by LoadData
        // itself and not by the destructor.
        QCOMPARE(OpenHandlesTo(path), 0);
    }

    void unusableFormatRowsAreSkipped_data()
    {
        // Both values are pasted into the INSERT as SQL literals, so the inner quotes decide
        // whether SQLite receives text, a number or NULL.
        QTest::addColumn<QByteArray>("fileType");
        QTest::addColumn<QByteArray>("tempFormat");
        QTest::addColumn<bool>("listed");
        QTest::newRow("audio m4a") << QByteArray("'0'") << QByteArray("'2'") << true;
        QTest::newRow("3gp") << QByteArray("'2'") << QByteArray("'4'") << true;
        // The TEXT columns turn these integers into '1', so the row reads just like a quoted one.
        QTest::newRow("numbers stored as integers") << QByteArray("1") << QByteArray("1") << true;
        QTest::newRow("file type 3") << QByteArray("'3'") << QByteArray("'0'") << false;
        QTest::newRow("temp format 5") << QByteArray("'1'") << QByteArray("'5'") << false;
        QTest::newRow("file type empty") << QByteArray("''") << QByteArray("'0'") << false;
        // The text must be the bare number; a leading blank is enough to have the row dropped.
        QTest::newRow("file type with blank") << QByteArray("' 1'") << QByteArray("'0'") << false;
        QTest::newRow("temp format NULL") << QByteArray("'1'") << QByteArray("NULL") << false;
        QTest::newRow("file type 255") << QByteArray("'255'") << QByteArray("'0'") << false;
        // Stored as the text '1.0', which is refused although its numeric value would be in range.
        QTest::newRow("temp format 1.0") << QByteArray("'1'") << QByteArray("1.0") << false;
    }

    void unusableFormatRowsAreSkipped()
    {
        QFETCH(QByteArray, fileType);
        QFETCH(QByteArray, tempFormat);
        QFETCH(bool, listed);
        // The probe sits between two valid rows, so the test can tell skipping one row from ending
        // the load early: 'after' must be listed in both cases.
        const QString path = NewDb("INSERT INTO InterfaceFormats VALUES (1, 'A', 1, 1, 1);"
                                   "INSERT INTO Formats VALUES (1, 1, '1', '0', 'before', '', '', '');"
                                   "INSERT INTO Formats VALUES (2, 1, " + fileType + ", " + tempFormat
                                   + ", 'probe', '', '', '');"
                                     "INSERT INTO Formats VALUES (3, 1, '0', '2', 'after', '', '', '');");
        QVERIFY(!path.isEmpty());
        TFormatDataAccess access(path);
        access.LoadData();
        // A skipped row is not an error; the message stays empty even when the probe is dropped.
        QCOMPARE(access.ErrorMsg(), QString());
        QCOMPARE(access.InterfaceFormats().size(), 1);
        const QStringList expected = listed ? QStringList{QStringLiteral("before"), QStringLiteral("probe"), QStringLiteral("after")}
                                            : QStringList{QStringLiteral("before"), QStringLiteral("after")};
        QCOMPARE(Codes(access.InterfaceFormats().first()), expected);
    }

    // A move changes a rank by exactly one, and a row already holding the target rank takes the
    // old one. The limits apply to OrderNo, not to the list position: up stops at rank 0, down at
    // maxIndex. In the last data row, list index 1 is below 3, but its rank 7 is not, so nothing
    // changes.
    void moves_data()
    {
        // rows: Id:IsActive:OrderNo; the list index is the position in the loaded list.
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("listIndex");
        QTest::addColumn<int>("maxIndex");
        QTest::addColumn<QString>("expected");
        const QByteArray three = "1:1:1,2:1:2,3:1:3";
        QTest::newRow("up swaps with the better neighbour") << three << true << 1 << 3 << "1:2,2:1,3:3";
        QTest::newRow("down swaps with the worse neighbour") << three << false << 1 << 3 << "1:1,2:3,3:2";
        QTest::newRow("down at MaxIndex changes nothing") << three << false << 2 << 3 << "1:1,2:2,3:3";
        QTest::newRow("down of the last entry into a free rank") << QByteArray("1:1:1,2:1:2") << false << 1 << 3 << "1:1,2:3";
        QTest::newRow("up from rank 0 changes nothing") << QByteArray("1:1:0,2:1:1") << true << 0 << 2 << "1:0,2:1";
        // The entry is first in the list, yet it still moves, because its rank 1 has a free rank 0
        // below it.
        QTest::newRow("up from rank 1 reaches the free rank 0") << three << true << 0 << 3 << "1:0,2:2,3:3";
        // Id 2 goes from 4 to 3, not to the next used rank 1. Nobody holds 3, so no other row
        // changes, and the visible order stays the same.
        QTest::newRow("up next to a gap") << QByteArray("1:1:1,2:1:4,3:1:5") << true << 1 << 9 << "1:1,2:3,3:5";
        QTest::newRow("down next to a gap") << QByteArray("1:1:1,2:1:4,3:1:5") << false << 0 << 9 << "1:2,2:4,3:5";
        // The loaded list is Ids 1 and 3, so index 1 means Id 3. It moves from 3 to 2, and the
        // hidden Id 2 gives up that rank and receives 3.
        QTest::newRow("an inactive row takes part") << QByteArray("1:1:1,2:0:2,3:1:3") << true << 1 << 3 << "1:1,2:3,3:2";
        QTest::newRow("down past MaxIndex is refused") << QByteArray("1:1:1,2:1:7") << false << 1 << 3 << "1:1,2:7";
    }

    void moves()
    {
        QFETCH(QByteArray, rows);
        QFETCH(bool, up);
        QFETCH(int, listIndex);
        QFETCH(int, maxIndex);
        QFETCH(QString, expected);
        QByteArray sql;
        for (const QByteArray &row : rows.split(',')) {
            const QList<QByteArray> v = row.split(':');
            // Turns "2:0:2" into VALUES (2, 'F2', 1, 0, 2): the title is derived from the Id, and
            // TypeId is fixed at 1 because moves do not depend on it here.
            sql += "INSERT INTO InterfaceFormats VALUES (" + v[0] + ", 'F" + v[0] + "', 1, " + v[1] + ", " + v[2] + ");";
        }
        const QString path = NewDb(sql);
        QVERIFY(!path.isEmpty());
        TFormatDataAccess access(path);
        // Must run before the move, since listIndex refers to the loaded list; without entries a
        // move ends in an out of bounds error.
        access.LoadData();
        const QStringList before = Titles(access);
        if (up)
            access.MoveUp(listIndex);
        else
            access.MoveDown(listIndex, maxIndex);
        // Also holds for the rows where nothing moves: reaching a limit is a quiet no-op, not an
        // error.
        QCOMPARE(access.ErrorMsg(), QString());
        QCOMPARE(OrderOf(path), expected);
        QCOMPARE(Titles(access), before); // memory changes only with the next LoadData
        QCOMPARE(OpenHandlesTo(path), 0);
    }

    // MoveUp(2) takes C from rank 3 to 2 and puts B at 3, giving A, C, B. MoveDown(0, 3) then
    // swaps A and C, giving C, A, B. The reload in between brings the list in line with the file,
    // so the second move starts from the new order.
    void moveThenReloadShowsTheNewOrder()
    {
        const QString path = NewDb("INSERT INTO InterfaceFormats VALUES (1, 'A', 1, 1, 1);"
                                   "INSERT INTO InterfaceFormats VALUES (2, 'B', 1, 1, 2);"
                                   "INSERT INTO InterfaceFormats VALUES (3, 'C', 0, 1, 3);");
        TFormatDataAccess access(path);
        access.LoadData();
        access.MoveUp(2);
        access.LoadData();
        QCOMPARE(Titles(access), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
        access.MoveDown(0, 3);
        access.LoadData();
        QCOMPARE(Titles(access), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    }

    // The ranks 0, 9, 4 and 2 of the active rows give C, E, B, A at first. After the reset, E
    // holds 5 and not 4, so the inactive D leaves a gap in the sequence. D keeps rank 1, which A
    // now holds as well; ranks need not be unique across inactive rows.
    void resetOrderRestoresIdOrder()
    {
        const QString path = NewDb("INSERT INTO InterfaceFormats VALUES (3, 'C', 1, 1, 0);"
                                   "INSERT INTO InterfaceFormats VALUES (1, 'A', 1, 1, 9);"
                                   "INSERT INTO InterfaceFormats VALUES (2, 'B', 0, 1, 4);"
                                   "INSERT INTO InterfaceFormats VALUES (4, 'D', 1, 0, 1);"
                                   "INSERT INTO InterfaceFormats VALUES (5, 'E', 1, 1, 2);");
        TFormatDataAccess access(path);
        access.LoadData();
        QCOMPARE(Titles(access), (QStringList{QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("B"), QStringLiteral("A")}));
        access.ResetOrder();
        QCOMPARE(access.ErrorMsg(), QString());
        QCOMPARE(OrderOf(path), QStringLiteral("1:1,2:2,3:3,4:1,5:5")); // the inactive row keeps its rank
        QCOMPARE(OpenHandlesTo(path), 0);
        access.LoadData();
        QCOMPARE(Titles(access), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("E")}));
    }

    // RAISE(ABORT) undoes just the statement that fired the trigger. If the rows are updated one
    // by one in Id order, Ids 1 and 2 would already have new ranks when Id 3 is refused, so the
    // old values 5 and 6 can survive only if the whole reset is rolled back.
    void resetOrderIsAllOrNothing()
    {
        // A trigger refuses one of the updates: no row may keep a changed rank.
        const QString path = NewDb("INSERT INTO InterfaceFormats VALUES (1, 'A', 1, 1, 5);"
                                   "INSERT INTO InterfaceFormats VALUES (2, 'B', 1, 1, 6);"
                                   "INSERT INTO InterfaceFormats VALUES (3, 'C', 1, 1, 7);"
                                   "CREATE TRIGGER refuse BEFORE UPDATE ON InterfaceFormats WHEN NEW.Id = 3 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        TFormatDataAccess access(path);
        // No LoadData comes first: ResetOrder works on the rows in the file and does not need a
        // loaded list.
        access.ResetOrder();
        QVERIFY(access.ErrorMsg().contains(QStringLiteral("refused")));
        QCOMPARE(OrderOf(path), QStringLiteral("1:5,2:6,3:7"));
        QCOMPARE(OpenHandlesTo(path), 0);
    }

    void missingFileIsNotCreated()
    {
        // The name fits neither the db nor the broken numbering, so no other test here can have
        // created the file.
        const QString path = FDir.filePath(QStringLiteral("missing.db"));
        TFormatDataAccess formats(path);
        formats.LoadData();
        QVERIFY(!formats.ErrorMsg().isEmpty());
        QVERIFY(formats.InterfaceFormats().isEmpty());
        formats.ResetOrder();
        QVERIFY(!formats.ErrorMsg().isEmpty());
        // No entry at 0: each move is refused on its own, without a crash (fresh readers,
        // so an error left by an earlier call cannot pass for it).
        TFormatDataAccess up(path);
        up.MoveUp(0);
        QVERIFY(up.ErrorMsg().contains(QStringLiteral("out of bounds")));
        TFormatDataAccess down(path);
        down.MoveDown(0, 5);
        QVERIFY(down.ErrorMsg().contains(QStringLiteral("out of bounds")));

        TEncodingTemplateDataAccess templates(path);
        templates.LoadData();
        QVERIFY(!templates.ErrorMsg().isEmpty());
        // After a failed load even the built-in DoNotConvertTemplate entry is absent, unlike with
        // an existing but empty table, where it is the single entry.
        QVERIFY(templates.Templates().isEmpty());
        // Checked last, so it covers the loads, the reset and both moves; one open with SQLite's
        // create flag would have left a file behind.
        QVERIFY(!QFile::exists(path));
    }

    // The two readers fail independently. Without a Formats table the interface formats are still
    // listed, but with an error set. Without InterfaceFormats the lone format has no owner, so no
    // title appears, while the templates load normally; their count of 1 is the built-in entry, as
    // that table is empty.
    void brokenCatalogues_data()
    {
        QTest::addColumn<QByteArray>("sql"); // empty: the file holds no database at all
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("templateCount");
        QTest::newRow("not a database") << QByteArray() << QStringList() << 0;
        QTest::newRow("no Formats table")
            << QByteArray("CREATE TABLE InterfaceFormats (Id INTEGER, Title TEXT, TypeId INTEGER, IsActive INTEGER, OrderNo INTEGER);"
                          "INSERT INTO InterfaceFormats VALUES (1, 'A', 1, 1, 1);")
            << QStringList{QStringLiteral("A")} << 0;
        QTest::newRow("no InterfaceFormats table")
            << QByteArray("CREATE TABLE Formats (Id INTEGER, InterfaceFormatId INTEGER, FileType TEXT, TempFormat TEXT,"
                          " FormatCode TEXT, Format TEXT, Info TEXT, TypeStr TEXT);"
                          "INSERT INTO Formats VALUES (1, 1, '1', '0', '137', '', '', '');"
                          "CREATE TABLE EncodingTemplates (Id INTEGER, Title TEXT, Commandline TEXT, TypeId INTEGER,"
                          " OutputExtension TEXT, IsActive INTEGER, OrderNo INTEGER);")
            << QStringList() << 1;
    }

    void brokenCatalogues()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QStringList, titles);
        QFETCH(int, templateCount);
        const QString path = FDir.filePath(QStringLiteral("broken%1.db").arg(++FCounter));
        if (sql.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes without the SQLite header. Some content is needed, because SQLite accepts
            // a zero-length file as an empty database. Leaving the block destroys the QFile, which
            // flushes and closes it before the readers open the path.
            f.write(QByteArray(4096, 'x'));
        } else {
            QVERIFY(ExecSql(path, sql));
        }
        TFormatDataAccess formats(path);
        formats.LoadData();
        QVERIFY(!formats.ErrorMsg().isEmpty());
        QCOMPARE(Titles(formats), titles);
        TEncodingTemplateDataAccess templates(path);
        templates.LoadData();
        QCOMPARE(templates.Templates().size(), templateCount);
        // Ties the two results together: a load that succeeds yields at least the built-in entry,
        // so a count of 0 must come with an error.
        QCOMPARE(templates.ErrorMsg().isEmpty(), templateCount > 0);
        QCOMPARE(OpenHandlesTo(path), 0);
    }

    // Ranks 1, 2 and 3 give Ids 3, 7, 5, which is neither insertion nor Id order, so the sort must
    // use OrderNo. The built-in entry precedes them, and the inactive Id 4 is left out despite its
    // rank 0. TypeId 256 has the low byte 0, hence the kind 0 expected for Id 5.
    void templates()
    {
        const QString path = NewDb(
            "INSERT INTO EncodingTemplates VALUES (7, 'Second', '-i %INPUT% b %OUTPUT%', 1, '.mkv', 1, 2);"
            "INSERT INTO EncodingTemplates VALUES (3, 'First', '-i %INPUT% a %OUTPUT%', 0, '.mp3', 1, 1);"
            "INSERT INTO EncodingTemplates VALUES (4, 'Off', 'x', 0, '.wav', 0, 0);"
            "INSERT INTO EncodingTemplates VALUES (5, 'Wide kind', 'y', 256, '.ogg', 1, 3);");
        TEncodingTemplateDataAccess access(path);
        access.LoadData();
        QCOMPARE(access.ErrorMsg(), QString());
        const TEncodingTemplateList expected{
            DoNotConvertTemplate(),
            TEncodingTemplate{3, 0, QStringLiteral("First"), QStringLiteral("-i %INPUT% a %OUTPUT%"), QStringLiteral(".mp3")},
            TEncodingTemplate{7, 1, QStringLiteral("Second"), QStringLiteral("-i %INPUT% b %OUTPUT%"), QStringLiteral(".mkv")},
            TEncodingTemplate{5, 0, QStringLiteral("Wide kind"), QStringLiteral("y"), QStringLiteral(".ogg")},
        };
        QCOMPARE(access.Templates(), expected);
        // Reloading replaces the list instead of growing it.
        access.LoadData();
        QCOMPARE(access.Templates(), expected);

        const QString empty = NewDb(QByteArray());
        TEncodingTemplateDataAccess none(empty);
        none.LoadData();
        QCOMPARE(none.ErrorMsg(), QString());
        QCOMPARE(none.Templates(), TEncodingTemplateList{DoNotConvertTemplate()});
    }

    // A reload has to build new lists instead of clearing the old ones in place, because a holder
    // shares the list by pointer and would otherwise lose its formats.
    void listsHeldByVideosSurviveReload()
    {
        const QString path = NewDb("INSERT INTO InterfaceFormats VALUES (1, 'A', 1, 1, 1);"
                                   "INSERT INTO Formats VALUES (1, 1, '1', '0', '137', '', '', '');"
                                   "INSERT INTO Formats VALUES (2, 1, '1', '0', '299', '', '', '');");
        TFormatDataAccess access(path);
        access.LoadData();
        // What a video keeps: the catalogue entry's list itself.
        const TFormatListPtr held = access.InterfaceFormats().first()->AvailableFormats();
        const TFormatPtr format = held->first();
        // Changes the file behind the reader's back: the new title proves that the second load
        // read it again, and the deleted formats would empty the held list if it were reused.
        QVERIFY(ExecSql(path, "DELETE FROM Formats; UPDATE InterfaceFormats SET Title = 'A2';"));
        access.LoadData();
        QCOMPARE(access.InterfaceFormats().first()->Text(), QStringLiteral("A2"));
        QVERIFY(access.InterfaceFormats().first()->AvailableFormats()->isEmpty());
        // Compares the pointers, not the contents: the reloaded entry must own a different list
        // object.
        QVERIFY(access.InterfaceFormats().first()->AvailableFormats() != held);
        QCOMPARE(held->size(), 2);
        QCOMPARE(held->first(), format);
        QCOMPARE(format->FormatCode, QStringLiteral("137"));
    }
};

// The Q_OBJECT class lives in a .cpp file, so the moc output is included below, after the class
// definition it needs; without it the meta-object members would stay undefined at link time.
MVD_TEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"
