// The rules a subscription downloads by: what each lets through on what is known of an
// entry, how the headless program's options set them, and what survives being stored.
#include "core/collections/PlaylistExtractProcess.h"
#include "core/collections/SubscriptionFilter.h"

#include <QJsonArray>
#include <QtTest>

// Runs made-up entries through a filter set up by command-line options and compares the reason it
// gives, where an empty reason means the entry passes. The same filter is then stored and read
// back. Further tests cover refused option values, stored filters with odd contents, and a listing
// run over several links, from its arguments to the sorting of its output lines.
class TestSubscriptionFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rejects_data()
    {
        // As the list is read in pairs, an option that takes no value still needs an empty string
        // after it.
        QTest::addColumn<QStringList>("options"); // name, value in turn
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        // In seconds, with 0 for a length that is not known. In the same way an invalid QDate
        // stands for an unknown upload date.
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QDate>("uploaded");
        QTest::addColumn<QString>("live");
        QTest::addColumn<QString>("reason"); // empty: passes

        const QString video = QStringLiteral("https://video.example/watch?v=a");
        const QString shorts = QStringLiteral("https://www.youtube.com/shorts/abc");
        const QDate day(2025, 3, 1);
        // A filter without rules must pass even a live Short with no length and no date.
        QTest::newRow("no rules") << QStringList() << "Anything" << shorts << qint64(0) << QDate() << "is_live"
                                  << "";
        // Length and title are the same as in the next row, so only the link can decide: 30
        // seconds alone do not make a Short.
        QTest::newRow("a Short") << QStringList{"--no-shorts", ""} << "Clip" << shorts << qint64(30) << day << ""
                                 << "a Short";
        QTest::newRow("not a Short") << QStringList{"--no-shorts", ""} << "Clip" << video << qint64(30) << day << ""
                                     << "";
        QTest::newRow("live now") << QStringList{"--no-lives", ""} << "Stream" << video << qint64(0) << QDate()
                                  << "is_live"
                                  << "a live stream";
        // A stream that has ended is refused like a running one, with the same reason.
        QTest::newRow("was live") << QStringList{"--no-lives", ""} << "Stream" << video << qint64(0) << QDate()
                                  << "was_live"
                                  << "a live stream";
        QTest::newRow("never live") << QStringList{"--no-lives", ""} << "Clip" << video << qint64(0) << QDate()
                                    << "not_live"
                                    << "";
        // 2:00 is 120 seconds, so 119 is refused here and 120 passes in the next row: the limit
        // itself is allowed. The reason repeats the limit in the form it was typed.
        QTest::newRow("too short") << QStringList{"--min-duration", "2:00"} << "Clip" << video << qint64(119) << day
                                   << ""
                                   << "shorter than 2:00";
        QTest::newRow("just long enough")
            << QStringList{"--min-duration", "2:00"} << "Clip" << video << qint64(120) << day << ""
            << "";
        // What the listing does not tell is asked once the entry is learned.
        QTest::newRow("length unknown") << QStringList{"--min-duration", "2:00"} << "Clip" << video << qint64(0) << day
                                        << ""
                                        << "";
        // 1:00:00 is 3600 seconds, one less than this entry has.
        QTest::newRow("too long") << QStringList{"--max-duration", "1:00:00"} << "Clip" << video << qint64(3601) << day
                                  << ""
                                  << "longer than 1:00:00";
        // The entry is from 2025-03-01, one day before the limit. In the next row the limit is
        // that very day, written without hyphens, and the entry passes.
        QTest::newRow("too old") << QStringList{"--after", "2025-03-02"} << "Clip" << video << qint64(5) << day << ""
                                 << "uploaded before 2025-03-02";
        QTest::newRow("on the day") << QStringList{"--after", "20250301"} << "Clip" << video << qint64(5) << day << ""
                                    << "";
        QTest::newRow("date unknown") << QStringList{"--after", "2025-03-02"} << "Clip" << video << qint64(5) << QDate()
                                      << ""
                                      << "";
        // Neither the order nor the case of the words matters: "News daily" is found in "Daily
        // NEWS, 1 March".
        QTest::newRow("has every word") << QStringList{"--title-words", "News daily"} << "Daily NEWS, 1 March" << video
                                        << qint64(5) << day << ""
                                        << "";
        // Every word has to be there, and the reason names the one that is missing, not the whole
        // list.
        QTest::newRow("lacks a word") << QStringList{"--title-words", "news weekly"} << "Daily news" << video
                                      << qint64(5) << day << ""
                                      << "its title lacks \"weekly\"";
        // A leading hyphen turns a word into one the title must not have. The hyphen is left out
        // of the reason.
        QTest::newRow("left-out word") << QStringList{"--title-words", "news -trailer"} << "News: the Trailer" << video
                                       << qint64(5) << day << ""
                                       << "its title has \"trailer\"";
        // An entry has to pass every rule: the link is not a Short, 90 seconds exceed the 60 asked
        // for, and "Talk" does not contain "live".
        QTest::newRow("rules together") << QStringList{"--no-shorts",   "",     "--min-duration", "1:00",
                                                       "--title-words", "-live"}
                                        << "Talk" << video << qint64(90) << day << ""
                                        << "";
    }

    void rejects()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, title);
        QFETCH(QString, link);
        QFETCH(qint64, duration);
        QFETCH(QDate, uploaded);
        QFETCH(QString, live);
        QFETCH(QString, reason);
        TSubscriptionFilter f;
        QString error;
        // Steps through name and value together. The bound i + 1 keeps the value's index inside
        // the list and makes an empty list run no step at all.
        for (qsizetype i = 0; i + 1 < options.size(); i += 2)
            QVERIFY2(f.SetOption(options.at(i), options.at(i + 1), error), qPrintable(error));
        // The values are given by position, so their order must match the order of the fields in
        // TEntryFacts.
        TEntryFacts e{title, link, duration, uploaded, live};
        QCOMPARE(f.Rejects(e), reason);
        // What is stored comes back the same.
        QCOMPARE(TSubscriptionFilter::FromJson(f.ToJson()), f);
    }

    void refusedValues()
    {
        // Values that are no number, date or known option, and two that only look right: in "1:75"
        // the seconds go past 59, and a count cannot be negative.
        const QList<QPair<QString, QString>> wrong = {
            {QStringLiteral("--min-duration"), QStringLiteral("two")},
            {QStringLiteral("--max-duration"), QStringLiteral("1:75")},
            {QStringLiteral("--after"), QStringLiteral("yesterday")},
            {QStringLiteral("--keep-last"), QStringLiteral("-2")},
            {QStringLiteral("--keep-days"), QStringLiteral("x")},
            {QStringLiteral("--no-such"), QString()},
        };
        for (const auto &w : wrong) {
            TSubscriptionFilter f;
            QString error;
            QVERIFY2(!f.SetOption(w.first, w.second, error), qPrintable(w.first));
            // A refusal must also say why, as the caller has only this text to show.
            QVERIFY(!error.isEmpty());
        }
        // A stored filter of someone else's making is read within bounds.
        const QJsonObject odd{
            {QStringLiteral("min_seconds"), -5},
            {QStringLiteral("keep_count"), -1},
            {QStringLiteral("words"), QJsonArray{QStringLiteral("  "), QString(300, QLatin1Char('w'))}}};
        // Unlike SetOption, reading stored data does not refuse but corrects. The negative numbers
        // become 0, the word of blanks is dropped, and the word of 300 letters is cut to 200,
        // which leaves one word.
        const TSubscriptionFilter f = TSubscriptionFilter::FromJson(odd);
        QCOMPARE(f.MinSeconds, 0);
        QCOMPARE(f.KeepCount, 0);
        QCOMPARE(f.Words.size(), 1);
        QCOMPARE(f.Words.first().size(), 200);
    }

    // One listing run over several playlists: each playlist's entries come before the
    // line that names it as it was given; a playlist that could not be listed has none.
    void listingOfSeveralLinks()
    {
        const QString a = QStringLiteral("http://127.0.0.1:1/a.xml");
        const QString b = QStringLiteral("http://127.0.0.1:1/b.xml");
        const QString gone = QStringLiteral("http://127.0.0.1:1/gone.xml");
        TPlaylistEntry entry;
        QVERIFY(TPlaylistExtractProcess::ReadEntry(
            QStringLiteral("{\"url\":\"http://127.0.0.1:1/1.mp4\",\"title\":\"One\",\"timestamp\":1735689600,"
                           "\"live_status\":\"was_live\",\"duration\":61}"),
            entry));
        // The timestamp is exactly midnight UTC on this day, so a conversion to local time west of
        // Greenwich would give 31 December instead.
        QCOMPARE(entry.Uploaded, QDate(2025, 1, 1));
        QCOMPARE(entry.LiveStatus, QStringLiteral("was_live"));
        // A filter read from an empty object has no rules, so even an entry that was live passes.
        QCOMPARE(TSubscriptionFilter::FromJson({}).Rejects(
                     {entry.Title, entry.Link, qint64(entry.Duration), entry.Uploaded, entry.LiveStatus}),
                 QString());

        QStringList args;
        QString cmd;
        TSettings settings;
        TEngineFacts engine;
        // The second link begins with a hyphen on purpose: placed before the "--" it would be
        // taken for an option.
        TPlaylistExtractProcess::BuildListArguments({a, QStringLiteral("-b"), gone}, settings, engine,
                                                    {QStringLiteral("--sleep-requests"), QStringLiteral("1")}, args,
                                                    cmd);
        // The links after "--", never read as options; the extra arguments before them.
        const qsizetype dashes = args.indexOf(QStringLiteral("--"));
        // indexOf gives -1 when the separator is missing, and 0 would mean that no option comes
        // before it.
        QVERIFY(dashes > 0);
        QCOMPARE(args.mid(dashes + 1), (QStringList{a, QStringLiteral("-b"), gone}));
        QVERIFY(args.indexOf(QStringLiteral("--sleep-requests")) < dashes);
        QVERIFY(args.contains(QStringLiteral("--flat-playlist")));

        const QString one = QStringLiteral("{\"url\":\"http://127.0.0.1:1/1.mp4\",\"title\":\"One\"}");
        const QString two = QStringLiteral("{\"url\":\"http://127.0.0.1:1/2.mp4\",\"title\":\"Two\"}");
        const QString three = QStringLiteral("{\"url\":\"http://127.0.0.1:1/3.mp4\",\"title\":\"Three\"}");
        const QStringList lines{one,
                                two,
                                QStringLiteral("MVD-LISTED ") + a,
                                three,
                                QStringLiteral("MVD-LISTED ") + b,
                                QStringLiteral("MVD-LISTED http://elsewhere/")};
        // Entries gather until a marker line names their link: one and two go to a, three goes to
        // b. The last marker names a link that was not asked for and adds no key. The links are
        // passed in another order than the output has, so the markers alone decide and not the
        // position.
        const QHash<QString, QStringList> byLink = TPlaylistExtractProcess::GroupByLink(lines, {a, gone, b});
        QCOMPARE(byLink.value(a), (QStringList{one, two}));
        QCOMPARE(byLink.value(b), QStringList{three});
        // A link without a marker has no key at all, which lets a caller tell a failed listing
        // from one that was finished.
        QVERIFY(!byLink.contains(gone));
        QCOMPARE(byLink.size(), 2);
    }
};

// Starts a plain core application without a GUI, so the test also runs where there is no display.
QTEST_GUILESS_MAIN(TestSubscriptionFilter)
#include "test_subscription_filter.moc"
