// Downloads that stop and go on with the real engine against a slow local server: a
// download paused halfway (or killed with the whole headless program) fetches only the
// rest when it goes on; "Stop and discard" leaves nothing behind; a full output disk keeps
// the finished file until there is room; a site that answers "429 Too Many Requests"
// pauses its rows, which go on by themselves.
#include "TaskWait.h"
#include "HistoryReset.h"
#include "LocalHttpServer.h"
#include "LocalMedia.h"
#include "TestEnv.h"
#include "core/adding/VideoAdder.h"
#include "core/app/AppCore.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/batch/DownloadsController.h"
#include "core/download/DownloadProcess.h"
#include "core/settings/SettingsManager.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include <signal.h>
#include <sys/mount.h>

using namespace mvdtest;

namespace {

class TRowLog : public IVideoRowView
{
public:
    QStringList States;
    void UpdateProgress(int, int) override {}
    void UpdateState(const QString &msg) override
    {
        if (States.isEmpty() || States.last() != msg)
            States << msg;
    }
    void UpdateStateImg(TStateImg) override {}
    void NormalState() override {}
    void DownloadingState() override {}
    void QueuedState() override {}
    void ShowChoices() override {}
    bool Saw(const QString &prefix) const
    {
        for (const QString &s : States)
            if (s.startsWith(prefix))
                return true;
        return false;
    }
};

// Serves one media file slowly and in ranges, as a video site's file server does, and
// can ask its visitors to slow down ("429" with Retry-After) for a number of requests.
class TSlowSite
{
public:
    explicit TSlowSite(const QString &File) : FFile(File)
    {
        QFile f(File);
        if (f.open(QIODevice::ReadOnly))
            FData = std::make_shared<QByteArray>(f.readAll());
        for (const QString &path : {QStringLiteral("/clip.mp4"), QStringLiteral("/other.mp4")})
            FServer.SetHandler(path, [this](const RecordedRequest &r) { return Answer(r); });
    }
    LocalHttpServer &Server() { return FServer; }
    QString Url(const QString &Path = QStringLiteral("/clip.mp4")) const { return FServer.Url(Path); }
    qint64 Size() const { return FData ? FData->size() : 0; }
    // The next Count requests for the file are answered "503 Service Unavailable".
    void FailWith503(int Count) { FFailures = Count; }
    // From the next download of the file on, for Seconds, every request is refused with
    // 429 and told how long the refusal lasts.
    void Refuse(int Seconds) { FRefuseSeconds = Seconds; }
    int Refused() const { return FRefusedCount; }

private:
    HttpResponse Answer(const RecordedRequest &r)
    {
        HttpResponse a;
        a.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("video/mp4")));
        a.Headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
        if (FRefuseSeconds > 0 && !FRefusing.isValid() && r.Method != "HEAD")
            FRefusing.start();
        const qint64 left = FRefusing.isValid() ? FRefuseSeconds * 1000 - FRefusing.elapsed() : 0;
        if (left > 0) {
            if (r.Method != "HEAD")
                ++FRefusedCount;
            return HttpResponse{429,
                                {qMakePair(QByteArray("Retry-After"), QByteArray::number((left + 999) / 1000)),
                                 qMakePair(QByteArray("Content-Type"), QByteArray("text/plain"))},
                                "slow down"};
        }
        qint64 from = 0;
        const QByteArray range = r.Header("Range");
        if (range.startsWith("bytes="))
            from = range.mid(6, range.indexOf('-') - 6).toLongLong();
        from = std::clamp<qint64>(from, 0, Size());
        if (from > 0) {
            a.Status = 206;
            a.Headers.append(qMakePair(QByteArray("Content-Range"),
                                       "bytes " + QByteArray::number(from) + '-' + QByteArray::number(Size() - 1) + '/'
                                           + QByteArray::number(Size())));
        }
        if (FFailures > 0 && r.Method != "HEAD") {
            --FFailures;
            return HttpResponse{503, {qMakePair(QByteArray("Content-Type"), QByteArray("text/plain"))}, "busy"};
        }
        a.Body = FData->mid(from);
        // About 1 MB a second: a download of the clip takes two seconds.
        a.ChunkSize = 16 * 1024;
        a.ChunkDelayMs = 15;
        return a;
    }

    QString FFile;
    std::shared_ptr<QByteArray> FData;
    LocalHttpServer FServer;
    // Handlers run on the server's one thread.
    int FFailures = 0;
    int FRefuseSeconds = 0;
    QElapsedTimer FRefusing;
    std::atomic<int> FRefusedCount{0};
};

