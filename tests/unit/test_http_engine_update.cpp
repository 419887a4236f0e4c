/*
 * Runs the engine updater against a local HTTP server, with short shell scripts in place of
 * yt-dlp, youtube-dl and deno. A typical test puts an old script into a temporary folder, sets the
 * routes for the release document, the download and the checksum list, and runs an update task to
 * its end. It then compares the installed bytes, the files left in the folder, the log and the
 * number of requests. The server is one object for the whole class and init() calls only
 * ClearRequests() on it, so a test has to set the routes it needs and count abandoned answers from
 * a baseline.
 */
#include "LocalHttpServer.h"
#include "TaskWait.h"
#include "TestEnv.h"

#include "core/app/AppCore.h"
#include "core/update/EngineUpdate.h"
#include "core/settings/SettingsManager.h"
#include "core/engine/YoutubedlVersionExtractProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <zip.h>

using mvdtest::HttpResponse;
using mvdtest::LocalHttpServer;

namespace {

// The first line lets the system run the file directly through /bin/sh. The exit status of the
// last command becomes that of the engine, so a plain echo counts as success.
QByteArray Script(const QByteArray &body)
{
    return "#!/bin/sh\n" + body + "\n";
}

// Gives lower-case hex, the form that checksum lists use. Hashing other text, as in
// Sha256Hex("tampered"), yields a well-formed digest that does not match.
QByteArray Sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

using mvdtest::WriteExecutable;

// A missing or unreadable file gives an empty array. Compared with an engine script that is a
// plain mismatch, so no separate check for existence is needed.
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
// Prints an empty line before the version, so reading the version has to skip blank lines for an
// update to this engine to succeed.
const QByteArray NewEngine = Script("echo ''; echo 2023.03.04");
// Like deno itself it names the version inside a longer first line and adds a second line with
// another number, which must not be taken for the version.
const QByteArray OldDeno = Script("echo 'deno 2.1.0 (stable, release, x86_64-unknown-linux-gnu)'; echo 'v8 13.0'");
const QByteArray NewDeno = Script("echo 'deno 2.5.6 (stable, release, x86_64-unknown-linux-gnu)'; echo 'v8 14.0'");
// Fixed to x86_64 whatever machine runs the test. That works because RuntimeSource() and
// ServeRuntime() both use this name and do not ask for the machine's own.
const QString DenoAsset = QStringLiteral("deno-x86_64-unknown-linux-gnu.zip");

// A zip archive with these entries, made by the same library the program reads it with.
QByteArray MakeZip(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    // The archive exists as a file only until this function returns; the caller gets its bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // The caller can tell a failure by the empty result, which runtimeRelease() checks before it
    // serves the archive.
    if (!za)
        return QByteArray();
    for (const auto &entry : entries) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only in
        // zip_close(), so the entries must stay alive until then, which the reference parameter
        // ensures.
        zip_source_t *src = zip_source_buffer(za, entry.second.constData(), zip_uint64_t(entry.second.size()), 0);
        // The entry name is passed on as given. The tests depend on this to make an archive with a
        // "../deno" entry.
        zip_file_add(za, entry.first.constData(), src, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written out here, so reading the file any earlier would give no usable zip.
    zip_close(za);
    return ReadAll(path);
}

// Processes whose command line names this folder (an engine of the fixture that runs).
int ProcessesUsing(const QString &folder)
{
    QProcess p;
    p.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), folder});
    p.waitForFinished(5000);
    // pgrep prints one process number per line, and splitting gives one piece more than there are
    // line ends: "12\n34\n" makes 3 pieces and so 2 processes, while empty output makes 1 piece
    // and so 0.
    return int(p.readAllStandardOutput().split('\n').count() - 1);
}

QStringList FilesIn(const QString &dir)
{
    // Hidden files are included so that a temporary file with a leading dot would show up. Folders
    // are not listed, and sorting by name lets tests compare with a fixed list.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The project the chain opens at its end, noted instead of imported.
TTask<void> NoteOpened(QStringList *opened, QString path)
{
    // The path is taken by value, so the coroutine keeps its own copy. The list is only pointed to
    // and has to outlive the task.
    opened->append(path);
    co_return;
}

// What the core shows in the progress window, in order.
class TProgressLog : public TNullAppView
{
public:
    void ShowProgressWindow(bool show, const QString &text, bool abortEnabled, bool marquee) override
    {
        // The base class is called too, so that whatever it keeps about the window stays in step
        // with the recorded calls.
        TNullAppView::ShowProgressWindow(show, text, abortEnabled, marquee);
        Calls << (show ? QStringLiteral("show:") + text : QStringLiteral("hide"));
    }
    void SetProgressText(const QString &text) override { Calls << QStringLiteral("text:") + text; }
    void SetProgressBar(int position, int max) override
    {
        // Noted only when the size is known and something has arrived. Tests take the first "bar"
        // as proof that a download is really under way.
        if (max > 0 && position > 0)
            Calls << QStringLiteral("bar");
    }
    QStringList Calls;
};

} // namespace

