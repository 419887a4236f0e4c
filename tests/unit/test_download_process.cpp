/*
 * Runs whole download chains of TDownloadProcess against a fake engine and a fake FFmpeg and
 * checks what is left behind: callbacks, files, logs and child processes. init() builds a fresh
 * temporary tree, core and settings, Chain() turns a format code and a subtitle language into a
 * command line, and TRecorder gathers the callbacks while the test spins the event loop until the
 * process reports an end. The fakes are steered through MVD_FAKE_ environment variables, which
 * have to be set before the run they should affect. Changes to FSettings must come before Chain(),
 * which builds the command line from them.
 */
#include "HistoryReset.h"
#include "FakeEngines.h"
#include "SecretForms.h"
#include "TestCatalogue.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/download/CommandLineGenerator.h"
#include "core/download/DownloadProcess.h"
#include "core/log/FileLogger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Keeps each callback in its own list, in order of arrival, so that a test can compare the whole
// sequence and notice a repeated or extra report, not just the last one.
struct TRecorder
{
    QStringList States;
    QList<TProgressData> Progress;
    QStringList ProgressMsgs;
    QList<QPair<bool, QString>> Done;
    int Skipped = 0;
    QList<TVideoUIState> UI;

    // The lambdas capture this, so a bound recorder must stay at the same address while the
    // process can still call back. Bind before Start(): an empty chain reports its end inside that
    // very call.
    void Bind(TDownloadProcess &p)
    {
        p.DownloadState = [this](const QString &m) { States << m; };
        // Progress and ProgressMsgs grow together, so the same index in both belongs to one
        // report.
        p.DownloadProgress = [this](const TProgressData &pd, const QString &m) {
            Progress << pd;
            ProgressMsgs << m;
        };
        p.DownloadDone = [this](bool ok, const QString &m) { Done << qMakePair(ok, m); };
        p.DownloadSkipped = [this] { ++Skipped; };
        p.DownloadUpdateUIState = [this](TVideoUIState s) { UI << s; };
    }
    // A chain ends either with DownloadDone or with DownloadSkipped. Waiting for Done alone would
    // run into the timeout whenever an existing file makes the process skip.
    bool Ended() const { return !Done.isEmpty() || Skipped > 0; }
};

