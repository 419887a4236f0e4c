// Downloads with the real engine and FFmpeg: yt-dlp reads a DASH manifest served from
// 127.0.0.1, the chain built from the shipped catalogue downloads the streams and the
// subtitle, FFmpeg joins them, and the result lands in the output folder.
#include "TaskWait.h"
#include "HistoryReset.h"
#include "DashFixture.h"
#include "LocalMedia.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/project/ProjectController.h"
#include "core/adding/VideoAdder.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"
#include "core/download/DownloadProcess.h"
#include "core/util/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>

using namespace mvdtest;

namespace {

// Runs real downloads against a fixture's local HTTP server and judges them by the captions a row
// showed, the files left in the output and temporary folders, the streams probed in the result and
// the requests the server counted. Each test gets a new core, controller and output folder, while
// one media fixture serves the whole class, so a test clears the recorded requests just before the
// download it wants to measure. Rows are either built by hand or added through the adder, and only
// the latter own a saved engine document. A download runs through the event loop: the tests start
// it, wait for the finished state, and then read the outcome from the last caption, because
// failures reach that state too.
class TRowLog : public IVideoRowView
{
public:
    // Captions in the order they were shown; the last entry is the row's final word on the
    // download.
    QStringList States;
    void UpdateProgress(int, int) override {}
    void UpdateState(const QString &msg) override
    {
        // Only consecutive repeats are dropped: A, A, B, A is kept as A, B, A, so a step that
        // comes back still shows.
        if (States.isEmpty() || States.last() != msg)
            States << msg;
    }
    void UpdateStateImg(TStateImg) override {}
    void NormalState() override {}
    void DownloadingState() override {}
    void QueuedState() override {}
    void ShowChoices() override {}
};

// "codec_type:codec_name" of every stream, as ffprobe sees the file.
QStringList Streams(const QString &path)
{
    // The expected lists are compared in order, so they follow the order audio, subtitle, video.
    // Without the second argument the entries carry no language; the subtitle test passes true and
    // gets entries such as "subtitle:mov_text:deu".
    return mvdtest::ProbeMedia(path).Streams;
}

} // namespace

class TestDownloadE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashFixture> FDash;
    // Deletes the folder and the results in it when it is reset.
    std::unique_ptr<QTemporaryDir> FOut;
    std::unique_ptr<TAppCore> FCore;
    // Built on a reference to the core, so it has to be released before FCore.
    std::unique_ptr<TDownloadsController> FDownloads;
    // Rows hold this object's plain address. Assigning a new TRowLog in init() empties the log but
    // keeps the address the same.
    TRowLog FRow;