// The biggest partial file of the engine below Folder (bytes, 0 when none).
qint64 PartBytes(const QString &Folder)
{
    qint64 biggest = 0;
    QDirIterator it(Folder, {QStringLiteral("*.part")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        biggest = std::max(biggest, QFileInfo(it.next()).size());
    return biggest;
}

// The download folders of partial files below Folder.
QStringList PartFolders(const QString &Folder)
{
    return QDir(Folder).entryList({QStringLiteral("part-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestResumeE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FMedia;
    QString FClip;
    std::unique_ptr<TSlowSite> FSite;
    std::unique_ptr<QTemporaryDir> FOut;
    std::unique_ptr<TAppCore> FCore;
    std::unique_ptr<TDownloadsController> FDownloads;
    TRowLog FRow;
    TRowLog FRow2;

    TVideoItemPtr Add(const QString &Link, TRowLog &View)
    {
        TVideoAdder adder(*FCore);
        const QString err = AwaitTask(adder.ExtractVideoInfo(Link));
        if (!err.isEmpty() || FCore->Rows.IsEmpty())
            return nullptr;
        const TVideoItemPtr item = FCore->Rows.Last();
        item->SetView(&View);
        return item;
    }

    // Starts the row and waits until about half of the file is there.
    bool DownloadHalf(const TVideoItemPtr &Item)
    {
        FDownloads->DownloadItem(FCore->Rows.IndexOf(Item));
        return QTest::qWaitFor([&] { return PartBytes(FCore->PartsFolder) >= FSite->Size() / 2; }, 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        FMedia = std::make_unique<QTemporaryDir>();
        FClip = FMedia->filePath(QStringLiteral("clip.mp4"));
        int code = -1;
        // Lossless frames make a file of about 2 MB from three seconds.
        RunCaptured(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=duration=3:size=640x480:rate=25"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=3"),
                     QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-qp"), QStringLiteral("0"),
                     QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
                     QStringLiteral("aac"), QStringLiteral("-shortest"), FClip},
                    &code);
        if (code != 0)
            QSKIP("ffmpeg could not make the test clip");
    }

    void init()
    {
        mvdtest::ForgetDownloadHistory();
        FSite = std::make_unique<TSlowSite>(FClip);
        QVERIFY(FSite->Size() > 1000000);
        FOut = std::make_unique<QTemporaryDir>();
        FCore = std::make_unique<TAppCore>(AppDir());
        QString err;
        QVERIFY2(FCore->Initialize(err), qPrintable(err));
        TSettings &s = FCore->SettingsManager->Settings();
        s.OutputFolderPath = FOut->path();
        s.Overwrite = 1;
        s.UseOnlineCache = false;
        // The file as the site serves it: nothing is written into it afterwards.
        s.WriteMetadata = false;
        FCore->SettingsManager->Save();
        FDownloads = std::make_unique<TDownloadsController>(*FCore);
        FRow = TRowLog();
        FRow2 = TRowLog();
    }

    void cleanup()
    {
        FDownloads.reset();
        FCore.reset();
        FOut.reset();
        FSite.reset();
    }

    // Paused at about half, the download keeps its part; resumed, the engine asks the site
    // for the rest only, and the file comes out whole.
    void pausedDownloadFetchesOnlyTheRest()
    {
        const TVideoItemPtr item = Add(FSite->Url(), FRow);
        QVERIFY(item);
        const qint64 before = FSite->Server().AllBodyBytesSent();
        QVERIFY(DownloadHalf(item));
        FDownloads->PauseRows({item});
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsPaused; }, 20000));
        QCOMPARE(FRow.States.last(), QStringLiteral("Paused"));
        const qint64 kept = PartBytes(FCore->PartsFolder);
        QVERIFY2(kept >= FSite->Size() / 2 && kept < FSite->Size(), qPrintable(QString::number(kept)));
        QCOMPARE(item->PartFolder().isEmpty(), false);

        FDownloads->ResumeRows({item});
        QVERIFY(QTest::qWaitFor([&] { return item->IsDone(); }, 60000));
        QCOMPARE(FRow.States.last(), QStringLiteral("Done"));
        const QStringList files = QDir(FOut->path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(FOut->filePath(files.first())).size(), FSite->Size());
        const qint64 sent = FSite->Server().AllBodyBytesSent() - before;
        qInfo("sent %lld bytes for a file of %lld (%.3fx), %lld kept at the pause", sent, FSite->Size(),
              double(sent) / double(FSite->Size()), kept);
        QVERIFY2(sent <= FSite->Size() * 11 / 10,
                 qPrintable(QStringLiteral("%1 bytes sent for a file of %2").arg(sent).arg(FSite->Size())));
        // The resumed run asked for a range that starts where the part ended.
        bool ranged = false;
        for (const RecordedRequest &r : FSite->Server().Requests())
            ranged |= r.Header("Range").startsWith("bytes=") && !r.Header("Range").startsWith("bytes=0-");
        QVERIFY(ranged);
        // Done: its folder of partial files went with it.
        QCOMPARE(PartFolders(FCore->PartsFolder).join(QLatin1Char(',')), QString());
    }

    // The whole headless program killed halfway: the next "download" of the same link
    // continues its part.
    void killedHeadlessDownloadContinues()
    {
        const QString cli = AppDir() + QStringLiteral("/morvane");
        if (!QFile::exists(cli))
            QSKIP("the headless program was not built");
        const QString parts = TAppCore::DefaultTempFolder() + QStringLiteral("/parts");
        const QStringList args{QStringLiteral("download"), FSite->Url(), QStringLiteral("--output"), FOut->path()};
        const qint64 before = FSite->Server().AllBodyBytesSent();
        QProcess first;
        first.start(cli, args);
        QVERIFY(first.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return PartBytes(parts) >= FSite->Size() / 2; }, 60000));
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(10000));
        // The engine ends with the program that started it: the part grows no more.
        QTest::qWait(500);
        const qint64 kept = PartBytes(parts);
        QTest::qWait(300);
        QCOMPARE(PartBytes(parts), kept);
        QVERIFY2(kept >= FSite->Size() / 2 && kept < FSite->Size(), qPrintable(QString::number(kept)));

        QProcess second;
        second.start(cli, args);
        QVERIFY(second.waitForFinished(120000));
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        const QStringList files = QDir(FOut->path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(FOut->filePath(files.first())).size(), FSite->Size());
        const qint64 sent = FSite->Server().AllBodyBytesSent() - before;
        qInfo("sent %lld bytes for a file of %lld (%.3fx), %lld kept at the pause", sent, FSite->Size(),
              double(sent) / double(FSite->Size()), kept);
        QVERIFY2(sent <= FSite->Size() * 11 / 10,
                 qPrintable(QStringLiteral("%1 bytes sent for a file of %2").arg(sent).arg(FSite->Size())));
        QCOMPARE(PartFolders(parts).join(QLatin1Char(',')), QString());
    }

    // "Stop and discard", while it runs and once it is paused: nothing stays anywhere.
    void stopAndDiscardLeavesNothing_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }

    void stopAndDiscardLeavesNothing()
    {
        QFETCH(bool, paused);
        const TVideoItemPtr item = Add(FSite->Url(), FRow);
        QVERIFY(item);
        QVERIFY(DownloadHalf(item));
        if (paused) {
            FDownloads->PauseRows({item});
            QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsPaused; }, 20000));
        }
        FDownloads->DiscardRows({item});
        QVERIFY(QTest::qWaitFor([&] { return item->State() != tdsDownloading; }, 20000));
        QVERIFY(!item->IsPaused());
        QCOMPARE(PartFolders(FCore->PartsFolder).join(QLatin1Char(',')), QString());
        QCOMPARE(PartBytes(FCore->TempFolder), qint64(0));
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // An output disk without room for the finished file: the file stays in the row's own
    // folder, the row says so, and Retry moves it once there is room (no second download).
    void fullOutputDiskKeepsTheFile()
    {
        QTemporaryDir mountPoint;
        const QByteArray where = QFile::encodeName(mountPoint.path());
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=512k") != 0)
            QSKIP("a small disk cannot be mounted here (mounting needs root)");
        struct TUnmount
        {
            QByteArray Where;
            ~TUnmount() { ::umount2(Where.constData(), MNT_DETACH); }
        } unmount{where};
        FCore->SettingsManager->Settings().OutputFolderPath = mountPoint.path();
        FCore->SettingsManager->Save();
        const TVideoItemPtr item = Add(FSite->Url(), FRow);
        QVERIFY(item);
        FDownloads->DownloadItem(0);
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 60000));
        QVERIFY(item->HasKeptResult());
        QVERIFY(item->IsFailed());
        const QString kept = item->DownloadProcess()->KeptResult();
        QCOMPARE(QFileInfo(kept).size(), FSite->Size());
        QCOMPARE(FRow.States.last(),
                 QStringLiteral("No space left: the finished file is kept in %1 until there is room")
                     .arg(QFileInfo(kept).path()));
        QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // Room now: Retry moves the kept file, without asking the site again.
        QVERIFY(::mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT, "size=8m") == 0);
        FSite->Server().ClearRequests();
        FDownloads->RetryRows({item});
        QVERIFY(QTest::qWaitFor([&] { return item->IsDone(); }, 20000));
        QCOMPARE(FRow.States.last(), QStringLiteral("Done"));
        const QStringList files = QDir(mountPoint.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(mountPoint.filePath(files.first())).size(), FSite->Size());
        QCOMPARE(FSite->Server().RequestCount(QStringLiteral("/clip.mp4")), 0);
        QVERIFY(!QFile::exists(kept));
    }

    // A server error that outlasts the engine's own retries passes too: the row says it
    // tries again, when and which attempt, and then downloads.
    void serverErrorIsTriedAgain()
    {
        const TVideoItemPtr item = Add(FSite->Url(), FRow);
        QVERIFY(item);
        // More than the engine's own ten retries.
        FSite->FailWith503(12);
        FDownloads->DownloadItem(0);
        QVERIFY(QTest::qWaitFor([&] { return item->IsDone() || (item->IsFailed() && item->RetryAttempts() == 0); },
                                40000));
        if (!item->IsDone()) {
            QDir outputs(FCore->BackendOutputFolder);
            for (const QString &f : outputs.entryList(QDir::Files, QDir::Time)) {
                QFile log(outputs.filePath(f));
                log.open(QIODevice::ReadOnly);
                qWarning("%s", log.readAll().right(3000).constData());
                break;
            }
        }
        QVERIFY2(item->IsDone(), qPrintable(FRow.States.join(QLatin1Char('|')) + QStringLiteral(" / ")
                                            + item->DownloadProcess()->Failure().RawLine()));
        QVERIFY2(FRow.Saw(QStringLiteral("Trying again at ")), qPrintable(FRow.States.join(QLatin1Char('|'))));
        bool attempt = false;
        for (const QString &state : std::as_const(FRow.States))
            attempt |= state.contains(QStringLiteral("(attempt 2 of 4)"));
        QVERIFY(attempt);
        const QStringList files = QDir(FOut->path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(FOut->filePath(files.first())).size(), FSite->Size());
    }

    // The site answers 429 with Retry-After: its rows pause with the time they go on, go
    // on by themselves and all end downloaded.
    void siteThatAsksToSlowDownPausesItsRows()
    {
        const TVideoItemPtr first = Add(FSite->Url(), FRow);
        const TVideoItemPtr second = Add(FSite->Url(QStringLiteral("/other.mp4")), FRow2);
        QVERIFY(first && second);
        FSite->Refuse(3);
        AwaitTask(FDownloads->DownloadAll());
        const bool done = QTest::qWaitFor([&] { return first->IsDone() && second->IsDone(); }, 50000);
        QVERIFY2(done, qPrintable(FRow.States.join(QLatin1Char('|')) + QStringLiteral(" / ") + FRow2.States.join(QLatin1Char('|'))));
        QVERIFY(FSite->Refused() >= 1);
        QVERIFY2(FRow.Saw(QStringLiteral("The site asks us to slow down: resuming at "))
                     || FRow2.Saw(QStringLiteral("The site asks us to slow down: resuming at ")),
                 qPrintable(FRow.States.join(QLatin1Char('|')) + QStringLiteral(" / ") + FRow2.States.join(QLatin1Char('|'))));
        QVERIFY(!first->IsFailed() && !second->IsFailed());
        QCOMPARE(FCore->BatchModeLaunchManager->ErrorCount(), 0);
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files).size(), 2);
    }
};

MVD_TEST_MAIN(TestResumeE2E)
#include "test_resume_e2e.moc"
