// Stream kinds our DASH media never showed, with the real engine and FFmpeg on 127.0.0.1:
// a Smooth Streaming manifest (FFmpeg writes one), a live HLS stream whose media playlist
// grows while the test runs, and a stream-copy conversion to Matroska of a file whose AAC
// track starts before zero (its priming), which must not move the subtitle's cues.
#include "DashFixture.h"
#include "HistoryReset.h"
#include "LocalHttpServer.h"
#include "LocalMedia.h"
#include "TaskWait.h"
#include "TestEnv.h"
#include "core/adding/VideoAdder.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/project/EximWorker.h"
#include "core/rows/MediaSummary.h"
#include "core/settings/SettingsManager.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

// Row view that keeps only the state texts of a download. Tests compare the last one with "Done"
// and print the whole list when that fails; progress and button states are dropped.
class TRowLog : public IVideoRowView
{
public:
    QStringList States;
    void UpdateProgress(int, int) override {}
    void UpdateState(const QString &msg) override
    {
        // Only a repeat directly after itself is dropped: the texts A, A, B, A are kept as A, B,
        // A, so a state that comes back still shows in the history.
        if (States.isEmpty() || States.last() != msg)
            States << msg;
    }
    void UpdateStateImg(TStateImg) override {}
    void NormalState() override {}
    void DownloadingState() override {}
    void QueuedState() override {}
    void ShowChoices() override {}
};

// Runs ffmpeg inside folder, so args may name their output files relative to it. Returns false
// when the program does not start, takes over 60 seconds or exits with a code other than 0. err
// then holds its error output, which is empty if it never started.
bool Ffmpeg(const QStringList &args, const QString &folder, QString &err)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                                  QStringLiteral("error"), QStringLiteral("-y")}
                                          + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        err = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

