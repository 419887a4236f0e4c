/*
 * Drives the log packager, the feedback sender and the email check through their public calls,
 * with real files and a local HTTP server. The package tests write logs to a temporary folder, run
 * TLogPackageThread to its end and read the archive back with Python's zipfile, so the reader is
 * independent of the writer. The feedback tests give TFeedbackThread an archive path and compare
 * its outcome with the requests the server recorded. That server is shared by the whole class, so
 * its request log is emptied before each test. Both threads are configured, started, then polled
 * until IsRunning turns false; results are read only after that.
 */
#include "LocalHttpServer.h"
#include "SecretForms.h"
#include "core/settings/SettingsManager.h"
#include "TestEnv.h"

#include "core/feedback/FeedbackThread.h"
#include "core/feedback/LogPackageThread.h"
#include "core/util/EmailValidator.h"
#include "TaskWait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using mvdtest::HttpResponse;
using mvdtest::LocalHttpServer;

namespace {

// QVERIFY needs a void function, since on failure it records the error and returns. By default it
// leaves only this helper; the calling test goes on.
void WriteFile(const QString &path, const QByteArray &data)
{
    // Creates missing parent folders, so a test can write straight into a subfolder such as
    // "/old".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The archive as Python's zipfile sees it: [[name, compress_type, content], ...].
QJsonArray ReadZipWithPython(const QString &path)
{
    // testzip checks the CRC of each entry and gives None when all match; otherwise the assert
    // ends Python with a non-zero exit code. An entry that is not UTF-8 fails the same way.
    // json.dumps escapes non-ASCII text, so the console encoding plays no part.
    const QString script = QStringLiteral(
        "import json,sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "print(json.dumps([[i.filename,i.compress_type,z.read(i).decode('utf-8')] for i in z.infolist()]))\n");
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    // waitForFinished is false both on a timeout and when python3 could not be started at all.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        // Deliberately not an empty array: the empty archive test expects exactly that and would
        // pass on a failed read.
        return {{QStringLiteral("python3 could not read the archive")}};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The thread object is gone when this returns, yet callers open the file afterwards, so the
// archive has to outlive the object that wrote it.
QString PackLogs(const QString &appData, const QString &outputs, const QString &temp)
{
    TLogPackageThread thread(appData, outputs, temp);
    thread.Start();
    PollWhile([&] { return thread.IsRunning(); }, 5);
    return thread.TempZipFilePath();
}

// Sent as the clientId and clientSecret headers; the tests only need both to arrive unchanged.
const QString FeedbackId = QStringLiteral("6a1f7c2e-0d3b-4e5f-9a8b-7c6d5e4f3a2b");
const QString FeedbackSecret = QStringLiteral("11111111-2222-3333-4444-555555555555-66666666-7777-8888-9999-000000000000");

} // namespace

class TestHttpFeedback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each data row too, so request counts such as 1 or 0 hold per row.
    void init() { FServer.ClearRequests(); }

    // Seven files are written and three may be packed: the .nxlog files directly in the data
    // folder and the .txt file in the outputs folder.
    void logPackageHoldsTopLevelLogsAndOutputs()
    {
        QTemporaryDir root;
        const QString appData = root.filePath(QStringLiteral("appdata"));
        const QString outputs = root.filePath(QStringLiteral("appdata/BackendOutputs"));
        const QString temp = root.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temp);
        // Written by an older version: the proxy password goes no further than this disk.
        WriteFile(appData + QStringLiteral("/b_all.nxlog"), "second log --proxy http://alice:S3cretPw@p:3128");
        // Written after b_all.nxlog but expected before it in the archive, so entry order cannot
        // follow creation order. The 5500 repetitive bytes must come back with their CR LF pairs
        // intact.
        WriteFile(appData + QStringLiteral("/a_all.nxlog"), QByteArray("first log\r\n").repeated(500));
        // This file and the next two must stay out: settings.ini holds a password, notes.txt is a
        // .txt outside the outputs folder, and c_all.nxlog lies one level too deep.
        WriteFile(appData + QStringLiteral("/settings.ini"), "[x]\r\nPassword=secret");
        WriteFile(appData + QStringLiteral("/notes.txt"), "not an engine output");
        WriteFile(appData + QStringLiteral("/old/c_all.nxlog"), "in a subfolder");
        WriteFile(outputs + QStringLiteral("/2023_01_01_10_00_00.txt"), QStringLiteral(u"engine output é").toUtf8());
        WriteFile(outputs + QStringLiteral("/other.log"), "not txt");

        const QString zip = PackLogs(appData, outputs, temp);
        QVERIFY(!zip.isEmpty());
        QCOMPARE(QFileInfo(zip).absolutePath(), QFileInfo(temp).absoluteFilePath());
        QVERIFY(QFileInfo(zip).fileName().startsWith(QStringLiteral("tmp")));
        QVERIFY(zip.endsWith(QStringLiteral(".tmp")));

        const QJsonArray entries = ReadZipWithPython(zip);
        QCOMPARE(entries.size(), 3);
        const int deflated = 8;
        QCOMPARE(entries[0].toArray(), (QJsonArray{"a_all.nxlog", deflated, QString::fromLatin1(QByteArray("first log\r\n").repeated(500))}));
        // Only the password is masked; user name, host and port stay readable. The settings.ini of
        // this test names no proxy, so the URL in the log line must be enough to find it.
        QCOMPARE(entries[1].toArray(), (QJsonArray{"b_all.nxlog", deflated, "second log --proxy http://alice:********@p:3128"}));
        QCOMPARE(entries[2].toArray(), (QJsonArray{"2023_01_01_10_00_00.txt", deflated, QStringLiteral(u"engine output é")}));

        // a second package is a new file
        const QString second = PackLogs(appData, outputs, temp);
        // A later package must neither reuse the name of the first nor remove its file.
        QVERIFY(second != zip);
        QVERIFY(QFile::exists(zip));
    }

    // Files of an earlier run (or an older version) that still hold the proxy password
    // the settings name: the package hides it in every form the engines take.
    void logPackageHidesTheProxyPassword_data() { mvdtest::AddProxyForms(); }
    void logPackageHidesTheProxyPassword()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, password);
        QTemporaryDir root;
        const QString appData = root.filePath(QStringLiteral("appdata"));
        const QString outputs = root.filePath(QStringLiteral("appdata/BackendOutputs"));
        WriteFile(appData + QStringLiteral("/settings.ini"),
                  (QStringLiteral("[General]\r\nProxy=") + proxy + QStringLiteral("\r\n")).toUtf8());
        // The manager is a temporary, destroyed at the end of this statement. Anything Load hands
        // on for the masking must therefore live outside the object.
        TSettingsManager(appData + QStringLiteral("/settings.ini"), root.path()).Load();
        WriteFile(appData + QStringLiteral("/a_all.nxlog"),
                  (QStringLiteral("MorvaneVideoDownloader|x|info|cmd: -f 140 --proxy ") + proxy + QStringLiteral(" -v -c -w"))
                      .toUtf8());
        WriteFile(outputs + QStringLiteral("/youtubedl_2023_01_01_10_00_00.txt"),
                  (QStringLiteral("[debug] Command-line config: -f 140 --proxy ") + proxy + QStringLiteral(" -v"))
                      .toUtf8());
        const QJsonArray entries = ReadZipWithPython(PackLogs(appData, outputs, root.path()));
        QCOMPARE(entries.size(), 2);
        for (const QJsonValue &entry : entries) {
            const QString text = entry.toArray().at(2).toString();
            QVERIFY2(mvdtest::LeftoverPiece(text, password).isEmpty(), qPrintable(text));
            // Text that was dropped altogether would also pass the check above; this one proves
            // the line is still there with the mask in place of the password.
            QVERIFY2(text.contains(QStringLiteral("alice:********@127.0.0.1")), qPrintable(text));
        }
    }

    void logPackageOfEmptyFoldersIsAnEmptyZip()
    {
        QTemporaryDir root;
        // The data folder is also the temporary folder, so the archive is created among the files
        // being searched and must not become an entry itself. The outputs folder does not exist,
        // which must count as having no files.
        const QString zip = PackLogs(root.path(), root.filePath(QStringLiteral("missing")), root.path());
        QVERIFY(QFile::exists(zip));
        QCOMPARE(ReadZipWithPython(zip), QJsonArray());
    }

    // The rows tie success to the HTTP status: 200 and 201 succeed, 404 and 500 do not, though the
    // body is the same.
    void feedbackDocumentAndOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("successful");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("201") << 201 << true;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("404") << 404 << false;
    }
    void feedbackDocumentAndOutcome()
    {
        QFETCH(int, status);
        QFETCH(bool, successful);
        FServer.SetRoute(QStringLiteral("/api/FeedBack/FeedBack"), {status, {}, "answer"});
        QTemporaryDir dir;
        // An end-of-directory record alone is a valid empty ZIP: 4 signature bytes and 18 zeros,
        // 22 in all. The zeros are added as a sized QByteArray because a plain string literal
        // would stop at the first one.
        const QByteArray zipBytes("PK\x05\x06" + QByteArray(18, '\0'));
        WriteFile(dir.filePath(QStringLiteral("tmp1.tmp")), zipBytes);

        TFeedbackThread thread(dir.filePath(QStringLiteral("tmp1.tmp")), FServer.BaseUrl(), FeedbackId, FeedbackSecret);
        // IsRunning must be true even before Start. Otherwise a poll right after Start could see
        // false before the work began and read the outcome too early.
        QVERIFY(thread.IsRunning());
        thread.SetProgramInfo(QStringLiteral("Morvane Video Downloader 1.1.3.1"));
        thread.SetEmail(QStringLiteral("\"Joe \\\"Q\\\"\" <joe@example.com>"));
        thread.SetMessage(QStringLiteral(u"Hello é € 😀\nbye"));
        thread.Start();
        PollWhile([&] { return thread.IsRunning(); }, 5);
        QCOMPARE(thread.IsSuccessful(), successful);

        const auto requests = FServer.Requests();
        // Exactly one request for the failing statuses as well, so an error answer must not lead
        // to a second attempt.
        QCOMPARE(requests.size(), 1);
        const auto &r = requests.first();
        QCOMPARE(r.Method, QByteArray("POST"));
        QCOMPARE(QString::fromUtf8(r.Header("clientId")), FeedbackId);
        QCOMPARE(QString::fromUtf8(r.Header("clientSecret")), FeedbackSecret);
        QCOMPARE(r.Header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!r.HasHeader("User-Agent"));

        const QList<QByteArray> lines = r.Body.split('\n');
        // Six line ends split into seven pieces, the last one empty. The line break in the message
        // adds none, as the message travels in Base64.
        QCOMPARE(lines.size(), 7); // six lines, each ended by CR LF
        for (int i = 0; i < 6; ++i)
            QVERIFY(lines[i].endsWith('\r'));
        QCOMPARE(lines[0], QByteArray("{\r"));
        QCOMPARE(lines[1], QByteArray("\"appVersion\": \"Morvane Video Downloader 1.1.3.1\",\r"));
        // The exact bytes matter here: one blank on each side of the Base64 text, inside the
        // quotes, and no comma after this last member.
        QCOMPARE(lines[4], "\"zipFileContent\": \" " + zipBytes.toBase64() + " \"\r");
        QCOMPARE(lines[5], QByteArray("}\r"));
        QJsonParseError error;
        // Parsing the body as JSON shows that the quotes and backslashes in the email were
        // escaped; the line comparisons above leave that member out.
        const QJsonObject doc = QJsonDocument::fromJson(r.Body, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.value(QStringLiteral("email")).toString(), QStringLiteral("\"Joe \\\"Q\\\"\" <joe@example.com>"));
        // one byte per character, "?" for what does not fit (the emoji is two UTF-16 units)
        QCOMPARE(QByteArray::fromBase64(doc.value(QStringLiteral("message")).toString().toLatin1()),
                 QByteArray("Hello \xe9 ? ??\nbye"));
    }

    void feedbackNotSent_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("zipPresent");
        QTest::newRow("no service address") << QString() << true;
        QTest::newRow("archive missing") << FServer.BaseUrl() << false;
    }
    void feedbackNotSent()
    {
        QFETCH(QString, base);
        QFETCH(bool, zipPresent);
        // The route would answer 200, so a request that did get out would look like a success. The
        // failure has to come from the thread itself.
        FServer.SetRoute(QStringLiteral("/api/FeedBack/FeedBack"), {200, {}, ""});
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("tmp2.tmp"));
        if (zipPresent)
            WriteFile(zip, "PK");
        TFeedbackThread thread(zip, base, FeedbackId, FeedbackSecret);
        thread.SetEmail(QStringLiteral("a@b.cd"));
        thread.SetMessage(QStringLiteral("m"));
        thread.Start();
        // IsRunning must turn false on these early exits too, as the outcome is read only after
        // that.
        PollWhile([&] { return thread.IsRunning(); }, 5);
        QVERIFY(!thread.IsSuccessful());
        QCOMPARE(FServer.RequestCount(), 0);
    }

    void feedbackUnreachableService()
    {
        // Port 0 lets the system pick a free port. The number is read before close, since a closed
        // server reports 0; afterwards the connection attempt meets no listener.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("z.tmp")), "PK");
        TFeedbackThread thread(dir.filePath(QStringLiteral("z.tmp")), QStringLiteral("http://127.0.0.1:%1").arg(port),
                               FeedbackId, FeedbackSecret);
        thread.Start();
        PollWhile([&] { return thread.IsRunning(); }, 5);
        QVERIFY(!thread.IsSuccessful());
    }

    void emailCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dot and plus, three labels") << "first.last+tag@mail.example.co" << true;
        // Angle brackets count only as a pair: this row has both, and the next two each lack one.
        QTest::newRow("display name") << "John Smith <first.last+tag@mail.example.co>" << true;
        QTest::newRow("display name without closing") << "John Smith <first.last+tag@mail.example.co" << false;
        QTest::newRow("closing without opening") << "first@example.com>" << false;
        QTest::newRow("two dots in a row") << "first..last@example.com" << false;
        QTest::newRow("leading dot") << ".first@example.com" << false;
        QTest::newRow("no dot in domain") << "first@localhost" << false;
        // The last label needs at least two letters, so "c" is too short while "co" above passes.
        QTest::newRow("one-letter last label") << "first@example.c" << false;
        QTest::newRow("label ends with hyphen") << "first@exa-.com" << false;
        QTest::newRow("label starts with hyphen") << "first@-exa.com" << false;
        QTest::newRow("quoted local part") << "\"john doe\"@example.com" << true;
        QTest::newRow("ip literal") << "x@[192.168.0.1]" << true;
        // Each number of an IPv4 literal may go up to 255, so 256 is the first value to be
        // refused.
        QTest::newRow("ip literal out of range") << "x@[256.1.1.1]" << false;
        QTest::newRow("tagged literal") << "x@[IPv6:2001:db8::1]" << true;
        // In many regular expression dialects a plain $ also matches just before a final line
        // break. This row demands that the text really ends with the address.
        QTest::newRow("trailing line break") << "first@example.com\n" << false;
        QTest::newRow("trailing blank") << "first@example.com " << false;
        QTest::newRow("leading blank") << " first@example.com" << false;
        QTest::newRow("two addresses") << "a@example.com\nb@example.com" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at") << "example.com" << false;
        QTest::newRow("non-ascii local part") << QStringLiteral(u"jöhn@example.com") << false;
        QTest::newRow("upper case") << "JOHN@EXAMPLE.COM" << true;
    }
    void emailCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(text), valid);
    }

    void emailCheckAgainstIsemailCorpus()
    {
        MVD_REQUIRE_SHARED_FIXTURES();
        QFile file(mvdtest::SharedFixturesDir() + QStringLiteral("/email_isemail_tests.xml"));
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("email_isemail_tests.xml is not present");
        QXmlStreamReader xml(&file);
        // Collected from the child elements and judged when the enclosing test element ends, so
        // their order inside it does not matter.
        QString address, category;
        int errors = 0, valids = 0;
        // Mismatches are gathered instead of failing at once, so a single run lists them all.
        QStringList wrong;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("address")) {
                // XML 1.0 cannot hold most control characters, hence the substitutes. U+240D, for
                // example, becomes 0x0D, a carriage return.
                address = xml.readElementText();
                // Control characters are stored as U+2400 + code.
                for (QChar &c : address)
                    if (c.unicode() >= 0x2400 && c.unicode() < 0x2420)
                        c = QChar(c.unicode() - 0x2400);
            } else if (xml.isStartElement() && xml.name() == QLatin1String("category")) {
                category = xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("test")) {
                // Whatever the corpus calls an error must never pass; the plain valid
                // addresses with a dotted domain must pass.
                // The pattern lets any 7-bit character stand inside quotes, a bare CR or LF too.
                const bool quotedLineBreak = address.startsWith(QLatin1Char('"')) &&
                                             (address.contains(QLatin1Char('\r')) || address.contains(QLatin1Char('\n')));
                // The last domain label must be letters only, so punycode top-level domains fail.
                const bool letterTld = QRegularExpression(QStringLiteral("\\.[a-zA-Z]{2,}$")).match(address).hasMatch();
                // Cases in other categories, and those the two exceptions take out, are neither
                // counted nor judged.
                if (category == QLatin1String("ISEMAIL_ERR") && !quotedLineBreak) {
                    ++errors;
                    if (IsValidEmail(address))
                        wrong << QStringLiteral("accepted error: ") + address;
                } else if (category == QLatin1String("ISEMAIL_VALID_CATEGORY") && letterTld) {
                    ++valids;
                    if (!IsValidEmail(address))
                        wrong << QStringLiteral("rejected valid: ") + address;
                }
                // Without this, a test element lacking one of the two children would be judged
                // with the value of the one before.
                address.clear();
                category.clear();
            }
        }
        // atEnd is also true after a parse error, so a damaged file would otherwise look like one
        // read to its end.
        QVERIFY(!xml.hasError());
        // The two counts guard against a run that found no cases, where the list of mismatches
        // would be empty as well.
        QVERIFY(errors > 50);
        QVERIFY(valids > 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

private:
    // Lives as long as the test object, so the address a data function puts into a row still holds
    // when the test runs.
    LocalHttpServer FServer;
};

MVD_TEST_MAIN(TestHttpFeedback)
#include "test_http_feedback.moc"
