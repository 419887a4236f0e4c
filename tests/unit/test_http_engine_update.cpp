#include "LocalHttpServer.h"
#include "TestEnv.h"

#include "app/AppCore.h"
#include "app/EngineUpdate.h"
#include "process/YoutubedlVersionExtractor.h"
#include "utils/Wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using mvdtest::HttpResponse;
using mvdtest::LocalHttpServer;

namespace {

QByteArray Script(const QByteArray &body)
{
    return "#!/bin/sh\n" + body + "\n";
}

QByteArray Sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

bool WriteExecutable(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(content);
    f.close();
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString LogText(const TAppCore &core)
{
    QStringList lines;
    for (const TLogItem &item : core.Logs())
        lines << QStringLiteral("%1 %2").arg(item.LogType == ltError ? QStringLiteral("E") : QStringLiteral("I"), item.Msg);
    return lines.join(QLatin1Char('\n'));
}

const QByteArray OldEngine = Script("echo 2021.12.17");
const QByteArray NewEngine = Script("echo ''; echo 2023.03.04");

} // namespace

class TestHttpEngineUpdate : public QObject
{
    Q_OBJECT

private:
    // A core whose app-data folder holds a working old yt-dlp and whose sources point at FServer.
    struct Fixture
    {
        QTemporaryDir Dir;
        TAppCore Core{mvdtest::AppDir()};
        QString Target;
    };
    std::unique_ptr<Fixture> MakeFixture()
    {
        auto f = std::make_unique<Fixture>();
        f->Core.AppDataFolder = f->Dir.path();
        f->Target = f->Dir.filePath(QStringLiteral("yt-dlp"));
        WriteExecutable(f->Target, OldEngine);
        f->Core.YTDlpPath = f->Target;
        f->Core.YoutubeDlPath = f->Dir.filePath(QStringLiteral("youtube-dl"));
        return f;
    }
    TEngineUpdateSource YtDlpSource(bool withChecksum = true) const
    {
        return {FServer.Url(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest")),
                FServer.Url(QStringLiteral("/yt-dlp/yt-dlp/releases/download/%VERSION_STR%/yt-dlp")),
                withChecksum ? FServer.Url(QStringLiteral("/yt-dlp/yt-dlp/releases/download/%VERSION_STR%/SHA2-256SUMS"))
                             : QString()};
    }
    void ServeRelease(const QByteArray &engine, const QByteArray &sums, int engineStatus = 200)
    {
        FServer.SetRoute(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest"),
                         {200, {}, "{\"html_url\":\"https://h/yt-dlp/yt-dlp/releases/tag/2023.03.04\"}"});
        FServer.SetRoute(QStringLiteral("/yt-dlp/yt-dlp/releases/download/2023.03.04/yt-dlp"), {engineStatus, {}, engine});
        FServer.SetRoute(QStringLiteral("/yt-dlp/yt-dlp/releases/download/2023.03.04/SHA2-256SUMS"), {200, {}, sums});
    }

private Q_SLOTS:
    void init() { FServer.ClearRequests(); }

    void versionEvaluation_data()
    {
        QTest::addColumn<quint32>("exitCode");
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty line first") << 0u << QStringList{"", "2021.12.17", ""} << "2021.12.17" << QString();
        QTest::newRow("blanks around") << 0u << QStringList{"  \t", " 2023.03.04\r "} << "2023.03.04" << QString();
        QTest::newRow("no output") << 0u << QStringList{} << QString() << QString();
        QTest::newRow("failure") << 1u << QStringList{"Traceback", "ImportError: x", ""} << QString() << "ImportError: x";
    }
    void versionEvaluation()
    {
        QFETCH(quint32, exitCode);
        QFETCH(QStringList, output);
        QFETCH(QString, version);
        QFETCH(QString, error);
        TYoutubedlVersionExtractProcess p(QStringLiteral("/nonexistent"));
        p.Evaluate(exitCode, output);
        QCOMPARE(p.VersionStr(), version);
        if (!error.isEmpty())
            QCOMPARE(p.ErrorMsg(), error);
    }

    void versionRunOfRealScriptAndMissingEngine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("engine"));
        QVERIFY(WriteExecutable(path, NewEngine));
        TYoutubedlVersionExtractProcess ok(path);
        ok.Start();
        WaitWhile([&] { return ok.IsRunning(); }, 5);
        QCOMPARE(ok.VersionStr(), QStringLiteral("2023.03.04"));