// Arguments for a generated picture and tone, with %1 standing for the length in both inputs. At
// 25 frames a second, "-g 25" puts a key frame at least once a second, which lets the live test
// cut segments of one second. "-bf 0" turns B-frames off.
const QStringList kTestSource{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=size=320x240:rate=25:duration=%1"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("sine=frequency=440:duration=%1"), QStringLiteral("-c:v"),
                              QStringLiteral("libx264"), QStringLiteral("-bf"), QStringLiteral("0"), QStringLiteral("-g"),
                              QStringLiteral("25"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                              QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")};

// Fills the length into a copy of the template, which itself stays unchanged for the next caller.
// Strings without %1 come back from arg() as they were. Callers append the muxer options and the
// output name.
QStringList Source(int seconds)
{
    QStringList args = kTestSource;
    for (QString &a : args)
        a = a.arg(seconds);
    return args;
}

// The pts of every packet of the file's first subtitle stream, in seconds as ffprobe prints them.
QStringList SubtitleTimes(const QString &path)
{
    const QByteArray out = RunCaptured(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("s:0"), QStringLiteral("-show_entries"),
                                        QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), path});
    // Each time is rewritten with three decimals, so "1.5" and "1.500000" both become "1.500" and
    // the lists can be compared as text. ffprobe's output ends in a line break, hence the test for
    // blank lines.
    QStringList times;
    for (const QByteArray &line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            times << QString::number(line.trimmed().toDouble(), 'f', 3);
    return times;
}

// The length of the whole file by its container. Output that is not a number gives 0, which fails
// both checks made with it: 0 is 3 away from the expected 3 seconds, and below the 2 seconds a
// recording must have.
double Seconds(const QString &path)
{
    const QByteArray out = RunCaptured(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=duration"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), path});
    return out.trimmed().toDouble();
}

} // namespace

// The tests share one path: Add makes a row, Start chooses its format and begins the download,
// Finished waits for it, and then the files in FOut are examined. These helpers work on the last
// row, so a test must finish with one row before it adds another.
class TestStreamKindsE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FOut;
    // FDownloads is built on a reference to this object, so the core has to be created first and
    // released last.
    std::unique_ptr<TAppCore> FCore;
    std::unique_ptr<TDownloadsController> FDownloads;
    // Add hands the address of this member to the row, so it is cleared by assigning a new value
    // and must not move while rows exist.
    TRowLog FRow;

    // Returns null when the engine reports an error, with the reason in the log, so callers must
    // check the result. The view is attached only after success, because only then is the last row
    // the one just added.
    TVideoInfoPtr Add(const QString &link)
    {
        TVideoAdder adder(*FCore);
        const QString err = AwaitTask(adder.ExtractVideoInfo(link));
        if (!err.isEmpty()) {
            qWarning("adding %s: %s", qPrintable(link), qPrintable(err));
            return {};
        }
        FCore->Rows.Last()->SetView(&FRow);
        return FCore->Rows.Last()->Video();
    }

    // Chooses format (and subtitle, conversion) of the last row and starts its download.
    bool Start(const QString &format, const QString &subtitle = QString(), const QString &conversion = QString())
    {
        const TVideoItemPtr item = FCore->Rows.Last();
        const TVideoInfoPtr video = item->Video();
        const int row = FCore->Rows.Count() - 1;
        // Stays -1 if no entry has that text, which is the only choice that makes Start fail. A
        // subtitle or conversion that is not found leaves the row's selection as it was.
        int f = -1;
        for (int i = 0; i < video->InterfaceFormats.size(); ++i)
            if (video->InterfaceFormats.at(i)->Text() == format)
                f = i;
        if (f < 0)
            return false;
        FDownloads->UpdateSelectedFormat(row, f);
        for (int i = 0; i < video->Subtitles.size(); ++i)
            if (!subtitle.isEmpty() && video->Subtitles.at(i).Code == subtitle)
                FDownloads->UpdateSelectedSubtitle(row, i);
        for (int i = 0; i < item->EncodingTemplates.size(); ++i)
            if (!conversion.isEmpty() && item->EncodingTemplates.at(i).Title == conversion)
                FDownloads->UpdateSelectedEncoding(row, i);
        // Cleared before the download begins, so a "Done" found later belongs to this download and
        // not to an earlier one of the same row.
        FRow = TRowLog();
        FDownloads->DownloadItem(row);
        // True means only that a download process exists. The caller still has to wait with
        // Finished.
        return item->DownloadProcess() != nullptr;
    }

    // Keeps the event loop running while it waits, which a plain sleep would not do. False means
    // the time ran out. The tests check the last state text as well, since this looks only at the
    // item's state.
    bool Finished(int timeoutMs = 120000)
    {
        const TVideoItemPtr item = FCore->Rows.Last();
        return QTest::qWaitFor([&] { return item->State() == tdsFinished; }, timeoutMs);
    }

    // The folder is new for each test, so the names listed here come from the current test alone.
    QStringList OutputFiles() const { return QDir(FOut->path()).entryList(QDir::Files); }

private Q_SLOTS:
    // A skip here skips all tests of the class. ffprobe is needed because the results are judged
    // by what it reads from the files.
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
    }

    // Runs before each test and again before each data row, so no row, setting object or output
    // file is carried over. The settings are changed through a reference and saved before the
    // controller is created.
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

    // Released in the reverse order of creation: the controller refers to the core, and the core's
    // settings point at the output folder, which is deleted from disk when FOut goes.
    void cleanup()
    {
        FDownloads.reset();
        FCore.reset();
        FOut.reset();
    }

    // Real sites' manifests, as the engine keeps them for its own tests: each one is a
    // video with sensible choices, its streams kept apart and none dropped unnamed.
    void realManifestsAreAccepted_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("video");  // an entry the list must hold
        QTest::addColumn<int>("audio");      // audio entries at least ("Best audio ...", "Opus audio")
        QTest::newRow("DASH, float duration") << "float_duration.mpd" << "720p MP4" << 1;
        QTest::newRow("DASH, subtitles") << "subtitles.mpd" << "720p MP4" << 1;
        QTest::newRow("DASH, supplemental codecs") << "supplemental_codecs.mpd" << "360p MP4" << 1;
        QTest::newRow("DASH, unfragmented") << "unfragmented.mpd" << "360p MP4" << 1;
        // An audio count of 0 sets no lower limit, so this row checks only the video entry and the
        // rules for labels.
        QTest::newRow("DASH, urls only") << "urls_only.mpd" << "720p MP4" << 0;
        QTest::newRow("HLS, audio renditions") << "bipbop_16x9.m3u8" << "720p MP4" << 2;
        QTest::newRow("HLS, fragmented MP4, three English renditions") << "img_bipbop_adv_example_fmp4.m3u8" << "1080p MP4" << 3;
        QTest::newRow("Smooth Streaming, E-AC-3 beside AAC") << "ec-3_test.Manifest" << "360p MP4" << 2;
        QTest::newRow("Smooth Streaming, text track") << "sintel.Manifest" << "720p MP4" << 1;
        QTest::newRow("HDS") << "custom_base_url.f4m" << "720p FLV" << 0;
    }
    void realManifestsAreAccepted()
    {
        QFETCH(QString, file);
        QFETCH(QString, video);
        QFETCH(int, audio);
        QFile f(QDir(TestFixturesDir()).filePath(QStringLiteral("engine-manifests/") + file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Chosen by the file's ending. The two names ending in ".Manifest" match none of the three
        // tests and take the last type, Smooth Streaming.
        const QByteArray type = file.endsWith(QLatin1String(".mpd"))    ? "application/dash+xml"
                                : file.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl"
                                : file.endsWith(QLatin1String(".f4m"))  ? "application/f4m+xml"
                                                                        : "application/vnd.ms-sstr+xml";
        // Only the manifest gets a route. The test reads the list of formats and starts no
        // download, so no media has to be served.
        LocalHttpServer server;
        const QString path = QStringLiteral("/site/") + file;
        server.SetRoute(path, {200, {{"Content-Type", type}}, f.readAll()});
        const TVideoInfoPtr v = Add(server.Url(path));
        QVERIFY(v);
        QStringList texts;
        int audioEntries = 0;
        for (const TInterfaceFormatPtr &e : v->InterfaceFormats) {
            texts << e->Text();
            if (e->Text().startsWith(QLatin1String("Best audio")) || e->Text().startsWith(QLatin1String("Opus audio")))
                ++audioEntries;
        }
        const QString all = texts.join(QLatin1Char('|'));
        qInfo().noquote() << file << all;
        QVERIFY2(texts.contains(QStringLiteral("Best quality")) && texts.contains(video), qPrintable(all));
        QVERIFY2(audioEntries >= audio, qPrintable(all));
        // A set drops repeats, so equal sizes mean that no label occurs twice: six labels with one
        // repeated would give 5 against 6. Start finds a format by its label and could not tell
        // two equal ones apart.
        QCOMPARE(QSet<QString>(texts.cbegin(), texts.cend()).size(), texts.size());
        // Never a bare code or a word that is not a language in a label.
        for (const QString &t : texts)
            QVERIFY2(!t.contains(QLatin1String("und")) && !t.contains(QLatin1String(", ,")), qPrintable(all));
    }

    void smoothStreamingDownloads()
    {
        QTemporaryDir media;
        QString err;
        // The fragment length is given in microseconds, so 1000000 asks for at least one second
        // and the clip of three seconds is split into several fragments.
        if (!Ffmpeg(Source(3) + QStringList{QStringLiteral("-min_frag_duration"), QStringLiteral("1000000"),
                                            QStringLiteral("-f"), QStringLiteral("smoothstreaming"), QStringLiteral("clip.ism")},
                    media.path(), err))
            QSKIP(qPrintable(QStringLiteral("FFmpeg wrote no Smooth Streaming: ") + err));
        // FFmpeg names each fragment by its real start, which the encoder's delay moves off
        // zero; the manifest says so with the first chunk's "t", as servers write it.
        const QString manifestPath = media.filePath(QStringLiteral("clip.ism/Manifest"));
        QFile mf(manifestPath);
        QVERIFY(mf.open(QIODevice::ReadOnly));
        QString manifest = QString::fromUtf8(mf.readAll());
        mf.close();
        for (const QString &kind : {QStringLiteral("video"), QStringLiteral("audio")}) {
            // Smallest start among all fragments of this kind, in whatever order the folders are
            // read. It stays -1 if no file matches, and the check after the loop then stops the
            // test.
            qint64 first = -1;
            QDirIterator it(media.filePath(QStringLiteral("clip.ism")), {QStringLiteral("Fragments(") + kind + QStringLiteral("=*")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString name = QFileInfo(it.next()).fileName();
                // The start is the number between "=" and the closing bracket:
                // "Fragments(video=666666)" leaves "666666)" after the split and 666666 once the
                // last character is cut.
                const qint64 t = name.section(QLatin1Char('='), 1).chopped(1).toLongLong();
                if (first < 0 || t < first)
                    first = t;
            }
            QVERIFY(first >= 0);
            // Finds the first chunk after the stream's Type attribute, so the audio value cannot
            // land in the video stream. The position is searched anew for each kind because the
            // insertion before it has shifted the text. If the type is missing, the result is -1
            // and the test stops.
            const qsizetype at = manifest.indexOf(QStringLiteral("<c "), manifest.indexOf(QStringLiteral("Type=\"") + kind));
            QVERIFY(at > 0);
            // Goes right behind the three characters of "<c ", so <c n="0" becomes <c t="666666"
            // n="0" for a first start of 666666.
            manifest.insert(at + 3, QStringLiteral("t=\"%1\" ").arg(first));
        }
        LocalHttpServer server;
        server.SetRoute(QStringLiteral("/clip.ism/Manifest"),
                        {200, {{"Content-Type", "application/vnd.ms-sstr+xml"}}, manifest.toUtf8()});
        QDirIterator files(media.filePath(QStringLiteral("clip.ism")), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString rel = QDir(media.path()).relativeFilePath(path);
            // The manifest on disk lacks the inserted start times. Serving it here would put it on
            // the same path as the corrected text set above.
            if (rel.endsWith(QLatin1String("Manifest")))
                continue;
            server.ServeFile(QLatin1Char('/') + rel, path, "video/mp4");
            // Fragment paths contain round brackets, which a client may send as they are or
            // percent-encoded. Each file is therefore offered under both spellings.
            QString encoded = QLatin1Char('/') + rel;
            encoded.replace(QLatin1Char('('), QStringLiteral("%28")).replace(QLatin1Char(')'), QStringLiteral("%29"));
            server.ServeFile(encoded, path, "video/mp4");
        }

        const TVideoInfoPtr v = Add(server.Url(QStringLiteral("/clip.ism/Manifest")));
        QVERIFY(v);
        QStringList texts;
        for (const TInterfaceFormatPtr &f : v->InterfaceFormats)
            texts << f->Text();
        QVERIFY2(texts.contains(QStringLiteral("240p MP4")) && texts.contains(QStringLiteral("Best audio M4A")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(Start(QStringLiteral("240p MP4")));
        QVERIFY(Finished());
        QVERIFY2(FRow.States.last() == QLatin1String("Done"), qPrintable(FRow.States.join(QLatin1Char('|'))));
        QCOMPARE(OutputFiles().size(), 1);
        const QString result = FOut->filePath(OutputFiles().first());
        QCOMPARE(ProbeMedia(result).Streams, (QStringList{QStringLiteral("audio:aac"), QStringLiteral("video:h264")}));
        // Allows lengths between 2.5 and 3.5 seconds, since encoder delay and whole audio frames
        // keep the result from being exactly 3. A missing or doubled fragment of a second would
        // fall outside.
        QVERIFY2(qAbs(Seconds(result) - 3.0) < 0.5, qPrintable(QString::number(Seconds(result))));
    }

    void liveStreamRecordsFromNowAndStopsIntoAPlayableFile()
    {
        QTemporaryDir media;
        QString err;
        // Forty seconds give the stream more material than the test should record. A list size of
        // 0 keeps all segments in FFmpeg's playlist instead of only the latest.
        if (!Ffmpeg(Source(40) + QStringList{QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
                                             QStringLiteral("1"), QStringLiteral("-hls_list_size"), QStringLiteral("0"),
                                             QStringLiteral("-hls_segment_filename"), QStringLiteral("seg%03d.ts"),
                                             QStringLiteral("full.m3u8")},
                    media.path(), err))
            QSKIP(qPrintable(QStringLiteral("FFmpeg wrote no HLS: ") + err));
        // The numbers in the names are padded to three digits, so sorting by name gives playing
        // order. The handler below relies on that when it lists the first few.
        const QStringList segments = QDir(media.path()).entryList({QStringLiteral("seg*.ts")}, QDir::Files, QDir::Name);
        QVERIFY(segments.size() >= 30);
        // A stream on air: the playlist has no end and lists one more second every second.
        LocalHttpServer server;
        QElapsedTimer onAir;
        onAir.start();
        QMutex lock;
        server.SetHandler(QStringLiteral("/live/index.m3u8"), [&](const RecordedRequest &) {
            QMutexLocker hold(&lock);
            // Three segments are listed at the start and one more for each full second: after 4.5
            // seconds it is 3 + 4 = 7. The count stops at the number of segments there are, so the
            // index below stays in range.
            const qsizetype listed = std::min<qsizetype>(segments.size(), 3 + onAir.elapsed() / 1000);
            // No end tag is ever written, which is what marks the stream as live. The media
            // sequence stays 0 because segments are only added at the end and none leaves the
            // front.
            QByteArray body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
            for (qsizetype i = 0; i < listed; ++i)
                body += "#EXTINF:1.000000,\n" + segments.at(i).toUtf8() + '\n';
            return HttpResponse{200, {{"Content-Type", "application/vnd.apple.mpegurl"}}, body};
        });
        for (const QString &s : segments)
            server.ServeFile(QStringLiteral("/live/") + s, media.filePath(s), "video/mp2t");

        const TVideoInfoPtr v = Add(server.Url(QStringLiteral("/live/index.m3u8")));
        QVERIFY(v);
        if (!v->IsLive())
            QSKIP("this engine takes a playlist without an end for a finished video (newer engines see it is live)");
        QCOMPARE(LengthText(*v), QStringLiteral("Live"));
        QVERIFY2(TEximWorker::VideoInfoJson(*v).contains("\"IsLive\":true"), TEximWorker::VideoInfoJson(*v).constData());

        QVERIFY(Start(QStringLiteral("Best quality")));
        const TVideoItemPtr item = FCore->Rows.Last();
        // Recording: let a few seconds of the stream in, then Stop as the user does.
        const qsizetype before = server.RequestCount();
        QVERIFY(QTest::qWaitFor([&] { return server.RequestCount() >= before + 5; }, 30000));
        QTest::qWait(3000);
        // Makes sure that Stop meets a recording still under way. Had it ended by itself, the
        // checks below would say nothing about stopping.
        QCOMPARE(item->State(), tdsDownloading);
        // Stopping a live recording is expected to end in "Done" with one playable file, so the
        // wait that follows is for the finished state and not for an aborted one.
        FDownloads->StopItem(FCore->Rows.Count() - 1);
        QVERIFY(Finished(60000));
        QVERIFY2(FRow.States.last() == QLatin1String("Done"), qPrintable(FRow.States.join(QLatin1Char('|'))));
        QCOMPARE(OutputFiles().size(), 1);
        const QString result = FOut->filePath(OutputFiles().first());
        QCOMPARE(ProbeMedia(result).Streams, (QStringList{QStringLiteral("audio:aac"), QStringLiteral("video:h264")}));
        // From now, not from the first segment the playlist lists, and well short of the whole.
        const double seconds = Seconds(result);
        // The lower limit rules out an empty or cut-off result, the upper one a recording that
        // took in most of the forty seconds.
        QVERIFY2(seconds >= 2.0 && seconds < 30.0, qPrintable(QString::number(seconds)));
        // The whole file decodes.
        int exitCode = -1;
        // With "-xerror" ffmpeg gives up with a failure code at the first error, and the null
        // output decodes everything without writing a file. exitCode starts at -1 so that it
        // cannot pass for success unless it is set.
        RunCaptured(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                               QStringLiteral("-xerror"), QStringLiteral("-i"), result, QStringLiteral("-f"),
                                               QStringLiteral("null"), QStringLiteral("-")},
                    &exitCode);
        QCOMPARE(exitCode, 0);
    }

    void streamCopyToMatroskaKeepsCueTimes()
    {
        DashFixtureOptions options;
        options.SiteStyle = true;
        options.Seconds = 3;
        options.SubtitleLangs = {QStringLiteral("en")};
        DashFixture dash(options);
        if (!dash.IsReady())
            QSKIP(qPrintable(dash.ErrorMsg()));
        // The cues as the site has them.
        QFile vtt(QDir(dash.MediaDir()).filePath(QStringLiteral("en.vtt")));
        QVERIFY(vtt.open(QIODevice::ReadOnly));
        QStringList source;
        // MultilineOption lets ^ match at each line start; without it only the very beginning of
        // the file could match. The arrow in the pattern keeps out other lines, and only the start
        // time is captured.
        static const QRegularExpression cue(QStringLiteral("^(\\d+):(\\d+):(\\d+\\.\\d+) -->"),
                                            QRegularExpression::MultilineOption);
        auto it = cue.globalMatch(QString::fromUtf8(vtt.readAll()));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Hours, minutes and seconds become seconds with three decimals, the form
            // SubtitleTimes returns: "00:01:02.500" gives 0 + 60 + 2.5, written "62.500".
            source << QString::number(m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toDouble(), 'f', 3);
        }
        // Without this check, a pattern that matched nothing would leave an empty list, and a
        // result without subtitles would compare as equal.
        QCOMPARE(source.size(), 3);

        QVERIFY(Add(dash.ManifestUrl()));
        QVERIFY(Start(QStringLiteral("240p MP4"), QStringLiteral("en"), QStringLiteral("MKV (stream copy)")));
        QVERIFY(Finished());
        QVERIFY2(FRow.States.last() == QLatin1String("Done"), qPrintable(FRow.States.join(QLatin1Char('|'))));
        // Picks out the converted file, so a file of another type in the folder does not disturb
        // the count.
        const QStringList files = OutputFiles().filter(QStringLiteral(".mkv"));
        QCOMPARE(files.size(), 1);
        // Compares the texts one by one, so the number of cues, their order and each start to the
        // millisecond must agree. A shift of all cues by the audio's priming would show here.
        QCOMPARE(SubtitleTimes(FOut->filePath(files.first())), source);
    }
};

// The .moc file is included after this because the class with Q_OBJECT is defined in a .cpp file,
// and its generated code needs to see that definition.
MVD_TEST_MAIN(TestStreamKindsE2E)
#include "test_stream_kinds_e2e.moc"