private Q_SLOTS:
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        // A skip raised in initTestCase() skips all tests of the class, so none of them has to
        // check for ffprobe again.
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        FDash = std::make_unique<DashFixture>();
        if (!FDash->IsReady())
            QSKIP(qPrintable(FDash->ErrorMsg()));
    }

    // Also called directly by the project import test to imitate a new start. Assigning from
    // make_unique builds the new object before the old one is deleted, so a caller that must not
    // have two cores alive at once resets FDownloads and FCore first.
    void init()
    {
        mvdtest::ForgetDownloadHistory();
        FOut = std::make_unique<QTemporaryDir>();
        FCore = std::make_unique<TAppCore>(AppDir());
        QString err;
        QVERIFY2(FCore->Initialize(err), qPrintable(err));
        FCore->SettingsManager->Settings().OutputFolderPath = FOut->path();
        // Value 1 is the "add index" choice of the namesakes test: a taken name gets a number
        // instead of being replaced. Each test starts with an empty folder, so a single result
        // keeps its plain name.
        FCore->SettingsManager->Settings().Overwrite = 1;
        FCore->SettingsManager->Save();
        FDownloads = std::make_unique<TDownloadsController>(*FCore);
        FRow = TRowLog();
    }

    void cleanup()
    {
        // The order matters: the controller refers to the core, so it goes first, and the output
        // folder goes last, when nothing is left that could write to it.
        FDownloads.reset();
        FCore.reset();
        FOut.reset();
    }

    // An empty "sub" means no subtitle and an empty "templateTitle" means no conversion. The
    // counter in the captions follows from the steps: audio, video and muxing make three, audio
    // and converting make two.
    void download_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("templateTitle");
        QTest::addColumn<QStringList>("captions");
        // The title is "Clip: one"; the colon cannot stay in the file name and becomes an
        // underscore. The extension comes from the chosen format, or from the template when there
        // is one.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("streams");
        QTest::newRow("mp4 with subtitle")
            << "137" << "en" << ""
            << QStringList{"Downloading audio [1/3]", "Downloading video [2/3]", "Muxing [3/3]"} << "Clip_ one.mp4"
            << QStringList{"audio:aac", "subtitle:mov_text", "video:h264"};
        // The same title and subtitle as the row before, but the container decides the subtitle
        // codec: webvtt here, mov_text in MP4.
        QTest::newRow("webm with subtitle")
            << "248" << "en" << ""
            << QStringList{"Downloading audio [1/3]", "Downloading video [2/3]", "Muxing [3/3]"} << "Clip_ one.webm"
            << QStringList{"audio:opus", "subtitle:webvtt", "video:vp9"};
        QTest::newRow("audio converted by a template")
            << "140" << "" << "WAV" << QStringList{"Downloading audio [1/2]", "Converting [2/2]"} << "Clip_ one.wav"
            << QStringList{"audio:pcm_s16le"};
        // Only the sound is kept, so only an audio stream is fetched.
        QTest::newRow("video row converted to MP3")
            << "137" << "" << "Audio only: MP3" << QStringList{"Downloading audio [1/2]", "Converting [2/2]"}
            << "Clip_ one.mp3" << QStringList{"audio:mp3"};
    }

    // Builds the row by hand instead of asking the adder, so there is no saved engine document and
    // the temporary folder has to be completely empty at the end.
    void download()
    {
        QFETCH(QString, code);
        QFETCH(QString, sub);
        QFETCH(QString, templateTitle);
        QFETCH(QStringList, captions);
        QFETCH(QString, fileName);
        QFETCH(QStringList, streams);

        auto format = std::make_shared<TFormat>();
        format->FormatCode = code;
        auto iformat = std::make_shared<TInterfaceFormat>();
        iformat->AvailableFormats()->append(format);
        auto video = std::make_shared<TVideoInfo>();
        video->Url = FDash->ManifestUrl();
        video->Title = QStringLiteral("Clip: one");
        video->Duration = 2;
        video->InterfaceFormats << iformat;
        // The "no subtitles" entry takes index 0, which puts English at index 1.
        video->Subtitles << NoSubtitlesItem() << TSubtitleItem{QStringLiteral("en"), QStringLiteral("English"),
                                                               QStringLiteral("vtt")};
        // Any non-empty code selects index 1, so a data row can only ask for the one language
        // listed above.
        video->SelectedSubtitleIndex = sub.isEmpty() ? 0 : 1;
        auto item = std::make_shared<TVideoItem>(video);
        item->SetView(&FRow);
        if (!templateTitle.isEmpty()) {
            // Templates are read from the core's own database and matched by their exact title.
            TEncodingTemplateDataAccess templates(FCore->DbFilePath);
            templates.LoadData();
            for (const TEncodingTemplate &t : templates.Templates())
                if (t.Title == templateTitle)
                    item->EncodingTemplates << t;
            // A title that is missing or present twice stops the test here, before a download
            // could run without the conversion it is meant to check.
            QCOMPARE(item->EncodingTemplates.size(), 1);
        }
        FCore->Rows.Append(item);

        // The fixture is shared by all data rows, so requests left from an earlier one would spoil
        // the counts checked for MP3.
        FDash->Server().ClearRequests();
        FDownloads->DownloadItem(0);
        // The process has to exist as soon as DownloadItem() returns; the rest of the download
        // happens while qWaitFor() runs the event loop.
        QVERIFY(item->DownloadProcess());
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 120000));

        QCOMPARE(FRow.States.last(), QStringLiteral("Done"));
        for (const QString &caption : captions) {
            bool seen = false;
            // Compared by prefix, because a caption may go on after the step counter.
            for (const QString &s : std::as_const(FRow.States))
                seen |= s.startsWith(caption);
            QVERIFY2(seen, qPrintable(caption + QStringLiteral(" not in ") + FRow.States.join(QLatin1Char('|'))));
        }
        // The whole list is compared, so a stray part file beside the result fails the test as
        // well.
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files), QStringList{fileName});
        QCOMPARE(Streams(FOut->filePath(fileName)), streams);
        QCOMPARE(QDir(FCore->TempFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
        if (fileName.endsWith(QLatin1String(".mp3"))) {
            // The video stream must not be requested at all, and the two audio files together
            // exactly once: 1 + 0 or 0 + 1 passes, while 2 would mean that both were fetched or
            // one was fetched twice.
            QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/137.mp4")), 0);
            QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/140.m4a"))
                         + FDash->Server().RequestCount(QStringLiteral("/251.webm")),
                     1);
        }
    }

    // A video added through the adder: the row keeps the engine's document.
    TVideoItem *AddFromSite() { return AddFromSite(FDash->ManifestUrl()); }
    // Selects format 137 and English subtitles when the row offers them; otherwise the adder's own
    // choice stands. Returns null on an error or when no row was added. The pointer belongs to
    // FCore->Rows and is valid only while the row is there.
    TVideoItem *AddFromSite(const QString &link)
    {
        TVideoAdder adder(*FCore);
        QString err;
        // The adder is a local object, so its task is waited for here, before the adder goes out
        // of scope.
        err = AwaitTask(adder.ExtractVideoInfo(link));
        if (!err.isEmpty() || FCore->Rows.IsEmpty())
            return nullptr;
        TVideoItem *item = FCore->Rows.Last().get();
        item->SetView(&FRow);
        const TVideoInfoPtr video = FCore->Rows.Last()->Video();
        for (int i = 0; i < video->InterfaceFormats.size(); ++i)
            if (video->InterfaceFormats.at(i)->Format()->FormatCode == QLatin1String("137"))
                FDownloads->UpdateSelectedFormat(int(FCore->Rows.Count()) - 1, i);
        for (int i = 0; i < video->Subtitles.size(); ++i)
            if (video->Subtitles.at(i).Code == QLatin1String("en"))
                FDownloads->UpdateSelectedSubtitle(int(FCore->Rows.Count()) - 1, i);
        return item;
    }

    // Counts the warnings in the current core's log that contain the given text. Each test has a
    // new core, so warnings of earlier tests are not counted.
    int Warnings(const QString &part) const
    {
        int n = 0;
        for (const TLogItem &l : FCore->Logs())
            n += l.LogType == ltWarning && l.Msg.contains(part) ? 1 : 0;
        return n;
    }

    void savedDocumentFeedsTheDownload_data()
    {
        // "manifestRequests" tells where the engine got its data: 0 means the saved document was
        // enough, 1 means the link was read again. An empty "warning" means that none is expected.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("manifestRequests");
        QTest::addColumn<QString>("warning");
        QTest::newRow("document as saved") << "saved" << 0 << "";
        // Traced: the first request for /137.mp4 is answered 403, the row logs the warning, the
        // manifest is read once more, and the next request for the stream gets the file.
        QTest::newRow("stream address expired") << "403" << 1 << "no longer answers (HTTP Error 403";
        QTest::newRow("document gone") << "gone" << 1 << "is gone";
    }

    void savedDocumentFeedsTheDownload()
    {
        QFETCH(QString, situation);
        QFETCH(int, manifestRequests);
        QFETCH(QString, warning);
        TVideoItem *item = AddFromSite();
        QVERIFY(item);
        QVERIFY(QFile::exists(item->InfoJsonPath()));
        if (situation == QLatin1String("gone"))
            QVERIFY(QFile::remove(item->InfoJsonPath()));
        if (situation == QLatin1String("403")) {
            // The saved address of the video stream is refused once, as an expired one is.
            const QString path = FDash->MediaFile(QStringLiteral("137"));
            // The handler is a copyable function whose captures are constant, so the counter is
            // held through a shared pointer; being atomic, it stays right whichever thread answers
            // the request.
            auto refused = std::make_shared<std::atomic<int>>(0);
            FDash->Server().SetHandler(QStringLiteral("/137.mp4"), [path, refused](const RecordedRequest &) {
                // fetch_add() returns the value before the addition: the first request sees 0 and
                // is refused, later ones see 1 or more and get the file.
                if (refused->fetch_add(1) == 0)
                    return HttpResponse{403, {}, "Forbidden"};
                HttpResponse r;
                r.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("video/mp4")));
                r.FilePath = path;
                return r;
            });
        }
        // Adding the video already read the manifest; without this the expected count of 0 could
        // not hold.
        FDash->Server().ClearRequests();
        FDownloads->DownloadItem(0);
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 120000));
        // The fixture outlives this test, so the plain route is put back. This comes before the
        // checks below because a failing check leaves the function at once.
        if (situation == QLatin1String("403"))
            FDash->ServeMediaFile(QStringLiteral("137.mp4"));

        QCOMPARE(FRow.States.last(), QStringLiteral("Done"));
        QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/video.mpd")), manifestRequests);
        // Together with the check below: one warning in all, and that same warning names the right
        // cause.
        QCOMPARE(Warnings(QStringLiteral("learning")), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QCOMPARE(Warnings(warning), 1);
        // Has to pass before first() is used below, which needs a list that is not empty.
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files).size(), 1);
        QCOMPARE(Streams(FOut->filePath(QDir(FOut->path()).entryList(QDir::Files).first())),
                 (QStringList{"audio:aac", "subtitle:mov_text", "video:h264"}));
        // One engine run fetched both streams and the subtitle; each step still showed.
        for (const char *caption : {"Downloading audio [1/3]", "Downloading video [2/3]", "Muxing [3/3]"}) {
            bool seen = false;
            for (const QString &s : std::as_const(FRow.States))
                seen |= s.startsWith(QLatin1String(caption));
            QVERIFY2(seen, caption);
        }
    }

    // The site answered when the video was added, but when its streams are fetched it is
    // gone (the connection is refused) or drops the connection: the row says so in plain
    // words and the log keeps the engine's own line.
    void siteGoneAtDownloadTime_data()
    {
        // True stops the server altogether; false keeps it listening but resets the connection for
        // each media file.
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("engineWords");
        QTest::newRow("connection refused")
            << true << "The site refused the connection: nothing answers at its address (connection refused)."
            << "Connection refused";
        QTest::newRow("connection reset") << false << "The connection dropped; try again."
                                          << "Connection reset by peer";
    }

    void siteGoneAtDownloadTime()
    {
        QFETCH(bool, gone);
        QFETCH(QString, plain);
        QFETCH(QString, engineWords);
        // A fixture of its own, because the server is stopped or its routes are broken, and the
        // shared one has to go on serving other tests.
        DashFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        TVideoItem *item = AddFromSite(site.ManifestUrl());
        QVERIFY(item);
        // The failure as it stands: not tried again by itself.
        FCore->SettingsManager->Settings().AutoRetries = 0;
        FCore->SettingsManager->Save();
        site.Server().ClearRequests();
        if (gone) {
            // Done only after the video was added, since adding needs the manifest from this same
            // server.
            site.Server().StopListening();
        } else {
            // The manifest's own route is left as it is; only the two streams and the subtitle
            // drop the connection.
            for (const char *file : {"/137.mp4", "/140.m4a", "/en.vtt"})
                site.Server().SetRoute(QString::fromLatin1(file), HttpResponse{.Reset = true});
        }
        FDownloads->DownloadItem(0);
        // A failed download ends in the finished state too; the caption below tells it from a good
        // one.
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 120000));

        QCOMPARE(FRow.States.last(), QStringLiteral("Download failed: ") + plain);
        bool logged = false;
        // The engine's own lines are recognised as information entries indented by two spaces,
        // which keeps the row's plain wording from passing for them.
        for (const TLogItem &l : FCore->Logs())
            logged |= l.LogType == ltInfo && l.Msg.startsWith(QLatin1String("  ")) && l.Msg.contains(engineWords);
        QVERIFY2(logged, qPrintable(engineWords));
        // Dropped connections reached the server; a refused one never did.
        QCOMPARE(site.Server().RequestCount() > 0, !gone);
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files), QStringList());
        // Only the row's saved document stays, for the next try.
        QCOMPARE(QDir(FCore->TempFolder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(item->InfoJsonPath()).fileName()});
    }

    // Sites other than the catalogue's often keep a subtitle only as SRT or TTML: the
    // engine fetches it in that form and gives it as WebVTT, and it lands in the file.
    void subtitleOnlyAsSrtOrTtml_data()
    {
        // "code" is the two-letter language the site offers, "format" the text of the entry as the
        // row lists it, and "subtitleCodec" ends in the three-letter form read from the file: de
        // becomes deu, fr becomes fra.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("subtitleCodec");
        QTest::newRow("srt into mp4") << "de" << "German" << "1080p MP4" << "subtitle:mov_text:deu";
        QTest::newRow("ttml into mp4") << "fr" << "French" << "1080p MP4" << "subtitle:mov_text:fra";
        QTest::newRow("srt into webm") << "de" << "German" << "1080p WebM" << "subtitle:webvtt:deu";
    }

    void subtitleOnlyAsSrtOrTtml()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QString, subtitleCodec);
        DashFixtureOptions options;
        // The list is emptied so that no language is offered as ready WebVTT and the engine has to
        // convert.
        options.SubtitleLangs = {};
        options.SrtSubtitleLangs = {QStringLiteral("de")};
        options.TtmlSubtitleLangs = {QStringLiteral("fr")};
        DashFixture site(options);
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));

        TVideoAdder adder(*FCore);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(site.ManifestUrl()));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(FCore->Rows.Count(), 1);
        TVideoItem *item = FCore->Rows.At(0).get();
        item->SetView(&FRow);
        const TVideoInfoPtr video = FCore->Rows.At(0)->Video();
        QStringList offered;
        int subtitle = -1;
        for (int i = 0; i < video->Subtitles.size(); ++i) {
            // Written as code and name, so the "no subtitles" entry, which has an empty code,
            // shows as ":No subtitles".
            offered << video->Subtitles.at(i).Code + QLatin1Char(':') + video->Subtitles.at(i).DisplayName;
            if (video->Subtitles.at(i).Code == code)
                subtitle = i;
        }
        QCOMPARE(offered, (QStringList{QStringLiteral(":No subtitles"), QStringLiteral("de:German"),
                                       QStringLiteral("fr:French")}));
        // Rules out both -1, language not found, and 0, the "no subtitles" entry.
        QVERIFY(subtitle > 0);
        QCOMPARE(video->Subtitles.at(subtitle).DisplayName, name);
        int chosen = -1;
        for (int i = 0; i < video->InterfaceFormats.size(); ++i)
            if (video->InterfaceFormats.at(i)->Text() == format)
                chosen = i;
        QVERIFY2(chosen >= 0, qPrintable(format));
        FDownloads->UpdateSelectedFormat(0, chosen);
        FDownloads->UpdateSelectedSubtitle(0, subtitle);

        FDownloads->DownloadItem(0);
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 120000));
        QCOMPARE(FRow.States.last(), QStringLiteral("Done"));
        const QStringList files = QDir(FOut->path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString result = FOut->filePath(files.first());
        QVERIFY2(ProbeMedia(result, true).Streams.contains(subtitleCodec),
                 qPrintable(ProbeMedia(result, true).Streams.join(QLatin1Char(','))));
        // The subtitle's own text, read back from the file.
        const QByteArray text = RunCaptured(QStringLiteral("ffmpeg"),
                                            {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                             QStringLiteral("-i"), result, QStringLiteral("-map"), QStringLiteral("0:s:0"),
                                             QStringLiteral("-f"), QStringLiteral("srt"), QStringLiteral("-")});
        // The language code is part of the expected cue, so a German request that got the French
        // text would fail even with a correct stream tag.
        QVERIFY2(text.contains("Line 1 (" + code.toUtf8() + ")"), text.constData());
        // Only the row's own document stays while the row does.
        QCOMPARE(QDir(FCore->TempFolder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(item->InfoJsonPath()).fileName()});
    }

    // Videos of one run that get the same name (feed entries named alike, a title twice)
    // each keep their file, whatever the Overwrite setting: replacing and skipping concern
    // files from before the run only.
    void namesakesOfOneRunAllLand_data()
    {
        // The values are 0 to replace, 1 to add an index and 2 to skip.
        QTest::addColumn<int>("overwrite");
        QTest::addColumn<bool>("oldFile");     // "Same.m4a" was there before the run
        QTest::addColumn<QStringList>("files"); // what the folder holds afterwards
        QTest::addColumn<int>("skipped");
        const QStringList three{"Same.m4a", "Same_1.m4a", "Same_2.m4a"};
        QTest::newRow("overwrite") << 0 << false << three << 0;
        QTest::newRow("add index") << 1 << false << three << 0;
        QTest::newRow("skip") << 2 << false << three << 0;
        // The first result replaces the old Same.m4a; the other two may not replace a file of
        // their own run, so they become Same_1 and Same_2.
        QTest::newRow("overwrite an old file") << 0 << true << three << 0;
        QTest::newRow("add index beside an old file")
            << 1 << true << QStringList{"Same.m4a", "Same_1.m4a", "Same_2.m4a", "Same_3.m4a"} << 0;
        // All three rows find a file from before the run under their name, so all three are
        // skipped and the old file stays alone.
        QTest::newRow("skip for an old file") << 2 << true << QStringList{"Same.m4a"} << 3;
    }
    void namesakesOfOneRunAllLand()
    {
        QFETCH(int, overwrite);
        QFETCH(bool, oldFile);
        QFETCH(QStringList, files);
        QFETCH(int, skipped);
        ForgetPublishedFiles();
        FCore->SettingsManager->Settings().Overwrite = overwrite;
        FCore->SettingsManager->Settings().ProcessCount = 2;
        FCore->SettingsManager->Save();
        // Recognisable content, which later tells the old file from a download that took its name.
        const QByteArray old("from before the run");
        if (oldFile) {
            QFile f(FOut->filePath(QStringLiteral("Same.m4a")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // Rows keep the plain address of their view. Holding each view by pointer keeps that
        // address fixed when the vector grows.
        std::vector<std::unique_ptr<TRowLog>> rows;
        for (int i = 0; i < 3; ++i) {
            auto format = std::make_shared<TFormat>();
            format->FormatCode = QStringLiteral("140");
            auto iformat = std::make_shared<TInterfaceFormat>();
            iformat->AvailableFormats()->append(format);
            auto video = std::make_shared<TVideoInfo>();
            video->Url = FDash->ManifestUrl();
            video->Title = QStringLiteral("Same");
            video->Duration = 2;
            video->InterfaceFormats << iformat;
            auto item = std::make_shared<TVideoItem>(video);
            rows.push_back(std::make_unique<TRowLog>());
            item->SetView(rows.back().get());
            FCore->Rows.Append(item);
        }
        FDash->Server().ClearRequests();
        AwaitTask(FDownloads->DownloadAll());
        // Waiting for DownloadAll() is not taken as the end of the batch; the counts and files are
        // read only once the core has left batch mode.
        QVERIFY(QTest::qWaitFor([&] { return !FCore->IsBatchDownloadMode; }, 180000));

        QDir out(FOut->path());
        // Sorted by name, so it does not matter which download ended first; hidden files are
        // listed too, so a hidden leftover would show.
        QCOMPARE(out.entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
        const TBatchModeLaunchManager &launcher = FDownloads->BatchModeLaunchManager();
        QCOMPARE(launcher.SkippedCount(), skipped);
        QCOMPARE(launcher.ErrorCount(), 0);
        QCOMPARE(launcher.SuccessCount(), 3 - skipped);
        // One expected caption serves all rows, because "skipped" is either 0 or 3 in the data.
        for (const auto &row : rows)
            QCOMPARE(row->States.last(), skipped ? QStringLiteral("Skipped") : QStringLiteral("Done"));
        // A skipped row downloads nothing first.
        if (skipped)
            QCOMPARE(FDash->Server().RequestCount(QStringLiteral("/140.m4a")), 0);
        // Every result is a whole download; the old file is kept unless replacing was asked.
        for (const QString &name : files) {
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const bool isOld = f.readAll() == old;
            // Old content is expected in Same.m4a alone, and only when the file was there and the
            // setting is 1 or 2. With setting 0 the same name must hold the new download.
            QCOMPARE(isOld, oldFile && overwrite != 0 && name == QLatin1String("Same.m4a"));
            if (!isOld)
                QCOMPARE(Streams(out.filePath(name)), QStringList{"audio:aac"});
        }
    }

    // Exports a row, starts over with a new core and imports the project, to show that a row
    // without a saved document still downloads from its link.
    void importedProjectDownloadsThroughItsLinks()
    {
        QVERIFY(AddFromSite());
        QTemporaryDir projectDir;
        const QString project = projectDir.filePath(QStringLiteral("saved.mrq"));
        {
            // The inner scope ends this controller, which refers to the current core, before that
            // core is replaced below.
            TProjectController projects(*FCore);
            QCOMPARE(AwaitTask(projects.ExportProject(project)), QString());
        }
        // A new start: the saved documents went with the old rows.
        const QString oldDocument = FCore->Rows.At(0)->InfoJsonPath();
        // The document's path was copied first, because the row that knows it is gone after this;
        // clearing the rows has to remove the file as well.
        FCore->Rows.Clear();
        QVERIFY(!QFile::exists(oldDocument));
        // Both are released before init() builds new ones, so the old and the new core never exist
        // side by side.
        FDownloads.reset();
        FCore.reset();
        init();
        TProjectController projects(*FCore);
        TVideoAdder adder(*FCore);
        // The callback refers to the local adder, so the import is awaited below while the adder
        // is still in scope.
        projects.AddImportedVideo = [&adder](const TEximData &record) { adder.AddImportedVideo(record); };
        QCOMPARE(AwaitTask(projects.ImportProject(project)), QString());
        QCOMPARE(FCore->Rows.Count(), 1);
        TVideoItem *item = FCore->Rows.At(0).get();
        // The reason the manifest has to be read later: the imported row has nothing saved to feed
        // the engine.
        QVERIFY(item->InfoJsonPath().isEmpty());
        item->SetView(&FRow);

        FDash->Server().ClearRequests();
        FDownloads->DownloadItem(0);
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 120000));
        QCOMPARE(FRow.States.last(), QStringLiteral("Done"));
        // At least once, as the number of reads does not matter here, only that the link was used.
        QVERIFY(FDash->Server().RequestCount(QStringLiteral("/video.mpd")) >= 1);
        // A row that never had a document must not warn about losing one, unlike the "document
        // gone" case above.
        QCOMPARE(Warnings(QStringLiteral("learning")), 0);
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files).size(), 1);
    }
};

MVD_TEST_MAIN(TestDownloadE2E)
#include "test_download_e2e.moc"
