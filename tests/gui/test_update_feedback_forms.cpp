// The "New Version" and "Feedback" dialogs over a real core, with a loopback HTTP server
// standing in for the feedback service and for remote pictures in a change log.
#include "TaskWait.h"
#include "gui/log/FeedbackForm.h"
#include "LocalHttpServer.h"
#include "gui/dialogs/ProgressForm.h"
#include "TestEnv.h"
#include "gui/dialogs/UpdateForm.h"
#include "core/app/AppCore.h"
#include "core/feedback/FeedbackController.h"
#include "core/settings/SettingsManager.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

// Drives the update and feedback dialogs through their real widgets and checks what they show,
// open or send. Each test gets its own core from init(); a test points the service addresses in
// that core's settings at a loopback server or a made-up site before the dialog acts. Messages and
// opened links are caught by callbacks set on the forms, so results can be compared as plain
// lists. Sending is asynchronous, so those tests let the event loop run before they look at the
// outcome.
class TestUpdateFeedbackForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<TAppCore> FCore;
    // Belongs to the test object, so the folder outlives single tests and goes with its files when
    // the object is destroyed.
    QTemporaryDir FTemp;
    QStringList FErrors;
    QStringList FInfos;

    // A reference into the running core's settings, so an assignment changes what the forms read.
    // It is valid only between init() and cleanup(), because FCore owns the settings.
    TServiceSettings &Services() { return FCore->SettingsManager->Settings().Services; }

    // Replaces the form's message callbacks with recorders that store "caption|text" in call
    // order; comparing the whole list therefore also proves that nothing else was reported.
    // Confirm answers no. The callbacks hold this object, so the form must not outlive it.
    void Capture(TDialogPrompts &prompts)
    {
        prompts.Error = [this](QWidget *, const QString &caption, const QString &text) {
            FErrors.append(caption + QLatin1Char('|') + text);
        };
        prompts.Info = [this](QWidget *, const QString &caption, const QString &text) {
            FInfos.append(caption + QLatin1Char('|') + text);
        };
        prompts.Confirm = [](QWidget *, const QString &) { return false; };
    }

    // Writes the smallest valid ZIP: the end-of-archive record alone, 4 signature bytes plus 18
    // zero bytes, 22 in total, which means no entries. The name is fixed, so another call
    // overwrites the same file.
    QString WriteZip()
    {
        const QString path = FTemp.filePath(QStringLiteral("tmpABC.tmp"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        return path;
    }

private Q_SLOTS:
    // QtTest runs every test function on one object, so messages left by the previous test or data
    // row must be cleared here. When the check below fails, QtTest skips the test function.
    void init()
    {
        FErrors.clear();
        FInfos.clear();
        FCore = std::make_unique<TAppCore>(mvdtest::AppDir());
        QString error;
        QVERIFY2(FCore->Initialize(error), qPrintable(error));
    }

    void cleanup() { FCore.reset(); }

    void updateShowsRenderedChangeLogAndFetchesNothing()
    {
        mvdtest::LocalHttpServer server;
        server.SetRoute(QStringLiteral("/pic.png"), {.Status = 200, .Body = "x"});
        Services().MakerSiteUrl = QStringLiteral("http://127.0.0.1:1");
        // The picture has to exist on disk: otherwise the check at the end, that it was not
        // loaded, would pass merely because there was nothing to load.
        const QUrl localPicture = QUrl::fromLocalFile(mvdtest::AppDir() + QStringLiteral("/Data/0.png"));
        QVERIFY(QFile::exists(localPicture.toLocalFile()));
        QWidget mainWindow;
        mainWindow.show();
        TUpdateForm form(*FCore);
        form.SetMainWindow(&mainWindow);
        TUpdateData data;
        data.VersionStr = QStringLiteral("1.1.4");
        data.DownloadLink = QStringLiteral("/download");
        // The three addresses go in with a single arg() call, which replaces all markers at once;
        // a percent sequence inside one address cannot be taken for a later marker.
        data.ChangeLog = QStringLiteral("<h3>What's new</h3><ul><li><b>Faster</b> start</li><li>Fixes</li></ul>"
                                        "<img src=\"%1\"><img src=\"%2\"><link rel=\"stylesheet\" href=\"%3\">")
                             .arg(server.Url(QStringLiteral("/pic.png")), localPicture.toString(),
                                  server.Url(QStringLiteral("/s.css")));
        form.ShowNewVersion(data);

        QVERIFY(form.isVisible());
        // Unlike the feedback dialog, this one leaves the main window usable while it is open.
        QVERIFY(mainWindow.isEnabled());
        QCOMPARE(form.windowTitle(), QStringLiteral("New Version"));
        QCOMPARE(form.VersionLabel->text(), QStringLiteral("There is a new version: 1.1.4"));
        const QString plain = form.WebBrowser1->toPlainText();
        QVERIFY2(plain.contains(QStringLiteral("What's new")) && plain.contains(QStringLiteral("Faster start")),
                 qPrintable(plain));
        QVERIFY(!plain.contains(QLatin1Char('<')));
        // Markup is rendered: the first list item starts with a bold fragment.
        bool sawBold = false;
        // A fragment is a run of text with one format, so "Faster" stands apart from " start" only
        // if the bold tag was applied. With the tag ignored, no fragment would equal the word and
        // sawBold would stay false.
        for (QTextBlock b = form.WebBrowser1->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().text() == QStringLiteral("Faster"))
                    sawBold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
        QVERIFY(sawBold);
        // Painting lays out the picture; nothing may be requested for it.
        form.WebBrowser1->grab();
        // Runs the event loop for a moment, so that a request started by the painting could reach
        // the server before the count is taken.
        QTest::qWait(50);
        QCOMPARE(server.RequestCount(), 0);
        QVERIFY(!form.WebBrowser1->document()->resource(QTextDocument::ImageResource, localPicture).isValid());
    }

    void updateDownloadLink_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        const QString site = QStringLiteral("https://morvane.example");
        QTest::newRow("path on the site") << site << QStringLiteral("/download/1.1.4") << site + QStringLiteral("/download/1.1.4");
        QTest::newRow("empty link opens the site") << site << QString() << site;
        QTest::newRow("full address on the site") << site << site + QStringLiteral("/get") << site + QStringLiteral("/get");
        // A path alone gives no complete address, so the dialog closes without opening anything.
        QTest::newRow("no site: nothing opened") << QString() << QStringLiteral("/download") << QString();
    }

    void updateDownloadLink()
    {
        QFETCH(QString, site);
        QFETCH(QString, link);
        QFETCH(QString, opened);
        Services().MakerSiteUrl = site;
        TUpdateForm form(*FCore);
        QList<QUrl> urls;
        // Set before the click, so the address is recorded here in place of being opened.
        form.OpenUrl = [&](const QUrl &url) { urls.append(url); };
        TUpdateData data;
        data.VersionStr = QStringLiteral("2.0");
        data.DownloadLink = link;
        form.ShowNewVersion(data);
        QTest::mouseClick(form.DownloadBtn, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        if (opened.isEmpty())
            QVERIFY(urls.isEmpty());
        else
            QCOMPARE(urls, QList<QUrl>{QUrl(opened)});

        // Cancel only closes.
        form.ShowNewVersion(data);
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        // The count is unchanged from the first click: 1 where a link was opened, 0 in the row
        // without a site.
        QCOMPARE(urls.size(), opened.isEmpty() ? 0 : 1);
    }

    void feedbackInputChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        // Both fields are wrong here, yet one error is expected: the address is checked first and
        // the check stops there.
        QTest::newRow("empty address, empty message") << QString() << QString() << QStringLiteral("Please enter your email address.");
        QTest::newRow("invalid address") << QStringLiteral("someone@localhost") << QStringLiteral("hi")
                                         << QStringLiteral("Please enter a valid email address.");
        // The dots, the plus sign and the subdomain must pass the address check, or the error
        // would be about the address and not the message.
        QTest::newRow("empty message") << QStringLiteral("first.last+tag@mail.example.com") << QString()
                                       << QStringLiteral("Please enter your message.");
    }

    void feedbackInputChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, message);
        QFETCH(QString, error);
        mvdtest::LocalHttpServer server;
        // A working service address is set, so a request count of zero shows that the input check
        // stopped the sending.
        Services().FeedbackUrl = server.BaseUrl();
        TFeedbackForm form(*FCore);
        Capture(form.Prompts);
        form.show();
        form.EmailEdit->setText(email);
        form.MessageEdit->setPlainText(message);
        QTest::mouseClick(form.SendBtn, Qt::LeftButton);
        QCOMPARE(FErrors, QStringList{QStringLiteral("Error|") + error});
        QCOMPARE(server.RequestCount(), 0);
        QVERIFY(form.isVisible());
    }

    void feedbackAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::newRow("500 is a failure") << 500 << false;
        QTest::newRow("201 is a success") << 201 << true;
    }

    void feedbackAnswer()
    {
        QFETCH(int, status);
        QFETCH(bool, success);
        mvdtest::LocalHttpServer server;
        // The answer is held back 300 ms to leave a period in which the waiting state can be
        // observed.
        server.SetRoute(QStringLiteral("/api/FeedBack/FeedBack"), {.Status = status, .Body = "{}", .DelayMs = 300});
        Services().FeedbackUrl = server.BaseUrl();
        QWidget mainWindow;
        mainWindow.show();
        TProgressForm progress;
        progress.SetMainWindow(&mainWindow);
        TFeedbackForm form(*FCore);
        form.SetMainWindow(&mainWindow);
        form.SetProgressForm(&progress);
        Capture(form.Prompts);

        form.ShowFor(WriteZip());
        QVERIFY(form.isVisible());
        // ShowFor() blocks the main window for as long as the dialog is open; the end of the test
        // checks that it is released.
        QVERIFY(!mainWindow.isEnabled());
        QCOMPARE(form.EmailEdit->text(), QString());
        const QString email = QStringLiteral("Jane Doe <jane.doe@mail.example.com>");
        form.EmailEdit->setText(email);
        form.MessageEdit->setPlainText(QStringLiteral("It works \u20ac"));

        // While the request is under way the progress window covers the disabled dialog.
        bool dialogDisabled = false, progressShown = false;
        QString progressText;
        // Fires at 120 ms, well inside the 300 ms delay, once the wait below runs the event loop.
        // The state is only stored here and checked later, because the progress window is hidden
        // again by the time the answer has been handled.
        QTimer::singleShot(120, &form, [&] {
            dialogDisabled = !form.isEnabled();
            progressShown = progress.isVisible();
            progressText = progress.Text();
        });
        // The dialog stays live while the request is under way; the answer is shown when it comes.
        QSignalSpy sent(&form, &TFeedbackForm::Sent);
        // The spy already exists at this point, so the signal cannot be missed, however early it
        // comes.
        QTest::mouseClick(form.SendBtn, Qt::LeftButton);
        QVERIFY(sent.wait(20000));
        QVERIFY(dialogDisabled);
        QVERIFY(progressShown);
        QCOMPARE(progressText, QStringLiteral("Sending..."));
        QVERIFY(!progress.isVisible());
        QVERIFY(form.isEnabled());

        QCOMPARE(server.RequestCount(QStringLiteral("/api/FeedBack/FeedBack")), 1);
        const QByteArray body = server.Requests().first().Body;
        QVERIFY(body.contains("\"email\": \"Jane Doe <jane.doe@mail.example.com>\""));
        // The message travels as Base64, and the euro sign has become a question mark before
        // encoding: "It works ?" gives SXQgd29ya3MgPw==. The address above is sent as typed,
        // display name included.
        QVERIFY(body.contains(QByteArray("\"message\": \"") + QByteArray("It works ?").toBase64() + '"'));
        QVERIFY(body.contains(FCore->VersionText().toUtf8()));
        if (success) {
            QCOMPARE(FInfos, QStringList{QStringLiteral("Success|Thank you for your feedback!")});
            QVERIFY(FErrors.isEmpty());
            QVERIFY(!form.isVisible());
            QVERIFY(mainWindow.isEnabled());
        } else {
            QCOMPARE(FErrors, QStringList{QStringLiteral(
                                  "Error|There was a problem while sending your feedback. Please try again later.")});
            QVERIFY(FInfos.isEmpty());
            // After a failure the dialog stays open with its input, so the user can try again. The
            // main window therefore stays blocked until the dialog is closed.
            QVERIFY(form.isVisible());
            QCOMPARE(form.EmailEdit->text(), email);
            QVERIFY(!mainWindow.isEnabled());
            form.close();
            QVERIFY(mainWindow.isEnabled());
        }
    }

    void feedbackWithoutServiceSendsNothing()
    {
        Services().FeedbackUrl.clear();
        TFeedbackForm form(*FCore);
        Capture(form.Prompts);
        form.ShowFor(WriteZip());
        // Address and message are both valid, so the missing service is the only thing left to
        // report.
        form.EmailEdit->setText(QStringLiteral("a@b.cd"));
        form.MessageEdit->setPlainText(QStringLiteral("hello"));
        // Calls the handler directly and checks at once: with no service address the error is
        // reported before the call returns, with no signal to wait for.
        form.SendBtnClick();
        QCOMPARE(FErrors, QStringList{QStringLiteral("Error|") + TFeedbackController::NotConfiguredText()});
        QVERIFY(FInfos.isEmpty());
        QVERIFY(form.isVisible());
    }

    void packingWritesAnArchiveOfTheLogs()
    {
        QFile log(FCore->AppDataFolder + QStringLiteral("/test-day.nxlog"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("a log line\r\n");
        // Closing flushes the buffered line to disk before the packing reads the folder.
        log.close();
        TFeedbackController controller(*FCore);
        const QString zip = AwaitTask(controller.PackLogFiles());
        QVERIFY(!zip.isEmpty());
        QFile archive(zip);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QByteArray bytes = archive.readAll();
        QVERIFY(bytes.startsWith("PK"));
        // ZIP headers store entry names uncompressed, so the name can be found in the raw bytes
        // even if the log's content is compressed.
        QVERIFY(bytes.contains("test-day.nxlog"));
        // The test deletes the archive itself, since the path returned by the packing is not
        // inside FTemp by any arrangement made here.
        archive.remove();
        QVERIFY(!FCore->View()->IsProgressWindowVisible());
    }
};

MVD_GUI_TEST_MAIN(TestUpdateFeedbackForms)
#include "test_update_feedback_forms.moc"
