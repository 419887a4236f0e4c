// The passwords of the settings in the desktop's keyring: run as a plain test there is no
// session bus (no keyring answers); CTest runs it a second time on a private bus with a real
// gnome-keyring-daemon (keyring-session.sh under dbus-run-session). Each case checks what
// holds in the session it finds, and what a later start finds.
#include "SecretForms.h"
#include "TestEnv.h"

#include "core/settings/AccountPasswords.h"
#include "core/settings/SettingsManager.h"
#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace mvdtest;

namespace {

bool RealKeyring()
{
    return qEnvironmentVariable("MVD_TEST_KEYRING") == QLatin1String("real");
}

QString ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// What another keyring tool finds under the attributes: proves the entry's attributes.
QString SecretToolLookup(const QString &attribute, const QString &value)
{
    QProcess p;
    p.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("application"),
                                            QStringLiteral("morvane-video-downloader"), attribute, value});
    if (!p.waitForFinished(20000))
        return QStringLiteral("<secret-tool hung>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct CliRun
{
    int Exit = -1;
    QString Err;
};

// Runs the headless program with an engine that writes its arguments to a file.
CliRun RunCli(const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(AppDir() + QStringLiteral("/morvane"), args);
    p.write(input);
    p.closeWriteChannel();
    CliRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestKeyring : public QObject
{
    Q_OBJECT

    QString FFolder;
    QString Path() const { return FFolder + QStringLiteral("/settings.ini"); }
    QString DataFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/MorvaneVideoDownloader");
    }
    QString ArgsFile() const { return FFolder + QStringLiteral("/engine-args.txt"); }

    // The program's working engine: records every call's arguments and fails like a site
    // that is gone, so no network is needed.
    void PlaceRecordingEngine()
    {
        QDir().mkpath(DataFolder());
        const QByteArray script = "#!/bin/sh\n"
                                  "if [ \"$1\" = --version ]; then echo 2023.03.04; exit 0; fi\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                  + ArgsFile().toUtf8() + "'\n"
                                  "echo 'ERROR: Unsupported URL' >&2\nexit 1\n";
        QVERIFY(WriteExecutable(DataFolder() + QStringLiteral("/yt-dlp"), script));
    }

    // The value after "-p" in the recorded engine calls, "" when none.
    QString EnginePassword() const
    {
        const QStringList args = ReadText(ArgsFile()).split(QLatin1Char('\n'));
        const qsizetype at = args.indexOf(QStringLiteral("-p"));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        FFolder = DataFolder();
        QDir().mkpath(FFolder);
        // Either way the answer must be clear: a real keyring on the private bus, none without.
        QCOMPARE(TSecretStore::Available(), RealKeyring());
    }

    void init()
    {
        QFile::remove(Path());
        QFile::remove(ArgsFile());
        if (RealKeyring()) {
            for (const char *user : {"alice", "bob", "carol"})
                TSecretStore::Clear(QStringLiteral("user"), QLatin1String(user));
            for (const char *host : {"127.0.0.1", "proxy.example"})
                TSecretStore::Clear(QStringLiteral("proxy"), QLatin1String(host));
        }
    }

    void storeLookupClear()
    {
        if (!RealKeyring()) {
            const TSecretStore::TResult r = TSecretStore::Store(QStringLiteral("user"), QStringLiteral("alice"),
                                                                QStringLiteral("x"), QStringLiteral("pw"));
            QVERIFY(!r.Ok);
            QVERIFY(!r.Error.isEmpty());
            return;
        }
        const QString secret = QStringLiteral("p\u00e4ss w@rd:\"'");
        QVERIFY(TSecretStore::Store(QStringLiteral("user"), QStringLiteral("alice"), QStringLiteral("label"), secret).Ok);
        QVERIFY(TSecretStore::Store(QStringLiteral("proxy"), QStringLiteral("proxy.example"), QStringLiteral("label"),
                                    QStringLiteral("proxy-pw")).Ok);
        // The entries carry exactly the attributes other tools look for.
        QCOMPARE(SecretToolLookup(QStringLiteral("user"), QStringLiteral("alice")), secret);
        QCOMPARE(SecretToolLookup(QStringLiteral("proxy"), QStringLiteral("proxy.example")), QStringLiteral("proxy-pw"));
        // A user and a proxy never answer for each other.
        QVERIFY(!TSecretStore::Lookup(QStringLiteral("user"), QStringLiteral("proxy.example")).Found);
        QVERIFY(!TSecretStore::Lookup(QStringLiteral("user"), QStringLiteral("bob")).Found);
        TSecretStore::TResult r = TSecretStore::Lookup(QStringLiteral("user"), QStringLiteral("alice"));
        QVERIFY(r.Ok && r.Found);
        QCOMPARE(r.Secret, secret);
        QVERIFY(TSecretStore::Clear(QStringLiteral("user"), QStringLiteral("alice")).Ok);
        r = TSecretStore::Lookup(QStringLiteral("user"), QStringLiteral("alice"));
        QVERIFY(r.Ok && !r.Found);
    }

    void proxyParts_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("without");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        QTest::newRow("scheme") << "http://alice:Zq1Kx@127.0.0.1:3128" << "http://alice@127.0.0.1:3128" << "127.0.0.1"
                                << "Zq1Kx";
        QTest::newRow("no scheme") << "alice:Wv8Jy@Proxy.Example:3128" << "alice@Proxy.Example:3128"
                                   << "proxy.example" << "Wv8Jy";
        QTest::newRow("at sign in the password") << "http://alice:Tc6@Xe9@127.0.0.1:3128"
                                                 << "http://alice@127.0.0.1:3128" << "127.0.0.1" << "Tc6@Xe9";
        QTest::newRow("slash in the password") << "alice:a/b@127.0.0.1:1080" << "alice@127.0.0.1:1080"
                                               << "127.0.0.1" << "a/b";
        QTest::newRow("ipv6") << "http://alice:pw@[::1]:3128" << "http://alice@[::1]:3128" << "[::1]" << "pw";
        QTest::newRow("user only") << "http://alice@127.0.0.1:3128" << "http://alice@127.0.0.1:3128" << "127.0.0.1"
                                   << "";
        QTest::newRow("no user") << "http://127.0.0.1:3128" << "http://127.0.0.1:3128" << "127.0.0.1" << "";
    }
    void proxyParts()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, without);
        QFETCH(QString, host);
        QFETCH(QString, password);
        const TProxyParts parts = TProxyParts::Split(proxy);
        QCOMPARE(parts.WithoutPassword, without);
        QCOMPARE(parts.Host, host);
        QCOMPARE(parts.Password, password);
        QCOMPARE(parts.With(password), proxy);
    }

    // Whatever the keyring: the file never holds a password after a save.
    void saveKeepsPasswordsOutOfTheFile_data() { AddProxyForms(); }
    void saveKeepsPasswordsOutOfTheFile()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, password);
        const QString account = QStringLiteral("Ac7 \"Qm4\" @Np2");
        {
            TSettingsManager m(Path(), QStringLiteral("/out"));
            m.Load();
            m.Settings().UseUserName = true;
            m.Settings().UserName = QStringLiteral("alice");
            m.Settings().Password = account;
            m.Settings().Proxy = proxy;
            m.Save();
            const QString file = ReadText(Path());
            QVERIFY2(LeftoverPiece(file, account).isEmpty(), qPrintable(file));
            QVERIFY2(LeftoverPiece(file, password).isEmpty(), qPrintable(file));
            QVERIFY(file.contains(QStringLiteral("\nPassword=\n")));
            QVERIFY(file.contains(QStringLiteral("UserName=alice\n")));
            // This run still knows both after reading the file again.
            m.Load();
            QCOMPARE(m.Settings().Password, account);
            QCOMPARE(m.Settings().Proxy, proxy);
        }
        // The next start: from the keyring, or nothing where none answers.
        TSettingsManager next(Path(), QStringLiteral("/out"));
        next.Load();
        QCOMPARE(next.Settings().Password, RealKeyring() ? account : QString());
        QCOMPARE(next.Settings().Proxy, RealKeyring() ? proxy : TProxyParts::Split(proxy).WithoutPassword);
        if (RealKeyring()) {
            QCOMPARE(SecretToolLookup(QStringLiteral("user"), QStringLiteral("alice")), account);
            QCOMPARE(SecretToolLookup(QStringLiteral("proxy"), TProxyParts::Split(proxy).Host), password);
        }
    }

    void emptyPasswordRemovesTheEntry()
    {
        TSettingsManager m(Path(), QStringLiteral("/out"));
        m.Load();
        m.Settings().UserName = QStringLiteral("bob");
        m.Settings().Password = QStringLiteral("first");
        m.Save();
        m.Settings().Password.clear();
        m.Save();
        TSettingsManager next(Path(), QStringLiteral("/out"));
        next.Load();
        QCOMPARE(next.Settings().Password, QString());
        if (RealKeyring())
            QCOMPARE(SecretToolLookup(QStringLiteral("user"), QStringLiteral("bob")), QString());
    }

    // A settings.ini of an older version: the passwords leave it at the first start.
    void oldFileIsMoved()
    {
        WriteText(Path(), "[General]\n"
                          "Proxy=http://carol:Pr9Xw@proxy.example:3128\n"
                          "SkinIndex=1\n"
                          "[User]\n"
                          "UseUserName=1\n"
                          "UserName=carol\n"
                          "Password=Ol5Dk\n"
                          "CookiesFile=/home/c/cookies.txt\n");
        {
            TSettingsManager m(Path(), QStringLiteral("/out"));
            m.Load();
            QCOMPARE(m.Settings().Password, QStringLiteral("Ol5Dk"));
            QCOMPARE(m.Settings().Proxy, QStringLiteral("http://carol:Pr9Xw@proxy.example:3128"));
            const QString file = ReadText(Path());
            QVERIFY2(!file.contains(QStringLiteral("Ol5Dk")) && !file.contains(QStringLiteral("Pr9Xw")), qPrintable(file));
            // Everything else stays as it was.
            QCOMPARE(file, QStringLiteral("[General]\n"
                                          "Proxy=http://carol@proxy.example:3128\n"
                                          "SkinIndex=1\n"
                                          "[User]\n"
                                          "UseUserName=1\n"
                                          "UserName=carol\n"
                                          "Password=\n"
                                          "CookiesFile=/home/c/cookies.txt\n"));
            QCOMPARE(QFile::permissions(Path()) & 0x0077, QFileDevice::Permissions());
            m.Load();
            QCOMPARE(m.Settings().Password, QStringLiteral("Ol5Dk"));
        }
        TSettingsManager next(Path(), QStringLiteral("/out"));
        next.Load();
        QCOMPARE(next.Settings().Password, RealKeyring() ? QStringLiteral("Ol5Dk") : QString());
        if (RealKeyring()) {
            QCOMPARE(SecretToolLookup(QStringLiteral("user"), QStringLiteral("carol")), QStringLiteral("Ol5Dk"));
            QCOMPARE(SecretToolLookup(QStringLiteral("proxy"), QStringLiteral("proxy.example")), QStringLiteral("Pr9Xw"));
        }
    }

    // The headless program reads the window's entry; --password-stdin stands in for it.
    void headlessProgramFindsThePassword_data()
    {
        QTest::addColumn<bool>("fromStdin");
        QTest::newRow("keyring") << false;
        QTest::newRow("--password-stdin") << true;
    }
    void headlessProgramFindsThePassword()
    {
        QFETCH(bool, fromStdin);
        if (!fromStdin && !RealKeyring())
            QSKIP("no keyring on this bus");
        PlaceRecordingEngine();
        const QString link = QStringLiteral("https://video.example/watch?v=1");
        {
            TSettingsManager m(QDir(DataFolder()).filePath(QStringLiteral("settings.ini")), QStringLiteral("/out"));
            m.Load();
            m.Settings().UseUserName = true;
            m.Settings().UserName = QStringLiteral("alice");
            m.Settings().Password = fromStdin ? QString() : QStringLiteral("Kr8 \"Hn3\"");
            m.Save();
        }
        const CliRun r = fromStdin ? RunCli({QStringLiteral("info"), QStringLiteral("--password-stdin"), link},
                                            "Sd2 Lp6\r\nnext line\n")
                                   : RunCli({QStringLiteral("info"), link});
        QCOMPARE(EnginePassword(), fromStdin ? QStringLiteral("Sd2 Lp6") : QStringLiteral("Kr8 \"Hn3\""));
        QVERIFY2(r.Exit != 2, qPrintable(r.Err));
        // Neither the file nor the program's logs hold it.
        for (const QString &piece : {QStringLiteral("Sd2"), QStringLiteral("Kr8")}) {
            QVERIFY(!ReadText(QDir(DataFolder()).filePath(QStringLiteral("settings.ini"))).contains(piece));
            QVERIFY2(!r.Err.contains(piece), qPrintable(r.Err));
            const QStringList logs = QDir(DataFolder()).entryList({QStringLiteral("*.log")}, QDir::Files);
            for (const QString &log : logs)
                QVERIFY2(!ReadText(DataFolder() + QLatin1Char('/') + log).contains(piece), qPrintable(log));
        }
    }

    // Without a keyring and without a terminal the program says how to hand the password over.
    void headlessProgramWithoutAnyPassword()
    {
        if (RealKeyring())
            QSKIP("the keyring answers here");
        PlaceRecordingEngine();
        {
            TSettingsManager m(QDir(DataFolder()).filePath(QStringLiteral("settings.ini")), QStringLiteral("/out"));
            m.Load();
            m.Settings().UseUserName = true;
            m.Settings().UserName = QStringLiteral("alice");
            m.Save();
        }
        const CliRun r = RunCli({QStringLiteral("info"), QStringLiteral("https://video.example/watch?v=2")});
        QVERIFY2(r.Err.contains(QStringLiteral("--password-stdin")), qPrintable(r.Err));
        QCOMPARE(EnginePassword(), QString());
    }
};

MVD_TEST_MAIN(TestKeyring)
#include "test_keyring.moc"
