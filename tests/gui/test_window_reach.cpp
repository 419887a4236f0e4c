// Links reaching the window from outside and the window answering where the user acts:
// the browsers' message host and the "morvane://" scheme hand links to a running window,
// copied links are offered (never added unasked), a link that cannot be added stays as a
// failed row with its reason, and row commands act on every selected row.
#include "HistoryReset.h"
#include "GuiTestUtil.h"
#include "RowProbe.h"
#include "TestEnv.h"
#include "core/adding/HandedLink.h"
#include "core/app/AppCore.h"
#include "core/app/WindowLink.h"
#include "core/settings/SettingsManager.h"
#include "gui/dialogs/EncodingSelectionForm.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "gui/log/LogForm.h"
#include "gui/rows/VideoRowController.h"
#include "gui/widgets/DesktopNotifier.h"
#include "gui/widgets/DesktopOpener.h"
#include "gui/widgets/ScreenFit.h"
#include "gui/widgets/Skin.h"
#include "gui/widgets/VisibleCheckStyle.h"
#include "gui/history/HistoryForm.h"
#include "gui/window/AppWindows.h"
#include "gui/window/ClipboardBar.h"
#include "gui/window/MainForm.h"
#include "gui/window/SingleInstance.h"

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionFocusRect>
#include <QTreeView>
#include <QScreen>
#include <QSettings>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace guitest;

namespace {

// Tests add a word of their own after it. The learning engine takes that word as id and title, and
// a word with "missing" in it makes the link fail.
const QString kLink = QStringLiteral("https://www.youtube.com/watch?v=");

// An engine stand-in that tells every link of its batch file: a link with "missing" in it
// is not found (404), any other gets a document of its own; downloads as WriteFakeEngine.
QString WriteLearningEngine(const QString &dir)
{
    // The ordinary fake engine goes into the same folder, because the script hands it every call
    // without -j, which means the downloads. Its own details are not asked for here.
    WriteFakeEngine(dir, InfoJson(QStringLiteral("unused")));
    // With -j the script reads the batch file named after -a and prints one JSON line for each
    // good link. A failing link writes an error and sets the exit code to 1, but the others are
    // still answered. The id is what follows the last "v=", so a link ending in "v=good1" becomes
    // "Clip good1".
    const QString path = QDir(dir).filePath(QStringLiteral("learning-engine"));
    // Plain literals: moc misreads raw strings here and would find no test class.
    WriteText(path, QByteArray("#!/bin/sh\n"
                    "dir=$(dirname \"$0\")\n"
                    "learn=\"\"; batch=\"\"; prev=\"\"\n"
                    "for a in \"$@\"; do\n"
                    "  [ \"$a\" = \"-j\" ] && learn=1\n"
                    "  [ \"$prev\" = \"-a\" ] && batch=\"$a\"\n"
                    "  prev=\"$a\"\n"
                    "done\n"
                    "[ -n \"$learn\" ] || exec \"$dir/fake-engine\" \"$@\"\n"
                    "sleep \"$(cat \"$dir/infodelay\" 2>/dev/null || echo 0)\"\n"
                    "failed=0\n"
                    "while IFS= read -r link; do\n"
                    "  case \"$link\" in\n"
                    "    *missing*) echo \"ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found\" >&2; failed=1 ;;\n"
                    "    *) id=${link##*v=}\n"
                    "       printf '{\"id\":\"%s\",\"webpage_url\":\"%s\",\"fulltitle\":\"Clip %s\",\"duration\":65,\"formats\":[{\"format_id\":\"18\",\"ext\":\"mp4\"},{\"format_id\":\"22\",\"ext\":\"mp4\"},{\"format_id\":\"140\",\"ext\":\"m4a\"}],\"subtitles\":{\"en\":[{\"ext\":\"vtt\",\"url\":\"http://127.0.0.1:9/en.vtt\"}],\"de\":[{\"ext\":\"vtt\",\"url\":\"http://127.0.0.1:9/de.vtt\"}]}}\\n' \"$id\" \"$link\" \"$id\" ;;\n"
                    "  esac\n"
                    "done < \"$batch\"\n"
                    "exit $failed\n"));
    // The script is started as a program, so its owner needs the right to execute it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The browsers' framing: a 32-bit length in the machine's order, then the JSON.
QByteArray Framed(const QByteArray &json)
{
    // The length counts bytes, not characters. For "{}" it is 2, which a little-endian machine
    // sends as 02 00 00 00 before the two bytes of text.
    const quint32 size = quint32(json.size());
    // Left uninitialized because the copy below fills all four bytes.
    QByteArray framed(sizeof size, Qt::Uninitialized);
    std::memcpy(framed.data(), &size, sizeof size);
    return framed + json;
}

// Reads one framed answer; an empty object when none came.
QJsonObject ReadAnswer(QProcess &host, int timeoutMs = 20000)
{
    // One deadline covers both the length and the text, so a host that stops halfway cannot double
    // the wait.
    QDeadlineTimer deadline(timeoutMs);
    // qWait() keeps the event loop going, which matters because the window that has to take the
    // host's link lives in this same process.
    while (host.bytesAvailable() < 4 && !deadline.hasExpired())
        QTest::qWait(10);
    if (host.bytesAvailable() < 4)
        return {};
    quint32 size = 0;
    const QByteArray head = host.read(4);
    std::memcpy(&size, head.constData(), sizeof size);
    // An answer cut off by the deadline does not parse, and the caller gets an empty object just
    // as when none came.
    while (host.bytesAvailable() < size && !deadline.hasExpired())
        QTest::qWait(10);
    return QJsonDocument::fromJson(host.read(size)).object();
}

} // namespace

// Unlike a chain of restarts, each test here gets one fresh window from init(), and cleanup()
// drops it. Commands are mostly triggered through their actions and the row menu, and links for
// the desktop are collected in FOpened instead of being opened.
class TestWindowReach : public QObject
{
    Q_OBJECT

