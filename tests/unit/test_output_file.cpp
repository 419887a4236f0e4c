/*
 * Checks how a finished file reaches its place in an output folder, how small files are replaced
 * whole, and how an output folder is made ready. The publishing tests write a source in one
 * temporary folder, call PublishFile with a target in another, then compare the returned
 * TPublishResult with what is on disk. Write, Read and Entries do that disk work. The overwrite
 * number selects replace (0), add an index (1) or skip (2). Published paths are remembered
 * together with their owner, so the test about shared names clears that record before it starts.
 */
#include "TestEnv.h"
#include "core/util/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// True only when every byte was accepted; empty data succeeds too, as 0 bytes written equals size
// 0. An existing file is truncated, and the QFile closes on return, so the next reader sees all
// the data.
bool Write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which wholeFileWrites
    // expects after writing an empty QByteArray.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry of the folder, hidden ones included.
QStringList Entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Plain character order makes the lists comparable with the literals in the tests: "clip.mp4"
    // comes before "clip_1.mp4" because '.' sorts before '_'.
    names.sort();
    return names;
}

} // namespace

class TestOutputFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs overwriteRules once for each row added here. The column "clip" is the content
    // expected under the wanted name afterwards, so "old" means the existing file was left alone.
    void overwriteRules_data()
    {
        QTest::addColumn<int>("overwrite");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("clip");
        QTest::newRow("replace") << 0 << true << QStringList{"clip.mp4", "clip_1.mp4"} << QByteArray("new");
        // clip.mp4 and clip_1.mp4 are both taken beforehand, so the first free index is 2.
        QTest::newRow("index") << 1 << true << QStringList{"clip.mp4", "clip_1.mp4", "clip_2.mp4"} << QByteArray("old");
        QTest::newRow("skip") << 2 << false << QStringList{"clip.mp4", "clip_1.mp4"} << QByteArray("old");
    }
    void overwriteRules()
    {
        QFETCH(int, overwrite);
        QFETCH(bool, ok);
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, clip);
        // Two folders keep the source out of the entries counted in the output folder.
        QTemporaryDir temp, out;
        const QString source = temp.filePath(QStringLiteral("result.mp4"));
        QVERIFY(Write(source, "new"));
        QVERIFY(Write(out.filePath(QStringLiteral("clip.mp4")), "old"));
        QVERIFY(Write(out.filePath(QStringLiteral("clip_1.mp4")), "old1"));

        const TPublishResult r = PublishFile(source, out.filePath(QStringLiteral("clip.mp4")), overwrite);
        QCOMPARE(r.Ok, ok);
        // Kept tells a skip from a failure: Ok is false in both cases, but only a skip reports
        // that the existing file was kept.
        QCOMPARE(r.Kept, !ok);
        QCOMPARE(Entries(out.path()), entries); // no hidden fragment either way
        QCOMPARE(Read(out.filePath(QStringLiteral("clip.mp4"))), clip);
        QCOMPARE(Read(out.filePath(QStringLiteral("clip_1.mp4"))), QByteArray("old1"));
        if (overwrite == 1) {
            QCOMPARE(r.FilePath, out.filePath(QStringLiteral("clip_2.mp4")));
            QCOMPARE(Read(r.FilePath), QByteArray("new"));
        }
        // The source is gone in all three modes, even after a skip, so a caller cannot use it
        // again.
        QVERIFY(!QFile::exists(source));
    }

    void indexKeepsLongNamesWithinLimit()
    {
        QTemporaryDir temp, out;
        // 251 letters plus ".mp4" make 255, the usual limit for a file name on Linux. Adding "_1"
        // would give 257, so the stem has to lose two letters: 249 + 2 + 4 = 255.
        const QString stem(251, QLatin1Char('a'));
        const QString target = out.filePath(stem + QStringLiteral(".mp4"));
        QVERIFY(Write(target, "old"));
        const QString source = temp.filePath(QStringLiteral("r.mp4"));
        QVERIFY(Write(source, "new"));
        const TPublishResult r = PublishFile(source, target, 1);
        QVERIFY2(r.Ok, qPrintable(r.Reason));
        QCOMPARE(QFileInfo(r.FilePath).fileName(), QString(249, QLatin1Char('a')) + QStringLiteral("_1.mp4"));
        QCOMPARE(Read(target), QByteArray("old"));
    }

    void folderRemovedMeanwhileIsCreatedAgain()
    {
        QTemporaryDir temp, base;
        // Neither "gone" nor "deeper" exists, so PublishFile has to create more than one level
        // before it can place the file.
        const QString folder = base.filePath(QStringLiteral("gone/deeper"));
        const QString source = temp.filePath(QStringLiteral("r.mp4"));
        QVERIFY(Write(source, "data"));
        const TPublishResult r = PublishFile(source, folder + QStringLiteral("/clip.mp4"), 0);
        QVERIFY2(r.Ok, qPrintable(r.Reason));
        QCOMPARE(Read(folder + QStringLiteral("/clip.mp4")), QByteArray("data"));
    }

    // Scratch and diagnostic files are written whole: the old or the new text, no part, and
    // no temporary name left behind.
    void wholeFileWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("engine output.txt"));
        // An empty string means success; a failure returns the reason as text.
        QCOMPARE(WriteWholeFile(path, "first"), QString());
        QCOMPARE(WriteWholeFile(path, "second, longer"), QString());
        QCOMPARE(Read(path), QByteArray("second, longer"));
        // Empty content is a valid write: the file stays and becomes empty, and the longer text
        // from before must not survive.
        QCOMPARE(WriteWholeFile(path, QByteArray()), QString());
        QCOMPARE(Read(path), QByteArray());
        QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("engine output.txt")});

        // A folder that is not there: a reason, and nothing written.
        const QString missing = dir.filePath(QStringLiteral("gone/x.txt"));
        // Unlike PublishFile, WriteWholeFile does not create the parent folder, so "gone" must not
        // appear among the entries.
        QVERIFY(!WriteWholeFile(missing, "x").isEmpty());
        QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("engine output.txt")});
        // A folder in the way of the name: the folder stays, the temporary file goes.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
                QVERIFY(QDir(dir.filePath(QStringLiteral("taken"))).mkdir(QStringLiteral("inner")));
        QVERIFY(!WriteWholeFile(dir.filePath(QStringLiteral("taken")), "x").isEmpty());
        QCOMPARE(Entries(dir.path()), (QStringList{QStringLiteral("engine output.txt"), QStringLiteral("taken")}));
    }

    // Results of one run that share a name all stay: replacing and keeping concern files
    // from before the run, or a download's own earlier result.
    void namesakesOfOneRun_data()
    {
        QTest::addColumn<int>("overwrite");
        QTest::newRow("overwrite") << 0;
        QTest::newRow("add index") << 1;
        QTest::newRow("skip") << 2;
    }
    void namesakesOfOneRun()
    {
        QFETCH(int, overwrite);
        // The record of published paths outlives a single row, so each mode has to start from an
        // empty one.
        ForgetPublishedFiles();
        QTemporaryDir temp, out;
        const QString target = out.filePath(QStringLiteral("clip.mp4"));
        // The source is named after its data, so each call gets a file of its own, while the
        // target name is the same for all. The owner number stands for the download that
        // publishes.
        auto publish = [&](const QByteArray &data, quint64 owner) {
            const QString source = temp.filePath(QString::fromLatin1(data));
            Write(source, data);
            return PublishFile(source, target, overwrite, owner);
        };
        const TPublishResult first = publish("one", 1);
        // Owner 2 finds clip.mp4 already published by owner 1, so it gets clip_1.mp4 whatever the
        // mode: mode 0 does not replace it and mode 2 does not skip.
        const TPublishResult second = publish("two", 2);
        const TPublishResult third = publish("three", 3);
        QVERIFY(first.Ok && second.Ok && third.Ok);
        QCOMPARE(Entries(out.path()),
                 (QStringList{QStringLiteral("clip.mp4"), QStringLiteral("clip_1.mp4"), QStringLiteral("clip_2.mp4")}));
        QCOMPARE(Read(first.FilePath), QByteArray("one"));
        QCOMPARE(Read(second.FilePath), QByteArray("two"));
        QCOMPARE(Read(third.FilePath), QByteArray("three"));
        // The question is always asked from one owner's side: clip_1.mp4 belongs to owner 2, so it
        // is another's file for owner 3 but not for owner 2 itself.
        QVERIFY(PublishedByOther(second.FilePath, 3));
        QVERIFY(!PublishedByOther(second.FilePath, 2));
        if (overwrite == 0) {
            // A download may replace its own earlier result.
            const TPublishResult again = publish("one again", 1);
            QCOMPARE(again.FilePath, target);
            QCOMPARE(Read(target), QByteArray("one again"));
            QCOMPARE(Entries(out.path()).size(), 3);
        }
    }

    void prepareFolder()
    {
        QTemporaryDir base;
        const QString missing = base.filePath(QStringLiteral("new/folder"));
        QVERIFY(PrepareOutputFolder(missing).isEmpty());
        QVERIFY(QFileInfo(missing).isDir());
        QCOMPARE(Entries(missing), QStringList()); // the probe leaves nothing

        // A file where the folder or one of its parents should be is named as such.
        QVERIFY(Write(base.filePath(QStringLiteral("file")), "x"));
        // The message names both the folder asked for and the path that blocks it. For "file/sub"
        // these differ: the second one is "file", the parent that is not a folder.
        for (const QString &folder : {base.filePath(QStringLiteral("file")), base.filePath(QStringLiteral("file/sub"))})
            QCOMPARE(PrepareOutputFolder(folder),
                     QStringLiteral("Unable to use the output folder \"%1\": \"%2\" is a file, not a folder")
                         .arg(folder, base.filePath(QStringLiteral("file"))));
        QCOMPARE(PrepareOutputFolder(QString()), QStringLiteral("No output folder is set"));

        // Permission bits do not stop root, so the refusal could not be seen. The checks above
        // have already run by then.
        if (::geteuid() == 0)
            QSKIP("root writes in read-only folders");
        const QString locked = base.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString reason = PrepareOutputFolder(locked);
        // Write permission comes back before the comparison, because a failing QCOMPARE returns at
        // once and would leave the folder locked.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(reason, QStringLiteral("Unable to write in the output folder \"%1\": No permission to write in the "
                                        "output folder").arg(locked));
    }

    void fullDiskKeepsTheOldFile()
    {
        // A real full disk: a small memory file system, which only root may mount.
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir temp, mountPoint;
        if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=512k") != 0)
            QSKIP("tmpfs cannot be mounted here");
        // A failing check returns from the middle of the test, so a destructor does the
        // unmounting. The guard is declared after mountPoint and is therefore destroyed first,
        // before QTemporaryDir removes the folder. MNT_DETACH detaches the mount even if something
        // still uses it.
        struct Unmount
        {
            QString path;
            ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
        } unmount{mountPoint.path()};

        const QString target = mountPoint.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(Write(target, "the user's old clip"));
        const QString source = temp.filePath(QStringLiteral("r.mp4"));
        // 2 MiB is four times the 512 KiB of the mounted file system, so the copy must fail
        // partway.
        QVERIFY(Write(source, QByteArray(2 * 1024 * 1024, 'v')));
        // The source is written once for both passes, so the second one also relies on a failed
        // publish leaving it in place. In index mode no clip_1.mp4 fragment may remain.
        for (int overwrite : {0, 1}) {
            const TPublishResult r = PublishFile(source, target, overwrite);
            QVERIFY(!r.Ok);
            QCOMPARE(r.Reason, QStringLiteral("No space left on the output disk"));
            QCOMPARE(Read(target), QByteArray("the user's old clip"));
            QCOMPARE(Entries(mountPoint.path()), QStringList{QStringLiteral("clip.mp4")});
        }
    }
};

MVD_TEST_MAIN(TestOutputFile)
#include "test_output_file.moc"
