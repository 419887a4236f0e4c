// Project files reaching the window by every road: the "Import" menu command (its file
// dialog answered by the test), a second start of the real program handing its command
// line over, and the end of the start-up chain of update checks (against a local server).
#include "TaskWait.h"
#include "HistoryReset.h"
#include "gui/window/AppWindows.h"
#include "GuiTestUtil.h"
#include "LocalHttpServer.h"
#include "gui/window/MainForm.h"
#include "gui/window/SingleInstance.h"
#include "TestEnv.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/dialogs/UpdateForm.h"
#include "RowProbe.h"
#include "core/app/AppCore.h"
#include "core/project/ProjectController.h"
#include "core/rows/VideoItem.h"
#include "core/settings/SettingsManager.h"
#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoListView.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace guitest;
using mvdtest::HttpResponse;
using mvdtest::LocalHttpServer;

namespace {

const QString kLinkPrefix = QStringLiteral("https://www.youtube.com/watch?v=p");

// Writes a project file with real ZIP entries: "version", then per video "<n>/vi" (the
// video), "<n>/et" (templates) and "<n>/ss.jpg" (no picture).
bool WriteProject(const QString &path, int version, const QStringList &titles)
{
    static const QString script = QStringLiteral(R"PY(
import sys, zipfile, json
path, version, link, titles = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
fmt = {"Id": 12, "FormatCode": "22", "Format": "mp4", "FileType": 2, "TypeStr": "", "Info": "",
       "TempOutputFormat": 1, "InterfaceFormatId": 1}
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("version", version)
    for n, title in enumerate(titles):
        vi = {"Title": title, "Url": link + str(n), "Duration": 65,
              "SelectedFormatIndex": 0, "SelectedSubtitleIndex": -1, "ImagePath": "", "Subtitles": [],
              "InterfaceFormats": [{"Index": 1, "Text": "720p MP4", "SelectedFormatIndex": 0,
                                    "InterfaceFormatType": 1, "Formats": [fmt]}]}
        z.writestr("%d/vi" % n, json.dumps(vi))
        z.writestr("%d/et" % n, "")
        z.writestr("%d/ss.jpg" % n, b"")
)PY");
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script, path, QString::number(version), kLinkPrefix} + titles);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray Script(const QByteArray &body)
{
    return "#!/bin/sh\n" + body + "\n";
}

} // namespace