        TYoutubedlVersionExtractProcess missing(dir.filePath(QStringLiteral("absent")));
        missing.Start();
        WaitWhile([&] { return missing.IsRunning(); }, 5);
        QCOMPARE(missing.VersionStr(), QString());
        QVERIFY(!missing.ErrorMsg().isEmpty());
    }

    void checksumList_data()
    {
        QTest::addColumn<QString>("sums");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString a(64, QLatin1Char('a'));
        const QString b = QString(63, QLatin1Char('b')) + QLatin1Char('C');
        const QString list = a + QStringLiteral("  yt-dlp.exe\n") + b + QStringLiteral("  yt-dlp\r\n");
        QTest::newRow("exact name") << list << "yt-dlp" << QString(b).toLower();
        QTest::newRow("other asset") << list << "yt-dlp.exe" << a;
        QTest::newRow("absent") << list << "yt-dlp_linux" << QString();
        QTest::newRow("binary marker") << a + QStringLiteral(" *youtube-dl") << "youtube-dl" << a;
        QTest::newRow("short digest") << QStringLiteral("abc  yt-dlp") << "yt-dlp" << QString();
        QTest::newRow("not hex") << QString(64, QLatin1Char('z')) + QStringLiteral("  yt-dlp") << "yt-dlp" << QString();
        QTest::newRow("html page") << QStringLiteral("<html>Not Found</html>") << "yt-dlp" << QString();
    }
    void checksumList()
    {
        QFETCH(QString, sums);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(TEngineUpdate::ChecksumFor(sums, name), expected);
    }

    void templateExpansion()
    {
        QCOMPARE(TEngineUpdate::ExpandTemplate(QStringLiteral("https://h/d/%VERSION_STR%/x/%VERSION_STR%"), QStringLiteral("2023.03.04")),
                 QStringLiteral("https://h/d/2023.03.04/x/2023.03.04"));
        QCOMPARE(TEngineUpdate::ExpandTemplate(QStringLiteral("https://h/d/%VERSION_STR%/x"), QStringLiteral("../../evil?a=1")),
                 QStringLiteral("https://h/d/..%2F..%2Fevil%3Fa%3D1/x"));
        QCOMPARE(TEngineUpdate::ExpandTemplate(QString(), QStringLiteral("1")), QString());
    }

