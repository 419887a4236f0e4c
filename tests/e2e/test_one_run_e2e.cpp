// Downloads of videos not asked about before: one engine run learns the video from its
// link and fetches the chosen format (a selector built from the catalogue), the program
// joins the subtitle, converts and names the file as for any download, and a batch lets
// the joining of one row run beside the transfer of the next and starts the next row's
// engine ahead of its turn, held before its transfer.
#include "TaskWait.h"
#include "HistoryReset.h"
#include "DashFixture.h"
#include "LocalMedia.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/adding/VideoAdder.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"
#include "core/download/DownloadProcess.h"
#include "core/util/OutputFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace mvdtest;

namespace {

class TRowLog : public IVideoRowView
{
public:
    QStringList States;
    int TitleChanges = 0;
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
    void TitleChanged() override { ++TitleChanges; }
};

// The container's tags as ffprobe reads them, keys lower-cased (Matroska writes them upper-case).
QHash<QString, QString> Tags(const QString &file)
{
    const QByteArray out = RunCaptured(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                        QStringLiteral("json"), QStringLiteral("-show_format"), file});
    const QJsonObject tags = QJsonDocument::fromJson(out.mid(out.indexOf('{')))
                                 .object()
                                 .value(QStringLiteral("format"))
                                 .toObject()
                                 .value(QStringLiteral("tags"))
                                 .toObject();
    QHash<QString, QString> result;
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it)
        result.insert(it.key().toLower(), it.value().toString());
    // What the muxer itself writes, not the video.
    result.remove(QStringLiteral("encoder"));
    for (const char *key : {"major_brand", "minor_version", "compatible_brands"})
        result.remove(QLatin1String(key));
    return result;
}