class TestWindowProject : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TAppWindows> W;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }
    QList<TRowPtr> Rows() { return RowsOf(Main()); }
    QStringList Titles()
    {
        QStringList r;
        for (const TRowPtr &row : Rows())
            r << row->Title();
        return r;
    }
    QAction *LinksAction(const QString &text)
    {
        for (QAction *a : Main().LinksMenu->actions())
            if (a->text().remove(QLatin1Char('&')) == text)
                return a;
        return nullptr;
    }
    // A window whose start-up checks are off, with no web service configured.
    void NewWindow(bool checkUpdates = false)
    {
        guitest::DropWindow(W);
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = checkUpdates;
        s.CheckBackendAtStart = false;
        s.UseOnlineCache = false;
        s.Services = guitest::NoWebServices();
        Core().SettingsManager->Save();
    }
    void Show()
    {
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    }

    // The window's update checks ask the test's server: the addresses go into the settings
    // and into the file's own section, so that they survive the settings being read again
    // (every new row does that). No runtime is looked for: the test has no network.
    bool PointAtUpdateServer(const mvdtest::LocalHttpServer &server)
    {
        TServiceSettings &services = Core().SettingsManager->Settings().Services;
        services.MakerSiteUrl = server.BaseUrl();
        services.YoutubeDlLatestUrl = server.Url(QStringLiteral("/update/LATEST_VERSION"));
        services.YoutubeDlDownloadUrl = server.Url(QStringLiteral("/downloads/%VERSION_STR%/youtube-dl"));
        services.YtDlpLatestUrl = server.Url(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest"));
        services.YtDlpDownloadUrl = server.Url(QStringLiteral("/yt-dlp/yt-dlp/releases/download/%VERSION_STR%/yt-dlp"));
        Core().SettingsManager->Save();
        QFile ini(Core().SettingsManager->SettingsFilePath());
        if (!ini.open(QIODevice::Append))
            return false;
        QByteArray section("[Services]\n");
        section += "MakerSiteUrl=" + services.MakerSiteUrl.toUtf8() + "\n";
        section += "YoutubeDlLatestUrl=" + services.YoutubeDlLatestUrl.toUtf8() + "\n";
        section += "YoutubeDlDownloadUrl=" + services.YoutubeDlDownloadUrl.toUtf8() + "\n";
        section += "YtDlpLatestUrl=" + services.YtDlpLatestUrl.toUtf8() + "\n";
        section += "YtDlpDownloadUrl=" + services.YtDlpDownloadUrl.toUtf8() + "\n";
        section += "JsRuntimeLatestUrl=\n";
        return ini.write(section) == section.size();
    }

private Q_SLOTS:
    // Each case starts with an empty download history.
    void init() { mvdtest::ForgetDownloadHistory(); }

    void initTestCase()
    {
        QuietOffscreenWarnings();
        QVERIFY(FDir.isValid());
        QVERIFY(QFileInfo::exists(mvdtest::AppDir() + QStringLiteral("/Data/data.db")));
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is needed to write the project files");
        QVERIFY(WriteProject(FDir.filePath(QStringLiteral("three.mrq")), 2,
                             {QStringLiteral("Clip A"), QStringLiteral("Clip B"), QStringLiteral("Clip C")}));
        QVERIFY(WriteProject(FDir.filePath(QStringLiteral("future.mrq")), 3, {QStringLiteral("Clip Z")}));
    }

    void cleanup()
    {
        // Addresses written into the settings file by a test go with it.
        if (W)
            QFile::remove(Core().SettingsManager->SettingsFilePath());
        guitest::DropWindow(W);
    }

    void importThroughTheLinksMenu()
    {
        NewWindow();
        Show();
        QAction *import = LinksAction(QStringLiteral("Import"));
        QVERIFY(import);
        QVERIFY(Main().AskProjectFileToImport); // the real open dialog by default
        TBoxAnswerer boxes(QMessageBox::Ok);

        // The open dialog answers what the user picks; asked once per command.
        QString pick;
        int asked = 0;
        Main().AskProjectFileToImport = [&] {
            ++asked;
            return pick;
        };
        import->trigger(); // cancelled: nothing happens
        QCOMPARE(asked, 1);
        QVERIFY(Rows().isEmpty());

        pick = FDir.filePath(QStringLiteral("three.mrq"));
        import->trigger();
        QCOMPARE(asked, 2);
        // The command returns with the import under way; its rows come as it goes on.
        QTRY_COMPARE(Titles(), (QStringList{QStringLiteral("[00:01:05] Clip A"), QStringLiteral("[00:01:05] Clip B"),
                                            QStringLiteral("[00:01:05] Clip C")}));
        QTRY_COMPARE(Core().BusyCount(), 0);
        QCOMPARE(Core().Rows.Count(), 3);
        for (const TRowPtr &row : Rows()) {
            QCOMPARE(row->FormatBtn->text(), QStringLiteral("720p MP4"));
            QCOMPARE(row->EncodingBtn->text(), QStringLiteral("Do not convert"));
            QCOMPARE(row->StateText(), QStringLiteral("Idle"));
        }
        QVERIFY(boxes.Seen.isEmpty()); // no message on success
        QVERIFY(Main().isEnabled());

        // A project of a later file version adds nothing and says so.
        pick = FDir.filePath(QStringLiteral("future.mrq"));
        import->trigger();
        QTRY_COMPARE(boxes.Seen, QStringList{QStringLiteral("Error|Unsupported file version.")});
        QCOMPARE(Rows().size(), 3);
        QCOMPARE(Core().Rows.Count(), 3);
        QVERIFY(Main().isEnabled());
    }

    // Two starts of the real program 20 ms apart: one becomes the window, the other hands
    // over and ends, whichever is faster. The window's lock file survives its clean-up.
    // A long list enters the window through the model in blocks. The rows are complete
    // (title, choices, templates, place) and cost no download process until one runs. How
    // long it takes and whether the window stalls are benchmark figures (bench/).
    void tenThousandRowsImportThroughTheModel()
    {
        constexpr int count = 10000;
        const QString path = FDir.filePath(QStringLiteral("long.mrq"));
        QStringList titles;
        for (int i = 0; i < count; ++i)
            titles << QStringLiteral("Long %1").arg(i);
        QVERIFY(WriteProject(path, 2, titles));
        NewWindow();
        Show();
        TVideoListModel &model = Main().RowModel();
        QCOMPARE(AwaitTask(Main().Project().ImportProject(path)), QString());
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), count, 120000);
        QCOMPARE(model.PendingInserts(), 0);
        QCOMPARE(Core().Rows.Count(), count);
        for (int row : {0, 1, count / 2, count - 1}) {
            TVideoItem *item = model.ItemAt(row);
            QVERIFY(item);
            QCOMPARE(item, Core().Rows.At(row).get());
            QCOMPARE(model.RowOf(item), row);
            QCOMPARE(model.data(model.index(row), TVideoListModel::TitleRole).toString(),
                     QStringLiteral("[00:01:05] Long %1").arg(row));
            QCOMPARE(model.data(model.index(row), TVideoListModel::FormatTextRole).toString(), QStringLiteral("720p MP4"));
            QVERIFY(!item->EncodingTemplates.isEmpty());
            QVERIFY(!item->DownloadProcess());
        }
        // Rows of one kind share their template list instead of holding a copy each.
        QVERIFY(Core().Rows.At(0)->EncodingTemplates.constData() == Core().Rows.At(count - 1)->EncodingTemplates.constData());

        // The last row can be chosen and is brought into view.
        TVideoListView *list = Main().VideoList;
        const QModelIndex last = model.index(count - 1);
        list->setCurrentIndex(last);
        list->scrollTo(last);
        QCoreApplication::processEvents();
        QVERIFY(list->selectionModel()->isSelected(last));
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(last)));
    }

    void twoStartsCloseTogetherGiveOneWindow()
    {
        const QString program = mvdtest::AppDir() + QStringLiteral("/MorvaneVideoDownloader");
        if (!QFileInfo(program).isExecutable())
            QSKIP("the window program was not built");
        NewWindow(); // writes settings without start-up checks or web services
        guitest::DropWindow(W);
        QProcess a;
        QProcess b;
        a.start(program, {});
        QTest::qWait(20);
        b.start(program, {});
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        QDeadlineTimer deadline(30000);
        while (a.state() == QProcess::Running && b.state() == QProcess::Running && !deadline.hasExpired())
            QTest::qWait(50);
        QProcess &ended = a.state() == QProcess::Running ? b : a;
        QProcess &window = a.state() == QProcess::Running ? a : b;
        QVERIFY(ended.state() == QProcess::NotRunning || ended.waitForFinished(1000));
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ended.exitCode(), 0);
        // The window stays, also after its start-up clean-up ran.
        QTest::qWait(1500);
        QCOMPARE(window.state(), QProcess::Running);
        const QString lock = TAppCore::DefaultTempFolder() + QLatin1Char('/') + TAppCore::WindowLockName();
        QVERIFY(QFileInfo::exists(lock));
        // A third start hands over too.
        QProcess c;
        c.start(program, {});
        QVERIFY(c.waitForFinished(20000));
        QCOMPARE(c.exitCode(), 0);
        QCOMPARE(window.state(), QProcess::Running);
        window.terminate();
        QVERIFY(window.waitForFinished(10000));
    }

    void secondStartHandsItsProjectOver()
    {
        const QString program = mvdtest::AppDir() + QStringLiteral("/MorvaneVideoDownloader");
        if (!QFileInfo(program).isExecutable())
            QSKIP("the window program was not built");
        NewWindow();
        // Wired as the program does it.
        TSingleInstance instance;
        QCOMPARE(instance.Claim(TAppCore::DefaultTempFolder()), TSingleInstance::clFirst);
        QVERIFY(instance.Listen());
        connect(&instance, &TSingleInstance::ParamsReceived, &Main(),
                [this](const QStringList &args) { Main().SecondStartParams(args); });
        instance.StartDelivering();
        Show();
        TBoxAnswerer boxes(QMessageBox::Ok);

        auto secondStart = [&](const QString &arg) {
            QProcess second;
            second.setProcessChannelMode(QProcess::MergedChannels);
            // A name relative to the second start's own folder.
            second.setWorkingDirectory(FDir.path());
            second.start(program, {arg});
            if (!second.waitForFinished(20000)) {
                second.kill();
                second.waitForFinished();
                return false;
            }
            return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
        };
        QVERIFY(secondStart(QStringLiteral("three.mrq")));
        QTRY_COMPARE_WITH_TIMEOUT(Rows().size(), 3, 15000);
        QCOMPARE(Titles().first(), QStringLiteral("[00:01:05] Clip A"));
        QCOMPARE(Core().ParamProjectFilePath, FDir.filePath(QStringLiteral("three.mrq")));

        QVERIFY(secondStart(FDir.filePath(QStringLiteral("future.mrq"))));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen, QStringList{QStringLiteral("Error|Unsupported file version.")}, 15000);
        QCOMPARE(Rows().size(), 3);

        // "/fileasc" is the second start's own job: it registers the project file type
        // even while a window runs, and hands nothing over.
        int handedOver = 0;
        connect(&instance, &TSingleInstance::ParamsReceived, &Main(), [&handedOver] { ++handedOver; });
        const QString desktopFile = qEnvironmentVariable("XDG_DATA_HOME")
                                    + QStringLiteral("/applications/morvane-video-downloader.desktop");
        QFile::remove(desktopFile);
        QVERIFY(secondStart(QStringLiteral("/fileasc")));
        QVERIFY(QFile::exists(desktopFile));
        QTest::qWait(300);
        QCOMPARE(handedOver, 0);
    }

    void startUpChainEndsWithTheCommandLineProject_data()
    {
        QTest::addColumn<QByteArray>("latest");
        QTest::addColumn<bool>("announced");
        QTest::newRow("same version with blanks") << QByteArray(" 1.1.3 ") << false;
        QTest::newRow("newer version") << QByteArray("1.2.0") << true;
    }

    void startUpChainEndsWithTheCommandLineProject()
    {
        QFETCH(QByteArray, latest);
        QFETCH(bool, announced);
        LocalHttpServer server;
        QVERIFY(server.IsListening());
        server.SetRoute(QStringLiteral("/version/latest/1"),
                        {200, {}, "{\"VersionStr\":\"" + latest + "\",\"DownloadLink\":\"/download\",\"ChangeLog\":\"<b>x</b>\"}"});
        server.SetRoute(QStringLiteral("/update/LATEST_VERSION"), {200, {}, "2021.12.17"});
        server.SetRoute(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest"),
                        {200, {}, "{\"html_url\":\"https://h/yt-dlp/yt-dlp/releases/tag/2023.03.04\"}"});

        // Both engines answer the versions the server calls the latest: nothing to download.
        QTemporaryDir engines;
        const QString youtubeDl = engines.filePath(QStringLiteral("youtube-dl"));
        const QString ytDlp = engines.filePath(QStringLiteral("yt-dlp"));
        WriteText(youtubeDl, Script("echo; echo 2021.12.17"));
        WriteText(ytDlp, Script("echo 2023.03.04"));
        for (const QString &e : {youtubeDl, ytDlp})
            QFile::setPermissions(e, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        NewWindow(true);
        QVERIFY(PointAtUpdateServer(server));
        Core().YoutubeDlPath = youtubeDl;
        Core().YTDlpPath = ytDlp;
        const QString project = FDir.filePath(QStringLiteral("three.mrq"));
        QVERIFY(!Core().ProcessCommandLine({project}));
        QCOMPARE(Core().ParamProjectFilePath, project);
        TBoxAnswerer boxes(QMessageBox::Ok);
        Show();

        QTRY_COMPARE_WITH_TIMEOUT(server.RequestCount(QStringLiteral("/version/latest/1")), 1, 10000);
        if (announced) {
            QTRY_VERIFY_WITH_TIMEOUT(W->Update->isVisible(), 10000);
            QTRY_VERIFY(Main().isEnabled());
            QTest::qWait(1500);
            // The announcement ends the chain: no engine check, no project.
            QCOMPARE(server.RequestCount(), 1);
            QVERIFY(Rows().isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(Rows().size(), 3, 15000);
            QVERIFY(!W->Update->isVisible());
            QCOMPARE(server.RequestCount(QStringLiteral("/update/LATEST_VERSION")), 1);
            QCOMPARE(server.RequestCount(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest")), 1);
            QCOMPARE(server.RequestCount(), 3); // nothing downloaded
            bool youtubeDlUpToDate = false, ytDlpUpToDate = false;
            for (const TLogItem &item : Core().Logs()) {
                youtubeDlUpToDate |= item.Msg == QStringLiteral("youtube-dl is up to date");
                ytDlpUpToDate |= item.Msg == QStringLiteral("yt-dlp is up to date");
            }
            QVERIFY(youtubeDlUpToDate && ytDlpUpToDate);
            // Exactly once: nothing else opens it later, not even a later engine update.
            QTest::qWait(1500);
            QCOMPARE(Rows().size(), 3);
            QTRY_VERIFY(Main().isEnabled());
            QVERIFY(Core().ParamProjectFilePath.isEmpty());
            QVERIFY(Main().UpdateEngineAction->isEnabled());
            Main().UpdateEngineAction->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(server.RequestCount(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest")), 2, 30000);
            QTRY_VERIFY(Main().isEnabled());
            QTest::qWait(300);
            QCOMPARE(Rows().size(), 3);
        }
        QVERIFY2(boxes.Seen.isEmpty(), qPrintable(boxes.Seen.join(QLatin1Char('\n'))));
    }

    // The start-up checks run on the window's own event loop: while one waits for an
    // answer that does not come, the window is back with the user, and the progress
    // window's Abort ends the program check, then the engine check it hands over to; the
    // chain still ends with the project of the command line.
    void abortEndsEachCheckOfTheStartUpChain()
    {
        LocalHttpServer server;
        QVERIFY(server.IsListening());
        server.SetRoute(QStringLiteral("/version/latest/1"), {.Status = 200, .Body = "{}", .DelayMs = 60000});
        server.SetRoute(QStringLiteral("/update/LATEST_VERSION"), {200, {}, "2021.12.17"});
        server.SetRoute(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest"), {.Status = 200, .Body = "{}", .DelayMs = 60000});
        // youtube-dl is up to date at once; yt-dlp's release never comes.
        QTemporaryDir engines;
        const QString youtubeDl = engines.filePath(QStringLiteral("youtube-dl"));
        const QString ytDlp = engines.filePath(QStringLiteral("yt-dlp"));
        WriteText(youtubeDl, Script("echo 2021.12.17"));
        WriteText(ytDlp, Script("echo 2021.12.17"));
        for (const QString &e : {youtubeDl, ytDlp})
            QFile::setPermissions(e, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        NewWindow(true);
        QVERIFY(PointAtUpdateServer(server));
        Core().YTDlpPath = ytDlp;
        Core().YoutubeDlPath = youtubeDl;
        const QString project = FDir.filePath(QStringLiteral("three.mrq"));
        QVERIFY(!Core().ProcessCommandLine({project}));
        TBoxAnswerer boxes(QMessageBox::Ok);
        Show();

        QTRY_COMPARE_WITH_TIMEOUT(server.RequestCount(QStringLiteral("/version/latest/1")), 1, 10000);
        QVERIFY(W->Progress->isVisible());
        QCOMPARE(W->Progress->Text(), QStringLiteral("Checking program update..."));
        QVERIFY(!Main().isEnabled());
        QVERIFY(Core().BusyCount() > 0);
        QVERIFY(W->Progress->AbortBtn->isEnabled());
        QTest::mouseClick(W->Progress->AbortBtn, Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(server.RequestCount(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest")), 1, 10000);
        QVERIFY(W->Progress->isVisible());
        QCOMPARE(W->Progress->Text(), QStringLiteral("Checking yt-dlp update"));
        QVERIFY(W->Progress->AbortBtn->isEnabled());
        QTest::mouseClick(W->Progress->AbortBtn, Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(Rows().size(), 3, 15000);
        QTRY_VERIFY(!W->Progress->isVisible());
        QTRY_VERIFY(Main().isEnabled());
        QTRY_COMPARE(Core().BusyCount(), 0);
        QVERIFY(!W->Update->isVisible());
        QVERIFY2(boxes.Seen.isEmpty(), qPrintable(boxes.Seen.join(QLatin1Char('\n'))));
    }
};

MVD_GUI_TEST_MAIN(TestWindowProject)
#include "test_window_project.moc"