// Hidden and system files are listed too, so a leftover dot file also breaks an "is empty" check.
// Subfolders are left out, and a folder that does not exist gives an empty list as well. Sorting
// by name gives the comparisons a fixed order.
QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// QVERIFY in a helper returns from the helper only: if the file cannot be opened, the test is
// marked as failed but its body runs on. The data reaches the disk when f is closed at the end of
// the scope.
void WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as empty, so a comparison with expected content fails for a
// missing file without a separate check for existence.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDownloadProcess : public QObject
{
    Q_OBJECT

    mvdtest::FakeEngines FFake;
    // FCore works on folders inside FRoot, so it is declared after it: members are destroyed in
    // reverse order, and the core goes before its folders do.
    std::unique_ptr<QTemporaryDir> FRoot;
    std::unique_ptr<TAppCore> FCore;
    TSettings FSettings;

    QString Temp() const { return FRoot->filePath(QStringLiteral("temp")); }
    QString Out() const { return FRoot->filePath(QStringLiteral("out")); }
    QString Outputs() const { return FRoot->filePath(QStringLiteral("outputs")); }

    // Builds the chain for one fake video without running it. An empty sub asks for no subtitle,
    // and the default title is why the expected files are called "Title.mp4", "Title_1.mp4" and so
    // on. Returns null when the generator refuses the parameters; the generator's error text is
    // dropped here.
    std::unique_ptr<TCommandLine> Chain(const QString &code, const QString &sub,
                                        const TEncodingTemplate &tmpl = DoNotConvertTemplate(),
                                        const QString &title = QStringLiteral("Title"))
    {
        TCommandLineGenerator gen(FSettings, TEngineFacts(), Temp(), tmpl, mvdtest::YoutubeLikeCatalogue());
        auto cl = std::make_unique<TCommandLine>();
        QString error;
        const bool ok = gen.GenerateCommandLine(
            {QStringLiteral("https://127.0.0.1/watch?v=x"), code, sub, title}, *cl, error);
        return ok ? std::move(cl) : nullptr;
    }

    // Starts the chain and runs the event loop until an end is reported, for 20 seconds at most.
    // False means a timeout, not a failed download: a chain that fails also returns true, so
    // callers still have to look at Done and Skipped.
    bool Run(TDownloadProcess &p, TRecorder &rec, int overwrite = 0)
    {
        p.Start(overwrite);
        return QTest::qWaitFor([&] { return rec.Ended(); }, 20000);
    }

    // Looks for the text as a case-sensitive part of a message. The core is made anew in init(),
    // so messages from earlier tests cannot match.
    bool LogsContain(const QString &text) const
    {
        for (const TLogItem &item : FCore->Logs())
            if (item.Msg.contains(text))
                return true;
        return false;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so each row
    // starts with empty folders, no recorded calls and default settings.
    void init()
    {
        mvdtest::ForgetDownloadHistory();
        QVERIFY(FFake.IsReady());
        mvdtest::FakeEngines::ResetBehaviour();
        FFake.ClearCalls();
        FRoot = std::make_unique<QTemporaryDir>();
        QDir(FRoot->path()).mkpath(QStringLiteral("temp"));
        QDir(FRoot->path()).mkpath(QStringLiteral("out"));
        QDir(FRoot->path()).mkpath(QStringLiteral("outputs"));
        FCore = std::make_unique<TAppCore>(mvdtest::AppDir());
        FCore->TempFolder = Temp();
        // This path is given with its closing slash, while Outputs() has none; the tests add the
        // slash themselves when they read a log.
        FCore->BackendOutputFolder = Outputs() + QLatin1Char('/');
        FCore->YTDlpPath = FFake.EnginePath();
        FCore->FFMpegPath = FFake.FFmpegPath();
        // Some tests change the login, the proxy or the output folder. Starting from a default
        // object keeps those values out of the next test.
        FSettings = TSettings();
        FSettings.OutputFolderPath = Out();
    }

    // qputenv changes the environment of the whole test program and no test takes its variables
    // back, so the fakes are reset here, after failed tests too. The core is released before the
    // temporary folder it uses is removed.
    void cleanup()
    {
        mvdtest::FakeEngines::ResetBehaviour();
        FCore.reset();
        FRoot.reset();
    }

    // Each row gives the expected program runs and the first bytes of the result. The fakes write
    // readable text such as "format 137", so the final file shows which streams went in and in
    // which order.
    void chainRunsEveryStep_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QStringList>("calls");   // program and format/last argument per call
        QTest::addColumn<QString>("finalName");
        QTest::addColumn<QByteArray>("finalStart");
        // One engine run fetches audio and video ("140,137"), yet the joined file has the video
        // first. For MP4 the WebVTT track has become SRT with a BOM, CR LF and a comma before the
        // milliseconds. The literal is split after \xBF because a hex escape takes in every hex
        // digit that follows, so the "1" would otherwise become part of it.
        QTest::newRow("mp4 video only with subtitle")
            << "137" << "en" << false << QStringList{"engine 140,137", "ffmpeg"} << "Title.mp4"
            << QByteArray("format 137\nformat 140\n\xEF\xBB\xBF" "1\r\n00:00:00,000 --> 00:00:01,000\r\nHello\r\n\r\n");
        // In a WebM the subtitle stays WebVTT, so its header appears unchanged after the two
        // streams, with no BOM before it.
        QTest::newRow("webm video only with subtitle")
            << "248" << "en" << false << QStringList{"engine 251,248", "ffmpeg"} << "Title.webm"
            << QByteArray("format 248\nformat 251\nWEBVTT\nKind: captions\n");
        // One stream with nothing to join or convert needs no FFmpeg, so the chain is a single
        // call.
        QTest::newRow("single audio download") << "140" << "" << false << QStringList{"engine 140"} << "Title.m4a"
                                               << QByteArray("format 140\n");
        // The conversion keeps only the sound: the best audio stream is all that is fetched.
        QTest::newRow("video with audio, converted to audio")
            << "18" << "" << true << QStringList{"engine bestaudio/best", "ffmpeg"} << "Title.mp3"
            << QByteArray("format bestaudio/best\n");
    }

    // Follows a successful chain from the command line to the finished file, then compares
    // callbacks, program calls, folders, progress and logs with the row.
    void chainRunsEveryStep()
    {
        QFETCH(QString, code);
        QFETCH(QString, sub);
        QFETCH(bool, convert);
        QFETCH(QStringList, calls);
        QFETCH(QString, finalName);
        QFETCH(QByteArray, finalStart);

        const TEncodingTemplate mp3{1, 0, QStringLiteral("MP3"), QStringLiteral("-y -i %INPUT% -vn %OUTPUT%"),
                                    QStringLiteral(".mp3")};
        TDownloadProcess p(0);
        // ConnectProcess ties the process to the core; VideoDuration is assigned after it, so the
        // value given here is the one in force whatever that call sets up.
        TDownloadsController::ConnectProcess(*FCore, p);
        // The length of the video, as its row tells it.
        p.VideoDuration = [] { return qint64(42); };
        TRecorder rec;
        rec.Bind(p);
        auto chain = Chain(code, sub, convert ? mp3 : DoNotConvertTemplate());
        QVERIFY(chain);
        // The captions and the first command are copied out now, because SetCommandLine takes
        // ownership of the chain and the local pointer is empty after the move.
        QStringList captions;
        for (const TCommandLineItem &item : chain->CommandLineItems())
            captions << item.InfoStr;
        const QString firstCmd = chain->Item(0).Cmd();
        p.SetCommandLine(std::move(chain));
        QVERIFY(Run(p, rec));

        // Comparing the whole list also proves that the end was reported once and not repeated.
        QCOMPARE(rec.Done, (QList<QPair<bool, QString>>{{true, QStringLiteral("Done")}}));
        QCOMPARE(rec.Skipped, 0);
        QCOMPARE(rec.UI, (QList<TVideoUIState>{usDownloading, usNormal}));
        // The chain shows one caption per step and then the copy message. The << appends to
        // captions itself; after this line only its first entry is read.
        QCOMPARE(rec.States, captions << QStringLiteral("Copying temp file, please wait..."));
        QCOMPARE(p.State(), tdsFinished);
        QVERIFY(p.CommandLine().IsDone());

        QStringList seen;
        // Each recorded call is the program name followed by its arguments. For the engine the
        // value after -f is taken; if -f were missing, indexOf would give -1 and the sum 0, so the
        // entry would read "engine engine" and the comparison would fail instead of reading
        // outside the list.
        for (const QStringList &c : FFake.Calls()) {
            if (c.first() == QLatin1String("engine")) {
                seen << QStringLiteral("engine ") + c.at(c.indexOf(QStringLiteral("-f")) + 1);
                // The link is the last argument and "--" stands right before it, so a link that
                // starts with a dash cannot be taken for an option.
                QCOMPARE(c.at(c.size() - 2), QStringLiteral("--"));
            } else {
                seen << c.first();
            }
        }
        QCOMPARE(seen, calls);

        // The result is in the output folder; nothing is left in the temporary folder.
        QCOMPARE(FilesIn(Out()), QStringList{finalName});
        // Only the beginning is compared, as the rest of the file is not part of the row. On
        // failure the real content is printed.
        QVERIFY2(ReadFile(Out() + QLatin1Char('/') + finalName).startsWith(finalStart),
                 ReadFile(Out() + QLatin1Char('/') + finalName).constData());
        QCOMPARE(FilesIn(Temp()), QStringList());

        // Engine progress on the 1000 scale; FFmpeg progress in seconds of the video's duration.
        QVERIFY(!rec.Progress.isEmpty());
        QCOMPARE(rec.Progress.first().Total, 1000);
        QVERIFY(rec.ProgressMsgs.first().startsWith(captions.first() + QLatin1Char(' ')));
        // The number of reports is not fixed, so the loop only notes whether each wanted value
        // came up at least once: 1000 of 1000 from the engine, and second 2 of the 42 given above
        // from FFmpeg.
        bool sawFull = false;
        bool sawFFmpeg = false;
        for (const TProgressData &pd : rec.Progress) {
            sawFull |= pd.Progress == 1000 && pd.Total == 1000;
            sawFFmpeg |= pd.Total == 42 && pd.Progress == 2;
        }
        QVERIFY(sawFull);
        // An equality, not a plain check: the audio row runs no FFmpeg, so a report on the 42
        // second scale would be wrong there.
        QCOMPARE(sawFFmpeg, calls.contains(QStringLiteral("ffmpeg")));

        // One output log per program and second: UTF-8 with BOM, CR LF, the command first.
        const QStringList logs = FilesIn(Outputs());
        QVERIFY(!logs.isEmpty());
        QString engineLog;
        // Any file name outside the two known prefixes fails the test. engineLog ends up as the
        // last engine log in name order.
        for (const QString &name : logs) {
            QVERIFY2(name.startsWith(QLatin1String("youtubedl_")) || name.startsWith(QLatin1String("ffmpeg_")),
                     qPrintable(name));
            if (name.startsWith(QLatin1String("youtubedl_")))
                engineLog = name;
        }
        const QByteArray log = ReadFile(Outputs() + QLatin1Char('/') + engineLog);
        QVERIFY(log.startsWith("\xEF\xBB\xBF"));
        QVERIFY(log.contains("\r\n[debug] Command-line config:"));
        // Every "\r\n" contains one "\n", so equal counts mean that no line ends with a bare line
        // feed.
        QCOMPARE(log.count("\n"), log.count("\r\n"));
        QVERIFY(log.endsWith("\r\n"));
        // Only the "140" row has a single call, so only there is the head of the log compared with
        // the command of the first item. mid(3) steps over the three bytes of the BOM.
        if (calls.size() == 1)
            QVERIFY(log.mid(3).startsWith(firstCmd.toUtf8() + "\r\n"));
    }

    // The overwrite value is handed to Start(): 0 replaces, 1 adds an index, 2 skips. With
    // "Title.mp4" and "Title_1.mp4" present, index 1 is taken and the result becomes
    // "Title_2.mp4"; with only "Title_1.mp4" present the plain name is free and is used as it is.
    void overwriteRules_data()
    {
        QTest::addColumn<int>("overwrite");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("overwrite replaces") << 0 << QStringList{"Title.mp4"} << "Title.mp4" << false;
        QTest::newRow("add index") << 1 << QStringList{"Title.mp4", "Title_1.mp4"} << "Title_2.mp4" << false;
        QTest::newRow("add index, name free") << 1 << QStringList{"Title_1.mp4"} << "Title.mp4" << false;
        QTest::newRow("skip") << 2 << QStringList{"Title.mp4"} << "" << true;
        QTest::newRow("skip, nothing there") << 2 << QStringList{} << "Title.mp4" << false;
    }

    // Existing files are filled with "old " and their own name, so the test can tell a kept file
    // from a replaced one and from one that was swapped with another.
    void overwriteRules()
    {
        QFETCH(int, overwrite);
        QFETCH(QStringList, existing);
        QFETCH(QString, expectedName);
        QFETCH(bool, skipped);
        for (const QString &name : existing)
            WriteFile(Out() + QLatin1Char('/') + name, "old " + name.toUtf8());

        TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        // Format 18 without a subtitle or conversion is one engine run, so the expected content is
        // just "format 18".
        p.SetCommandLine(Chain(QStringLiteral("18"), QString()));
        QVERIFY(Run(p, rec, overwrite));

        // The skip is decided before the first step: the copy message is the only state shown, the
        // row never takes the downloading look, and it goes straight to the normal one.
        if (skipped) {
            QCOMPARE(rec.Skipped, 1);
            QVERIFY(rec.Done.isEmpty());
            QCOMPARE(p.State(), tdsSkipped);
            QCOMPARE(rec.States, QStringList{QStringLiteral("Copying temp file, please wait...")});
            QCOMPARE(rec.UI, QList<TVideoUIState>{usNormal});
            QVERIFY(FFake.Calls().isEmpty()); // no child ran
        } else {
            QCOMPARE(rec.Done, (QList<QPair<bool, QString>>{{true, QStringLiteral("Done")}}));
            QCOMPARE(p.CommandLine().FinalOutputFilePath(), Out() + QLatin1Char('/') + expectedName);
            QCOMPARE(ReadFile(Out() + QLatin1Char('/') + expectedName), QByteArray("format 18\n"));
        }
        // Files that were there and not to be replaced are untouched.
        for (const QString &name : existing) {
            // The one file that may change is the expected name under rule 0. In the skip row
            // expectedName is empty and matches no file, so the existing "Title.mp4" is checked
            // too.
            if (name != expectedName || overwrite != 0)
                QCOMPARE(ReadFile(Out() + QLatin1Char('/') + name), "old " + name.toUtf8());
        }
        QCOMPARE(FilesIn(Temp()), QStringList());
    }

    // Stops the chain while a child is really running, then checks that the child, its partial
    // files and the remaining steps are all gone.
    void stopInTheMiddleOfAStep()
    {
        // The engine hangs at 137, the second stream of the run, so the stop arrives when the
        // audio is past and the video has begun.
        qputenv("MVD_FAKE_HANG_FORMAT", "137");
        TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        p.SetCommandLine(Chain(QStringLiteral("137"), QStringLiteral("en")));
        p.Start(0);
        // The video step has begun writing its partial file.
        QVERIFY(QTest::qWaitFor([&] { return rec.States.size() == 2 && rec.ProgressMsgs.size() >= 2; }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return FilesIn(Temp()).size() >= 2; }, 20000));
        // The process id is read while the child is alive, since it is needed after the stop.
        // Without the check that it is alive now, the later "is gone" check could pass for a child
        // that had ended by itself.
        const qint64 pid = FFake.LastPid();
        QVERIFY(mvdtest::ProcessAlive(pid));
        p.Stop();
        QVERIFY(QTest::qWaitFor([&] { return rec.Ended(); }, 20000));

        QCOMPARE(rec.Done, (QList<QPair<bool, QString>>{{false, QStringLiteral("Stopped by user")}}));
        QCOMPARE(rec.UI, QList<TVideoUIState>{usDownloading}); // the chain is abandoned, no end look
        QCOMPARE(p.State(), tdsFinished);
        QCOMPARE(FilesIn(Out()), QStringList());
        QCOMPARE(FilesIn(Temp()), QStringList());
        // The whole process group is checked, not just the engine, so helpers it started must end
        // too. The end may be reported a little before the system has cleared them away, hence the
        // wait.
        QVERIFY(QTest::qWaitFor([&] { return !mvdtest::ProcessGroupAlive(pid); }, 10000));
        QCOMPARE(FFake.Calls().size(), 1); // one engine run for both streams, no FFmpeg after a stop
        QVERIFY(!FilesIn(Outputs()).isEmpty()); // the stopped child's output is still logged
    }

    void savedDocumentOrLink_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("document present") << true;
        QTest::newRow("document gone") << false;
    }

    // With a saved document the engine is told to load it; when the document no longer exists the
    // chain falls back to the link, logs one warning and still succeeds.
    void savedDocumentOrLink()
    {
        QFETCH(bool, present);
        const QString doc = FRoot->filePath(QStringLiteral("video.info.json"));
        if (present)
            WriteFile(doc, "{}");
        // The generator is used directly because Chain() has no parameter for the document's path.
        // The path is set in both rows, and the command line is generated even when nothing exists
        // there.
        TCommandLineGenerator gen(FSettings, TEngineFacts(), Temp(), DoNotConvertTemplate(),
                                  mvdtest::YoutubeLikeCatalogue());
        auto cl = std::make_unique<TCommandLine>();
        QString error;
        TCommandLineParameters params{QStringLiteral("https://127.0.0.1/watch?v=x"), QStringLiteral("137"),
                                      QStringLiteral("en"), QStringLiteral("Title")};
        params.InfoJsonPath = doc;
        QVERIFY(gen.GenerateCommandLine(params, *cl, error));
        TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        p.SetCommandLine(std::move(cl));
        QVERIFY(Run(p, rec));
        QCOMPARE(rec.Done, (QList<QPair<bool, QString>>{{true, QStringLiteral("Done")}}));
        // Every step still showed its caption although one run fetched both streams.
        QCOMPARE(rec.States, (QStringList{"Downloading audio [1/3]", "Downloading video [2/3]", "Muxing [3/3]",
                                          "Copying temp file, please wait..."}));
        const QStringList engine = FFake.Calls().first();
        // In the first case the last two arguments are the option and the document, so no link is
        // passed at the end; in the other they are "--" and the link.
        if (present)
            QCOMPARE(engine.mid(engine.size() - 2), (QStringList{QStringLiteral("--load-info-json"), doc}));
        else
            QCOMPARE(engine.mid(engine.size() - 2), (QStringList{QStringLiteral("--"), params.Url}));
        int warnings = 0;
        for (const TLogItem &item : FCore->Logs())
            warnings += item.LogType == ltWarning ? 1 : 0;
        // The count covers all warnings in the core's log, so a present document must cause none
        // at all, and a missing one exactly one.
        QCOMPARE(warnings, present ? 0 : 1);
        QCOMPARE(LogsContain(QStringLiteral("is gone")), !present);
    }

    // A 403, 404 or 410 counts as a stale address, even in a line that only announces a retry. A
    // 500 does not, and neither does a missing format: there the address itself was not turned
    // down.
    void staleAddressErrors_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("stale");
        QTest::newRow("403") << "ERROR: unable to download video data: HTTP Error 403: Forbidden" << true;
        QTest::newRow("410") << "ERROR: unable to download video data: HTTP Error 410: Gone" << true;
        QTest::newRow("fragment") << "[download] Got error: HTTP Error 404: Not Found. Retrying fragment 1" << true;
        QTest::newRow("server error") << "ERROR: unable to download video data: HTTP Error 500: Oops" << false;
        QTest::newRow("format") << "ERROR: requested format not available" << false;
    }

    // The check is a static function over output lines, so no process is needed. The telling line
    // is placed between an unrelated line and an empty one to show that its position does not
    // matter. The reason starts at the HTTP error: "[download] Got error: " is cut off in the
    // fragment row.
    void staleAddressErrors()
    {
        QFETCH(QString, line);
        QFETCH(bool, stale);
        QString reason;
        QCOMPARE(TDownloadProcess::IsStaleAddressError({QStringLiteral("[info] x"), line, QString()}, &reason), stale);
        if (stale)
            QVERIFY(reason.startsWith(QLatin1String("HTTP Error 4")));
    }

    // The calls column shows where the chain broke off. Both stream failures stop after the one
    // shared engine run; the failed join makes three calls: the engine, FFmpeg with the subtitle,
    // and FFmpeg without it.
    void chainEndsAtTheFirstFailure_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("missingEngine");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("logged");
        QTest::newRow("first step fails") << QByteArray("MVD_FAKE_FAIL_FORMAT") << QByteArray("140") << false << 1
                                          << QString();
        // Audio and video come from one engine run.
        QTest::newRow("second step fails") << QByteArray("MVD_FAKE_FAIL_FORMAT") << QByteArray("137") << false << 1
                                           << QString();
        // A join that fails is tried once more without the subtitle before the chain fails.
        QTest::newRow("mux fails") << QByteArray("MVD_FAKE_FFMPEG_FAIL") << QByteArray("1") << false << 3 << QString();
        QTest::newRow("engine cannot be started") << QByteArray() << QByteArray() << true << 0
                                                  << QStringLiteral("Unable to start");
    }

    // Whatever step breaks, the outcome must look the same: one generic failure, the row back to
    // its normal look, and no file in either folder, including streams that had already been
    // fetched.
    void chainEndsAtTheFirstFailure()
    {
        QFETCH(QByteArray, env);
        QFETCH(QByteArray, value);
        QFETCH(bool, missingEngine);
        QFETCH(int, calls);
        QFETCH(QString, logged);
        // The missing engine row has no variable to set; it points the core to a path where no
        // program exists.
        if (!env.isEmpty())
            qputenv(env.constData(), value);
        if (missingEngine)
            FCore->YTDlpPath = FRoot->filePath(QStringLiteral("no-such-engine"));

        TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        p.SetCommandLine(Chain(QStringLiteral("137"), QStringLiteral("en")));
        p.Start(0);
        QVERIFY(QTest::qWaitFor([&] { return rec.Ended(); }, 20000));
        // Give a wrongly continued chain the chance to show itself.
        QTest::qWait(300);

        QCOMPARE(rec.Done, (QList<QPair<bool, QString>>{{false, QStringLiteral("Download failed")}}));
        // Unlike a stop by the user, a failure gives the row its normal look back.
        QCOMPARE(rec.UI, (QList<TVideoUIState>{usDownloading, usNormal}));
        QCOMPARE(p.State(), tdsFinished);
        QCOMPARE(FFake.Calls().size(), calls);
        QCOMPARE(FilesIn(Out()), QStringList());
        QCOMPARE(FilesIn(Temp()), QStringList());
        if (!logged.isEmpty())
            QVERIFY2(LogsContain(logged), qPrintable(logged));
    }

    // What the engine or FFmpeg wrote when it failed, through the real pipe and runner:
    // the failure names the cause, never only "Download failed".
    void failureNamesTheCause_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("plain");
        // The picked line is the final "Giving up", not the retry before it or the traceback after
        // it. "ERROR: " is followed by a carriage return, and the text after that return is what
        // counts, so raw begins with "[download]".
        QTest::newRow("engine: stream address refused")
            << QByteArray("MVD_FAKE_FAIL_FORMAT") << QByteArray("140")
            << QByteArray("[info] clip: Downloading 1 format(s): 140+137\n"
                          "[download] Got error: HTTPConnection(host='127.0.0.1', port=18847): Failed to establish a "
                          "new connection: [Errno 111] Connection refused. Retrying (10/10)...\n"
                          "ERROR: \r[download] Got error: HTTPConnection(host='127.0.0.1', port=18847): Failed to "
                          "establish a new connection: [Errno 111] Connection refused. Giving up after 10 retries\n"
                          "  File \"/usr/lib/python3/dist-packages/yt_dlp/YoutubeDL.py\", line 944, in trouble\n"
                          "    tb_data = traceback.format_list(traceback.extract_stack())\n")
            << "[download] Got error: HTTPConnection(host='127.0.0.1', port=18847): Failed to establish a new "
               "connection: [Errno 111] Connection refused. Giving up after 10 retries"
            << "The site refused the connection: nothing answers at its address (connection refused).";
        // With no ready sentence for a cause, plain is the raw line without its "[download] Got
        // error: " prefix, in the engine's own words.
        QTest::newRow("engine: something else")
            << QByteArray("MVD_FAKE_FAIL_FORMAT") << QByteArray("140")
            << QByteArray("ERROR: \r[download] Got error: 5000 bytes read, 27538 more expected. Giving up after 10 "
                          "retries\n")
            << "[download] Got error: 5000 bytes read, 27538 more expected. Giving up after 10 retries"
            << "5000 bytes read, 27538 more expected. Giving up after 10 retries";
        // FFmpeg ends its progress with a carriage return, so the error shares a line with it and
        // has to be split off. The codec notes and the general "Conversion failed!" that follow
        // must not win over it.
        QTest::newRow("FFmpeg: error over its progress")
            << QByteArray("MVD_FAKE_FFMPEG_FAIL") << QByteArray("1")
            << QByteArray("frame=  243 fps=0.0 q=15.0 size=     256kB time=00:00:10.00 bitrate= 209.6kbits/s dup=1 "
                          "drop=0 speed=18.4x    \rhttp://127.0.0.1:18982/long.ts: Connection reset by peer\n"
                          "[aac @ 0x55bfdc116600] Qavg: 141.673\n"
                          "[aac @ 0x55bfdc116600] 2 frames left in the queue on closing\nConversion failed!\n")
            << "http://127.0.0.1:18982/long.ts: Connection reset by peer" << "The connection dropped; try again.";
        // The first line is the cause and the second merely advice, so taking the last line of the
        // output would name the wrong one.
        QTest::newRow("FFmpeg: something else")
            << QByteArray("MVD_FAKE_FFMPEG_FAIL") << QByteArray("1")
            << QByteArray("Stream map '0:s:0' matches no streams.\nTo ignore this, add a trailing '?' to the map.\n")
            << "Stream map '0:s:0' matches no streams." << "Stream map '0:s:0' matches no streams.";
    }

    // The output goes to a file whose path is passed in the environment, so carriage returns and
    // line feeds reach the fake unaltered. It must be written before the process starts.
    void failureNamesTheCause()
    {
        QFETCH(QByteArray, env);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, output);
        QFETCH(QString, raw);
        QFETCH(QString, plain);
        const QString file = FRoot->filePath(QStringLiteral("failure.txt"));
        WriteFile(file, output);
        qputenv("MVD_FAKE_FAIL_OUTPUT", file.toUtf8());
        qputenv(env.constData(), value);

        TDownloadProcess p(0, 0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        p.SetCommandLine(Chain(QStringLiteral("137"), QString()));
        p.Start(0);
        QVERIFY(QTest::qWaitFor([&] { return rec.Ended(); }, 20000));

        // The callback still carries the generic text; the cause is kept apart from it, in
        // Failure().
        QCOMPARE(rec.Done, (QList<QPair<bool, QString>>{{false, QStringLiteral("Download failed")}}));
        QCOMPARE(p.Failure().RawLine(), raw);
        QCOMPARE(p.Failure().Plain(), plain);
    }

    // Two calls mean the bad subtitle was noticed before the join: engine, then FFmpeg without it.
    // Three mean FFmpeg turned it down and ran again. Even format 18, which needs no joining of
    // audio and video, goes through FFmpeg when a subtitle was asked for.
    void subtitleThatCannotBeUsedIsLeftOut_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("finalName");
        QTest::addColumn<QString>("why");
        // Audio and video come from one engine run, then FFmpeg joins them.
        QTest::newRow("no subtitle written, video joined with audio")
            << "137" << QByteArray("MVD_FAKE_NO_SUBTITLE") << QByteArray("1") << 2 << "Title.mp4"
            << "no subtitle was downloaded";
        QTest::newRow("no subtitle written, video with audio")
            << "18" << QByteArray("MVD_FAKE_NO_SUBTITLE") << QByteArray("1") << 2 << "Title.mp4"
            << "no subtitle was downloaded";
        QTest::newRow("track without cues") << "18" << QByteArray("MVD_FAKE_SUBTITLE_TEXT")
                                            << QByteArray("WEBVTT\n\nNOTE nothing to say\n") << 2 << "Title.mp4"
                                            << "the subtitle has no cues";
        QTest::newRow("error page instead of a track")
            << "137" << QByteArray("MVD_FAKE_SUBTITLE_TEXT") << QByteArray("<html>404</html>") << 2 << "Title.mp4"
            << "the subtitle is not WebVTT";
        QTest::newRow("webm track without cues") << "248" << QByteArray("MVD_FAKE_SUBTITLE_TEXT")
                                                 << QByteArray("WEBVTT\n") << 2 << "Title.webm"
                                                 << "the subtitle has no cues";
        // FFmpeg refuses the subtitle: the join runs again without it.
        QTest::newRow("mux refuses the subtitle") << "137" << QByteArray("MVD_FAKE_FFMPEG_FAIL")
                                                  << QByteArray("subtitle") << 3 << "Title.mp4"
                                                  << "FFmpeg could not use it";
        QTest::newRow("webm mux refuses the subtitle") << "248" << QByteArray("MVD_FAKE_FFMPEG_FAIL")
                                                       << QByteArray("subtitle") << 3 << "Title.webm"
                                                       << "FFmpeg could not use it";
        QTest::newRow("single-file mux refuses the subtitle") << "18" << QByteArray("MVD_FAKE_FFMPEG_FAIL")
                                                              << QByteArray("subtitle") << 3 << "Title.mp4"
                                                              << "FFmpeg could not use it";
    }

    // The download must count as a success, with the reason added to the final message.
    void subtitleThatCannotBeUsedIsLeftOut()
    {
        // The user still gets the video, without the subtitle, and the row says why.
        QFETCH(QString, code);
        QFETCH(QByteArray, env);
        QFETCH(QByteArray, value);
        QFETCH(int, calls);
        QFETCH(QString, finalName);
        QFETCH(QString, why);
        qputenv(env.constData(), value);
        TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        p.SetCommandLine(Chain(code, QStringLiteral("en")));
        QVERIFY(Run(p, rec));
        QCOMPARE(rec.Done, (QList<QPair<bool, QString>>{{true, QStringLiteral("Done without subtitle: ") + why}}));
        QCOMPARE(FFake.Calls().size(), calls);
        // The last call is the one that made the result, so in the three-call rows this looks at
        // the second join and not at the refused one.
        const QStringList mux = FFake.Calls().last();
        QCOMPARE(mux.first(), QStringLiteral("ffmpeg"));
        // Nothing of the subtitle may remain in that command: no input file, no subtitle codec and
        // no language tag. A leftover option could make FFmpeg fail although the file is gone.
        for (const QString &a : mux)
            QVERIFY2(!a.endsWith(QLatin1String(".srt")) && !a.endsWith(QLatin1String(".vtt")) && a != QLatin1String("-c:s")
                         && !a.startsWith(QLatin1String("language=")),
                     qPrintable(mux.join(QLatin1Char(' '))));
        QCOMPARE(FilesIn(Out()), QStringList{finalName});
        QCOMPARE(FilesIn(Temp()), QStringList());
        // The number of calls tells the two ways apart: after a refusal by FFmpeg the log mentions
        // the join, otherwise the log and a state message speak of the failed conversion.
        if (calls == 3) {
            QVERIFY(LogsContain(QStringLiteral("FFmpeg could not join the subtitle")));
        } else {
            QVERIFY(LogsContain(QStringLiteral("The video is kept without this subtitle.")));
            QVERIFY(rec.States.contains(QStringLiteral("Subtitle could not be converted; going on without it")));
        }
    }

    // In a batch a finished row ends as queued instead of normal. The flag sits on the core, which
    // init() replaces, so it does not reach the next test.
    void batchModeLooks()
    {
        FCore->IsBatchDownloadMode = true; // no launcher: nothing to hand over to
        {
            TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
            TRecorder rec;
            rec.Bind(p);
            p.SetCommandLine(Chain(QStringLiteral("140"), QString()));
            QVERIFY(Run(p, rec));
            QCOMPARE(rec.UI, (QList<TVideoUIState>{usDownloading, usQueued}));
        }
        // Set only after the first run has ended, because both runs use format 140 and the first
        // one has to succeed.
        qputenv("MVD_FAKE_FAIL_FORMAT", "140");
        TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        p.SetCommandLine(Chain(QStringLiteral("140"), QString()));
        QVERIFY(Run(p, rec));
        QCOMPARE(rec.UI, QList<TVideoUIState>{usDownloading}); // a failed row keeps its look in a batch
    }

    // Without a command line there is nothing to run, yet the end is still reported as a success.
    // It comes before Start() returns: no event loop runs between the call and the checks.
    void emptyChainFinishesAtOnce()
    {
        TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        p.Start(0);
        QCOMPARE(rec.Done, (QList<QPair<bool, QString>>{{true, QStringLiteral("Done")}}));
        QCOMPARE(rec.States, QStringList{QStringLiteral("Copying temp file, please wait...")});
        QVERIFY(FFake.Calls().isEmpty());
    }

    // A title with a NUL once named "victim.txt" itself; whatever the overwrite rule, the
    // result now lands under its own harmless name and the victim stays as it was.
    void hostileTitleNeverReplacesAnotherFile_data()
    {
        QTest::addColumn<int>("overwrite");
        QTest::newRow("replace") << 0;
        QTest::newRow("index") << 1;
        QTest::newRow("skip") << 2;
    }
    // All three titles run in the same folder, one after the other, so a result that took over an
    // earlier file would show up in the final list.
    void hostileTitleNeverReplacesAnotherFile()
    {
        QFETCH(int, overwrite);
        WriteFile(Out() + QStringLiteral("/victim.txt"), "precious");
        WriteFile(Out() + QStringLiteral("/.bashrc"), "precious rc");
        // QString stores its length, so a NUL can stand in the middle of a title; code that treats
        // the name as a C string would stop at it and see just "victim.txt".
        for (const QString &title : {QStringLiteral("victim.txt") + QChar(0) + QStringLiteral("junk"),
                                     QStringLiteral(".bashrc") + QChar(0) + QStringLiteral("x"),
                                     QStringLiteral("../../victim.txt")}) {
            TDownloadProcess p(0);
            TDownloadsController::ConnectProcess(*FCore, p);
            TRecorder rec;
            rec.Bind(p);
            p.SetCommandLine(Chain(QStringLiteral("18"), QString(), DoNotConvertTemplate(), title));
            QVERIFY(Run(p, rec, overwrite));
            QCOMPARE(rec.Done, (QList<QPair<bool, QString>>{{true, QStringLiteral("Done")}}));
            QCOMPARE(QFileInfo(p.CommandLine().FinalOutputFilePath()).path(), Out());
        }
        QCOMPARE(ReadFile(Out() + QStringLiteral("/victim.txt")), QByteArray("precious"));
        QCOMPARE(ReadFile(Out() + QStringLiteral("/.bashrc")), QByteArray("precious rc"));
        // The names show the replacement: a NUL or a slash becomes an underscore, and so does a
        // leading dot. "../../victim.txt" turns into "_._.._victim.txt", while dots further in are
        // kept. The list is written in the order that sort() gives, with "." before "_" before
        // letters.
        QStringList expected{QStringLiteral(".bashrc"), QStringLiteral("_._.._victim.txt.mp4"),
                             QStringLiteral("_bashrc_x.mp4"), QStringLiteral("victim.txt"),
                             QStringLiteral("victim.txt_junk.mp4")};
        QStringList present = QDir(Out()).entryList(QDir::Files | QDir::Hidden);
        present.sort();
        QCOMPARE(present, expected);
        QCOMPARE(FilesIn(FRoot->path()), QStringList()); // nothing beside the folders
    }

    // An output folder that cannot take the result is reported before any download.
    void unusableOutputFolderStopsBeforeDownloading()
    {
        WriteFile(FRoot->filePath(QStringLiteral("blocked")), "a file where the folder belongs");
        // Must be set before Chain(), as the generator gets the settings there. The path exists
        // but is a file, so no folder can be made in its place.
        FSettings.OutputFolderPath = FRoot->filePath(QStringLiteral("blocked"));
        TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        p.SetCommandLine(Chain(QStringLiteral("137"), QStringLiteral("en")));
        QVERIFY(Run(p, rec));
        QCOMPARE(rec.Done.size(), 1);
        QVERIFY(!rec.Done.first().first);
        // The row says what is wrong: a file stands where the folder should be.
        QCOMPARE(rec.Done.first().second,
                 QStringLiteral("Download failed: Unable to use the output folder \"%1\": \"%1\" is a file, not a folder")
                     .arg(FSettings.OutputFolderPath));
        QVERIFY(FFake.Calls().isEmpty());
        QVERIFY(LogsContain(QStringLiteral("is a file, not a folder")));

        // A folder that is missing is simply made.
        FSettings.OutputFolderPath = FRoot->filePath(QStringLiteral("new/out"));
        TDownloadProcess q(0);
        TDownloadsController::ConnectProcess(*FCore, q);
        TRecorder rec2;
        rec2.Bind(q);
        q.SetCommandLine(Chain(QStringLiteral("18"), QString()));
        QVERIFY(Run(q, rec2));
        QCOMPARE(rec2.Done, (QList<QPair<bool, QString>>{{true, QStringLiteral("Done")}}));
        QVERIFY(QFile::exists(FSettings.OutputFolderPath + QStringLiteral("/Title.mp4")));
    }

    // Downloads that run side by side keep one engine output file per step.
    void parallelStepsKeepTheirOwnOutputFiles()
    {
        // Both vectors hold pointers, so growing them moves the pointers and not the objects. The
        // callbacks keep the address of their recorder and would point to the old place otherwise.
        std::vector<std::unique_ptr<TDownloadProcess>> processes;
        std::vector<std::unique_ptr<TRecorder>> recorders;
        for (int i = 0; i < 4; ++i) {
            processes.push_back(std::make_unique<TDownloadProcess>(0));
            TDownloadsController::ConnectProcess(*FCore, *processes.back());
            recorders.push_back(std::make_unique<TRecorder>());
            recorders.back()->Bind(*processes.back());
            // Different titles, T0 to T3, keep the four results apart in the shared output folder,
            // so the test depends on the logs alone.
            processes.back()->SetCommandLine(Chain(QStringLiteral("18"), QString(), DoNotConvertTemplate(),
                                                   QStringLiteral("T%1").arg(i)));
        }
        // All are started before the event loop runs again, so they overlap and their logs are
        // likely to fall into the same second, where a name made from program and time alone would
        // clash.
        for (auto &p : processes)
            p->Start(0);
        QVERIFY(QTest::qWaitFor([&] {
            for (auto &r : recorders)
                if (!r->Ended())
                    return false;
            return true;
        }, 20000));
        // Format 18 alone is one engine run per chain, so four chains must leave four files; fewer
        // would mean that two runs shared one.
        QCOMPARE(FilesIn(Outputs()).size(), 4);
    }

    void passwordStaysOutOfEngineLogs_data() { mvdtest::AddProxyForms(); }
    // Two secrets are followed here: the account password set below and the one inside the proxy
    // address, which comes with the row in several spellings.
    void passwordStaysOutOfEngineLogs()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, password);
        FSettings.UseUserName = true;
        FSettings.UserName = QStringLiteral("bob");
        FSettings.Password = QStringLiteral("s3cr3t pw");
        FSettings.Proxy = proxy;
        TDownloadProcess p(0);
        TDownloadsController::ConnectProcess(*FCore, p);
        TRecorder rec;
        rec.Bind(p);
        p.SetCommandLine(Chain(QStringLiteral("140"), QString()));
        QVERIFY(Run(p, rec));
        QCOMPARE(rec.Done.size(), 1);
        // The fake engine echoes its arguments, password included, as the real one does in
        // verbose mode; neither that nor the command text may carry it into the file.
        QVERIFY(FFake.Calls().first().contains(QStringLiteral("s3cr3t pw")));
        // Both secrets must really have reached the engine; otherwise their absence from the log
        // would prove nothing.
        QVERIFY(FFake.Calls().first().contains(proxy));
        const QStringList logs = FilesIn(Outputs());
        QCOMPARE(logs.size(), 1);
        // The file starts with a BOM, which may survive decoding as U+FEFF; it is taken off so
        // that the text begins with the command.
        QString log = QString::fromUtf8(ReadFile(Outputs() + QLatin1Char('/') + logs.first()));
        if (log.startsWith(QChar(0xFEFF)))
            log.remove(0, 1);
        // The account password contains a space, so its first part alone is searched for. That
        // also catches a log in which it was split or quoted.
        QVERIFY(!log.contains(QStringLiteral("s3cr3t")));
        QVERIFY2(mvdtest::LeftoverPiece(log, password).isEmpty(), qPrintable(log));
        // Just the password is starred out; the proxy's user name and host stay readable.
        QVERIFY2(log.contains(QStringLiteral("alice:********@127.0.0.1")), qPrintable(log));
        // The run's arguments head the file, the password shown as stars.
        QVERIFY2(log.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" -p ******** ")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("[debug] Command-line config:")));
        // The core's own messages are held to the same rule as the log file.
        for (const TLogItem &item : FCore->Logs())
            QVERIFY2(mvdtest::LeftoverPiece(item.Msg, password).isEmpty(), qPrintable(item.Msg));
    }
};

// Q_OBJECT is used in a .cpp file here, so the code moc generates has to be included after the
// class; without it the slots would not be found and the program would not link.
MVD_TEST_MAIN(TestDownloadProcess)
#include "test_download_process.moc"
