// The whole road of a link through the window with the real engine and FFmpeg: the link of a
// DASH manifest served from 127.0.0.1 is pasted, the row's Download button runs the chain,
// and a playable MP4 with video, audio and the English subtitle lands in the output folder.
// Then a batch as a user drives it: rows join, leave and stop while it runs, and quitting
// in the middle leaves nothing running and nothing behind, and keeps the list.
#include "BatchQueue.h"
#include "HistoryReset.h"
#include "gui/window/AppWindows.h"
#include "gui/dialogs/EncodingSelectionForm.h"
#include "DashFixture.h"
#include "LocalMedia.h"
#include "SiteFixture.h"
#include "GuiTestUtil.h"
#include "gui/window/MainForm.h"
#include "gui/dialogs/PlaylistPicker.h"
#include "gui/dialogs/ProgressForm.h"
#include "TestEnv.h"
#include "RowProbe.h"
#include "core/app/AppCore.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace guitest;

namespace {

// Processes whose command line holds this text as it stands (a path with braces or dots
// is no pattern here).
int ProcessesWith(const QString &text)
{
    const QByteArray wanted = text.toUtf8();
    int count = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool number = false;
        if (pid.toLongLong(&number) == QCoreApplication::applicationPid() || !number)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().replace('\0', ' ').contains(wanted))
            ++count;
    }
    return count;
}

} // namespace

class TestWindowE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<mvdtest::DashFixture> FDash;
    QTemporaryDir FOut;
    std::unique_ptr<TAppWindows> W;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }

private Q_SLOTS:
    // Each case starts with an empty download history.
    void init() { mvdtest::ForgetDownloadHistory(); }

    void initTestCase()
    {
        QuietOffscreenWarnings();
        if (!QFile::exists(mvdtest::AppDir() + QStringLiteral("/Tools/yt-dlp")))
            QSKIP("yt-dlp is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        QVERIFY(QFile::exists(mvdtest::AppDir() + QStringLiteral("/Data/data.db")));
        QVERIFY(FOut.isValid());
        FDash = std::make_unique<mvdtest::DashFixture>();
        if (!FDash->IsReady())
            QSKIP(qPrintable(FDash->ErrorMsg()));
    }

    void cleanup()
    {
        if (W)
            QFile::remove(Main().SessionFile());
    }

    void cleanupTestCase()
    {
        if (W)
            for (const TVideoItemPtr &item : Core().Rows)
                item->Stop();
        W.reset();
    }

    void pastedManifestIsDownloadedToMp4()
    {
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        // The program's own engine copy, laid out by the creation sequence.
        QVERIFY2(QFileInfo(Core().YTDlpPath).isExecutable(), qPrintable(Core().YTDlpPath));
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseOnlineCache = false;
        s.UseYoutubeDl = false;
        s.PreferedSubLang = QStringLiteral("en");
        s.OutputFolderPath = FOut.path();
        s.Overwrite = 1;
        s.ProcessCount = 1;
        // No web service at all: the test talks to 127.0.0.1 only.
        s.Services = guitest::NoWebServices();
        Core().SettingsManager->Save();
        QFile ini(Core().SettingsManager->SettingsFilePath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray iniText = ini.readAll();
        QVERIFY2(iniText.contains("UseOnlineCache=0"), iniText.constData());
        QVERIFY(iniText.contains("CheckUpdateAtStart=0") && iniText.contains("CheckBackendAtStart=0"));

        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
        QVERIFY(!Main().UpdateProgramCheckDelayTimer->isActive());
        QVERIFY(!Main().UpdateBackendCheckDelayTimer->isActive());

        // Paste Link with the manifest's address in the clipboard.
        bool progressSeen = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { progressSeen |= W->Progress->isVisible() && !Main().isEnabled(); });
        probe.start(20);
        QGuiApplication::clipboard()->setText(FDash->ManifestUrl());
        Main().PasteBtn->click();
        QVERIFY(guitest::WaitIdle(Core()));
        probe.stop();
        QVERIFY(progressSeen);
        QVERIFY(!W->Progress->isVisible());
        QCOMPARE(RowsOf(Main()).size(), 1);
        TRowPtr row = RowsOf(Main()).first();
        QCOMPARE(Core().Rows.At(0)->Video()->Url, FDash->ManifestUrl());
        QCOMPARE(row->SubtitleBtn->text(), QStringLiteral("English"));
        QCOMPARE(row->EncodingBtn->text(), QStringLiteral("Do not convert"));
        QVERIFY2(row->FormatBtn->text().contains(QStringLiteral("MP4")), qPrintable(row->FormatBtn->text()));
        QCOMPARE(row->StateText(), QStringLiteral("Idle"));

        // Download: the real chain (engine for each stream and the subtitle, FFmpeg mux).
        row->DownloadBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(row->StateText(), QStringLiteral("Done"), 60000);
        QCOMPARE(row->StateImg(), siSuccess);
        QVERIFY(row->DownloadBtn->isVisibleTo(row));

        const QStringList files = QDir(FOut.path()).entryList(QDir::Files);
        QCOMPARE(files, QStringList{QStringLiteral("video.mp4")});
        const mvdtest::TMediaProbe probeResult = mvdtest::ProbeMedia(FOut.filePath(files.first()));
        QCOMPARE(probeResult.Streams,
                 (QStringList{QStringLiteral("audio:aac"), QStringLiteral("subtitle:mov_text"), QStringLiteral("video:h264")}));
        QVERIFY2(probeResult.Duration > 1.5 && probeResult.Duration < 3.5, qPrintable(QString::number(probeResult.Duration)));
        // Nothing left behind in the temporary folder but the engine's document the row keeps
        // for its downloads; the download read it instead of asking the site again.
        QStringList left = QDir(Core().TempFolder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(Core().Rows.Count(), 1);
        left.removeAll(QFileInfo(Core().Rows.At(0)->InfoJsonPath()).fileName());
        QCOMPARE(left, QStringList());
        // The engine read the manifest from the local server.
        QVERIFY(FDash->Server().RequestCount(QStringLiteral("/video.mpd")) >= 1);
    }

    // A feed of another site pasted as a playlist: one row per enclosure, in the feed's
    // order, and never a row or an error made of the engine's warnings.
    void pastedFeedGivesOneRowPerEpisode()
    {
        if (!W)
            QSKIP("needs the window of the previous test");
        mvdtest::SiteFixture site;
        if (!site.IsReady())
            QSKIP(qPrintable(site.ErrorMsg()));
        QAction *pastePlaylist = Main().findChild<QAction *>(QStringLiteral("PastePlaylistAction"));
        QVERIFY(pastePlaylist);
        const int before = RowsOf(Main()).size();
        Core().ClearLogs();

        QGuiApplication::clipboard()->setText(site.Url(QStringLiteral("/feed.xml")));
        // The entry picker comes first; every entry is ticked already.
        QTimer picking;
        picking.setInterval(20);
        QObject::connect(&picking, &QTimer::timeout, [] {
            if (auto *picker = qobject_cast<TPlaylistPicker *>(QApplication::activeModalWidget()))
                picker->accept();
        });
        picking.start();
        pastePlaylist->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!W->Progress->isVisible(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(RowsOf(Main()).size(), before + 3, 60000);
        // Rows are named as the feed names its episodes.
        const QStringList names{QStringLiteral("First episode"), QStringLiteral("Second episode"),
                                QStringLiteral("Third episode")};
        for (int i = 0; i < 3; ++i) {
            TRowPtr row = RowsOf(Main()).at(before + i);
            // A file of unknown length says so instead of a zero duration.
            QCOMPARE(row->Title(), QStringLiteral("[--:--] ") + names.at(i));
        }
        // The details come after the rows.
        QTRY_COMPARE_WITH_TIMEOUT(RowsOf(Main()).at(before)->FormatBtn->text(), QStringLiteral("Best quality"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(RowsOf(Main()).at(before + 2)->FormatBtn->text(), QStringLiteral("Best audio"), 60000);
        for (const TLogItem &item : Core().Logs())
            QVERIFY2(item.LogType != ltError, qPrintable(item.Msg));

        // The first episode downloads; its bar is full at the end although nobody knew its length.
        TRowPtr first = RowsOf(Main()).at(before);
        first->DownloadBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(first->StateText(), QStringLiteral("Done"), 60000);
        QVERIFY(first->ProgressMax() > 0);
        QCOMPARE(first->ProgressPosition(), first->ProgressMax());
        QVERIFY(QFile::exists(FOut.filePath(QStringLiteral("First episode.mp4"))));

        // A feed with a broken enclosure gives one clear error; its two good episodes are
        // the first feed's, already in the list, and are not added twice.
        QGuiApplication::clipboard()->setText(site.Url(QStringLiteral("/broken-feed.xml")));
        pastePlaylist->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!W->Progress->isVisible(), 60000);
        const auto errorCount = [this] {
            int n = 0;
            for (const TLogItem &item : Core().Logs())
                n += item.LogType == ltError ? 1 : 0;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(errorCount() > 0, 60000);
        picking.stop();
        // Rows come from the listing: the broken episode has its row, which says why it
        // cannot be learned.
        QCOMPARE(RowsOf(Main()).size(), before + 4);
        QStringList errors;
        for (const TLogItem &item : Core().Logs())
            if (item.LogType == ltError)
                errors << item.Msg;
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("Second episode")) && errors.first().contains(QStringLiteral("missing.mp4")),
                 qPrintable(errors.first()));
        QVERIFY(!errors.first().contains(QStringLiteral("WARNING")));
    }

    void batchTakesChangesAndQuitLeavesNothingBehind()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // The same manifest under four names, so four rows; the video stream trickles in,
        // so downloads are still running while the user works with the window.
        mvdtest::HttpResponse manifest;
        manifest.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/dash+xml")));
        manifest.Body = FDash->Manifest().toUtf8();
        for (int n = 1; n <= 4; ++n)
            FDash->Server().SetRoute(QStringLiteral("/clip%1.mpd").arg(n), manifest);
        QFile media(FDash->MediaFile(QStringLiteral("137")));
        QVERIFY(media.open(QIODevice::ReadOnly));
        mvdtest::HttpResponse slow;
        slow.Body = media.readAll();
        slow.ChunkSize = 1024;
        slow.ChunkDelayMs = qMax(20, int(30000 / qMax<qsizetype>(1, slow.Body.size() / 1024)));
        slow.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("video/mp4")));
        FDash->Server().SetRoute(QStringLiteral("/137.mp4"), slow);
        const QString base = FDash->ManifestUrl().section(QLatin1Char('/'), 0, 2); // http://127.0.0.1:port
        auto link = [&](int n) { return base + QStringLiteral("/clip%1.mpd").arg(n); };

        QTemporaryDir out;
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseOnlineCache = false;
        s.UseYoutubeDl = false;
        s.PreferedSubLang = QStringLiteral("en");
        s.OutputFolderPath = out.path();
        s.Overwrite = 1;
        s.ProcessCount = 2;
        s.RestoreSession = true;
        s.Services = guitest::NoWebServices();
        Core().SettingsManager->Save();
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
        TBoxAnswerer yes(QMessageBox::Yes);

        auto paste = [&](int n) {
            QGuiApplication::clipboard()->setText(link(n));
            Main().PasteBtn->click();
            QVERIFY(guitest::WaitIdle(Core()));
        };
        for (int n = 1; n <= 3; ++n)
            paste(n);
        QCOMPARE(RowsOf(Main()).size(), 3);
        // A choice that must survive: the second row converts.
        TRowPtr second = RowsOf(Main()).at(1);
        second->EncodingBtn->click();
        QComboBox *templates = W->EncodingSelection->EncodingTemplateList();
        // A conversion that needs the video, so this row too is still downloading later.
        const int mkv = templates->findText(QStringLiteral("MKV (stream copy)"));
        QVERIFY(mkv > 0);
        templates->setCurrentIndex(mkv);
        Q_EMIT templates->activated(mkv);
        W->EncodingSelection->close();
        const QString conversion = second->EncodingBtn->text();
        QVERIFY(conversion != QStringLiteral("Do not convert"));

        Main().DownloadAllBtn->click();
        QVERIFY(Core().IsBatchDownloadMode);
        const TBatchModeLaunchManager &launcher = Main().Downloads().BatchModeLaunchManager();
        QCOMPARE(mvdtest::QueuedPositions(launcher, Core().Rows), (QList<int>{0, 1, 2}));
        QCOMPARE(launcher.ActiveCount(), 2);
        QCOMPARE(launcher.WaitingCount(), 1);

        // A fourth row joins the running batch at the end of its queue.
        QVERIFY(Main().PasteBtn->isEnabled());
        paste(4);
        QCOMPARE(RowsOf(Main()).size(), 4);
        QCOMPARE(mvdtest::QueuedPositions(launcher, Core().Rows), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(launcher.WaitingCount(), 2);
        QVERIFY(Core().IsBatchDownloadMode);

        // The queued third row is removed: the fourth moves up and stays queued.
        TRowPtr third = RowsOf(Main()).at(2);
        QVERIFY(third->DeleteBtn->isEnabled());
        third->DeleteBtn->click();
        QCOMPARE(RowsOf(Main()).size(), 3);
        QCOMPARE(mvdtest::QueuedPositions(launcher, Core().Rows), (QList<int>{0, 1, 2}));
        QCOMPARE(launcher.WaitingCount(), 1);
        TRowPtr fourth = RowsOf(Main()).at(2);
        QCOMPARE(Core().Rows.At(2)->Video()->Url, link(4));

        // The first row is stopped by its own Stop: its place goes to the fourth.
        TRowPtr first = RowsOf(Main()).at(0);
        QVERIFY(first->StopBtn->isVisibleTo(first));
        first->StopBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(first->StateText(), QStringLiteral("Stopped by user"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(fourth->Item()->State(), tdsDownloading, 20000);
        QCOMPARE(launcher.StoppedCount(), 1);
        QCOMPARE(launcher.WaitingCount(), 0);
        QCOMPARE(launcher.ActiveCount(), 2);
        QVERIFY(Core().IsBatchDownloadMode);
        // Engine runs read each row's saved document, so a row's runs are found by its path.
        const auto runsOf = [&](int row) { return ProcessesWith(Core().Rows.At(row)->InfoJsonPath()); };
        QTRY_VERIFY_WITH_TIMEOUT(runsOf(2) > 0, 20000);
        QVERIFY(runsOf(1) > 0);

        // Quit while two run, answered yes.
        const QString temp = Core().TempFolder;
        const QString session = Main().SessionFile();
        yes.Seen.clear();
        // The window closes itself once the engines have ended.
        QVERIFY(!Main().close());
        QCOMPARE(yes.Seen, QStringList{QStringLiteral("Quit|2 downloads are running. Stop them and quit?")});
        QTRY_VERIFY_WITH_TIMEOUT(!Main().isVisible(), 15000);
        // Every engine and FFmpeg run writes into the temporary folder: none is left.
        QCOMPARE(ProcessesWith(temp), 0);
        QCOMPARE(QDir(temp).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
        bool summary = false;
        for (const TLogItem &item : Core().Logs())
            summary |= item.Msg == QStringLiteral("  Stopped downloads 3.");
        QVERIFY(summary);
        QVERIFY(QFileInfo(session).isFile());

        // The next start brings the list back with every choice.
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
        QTRY_COMPARE(RowsOf(Main()).size(), 3);
        QCOMPARE(Core().Rows.At(0)->Video()->Url, link(1));
        QCOMPARE(Core().Rows.At(1)->Video()->Url, link(2));
        QCOMPARE(Core().Rows.At(2)->Video()->Url, link(4));
        const QList<TRowPtr> rows = RowsOf(Main());
        QCOMPARE(rows.at(1)->EncodingBtn->text(), conversion);
        QCOMPARE(rows.at(0)->EncodingBtn->text(), QStringLiteral("Do not convert"));
        // The row stopped by hand is idle; the two that ran at the quit wait to go on.
        QCOMPARE(rows.at(0)->StateText(), QStringLiteral("Idle"));
        QCOMPARE(rows.at(1)->StateText(), QStringLiteral("Paused"));
        QCOMPARE(rows.at(2)->StateText(), QStringLiteral("Paused"));
        for (const TRowPtr &row : rows) {
            QCOMPARE(row->SubtitleBtn->text(), QStringLiteral("English"));
            QVERIFY(row->FormatBtn->text().contains(QStringLiteral("MP4")));
        }
        FDash->Server().ServeFile(QStringLiteral("/137.mp4"), FDash->MediaFile(QStringLiteral("137")));
    }
};

MVD_GUI_TEST_MAIN(TestWindowE2E)
#include "test_window_e2e.moc"