    QTemporaryDir FEngineDir;
    QString FEngine;
    // Made anew in init(); two tests replace it themselves to see a start with changed files.
    std::unique_ptr<TAppWindows> W;
    // What would have gone to the desktop, in order; emptied before each test.
    QList<QUrl> FOpened;

    TMainForm &Main() { return *W->Main; }
    TAppCore &Core() { return W->Main->Core(); }
    QList<TRowPtr> Rows() { return RowsOf(Main()); }
    // Finds an action by its object name and gives null when the name is unknown.
    QAction *Action(const char *name) { return Main().findChild<QAction *>(QLatin1String(name)); }
    // Goes by the link, so it also finds failed rows. A row without a video is passed over, and
    // null means that no row has the link.
    TRowPtr RowOf(const QString &link)
    {
        for (const TRowPtr &row : Rows())
            if (row->Item()->Video() && row->Item()->Video()->Url == link)
                return row;
        return nullptr;
    }
    // Returns once the core is idle, whether the link was learned or failed, so the caller has to
    // check the row's state.
    TRowPtr Paste(const QString &link)
    {
        QGuiApplication::clipboard()->setText(link);
        Action("PasteLinkAction")->trigger();
        WaitIdle(Core());
        return RowOf(link);
    }
    QStringList MenuTexts()
    {
        // Separators are left out and the mnemonic sign is removed, so "&Retry" would be read as
        // "Retry". The menu describes the row it was last opened for, so OpenRowMenu() comes
        // first.
        QStringList texts;
        for (QAction *a : Main().RowController().RowMenu()->actions())
            if (!a->isSeparator())
                texts << a->text().remove(QLatin1Char('&'));
        return texts;
    }
    // Opens the menu at the middle of the row and hides it at once. Its entries stay filled in for
    // that row and can still be read and triggered.
    void OpenRowMenu(const TRowPtr &row)
    {
        const QRect rect = Main().VideoList->visualRect(row->Index());
        Main().RowController().ShowRowMenu(rect.center() + QPoint(0, 0));
        Main().RowController().RowMenu()->hide();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuietOffscreenWarnings();
        QVERIFY(FEngineDir.isValid());
        FEngine = WriteLearningEngine(FEngineDir.path());
        // Returning true reports the link as opened, so the program goes on as after a success
        // while nothing opens on the desktop. The function holds this object and is taken away
        // again in cleanupTestCase().
        TDesktopOpener::StandIn = [this](const QUrl &url) {
            FOpened.append(url);
            return true;
        };
    }

    void init()
    {
        mvdtest::ForgetDownloadHistory();
        FOpened.clear();
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(Main().IsInitialized());
        Core().YTDlpPath = FEngine;
        Core().YoutubeDlPath = FEngine;
        TSettings &s = Core().SettingsManager->Settings();
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.UseYoutubeDl = false;
        s.UseOnlineCache = false;
        // New rows therefore start with English subtitles, which is why tests that download first
        // choose entry 0, no subtitle.
        s.PreferedSubLang = QStringLiteral("en");
        // One download at a time: the test of Stop All needs its other rows to be still waiting.
        s.ProcessCount = 1;
        s.Overwrite = 1;
        // Off by default, because Paste() also goes through the clipboard and would otherwise
        // raise an offer each time.
        s.WatchClipboard = false;
        s.NotifyBatchEnd = s.NotifyFailure = s.NotifySubscription = true;
        // A path in the settings goes before the two engine paths above, so one left by another
        // test would win.
        s.EnginePath.clear();
        s.Services = NoWebServices();
        Core().SettingsManager->Save();
        // Only the delay for learning links is reset here; a test that changes the download delay
        // puts it back itself.
        WriteText(FEngineDir.filePath(QStringLiteral("infodelay")), "0");
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
    }

    void cleanup()
    {
        // Downloads still running after a failed check are stopped before their window goes.
        for (const TVideoItemPtr &item : Core().Rows)
            item->Stop();
        DropWindow(W);
    }

    void cleanupTestCase() { TDesktopOpener::StandIn = nullptr; }

    void linkThatCannotBeAddedStaysAsAFailedRow()
    {
        const QString missing = kLink + QStringLiteral("missing1");
        QGuiApplication::clipboard()->setText(missing);
        Action("PasteLinkAction")->trigger();
        // At once, before the engine said anything.
        QCOMPARE(Rows().size(), 1);
        // The row exists before there is any answer, which is what lets a failure show on it
        // later.
        QCOMPARE(Rows().first()->StateText(), QStringLiteral("Getting details..."));
        // Learning a link must not block the window, and neither the log nor the progress window
        // may come up for it.
        QVERIFY(Main().isEnabled());
        QVERIFY(WaitIdle(Core()));
        TRowPtr row = RowOf(missing);
        QVERIFY(row);
        QCOMPARE(row->StateImg(), siFailed);
        QCOMPARE(row->StateText(), QStringLiteral("Not found (404): the video is gone or the link is wrong."));
        QVERIFY(row->StateTip().contains(QStringLiteral("HTTP Error 404")));
        QVERIFY(!W->Log->isVisible());
        QVERIFY(!W->Progress->isVisible());

        // Its menu offers Retry and Remove; Retry learns it again.
        OpenRowMenu(row);
        QVERIFY(MenuTexts().contains(QStringLiteral("Retry")));
        QVERIFY(MenuTexts().contains(QStringLiteral("Remove")));
        Action("RetryDetailsAction")->trigger();
        // The retry starts at once and clears the old failure from the row; the same link then
        // fails in the same way.
        QCOMPARE(row->StateText(), QStringLiteral("Getting details..."));
        QVERIFY(WaitIdle(Core()));
        QCOMPARE(row->StateImg(), siFailed);

        // A good link beside it is learned and fills its row in.
        TRowPtr good = Paste(kLink + QStringLiteral("good1"));
        QVERIFY(good);
        // The engine reports a duration of 65 seconds, shown as 1 minute and 5 seconds in front of
        // the title.
        QCOMPARE(good->Title(), QStringLiteral("[00:01:05] Clip good1"));
        QCOMPARE(good->StateText(), QStringLiteral("Idle"));
        QCOMPARE(good->FormatBtn->text(), QStringLiteral("720p MP4"));

        // Remove takes the failed row away.
        TBoxAnswerer yes(QMessageBox::Yes);
        OpenRowMenu(row);
        for (QAction *a : Main().RowController().RowMenu()->actions())
            if (a->text().remove(QLatin1Char('&')) == QLatin1String("Remove"))
                a->trigger();
        QCOMPARE(Rows().size(), 1);
        QVERIFY(!RowOf(missing));
    }