    void update_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QByteArray>("sums");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withChecksumSource");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("logNeedle");
        const QByteArray broken = Script("echo 'engine is broken' >&2; exit 3");
        QTest::newRow("good checksum swaps")
            << NewEngine << Sha256Hex("other") + "  yt-dlp.exe\n" + Sha256Hex(NewEngine) + "  yt-dlp\n" << 200 << true
            << true << "I yt-dlp is updated to latest version.";
        QTest::newRow("bad checksum keeps old") << NewEngine << Sha256Hex("tampered") + "  yt-dlp\n" << 200 << true
                                                << false << "does not match its published SHA-256 checksum";
        QTest::newRow("no entry for the asset") << NewEngine << Sha256Hex(NewEngine) + "  yt-dlp.exe\n" << 200 << true
                                                << false << "has no entry for \"yt-dlp\"";
        QTest::newRow("no checksum source") << NewEngine << QByteArray() << 200 << false << false << "No checksum list";
        QTest::newRow("new engine fails --version is rolled back")
            << broken << Sha256Hex(broken) + "  yt-dlp\n" << 200 << true << false << "the previous version was put back";
        QTest::newRow("non-2xx download keeps old") << NewEngine << Sha256Hex(NewEngine) + "  yt-dlp\n" << 404 << true
                                                    << false << "E The server answered with HTTP status 404.";
    }
    void update()
    {
        QFETCH(QByteArray, served);
        QFETCH(QByteArray, sums);
        QFETCH(int, status);
        QFETCH(bool, withChecksumSource);
        QFETCH(bool, installed);
        QFETCH(QString, logNeedle);
        auto f = MakeFixture();
        ServeRelease(served, sums, status);
        TEngineUpdate update(f->Core, {}, YtDlpSource(withChecksumSource));
        update.PauseMs = 0;
        int fronts = 0;
        update.OnBringToFront = [&] { ++fronts; };
        update.CheckYTDlpUpdate(false);
        const QString log = LogText(f->Core);
        QVERIFY2(log.contains(QStringLiteral("I Local yt-dlp version: 2021.12.17")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("I Remote yt-dlp version: 2023.03.04")), qPrintable(log));
        QVERIFY2(log.contains(logNeedle), qPrintable(log));
        QCOMPARE(ReadAll(f->Target), installed ? served : OldEngine);
        QVERIFY(QFileInfo(f->Target).isExecutable());
        // nothing left beside the engine: no download, no backup
        QCOMPARE(QDir(f->Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("yt-dlp")});
        QCOMPARE(fronts, 1);
        // the engine still answers
        TYoutubedlVersionExtractProcess p(f->Core.YTDlpPath);
        p.Start();
        WaitWhile([&] { return p.IsRunning(); }, 5);
        QCOMPARE(p.VersionStr(), installed ? QStringLiteral("2023.03.04") : QStringLiteral("2021.12.17"));
    }

    void upToDateDownloadsNothing()
    {
        auto f = MakeFixture();
        QVERIFY(WriteExecutable(f->Target, Script("echo 2023.03.04")));
        ServeRelease(NewEngine, Sha256Hex(NewEngine) + "  yt-dlp\n");
        TEngineUpdate update(f->Core, {}, YtDlpSource());
        update.PauseMs = 0;
        update.CheckYTDlpUpdate(true);
        QVERIFY(LogText(f->Core).contains(QStringLiteral("I yt-dlp is up to date")));
        QCOMPARE(FServer.RequestCount(), 1);
    }

    void chainRunsBothEnginesAndOpensProjectOnce()
    {
        auto f = MakeFixture();
        // youtube-dl prints an empty line before its version; the site answers with a line break after it
        QVERIFY(WriteExecutable(f->Core.YoutubeDlPath, Script("echo; echo 2021.12.17")));
        FServer.SetRoute(QStringLiteral("/update/LATEST_VERSION"), {200, {}, "2021.12.17\n"});
        QVERIFY(WriteExecutable(f->Target, Script("echo 2023.03.04")));
        ServeRelease(NewEngine, QByteArray());
        f->Core.ParamProjectFilePath = f->Dir.filePath(QStringLiteral("list.mrq"));
        TEngineUpdate update(f->Core,
                             {FServer.Url(QStringLiteral("/update/LATEST_VERSION")),
                              FServer.Url(QStringLiteral("/downloads/%VERSION_STR%/youtube-dl")), QString()},
                             YtDlpSource());
        update.PauseMs = 0;
        QStringList opened;
        update.OnOpenProjectFile = [&](const QString &p) { opened << p; };
        update.CheckYoutubeDlUpdate(false);
        const QString log = LogText(f->Core);
        QVERIFY2(log.contains(QStringLiteral("I youtube-dl is up to date")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("I yt-dlp is up to date")), qPrintable(log));
        QCOMPARE(opened, QStringList{f->Core.ParamProjectFilePath});
        QVERIFY(!f->Core.View()->IsProgressWindowVisible());
    }

    void missingEngineOrSourceIsInvalid()
    {
        auto f = MakeFixture();
        ServeRelease(NewEngine, QByteArray());
        TEngineUpdate update(f->Core, {}, {});
        update.PauseMs = 0;
        update.CheckYoutubeDlUpdate(true); // youtube-dl absent; yt-dlp source switched off
        const QString log = LogText(f->Core);
        QCOMPARE(log.count(QStringLiteral("E Version info extracted is invalid.")), 2);
        QCOMPARE(FServer.RequestCount(), 0);
        QCOMPARE(ReadAll(f->Target), OldEngine);
    }

private:
    LocalHttpServer FServer;
};

MVD_TEST_MAIN(TestHttpEngineUpdate)
#include "test_http_engine_update.moc"
