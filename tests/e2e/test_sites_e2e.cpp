// Sites other than the one the catalogue was made for, with the real engine and FFmpeg on
// 127.0.0.1: a DASH manifest whose streams are named as most sites name them, a plain MP4
// file and an HLS playlist each become a row with formats built from the streams' own
// properties, and each format downloads into the file it promises.
#include "TaskWait.h"
#include "HistoryReset.h"
#include "DashFixture.h"
#include "LocalMedia.h"
#include "SiteFixture.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/adding/VideoAdder.h"
#include "core/settings/SettingsManager.h"
#include "core/util/Downloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

class TRowLog : public IVideoRowView
{
public:
    QStringList States;
    int Progress = 0;
    int Total = 0;
    void UpdateProgress(int progress, int total) override
    {
        Progress = progress;
        Total = total;
    }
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
};

// "codec_type:codec_name[:language]" of every stream, as ffprobe sees the file.
QStringList Streams(const QString &path)
{
    return mvdtest::ProbeMedia(path, true).Streams;
}

QStringList Texts(const TVideoInfo &v)
{
    QStringList out;
    for (const TInterfaceFormatPtr &f : v.InterfaceFormats)
        out << f->Text();
    return out;
}

} // namespace

class TestSitesE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashFixture> FDash;
    std::unique_ptr<SiteFixture> FSite;
    std::unique_ptr<QTemporaryDir> FOut;
    std::unique_ptr<TAppCore> FCore;
    std::unique_ptr<TDownloadsController> FDownloads;
    TRowLog FRow;

    // Adds link as a row and returns its video.
    TVideoInfoPtr Add(const QString &link)
    {
        TVideoAdder adder(*FCore);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(link));
        if (!err.isEmpty()) {
            qWarning("adding %s: %s", qPrintable(link), qPrintable(err));
            return {};
        }
        FCore->Rows.Last()->SetView(&FRow);
        return FCore->Rows.Last()->Video();
    }

    // Downloads the last row with the format and subtitle of the given texts.
    bool Download(const QString &format, const QString &subtitle)
    {
        const TVideoInfoPtr video = FCore->Rows.Last()->Video();
        const TVideoItemPtr item = FCore->Rows.Last();
        const int f = Texts(*video).indexOf(format);
        if (f < 0)
            return false;
        video->SelectedFormatIndex = f;
        video->SelectedSubtitleIndex = 0;
        for (int i = 0; i < video->Subtitles.size(); ++i)
            if (!subtitle.isEmpty() && video->Subtitles.at(i).Code == subtitle)
                video->SelectedSubtitleIndex = i;
        FRow = TRowLog();
        FDownloads->DownloadItem(FCore->Rows.Count() - 1);
        return item->DownloadProcess() && QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 120000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        DashFixtureOptions options;
        options.SiteStyle = true;
        options.ManifestName = QStringLiteral("clip.mpd");
        options.SubtitleLangs = {QStringLiteral("en"), QStringLiteral("de")};
        options.SubtitlesWithoutLanguage = {QStringLiteral("de")};
        FDash = std::make_unique<DashFixture>(options);
        if (!FDash->IsReady())
            QSKIP(qPrintable(FDash->ErrorMsg()));
        FSite = std::make_unique<SiteFixture>();
        if (!FSite->IsReady())
            QSKIP(qPrintable(FSite->ErrorMsg()));
    }

    void init()
    {
        mvdtest::ForgetDownloadHistory();
        FOut = std::make_unique<QTemporaryDir>();
        FCore = std::make_unique<TAppCore>(AppDir());
        QString err;
        QVERIFY2(FCore->Initialize(err), qPrintable(err));
        TSettings &s = FCore->SettingsManager->Settings();
        s.OutputFolderPath = FOut->path();
        s.Overwrite = 1;
        s.UseOnlineCache = false;
        s.PreferedSubLang = QString();
        FCore->SettingsManager->Save();
        FDownloads = std::make_unique<TDownloadsController>(*FCore);
    }

    void cleanup()
    {
        FDownloads.reset();
        FCore.reset();
        FOut.reset();
    }

    void siteManifestOffersFormatsOfItsStreams()
    {
        const TVideoInfoPtr v = Add(FDash->ManifestUrl());
        QVERIFY(v);
        QCOMPARE(Texts(*v), (QStringList{QStringLiteral("Best quality"), QStringLiteral("240p MP4"),
                                         QStringLiteral("180p MP4"), QStringLiteral("240p WebM"),
                                         QStringLiteral("Best audio M4A"), QStringLiteral("Opus audio")}));
        // The catalogue's order picks the default as it does for catalogue codes.
        QCOMPARE(v->SelectedFormat()->Text(), QStringLiteral("240p MP4"));
        QCOMPARE(v->SelectedFormat()->Format()->FormatCode, QStringLiteral("video-240p"));
        QCOMPARE(v->SelectedFormat()->Format()->AudioFormatCode, QStringLiteral("audio-en"));
        QStringList subtitles;
        for (const TSubtitleItem &s : v->Subtitles)
            subtitles << s.DisplayName;
        QCOMPARE(subtitles, (QStringList{QStringLiteral("No subtitles"), QStringLiteral("English"), QStringLiteral("German")}));
        QCOMPARE(v->Duration, qint64(0)); // the generic extractor reads no length from a manifest
    }

    void siteManifestDownloads_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("streams");
        // The German track has no "Language" header, as most sites write them.
        QTest::newRow("mp4 video with the site's audio and a headerless subtitle")
            << "240p MP4" << "de" << "clip.mp4" << QStringList{"audio:aac", "subtitle:mov_text:deu", "video:h264"};
        QTest::newRow("webm video with opus audio and a subtitle")
            << "240p WebM" << "en" << "clip.webm" << QStringList{"audio:opus", "subtitle:webvtt:eng", "video:vp9"};
        QTest::newRow("combined stream with a subtitle")
            << "180p MP4" << "en" << "clip.mp4" << QStringList{"audio:aac", "subtitle:mov_text:eng", "video:h264"};
        QTest::newRow("best quality with a subtitle") << "Best quality" << "en" << "" << QStringList();
        QTest::newRow("opus audio") << "Opus audio" << "" << "clip.webm" << QStringList{"audio:opus"};
        QTest::newRow("m4a audio") << "Best audio M4A" << "" << "clip.m4a" << QStringList{"audio:aac"};
    }

    void siteManifestDownloads()
    {
        QFETCH(QString, format);
        QFETCH(QString, subtitle);
        QFETCH(QString, fileName);
        QFETCH(QStringList, streams);
        const TVideoInfoPtr v = Add(FDash->ManifestUrl());
        QVERIFY(v);
        if (streams.isEmpty()) {
            // "Best quality": the better of the two video streams of equal height, by bit rate.
            const int i = Texts(*v).indexOf(format);
            QVERIFY(i >= 0);
            const bool webm = v->InterfaceFormats.at(i)->Format()->TempOutputFormat == tofWebm;
            fileName = webm ? QStringLiteral("clip.webm") : QStringLiteral("clip.mp4");
            streams = webm ? QStringList{QStringLiteral("audio:opus"), QStringLiteral("subtitle:webvtt:eng"),
                                         QStringLiteral("video:vp9")}
                           : QStringList{QStringLiteral("audio:aac"), QStringLiteral("subtitle:mov_text:eng"),
                                         QStringLiteral("video:h264")};
        }
        QVERIFY(Download(format, subtitle));
        QVERIFY2(FRow.States.last() == QLatin1String("Done"), qPrintable(FRow.States.join(QLatin1Char('|'))));
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files), QStringList{fileName});
        QCOMPARE(Streams(FOut->filePath(fileName)), streams);
        // Nothing is left but the engine's document the row keeps for later downloads.
        QStringList left = QDir(FCore->TempFolder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QFileInfo(FCore->Rows.Last()->InfoJsonPath()).fileName());
        QCOMPARE(left, QStringList());
    }

    void plainFileAndHlsPlaylist_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain mp4") << "/clip.mp4" << "clip.mp4";
        QTest::newRow("hls") << "/hls/index.m3u8" << "index.mp4";
    }

    void plainFileAndHlsPlaylist()
    {
        QFETCH(QString, path);
        QFETCH(QString, fileName);
        const TVideoInfoPtr v = Add(FSite->Url(path));
        QVERIFY(v);
        QCOMPARE(Texts(*v), QStringList{QStringLiteral("Best quality")});
        // The old engine cannot tell the length of these; newer ones read it from the stream.
        QVERIFY2(v->Duration == 0 || v->Duration == 2, qPrintable(QString::number(v->Duration)));
        QVERIFY(Download(QStringLiteral("Best quality"), QString()));
        QVERIFY2(FRow.States.last() == QLatin1String("Done"), qPrintable(FRow.States.join(QLatin1Char('|'))));
        // The bar ends full even though the length was unknown.
        QVERIFY(FRow.Total > 0);
        QCOMPARE(FRow.Progress, FRow.Total);
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files), QStringList{fileName});
        QCOMPARE(Streams(FOut->filePath(fileName)), (QStringList{QStringLiteral("audio:aac"), QStringLiteral("video:h264")}));
    }

    void feedAsPlaylist()
    {
        TVideoAdder adder(*FCore);
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(FSite->Url(QStringLiteral("/feed.xml")))), 0);
        QStringList titles;
        for (const TVideoInfoPtr &v : FCore->Rows.Videos())
            titles << v->Title;
        // Named as the feed names them, not after their files.
        QCOMPARE(titles, (QStringList{QStringLiteral("First episode"), QStringLiteral("Second episode"),
                                      QStringLiteral("Third episode")}));
        for (const TLogItem &item : FCore->Logs())
            QVERIFY2(item.LogType != ltError, qPrintable(item.Msg));

        FCore->ClearLogs();
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(FSite->Url(QStringLiteral("/broken-feed.xml")))), 1);
        // The episodes it shares with the first feed are in the list already: not added twice.
        QCOMPARE(FCore->Rows.Count(), 3);
        QStringList errors;
        for (const TLogItem &item : FCore->Logs())
            if (item.LogType == ltError)
                errors << item.Msg;
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("Second episode")), qPrintable(errors.first()));
    }
};

MVD_TEST_MAIN(TestSitesE2E)
#include "test_sites_e2e.moc"