    void handedLinksBecomeRows_data()
    {
        // param is what a second start receives and added the link that must come of it; an empty
        // added means that nothing may be listed.
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("added");
        QTest::newRow("plain link") << kLink + QStringLiteral("plain1") << kLink + QStringLiteral("plain1");
        // The link is percent-encoded, so its "&" travels as %26. Left bare, "&t=5" would be read
        // as a second parameter of the morvane address and be cut off the link.
        QTest::newRow("scheme") << QStringLiteral("morvane://add?url=")
                                       + QString::fromLatin1(QUrl::toPercentEncoding(kLink + QStringLiteral("sch1&t=5")))
                                << kLink + QStringLiteral("sch1&t=5");
        // Decodes to a javascript link, which is not a web address and so must not become a row.
        QTest::newRow("scheme of a non-web link") << QStringLiteral("morvane://add?url=javascript%3Aalert(1)") << QString();
        // The link itself would do, but "add" is the only action that lists one.
        QTest::newRow("another action") << QStringLiteral("morvane://run?url=https%3A%2F%2Fa.example%2F") << QString();
    }

    void handedLinksBecomeRows()
    {
        QFETCH(QString, param);
        QFETCH(QString, added);
        Main().SecondStartParams({param});
        if (added.isEmpty()) {
            // Nothing is expected, and nothing cannot be polled for, so a short fixed wait gives a
            // wrong row time to appear.
            QTest::qWait(50);
            QCOMPARE(Rows().size(), 0);
            return;
        }
        // The row is there as soon as the call returns; its details follow once the engine has
        // answered.
        QCOMPARE(Rows().size(), 1);
        QVERIFY(WaitIdle(Core()));
        QVERIFY(RowOf(added));
        QCOMPARE(RowOf(added)->StateText(), QStringLiteral("Idle"));
    }

    void schemeAndNativeHostReachTheRunningWindow()
    {
        const QString program = mvdtest::AppDir() + QStringLiteral("/MorvaneVideoDownloader");
        const QString hostProgram = mvdtest::AppDir() + QStringLiteral("/morvane-native-host");
        // The test needs both built programs and is skipped, not failed, when either of them
        // cannot be run.
        if (!QFileInfo(program).isExecutable() || !QFileInfo(hostProgram).isExecutable())
            QSKIP("the programs were not built");
        // The window listens as the program wires it.
        TSingleInstance instance;
        // The claim has to succeed as the first instance; otherwise another running window would
        // receive the links sent below.
        QCOMPARE(instance.Claim(TAppCore::DefaultTempFolder()), TSingleInstance::clFirst);
        QVERIFY(instance.Listen());
        connect(&instance, &TSingleInstance::ParamsReceived, &Main(),
                [this](const QStringList &args) { Main().SecondStartParams(args); });
        // Comes after the connection above, so that no link is delivered before somebody takes it.
        instance.StartDelivering();

        // The desktop opens "morvane://add?url=..." with the program: a second start.
        const QString schemed = kLink + QStringLiteral("scheme2");
        QProcess second;
        // The whole link is encoded for the same reason as in the data rows above: it is one
        // parameter inside another address.
        second.start(program, {QStringLiteral("morvane://add?url=") + QString::fromLatin1(QUrl::toPercentEncoding(schemed))});
        // Waited for with the event loop running: the window in this process answers it.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        // The second start hands its link over and ends normally without staying open as a window
        // of its own.
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(RowOf(schemed), 15000);

        // The browser starts the host with the extension's origin and speaks its protocol.
        QProcess host;
        host.start(hostProgram, {QStringLiteral("chrome-extension://aejaaoimncapfhkpepmhjcenekpdceje/")});
        QVERIFY(host.waitForStarted());
        const QString sent = kLink + QStringLiteral("host3");
        host.write(Framed(QJsonDocument(QJsonObject{{QStringLiteral("action"), QStringLiteral("add")},
                                                    {QStringLiteral("url"), sent}})
                              .toJson(QJsonDocument::Compact)));
        // The whole object is compared, so a success carries nothing but "ok".
        QCOMPARE(ReadAnswer(host), (QJsonObject{{QStringLiteral("ok"), true}}));
        QTRY_VERIFY_WITH_TIMEOUT(RowOf(sent), 15000);
        QVERIFY(WaitIdle(Core()));
        QCOMPARE(RowOf(sent)->Title(), QStringLiteral("[00:01:05] Clip host3"));

        // What the host refuses, on the same connection; nothing reaches the window.
        const int rows = Rows().size();
        // Each message comes with the exact error expected: other schemes, a space in the link, a
        // number or nothing in place of the link, another action, an array, and text that is no
        // JSON.
        const QList<QPair<QByteArray, QString>> refused{
            {"{\"action\":\"add\",\"url\":\"file:///etc/passwd\"}", QStringLiteral("Only web links (http or https) can be added.")},
            {"{\"action\":\"add\",\"url\":\"javascript:alert(1)\"}", QStringLiteral("Only web links (http or https) can be added.")},
            {"{\"action\":\"add\",\"url\":\"https://a.example/x y\"}", QStringLiteral("Only web links (http or https) can be added.")},
            {"{\"action\":\"add\",\"url\":42}", QStringLiteral("Only web links (http or https) can be added.")},
            {"{\"action\":\"add\"}", QStringLiteral("Only web links (http or https) can be added.")},
            {"{\"action\":\"run\",\"url\":\"https://a.example/\"}", QStringLiteral("Unknown action; only \"add\" is understood.")},
            {"[\"add\",\"https://a.example/\"]", QStringLiteral("The message is not a JSON object.")},
            {"not json", QStringLiteral("The message is not a JSON object.")},
        };
        // All of them go through one running host, so a refusal must not end it or put the stream
        // out of step.
        for (const auto &[message, error] : refused) {
            host.write(Framed(message));
            const QJsonObject answer = ReadAnswer(host);
            // The default is true, so an answer that never came or has no "ok" fails here instead
            // of passing as a refusal.
            QCOMPARE(answer.value(QStringLiteral("ok")).toBool(true), false);
            QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
        }
        // A link longer than any real one.
        host.write(Framed(QByteArray("{\"action\":\"add\",\"url\":\"https://a.example/") + QByteArray(9000, 'a') + "\"}"));
        QCOMPARE(ReadAnswer(host).value(QStringLiteral("ok")).toBool(true), false);
        // A message beyond the cap ends the host: the stream cannot be trusted after it.
        const quint32 huge = 1u << 30;
        QByteArray head(4, Qt::Uninitialized);
        std::memcpy(head.data(), &huge, 4);
        host.write(head);
        QCOMPARE(ReadAnswer(host).value(QStringLiteral("error")).toString(), QStringLiteral("The message is too large."));
        // (It may have ended while the answer was read.)
        QTRY_COMPARE_WITH_TIMEOUT(host.state(), QProcess::NotRunning, 10000);
        QCOMPARE(host.exitCode(), 1);
        // Gives a link that slipped through time to reach the window before the rows are counted.
        QTest::qWait(100);
        QCOMPARE(Rows().size(), rows);

        // The browser closing the stream ends the host quietly.
        QProcess quiet;
        quiet.start(hostProgram, {});
        QVERIFY(quiet.waitForStarted());
        // Closing the write side is the end of input for the host, which then leaves with code 0,
        // unlike the 1 after a message that is too large.
        quiet.closeWriteChannel();
        QVERIFY(quiet.waitForFinished(10000));
        QCOMPARE(quiet.exitCode(), 0);
    }

