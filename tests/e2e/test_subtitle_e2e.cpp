// Subtitles through the real engine and FFmpeg: the site (a DASH manifest on 127.0.0.1)
// serves a chosen WebVTT track, the chain downloads, converts and joins it, and FFmpeg
// reads the result back. Whatever the track holds, the video is never lost for it.
#include "HistoryReset.h"
#include "DashFixture.h"
#include "LocalMedia.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/settings/SettingsManager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

// Runs one real download per data row and checks what is left of the subtitle. The data function
// names an engine, a format code, a track body and the expected outcome; the test puts that body
// behind /en.vtt, builds the video row by hand instead of extracting it from the link, and starts
// it through the downloads controller. The row view records the status messages, whose last one is
// the outcome, and the output file is then probed and its cues read back. The web server is shared
// by all rows, while the core, controller, output folder and message log are renewed for each, so
// the set-up and clean-up around a row must stay paired.
class TRowLog : public IVideoRowView
{
public:
    QStringList States;
    void UpdateProgress(int, int) override {}
    void UpdateState(const QString &msg) override
    {
        // Repeats in a row collapse, so A, A, B is kept as A, B, but A, B, A keeps all three.
        if (States.isEmpty() || States.last() != msg)
            States << msg;
    }
    void UpdateStateImg(TStateImg) override {}
    void NormalState() override {}
    void DownloadingState() override {}
    void QueuedState() override {}
    void ShowChoices() override {}
};

// A file that cannot be opened and an empty one both give an empty array; the caller treats either
// as a missing fixture.
QByteArray FileBytes(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of every cue of the file's first subtitle stream, as FFmpeg reads it back
// (lines joined by "/").
QStringList CuesReadBack(const QString &Path)
{
    int code = -1;
    const QByteArray srt = RunCaptured(QStringLiteral("ffmpeg"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), Path,
                                        QStringLiteral("-map"), QStringLiteral("0:s:0"), QStringLiteral("-f"),
                                        QStringLiteral("srt"), QStringLiteral("-")},
                                       &code);
    // The failure comes back as a single pseudo cue, so a comparison with the expected cues fails
    // and shows FFmpeg's own message.
    if (code != 0)
        return {QStringLiteral("ffmpeg failed: ") + QString::fromUtf8(srt)};
    QStringList cues;
    // Line ends are made uniform first, because SubRip blocks are told apart by an empty line, and
    // "\r\n\r\n" holds no "\n\n".
    const QStringList blocks =
        QString::fromUtf8(srt).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (const QString &block : blocks) {
        QStringList lines = block.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A block of exactly two lines passes and yields an empty cue, which the test rejects
        // later. With "1", the timings, "yeah" and "what", the cue is "yeah/what".
        if (lines.size() < 2)
            continue;
        lines = lines.mid(2); // number and timings
        cues << lines.join(QLatin1Char('/'));
    }
    return cues;
}

} // namespace

class TestSubtitleE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashFixture> FDash;
    std::unique_ptr<QTemporaryDir> FOut;
    std::unique_ptr<TAppCore> FCore;
    std::unique_ptr<TDownloadsController> FDownloads;
    // Rows get a plain pointer to this member. It is assigned anew for each data row, never
    // reallocated, so its address holds while a core is alive.
    TRowLog FRow;

    // Empty when there is no shared fixtures folder; otherwise only a path, which the caller must
    // still check for existence.
    QString ReleaseEngine() const
    {
        return SharedFixturesDir().isEmpty() ? QString()
                                             : QDir(SharedFixturesDir() + QStringLiteral("/../engines"))
                                                   .absoluteFilePath(QStringLiteral("yt-dlp-2026.08.19"));
    }

