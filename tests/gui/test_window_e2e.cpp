// The whole road of a link through the window with the real engine and FFmpeg: the link of a
// DASH manifest served from 127.0.0.1 is pasted, the row's Download button runs the chain,
// and a playable MP4 with video, audio and the English subtitle lands in the output folder.
#include "AppWindows.h"
#include "DashFixture.h"
#include "SiteFixture.h"
#include "GuiTestUtil.h"
#include "Main.h"
#include "Progress.h"
#include "TestEnv.h"
#include "VideoUIItem.h"
#include "app/AppCore.h"
#include "manager/Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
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

// "codec_type:codec_name" of every stream and the container's duration, as ffprobe sees it.
struct TProbe
{
    QStringList Streams;
    double Duration = 0;
};

TProbe Probe(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                        QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path});
    TProbe r;
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return r;
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const QJsonValue &s : doc.value(QLatin1String("streams")).toArray())
        r.Streams << s.toObject().value(QLatin1String("codec_type")).toString() + QLatin1Char(':')
                         + s.toObject().value(QLatin1String("codec_name")).toString();
    r.Streams.sort();
    r.Duration = doc.value(QLatin1String("format")).toObject().value(QLatin1String("duration")).toString().toDouble();
    return r;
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

    void cleanupTestCase()
    {
        if (W)
            for (const TVideoItemPtr &item : Core().Items)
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
        probe.stop();
        QVERIFY(progressSeen);
        QVERIFY(!W->Progress->isVisible());
        QCOMPARE(Main().VideoUIItems().size(), 1);
        TVideoUIItem *row = Main().VideoUIItems().first();
        QCOMPARE(Core().VideoInfos.first()->Url, FDash->ManifestUrl());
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
        const TProbe probeResult = Probe(FOut.filePath(files.first()));
        QCOMPARE(probeResult.Streams,
                 (QStringList{QStringLiteral("audio:aac"), QStringLiteral("subtitle:mov_text"), QStringLiteral("video:h264")}));
        QVERIFY2(probeResult.Duration > 1.5 && probeResult.Duration < 3.5, qPrintable(QString::number(probeResult.Duration)));
        // Nothing left behind in the temporary folder but the engine's document the row keeps
        // for its downloads; the download read it instead of asking the site again.
        QStringList left = QDir(Core().TempFolder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(Core().Items.size(), 1);
        left.removeAll(QFileInfo(Core().Items.first()->InfoJsonPath()).fileName());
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
        const int before = Main().VideoUIItems().size();
        Core().ClearLogs();

        QGuiApplication::clipboard()->setText(site.Url(QStringLiteral("/feed.xml")));
        pastePlaylist->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!W->Progress->isVisible(), 60000);
        QCOMPARE(Main().VideoUIItems().size(), before + 3);
        const QStringList names{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
        for (int i = 0; i < 3; ++i) {
            TVideoUIItem *row = Main().VideoUIItems().at(before + i);
            // A file of unknown length says so instead of a zero duration.
            QCOMPARE(row->Title(), QStringLiteral("[--:--] ") + names.at(i));
        }
        QCOMPARE(Main().VideoUIItems().at(before)->FormatBtn->text(), QStringLiteral("Best quality"));
        QCOMPARE(Main().VideoUIItems().at(before + 2)->FormatBtn->text(), QStringLiteral("Best audio"));
        for (const TLogItem &item : Core().Logs())
            QVERIFY2(item.LogType != ltError, qPrintable(item.Msg));

        // The first episode downloads; its bar is full at the end although nobody knew its length.
        TVideoUIItem *first = Main().VideoUIItems().at(before);
        first->DownloadBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(first->StateText(), QStringLiteral("Done"), 60000);
        QVERIFY(first->ProgressMax() > 0);
        QCOMPARE(first->ProgressPosition(), first->ProgressMax());
        QVERIFY(QFile::exists(FOut.filePath(QStringLiteral("first.mp4"))));

        // A feed with a broken enclosure gives the other two rows and one clear error.
        QGuiApplication::clipboard()->setText(site.Url(QStringLiteral("/broken-feed.xml")));
        pastePlaylist->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!W->Progress->isVisible(), 60000);
        QCOMPARE(Main().VideoUIItems().size(), before + 5);
        QCOMPARE(Main().VideoUIItems().at(before + 3)->Title(), QStringLiteral("[--:--] first"));
        QCOMPARE(Main().VideoUIItems().at(before + 4)->Title(), QStringLiteral("[--:--] third"));
        QStringList errors;
        for (const TLogItem &item : Core().Logs())
            if (item.LogType == ltError)
                errors << item.Msg;
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("Second episode")) && errors.first().contains(QStringLiteral("missing.mp4")),
                 qPrintable(errors.first()));
        QVERIFY(!errors.first().contains(QStringLiteral("WARNING")));
    }
};

MVD_GUI_TEST_MAIN(TestWindowE2E)
#include "test_window_e2e.moc"