    void copiedLinksAreOfferedNeverAdded()
    {
        // Off: nothing is offered.
        QGuiApplication::clipboard()->setText(kLink + QStringLiteral("c0"));
        QTest::qWait(50);
        QVERIFY(!Main().ClipboardBar->isVisible());

        Core().SettingsManager->Settings().WatchClipboard = true;
        Core().SettingsManager->Save();
        // The text holds three links, c1, c2 and c1 again; the repeated one counts once, which
        // makes 2.
        QGuiApplication::clipboard()->setText(QStringLiteral("look: %1c1 and\n%1c2 %1c1").arg(kLink));
        QTRY_VERIFY(Main().ClipboardBar->isVisible());
        QCOMPARE(Main().ClipboardBar->Text->text(), QStringLiteral("Add 2 copied links?"));
        QGuiApplication::clipboard()->setText(kLink + QStringLiteral("c3"));
        // A later copy adds to the open offer and does not replace it: 2 and 1 make 3.
        QTRY_COMPARE(Main().ClipboardBar->Text->text(), QStringLiteral("Add 3 copied links?"));
        // Text without a link, and a link already listed, add nothing to the offer.
        QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
        QTest::qWait(50);
        QCOMPARE(Main().ClipboardBar->Text->text(), QStringLiteral("Add 3 copied links?"));
        QCOMPARE(Rows().size(), 0);

        Main().ClipboardBar->AddBtn->click();
        // The bar goes at once and the three rows are there at once; only their details need the
        // engine.
        QVERIFY(!Main().ClipboardBar->isVisible());
        QCOMPARE(Rows().size(), 3);
        QVERIFY(WaitIdle(Core()));
        // The rows follow the order of copying, so c3 comes last.
        QCOMPARE(Rows().at(2)->Title(), QStringLiteral("[00:01:05] Clip c3"));

        // Already in the list since the click above, so there is nothing to offer.
        QGuiApplication::clipboard()->setText(kLink + QStringLiteral("c3"));
        QTest::qWait(50);
        QVERIFY(!Main().ClipboardBar->isVisible());
        QGuiApplication::clipboard()->setText(kLink + QStringLiteral("c4"));
        QTRY_COMPARE(Main().ClipboardBar->Text->text(), QStringLiteral("Add 1 copied link?"));
        // Dismissing drops the offer and leaves the list as it was.
        Main().ClipboardBar->DismissBtn->click();
        QVERIFY(!Main().ClipboardBar->isVisible());
        QCOMPARE(Rows().size(), 3);
    }

