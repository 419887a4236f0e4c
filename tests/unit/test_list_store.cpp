// The list kept as it changes: rows come back in their order with their states, choices and
// pictures (which the rows no longer hold), without anyone saving; a torn or foreign file
// gives what it can and the store goes on; a cleared list and a journal written anew keep
// exactly the live rows.
#include "TaskWait.h"
#include "core/project/ListStore.h"
#include "core/rows/RowList.h"
#include "core/rows/VideoItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

TVideoItemPtr Row(int n, bool picture = true)
{
    auto video = std::make_shared<TVideoInfo>();
    video->Title = QStringLiteral("Clip %1").arg(n);
    video->Url = QStringLiteral("https://x.example/watch?v=%1").arg(n);
    video->Duration = 60 + n;
    video->Subtitles = {TSubtitleItem{QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("vtt")},
                        TSubtitleItem{QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("vtt")}};
    auto format = std::make_shared<TInterfaceFormat>();
    format->SetText(QStringLiteral("MP4 720p"));
    format->SetIndex(3);
    video->InterfaceFormats = {format};
    auto item = std::make_shared<TVideoItem>(video);
    if (picture)
        item->ImageData = QByteArray("\xFF\xD8\xFF picture ") + QByteArray::number(n) + QByteArray(2000, char('a' + n % 26));
    return item;
}

QStringList Titles(const TRowList &list)
{
    QStringList t;
    for (const TVideoItemPtr &item : list)
        t << item->Video()->Title;
    return t;
}

// Makes a row of a record as the program does for an imported one.
std::function<void(const TEximData &)> AddTo(TRowList &rows)
{
    return [&rows](const TEximData &record) {
        auto item = std::make_shared<TVideoItem>(record.VideoInfo());
        rows.Append(item);
        if (record.Done)
            item->MarkDone();
        else if (record.Paused)
            item->MarkPaused();
        else if (!record.FailedText.isEmpty())
            item->MarkFailed(record.FailedText, record.FailedDetail);
    };
}

} // namespace

class TestListStore : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString File() const { return FDir.filePath(QStringLiteral("list.journal")); }

    // A fresh list brought back from the file.
    struct TRestored
    {
        TRowList Rows;
        std::unique_ptr<TListStore> Store;
        int Count = 0;
    };
    std::unique_ptr<TRestored> Restore()
    {
        auto r = std::make_unique<TRestored>();
        r->Store = std::make_unique<TListStore>(r->Rows, File());
        r->Count = AwaitTask(r->Store->Restore(AddTo(r->Rows)));
        return r;
    }