private Q_SLOTS:
    // A skip here skips every data row. The fixture made here serves them all.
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
        // Every row downloads the same manifest address, so what an earlier row left in the
        // history goes before the new core starts.
        mvdtest::ForgetDownloadHistory();
        FOut = std::make_unique<QTemporaryDir>();
        FCore = std::make_unique<TAppCore>(AppDir());
        QString err;
        QVERIFY2(FCore->Initialize(err), qPrintable(err));
        FCore->SettingsManager->Settings().OutputFolderPath = FOut->path();
        FCore->SettingsManager->Settings().Overwrite = 1;
        FCore->SettingsManager->Save();
        FDownloads = std::make_unique<TDownloadsController>(*FCore);
        // Without a fresh log, the last message could be the previous row's outcome.
        FRow = TRowLog();
    }

    // Released in reverse order of creation: the controller was built on the core, and the core's
    // output folder is deleted with FOut. The server outlives the row, so en.vtt is handed back to
    // the fixture's own file.
    void cleanup()
    {
        FDownloads.reset();
        FCore.reset();
        FOut.reset();
        FDash->ServeMediaFile(QStringLiteral("en.vtt"));
    }

    void subtitleOutcomes_data()
    {
        QTest::addColumn<QString>("engine");  // "debian" or "release"
        QTest::addColumn<QString>("code");    // 137: MP4 (the subtitle becomes SubRip), 248: WebM
        QTest::addColumn<QString>("track");   // a shared fixture's name, or the track itself
        // Also picks the encoding of an inline track: a text containing "FFmpeg" has the track
        // sent as Latin-1, any other as UTF-8. Rewording that message in the row changes the bytes
        // served.
        QTest::addColumn<QString>("done");
        QTest::addColumn<QStringList>("streams");
        QTest::addColumn<QStringList>("cues");  // as FFmpeg reads them back; empty: not checked

        // Order matters in these lists, since they are compared element by element with the probed
        // streams.
        const QStringList mp4WithSub{"audio:aac", "subtitle:mov_text", "video:h264"};
        const QStringList mp4{"audio:aac", "video:h264"};
        const QStringList webmWithSub{"audio:opus", "subtitle:webvtt", "video:vp9"};
        const QStringList webm{"audio:opus", "video:vp9"};
        const QString autogen = QStringLiteral("vtt_webvtt-py_youtube_dl_autogen.vtt");
        const QString manual = QStringLiteral("vtt_vtt-test-file_youtube-dl_manual.vtt");
        const QStringList autogenCues{"yeah", "what", "this will happen is I'm telling"};

        for (const char *engine : {"debian", "release"})
            QTest::newRow(qPrintable(QStringLiteral("automatic captions into MP4, %1 engine").arg(QLatin1String(engine))))
                << engine << "137" << autogen << "Done" << mp4WithSub << autogenCues;
        // A single entry ending in " cues" is a count, not cue text.
        QTest::newRow("hand-made track into MP4") << "debian" << "137" << manual << "Done" << mp4WithSub
                                                  << QStringList{QStringLiteral("13 cues")};
        QTest::newRow("track without cues into MP4")
            << "debian" << "137" << "WEBVTT\nKind: captions\nLanguage: en\n\n" << "Done without subtitle: the subtitle has no cues"
            << mp4 << QStringList();
        QTest::newRow("error page into MP4") << "debian" << "137" << "<html><body>Not found</body></html>\n"
                                             << "Done without subtitle: the subtitle is not WebVTT" << mp4 << QStringList();
        QTest::newRow("automatic captions into WebM") << "debian" << "248" << autogen << "Done" << webmWithSub
                                                      << QStringList();
        QTest::newRow("track without cues into WebM, release engine")
            << "release" << "248" << "WEBVTT\n\nNOTE nothing was said\n" << "Done without subtitle: the subtitle has no cues"
            << webm << QStringList();
        // Latin-1 text: FFmpeg refuses to join it, and the video is joined again without it.
        QTest::newRow("track FFmpeg refuses into WebM")
            << "debian" << "248" << QStringLiteral("WEBVTT\n\n00:00.000 --> 00:01.000\nD\u00e9j\u00e0 vu\n")
            << "Done without subtitle: FFmpeg could not use it" << webm << QStringList();
    }

    void subtitleOutcomes()
    {
        QFETCH(QString, engine);
        QFETCH(QString, code);
        QFETCH(QString, track);
        QFETCH(QString, done);
        QFETCH(QStringList, streams);
        QFETCH(QStringList, cues);

        QByteArray body;
        // Inline tracks all end in a line break, so only fixture names match here.
        if (track.endsWith(QLatin1String(".vtt"))) {
            MVD_REQUIRE_SHARED_FIXTURES();
            body = FileBytes(SharedFixturesDir() + QLatin1Char('/') + track);
            if (body.isEmpty())
                QSKIP("subtitle fixture not present");
        } else {
            // Latin-1 on purpose where the row says FFmpeg refuses it.
            body = done.contains(QLatin1String("FFmpeg")) ? track.toLatin1() : track.toUtf8();
        }
        if (engine == QLatin1String("release")) {
            if (ReleaseEngine().isEmpty() || !QFile::exists(ReleaseEngine()))
                QSKIP("the current engine release is not present");
            // Must come before the download starts; "debian" rows keep the path the core set up
            // itself.
            FCore->YTDlpPath = ReleaseEngine();
        }
        // The body is captured by value because the handler stays installed after this function
        // returns, until cleanup.
        FDash->Server().SetHandler(QStringLiteral("/en.vtt"), [body](const RecordedRequest &) {
            HttpResponse r;
            // Sent for every body, the HTML page included, so that row can be told from a real
            // track only by its content.
            r.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/vtt")));
            r.Body = body;
            return r;
        });

        auto format = std::make_shared<TFormat>();
        format->FormatCode = code;
        auto iformat = std::make_shared<TInterfaceFormat>();
        iformat->AvailableFormats()->append(format);
        auto video = std::make_shared<TVideoInfo>();
        video->Url = FDash->ManifestUrl();
        video->Title = QStringLiteral("Talk");
        video->Duration = 2;
        video->InterfaceFormats << iformat;
        // The "no subtitles" entry takes index 0, which makes English index 1, the one selected
        // below.
        video->Subtitles << NoSubtitlesItem()
                         << TSubtitleItem{QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("vtt")};
        video->SelectedSubtitleIndex = 1;
        auto item = std::make_shared<TVideoItem>(video);
        item->SetView(&FRow);
        FCore->Rows.Append(item);

        // The core is new for each row, so the item just appended is row 0.
        FDownloads->DownloadItem(0);
        QVERIFY(item->DownloadProcess());
        // Waiting keeps the event loop turning, which the download needs to progress. Outcomes
        // without a subtitle must reach the finished state too.
        QVERIFY(QTest::qWaitFor([&] { return item->State() == tdsFinished; }, 120000));

        QCOMPARE(FRow.States.last(), done);
        // Shows that a missing subtitle comes from the track served, not from a track never asked
        // for.
        QVERIFY2(FDash->Server().RequestCount(QStringLiteral("/en.vtt")) >= 1, "the track was not fetched");
        const QString fileName = QStringLiteral("Talk") + (code == QLatin1String("248") ? QStringLiteral(".webm")
                                                                                         : QStringLiteral(".mp4"));
        // An exact list: a subtitle file or separate audio left beside the video fails the row.
        QCOMPARE(QDir(FOut->path()).entryList(QDir::Files), QStringList{fileName});
        const QString result = FOut->filePath(fileName);
        QCOMPARE(ProbeMedia(result).Streams, streams);
        // Hidden files count as well, so nothing may stay behind in the temporary folder, even
        // after a refused join.
        QCOMPARE(QDir(FCore->TempFolder).entryList(QDir::Files | QDir::Hidden), QStringList());

        if (cues.isEmpty())
            return;
        const QStringList read = CuesReadBack(result);
        // Finds tags such as <c>, named entities such as &amp; and a timing arrow that slipped
        // into the text.
        static const QRegularExpression markup(QStringLiteral("<[^>]*>|&[a-z]+;|-->"));
        for (const QString &cue : read)
            QVERIFY2(!markup.match(cue).hasMatch() && !cue.trimmed().isEmpty(), qPrintable(read.join(QLatin1Char('|'))));
        // For "13 cues", thirteen cues read back give the same string; otherwise texts and order
        // must match exactly.
        if (cues.size() == 1 && cues.first().endsWith(QLatin1String(" cues")))
            QCOMPARE(QString::number(read.size()) + QStringLiteral(" cues"), cues.first());
        else
            QCOMPARE(read, cues);
    }
};

MVD_TEST_MAIN(TestSubtitleE2E)
#include "test_subtitle_e2e.moc"