QStringList Lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestOneRunE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashFixture> FDash;
    std::unique_ptr<QTemporaryDir> FWork;
    std::unique_ptr<QTemporaryDir> FOut;
    std::unique_ptr<TAppCore> FCore;
    std::unique_ptr<TDownloadsController> FDownloads;
    std::vector<std::unique_ptr<TRowLog>> FRows;
    // Every engine and FFmpeg start of the test's core, one line each, in order.
    QString FEvents;

    // Engine and FFmpeg behind wrappers that write an event line as they start (and
    // FFmpeg as it ends). FfmpegWaitsForEngines > 0: FFmpeg holds back (at most 60 s)
    // until the engine has started that often, so a batch that waits for the join before
    // it starts the next transfer shows it in the order of the events.
    // Release not empty: FFmpeg also holds back until that file exists.
    void WrapPrograms(int FfmpegWaitsForEngines = 0, const QString &Release = QString())
    {
        const QString engine = FCore->YTDlpPath;
        const QString ffmpeg = FCore->FFMpegPath;
        const QString engineWrapper = FWork->filePath(QStringLiteral("engine"));
        const QString ffmpegWrapper = FWork->filePath(QStringLiteral("ffmpeg"));
        QVERIFY(WriteExecutable(engineWrapper, QStringLiteral("#!/bin/sh\necho engine >> '%1'\necho \"$*\" >> '%1.args'\n"
                                                              "exec '%2' \"$@\"\n")
                                                   .arg(FEvents, engine)
                                                   .toUtf8()));
        QVERIFY(WriteExecutable(ffmpegWrapper,
                                QStringLiteral("#!/bin/sh\necho ffmpeg-start >> '%1'\n"
                                               "i=0\nwhile [ \"$(grep -c engine '%1')\" -lt %3 ] && [ $i -lt 600 ]; do\n"
                                               "  sleep 0.1; i=$((i+1))\ndone\n"
                                               "while [ -n '%4' ] && [ ! -e '%4' ] && [ $i -lt 600 ]; do\n"
                                               "  sleep 0.1; i=$((i+1))\ndone\n"
                                               "'%2' \"$@\"\nrc=$?\necho ffmpeg-end >> '%1'\nexit $rc\n")
                                    .arg(FEvents, ffmpeg)
                                    .arg(FfmpegWaitsForEngines)
                                    .arg(Release)
                                    .toUtf8()));
        FCore->YTDlpPath = engineWrapper;
        FCore->FFMpegPath = ffmpegWrapper;
    }

    // A row known only by its link, with the catalogue's format of this title chosen.
    TVideoItem *AddRow(const QString &link, const QString &formatTitle, const QString &subtitle, bool optional = false,
                       const QString &templateTitle = QString())
    {
        const TInterfaceFormatList catalogue = FCore->FormatDataAccess->InterfaceFormats();
        const TVideoInfoPtr video = TDownloadsController::VideoToLearnOnDownload(link, catalogue, subtitle);
        for (int i = 0; i < catalogue.size(); ++i)
            if (catalogue.at(i)->Text() == formatTitle)
                video->SelectedFormatIndex = i;
        auto item = std::make_shared<TVideoItem>(video);
        FRows.push_back(std::make_unique<TRowLog>());
        item->SetView(FRows.back().get());
        item->SetLearnsOnDownload(true, optional);
        if (!templateTitle.isEmpty()) {
            TEncodingTemplateDataAccess templates(FCore->DbFilePath);
            templates.LoadData();
            for (const TEncodingTemplate &t : templates.Templates())
                if (t.Title == templateTitle)
                    item->EncodingTemplates << t;
        }
        FCore->Rows.Append(item);
        return item.get();
    }

    // Row 1's video stream comes slowly (about 17 s), the later ones at once: the batch's
    // next row is started ahead well within row 1's transfer.
    void SlowFirstVideoTransfer()
    {
        QFile media(FDash->MediaFile(QStringLiteral("137")));
        QVERIFY(media.open(QIODevice::ReadOnly));
        HttpResponse fast;
        fast.Body = media.readAll();
        fast.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("video/mp4")));
        HttpResponse slow = fast;
        slow.ChunkSize = 512;
        slow.ChunkDelayMs = 250;
        FDash->Server().SetRouteSequence(QStringLiteral("/137.mp4"), {slow, fast});
    }

    // Files of the temporary folder in which an engine run left what it learned.
    // What the runs learned, in the temporary folder or a download's own folder below it.
    int LearnedFiles() const
    {
        int n = 0;
        QDirIterator it(FCore->TempFolder, {QStringLiteral("*.learned.json")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++n;
        }
        return n;
    }

    int CatalogueIndex(const QString &title) const
    {
        const TInterfaceFormatList catalogue = FCore->FormatDataAccess->InterfaceFormats();
        for (int i = 0; i < catalogue.size(); ++i)
            if (catalogue.at(i)->Text() == title)
                return i;
        return -1;
    }

    int EngineStarts() const { return int(Lines(FEvents).count(QStringLiteral("engine"))); }

    // The manifest as a server that tells when it changed: the engine makes that the
    // video's date.
    void ServeDatedManifest()
    {
        HttpResponse manifest;
        manifest.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/dash+xml")));
        manifest.Headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Fri, 17 May 2024 10:00:00 GMT")));
        manifest.Body = FDash->Manifest().toUtf8();
        FDash->Server().SetRoute(QStringLiteral("/video.mpd"), manifest);
    }

    // Downloads the row and returns its one file in the output folder.
    QString DownloadRow(int row)
    {
        FDownloads->DownloadItem(row);
        if (!QTest::qWaitFor([&] { return FCore->Rows.At(row)->State() == tdsFinished; }, 120000))
            return QStringLiteral("(still running)");
        const QStringList files = QDir(FCore->SettingsManager->Settings().OutputFolderPath).entryList(QDir::Files);
        return files.size() == 1 ? files.first() : files.join(QLatin1Char('|'));
    }

    QStringList TempFiles() const
    {
        return QDir(FCore->TempFolder).entryList(QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        FDash = std::make_unique<DashFixture>();
        if (!FDash->IsReady())
            QSKIP(qPrintable(FDash->ErrorMsg()));
    }

    void init()
    {
        // Cases fetch the same video again; each starts with no download history.
        mvdtest::ForgetDownloadHistory();
        FWork = std::make_unique<QTemporaryDir>();
        FOut = std::make_unique<QTemporaryDir>();
        FEvents = FWork->filePath(QStringLiteral("events"));
        FCore = std::make_unique<TAppCore>(AppDir());
        QString err;
        QVERIFY2(FCore->Initialize(err), qPrintable(err));
        FCore->SettingsManager->Settings().OutputFolderPath = FOut->path();
        FCore->SettingsManager->Settings().Overwrite = 1;
        FCore->SettingsManager->Settings().ProcessCount = 1;
        FCore->SettingsManager->Settings().CookiesSource = csNone;
        FCore->SettingsManager->Settings().NameTemplate.clear();
        FCore->SettingsManager->Save();
        FDownloads = std::make_unique<TDownloadsController>(*FCore);
        ForgetPublishedFiles();
    }

    void cleanup()
    {
        FDownloads.reset();
        FCore.reset();
        FRows.clear();
        FOut.reset();
        FWork.reset();
        FDash->Server().ServeFile(QStringLiteral("/137.mp4"), FDash->MediaFile(QStringLiteral("137")));
        HttpResponse manifest;
        manifest.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/dash+xml")));
        manifest.Body = FDash->Manifest().toUtf8();
        FDash->Server().SetRoute(QStringLiteral("/video.mpd"), manifest);
    }

    // A row its download learns gets the name and the tags of the same row learned first:
    // the name template's fields and the video's metadata, in the same words.
    void namedAndTaggedAsWhenLearnedFirst_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("templateTitle");
        QTest::addColumn<QString>("ext");
        QTest::newRow("joined mp4 with subtitle") << "1080p MP4" << "en" << "" << "mp4";
        QTest::newRow("joined mp4") << "1080p MP4" << "" << "" << "mp4";
        QTest::newRow("joined webm with subtitle") << "1080p WebM" << "en" << "" << "webm";
        QTest::newRow("audio") << "Best audio M4A" << "" << "" << "m4a";
        QTest::newRow("converted to MP3") << "1080p MP4" << "" << "Audio only: MP3" << "mp3";
    }
    void namedAndTaggedAsWhenLearnedFirst()
    {
        QFETCH(QString, format);
        QFETCH(QString, sub);
        QFETCH(QString, templateTitle);
        QFETCH(QString, ext);
        QTemporaryDir learnedFirstOut;
        TSettings &settings = FCore->SettingsManager->Settings();
        settings.NameTemplate = QStringLiteral("%(extractor)s - %(title)s (%(id)s)");
        settings.WriteMetadata = true;
        FCore->SettingsManager->Save();
        ServeDatedManifest();

        AddRow(FDash->ManifestUrl(), format, sub, false, templateTitle);
        const QString oneRun = DownloadRow(0);
        QCOMPARE(FRows.back()->States.last(), QStringLiteral("Done"));
        QCOMPARE(oneRun, QStringLiteral("generic - video (video).") + ext);
        const QHash<QString, QString> oneRunTags = Tags(FOut->filePath(oneRun));
        QCOMPARE(oneRunTags.value(QStringLiteral("title")), QStringLiteral("video"));
        QCOMPARE(TempFiles(), QStringList());

        // The same choices on the row of a video asked about first.
        settings.OutputFolderPath = learnedFirstOut.path();
        FCore->SettingsManager->Save();
        TVideoAdder adder(*FCore);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(FDash->ManifestUrl()));
        QVERIFY2(err.isEmpty() && FCore->Rows.Count() == 2, qPrintable(err));
        const TVideoInfoPtr video = FCore->Rows.At(1)->Video();
        TVideoItem &item = *FCore->Rows.At(1);
        for (int i = 0; i < video->InterfaceFormats.size(); ++i)
            if (video->InterfaceFormats.at(i)->Text() == format)
                FDownloads->UpdateSelectedFormat(1, i);
        QCOMPARE(video->SelectedFormat()->Text(), format);
        for (int i = 0; i < video->Subtitles.size(); ++i)
            if (video->Subtitles.at(i).Code == (sub.isEmpty() ? QString() : sub))
                FDownloads->UpdateSelectedSubtitle(1, i);
        QCOMPARE(video->SelectedSubtite().Code, sub);
        for (int i = 0; i < item.EncodingTemplates.size(); ++i)
            if (item.EncodingTemplates.at(i).Title == (templateTitle.isEmpty() ? DoNotConvertTemplate().Title : templateTitle))
                FDownloads->UpdateSelectedEncoding(1, i);
        const QString learnedFirst = DownloadRow(1);
        QCOMPARE(oneRun, learnedFirst);
        QCOMPARE(oneRunTags, Tags(learnedFirstOut.filePath(learnedFirst)));
        QCOMPARE(mvdtest::ProbeMedia(FOut->filePath(oneRun)).Streams,
                 mvdtest::ProbeMedia(learnedFirstOut.filePath(learnedFirst)).Streams);
    }

    // The headless program's --name names a file its one engine run learns, and the file
    // carries the video's title.
    void headlessNameTemplate()
    {
        ServeDatedManifest();
        FDash->Server().ClearRequests();
        QProcess p;
        p.start(AppDir() + QStringLiteral("/morvane"),
                {QStringLiteral("download"), FDash->ManifestUrl(), QStringLiteral("--format"), QStringLiteral("1080p MP4"),
                 QStringLiteral("--name"), QStringLiteral("%(upload_date)s %(title)s"), QStringLiteral("--output"),
                 FOut->path()});
        QVERIFY(p.waitForFinished(180000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY2(p.exitCode() == 0, qPrintable(said));
        // Learned in the download's own run: the manifest was asked for once.
        QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/video.mpd")), 1);
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files), QStringList{QStringLiteral("20240517 video.mp4")});
        const QHash<QString, QString> tags = Tags(FOut->filePath(QStringLiteral("20240517 video.mp4")));
        QCOMPARE(tags.value(QStringLiteral("title")), QStringLiteral("video"));
        QCOMPARE(tags.value(QStringLiteral("date")), QStringLiteral("2024-05-17"));
    }

    void oneRunLearnsAndDownloads_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<bool>("optional");
        QTest::addColumn<QString>("templateTitle");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("streams");
        QTest::addColumn<QString>("lastState");
        QTest::newRow("mp4 with subtitle") << "1080p MP4" << "en" << false << "" << "video.mp4"
                                           << QStringList{"audio:aac", "subtitle:mov_text", "video:h264"} << "Done";
        QTest::newRow("webm with subtitle") << "1080p WebM" << "en" << false << "" << "video.webm"
                                            << QStringList{"audio:opus", "subtitle:webvtt", "video:vp9"} << "Done";
        // Only the sound is kept, so only an audio stream is fetched.
        QTest::newRow("video row converted to MP3") << "1080p MP4" << "" << false << "Audio only: MP3" << "video.mp3"
                                                    << QStringList{"audio:mp3"} << "Done";
        QTest::newRow("audio format") << "Best audio M4A" << "" << false << "" << "video.m4a"
                                      << QStringList{"audio:aac"} << "Done";
        // A format the video lacks (no 2160p here): the best one below it.
        QTest::newRow("larger than the video") << "2160p MP4" << "" << false << "" << "video.mp4"
                                               << QStringList{"audio:aac", "video:h264"} << "Done";
        // The preferred language only: a video without it is done without a word.
        QTest::newRow("preferred subtitle missing") << "720p MP4" << "xx" << true << "" << "video.mp4"
                                                    << QStringList{"audio:aac", "video:h264"} << "Done";
        QTest::newRow("asked subtitle missing")
            << "720p MP4" << "xx" << false << "" << "video.mp4" << QStringList{"audio:aac", "video:h264"}
            << "Done without subtitle: no subtitle was downloaded";
    }
    void oneRunLearnsAndDownloads()
    {
        QFETCH(QString, format);
        QFETCH(QString, sub);
        QFETCH(bool, optional);
        QFETCH(QString, templateTitle);
        QFETCH(QString, fileName);
        QFETCH(QStringList, streams);
        QFETCH(QString, lastState);
        WrapPrograms();
        TVideoItem *item = AddRow(FDash->ManifestUrl(), format, sub, optional, templateTitle);
        FDash->Server().ClearRequests();
        FDownloads->DownloadItem(0);
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 120000));

        QCOMPARE(FRows.back()->States.last(), lastState);
        QCOMPARE(EngineStarts(), 1);
        QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/video.mpd")), 1);
        // Named by the program's routine after the title the run learned.
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files), QStringList{fileName});
        QCOMPARE(mvdtest::ProbeMedia(FOut->filePath(fileName)).Streams, streams);
        QCOMPARE(FCore->Rows.At(0)->Video()->Title, QStringLiteral("video"));
        QCOMPARE(FRows.back()->TitleChanges, 1);
        QCOMPARE(TempFiles(), QStringList());
        if (fileName.endsWith(QLatin1String(".mp3")))
            QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/137.mp4")), 0);
    }

    // A one-run download that fails or is stopped leaves the output folder as it was and
    // nothing of its own in the temporary folder.
    void failedOrStoppedLeavesTheFolderAsItWas_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("no such format") << false;
        QTest::newRow("stopped during the transfer") << true;
    }
    void failedOrStoppedLeavesTheFolderAsItWas()
    {
        QFETCH(bool, stop);
        WrapPrograms();
        const QByteArray old("from before");
        {
            QFile f(FOut->filePath(QStringLiteral("video.mp4")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        if (stop) {
            QFile media(FDash->MediaFile(QStringLiteral("137")));
            QVERIFY(media.open(QIODevice::ReadOnly));
            HttpResponse slow;
            slow.Body = media.readAll();
            slow.ChunkSize = 512;
            slow.ChunkDelayMs = 100;
            slow.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("video/mp4")));
            FDash->Server().SetRoute(QStringLiteral("/137.mp4"), slow);
        }
        FDash->Server().ClearRequests();
        // The DASH site has no 3GP stream of any kind.
        TVideoItem *item = AddRow(FDash->ManifestUrl(), stop ? QStringLiteral("1080p MP4") : QStringLiteral("3GP"),
                                  QStringLiteral("en"));
        FDownloads->DownloadItem(0);
        if (stop) {
            QVERIFY(QTest::qWaitFor([&] { return FDash->Server().RequestCount(QStringLiteral("/137.mp4")) > 0; },
                                    60000));
            QTest::qWait(300);
            FDownloads->StopItem(0);
        }
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 120000));
        QVERIFY(!item->IsDone());
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("video.mp4")});
        QFile f(FOut->filePath(QStringLiteral("video.mp4")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(TempFiles(), QStringList());
        QCOMPARE(EngineStarts(), 1);
    }

    // One slot: the join of row 1 runs while row 2 is fetched. FFmpeg of row 1 holds back
    // until the engine has started twice, so a batch that kept the slot for the join would
    // show "ffmpeg-end" before the second "engine".
    void joiningRunsBesideTheNextTransfer()
    {
        WrapPrograms(2);
        AddRow(FDash->ManifestUrl(), QStringLiteral("1080p MP4"), QStringLiteral("en"));
        AddRow(FDash->ManifestUrl() + QStringLiteral("?copy=2"), QStringLiteral("1080p MP4"), QStringLiteral("en"));
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 240000));

        const QStringList events = Lines(FEvents);
        QCOMPARE(events.count(QStringLiteral("engine")), 2);
        QCOMPARE(events.count(QStringLiteral("ffmpeg-end")), 2);
        // Row 2's engine starts as row 1's transfer ends, before row 1's join has ended.
        const qsizetype secondEngine = events.indexOf(QStringLiteral("engine"), 1);
        QVERIFY2(secondEngine < events.indexOf(QStringLiteral("ffmpeg-end")), qPrintable(events.join(QLatin1Char(' '))));
        const TBatchModeLaunchManager &launcher = FDownloads->BatchModeLaunchManager();
        QCOMPARE(launcher.SuccessCount(), 2);
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("video.mp4"), QStringLiteral("video_1.mp4")}));
        for (const auto &row : FRows)
            QCOMPARE(row->States.last(), QStringLiteral("Done"));
    }

    // One slot: while row 1 transfers, row 2's engine starts, learns its video and waits;
    // it fetches nothing until row 1's transfer is over, and then goes on in the same run.
    void nextRowStartsAheadAndWaitsForItsTurn()
    {
        // The options every engine run gets reach the run started ahead too.
        const QString cookies = FWork->filePath(QStringLiteral("cookies.txt"));
        QVERIFY(WriteExecutable(cookies, "# Netscape HTTP Cookie File\n"));
        FCore->SettingsManager->Settings().CookiesSource = csFile;
        FCore->SettingsManager->Settings().CookiesFile = cookies;
        FCore->SettingsManager->Save();
        WrapPrograms();
        SlowFirstVideoTransfer();
        AddRow(FDash->ManifestUrl(), QStringLiteral("1080p MP4"), QStringLiteral("en"));
        AddRow(FDash->ManifestUrl() + QStringLiteral("?copy=2"), QStringLiteral("1080p MP4"), QStringLiteral("en"));
        FDash->Server().ClearRequests();
        AwaitTask(FDownloads->DownloadAll());
        QVERIFY(QTest::qWaitFor([&] { return FDownloads->RowPrestarted(*FCore->Rows.At(1)) && LearnedFiles() == 2; }, 120000));
        QTest::qWait(1000);
        QCOMPARE(FCore->Rows.At(0)->State(), tdsDownloading);
        QVERIFY(FCore->Rows.At(1)->State() != tdsDownloading);
        QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/137.mp4")), 1);
        QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/video.mpd")), 2);
        // The waiting row shows nothing of its engine yet.
        QCOMPARE(FRows.at(1)->States, QStringList{QStringLiteral("Waiting")});

        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 240000));
        QCOMPARE(EngineStarts(), 2);
        QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/video.mpd")), 2);
        const QStringList args = Lines(FEvents + QStringLiteral(".args"));
        QCOMPARE(args.size(), 2);
        for (const QString &a : args)
            QVERIFY2(a.contains(QStringLiteral("--cookies ") + cookies), qPrintable(a));
        QVERIFY(!args.at(0).contains(QLatin1String("before_dl")));
        QVERIFY(args.at(1).contains(QLatin1String("before_dl")));
        QCOMPARE(FDownloads->BatchModeLaunchManager().SuccessCount(), 2);
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("video.mp4"), QStringLiteral("video_1.mp4")}));
        QCOMPARE(mvdtest::ProbeMedia(FOut->filePath(QStringLiteral("video_1.mp4"))).Streams,
                 (QStringList{"audio:aac", "subtitle:mov_text", "video:h264"}));
        for (const auto &row : FRows)
            QCOMPARE(row->States.last(), QStringLiteral("Done"));
        QCOMPARE(TempFiles(), QStringList());
    }

    // A run started ahead that fails, is stopped, or no longer matches the row's choices:
    // the failure is told at the row's turn without another run, a stop leaves nothing
    // behind, a changed choice gets a run of its own. The output folder keeps what it had.
    void aheadRunThatFailsStopsOrIsOutdated_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("engineStarts");
        QTest::addColumn<int>("succeeded");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("stopped");
        QTest::newRow("link fails") << "fails" << QStringList{"video.mp4", "video_1.mp4"} << 2 << 1 << 1 << 0;
        QTest::newRow("stopped while it waits") << "stop" << QStringList{"video.mp4"} << 2 << 0 << 0 << 1;
        QTest::newRow("choice changed while it waits")
            << "choice" << QStringList{"video.mp4", "video.webm", "video_1.mp4"} << 3 << 2 << 0 << 0;
    }
    void aheadRunThatFailsStopsOrIsOutdated()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, files);
        QFETCH(int, engineStarts);
        QFETCH(int, succeeded);
        QFETCH(int, failed);
        QFETCH(int, stopped);
        WrapPrograms();
        SlowFirstVideoTransfer();
        const QByteArray old("from before");
        {
            QFile f(FOut->filePath(QStringLiteral("video.mp4")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        AddRow(FDash->ManifestUrl(), QStringLiteral("1080p MP4"), QStringLiteral("en"));
        const QString second = what == QLatin1String("fails") ? FDash->Server().Url(QStringLiteral("/gone.mpd"))
                                                              : FDash->ManifestUrl() + QStringLiteral("?copy=2");
        TVideoItem *row2 = AddRow(second, QStringLiteral("1080p MP4"), QStringLiteral("en"));
        AwaitTask(FDownloads->DownloadAll());
        if (what == QLatin1String("fails")) {
            QVERIFY(QTest::qWaitFor([&] { return FDash->Server().RequestCount(QStringLiteral("/gone.mpd")) > 0; },
                                    120000));
        } else {
            QVERIFY(QTest::qWaitFor([&] { return FDownloads->RowPrestarted(*FCore->Rows.At(1)) && LearnedFiles() == 2; }, 120000));
            QCOMPARE(FCore->Rows.At(0)->State(), tdsDownloading);
            if (what == QLatin1String("stop")) {
                FDownloads->StopAll();
                QVERIFY(!FDownloads->RowPrestarted(*FCore->Rows.At(1)));
            } else {
                FDownloads->UpdateSelectedFormat(1, CatalogueIndex(QStringLiteral("1080p WebM")));
            }
        }
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode && FCore->Rows.At(0)->State() != tdsDownloading; },
                                240000));
        QVERIFY(row2->State() != tdsDownloading);
        QVERIFY(!FDownloads->RowPrestarted(*FCore->Rows.At(1)));
        const TBatchModeLaunchManager &launcher = FDownloads->BatchModeLaunchManager();
        QCOMPARE(launcher.SuccessCount(), succeeded);
        QCOMPARE(launcher.ErrorCount(), failed);
        QCOMPARE(launcher.StoppedCount(), stopped);
        QCOMPARE(EngineStarts(), engineStarts);
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
        QFile f(FOut->filePath(QStringLiteral("video.mp4")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(TempFiles(), QStringList());
        if (what == QLatin1String("fails"))
            QVERIFY2(FRows.at(1)->States.last().startsWith(QLatin1String("Download failed")),
                     qPrintable(FRows.at(1)->States.join(QLatin1String(" | "))));
        if (what == QLatin1String("choice"))
            QCOMPARE(mvdtest::ProbeMedia(FOut->filePath(QStringLiteral("video.webm"))).Streams,
                     (QStringList{"audio:opus", "subtitle:webvtt", "video:vp9"}));
    }

    // Joins beyond one per core wait for a place: with every join held, one more download
    // than there are cores shows the bound.
    void joiningRunsAtMostOnePerCore()
    {
        const int places = std::max(1, QThread::idealThreadCount());
        if (places > 4)
            QSKIP("this machine has more cores than the test has downloads to spare");
        const int rows = places + 1;
        FCore->SettingsManager->Settings().ProcessCount = rows;
        FCore->SettingsManager->Save();
        const QString release = FWork->filePath(QStringLiteral("release"));
        WrapPrograms(0, release);
        for (int i = 0; i < rows; ++i)
            AddRow(FDash->ManifestUrl() + QStringLiteral("?copy=%1").arg(i), QStringLiteral("1080p MP4"),
                   QStringLiteral("en"));
        AwaitTask(FDownloads->DownloadAll());
        // Every join is held: the one beyond the cores waits for a place.
        const QString waiting = QStringLiteral("Waiting for a free processor core");
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const auto &row : FRows)
                    if (row->States.contains(waiting))
                        return true;
                return false;
            },
            120000));
        QCOMPARE(int(Lines(FEvents).count(QStringLiteral("ffmpeg-start"))), places);
        // A waiting join can be stopped like any download; the others go on.
        int waitingRow = -1;
        for (int i = 0; i < rows; ++i)
            if (FRows.at(i)->States.contains(waiting))
                waitingRow = i;
        FDownloads->StopItem(waitingRow);
        QVERIFY(QTest::qWaitFor([&] { return FCore->Rows.At(waitingRow)->State() == tdsFinished; }, 10000));
        QCOMPARE(FRows.at(waitingRow)->States.last(), QStringLiteral("Stopped by user"));
        QFile(release).open(QIODevice::WriteOnly);
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 300000));

        int running = 0;
        int most = 0;
        for (const QString &event : Lines(FEvents)) {
            if (event == QLatin1String("ffmpeg-start"))
                most = std::max(most, ++running);
            else if (event == QLatin1String("ffmpeg-end"))
                --running;
        }
        QCOMPARE(most, places);
        QCOMPARE(FDownloads->BatchModeLaunchManager().SuccessCount(), rows - 1);
        QCOMPARE(FDownloads->BatchModeLaunchManager().StoppedCount(), 1);
        QCOMPARE(TempFiles(), QStringList());
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files).size(), rows - 1);
    }
};

MVD_TEST_MAIN(TestOneRunE2E)
#include "test_one_run_e2e.moc"