    void rowCommandsActOnEverySelectedRow()
    {
        for (int n = 1; n <= 4; ++n)
            QVERIFY(Paste(kLink + QStringLiteral("sel%1").arg(n)));
        QCOMPARE(Rows().size(), 4);
        Main().VideoList->selectAll();
        QCOMPARE(Main().VideoList->SelectedRows().size(), 4);

        // Format: chosen once in the dialog for the row clicked, taken by all four.
        Main().RowController().ChooseFormat(1);
        QComboBox *formats = W->FormatSelection->FormatsList();
        const int audio = formats->findText(QStringLiteral("M4A (audio)"), Qt::MatchContains);
        // Without an audio entry any entry but the current one will do, so that the change can be
        // seen: 1 when the list stands at 0, otherwise 0.
        const int other = audio >= 0 ? audio : (formats->currentIndex() == 0 ? 1 : 0);
        const QString wanted = formats->itemText(other);
        formats->setCurrentIndex(other);
        // Qt sends activated only for a user's choice, so it is emitted here after the index was
        // set.
        Q_EMIT formats->activated(other);
        W->FormatSelection->close();
        for (const TRowPtr &row : Rows())
            QCOMPARE(row->FormatBtn->text(), wanted);

        // Subtitle: German for all.
        for (const TRowPtr &row : Rows())
            QVERIFY(row->SubtitleBtn->isEnabled() || wanted.contains(QStringLiteral("audio"), Qt::CaseInsensitive));
        // An audio format switches the subtitle buttons off, so this part runs only when another
        // format was taken.
        if (Rows().first()->SubtitleBtn->isEnabled()) {
            Main().RowController().ChooseSubtitle(0);
            QComboBox *subs = W->SubtitleSelection->List();
            const int german = subs->findText(QStringLiteral("German"), Qt::MatchContains);
            QVERIFY(german >= 0);
            subs->setCurrentIndex(german);
            Q_EMIT subs->activated(german);
            W->SubtitleSelection->close();
            for (const TRowPtr &row : Rows())
                QVERIFY2(row->SubtitleBtn->text().contains(QStringLiteral("German")), qPrintable(row->SubtitleBtn->text()));
        }

        // Copy links: all four, one a line, in list order.
        Main().RowController().CopySelectedLinks();
        // Four parts also mean that no line break follows the last link.
        QCOMPARE(QGuiApplication::clipboard()->text().split(QLatin1Char('\n')).size(), 4);
        QCOMPARE(QGuiApplication::clipboard()->text().split(QLatin1Char('\n')).last(), kLink + QStringLiteral("sel4"));

        // Only two selected: a choice for a row outside the selection acts on that row alone.
        Main().VideoList->clearSelection();
        Main().VideoList->selectionModel()->select(Rows().at(0)->Index(), QItemSelectionModel::Select);
        Main().VideoList->selectionModel()->select(Rows().at(1)->Index(), QItemSelectionModel::Select);
        // Row 3 lies outside the selection and stands alone; row 1 lies inside it and brings row 0
        // along.
        QCOMPARE(Main().RowController().RowsToActOn(3).size(), 1);
        QCOMPARE(Main().RowController().RowsToActOn(1).size(), 2);
    }

    void finishedRowOpensItsFile()
    {
        TRowPtr row = Paste(kLink + QStringLiteral("done1"));
        QVERIFY(row);
        // Downloads go to a folder of this test, which also shows that the output folder of the
        // settings is the one used.
        QTemporaryDir out;
        Core().SettingsManager->Settings().OutputFolderPath = out.path();
        Core().SettingsManager->Save();
        OpenRowMenu(row);
        // Nothing has been downloaded yet, so there is no file to open.
        QVERIFY(!MenuTexts().contains(QStringLiteral("Open file")));
        // No subtitle: the stand-in's file is no media FFmpeg could join one with.
        Main().RowController().SubtitleChosen(*row->Item(), 0);
        row->DownloadBtn->click();
        QTRY_VERIFY2_WITH_TIMEOUT(row->Item()->IsDone(), qPrintable(row->StateText() + QLatin1Char(' ') + row->StateTip()), 20000);
        // Asks the controller for the path, the same one the opened links are compared with below.
        const QString file = Main().RowController().FinishedFile(row->Row());
        QVERIFY(QFileInfo(file).isFile());
        QVERIFY(file.startsWith(out.path()));

        // A double click opens the file through the desktop's opener.
        Main().VideoList->doubleClicked(row->Index());
        QCOMPARE(FOpened, QList<QUrl>{QUrl::fromLocalFile(file)});
        // So does Enter on it.
        Main().VideoList->setCurrentIndex(row->Index());
        // The key goes to the list, which needs a current row for Enter to act on.
        Main().VideoList->setFocus();
        QTest::keyClick(Main().VideoList, Qt::Key_Return);
        QCOMPARE(FOpened.size(), 2);
        QCOMPARE(FOpened.last(), QUrl::fromLocalFile(file));

        // Opened again, because the entries have to match the row's new state.
        OpenRowMenu(row);
        QStringList texts = MenuTexts();
        for (const char *entry : {"Open file", "Show in folder", "Play"})
            QVERIFY2(texts.contains(QLatin1String(entry)), entry);
        Action("ShowInFolderAction")->trigger();
        // The folder that holds the file is opened, not the file itself.
        QCOMPARE(FOpened.last(), QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        Action("PlayAction")->trigger();
        QCOMPARE(FOpened.last(), QUrl::fromLocalFile(file));
    }

    void stopAllLeavesEveryRowCurrent()
    {
        for (int n = 1; n <= 3; ++n)
            QVERIFY(Paste(kLink + QStringLiteral("stop%1").arg(n)));
        // Entry 0 means no subtitle, so the downloads need no joining with one.
        for (const TRowPtr &row : Rows())
            Main().RowController().SubtitleChosen(*row->Item(), 0);
        // A summary of an earlier batch in the status bar.
        Main().statusBar()->showMessage(QStringLiteral("Downloads finished: 1 succeeded, 0 failed"));
        // Long enough for the first row to be running still when Stop All is pressed.
        WriteText(FEngineDir.filePath(QStringLiteral("delay")), "3");
        Main().DownloadAllBtn->click();
        QVERIFY(Core().IsBatchDownloadMode);
        // Starting a batch clears the old summary, which would otherwise look like the result of
        // the new one.
        QVERIFY(Main().statusBar()->currentMessage().isEmpty());
        QTRY_COMPARE(Rows().at(0)->Item()->State(), tdsDownloading);
        // Only one download may run at a time, so the second row waits.
        QCOMPARE(Rows().at(1)->StateText(), QStringLiteral("Waiting"));

        // The list stays where the user put it while rows start.
        QCOMPARE(Main().VideoList->verticalScrollBar()->value(), 0);

        // Agrees to the question that stopping a batch asks; its text is checked below.
        TBoxAnswerer yes(QMessageBox::Yes);
        Main().StopAllBtn->click();
        QCOMPARE(yes.Seen, QStringList{QStringLiteral("Stop|Stop batch downloads?")});
        QVERIFY(!Core().IsBatchDownloadMode);
        // Rows that never started say so no more; the running one ends as stopped.
        for (int i : {1, 2}) {
            QCOMPARE(Rows().at(i)->StateText(), QStringLiteral("Idle"));
            // isVisibleTo() asks whether the button is shown within its row, even if the row
            // itself is scrolled out of sight.
            QVERIFY(Rows().at(i)->DownloadBtn->isVisibleTo(Rows().at(i)));
        }
        // Polled, because the running engine needs a moment to end; the waiting rows had nothing
        // to end and were checked at once.
        QTRY_COMPARE_WITH_TIMEOUT(Rows().at(0)->StateText(), QStringLiteral("Stopped by user"), 15000);
        // Put back by hand, since init() leaves this file alone.
        WriteText(FEngineDir.filePath(QStringLiteral("delay")), "0");
    }

    void stopQuestionEndsWithTheBatch()
    {
        QVERIFY(Paste(kLink + QStringLiteral("quick1")));
        Main().RowController().SubtitleChosen(*Rows().first()->Item(), 0);
        // Longer than the 100 ms after which the timer looks for the question, and short enough
        // for the batch to end while the question is open.
        WriteText(FEngineDir.filePath(QStringLiteral("delay")), "0.3");
        Main().DownloadAllBtn->click();
        QVERIFY(Core().IsBatchDownloadMode);
        bool asked = false;
        // Started before the click, because the click returns only when the question is closed;
        // the timer fires while it is open.
        QTimer::singleShot(100, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    asked = box->text() == QLatin1String("Stop batch downloads?");
        });
        // Nobody answers: the batch ends by itself and takes its question with it.
        Main().StopAllBtn->click();
        // Shows that the question really was up; without it the test would also pass if nothing
        // had been asked.
        QVERIFY(asked);
        QVERIFY(!Core().IsBatchDownloadMode);
        // The batch ended by finishing and not by being stopped.
        QVERIFY(Rows().first()->Item()->IsDone());
        // No box may stay behind for a batch that is over.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QMessageBox *>(w) || !w->isVisible());
        WriteText(FEngineDir.filePath(QStringLiteral("delay")), "0");
    }