private Q_SLOTS:
    void init()
    {
        QFile::remove(File());
        TListStore::CompactAboveBytes = 64 * 1024 * 1024;
    }

    void rowsComeBackAsTheyWereWithoutASave()
    {
        {
            TRowList rows;
            TListStore store(rows, File());
            store.StartEmpty();
            for (int n = 1; n <= 5; ++n)
                rows.Append(Row(n));
            rows.Insert(1, Row(6));
            rows.Remove(3); // Clip 3
            rows.At(0)->MarkDone();
            rows.At(1)->MarkFailed(QStringLiteral("Download failed: Too many requests (429)"),
                                   QStringLiteral("ERROR: HTTP Error 429"));
            rows.At(2)->MarkPaused();
            TVideoItem &choice = *rows.At(3);
            choice.Video()->SelectedSubtitleIndex = 1;
            choice.ChoiceChanged();
            // Nobody saves: the store writes by itself, and the rows give their pictures away.
            QTRY_VERIFY(store.IsWritten() && QFileInfo(File()).size() > 5 * 2000);
            for (const TVideoItemPtr &item : rows)
                QVERIFY(item->ImageData.isEmpty());
            QVERIFY(store.Picture(rows.At(1).get()).startsWith("\xFF\xD8\xFF picture 6"));
            QCOMPARE(Titles(rows), QStringList({"Clip 1", "Clip 6", "Clip 2", "Clip 4", "Clip 5"}));
            // Dropped without a word, as in a crash.
        }
        auto r = Restore();
        QCOMPARE(r->Count, 5);
        QCOMPARE(Titles(r->Rows), QStringList({"Clip 1", "Clip 6", "Clip 2", "Clip 4", "Clip 5"}));
        QVERIFY(r->Rows.At(0)->IsDone());
        QCOMPARE(r->Rows.At(1)->FailureText(), QStringLiteral("Download failed: Too many requests (429)"));
        QCOMPARE(r->Rows.At(1)->FailureDetail(), QStringLiteral("ERROR: HTTP Error 429"));
        QCOMPARE(r->Rows.At(2)->State(), tdsPaused);
        QCOMPARE(r->Rows.At(3)->Video()->SelectedSubtitleIndex, 1);
        QCOMPARE(r->Rows.At(3)->Video()->Url, QStringLiteral("https://x.example/watch?v=4"));
        QCOMPARE(r->Rows.At(3)->Video()->Duration, qint64(64));
        QCOMPARE(r->Rows.At(4)->State(), tdsIdle);
        QCOMPARE(r->Rows.At(4)->Video()->InterfaceFormats.size(), 1);
        QCOMPARE(r->Rows.At(4)->Video()->InterfaceFormats.first()->Text(), QStringLiteral("MP4 720p"));
        for (int i = 0; i < r->Rows.Count(); ++i) {
            const QByteArray picture = r->Store->Picture(r->Rows.At(i).get());
            QVERIFY2(picture.startsWith("\xFF\xD8\xFF picture " + r->Rows.At(i)->Video()->Title.mid(5).toUtf8()),
                     picture.left(20).constData());
        }

        // The restored list goes on being kept: a new row and a removal come back too.
        r->Rows.Append(Row(7, false));
        r->Rows.Remove(0);
        QTRY_VERIFY(r->Store->IsWritten());
        r.reset();
        auto again = Restore();
        QCOMPARE(Titles(again->Rows), QStringList({"Clip 6", "Clip 2", "Clip 4", "Clip 5", "Clip 7"}));
        QCOMPARE(again->Store->Picture(again->Rows.Last().get()), QByteArray());
    }

    void aTornOrForeignFileGivesWhatItCan()
    {
        {
            TRowList rows;
            TListStore store(rows, File());
            store.StartEmpty();
            for (int n = 1; n <= 3; ++n)
                rows.Append(Row(n));
            QTRY_VERIFY(store.IsWritten() && QFileInfo(File()).size() > 0);
            store.Flush();
            rows.Append(Row(4, false));
            store.Flush();
            QTRY_VERIFY(store.IsWritten());
        }
        // A power cut in the middle of the last record: the file ends within it.
        const qint64 size = QFileInfo(File()).size();
        QVERIFY(QFile::resize(File(), size - 50));
        {
            auto r = Restore();
            QCOMPARE(Titles(r->Rows), QStringList({"Clip 1", "Clip 2", "Clip 3"}));
            QVERIFY(r->Store->LastError().contains(QStringLiteral("damaged record")));
            // New records follow the last good one.
            r->Rows.Append(Row(5));
            QTRY_VERIFY(r->Store->IsWritten());
        }
        QCOMPARE(Titles(Restore()->Rows), QStringList({"Clip 1", "Clip 2", "Clip 3", "Clip 5"}));

        // Bytes of something else: nothing comes back, the store starts anew and keeps on.
        QFile f(File());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("PK\x03\x04 not a kept list");
        f.close();
        {
            auto r = Restore();
            QCOMPARE(r->Count, 0);
            QVERIFY(!r->Store->LastError().isEmpty());
            r->Rows.Append(Row(8));
            QTRY_VERIFY(r->Store->IsWritten());
        }
        QCOMPARE(Titles(Restore()->Rows), QStringList({"Clip 8"}));
    }

    void clearingAndWritingAnewKeepOnlyTheLiveRows()
    {
        TListStore::CompactAboveBytes = 64 * 1024;
        {
            TRowList rows;
            TListStore store(rows, File());
            store.StartEmpty();
            for (int n = 1; n <= 20; ++n)
                rows.Append(Row(n));
            QTRY_VERIFY(store.IsWritten());
            rows.Clear();
            QTRY_VERIFY(store.IsWritten());
            QVERIFY(QFileInfo(File()).size() < 100);
            for (int n = 21; n <= 30; ++n)
                rows.Append(Row(n));
            // Many rewrites of a few rows: the journal is written anew now and then.
            for (int round = 0; round < 60; ++round) {
                for (const TVideoItemPtr &item : rows)
                    item->ChoiceChanged();
                store.Flush();
                QTRY_VERIFY(store.IsWritten());
            }
            rows.Remove(0, 2);
            store.Flush();
            QTRY_VERIFY(store.IsWritten());
            QVERIFY2(QFileInfo(File()).size() < 3 * 64 * 1024, qPrintable(QString::number(QFileInfo(File()).size())));
            // Pictures are read from the file written anew.
            QVERIFY(store.Picture(rows.At(0).get()).startsWith("\xFF\xD8\xFF picture 23"));
        }
        auto r = Restore();
        QStringList expected;
        for (int n = 23; n <= 30; ++n)
            expected << QStringLiteral("Clip %1").arg(n);
        QCOMPARE(Titles(r->Rows), expected);
        QVERIFY(r->Store->Picture(r->Rows.At(7).get()).startsWith("\xFF\xD8\xFF picture 30"));
    }
};

QTEST_GUILESS_MAIN(TestListStore)
#include "test_list_store.moc"
