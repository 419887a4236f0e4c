#include "SecretForms.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/log/FileLogger.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <stdexcept>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a log file (CR LF separated, last line ended).
QStringList Lines(const QString &path)
{
    QString text = QString::fromUtf8(ReadAll(path));
    if (text.isEmpty())
        return {};
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// appId|stamp|level|message|thread -> {level, message}
QPair<QString, QString> LevelAndMessage(const QString &line)
{
    const QStringList f = line.split(QLatin1Char('|'));
    if (f.size() < 4)
        return {};
    return {f[2], f[3]};
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    int FRun = 0;

    // A fresh file per case: same folder, new base name.
    QString Reconfigure()
    {
        const QString base = QStringLiteral("case%1").arg(++FRun);
        TFileLogger::Instance().Configure(QStringLiteral("MorvaneVideoDownloader"), FDir.path() + QLatin1Char('/'), base);
        return TFileLogger::Instance().FilePath();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Start-up steps log before the folder is known; those entries must not be lost.
        QVERIFY(!TFileLogger::Instance().IsConfigured());
        Log(QStringLiteral("written before configuration"), QStringLiteral("Error"));
        const QString path = Reconfigure();
        QCOMPARE(path, FDir.path() + QStringLiteral("/case1_all.nxlog"));
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(LevelAndMessage(lines[0]),
                 qMakePair(QStringLiteral("error"), QStringLiteral("written before configuration")));
    }

    void lineLayout_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("word");
        QTest::newRow("info") << int(TFileLogger::Info) << "info";
        QTest::newRow("warning") << int(TFileLogger::Warning) << "warn";
        QTest::newRow("error") << int(TFileLogger::Error) << "error";
        QTest::newRow("exception") << int(TFileLogger::Exception) << "exception";
    }
    void lineLayout()
    {
        QFETCH(int, level);
        QFETCH(QString, word);
        const QDateTime t(QDate(2022, 10, 5), QTime(14, 3, 22, 123));
        const QString line = TFileLogger::FormatLine(QStringLiteral("A|pp"), t, TFileLogger::Level(level),
                                                     QStringLiteral("a|b\nc"));
        QVERIFY2(line.startsWith(QStringLiteral("A-pp|2022.10.05 14:03:22.123|") + word + QStringLiteral("|a-b\nc|")),
                 qPrintable(line));
    }

    void typeWords_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("level"); // empty: nothing written
        QTest::newRow("Info") << "Info" << "info";
        QTest::newRow("Error") << "Error" << "error";
        QTest::newRow("Warning") << "Warning" << "warn";
        QTest::newRow("lower case") << "info" << "";
        QTest::newRow("upper case") << "ERROR" << "";
        QTest::newRow("other word") << "Debug" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("trailing blank") << "Info " << "";
    }
    void typeWords()
    {
        QFETCH(QString, type);
        QFETCH(QString, level);
        const QString path = Reconfigure();
        Log(QStringLiteral("msg|with bar"), type);
        const QStringList lines = Lines(path);
        if (level.isEmpty()) {
            QVERIFY(lines.isEmpty());
            QVERIFY(!QFile::exists(path));
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY(lines[0].startsWith(QStringLiteral("MorvaneVideoDownloader|")));
            QCOMPARE(LevelAndMessage(lines[0]), qMakePair(level, QStringLiteral("msg-with bar")));
        }
    }

    void defaultTypeIsInfo()
    {
        const QString path = Reconfigure();
        Log(QStringLiteral("trace"));
        QCOMPARE(LevelAndMessage(Lines(path).value(0)), qMakePair(QStringLiteral("info"), QStringLiteral("trace")));
    }

    void utf8CrLfNoByteOrderMark()
    {
        const QString path = Reconfigure();
        Log(QStringLiteral("caf\u00e9 \u65e5\u672c"), QStringLiteral("Info"));
        Log(QStringLiteral("two\nlines"), QStringLiteral("Info"));
        const QByteArray data = ReadAll(path);
        QVERIFY(data.startsWith("MorvaneVideoDownloader|"));
        QVERIFY(data.contains("|caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC|"));
        QVERIFY(data.contains("|two\nlines|")); // a message's own line break is kept as it is
        QVERIFY(data.endsWith("\r\n"));
        QCOMPARE(data.count("\r\n"), 2);
    }

    void logException()
    {
        const QString path = Reconfigure();
        try {
            throw std::runtime_error("disk full");
        } catch (const std::exception &e) {
            LogException(QStringLiteral("TMainForm.CopyBackendsToAppData"), e);
        }
        LogException(QStringLiteral("TMainForm.ClearOldLogs"), QStringLiteral("Cannot delete a|b"));
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 2);
        // context, message and the (empty) trace, joined by single blanks
        QCOMPARE(LevelAndMessage(lines[0]),
                 qMakePair(QStringLiteral("exception"), QStringLiteral("TMainForm.CopyBackendsToAppData disk full ")));
        QCOMPARE(LevelAndMessage(lines[1]),
                 qMakePair(QStringLiteral("exception"), QStringLiteral("TMainForm.ClearOldLogs Cannot delete a-b ")));
    }

    void addToLog()
    {
        const QString path = Reconfigure();
        TAppCore core(FDir.path());
        QSignalSpy spy(&core, &TAppCore::LogAdded);
        const QDateTime before = QDateTime::currentDateTime();
        core.AddToLog(QStringLiteral("Download failed"), ltError);
        core.AddToLog(QStringLiteral("Careful"), ltWarning);
        QCOMPARE(core.Logs().size(), 2);
        QCOMPARE(core.Logs()[0].Msg, QStringLiteral("Download failed"));
        QCOMPARE(core.Logs()[0].LogType, ltError);
        QCOMPARE(core.Logs()[1].LogType, ltWarning);
        QVERIFY(core.Logs()[0].Date >= before.addSecs(-1));
        QCOMPARE(spy.count(), 2);
        // The file gets info lines whatever the type of the entry.
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(LevelAndMessage(lines[0]), qMakePair(QStringLiteral("info"), QStringLiteral("Download failed")));
        QCOMPARE(LevelAndMessage(lines[1]), qMakePair(QStringLiteral("info"), QStringLiteral("Careful")));
    }

    void runsOfOneDayShareTheFile()
    {
        const QString dir = FDir.path() + QStringLiteral("/days/");
        auto start = [&](const QString &day) {
            TFileLogger::Instance().Configure(QStringLiteral("MorvaneVideoDownloader"), dir, day, 10);
        };
        start(QStringLiteral("2022_10_05")); // the folder does not exist yet
        Log(QStringLiteral("first run"));
        start(QStringLiteral("2022_10_05"));
        Log(QStringLiteral("second run"));
        start(QStringLiteral("2022_10_06"));
        Log(QStringLiteral("next day"));
        const QStringList first = Lines(dir + QStringLiteral("2022_10_05_all.nxlog"));
        QCOMPARE(first.size(), 2);
        QCOMPARE(LevelAndMessage(first[0]).second, QStringLiteral("first run"));
        QCOMPARE(LevelAndMessage(first[1]).second, QStringLiteral("second run"));
        const QStringList next = Lines(dir + QStringLiteral("2022_10_06_all.nxlog"));
        QCOMPARE(next.size(), 1);
        QCOMPARE(LevelAndMessage(next[0]).second, QStringLiteral("next day"));
    }

    void threadsDoNotInterleave()
    {
        const QString path = Reconfigure();
        const QString payload(300, QLatin1Char('x'));
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([t, payload] {
                for (int i = 0; i < 100; ++i)
                    Log(QStringLiteral("t%1 n%2 ").arg(t).arg(i) + payload, QStringLiteral("Warning"));
            }));
            threads.last()->start();
        }
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 400);
        for (const QString &line : lines) {
            const auto lm = LevelAndMessage(line);
            QCOMPARE(lm.first, QStringLiteral("warn"));
            QVERIFY(lm.second.endsWith(payload));
            QCOMPARE(line.split(QLatin1Char('|')).size(), 5);
        }
    }

    void maskPassword_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("masked");
        QTest::newRow("long option") << "yt-dlp -u bob --password secret -j -- URL" << ""
                                     << "yt-dlp -u bob --password ******** -j -- URL";
        QTest::newRow("short option") << "yt-dlp -u bob -p secret -- URL" << "" << "yt-dlp -u bob -p ******** -- URL";
        QTest::newRow("equals") << "yt-dlp --password=secret URL" << "" << "yt-dlp --password=******** URL";
        QTest::newRow("quoted") << "yt-dlp --password \"my secret\" -- URL" << ""
                                << "yt-dlp --password ******** -- URL";
        QTest::newRow("quoted short") << "yt-dlp -p \"a b c\"" << "" << "yt-dlp -p ********";
        QTest::newRow("known value anywhere") << "login failed for hunter2 at host" << "hunter2"
                                              << "login failed for ******** at host";
        QTest::newRow("other options untouched") << "ffmpeg -preset fast -pix_fmt yuv420p" << ""
                                                 << "ffmpeg -preset fast -pix_fmt yuv420p";
        QTest::newRow("nothing to hide") << "yt-dlp -j -- URL" << "" << "yt-dlp -j -- URL";
        QTest::newRow("proxy address") << "yt-dlp --proxy http://alice:S3cretPw@host:3128 -- URL" << ""
                                       << "yt-dlp --proxy http://alice:********@host:3128 -- URL";
        QTest::newRow("password with @") << "--proxy socks5://al:p@ss@10.0.0.1:1080/ x" << ""
                                         << "--proxy socks5://al:********@10.0.0.1:1080/ x";
        QTest::newRow("quoted link") << "\"https://u:pw@site/v?x=1\" and http://h/a@b" << ""
                                     << "\"https://u:********@site/v?x=1\" and http://h/a@b";
        QTest::newRow("user only") << "http://alice@host/" << "" << "http://alice@host/";
        QTest::newRow("proxy without scheme") << "--proxy alice:pw9@10.0.0.1:3128 -v" << ""
                                              << "--proxy alice:********@10.0.0.1:3128 -v";
        QTest::newRow("bare address in a list") << "['--proxy', 'al:p@w@proxy.lan:8080']" << ""
                                                << "['--proxy', 'al:********@proxy.lan:8080']";
        QTest::newRow("e-mail address untouched") << "write to bob@example.org:" << ""
                                                  << "write to bob@example.org:";
        QTest::newRow("time untouched") << "at 10:30 and x@y" << "" << "at 10:30 and x@y";
        QTest::newRow("socks with h") << "socks5h://u:abc@h:1080" << "" << "socks5h://u:********@h:1080";
        QTest::newRow("quoted link with blank") << "\"https://u:a b@site/v\"" << ""
                                                << "\"https://u:********@site/v\"";
        QTest::newRow("escaped quote in a list") << "['http://u:a\\'b@h:1/']" << ""
                                                 << "['http://u:********@h:1/']";
    }
    void maskPassword()
    {
        QFETCH(QString, command);
        QFETCH(QString, password);
        QFETCH(QString, masked);
        QCOMPARE(MaskPassword(command, password), masked);
    }

    // A proxy password as the settings hold it, in every way an engine run shows it: in the
    // command text, in the engine's own debug lines (its arguments as given, or quoted as
    // Python quotes them) and in the plain words of an error.
    void proxyPasswordNeverReachesTheFile_data() { mvdtest::AddProxyForms(); }
    void proxyPasswordNeverReachesTheFile()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, password);
        const QString path = Reconfigure();
        RememberProxySecret(proxy);
        QString python = proxy;
        python.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        if (python.contains(QLatin1Char('\'')) && !python.contains(QLatin1Char('"')))
            python = QLatin1Char('"') + python + QLatin1Char('"');
        else
            python = QLatin1Char('\'') + python.replace(QLatin1Char('\''), QStringLiteral("\\'")) + QLatin1Char('\'');
        const QStringList lines{
            QStringLiteral(" -f 140 --proxy ") + proxy + QStringLiteral("  -v -c -w \"https://127.0.0.1/v\""),
            QStringLiteral("[debug] Command-line config: ['-f', '140', '--proxy', ") + python + QStringLiteral(", '--']"),
            QStringLiteral("[debug] Proxy map: {'all': ") + python + QStringLiteral("}"),
            QStringLiteral("[debug] Command-line config: -f 140 --proxy ") + proxy + QStringLiteral(" -v -- https://x/v"),
            QStringLiteral("ERROR: Unable to connect to proxy ") + proxy + QStringLiteral(": refused"),
        };
        for (const QString &line : lines)
            Log(line, QStringLiteral("Info"));
        const QString text = QString::fromUtf8(ReadAll(path));
        QVERIFY2(mvdtest::LeftoverPiece(text, password).isEmpty(), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("alice:********@127.0.0.1")), lines.size());
    }

    // Whoever writes a line, an address's password never reaches the daily file.
    void fileNeverHoldsAddressPasswords()
    {
        const QString path = Reconfigure();
        Log(QStringLiteral("Start --proxy http://alice:S3cretPw@proxy:3128 -- URL"), QStringLiteral("Info"));
        LogException(QStringLiteral("TDownloader.DownloadString"),
                     QStringLiteral("failed (http://bob:Hunter2@127.0.0.1:9/x)"));
        const QByteArray text = ReadAll(path);
        QVERIFY(!text.contains("S3cretPw"));
        QVERIFY(!text.contains("Hunter2"));
        QVERIFY(text.contains("http://alice:********@proxy:3128"));
    }
};

MVD_TEST_MAIN(TestLogger)
#include "test_logger.moc"
