// Every engine call of a working session with the engine the tests run (Debian's, or the
// current release when MVD_TEST_ENGINE names it): three links added as a list, a feed, a
// download and the version question, with a cookies file and extra engine arguments set.
// Each call carries the same shared options, and no cookie's value is on any command line.
#include "TaskWait.h"
#include "HistoryReset.h"
#include "SiteFixture.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/adding/VideoAdder.h"
#include "core/engine/EngineOptions.h"
#include "core/settings/SettingsManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

const QByteArray kCookieValue = "s3cr3t-cookie-value-4711";

// The value that follows option before the link or batch file; empty when it is not there.
QString ValueOf(const QStringList &args, const QString &option)
{
    const qsizetype at = args.indexOf(option);
    return at < 0 || at + 1 >= args.size() ? QString() : args.at(at + 1);
}

} // namespace

class TestEngineE2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<SiteFixture> FSite;
    QTemporaryDir FTemp;

    // The engine behind a wrapper that keeps every call's arguments (one file per call).
    QString WrapEngine(const QString &engine)
    {
        const QString calls = FTemp.filePath(QStringLiteral("calls"));
        QDir().mkpath(calls);
        const QString wrapper = FTemp.filePath(QStringLiteral("yt-dlp"));
        const QByteArray script = "#!/bin/sh\n"
                                  "f=$(mktemp '" + calls.toUtf8() + "/call.XXXXXX')\n"
                                  "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$f\"; done\n"
                                  "exec '" + engine.toUtf8() + "' \"$@\"\n";
        return WriteExecutable(wrapper, script) ? wrapper : QString();
    }

    QList<QStringList> Calls() const
    {
        QList<QStringList> all;
        const QDir dir(FTemp.filePath(QStringLiteral("calls")));
        for (const QFileInfo &fi : dir.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile f(fi.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QList<QByteArray> parts = f.readAll().split('\0');
            parts.removeLast();
            QStringList args;
            for (const QByteArray &p : parts)
                args << QString::fromUtf8(p);
            all << args;
        }
        return all;
    }

private Q_SLOTS:
    // Each case starts with an empty download history.
    void init() { mvdtest::ForgetDownloadHistory(); }

    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        FSite = std::make_unique<SiteFixture>();
        if (!FSite->IsReady())
            QSKIP(qPrintable(FSite->ErrorMsg()));
    }

    void everyCallGetsTheSameOptions()
    {
        TAppCore core(AppDir());
        QString err;
        QVERIFY2(core.Initialize(err), qPrintable(err));
        // The working copy is the engine the tests run (the sandbox holds it).
        const QString engine = core.YTDlpPath;
        QVERIFY2(QFileInfo(engine).isExecutable(), qPrintable(engine));
        core.YTDlpPath = WrapEngine(engine);
        QVERIFY(!core.YTDlpPath.isEmpty());

        const QString cookies = FTemp.filePath(QStringLiteral("cookies.txt"));
        QFile cf(cookies);
        QVERIFY(cf.open(QIODevice::WriteOnly));
        cf.write("# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\t" + kCookieValue + "\n");
        cf.close();
        // A real runtime, where there is one: the current engine then gets it on every call.
        const QString deno = DenoPath();
        if (!deno.isEmpty()) {
            QFile::remove(core.OwnJsRuntimePath());
            QVERIFY(QFile::link(deno, core.OwnJsRuntimePath()));
        }
        TSettings &s = core.SettingsManager->Settings();
        s.OutputFolderPath = FTemp.filePath(QStringLiteral("out"));
        QDir().mkpath(s.OutputFolderPath);
        s.Overwrite = 1;
        s.UseOnlineCache = false;
        s.UseYoutubeDl = false;
        s.ProcessCount = 1;
        s.CookiesSource = csFile;
        s.CookiesFile = cookies;
        s.ExtraEngineArgs = QStringLiteral("--socket-timeout 30 --retries \"2\"");
        core.SettingsManager->Save();
        AwaitTask(core.LearnEngineFacts());
        const QString version = core.EngineFacts.YtDlpVersion;
        const bool runtime = !deno.isEmpty() && EngineKnowsJsRuntimes(version);
        if (!deno.isEmpty())
            QVERIFY2(!version.isEmpty(), "the engine's version was not learned");

        TVideoAdder adder(core);
        // Three links as a list; the first episode of the feed is among them.
        const QStringList links{FSite->Url(QStringLiteral("/clip.mp4")), FSite->Url(QStringLiteral("/hls/index.m3u8")),
                                FSite->Url(QStringLiteral("/first.mp4"))};
        AwaitTask(adder.AddVideosInBatch(links));
        QCOMPARE(core.Rows.Count(), 3);
        // The feed's three episodes: the one already in the list is not learned again.
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(FSite->Url(QStringLiteral("/feed.xml")))), 0);
        QStringList urls;
        for (const TVideoInfoPtr &v : core.Rows.Videos())
            urls << TVideoAdder::SameLinkKey(v->Url);
        QVERIFY2(urls == (links + QStringList{FSite->Url(QStringLiteral("/second.mp4")),
                                              FSite->Url(QStringLiteral("/third.mp3"))}),
                 qPrintable(urls.join(QLatin1Char('\n'))));
        // No warning of the engine (its age among them) became a failure.
        for (const TLogItem &item : core.Logs())
            QVERIFY2(item.LogType != ltError, qPrintable(item.Msg));

        TDownloadsController downloads(core);
        downloads.DownloadItem(0);
        QVERIFY(QTest::qWaitFor([&] { return core.Rows.At(0)->State() == tdsFinished; }, 120000));
        QVERIFY2(core.Rows.At(0)->IsDone(), qPrintable(core.Logs().isEmpty() ? QString() : core.Logs().last().Msg));

        const QList<QStringList> calls = Calls();
        int information = 0, listing = 0, download = 0, version_ = 0;
        for (const QStringList &args : calls) {
            const QString shown = args.join(QLatin1Char(' '));
            for (const QString &a : args)
                QVERIFY2(!a.contains(QString::fromLatin1(kCookieValue)), qPrintable(shown));
            if (args == QStringList{QStringLiteral("--version")}) {
                ++version_;
                continue;
            }
            // A list goes as a batch file, a playlist's entries as ranges of the playlist.
            information += args.contains(QStringLiteral("-a")) || args.contains(QStringLiteral("--playlist-items")) ? 1 : 0;
            listing += args.contains(QStringLiteral("--flat-playlist")) ? 1 : 0;
            download += args.contains(QStringLiteral("-f")) ? 1 : 0;
            QCOMPARE(ValueOf(args, QStringLiteral("--cookies")), cookies);
            QCOMPARE(ValueOf(args, QStringLiteral("--socket-timeout")), QStringLiteral("30"));
            QCOMPARE(ValueOf(args, QStringLiteral("--retries")), QStringLiteral("2"));
            QVERIFY2(args.contains(QStringLiteral("--no-update")), qPrintable(shown));
            QCOMPARE(ValueOf(args, QStringLiteral("--js-runtimes")),
                     runtime ? QStringLiteral("deno:") + core.OwnJsRuntimePath() : QString());
            // Links only after "--", in a batch file, or none (a download from the saved document).
            qsizetype end = -1;
            for (const char *marker : {"--", "-a", "--load-info-json"})
                if (end < 0)
                    end = args.indexOf(QLatin1String(marker));
            QVERIFY2(end > 0, qPrintable(shown));
            for (const QString &a : args.mid(0, end))
                QVERIFY2(!a.startsWith(QLatin1String("http://127.0.0.1")), qPrintable(shown));
        }
        // The list and the feed's new episodes each in one run; one listing; one download.
        QCOMPARE(information, 2);
        QCOMPARE(listing, 1);
        QCOMPARE(download, 1);
        QCOMPARE(version_, deno.isEmpty() ? 0 : 1);
    }
};

MVD_TEST_MAIN(TestEngineE2e)
#include "test_engine_e2e.moc"