    void keyboardReachesEveryCommand()
    {
        const QList<QPair<const char *, QKeySequence>> keys{
            {"ExitAction", QKeySequence(Qt::CTRL | Qt::Key_Q)},
            {"ImportProjectAction", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"ExportProjectAction", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"AboutAction", QKeySequence(Qt::Key_F1)},
            {"FindAction", QKeySequence(Qt::CTRL | Qt::Key_F)},
        };
        for (const auto &[name, key] : keys) {
            // Checked before use, because a wrong name gives null and the next line would crash on
            // it.
            QVERIFY2(Action(name), name);
            QCOMPARE(Action(name)->shortcut(), key);
        }
        for (int n = 1; n <= 3; ++n)
            QVERIFY(Paste(kLink + QStringLiteral("key%1").arg(n)));

        // The list reached by the keyboard has a current row at once.
        QVERIFY(!Main().VideoList->currentIndex().isValid());
        Main().activateWindow();
        Main().VideoList->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(Main().VideoList->currentIndex().isValid());
        QCOMPARE(Main().VideoList->currentIndex().row(), 0);

        // Shift+F10 and the menu key open the row menu at the current row.
        QTest::keyClick(Main().VideoList, Qt::Key_Down);
        for (const auto &[key, modifiers] : QList<QPair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}}) {
            QTest::keyClick(Main().VideoList, key, modifiers);
            QMenu *menu = Main().RowController().RowMenu();
            QTRY_VERIFY(menu->isVisible());
            // The menu's commands act on the selection, so the current row has to be in it.
            QVERIFY(Main().VideoList->selectionModel()->isSelected(Rows().at(1)->Index()));
            menu->hide();
        }

