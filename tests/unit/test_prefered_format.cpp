/*
 * Checks a list of 32-bit numbers kept in a text file, one to a line. Loading is tolerant of line
 * ends, encodings and bad lines, saving writes one fixed form, and exchanging two entries saves at
 * once. The tests compare raw file bytes as well as the list in memory, each under its own path in
 * one temporary folder.
 */
#include "TestEnv.h"
#include "core/catalogue/PreferedFormatManager.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
// The marker text keeps a file that can't be opened from comparing equal to an empty one.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
} // namespace

class TestPreferedFormat : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;

private Q_SLOTS:
    void firstStartCreatesAnEmptyFile()
    {
        const QString path = FDir.filePath(QStringLiteral("first/pref.dat"));
        // The folder must exist first: Load creates the file but, as the last test shows, reports
        // an error when the folder is missing.
        QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("first"))));
        TPreferedFormatManager manager(path);
        QVERIFY(!QFile::exists(path)); // nothing happens before Load
        QVERIFY(manager.Load());
        QVERIFY(manager.Indexes().isEmpty());
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int32_t>>("expected");
        QTest::newRow("invalid line skipped") << QByteArray("3\r\nx\r\n7\r\n") << QList<int32_t>{3, 7};
        QTest::newRow("last line without end") << QByteArray("3\r\n7") << QList<int32_t>{3, 7};
        QTest::newRow("LF only") << QByteArray("1\n2\n") << QList<int32_t>{1, 2};
        QTest::newRow("CR only") << QByteArray("1\r2\r3") << QList<int32_t>{1, 2, 3};
        // LF followed by CR counts as two line ends with a blank line between them, and blank
        // lines are skipped.
        QTest::newRow("mixed ends and blank lines") << QByteArray("1\r\n\r\n2\n\r3\r") << QList<int32_t>{1, 2, 3};
        // The literal is split because 5 is a hex digit and would otherwise be read as part of the
        // \xBF escape.
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF" "5\r\n6\r\n") << QList<int32_t>{5, 6};
        // The length of 10 is needed because the text holds NUL bytes; without it the array would
        // end after the first three bytes.
        QTest::newRow("UTF-16 BOM") << QByteArray("\xFF\xFE" "9\0\r\0\n\0" "8\0", 10) << QList<int32_t>{9, 8};
        // The second and fourth numbers lie one past either end of the range and are dropped, not
        // clamped.
        QTest::newRow("32-bit range") << QByteArray("2147483647\r\n2147483648\r\n-2147483648\r\n-2147483649\r\n")
                                      << QList<int32_t>{2147483647, -2147483647 - 1};
        QTest::newRow("not whole numbers") << QByteArray("1.5\r\n2x\r\n\r\n4\r\n") << QList<int32_t>{4};
        QTest::newRow("empty file") << QByteArray() << QList<int32_t>{};
    }

    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<int32_t>, expected);
        const QString path = FDir.filePath(QStringLiteral("load.dat"));
        QVERIFY(WriteAll(path, content));
        TPreferedFormatManager manager(path);
        QVERIFY(manager.Load());
        QCOMPARE(manager.Indexes(), expected);
        QCOMPARE(ReadAll(path), content); // loading never rewrites an existing file
    }

    void saveWritesOnlyTheValidNumbers()
    {
        const QString path = FDir.filePath(QStringLiteral("save.dat"));
        QVERIFY(WriteAll(path, "\xEF\xBB\xBF" "3\nx\r7"));
        TPreferedFormatManager manager(path);
        QVERIFY(manager.Load());
        QVERIFY(manager.Save());
        QCOMPARE(ReadAll(path), QByteArray("3\r\n7\r\n")); // UTF-8 without BOM, CR LF
    }

    void exchangeSwapsAndSaves()
    {
        const QString path = FDir.filePath(QStringLiteral("exchange.dat"));
        QVERIFY(WriteAll(path, "3\r\n7\r\n"));
        TPreferedFormatManager manager(path);
        QVERIFY(manager.Load());
        QVERIFY(manager.Exchange(0, 1));
        QCOMPARE(manager.Indexes(), (QList<int32_t>{7, 3}));
        QCOMPARE(ReadAll(path), QByteArray("7\r\n3\r\n"));

        // With two entries the valid positions are 0 and 1, so 2 is just past the end. A refused
        // exchange leaves both the list and the file as they were.
        QVERIFY(!manager.Exchange(0, 2));
        QVERIFY(!manager.Exchange(-1, 0));
        QCOMPARE(manager.Indexes(), (QList<int32_t>{7, 3}));
        QCOMPARE(ReadAll(path), QByteArray("7\r\n3\r\n"));
    }

    void unwritableFolderIsReported()
    {
        TPreferedFormatManager manager(FDir.filePath(QStringLiteral("no/such/folder/pref.dat")));
        QVERIFY(!manager.Load());
        QVERIFY(!manager.ErrorMsg().isEmpty());
        QVERIFY(manager.Indexes().isEmpty());
    }
};

MVD_TEST_MAIN(TestPreferedFormat)
#include "test_prefered_format.moc"
