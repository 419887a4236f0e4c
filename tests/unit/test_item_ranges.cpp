// Item ranges as people type them in the picker and after --items, and as the engine's
// --playlist-items takes them back.
#include "core/util/ItemRanges.h"

#include <QtTest>

// Parse must either give a sorted list without duplicates or fail as a whole, and Format must
// write a list that Parse reads back unchanged.
class TestItemRanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected"); // positions joined by ","; "!" for an error
        // The count closes the open range: with 22 items "20-" becomes 20, 21, 22.
        QTest::newRow("picker example") << "1-10, 15, 20-" << 22 << "1,2,3,4,5,6,7,8,9,10,15,20,21,22";
        QTest::newRow("headless example") << "2,5-6" << 1000 << "2,5,6";
        QTest::newRow("overlap and order") << "6,2-3,3,1" << 10 << "1,2,3,6";
        QTest::newRow("open start") << "-3" << 10 << "1,2,3";
        // Positions past the count are cut off silently, so "9-12" gives 9 and 10, and 40 gives
        // nothing.
        QTest::newRow("beyond the end") << "9-12, 40" << 10 << "9,10";
        QTest::newRow("blanks and empty parts") << " , 4 ,, " << 5 << "4";
        QTest::newRow("empty") << "" << 5 << "";
        // Positions start at 1, and the zero refuses the whole text although 1 and 2 would fit.
        QTest::newRow("zero") << "0-2" << 5 << "!";
        QTest::newRow("backwards") << "5-2" << 9 << "!";
        QTest::newRow("word") << "1,two" << 5 << "!";
        // Qt's own number reading would accept the plus sign, so digits have to be checked for
        // separately.
        QTest::newRow("sign") << "+3" << 5 << "!";
        QTest::newRow("two dashes") << "1-2-3" << 5 << "!";
        // Too large for an int, hence an error and not merely a position beyond the end.
        QTest::newRow("huge number") << "99999999999" << 5 << "!";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QString error;
        const QList<int> got = ItemRanges::Parse(text, count, &error);
        if (expected == QLatin1String("!")) {
            QVERIFY(!error.isEmpty());
            QVERIFY(got.isEmpty());
            return;
        }
        QCOMPARE(error, QString());
        QStringList parts;
        for (int n : got)
            parts << QString::number(n);
        QCOMPARE(parts.join(QLatin1Char(',')), expected);
    }

    void formatRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");
        // A run of two is joined as well: 7 and 8 become "7-8".
        QTest::newRow("runs") << "1,2,3,5,7,8" << "1-3,5,7-8";
        QTest::newRow("single") << "4" << "4";
        QTest::newRow("none") << "" << "";
    }
    void formatRoundTrips()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        const QList<int> positions = ItemRanges::Parse(text, 100);
        QCOMPARE(ItemRanges::Format(positions), formatted);
        QCOMPARE(ItemRanges::Parse(formatted, 100), positions);
    }
};

QTEST_GUILESS_MAIN(TestItemRanges)
#include "test_item_ranges.moc"
