// The list of rows: what its signals say (positions and counts, rows still there before a
// removal), positions asked after removals and insertions, changed rows named by their
// place, and a walk over the rows that the list may change under.
#include "core/rows/RowList.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace {

// Each call makes a new video and a new row, so two rows with equal titles are still different
// rows to the list.
TVideoItemPtr Row(const QString &title)
{
    auto video = std::make_shared<TVideoInfo>();
    video->Title = title;
    return std::make_shared<TVideoItem>(video);
}

QString Titles(const TRowList &list)
{
    QStringList t;
    for (const TVideoItemPtr &item : list)
        t << item->Video()->Title;
    return t.join(QLatin1Char(' '));
}

// "First+Count" of each emission of a signal with those two arguments.
QStringList Ranges(const QSignalSpy &spy)
{
    QStringList r;
    for (const QList<QVariant> &args : spy)
        r << QStringLiteral("%1+%2").arg(args.at(0).toInt()).arg(args.at(1).toInt());
    return r;
}

} // namespace

class TestRowList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalsSayWhereAndHowMany()
    {
        TRowList list;
        // The spies exist before the first row is added, so they record every emission from here
        // on.
        QSignalSpy inserted(&list, &TRowList::RowsInserted);
        QSignalSpy removing(&list, &TRowList::RowsAboutToBeRemoved);
        QSignalSpy removed(&list, &TRowList::RowsRemoved);
        const TVideoItemPtr a = Row(QStringLiteral("a")), b = Row(QStringLiteral("b")), c = Row(QStringLiteral("c"));
        list.Append(a);
        list.Append(b);
        list.Append(c);
        // Two rows put in together are told by one signal, "1+2", not by two.
        list.Insert(1, QList<TVideoItemPtr>{Row(QStringLiteral("x")), Row(QStringLiteral("y"))});
        // The list has five rows at this point, so position 99 becomes 5, and the signal gives
        // that real position.
        list.Insert(99, Row(QStringLiteral("z"))); // past the end: appended
        QCOMPARE(Titles(list), QStringLiteral("a x y b c z"));
        QCOMPARE(Ranges(inserted), (QStringList{"0+1", "1+1", "2+1", "1+2", "5+1"}));

        // Null rows and rows already listed are left out, without a word.
        inserted.clear();
        list.Append(nullptr);
        list.Append(b);
        // Both rows are in the list already, so nothing is left of the block. No signal is sent at
        // all, rather than one with a count of 0, and the listed rows do not move to the front.
        list.Insert(0, QList<TVideoItemPtr>{c, a});
        QCOMPARE(list.Count(), 6);
        QCOMPARE(inserted.size(), 0);

        // Before a removal the rows are still there; after it the rest have moved up.
        QStringList seenBefore, seenAfter;
        // These slots run inside the emission, so they see the list as it is at that very moment.
        connect(&list, &TRowList::RowsAboutToBeRemoved, this, [&](int first, int count) {
            for (int i = first; i < first + count; ++i)
                seenBefore << list.At(i)->Video()->Title;
        });
        connect(&list, &TRowList::RowsRemoved, this, [&](int first, int) {
            seenAfter << (first < list.Count() ? list.At(first)->Video()->Title : QStringLiteral("-"));
        });
        // The steps are: "a x y b c z" loses x and y and is "a b c z"; c goes from position 2,
        // leaving "a b z"; position 7 does nothing; the last call asks for ten rows from 2 and
        // gets only z.
        list.Remove(1, 2);
        QVERIFY(list.Remove(c.get()));
        // The second try finds no such row and answers false, without a signal.
        QVERIFY(!list.Remove(c.get()));
        list.Remove(7);     // nothing there
        list.Remove(2, 10); // clamped to the end
        QCOMPARE(Titles(list), QStringLiteral("a b"));
        QCOMPARE(Ranges(removing), (QStringList{"1+2", "2+1", "2+1"}));
        QCOMPARE(Ranges(removed), Ranges(removing));
        QCOMPARE(seenBefore, (QStringList{"x", "y", "c", "z"}));
        // What stands at the first removed position afterwards: b moved up to 1, then z to 2, and
        // after z there is no row, hence the dash.
        QCOMPARE(seenAfter, (QStringList{"b", "z", "-"}));

        list.Clear();
        // Clear tells the two rows left as one removal from the top. On a list already empty,
        // below, it stays silent.
        QCOMPARE(Ranges(removed).last(), QStringLiteral("0+2"));
        removed.clear();
        list.Clear();
        QCOMPARE(removed.size(), 0);
        QVERIFY(list.IsEmpty());
    }

    void removedRowsLiveUntilTheSignalsAreOut()
    {
        TRowList list;
        list.Append(Row(QStringLiteral("a")));
        // A weak pointer watches the row without keeping it alive, so the last check can show that
        // the list let go of it.
        std::weak_ptr<TVideoItem> gone = list.At(0);
        bool aliveInSlot = false;
        connect(&list, &TRowList::RowsRemoved, this, [&] { aliveInSlot = !gone.expired(); });
        list.Remove(0);
        // A slot may still need the removed row, so the list must drop its reference only after
        // RowsRemoved has been delivered.
        QVERIFY(aliveInSlot);
        QVERIFY(gone.expired()); // the list held the only reference
    }

    // Positions after many removals and insertions anywhere, against a plain model.
    void indexOfAfterRemovalsAndInsertions()
    {
        TRowList list;
        std::vector<TVideoItemPtr> model;
        std::vector<TVideoItemPtr> removed;
        // The seed is fixed, so a failure comes back in the same round each time.
        QRandomGenerator random(20240611);
        int serial = 0;
        for (int round = 0; round < 400; ++round) {
            const int op = int(random.bounded(4));
            // Of the four draws, 0 inserts, 1 appends and both 2 and 3 remove. With fewer than
            // three rows an insertion is forced, so that there is something to remove.
            if (op == 0 || model.size() < 3) {
                // The upper bound is not drawn itself, so one is added to let the position be the
                // end of the list.
                const int at = int(random.bounded(int(model.size()) + 1));
                const TVideoItemPtr item = Row(QString::number(serial++));
                list.Insert(at, item);
                model.insert(model.begin() + at, item);
            } else if (op == 1) {
                const TVideoItemPtr item = Row(QString::number(serial++));
                list.Append(item);
                model.push_back(item);
            } else {
                const int at = int(random.bounded(int(model.size())));
                // Draws one to three rows but no more than remain: with ten rows and position 9
                // only one is possible, which keeps the model's iterators in range.
                const int count = 1 + int(random.bounded(qMin(3, int(model.size()) - at)));
                list.Remove(at, count);
                // Copied before they are erased from the model. Keeping these rows alive also
                // keeps their addresses from being given to new rows, which would upset the checks
                // for -1 at the end.
                removed.insert(removed.end(), model.begin() + at, model.begin() + at + count);
                model.erase(model.begin() + at, model.begin() + at + count);
            }
            // Asked in an odd order: each answer must stand whatever was asked before.
            const int n = int(model.size());
            for (int k = 0; k < n; ++k) {
                // Steps of seven jump back and forth: with ten rows in round 3 the positions asked
                // are 3, 0, 7, 4, 1 and so on. An IndexOf that relied on being asked in rising
                // order would fail here.
                const int i = (k * 7 + round) % n;
                QCOMPARE(list.IndexOf(model[size_t(i)]), i);
                QCOMPARE(list.IndexOf(model[size_t(i)].get()), i);
            }
            QCOMPARE(list.Count(), n);
        }
        for (const TVideoItemPtr &item : removed) {
            QCOMPARE(list.IndexOf(item), -1);
            QVERIFY(!list.Contains(item.get()));
        }
        QCOMPARE(list.IndexOf(nullptr), -1);
        // A video is found through its row.
        QCOMPARE(list.IndexOfVideo(model.back()->Video()), int(model.size()) - 1);
        QVERIFY(!list.ContainsVideo(removed.front()->Video()));
        QCOMPARE(list.Videos().size(), qsizetype(model.size()));
        QCOMPARE(list.Videos().first(), model.front()->Video());
    }

    void changedRowIsNamedByItsPlaceNow()
    {
        TRowList list;
        for (const char *t : {"a", "b", "c", "d"})
            list.Append(Row(QString::fromLatin1(t)));
        // Taken as shared pointers because a is to send its signal after it has left the list.
        const TVideoItemPtr a = list.At(0), c = list.At(2), d = list.At(3);
        QSignalSpy changed(&list, &TRowList::RowChanged);
        Q_EMIT c->Changed();
        list.Remove(0);
        Q_EMIT c->Changed();
        list.Insert(0, Row(QStringLiteral("x")));
        list.Insert(0, Row(QStringLiteral("y")));
        Q_EMIT d->Changed();
        // A row that left the list is nobody's business any more.
        Q_EMIT a->Changed();
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(0).at(0).toInt(), 2);
        QCOMPARE(changed.at(1).at(0).toInt(), 1);
        // The list is now "y x b c d", so d is at 4. The three numbers show that the place is
        // worked out when the signal is sent, not when the row was added: c was at 2 and, after a
        // had gone, at 1.
        QCOMPARE(changed.at(2).at(0).toInt(), 4);
    }

    // A loop over the rows that lets the event loop run between rows (as "Download All"
    // does) while rows are removed and added under it.
    void walkWhileTheListChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("visited");
        // The change is made while the walk stands on c, so "a b c" is common to all the results
        // and only what follows differs.
        QTest::newRow("nothing") << "" << "a b c d e f";
        // The rows behind move up by one here. A walk that kept a bare index would skip d.
        QTest::newRow("a row already visited goes") << "remove a" << "a b c d e f";
        QTest::newRow("the current row goes") << "remove c" << "a b c d e f";
        QTest::newRow("a row ahead goes") << "remove e" << "a b c d f";
        QTest::newRow("rows on both sides go") << "remove b-d" << "a b c e f";
        QTest::newRow("everything goes") << "clear" << "a b c";
        QTest::newRow("a row joins at the end") << "append g" << "a b c d e f g";
        QTest::newRow("a row joins ahead") << "insert g at 4" << "a b c d g e f";
        // The rows move down by one. The new row is behind the walk and is not visited, and c must
        // not come up a second time.
        QTest::newRow("a row joins behind") << "insert g at 0" << "a b c d e f";
    }

    void walkWhileTheListChanges()
    {
        QFETCH(QString, change);
        QFETCH(QString, visited);
        TRowList list;
        for (const char *t : {"a", "b", "c", "d", "e", "f"})
            list.Append(Row(QString::fromLatin1(t)));
        // Looks a title up in the list as it is at the time of the call, and gives -1 if no row
        // has it.
        const auto position = [&](const QString &title) {
            for (int i = 0; i < list.Count(); ++i)
                if (list.At(i)->Video()->Title == title)
                    return i;
            return -1;
        };
        QStringList seen;
        TRowList::TWalk walk(list);
        // The loop holds its own shared pointer, so the current row stays valid even when the
        // change removes it. An empty pointer ends the loop.
        while (const TVideoItemPtr item = walk.Next()) {
            seen << item->Video()->Title;
            if (seen.last() != QLatin1String("c"))
                continue;
            const QStringList words = change.split(QLatin1Char(' '));
            // The range form has to be tested first, because it begins with "remove " as well.
            if (change.startsWith(QLatin1String("remove ")) && words.at(1).contains(QLatin1Char('-'))) {
                const int from = position(words.at(1).section(QLatin1Char('-'), 0, 0));
                const int to = position(words.at(1).section(QLatin1Char('-'), 1, 1));
                // Both ends are included: for "b-d" the positions are 1 and 3, which makes 3 - 1 +
                // 1 = 3 rows.
                list.Remove(from, to - from + 1);
            } else if (change.startsWith(QLatin1String("remove "))) {
                list.Remove(position(words.at(1)));
            } else if (change == QLatin1String("clear")) {
                list.Clear();
            } else if (change.startsWith(QLatin1String("append "))) {
                list.Append(Row(words.at(1)));
            } else if (change.startsWith(QLatin1String("insert "))) {
                // In "insert g at 4" the word at 1 is the title and the word at 3 the position.
                list.Insert(words.at(3).toInt(), Row(words.at(1)));
            }
        }
        QCOMPARE(seen.join(QLatin1Char(' ')), visited);
    }
};

// Runs with a core application and no windows, which is enough for signals and slots.
QTEST_GUILESS_MAIN(TestRowList)
#include "test_row_list.moc"