        // Ctrl+F: rows whose title or link lack the text hide; Escape shows them all.
        Action("FindAction")->trigger();
        QVERIFY(Main().SearchEdit->isVisible());
        // Typed in capitals while the links say key2, so the search must not depend on case; key1
        // and key3 are hidden.
        QTest::keyClicks(Main().SearchEdit, QStringLiteral("KEY2"));
        QVERIFY(Main().VideoList->isRowHidden(0));
        QVERIFY(!Main().VideoList->isRowHidden(1));
        QVERIFY(Main().VideoList->isRowHidden(2));
        // A row that comes while a search is on is searched too.
        QVERIFY(Paste(kLink + QStringLiteral("other4")));
        QVERIFY(Main().VideoList->isRowHidden(3));
        // Escape ends the search and does more than close the field: every row has to come back,
        // the one pasted meanwhile too.
        QTest::keyClick(Main().SearchEdit, Qt::Key_Escape);
        QVERIFY(!Main().SearchEdit->isVisible());
        for (int row = 0; row < Rows().size(); ++row)
            QVERIFY(!Main().VideoList->isRowHidden(row));
    }

    void noticesGoToTheDesktopWithoutATray()
    {
        QStringList notices;
        // Takes each notice in place of the desktop. It holds a reference to the local list, so it
        // must not outlive this test.
        TDesktopNotifier::StandIn = [&notices](const QString &summary, const QString &body) {
            notices << summary + QStringLiteral(": ") + body;
        };
        // A failed check returns from the test early, and the guard removes the function in that
        // case too.
        auto restore = qScopeGuard([] { TDesktopNotifier::StandIn = nullptr; });
        // The test's desktop has no tray: a batch's end, a failure and new subscription
        // videos are notices of the desktop, each switchable.
        QVERIFY(!Main().TrayIcon || !QSystemTrayIcon::supportsMessages());
        QVERIFY(Paste(kLink + QStringLiteral("note1")));
        Main().RowController().SubtitleChosen(*Rows().first()->Item(), 0);
        Main().DownloadAllBtn->click();
        QTRY_VERIFY(!Core().IsBatchDownloadMode);
        QCOMPARE(notices, QStringList{QStringLiteral("Downloads finished: 1 succeeded, 0 failed")});

        TRowPtr failed = Paste(kLink + QStringLiteral("missing9"));
        QVERIFY(failed);
        // The notice of a failure may come some time after the row has failed, so it is waited
        // for.
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 2, 5000);
        QCOMPARE(notices.last(), QStringLiteral("Download failed: ") + kLink + QStringLiteral("missing9"));

        // Called directly, so no subscription has to be set up for it.
        Main().NotifySubscriptionEntries(QStringLiteral("Channel"), 3);
        QCOMPARE(notices.last(), QStringLiteral("New videos: 3 new videos of Channel"));

        // Each switched off.
        TSettings &s = Core().SettingsManager->Settings();
        s.NotifyBatchEnd = false;
        s.NotifyFailure = false;
        s.NotifySubscription = false;
        Core().SettingsManager->Save();
        notices.clear();
        Main().NotifySubscriptionEntries(QStringLiteral("Channel"), 3);
        QVERIFY(Paste(kLink + QStringLiteral("missing10")));
        QVERIFY(Paste(kLink + QStringLiteral("note2")));
        Main().RowController().SubtitleChosen(*Rows().last()->Item(), 0);
        Main().DownloadAllBtn->click();
        QTRY_VERIFY(!Core().IsBatchDownloadMode);
        // Failure notices can come late, so the list is checked only after a wait that gives one
        // time to arrive.
        QTest::qWait(1700);
        QCOMPARE(notices, QStringList());
    }

    void windowsFitTheScreen_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("area");
        // rect is the saved place, area the free part of the screen and fitted the place expected.
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 1280, 800);
        // Already inside, so it must not be moved or resized.
        QTest::newRow("fits") << QRect(100, 100, 600, 400) << screen << QRect(100, 100, 600, 400);
        // 1800 x 1100 is larger than the screen both ways, so the size is cut to 1280 x 800 and
        // the corner moves to 0, 0.
        QTest::newRow("saved at 1x, shown at 2x") << QRect(40, 30, 1800, 1100) << screen << QRect(0, 0, 1280, 800);
        // 1000 + 600 reaches 1600 on a screen 1280 wide; the window keeps its size and moves left
        // to 1280 - 600 = 680.
        QTest::newRow("off the right edge") << QRect(1000, 100, 600, 400) << screen << QRect(680, 100, 600, 400);
        // The area starts at x = 1280, so 1300 is inside and stays. Only the top, 20 pixels above
        // the screen, moves to 0.
        QTest::newRow("second screen") << QRect(1300, -20, 900, 500) << QRect(1280, 0, 1920, 1080)
                                       << QRect(1300, 0, 900, 500);
    }

    void windowsFitTheScreen()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, area);
        QFETCH(QRect, fitted);
        QCOMPARE(TScreenFit::Fit(rect, area), fitted);
    }

    void savedSizesComeBackWithinTheScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A place saved on a larger screen (or at a smaller scale).
        QSettings ini(QDir(Core().AppDataFolder).filePath(QStringLiteral("pos1.ini")), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("MainForm"));
        ini.setValue(QStringLiteral("Left"), 50);
        ini.setValue(QStringLiteral("Top"), 40);
        // Twice the free area in each direction, so the saved size cannot fit on this screen.
        ini.setValue(QStringLiteral("Width"), area.width() * 2);
        ini.setValue(QStringLiteral("Height"), area.height() * 2);
        ini.setValue(QStringLiteral("Maximized"), false);
        ini.endGroup();
        // QSettings may hold values back; sync() writes them to the file before the next window
        // reads it.
        ini.sync();
        // The window from init() has already taken its place, so a new one is needed to read the
        // changed file.
        DropWindow(W);
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
        QVERIFY2(Main().width() <= area.width() && Main().height() <= area.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(Main().width()).arg(Main().height()).arg(area.width()).arg(area.height())));
        // A window of the right size could still lie outside the screen, so some part of it has to
        // be on it.
        QVERIFY(area.intersects(Main().geometry()));
        // The history window, wider by design than a small screen, fits as well.
        Main().HistoryClick();
        QWidget *history = Main().HistoryForm();
        QTRY_VERIFY(history->isVisible());
        QVERIFY2(history->width() <= area.width(), qPrintable(QString::number(history->width())));
        history->close();
    }

    void pickerFocusFrameIsVisible()
    {
        // The frame around the current entry of a list with tick boxes, in both looks.
        for (int skin : {0, 1}) {
            TSkin::Apply(skin);
            QTreeView view;
            // Puts the style with the visible tick boxes on the view; the frame below is drawn by
            // that style.
            TVisibleCheckStyle::Apply(&view);
            QImage image(120, 24, QImage::Format_ARGB32);
            // Starts from the list's plain background, so that pixels in the highlight colour can
            // only come from the frame.
            image.fill(view.palette().color(QPalette::Base));
            QStyleOptionFocusRect option;
            option.initFrom(&view);
            option.rect = image.rect();
            // Qt styles may leave the focus frame out unless the focus is marked as coming from
            // the keyboard.
            option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
            QPainter painter(&image);
            view.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, view.viewport());
            painter.end();
            const QColor highlight = view.palette().color(QPalette::Highlight);
            // A full frame two pixels wide on 120 x 24 has 2880 - 116 x 20 = 560 pixels. The limit
            // below is 2 x 144 x 2 - 32 = 544, so a few corner pixels may differ, while a frame
            // one pixel wide, 284, fails.
            int framed = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    framed += image.pixelColor(x, y) == highlight;
            // All the way round, two pixels wide.
            QVERIFY2(framed >= 2 * (image.width() + image.height()) * 2 - 32, qPrintable(QString::number(framed)));
        }
        // The look belongs to the whole program, so the first one is put back for the tests that
        // follow.
        TSkin::Apply(0);
    }

    void screenshotsOfTheNewParts()
    {
        // Pictures for the eye, in both looks, when asked for (MVD_SCREENSHOT_DIR).
        const QString dir = qEnvironmentVariable("MVD_SCREENSHOT_DIR");
        // An ordinary run has no folder for pictures and leaves this test out.
        if (dir.isEmpty())
            QSKIP("MVD_SCREENSHOT_DIR is not set");
        QDir().mkpath(dir);
        Main().resize(900, 520);
        QVERIFY(Paste(kLink + QStringLiteral("shot1")));
        QVERIFY(Paste(kLink + QStringLiteral("missing-shot")));
        Core().SettingsManager->Settings().WatchClipboard = true;
        Core().SettingsManager->Save();
        QGuiApplication::clipboard()->setText(QStringLiteral("%1a %1b %1c").arg(kLink));
        QTRY_VERIFY(Main().ClipboardBar->isVisible());
        // Learning now takes 30 seconds, so the row added below is still getting its details when
        // the pictures are taken.
        WriteText(FEngineDir.filePath(QStringLiteral("infodelay")), "30");
        QGuiApplication::clipboard()->setText(kLink + QStringLiteral("slow"));
        Main().ClipboardBar->AddBtn->click();
        // Adding closed the bar, so new links are copied to have it in the picture again.
        QGuiApplication::clipboard()->setText(QStringLiteral("%1d %1e %1f").arg(kLink));
        QTRY_VERIFY(Main().ClipboardBar->isVisible());
        Action("FindAction")->trigger();
        for (int skin : {0, 1}) {
            TSkin::Apply(skin);
            QTest::qWait(50);
            const QString look = skin ? QStringLiteral("dark") : QStringLiteral("light");
            Main().grab().save(QDir(dir).filePath(QStringLiteral("main-reach-%1.png").arg(look)));
            // Fills the menu for the failed row and hides it; it is then opened again at a fixed
            // place to be drawn.
            OpenRowMenu(RowOf(kLink + QStringLiteral("missing-shot")));
            QMenu *menu = Main().RowController().RowMenu();
            menu->popup(QPoint(0, 0));
            QTest::qWait(50);
            menu->grab().save(QDir(dir).filePath(QStringLiteral("row-menu-failed-%1.png").arg(look)));
            menu->hide();
        }
        TSkin::Apply(0);
        // Later runs are quick again, and the row still being learned is stopped so as not to wait
        // out its 30 seconds.
        WriteText(FEngineDir.filePath(QStringLiteral("infodelay")), "0");
        for (const TVideoItemPtr &item : Core().Rows)
            item->Stop();
    }

    void enginePathOfTheSettingsIsTheOneThatRuns()
    {
        // The program's own engine paths lead nowhere; the settings name the engine to run.
        Core().YTDlpPath = Core().YoutubeDlPath = FEngineDir.filePath(QStringLiteral("not-here"));
        TSettings &s = Core().SettingsManager->Settings();
        s.EnginePath = FEngine;
        Core().SettingsManager->Save();
        // The path in the settings wins over both of the program's own, which lead nowhere here.
        QCOMPARE(Core().GetEnginePath(), FEngine);
        TRowPtr row = Paste(kLink + QStringLiteral("own1"));
        QVERIFY(row);
        // The title can only have come from the named engine, so it was really run and not just
        // reported.
        QCOMPARE(row->Title(), QStringLiteral("[00:01:05] Clip own1"));

        // One that is not there: plain words on the row and in the window, no system call's.
        s.EnginePath = FEngineDir.filePath(QStringLiteral("gone/yt-dlp"));
        Core().SettingsManager->Save();
        TRowPtr missing = Paste(kLink + QStringLiteral("own2"));
        QVERIFY(missing);
        QCOMPARE(missing->StateImg(), siFailed);
        // The reason is on the row itself and tells the user where to choose another engine; the
        // tip must not show the name of the failed system call either.
        QCOMPARE(missing->StateText(), QStringLiteral("The download engine is missing or cannot be run; choose it in "
                                                      "the settings (Program page) or install it again."));
        QVERIFY(!missing->StateTip().contains(QStringLiteral("execvp")));
        QVERIFY(Core().MissingEngineMessage().contains(QStringLiteral("named in the settings is not there")));
        // The path that leads nowhere is saved by now, so the new window meets it at its start and
        // says so in the status bar, without opening the log.
        DropWindow(W);
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
        QCOMPARE(Main().statusBar()->currentMessage(), Core().MissingEngineMessage());
        QVERIFY(!W->Log->isVisible());
        // Asked for anew, because s belonged to the window dropped above. The empty path is saved,
        // so the settings file no longer names an engine that is not there.
        Core().SettingsManager->Settings().EnginePath.clear();
        Core().SettingsManager->Save();
    }
};

// The class is declared in this .cpp file with Q_OBJECT, so its moc output has to be included
// below for the program to link.
MVD_GUI_TEST_MAIN(TestWindowReach)
#include "test_window_reach.moc"