// Each test builds its own core and folder through MakeFixture() and shares only the server. The
// sources handed to the updater point at that server, so the checks need no network beyond this
// machine.
class TestHttpEngineUpdate : public QObject
{
    Q_OBJECT

private:
    // A core whose app-data folder holds a working old yt-dlp and whose sources point at FServer.
    struct Fixture
    {
        // First member, so it is destroyed last: the folder still exists while the core is being
        // taken down.
        QTemporaryDir Dir;
        TAppCore Core{mvdtest::AppDir()};
        QString Target;
    };
    // The fixture lives on the heap, which keeps the core at one address while updaters refer to
    // it. yt-dlp is installed as version 2021.12.17, whereas the youtube-dl path names a file that
    // is not created here.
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
    // %VERSION_STR% is left in the addresses; the updater fills it in once the release document
    // has named the version. Without a checksum the third address is empty, which stands for a
    // source that publishes no list.
    TEngineUpdateSource YtDlpSource(bool withChecksum = true) const
    {
        return {FServer.Url(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest")),
                FServer.Url(QStringLiteral("/yt-dlp/yt-dlp/releases/download/%VERSION_STR%/yt-dlp")),
                withChecksum ? FServer.Url(QStringLiteral("/yt-dlp/yt-dlp/releases/download/%VERSION_STR%/SHA2-256SUMS"))
                             : QString()};
    }
    // The updater takes the version from the end of html_url. The host "h" in it is not meant to
    // be contacted, as downloads go to the addresses of YtDlpSource(). The status applies only to
    // the engine, so with 404 the release document and the checksum list still answer normally.
    void ServeRelease(const QByteArray &engine, const QByteArray &sums, int engineStatus = 200)
    {
        FServer.SetRoute(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest"),
                         {200, {}, "{\"html_url\":\"https://h/yt-dlp/yt-dlp/releases/tag/2023.03.04\"}"});
        FServer.SetRoute(QStringLiteral("/yt-dlp/yt-dlp/releases/download/2023.03.04/yt-dlp"), {engineStatus, {}, engine});
        FServer.SetRoute(QStringLiteral("/yt-dlp/yt-dlp/releases/download/2023.03.04/SHA2-256SUMS"), {200, {}, sums});
    }

    // Here the checksum list belongs to a single asset: its address is that of the zip with
    // ".sha256sum" added.
    TEngineUpdateSource RuntimeSource() const
    {
        return {FServer.Url(QStringLiteral("/repos/denoland/deno/releases/latest")),
                FServer.Url(QStringLiteral("/denoland/deno/releases/download/%VERSION_STR%/") + DenoAsset),
                FServer.Url(QStringLiteral("/denoland/deno/releases/download/%VERSION_STR%/") + DenoAsset
                            + QStringLiteral(".sha256sum"))};
    }
    // The release tag is "v2.5.6" and the download address keeps that "v", while the log and the
    // runtime itself say "2.5.6". The updater has to handle both forms.
    void ServeRuntime(const QByteArray &zip, const QByteArray &sums, int status = 200)
    {
        FServer.SetRoute(QStringLiteral("/repos/denoland/deno/releases/latest"),
                         {200, {}, "{\"html_url\":\"https://h/denoland/deno/releases/tag/v2.5.6\"}"});
        FServer.SetRoute(QStringLiteral("/denoland/deno/releases/download/v2.5.6/") + DenoAsset, {status, {}, zip});
        FServer.SetRoute(QStringLiteral("/denoland/deno/releases/download/v2.5.6/") + DenoAsset + QStringLiteral(".sha256sum"),
                         {200, {}, sums});
    }
    // The settings the engine check reads (channel, "keep this version", the runtime found).
    static void AddSettings(Fixture &f)
    {
        f.Core.SettingsManager =
            std::make_shared<TSettingsManager>(f.Dir.filePath(QStringLiteral("settings.ini")), f.Dir.path());
        // Sets the service addresses back to their defaults, so the tests start from known values
        // whatever the settings manager holds.
        f.Core.SettingsManager->Settings().Services = TServiceSettings();
    }

private Q_SLOTS:
    // Runs before each data row as well, so request counts begin at zero for each of them.
    void init() { FServer.ClearRequests(); }

    // The version is the first line that is not blank, with blanks and the carriage return cut
    // off. After a non-zero exit code there is no version, and the last line with text becomes the
    // error, as "ImportError: x" does here.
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
        // Evaluate() is fed directly and nothing is started, so the path does not have to exist.
        p.Evaluate(exitCode, output);
        QCOMPARE(p.VersionStr(), version);
        // An empty expected error means that the message is left open, not that it has to be
        // empty.
        if (!error.isEmpty())
            QCOMPARE(p.ErrorMsg(), error);
    }

    // The same class with real processes: one script that answers, and one path with no file
    // behind it.
    void versionRunOfRealScriptAndMissingEngine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("engine"));
        QVERIFY(WriteExecutable(path, NewEngine));
        TYoutubedlVersionExtractProcess ok(path);
        ok.Start();
        // Start() returns while the script is still running, so the result may be read only after
        // IsRunning() turns false.
        PollWhile([&] { return ok.IsRunning(); }, 5);
        QCOMPARE(ok.VersionStr(), QStringLiteral("2023.03.04"));

        TYoutubedlVersionExtractProcess missing(dir.filePath(QStringLiteral("absent")));
        missing.Start();
        PollWhile([&] { return missing.IsRunning(); }, 5);
        // An engine that cannot be started must also end the polling loop, with an empty version
        // and a message, and not stay in the running state.
        QCOMPARE(missing.VersionStr(), QString());
        QVERIFY(!missing.ErrorMsg().isEmpty());
    }

    void checksumList_data()
    {
        QTest::addColumn<QString>("sums");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // A SHA-256 digest is 64 hex digits, and the tests use made-up ones of that length.
        const QString a(64, QLatin1Char('a'));
        // Ends in a capital C, because digests are expected back in lower case whatever the list
        // contains.
        const QString b = QString(63, QLatin1Char('b')) + QLatin1Char('C');
        const QString list = a + QStringLiteral("  yt-dlp.exe\n") + b + QStringLiteral("  yt-dlp\r\n");
        // "yt-dlp.exe" stands first in the list and begins with the name looked for. Only a
        // comparison of the whole name finds the second line, whose carriage return must not count
        // as part of the name.
        QTest::newRow("exact name") << list << "yt-dlp" << QString(b).toLower();
        QTest::newRow("other asset") << list << "yt-dlp.exe" << a;
        QTest::newRow("absent") << list << "yt-dlp_linux" << QString();
        // sha256sum puts an asterisk before the name for files read in binary mode; it is not part
        // of the name.
        QTest::newRow("binary marker") << a + QStringLiteral(" *youtube-dl") << "youtube-dl" << a;
        // Anything but 64 hex digits gives an empty result, the same as a missing entry, so a
        // cut-off list or an error page does not pass for a checksum.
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
        // The version comes from a server's answer, so it is percent-encoded: "/" becomes %2F, "?"
        // becomes %3F and "=" becomes %3D. It stays within one path segment and cannot lead to
        // another address.
        QCOMPARE(TEngineUpdate::ExpandTemplate(QStringLiteral("https://h/d/%VERSION_STR%/x"), QStringLiteral("../../evil?a=1")),
                 QStringLiteral("https://h/d/..%2F..%2Fevil%3Fa%3D1/x"));
        // An empty address means that the source is switched off, and it must stay empty after
        // expansion.
        QCOMPARE(TEngineUpdate::ExpandTemplate(QString(), QStringLiteral("1")), QString());
    }

    // Each row serves one release and tells whether it may end up installed. Apart from the first
    // row, all of them must leave the old engine in place.
    void update_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QByteArray>("sums");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withChecksumSource");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("logNeedle");
        // Writes to the error output and exits with 3. Its checksum is listed correctly, so the
        // fault shows only when the engine is run after the swap.
        const QByteArray broken = Script("echo 'engine is broken' >&2; exit 3");
        QTest::newRow("good checksum swaps")
            << NewEngine << Sha256Hex("other") + "  yt-dlp.exe\n" + Sha256Hex(NewEngine) + "  yt-dlp\n" << 200 << true
            << true << "I yt-dlp is updated to latest version.";
        QTest::newRow("bad checksum keeps old") << NewEngine << Sha256Hex("tampered") + "  yt-dlp\n" << 200 << true
                                                << false << "does not match its published SHA-256 checksum";
        // The digest is the right one but is listed under "yt-dlp.exe". A match under another name
        // is not accepted.
        QTest::newRow("no entry for the asset") << NewEngine << Sha256Hex(NewEngine) + "  yt-dlp.exe\n" << 200 << true
                                                << false << "has no entry for \"yt-dlp\"";
        // Without a checksum list nothing is installed, even though the download itself would
        // succeed.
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
        // Runs the task to its end, so everything below sees the finished state.
        AwaitTask(update.CheckYTDlpUpdate(false));
        const QString log = LogText(f->Core);
        QVERIFY2(log.contains(QStringLiteral("I Local yt-dlp version: 2021.12.17")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("I Remote yt-dlp version: 2023.03.04")), qPrintable(log));
        QVERIFY2(log.contains(logNeedle), qPrintable(log));
        // Compares bytes and not versions, so a half-written or mixed file would be noticed too.
        QCOMPARE(ReadAll(f->Target), installed ? served : OldEngine);
        QVERIFY(QFileInfo(f->Target).isExecutable());
        // nothing left beside the engine but, after an update, the one backup: the engine it replaced
        QStringList kept{QStringLiteral("yt-dlp")};
        if (installed)
            kept << QStringLiteral("yt-dlp.bak");
        QCOMPARE(FilesIn(f->Dir.path()), kept);
        if (installed)
            QCOMPARE(ReadAll(f->Target + QStringLiteral(".bak")), OldEngine);
        // The window is brought to the front exactly once, whether the update succeeded, was
        // refused or was undone.
        QCOMPARE(fronts, 1);
        // the engine still answers
        TYoutubedlVersionExtractProcess p(f->Core.YTDlpPath);
        // Runs whatever now lies at the path. This catches an engine whose bytes are right but
        // which no longer starts, above all after a roll back.
        p.Start();
        PollWhile([&] { return p.IsRunning(); }, 5);
        QCOMPARE(p.VersionStr(), installed ? QStringLiteral("2023.03.04") : QStringLiteral("2021.12.17"));
    }

    void upToDateDownloadsNothing()
    {
        auto f = MakeFixture();
        // Replaces the old engine with one that already reports the version the server offers.
        QVERIFY(WriteExecutable(f->Target, Script("echo 2023.03.04")));
        ServeRelease(NewEngine, Sha256Hex(NewEngine) + "  yt-dlp\n");
        TEngineUpdate update(f->Core, {}, YtDlpSource());
        update.PauseMs = 0;
        AwaitTask(update.CheckYTDlpUpdate(true));
        QVERIFY(LogText(f->Core).contains(QStringLiteral("I yt-dlp is up to date")));
        // The single request is for the release document; the engine and the checksum list are not
        // asked for.
        QCOMPARE(FServer.RequestCount(), 1);
    }

    void chainRunsBothEnginesAndOpensProjectOnce()
    {
        auto f = MakeFixture();
        // youtube-dl prints an empty line before its version; the site answers with a line break after it
        QVERIFY(WriteExecutable(f->Core.YoutubeDlPath, Script("echo; echo 2021.12.17")));
        // This address answers with the bare version, unlike the JSON document of yt-dlp. The line
        // break after it must be cut, or "2021.12.17" would not equal the installed version.
        FServer.SetRoute(QStringLiteral("/update/LATEST_VERSION"), {200, {}, "2021.12.17\n"});
        QVERIFY(WriteExecutable(f->Target, Script("echo 2023.03.04")));
        // The checksum list can stay empty because yt-dlp is already at 2023.03.04 and nothing is
        // downloaded.
        ServeRelease(NewEngine, QByteArray());
        f->Core.ParamProjectFilePath = f->Dir.filePath(QStringLiteral("list.mrq"));
        TEngineUpdate update(f->Core,
                             {FServer.Url(QStringLiteral("/update/LATEST_VERSION")),
                              FServer.Url(QStringLiteral("/downloads/%VERSION_STR%/youtube-dl")), QString()},
                             YtDlpSource());
        update.PauseMs = 0;
        QStringList opened;
        // Stands in for the import that would normally follow, so the test can see which file was
        // passed and how often.
        update.OnOpenProjectFile = [&](QString p) { return NoteOpened(&opened, p); };
        // Only the youtube-dl check is started. It goes on to yt-dlp by itself, which the two log
        // lines below confirm.
        AwaitTask(update.CheckYoutubeDlUpdate(false));
        const QString log = LogText(f->Core);
        QVERIFY2(log.contains(QStringLiteral("I youtube-dl is up to date")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("I yt-dlp is up to date")), qPrintable(log));
        // The list has exactly one element, so the project is opened once for the whole chain and
        // not once per engine.
        QCOMPARE(opened, QStringList{f->Core.ParamProjectFilePath});
        QVERIFY(!f->Core.View()->IsProgressWindowVisible());
    }

    // An engine without an update address, or one that is not installed and not in use,
    // is no failure: the log says so and nothing is asked of any server.
    void switchedOffOrMissingEngineIsNoFailure()
    {
        auto f = MakeFixture();
        ServeRelease(NewEngine, QByteArray());
        TEngineUpdate update(f->Core, {}, {});
        update.PauseMs = 0;
        AwaitTask(update.CheckYoutubeDlUpdate(true)); // both sources switched off
        QString log = LogText(f->Core);
        // Two conditions are needed: an error in the first log line has no line break before it,
        // so searching for "\nE " alone would miss it.
        QVERIFY2(!log.contains(QStringLiteral("\nE ")) && !log.startsWith(QStringLiteral("E ")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("I youtube-dl has no update address in the settings; it is not checked.")),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("I yt-dlp has no update address in the settings; it is not checked.")),
                 qPrintable(log));
        QCOMPARE(FServer.RequestCount(), 0);
        QCOMPARE(ReadAll(f->Target), OldEngine);

        // youtube-dl has a source but is not installed, and yt-dlp is the engine in use.
        TEngineUpdate withSource(f->Core,
                                 {FServer.Url(QStringLiteral("/update/LATEST_VERSION")),
                                  FServer.Url(QStringLiteral("/downloads/%VERSION_STR%/youtube-dl")), QString()},
                                 {});
        withSource.PauseMs = 0;
        // Points to a file that does not exist, while yt-dlp from the fixture stays the engine in
        // use.
        f->Core.YoutubeDlPath = f->Core.AppDataFolder + QStringLiteral("/no-such-youtube-dl");
        AwaitTask(withSource.CheckYoutubeDlUpdate(true));
        log = LogText(f->Core);
        QVERIFY2(log.contains(QStringLiteral("I youtube-dl is not installed and not the engine in use; it is not updated.")),
                 qPrintable(log));
        // The core keeps its log between the two runs, so this covers the messages of both.
        QVERIFY2(!log.contains(QStringLiteral("\nE ")), qPrintable(log));
        QCOMPARE(FServer.RequestCount(), 0);
    }

    void runtimeVersionText()
    {
        // Only the number is taken out of the longer line. Text without a version gives an empty
        // string, so a crash message is not taken for a version.
        QCOMPARE(TEngineUpdate::JsRuntimeVersion(QStringLiteral("deno 2.5.6 (stable, release, x86_64-unknown-linux-gnu)")),
                 QStringLiteral("2.5.6"));
        QCOMPARE(TEngineUpdate::JsRuntimeVersion(QStringLiteral("2.1.0")), QStringLiteral("2.1.0"));
        QCOMPARE(TEngineUpdate::JsRuntimeVersion(QStringLiteral("Segmentation fault")), QString());
        // With default settings the architecture in the asset name is filled in when the source is
        // built. The checksum address must go through the same step, otherwise %ARCH% would remain
        // in it.
        const TEngineUpdateSource source = TEngineUpdateSource::JsRuntime(TServiceSettings());
        QVERIFY(source.DownloadUrl.endsWith(QStringLiteral("/deno-") + TEngineUpdate::MachineArch()
                                            + QStringLiteral("-unknown-linux-gnu.zip")));
        QVERIFY(!source.ChecksumUrl.contains(QStringLiteral("%ARCH%")));
    }

    // The rows vary the archive, its checksum and the server's status, each with or without an
    // older runtime in place. The flag "previous" decides what a failure has to leave behind: the
    // old file or none at all.
    void runtimeRelease_data()
    {
        QTest::addColumn<bool>("previous");
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QByteArray>("sums");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("logNeedle");
        const QByteArray good = MakeZip({{"deno", NewDeno}});
        // The digest is that of the zip, since the zip is what gets downloaded, and not that of
        // the deno file inside it.
        const QByteArray goodSums = Sha256Hex(good) + "  " + DenoAsset.toUtf8() + "\n";
        // Holds a usable "deno" after the "../deno" entry. One entry that points outside the
        // folder is enough to refuse the whole archive.
        const QByteArray escaping = MakeZip({{"../deno", NewDeno}, {"deno", NewDeno}});
        const QByteArray silent = MakeZip({{"deno", Script("exit 1")}});
        QTest::newRow("good release replaces the old one") << true << good << goodSums << 200 << true
                                                           << "I deno is updated to latest version.";
        QTest::newRow("good release, first install") << false << good << goodSums << 200 << true
                                                     << "I deno is updated to latest version.";
        QTest::newRow("wrong checksum") << true << good << Sha256Hex("other") + "  " + DenoAsset.toUtf8() << 200 << false
                                        << "does not match its published SHA-256 checksum";
        QTest::newRow("zip with a ../ entry") << true << escaping << Sha256Hex(escaping) + "  " + DenoAsset.toUtf8() << 200
                                              << false << "unsafe entry \"../deno\"";
        // The runtime has to lie at the top of the archive; "bin/deno" does not count as "deno".
        const QByteArray nested = MakeZip({{"bin/deno", NewDeno}});
        QTest::newRow("zip without the runtime") << false << nested << Sha256Hex(nested) + "  " + DenoAsset.toUtf8()
                                                 << 200 << false << "holds no \"deno\"";
        QTest::newRow("runtime does not answer --version") << true << silent << Sha256Hex(silent) + "  " + DenoAsset.toUtf8()
                                                           << 200 << false << "the previous version was put back";
        // With no earlier runtime there is nothing to put back, so the file that does not answer
        // is removed.
        QTest::newRow("first install does not answer") << false << silent << Sha256Hex(silent) + "  " + DenoAsset.toUtf8()
                                                       << 200 << false << "it was removed";
        QTest::newRow("404") << true << good << goodSums << 404 << false << "E The server answered with HTTP status 404.";
    }
    void runtimeRelease()
    {
        QFETCH(bool, previous);
        QFETCH(QByteArray, zip);
        QFETCH(QByteArray, sums);
        QFETCH(int, status);
        QFETCH(bool, installed);
        QFETCH(QString, logNeedle);
        QVERIFY(!zip.isEmpty());
        // A folder of its own inside the fixture, so an escaping entry would show beside it.
        auto f = MakeFixture();
        AddSettings(*f);
        // Takes the files of the fixture away, so that any file found later in the outer folder
        // must have come from the update.
        QFile::remove(f->Target);
        QFile::remove(f->Dir.filePath(QStringLiteral("settings.ini")));
        const QString appData = f->Dir.filePath(QStringLiteral("appdata"));
        QVERIFY(QDir().mkpath(appData));
        // The updater works in this subfolder. An entry named "../deno" would land one level up,
        // in the folder that is expected to be empty at the end.
        f->Core.AppDataFolder = appData;
        const QString deno = appData + QStringLiteral("/deno");
        if (previous)
            QVERIFY(WriteExecutable(deno, OldDeno));
        ServeRuntime(zip, sums, status);
        // No runtime of the system may stand in for the download.
        const QByteArray path = qgetenv("PATH");
        // The scripts still run with this PATH, since they name /bin/sh in full and use only
        // commands built into the shell.
        qputenv("PATH", "/nonexistent");
        // Restores PATH on any way out, including the early return of a failed check, so that
        // later tests are not affected.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

        TEngineUpdate update(f->Core, {}, {});
        update.SetJsRuntimeSource(RuntimeSource());
        update.PauseMs = 0;
        QCOMPARE(AwaitTask(update.UpdateOne(TManagedEngine::JsRuntime)), installed);
        const QString log = LogText(f->Core);
        QVERIFY2(log.contains(QStringLiteral("I Remote deno version: 2.5.6")), qPrintable(log));
        QVERIFY2(log.contains(logNeedle), qPrintable(log));
        QStringList expected;
        if (installed || previous)
            expected << QStringLiteral("deno");
        // A backup exists only where an older runtime was replaced; a first install has nothing to
        // keep.
        if (installed && previous)
            expected << QStringLiteral("deno.bak");
        QCOMPARE(FilesIn(appData), expected);
        QCOMPARE(FilesIn(f->Dir.path()), QStringList()); // nothing landed beside the folder
        if (installed || previous)
            QCOMPARE(ReadAll(deno), installed ? NewDeno : OldDeno);
        // The path must name a runtime that is really there. After a failed update it is the old
        // one, and after a failed first install it is empty.
        QCOMPARE(f->Core.EngineFacts.JsRuntimePath, installed || previous ? deno : QString());
    }

    // A recent runtime of the system is used as it is; an old one is not.
    void systemRuntime_data()
    {
        QTest::addColumn<QByteArray>("systemVersion");
        QTest::addColumn<bool>("used");
        QTest::newRow("recent") << QByteArray("2.5.6") << true;
        QTest::newRow("too old") << QByteArray("1.46.3") << false;
    }
    void systemRuntime()
    {
        QFETCH(QByteArray, systemVersion);
        QFETCH(bool, used);
        auto f = MakeFixture();
        AddSettings(*f);
        QTemporaryDir bin;
        const QString system = bin.filePath(QStringLiteral("deno"));
        QVERIFY(WriteExecutable(system, Script("echo 'deno " + systemVersion + " (stable, release, x86_64-unknown-linux-gnu)'")));
        const QByteArray path = qgetenv("PATH");
        // This folder becomes the whole PATH, so a deno installed on the machine cannot change the
        // result.
        qputenv("PATH", QFile::encodeName(bin.path()));
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        const QByteArray zip = MakeZip({{"deno", NewDeno}});
        ServeRuntime(zip, Sha256Hex(zip) + "  " + DenoAsset.toUtf8() + "\n");
        // yt-dlp already has the offered version, so the chain passes it without a download and
        // goes on to the runtime. That is also why the checksum list served for it can be empty.
        QVERIFY(WriteExecutable(f->Target, Script("echo 2023.03.04")));
        ServeRelease(NewEngine, QByteArray());

        // The whole chain: yt-dlp is up to date, then the runtime.
        TEngineUpdate update(f->Core, {}, YtDlpSource());
        update.SetJsRuntimeSource(RuntimeSource());
        update.PauseMs = 0;
        AwaitTask(update.CheckYTDlpUpdate(false));
        const QString log = LogText(f->Core);
        const QString own = f->Dir.filePath(QStringLiteral("deno"));
        // With a recent system runtime the release of deno is not even asked for. With 1.46.3 it
        // is asked for once and an own copy is installed.
        QCOMPARE(FServer.RequestCount(QStringLiteral("/repos/denoland/deno/releases/latest")), used ? 0 : 1);
        QCOMPARE(QFileInfo::exists(own), !used);
        QCOMPARE(f->Core.EngineFacts.JsRuntimePath, used ? system : own);
        if (used)
            QVERIFY2(log.contains(QStringLiteral("I The JavaScript runtime of the system is used: deno 2.5.6")), qPrintable(log));
        else
            QVERIFY2(log.contains(QStringLiteral("I deno is updated to latest version.")), qPrintable(log));
        // Both outcomes of the runtime step must leave the version found for yt-dlp in place.
        QCOMPARE(f->Core.EngineFacts.YtDlpVersion, QStringLiteral("2023.03.04"));
    }

    // The nightly channel asks its own release repository and installs its build.
    void nightlyChannel()
    {
        auto f = MakeFixture();
        AddSettings(*f);
        TSettings &s = f->Core.SettingsManager->Settings();
        s.EngineChannel = 1;
        // Empty addresses switch off the youtube-dl and runtime steps of the chain, so only yt-dlp
        // is left to ask the server.
        s.Services.YoutubeDlLatestUrl.clear();
        s.Services.JsRuntimeLatestUrl.clear();
        // The ordinary address is set and served as well. If the updater used the wrong channel,
        // the request would succeed and the counts below would show it.
        s.Services.YtDlpLatestUrl = FServer.Url(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest"));
        s.Services.YtDlpNightlyLatestUrl = FServer.Url(QStringLiteral("/repos/yt-dlp/yt-dlp-nightly-builds/releases/latest"));
        s.Services.YtDlpNightlyDownloadUrl =
            FServer.Url(QStringLiteral("/yt-dlp/yt-dlp-nightly-builds/releases/download/%VERSION_STR%/yt-dlp"));
        s.Services.YtDlpNightlyChecksumUrl =
            FServer.Url(QStringLiteral("/yt-dlp/yt-dlp-nightly-builds/releases/download/%VERSION_STR%/SHA2-256SUMS"));
        const QByteArray nightly = Script("echo 2025.11.13.232950");
        FServer.SetRoute(QStringLiteral("/repos/yt-dlp/yt-dlp-nightly-builds/releases/latest"),
                         {200, {}, "{\"html_url\":\"https://h/yt-dlp/yt-dlp-nightly-builds/releases/tag/2025.11.13.232950\"}"});
        FServer.SetRoute(QStringLiteral("/yt-dlp/yt-dlp-nightly-builds/releases/download/2025.11.13.232950/yt-dlp"),
                         {200, {}, nightly});
        FServer.SetRoute(QStringLiteral("/yt-dlp/yt-dlp-nightly-builds/releases/download/2025.11.13.232950/SHA2-256SUMS"),
                         {200, {}, Sha256Hex(nightly) + "  yt-dlp\n"});
        ServeRelease(NewEngine, Sha256Hex(NewEngine) + "  yt-dlp\n");

        // No sources are passed here, so the updater has to choose them from the settings, which
        // is what this test is about.
        TEngineUpdate update(f->Core);
        update.PauseMs = 0;
        AwaitTask(update.CheckYoutubeDlUpdate(false));
        QCOMPARE(FServer.RequestCount(QStringLiteral("/repos/yt-dlp/yt-dlp-nightly-builds/releases/latest")), 1);
        QCOMPARE(FServer.RequestCount(QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest")), 0);
        // ServeRelease() offers a different script on the ordinary channel, so the bytes tell
        // which of the two builds was installed.
        QCOMPARE(ReadAll(f->Target), nightly);
        QCOMPARE(f->Core.EngineFacts.YtDlpVersion, QStringLiteral("2025.11.13.232950"));
    }

    // Roll back: the kept engine comes back byte for byte and stays until an update the
    // user starts; "keep this version" holds the automatic check the same way.
    void rollBackAndKeep()
    {
        auto f = MakeFixture();
        AddSettings(*f);
        ServeRelease(NewEngine, Sha256Hex(NewEngine) + "  yt-dlp\n");
        TEngineUpdate update(f->Core, {}, YtDlpSource());
        update.PauseMs = 0;
        // Nothing has been updated yet, so there is no backup. This must end in an error message
        // and not touch the engine.
        AwaitTask(update.RollBack(TManagedEngine::YTDlp));
        QVERIFY(LogText(f->Core).contains(QStringLiteral("E No previous version of yt-dlp is kept")));

        AwaitTask(update.CheckYTDlpUpdate(false));
        QCOMPARE(ReadAll(f->Target), NewEngine);
        QVERIFY(TEngineUpdate::HasBackup(f->Target));

        // Clears the error of the first attempt, so the log checks below see only what follows.
        f->Core.ClearLogs();
        QVERIFY(AwaitTask(update.RollBack(TManagedEngine::YTDlp)));
        QCOMPARE(ReadAll(f->Target), OldEngine);
        QVERIFY(QFileInfo(f->Target).isExecutable());
        // The roll back uses up the backup: the old engine is in place again and no second copy
        // remains to go back to.
        QVERIFY(!TEngineUpdate::HasBackup(f->Target));
        QCOMPARE(f->Core.EngineFacts.YtDlpVersion, QStringLiteral("2021.12.17"));
        QVERIFY2(LogText(f->Core).contains(QStringLiteral("I yt-dlp was rolled back from version 2023.03.04 to version 2021.12.17.")),
                 qPrintable(LogText(f->Core)));

        // The check at start-up leaves it alone: not even the release document is asked for.
        FServer.ClearRequests();
        // Marks the checks that follow as not started by the user; only those respect the roll
        // back.
        update.Automatic = true;
        AwaitTask(update.CheckYTDlpUpdate(false));
        QCOMPARE(FServer.RequestCount(), 0);
        QCOMPARE(ReadAll(f->Target), OldEngine);
        QVERIFY(LogText(f->Core).contains(QStringLiteral("yt-dlp was rolled back to version 2021.12.17; it stays until you start an update.")));

        // An update the user starts brings the new one back and ends the roll back.
        update.Automatic = false;
        // The same call as before, and only Automatic differs. It installs the new engine, keeps
        // the old one as backup again and removes the marker file ".rolledback".
        AwaitTask(update.CheckYTDlpUpdate(false));
        QCOMPARE(ReadAll(f->Target), NewEngine);
        QCOMPARE(ReadAll(f->Target + QStringLiteral(".bak")), OldEngine);
        QVERIFY(!QFileInfo::exists(f->Target + QStringLiteral(".rolledback")));

        // "Keep this version": the automatic check only asks the engine itself.
        QVERIFY(AwaitTask(update.RollBack(TManagedEngine::YTDlp)));
        // The roll back just made would hold the check by itself. Without its marker, only
        // KeepEngineVersion can be the reason that nothing is updated.
        QFile::remove(f->Target + QStringLiteral(".rolledback"));
        f->Core.SettingsManager->Settings().KeepEngineVersion = true;
        FServer.ClearRequests();
        update.Automatic = true;
        AwaitTask(update.CheckYTDlpUpdate(false));
        QCOMPARE(FServer.RequestCount(), 0);
        QCOMPARE(ReadAll(f->Target), OldEngine);
        QVERIFY(LogText(f->Core).contains(QStringLiteral("yt-dlp is kept at version 2021.12.17")));
    }

    // The update is a task: whoever starts it gets the thread back while it waits, and the
    // progress window's Abort ends it there, with the engine untouched and no piece left.
    void abortEndsAnUpdateThatWaits()
    {
        auto f = MakeFixture();
        TProgressLog view;
        f->Core.SetView(&view);
        ServeRelease(NewEngine, Sha256Hex(NewEngine) + "  yt-dlp\n");
        // The release trickles in for far longer than the test waits.
        FServer.SetRoute(QStringLiteral("/yt-dlp/yt-dlp/releases/download/2023.03.04/yt-dlp"),
                         {.Body = QByteArray(8 * 1024 * 1024, 'x'), .ChunkSize = 16 * 1024, .ChunkDelayMs = 20});
        // The server counts over the whole run, so the test compares with the value from before
        // and expects one more.
        const int abandoned = FServer.AbandonedAnswers();
        TEngineUpdate update(f->Core, {}, YtDlpSource());
        update.PauseMs = 0;
        TVoidJob job;
        // Connected before the job starts, so that an early end of the job would be counted too.
        QSignalSpy finished(&job, &TJob::Finished);
        job.Start(update.CheckYTDlpUpdate(true));
        // Start() has returned although the update is not done, so the caller was not held up.
        QVERIFY(job.IsRunning());
        QVERIFY(f->Core.BusyCount() > 0);
        // Waits until part of the release has arrived. The full 8 MiB go out as 512 pieces of 16
        // KiB with 20 ms between them, about 10 seconds, so the abort falls in the middle.
        QTRY_VERIFY(view.Calls.contains(QStringLiteral("bar")));
        QVERIFY(view.Calls.contains(QStringLiteral("text:Downloading the update...")));
        QCOMPARE(finished.count(), 0);

        f->Core.AbortCurrentProgress = true;
        QVERIFY(finished.wait(10000));
        // The transfer was ended, not waited out.
        QTRY_COMPARE(FServer.AbandonedAnswers(), abandoned + 1);
        QCOMPARE(ReadAll(f->Target), OldEngine);
        // The partly downloaded file must be gone as well, hence the check of the whole folder and
        // not only of the engine.
        QCOMPARE(FilesIn(f->Dir.path()), QStringList{QStringLiteral("yt-dlp")});
        QCOMPARE(f->Core.BusyCount(), 0);
        QCOMPARE(view.Calls.last(), QStringLiteral("hide"));
        QVERIFY(!LogText(f->Core).contains(QStringLiteral("updated to latest version")));
    }

    // An update whose job is dropped half-way (its window went) stops what it started at
    // once and leaves the engine as it was, whether it was downloading or the new engine
    // was still proving itself in place.
    void droppedUpdateLeavesTheEngineAsItWas_data()
    {
        QTest::addColumn<bool>("whileVerifying");
        QTest::newRow("during the download") << false;
        QTest::newRow("while the new engine answers") << true;
    }
    void droppedUpdateLeavesTheEngineAsItWas()
    {
        QFETCH(bool, whileVerifying);
        auto f = MakeFixture();
        TProgressLog view;
        f->Core.SetView(&view);
        // A new engine that takes its time over "--version".
        const QByteArray slowEngine = Script("sleep 30; echo 2023.03.04");
        ServeRelease(slowEngine, Sha256Hex(slowEngine) + "  yt-dlp\n");
        // For the first row the slow download replaces the route just set. For the second row the
        // engine arrives at once, and its checksum matches, so the update gets as far as running
        // it.
        if (!whileVerifying)
            FServer.SetRoute(QStringLiteral("/yt-dlp/yt-dlp/releases/download/2023.03.04/yt-dlp"),
                             {.Body = QByteArray(8 * 1024 * 1024, 'x'), .ChunkSize = 16 * 1024, .ChunkDelayMs = 20});
        const int abandoned = FServer.AbandonedAnswers();
        TEngineUpdate update(f->Core, {}, YtDlpSource());
        update.PauseMs = 0;
        auto job = std::make_unique<TVoidJob>();
        job->Start(update.CheckYTDlpUpdate(true));
        // The ".old" file together with the new bytes at the target means that the swap is done
        // and the new engine is being tried. Either sign alone could also be seen in the middle of
        // the swap.
        if (whileVerifying)
            QTRY_VERIFY(QFileInfo::exists(f->Target + QStringLiteral(".old")) && ReadAll(f->Target) == slowEngine);
        else
            QTRY_VERIFY(view.Calls.contains(QStringLiteral("bar")));
        // Taken just before the job is dropped, so that any later message of the update can be
        // noticed.
        const qsizetype logged = f->Core.Logs().size();

        // Destroying the job ends the update where it waits. The checks that follow do not wait
        // first, so the old engine must be back and the extra files gone by the time this returns.
        job.reset();
        QCOMPARE(f->Core.BusyCount(), 0);
        QCOMPARE(ReadAll(f->Target), OldEngine);
        QVERIFY(QFileInfo(f->Target).isExecutable());
        QCOMPARE(FilesIn(f->Dir.path()), QStringList{QStringLiteral("yt-dlp")});
        // The script of the second row would sleep for 30 seconds, so a count of 0 means that it
        // was ended and not merely left behind.
        QCOMPARE(ProcessesUsing(f->Dir.path()), 0);
        if (!whileVerifying)
            QTRY_COMPARE(FServer.AbandonedAnswers(), abandoned + 1);
        // Nothing of it resumes later.
        QTest::qWait(100);
        QCOMPARE(f->Core.Logs().size(), logged);
        // The window was not told to hide, neither at the drop nor in the time waited: the dropped
        // update makes no more calls of that kind to the view.
        QVERIFY(!view.Calls.contains(QStringLiteral("hide")));
    }

private:
    // A single server for the whole class. Qt Test creates one test object per run, so the address
    // stays the same and its counters add up across tests.
    LocalHttpServer FServer;
};

// The .moc include that follows brings in the generated code that Qt needs to find and call the
// slots of this class.
MVD_TEST_MAIN(TestHttpEngineUpdate)
#include "test_http_engine_update.moc"
