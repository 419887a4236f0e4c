// What every engine run gets besides its task: cookies, the JavaScript runtime (only for an
// engine that knows the option) and the user's extra arguments, on the information, the
// playlist and the download runs; and the plain words for a site that wants a sign-in.
#include "TaskWait.h"
#include "FakeEngine.h"
#include "TestCatalogue.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/operations/SettingsActions.h"
#include "core/collections/SubscriptionCheck.h"
#include "core/adding/PlaylistDetails.h"
#include "core/adding/VideoAdder.h"
#include "core/engine/EngineOptions.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/settings/SettingsManager.h"
#include "core/rows/VideoItem.h"
#include "core/download/CommandLineGenerator.h"
#include "core/collections/PlaylistExtractProcess.h"
#include "core/video/VideoInfoBatchExtractProcess.h"
#include "core/video/VideoInfoExtractProcess.h"
#include "core/engine/YoutubedlVersionExtractProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

using namespace mvdtest;

namespace {

// Every option yt-dlp 2023.03.04 (the Debian engine) takes that the program may send.
const QSet<QString> &OptionsOfTheOldEngine()
{
    // The set is built once, on the first call, and handed out by reference. Callers look up only
    // words that start with a dash, so values need no entry. "--js-runtimes" is absent, which is
    // what makes a run that sends it to the old engine fail. Add an option here only when that
    // release takes it.
    static const QSet<QString> known{
        QStringLiteral("--all-subs"),  QStringLiteral("-j"),          QStringLiteral("--no-playlist"),
        // Media options: the 2023.03.04 release lists each of them.
        QStringLiteral("--embed-metadata"), QStringLiteral("--embed-thumbnail"), QStringLiteral("--replace-in-metadata"),
        QStringLiteral("--download-sections"), QStringLiteral("--split-chapters"), QStringLiteral("--parse-metadata"),
        QStringLiteral("--playlist-start"), QStringLiteral("--playlist-end"), QStringLiteral("-o"),
        QStringLiteral("-i"),          QStringLiteral("-f"),          QStringLiteral("-r"),
        QStringLiteral("-u"),          QStringLiteral("-p"),          QStringLiteral("--proxy"),
        QStringLiteral("-v"),          QStringLiteral("-c"),          QStringLiteral("-w"),
        QStringLiteral("--write-sub"), QStringLiteral("--sub-lang"),  QStringLiteral("--cookies-from-browser"),
        QStringLiteral("--cookies"),   QStringLiteral("-s"),          QStringLiteral("--skip-download"),
        QStringLiteral("--get-id"),    QStringLiteral("--flat-playlist"), QStringLiteral("--load-info-json"),
        QStringLiteral("--no-update"), QStringLiteral("-a")};
    return known;
}

// The value that follows an option before "--"; empty when the option is not there.
QString ValueOf(const QStringList &args, const QString &option)
{
    // Words after "--" are links to the engine, so an option found there counts as absent. For
    // {"-f", "18", "--", "x"} the end is 2 and "-f" stands at 0, which gives "18". Without a "--"
    // the end is -1 and the whole list is searched.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    const qsizetype at = args.indexOf(option);
    // The last test covers an option that ends the list with no value behind it, where reading the
    // next word would run past the end.
    if (at < 0 || (end >= 0 && at >= end) || at + 1 >= args.size())
        return QString();
    return args.at(at + 1);
}

// Builds the JSON an information run prints for one video, with format 18 as its only format. The
// title goes in unescaped, so it must hold no quote or backslash. Callers add the line end
// themselves.
QByteArray Doc(const QString &title)
{
    return "{\"fulltitle\": \"" + title.toUtf8() + "\", \"duration\": 5, \"formats\": [{\"format_id\": \"18\"}]}";
}

using mvdtest::WriteExecutable;

// Where needle stands in haystack as one unbroken run; -1 when it does not.
qsizetype IndexOfRun(const QStringList &haystack, const QStringList &needle)
{
    // The bound keeps the compared slice inside the list: with 5 words and a needle of 2, i runs
    // from 0 to 3. A needle longer than the list never enters the loop and gives -1, while an
    // empty needle matches at 0.
    for (qsizetype i = 0; i + needle.size() <= haystack.size(); ++i)
        if (haystack.mid(i, needle.size()) == needle)
            return i;
    return -1;
}

// A row view that keeps what the row showed.
class TRowRecord : public IVideoRowView
{
public:
    // Messages are kept in the order they arrived, so the last one is what the row shows at the
    // moment.
    QStringList States;
    // Pictures are recorded apart from the messages; the two lists need not have the same length.
    QList<TStateImg> Images;
    void UpdateProgress(int, int) override {}
    void UpdateState(const QString &msg) override { States << msg; }
    void UpdateStateImg(TStateImg s) override { Images << s; }
    void NormalState() override {}
    void DownloadingState() override {}
    void QueuedState() override {}
    void ShowChoices() override {}
};

} // namespace

// Qt Test calls each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The temporary folder lives as long as this object, so all tests share it, and
// names such as cookies.txt and catalogue.db are used by more than one.
class TestEngineRuns : public QObject
{
    Q_OBJECT

    QTemporaryDir FTemp;

private Q_SLOTS:
    // Without a copy of its own the program takes the system's deno only when it is
    // recent enough; an old one is left alone (the engine would fail obscurely with it).
    void systemDenoNeedsItsVersion_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("used");
        // The rows set the limit somewhere above 1.46.3 and no higher than 2.1.4. A program that
        // answers nothing is treated like an old one.
        QTest::newRow("old") << QByteArray("deno 1.46.3 (stable, release, x86_64-unknown-linux-gnu)") << false;
        QTest::newRow("recent") << QByteArray("deno 2.1.4 (stable, release, x86_64-unknown-linux-gnu)") << true;
        QTest::newRow("no answer") << QByteArray("") << false;
    }
    void systemDenoNeedsItsVersion()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, used);
        QTemporaryDir bin;
        const QString deno = bin.filePath(QStringLiteral("deno"));
        // The single quotes keep the shell from reading the brackets in the answer as syntax, so
        // an answer must not contain a single quote itself.
        QVERIFY(WriteExecutable(deno, "#!/bin/sh\necho '" + answer + "'\n"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // PATH belongs to the whole process and a failing check returns from the middle of the
        // function, so a guard puts it back on every way out.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        TAppCore core(AppDir());
        QString err;
        core.Initialize(err);
        // The program's own copy has to be gone before the runtime is looked for again, or the
        // result would not depend on PATH.
        QFile::remove(core.OwnJsRuntimePath());
        core.ResolveJsRuntime();
        // A refused deno must leave the path empty, not merely unused, because the empty path is
        // how the rest of the program sees that there is no runtime.
        QCOMPARE(core.EngineFacts.JsRuntimePath, used ? deno : QString());
    }

    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The order is 1 when a is newer, -1 when b is newer and 0 when they count as equal.
        QTest::addColumn<int>("order");
        QTest::newRow("same") << "2025.11.12" << "2025.11.12" << 0;
        // A fourth part makes the version newer when the first three are equal.
        QTest::newRow("nightly is newer") << "2025.11.12.232950" << "2025.11.12" << 1;
        // Compared as text, "9" would come after "11" and September would look newer than
        // November. Compared as numbers, 9 is less than 11, hence -1.
        QTest::newRow("month counts as a number") << "2025.9.30" << "2025.11.1" << -1;
        QTest::newRow("runtime tag") << "v2.5.6" << "2.0.0" << 1;
        // What follows the dash in a distribution's package version does not take part, so both
        // sides reduce to 5.1.6.
        QTest::newRow("suffix ignored") << "5.1.6-0+deb12u1" << "5.1.6" << 0;
        QTest::newRow("nothing readable is oldest") << "unknown" << "0.1" << -1;
    }
    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(CompareVersions(a, b), order);
        // Swapping the sides must turn the sign, so a comparison that handles a prefix, a suffix
        // or unreadable text on one side only is caught. The values are compared exactly, so the
        // function has to return 1, 0 or -1 and not just some positive or negative number.
        QCOMPARE(CompareVersions(b, a), -order);
    }

    // A program that answers "--version" with 200 MB is cut off, not read whole; a long
    // single line is kept short.
    void versionAnswerIsBounded_data()
    {
        QTest::addColumn<QByteArray>("script");
        // An empty version means that the exact text is left open and only the limits are checked.
        QTest::addColumn<QString>("version");
        // 209715200 is 200 times 1024 times 1024 bytes. The zeros are turned into the letter v, so
        // the output is one line that never ends with a line break.
        QTest::newRow("endless answer") << QByteArray("head -c 209715200 /dev/zero | tr '\\0' v\n") << "";
        // The format pads a zero to 300 digits, so the line is "2025.1.1" and 300 zeros, 308
        // characters in all.
        QTest::newRow("long line") << QByteArray("printf '2025.1.1%0300d\\n' 0\n") << "";
        QTest::newRow("plain") << QByteArray("echo 2025.11.12\n") << "2025.11.12";
    }
    void versionAnswerIsBounded()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, version);
        const QString program = FTemp.filePath(QStringLiteral("talkative"));
        QVERIFY(WriteExecutable(program, "#!/bin/sh\n" + script));
        TYoutubedlVersionExtractProcess process(program);
        process.Start();
        // Waiting this way keeps the event loop turning, which the process needs to report its
        // output and its end. The minute is an upper limit for the row with the huge answer; the
        // others end as soon as the script does.
        QVERIFY(QTest::qWaitFor([&] { return !process.IsRunning(); }, 60000));
        if (!version.isEmpty()) {
            QCOMPARE(process.VersionStr(), version);
            return;
        }
        // Two outcomes are accepted for an oversized answer: a version cut to the limit, or none
        // at all. When there is none, the error has to say so, or the caller would be left with an
        // empty version and no reason.
        QVERIFY(process.VersionStr().size() <= TYoutubedlVersionExtractProcess::MaxVersionChars);
        if (process.VersionStr().isEmpty())
            QVERIFY2(process.ErrorMsg().contains(QStringLiteral("no version")), qPrintable(process.ErrorMsg()));
    }

    // The argument list for every combination that matters, built by the one routine.
    void options_data()
    {
        QTest::addColumn<bool>("youtubeDl");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("cookies");
        QTest::addColumn<QString>("extra");
        // The expected list leaves out "--no-update", which the test adds itself for yt-dlp, and
        // carries the word COOKIES where the path of the cookies file belongs.
        QTest::addColumn<QStringList>("expected");
        const QString rt = QStringLiteral("deno:/rt/deno");
        // Browser and profile travel as one argument joined by a colon. The space in the profile
        // name needs no quotes, because arguments are passed as a list and not as a line for a
        // shell.
        QTest::newRow("new engine, browser with profile")
            << false << "2025.11.12" << int(csBrowser) << QString()
            << QStringList{"--cookies-from-browser", "firefox:Work Profile", "--js-runtimes", rt};
        QTest::newRow("nightly engine") << false << "2026.01.02.101010" << int(csNone) << QString()
                                        << QStringList{"--js-runtimes", rt};
        QTest::newRow("old engine gets no runtime") << false << "2023.03.04" << int(csFile) << QString()
                                                    << QStringList{"--cookies", "COOKIES"};
        // When the version is not known, the option is left out, since an engine that does not
        // know it would refuse the whole run.
        QTest::newRow("unknown version gets no runtime") << false << "" << int(csNone) << QString() << QStringList{};
        // The version given here would be new enough for yt-dlp, so this row shows that the choice
        // of engine decides before the version does.
        QTest::newRow("youtube-dl never gets the runtime") << true << "2025.11.12" << int(csFile) << QString()
                                                           << QStringList{"--cookies", "COOKIES"};
        // The spaces at both ends and the doubled one must not produce empty words, and the quotes
        // group without being passed on. The text therefore splits into exactly four words.
        QTest::newRow("extra words, quotes group")
            << false << "2023.03.04" << int(csNone)
            << QString(" --extractor-args \"youtube:player_client=default,web\"  --sleep-requests 1 ")
            << QStringList{"--extractor-args", "youtube:player_client=default,web", "--sleep-requests", "1"};
    }
    void options()
    {
        QFETCH(bool, youtubeDl);
        QFETCH(QString, version);
        QFETCH(int, cookies);
        QFETCH(QString, extra);
        QFETCH(QStringList, expected);
        const QString cookieFile = FTemp.filePath(QStringLiteral("cookies.txt"));
        QFile f(cookieFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# Netscape HTTP Cookie File\n.example.com\tTRUE\t/\tTRUE\t0\tSID\tsecret-value\n");
        f.close();
        // The replacement works inside words and minds the case, so "--cookies" stays as it is and
        // only the capital placeholder becomes the path.
        expected.replaceInStrings(QStringLiteral("COOKIES"), cookieFile);
        // yt-dlp is told not to check for updates (it would warn about its age on every run).
        if (!youtubeDl)
            expected.prepend(QStringLiteral("--no-update"));

        TSettings s;
        s.UseYoutubeDl = youtubeDl;
        const TEngineFacts engine{version, QStringLiteral("/rt/deno")};
        // All the cookie fields below are filled for every row, and only this source decides which
        // of them is used. With csNone the browser and the file are both set and neither may show
        // up in the arguments.
        s.CookiesSource = cookies;
        s.CookiesBrowser = QStringLiteral("firefox");
        s.CookiesBrowserProfile = QStringLiteral("Work Profile");
        s.CookiesFile = cookieFile;
        s.ExtraEngineArgs = extra;
        // An empty answer means the settings can be used; the arguments are checked only for
        // settings that pass this.
        QCOMPARE(EngineOptionsProblem(s), QString());
        QStringList args;
        // The list starts empty, so comparing it as a whole also checks the order and that nothing
        // else was added. The returned text is meant for the log.
        const QString text = AppendEngineOptions(s, engine, erInformation, args);
        QCOMPARE(args, expected);
        // The log text names what was added, never a cookie's value.
        for (const QString &a : expected)
            if (!a.contains(QLatin1Char('"')))
                QVERIFY2(text.contains(a), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("secret-value")));

        // The information and playlist runs put them before the link's "--".
        QStringList info;
        QString cmd;
        // The link "-x" looks like an option on purpose: only the "--" in front of it makes the
        // engine read it as a link.
        TVideoInfoExtractProcess::BuildArguments(QStringLiteral("-x"), s, engine, info, cmd);
        QCOMPARE(info.mid(info.size() - 2), (QStringList{QStringLiteral("--"), QStringLiteral("-x")}));
        // The shared options must stand directly before the last two words. In the first row they
        // are 5 words, so the slice starts 7 from the end and takes 5.
        QCOMPARE(info.mid(info.size() - 2 - expected.size(), expected.size()), expected);
        QStringList playlist;
        TPlaylistExtractProcess::BuildArguments(QStringLiteral("-x"), s, engine, playlist, cmd);
        // For the playlist run only the side of "--" is checked, because other options may stand
        // between the shared ones and the link.
        for (const QString &a : expected)
            QVERIFY(playlist.indexOf(a) < playlist.indexOf(QStringLiteral("--")));
    }

    // Every kind of engine run gets the same shared options from the one routine, as one
    // run before its link (or its batch file), and only what its engine knows.
    void everyKindOfRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("common");
        const QStringList account{"-u", "bob", "-p", "pw"};
        const QStringList proxy{"--proxy", "http://127.0.0.1:9"};
        const QStringList cookies{"--cookies", "COOKIES"};
        const QStringList runtime{"--js-runtimes", "deno:/rt/deno"};
        const QStringList extra{"--sleep-requests", "1", "--extractor-args", "youtube:player_client=web"};
        // The order is part of what is tested: update switch, account, proxy, cookies, runtime,
        // and the user's own words last. That makes 15 words here, 13 for the old engine without
        // the runtime, and 12 for youtube-dl, which gets no update switch either.
        const QStringList current = QStringList{"--no-update"} + account + proxy + cookies + runtime + extra;
        const QStringList old = QStringList{"--no-update"} + account + proxy + cookies + extra;
        const QStringList youtubeDl = account + proxy + cookies + extra;
        // Four kinds of run and three engines give twelve rows, all checked by the same code; the
        // version run below is a thirteenth that goes its own way.
        for (const char *kind : {"information", "chunk", "listing", "download"}) {
            QTest::addRow("%s, yt-dlp 2026.08.19", kind) << kind << "2026.08.19" << current;
            QTest::addRow("%s, yt-dlp 2023.03.04", kind) << kind << "2023.03.04" << old;
            QTest::addRow("%s, youtube-dl", kind) << kind << "youtube-dl" << youtubeDl;
        }
        // The version is answered before the engine reads any of them.
        QTest::addRow("version") << "version" << "2026.08.19" << QStringList();
    }
    void everyKindOfRun()
    {
        QFETCH(QString, kind);
        QFETCH(QString, engine);
        QFETCH(QStringList, common);
        const QString cookieFile = FTemp.filePath(QStringLiteral("cookies.txt"));
        QFile f(cookieFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# Netscape HTTP Cookie File\n.example.com\tTRUE\t/\tTRUE\t0\tSID\tsecret-value\n");
        f.close();
        common.replaceInStrings(QStringLiteral("COOKIES"), cookieFile);

        TSettings s;
        s.UseYoutubeDl = engine == QLatin1String("youtube-dl");
        // The engine column does two jobs: "youtube-dl" switches the engine and leaves the yt-dlp
        // version unknown, and any other text is the version. The runtime path is set for all of
        // them, so it must be the engine that keeps the option out.
        const TEngineFacts facts{s.UseYoutubeDl ? QString() : engine, QStringLiteral("/rt/deno")};
        s.UseUserName = true;
        s.UserName = QStringLiteral("bob");
        s.Password = QStringLiteral("pw");
        s.Proxy = QStringLiteral("http://127.0.0.1:9");
        s.CookiesSource = csFile;
        s.CookiesFile = cookieFile;
        s.ExtraEngineArgs = QStringLiteral("--sleep-requests 1 --extractor-args \"youtube:player_client=web\"");
        const QString link = QStringLiteral("https://v.example/watch?v=1");

        QStringList args;
        QString cmd;
        QStringList tail; // what ends the run: its link after "--", or its batch file
        if (kind == QLatin1String("information")) {
            TVideoInfoExtractProcess::BuildArguments(link, s, facts, args, cmd);
            tail = QStringList{QStringLiteral("--"), link};
        } else if (kind == QLatin1String("chunk")) {
            // Only the path goes into the arguments, so the batch file does not have to exist.
            const QString batch = FTemp.filePath(QStringLiteral("links-1.txt"));
            TVideoInfoBatchExtractProcess::BuildArguments(batch, s, facts, args, cmd);
            tail = QStringList{QStringLiteral("-a"), batch};
        } else if (kind == QLatin1String("listing")) {
            TPlaylistExtractProcess::BuildArguments(link, s, facts, args, cmd);
            tail = QStringList{QStringLiteral("--"), link};
        } else if (kind == QLatin1String("download")) {
            // The download arguments come from the generator, which needs the catalogue for format
            // 18, and the first command line it returns is the one examined.
            TCommandLineGenerator gen(s, facts, FTemp.path(), DoNotConvertTemplate(), YoutubeLikeCatalogue());
            TCommandLine cl;
            QString error;
            QVERIFY2(gen.GenerateCommandLine({link, QStringLiteral("18"), QString(), QStringLiteral("T")}, cl, error),
                     qPrintable(error));
            args = cl.Item(0).Args;
            cmd = cl.Item(0).Cmd();
            tail = QStringList{QStringLiteral("--"), link};
        } else {
            FakeEngine fake;
            fake.SetVersion("2026.08.19");
            TYoutubedlVersionExtractProcess version(fake.Path());
            version.Start();
            QVERIFY(PollWhile([&] { return version.IsRunning(); }, 10));
            QCOMPARE(version.VersionStr(), QStringLiteral("2026.08.19"));
            QCOMPARE(version.Process().Arguments(), QStringList{QStringLiteral("--version")});
            return;
        }
        QCOMPARE(args.mid(args.size() - tail.size()), tail);
        // The shared options have to be found as one unbroken run. Looking for each word alone
        // would miss a value that got parted from its option.
        const qsizetype at = IndexOfRun(args, common);
        QVERIFY2(at >= 0, qPrintable(args.join(QLatin1Char('|'))));
        // Nothing of them twice, and nothing of them where the engine would take it for a link.
        for (const char *option : {"--proxy", "--cookies", "--js-runtimes", "--no-update", "-u"})
            QVERIFY(args.count(QString::fromLatin1(option)) <= 1);
        // The run must end before the tail begins. With 13 shared words and a tail of 2, a list of
        // 20 words allows it to start at 5 at the latest.
        QVERIFY(at + common.size() <= args.size() - tail.size());
        if (!common.contains(QStringLiteral("--js-runtimes")))
            QVERIFY(!args.contains(QStringLiteral("--js-runtimes")));
        if (engine == QLatin1String("2023.03.04")) {
            // Words from the shared block are skipped because it was already compared as a whole
            // and holds the user's own options, which are passed on whether or not they are in the
            // list. What remains is what this kind of run adds by itself.
            for (const QString &a : args.mid(0, args.size() - tail.size()))
                if (a.startsWith(QLatin1Char('-')) && !common.contains(a))
                    QVERIFY2(OptionsOfTheOldEngine().contains(a), qPrintable(a));
        }
        // The log text names the cookies file, never a cookie's value.
        QVERIFY(cmd.contains(cookieFile));
        QVERIFY(!cmd.contains(QStringLiteral("secret-value")));
    }

    // A cookies file that cannot be read stops every kind of run before an engine starts,
    // with the reason where the user looks: the log of an add, the row of a download.
    void unreadableCookiesFileStopsEveryRun()
    {
        FakeEngine engine;
        TAppCore core(AppDir());
        QString err;
        core.Initialize(err);
        // The output folder must lie outside the temporary folder, or the row is refused for that.
        core.TempFolder = FTemp.filePath(QStringLiteral("temp"));
        QDir().mkpath(core.TempFolder);
        core.YTDlpPath = engine.Path();
        const QString db = FTemp.filePath(QStringLiteral("catalogue.db"));
        QVERIFY(WriteCatalogueDb(db, YoutubeLikeCatalogue()));
        core.FormatDataAccess = std::make_shared<TFormatDataAccess>(db);
        core.FormatDataAccess->LoadData();
        // This is a reference into the settings manager, so the lines below change the settings
        // the core works with.
        TSettings &s = core.SettingsManager->Settings();
        s.UseOnlineCache = false;
        s.UseYoutubeDl = false;
        s.ProcessCount = 1;
        s.OutputFolderPath = FTemp.filePath(QStringLiteral("out"));
        const QString cookies = FTemp.filePath(QStringLiteral("cookies-gone.txt"));
        // The file exists at first, so that a row can be added normally; it is deleted later to
        // put the same settings in the wrong.
        QFile f(cookies);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# Netscape HTTP Cookie File\n");
        f.close();
        s.CookiesSource = csFile;
        s.CookiesFile = cookies;
        QFile::remove(core.SettingsManager->SettingsFilePath());
        // The settings are read from their file again before rows and downloads, so values that
        // were only set in memory could be lost by then.
        core.SettingsManager->Save();

        // A row while the file is there.
        const QString link = QStringLiteral("https://v.example/watch?v=9");
        engine.SetRuns(link, {{Doc(QStringLiteral("Nine")) + "\n"}});
        TVideoAdder adder(core);
        err = AwaitTask(adder.ExtractVideoInfo(link));
        QCOMPARE(err, QString());
        QCOMPARE(core.Rows.Count(), 1);
        // The add above did start the engine once. Its record has to be cleared, or the final
        // check for no calls would count it.
        engine.Reset();
        QVERIFY(QFile::remove(cookies));

        // Several links at once (a list, a playlist's entries, the headless program).
        QStringList failed;
        AwaitTask(adder.ExtractVideoInfos({QStringLiteral("https://v.example/a"), QStringLiteral("https://v.example/b")},
                                [&](int, const QString &e) { failed << e; }));
        // Two links must give two reports, one for each link, although the cause is the same
        // single file.
        QCOMPARE(failed.size(), 2);
        for (const QString &e : std::as_const(failed))
            QVERIFY2(e.contains(QStringLiteral("cookies-gone.txt")), qPrintable(e));
        // A playlist.
        QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(QStringLiteral("https://v.example/list"))), 1);
        QVERIFY(core.Logs().last().Msg.contains(QStringLiteral("cookies-gone.txt")));
        // The row's own Download button: the row says why.
        TRowRecord row;
        // The view is a local object that the row only points to, so it is taken off again at the
        // end of the test.
        core.Rows.At(0)->SetView(&row);
        TDownloadsController downloads(core);
        // Nothing is awaited here: the refusal has to reach the row before this call returns.
        downloads.DownloadItem(0);
        QVERIFY2(!row.States.isEmpty() && row.States.last().startsWith(QStringLiteral("Download failed: "))
                     && row.States.last().contains(QStringLiteral("cookies-gone.txt")),
                 qPrintable(row.States.join(QLatin1Char('\n'))));
        QCOMPARE(row.Images.last(), siFailed);
        // The picture says failed while the state is idle, so the row is not left looking as if a
        // download were waiting or running.
        QCOMPARE(core.Rows.At(0)->State(), tdsIdle);
        core.Rows.At(0)->SetView(nullptr);
        QVERIFY(engine.Calls().isEmpty());
    }

    void problemsBeforeARun_data()
    {
        QTest::addColumn<bool>("youtubeDl");
        QTest::addColumn<int>("cookies");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("needle");
        QTest::newRow("missing file") << false << int(csFile) << "absent.txt" << "does not exist or cannot be read";
        // The name "." leads to the temporary folder itself, which exists but cannot be read as a
        // file, so a check for mere existence would not be enough.
        QTest::newRow("a folder") << false << int(csFile) << "." << "does not exist or cannot be read";
        QTest::newRow("no file chosen") << false << int(csFile) << "" << "No cookies file";
        QTest::newRow("browser for youtube-dl") << true << int(csBrowser) << "" << "youtube-dl cannot read cookies";
    }
    void problemsBeforeARun()
    {
        QFETCH(bool, youtubeDl);
        QFETCH(int, cookies);
        QFETCH(QString, file);
        QFETCH(QString, needle);
        TSettings s;
        s.UseYoutubeDl = youtubeDl;
        s.CookiesSource = cookies;
        s.CookiesBrowser = QStringLiteral("chrome");
        // An empty name is kept empty. Joined with the folder it would become the path of the
        // folder, and the row would test the wrong case.
        s.CookiesFile = file.isEmpty() ? QString() : FTemp.filePath(file);
        const QString problem = EngineOptionsProblem(s);
        QVERIFY2(problem.contains(needle), qPrintable(problem));
        // The message must also point to a way out, either the Account settings or the engine that
        // can do it.
        QVERIFY(problem.contains(QStringLiteral("Account")) || problem.contains(QStringLiteral("yt-dlp")));
        // Such a run gets no cookie option at all rather than a broken one.
        QStringList args;
        // The options are asked for in spite of the problem, with default facts, to show that the
        // builder itself leaves bad cookies out and does not rely on the caller having checked
        // first.
        AppendEngineOptions(s, TEngineFacts(), erDownload, args);
        QVERIFY(!args.contains(QStringLiteral("--cookies")));
        QVERIFY(!args.contains(QStringLiteral("--cookies-from-browser")));
    }

    void siteWantsASignIn_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("explained");
        // This text has the curved apostrophe in "you're", which is outside ASCII and so needs the
        // UTF-8 conversion. The real run further down uses the straight one, so both spellings are
        // covered.
        QTest::newRow("bot check") << QString::fromUtf8("ERROR: [youtube] abc: Sign in to confirm you\u2019re not a bot. "
                                                        "Use --cookies-from-browser or --cookies for the authentication.")
                                   << true;
        QTest::newRow("age") << "ERROR: [youtube] abc: Sign in to confirm your age." << true;
        // The error stands on the second line, after ordinary output, so the search may not stop
        // at the first line.
        QTest::newRow("login") << "[info] x\nERROR: [vimeo] 1: This video requires authentication (login required)" << true;
        QTest::newRow("other error") << "ERROR: [generic] Unable to download webpage: HTTP Error 404" << false;
        // Verbose output repeats the command line, cookie options included: not an error.
        QTest::newRow("echoed options") << "[debug] Command-line config: ['--cookies-from-browser', 'firefox']\n"
                                           "ERROR: Requested format is not available"
                                        << false;
    }
    void siteWantsASignIn()
    {
        QFETCH(QString, output);
        QFETCH(bool, explained);
        const QString why = ExplainEngineError(output);
        // An empty explanation means the error is not about signing in, and the caller is then
        // left with the engine's own words.
        QCOMPARE(!why.isEmpty(), explained);
        if (explained)
            QVERIFY(why.contains(QStringLiteral("Cookies from a browser")) && why.contains(QStringLiteral("Account")));
    }

    // A stand-in engine run for real: the core learns its version from "--version" and
    // the information and download runs get the options it knows, and only those.
    void realRunsGetWhatTheEngineKnows_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("runtime");
        QTest::newRow("2025.11.12") << QByteArray("2025.11.12") << true;
        QTest::newRow("2023.03.04") << QByteArray("2023.03.04") << false;
    }
    void realRunsGetWhatTheEngineKnows()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, runtime);
        FakeEngine engine;
        engine.SetVersion(version);
        TAppCore core(AppDir());
        QString err;
        core.Initialize(err);
        // Apart from the output folder: downloads never go into the temporary folder.
        core.TempFolder = FTemp.filePath(QStringLiteral("temp"));
        QDir().mkpath(core.TempFolder);
        core.YTDlpPath = engine.Path();
        // The program's own runtime copy, in its data folder.
        const QString deno = core.OwnJsRuntimePath();
        QVERIFY(WriteExecutable(deno, "#!/bin/sh\necho 'deno 2.5.6 (stable, release, x86_64-unknown-linux-gnu)'\n"));
        const auto removeDeno = qScopeGuard([&] { QFile::remove(deno); });
        const QString db = FTemp.filePath(QStringLiteral("catalogue.db"));
        QVERIFY(WriteCatalogueDb(db, YoutubeLikeCatalogue()));
        core.FormatDataAccess = std::make_shared<TFormatDataAccess>(db);
        core.FormatDataAccess->LoadData();
        TSettings &s = core.SettingsManager->Settings();
        s.UseOnlineCache = false;
        s.UseYoutubeDl = false;
        s.CookiesSource = csBrowser;
        s.CookiesBrowser = QStringLiteral("brave");
        s.OutputFolderPath = FTemp.filePath(QStringLiteral("out"));
        QFile::remove(core.SettingsManager->SettingsFilePath());
        core.SettingsManager->Save();

        AwaitTask(core.LearnEngineFacts());
        QCOMPARE(core.EngineFacts.YtDlpVersion, QString::fromLatin1(version));
        // The runtime is found for the old engine as well. Whether it is passed on is decided
        // later, from the version, when the arguments are built.
        QCOMPARE(core.EngineFacts.JsRuntimePath, deno);

        const QString link = QStringLiteral("https://v.example/watch?v=1");
        // The two entries answer two runs in turn: first the information, then the download. The
        // download ends with an error on purpose, since only its arguments matter and no file has
        // to be produced.
        engine.SetRuns(link, {{Doc(QStringLiteral("One")) + "\n"}, {.Err = "ERROR: stopped by the test\n", .Exit = 1}});
        TVideoAdder adder(core);
        err = AwaitTask(adder.ExtractVideoInfo(link));
        QCOMPARE(err, QString());
        QCOMPARE(core.Rows.Count(), 1);
        TDownloadsController downloads(core);
        downloads.DownloadItem(0);
        // The state becomes finished when the run is over, even though this one failed, so it can
        // be waited for without a successful download.
        QVERIFY(QTest::qWaitFor([&] { return core.Rows.At(0)->State() == tdsFinished; }, 20000));

        const QList<QStringList> calls = engine.Calls();
        QCOMPARE(calls.size(), 2); // the version questions are not among them
        QVERIFY(calls.at(0).contains(QStringLiteral("-j")));
        QVERIFY(calls.at(1).contains(QStringLiteral("-f")));
        for (const QStringList &args : calls) {
            QCOMPARE(ValueOf(args, QStringLiteral("--cookies-from-browser")), QStringLiteral("brave"));
            // For the old engine the expected value is empty, which is what the helper returns
            // when the option is not there at all.
            QCOMPARE(ValueOf(args, QStringLiteral("--js-runtimes")), runtime ? QStringLiteral("deno:") + deno : QString());
            if (!runtime) {
                // Only the part before "--" holds options. If there were no "--", the search gives
                // -1 and the slice takes the whole list.
                const QStringList options = args.mid(0, args.indexOf(QStringLiteral("--")));
                for (const QString &a : options)
                    if (a.startsWith(QLatin1Char('-')))
                        QVERIFY2(OptionsOfTheOldEngine().contains(a), qPrintable(a));
            }
        }
    }

    // The settings are read again before every row and download, and the settings window
    // saves the copy it was opened with; neither may cost a later run the runtime, on any
    // kind of run. Each run must still follow the settings as they now are.
    void runsAfterASettingsReload_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("marker"); // an option the kind's run has
        const QList<QPair<const char *, const char *>> kinds{
            {"information", "--no-playlist"},   {"links in one run", "-a"},
            {"playlist entries", "--playlist-items"}, {"playlist details", "--playlist-items"},
            {"download", "-f"},                 {"one-run download", "-f"},
            {"subscription check", "--flat-playlist"}};
        // Seven kinds and two ways of changing the settings make fourteen rows. The window rows
        // save a copy taken earlier, the file rows change the file behind the program's back.
        for (const auto &[kind, marker] : kinds) {
            QTest::addRow("%s, settings window saved", kind) << kind << true << marker;
            QTest::addRow("%s, file changed", kind) << kind << false << marker;
        }
    }
    void runsAfterASettingsReload()
    {
        QFETCH(QString, kind);
        QFETCH(bool, window);
        QFETCH(QString, marker);
        FakeEngine engine;
        engine.SetVersion("2026.08.19");
        TAppCore core(AppDir());
        QString err;
        core.Initialize(err);
        core.TempFolder = FTemp.filePath(QStringLiteral("temp"));
        QDir().mkpath(core.TempFolder);
        core.YTDlpPath = engine.Path();
        const QString deno = core.OwnJsRuntimePath();
        QVERIFY(WriteExecutable(deno, "#!/bin/sh\necho 'deno 2.5.6 (stable, release, x86_64-unknown-linux-gnu)'\n"));
        const auto removeDeno = qScopeGuard([&] { QFile::remove(deno); });
        QFile::remove(core.EngineVersionCachePath());
        const QString db = FTemp.filePath(QStringLiteral("catalogue.db"));
        QVERIFY(WriteCatalogueDb(db, YoutubeLikeCatalogue()));
        core.FormatDataAccess = std::make_shared<TFormatDataAccess>(db);
        core.FormatDataAccess->LoadData();
        TSettings &s = core.SettingsManager->Settings();
        s.UseOnlineCache = false;
        s.UseYoutubeDl = false;
        s.ProcessCount = 2;
        s.CookiesSource = csNone;
        s.OutputFolderPath = FTemp.filePath(QStringLiteral("out"));
        // The number after "--retries" serves as a mark: 1 is the old setting and 7 the new one,
        // so the arguments of a run show which settings it was built from.
        s.ExtraEngineArgs = QStringLiteral("--retries 1");
        QFile::remove(core.SettingsManager->SettingsFilePath());
        core.SettingsManager->Save();
        // The settings window opened before the engine answered keeps this copy.
        TSettings shown = s;
        // The engine is asked only after the copy was taken, so the copy cannot contain anything
        // learned here. Saving it later must not wipe out what the core has found.
        AwaitTask(core.LearnEngineFacts());
        QCOMPARE(core.EngineFacts.JsRuntimePath, deno);

        shown.ExtraEngineArgs = QStringLiteral("--retries 7");
        if (window) {
            TSettingsActions(core).Save(shown);
        } else {
            // Another start of the program (the headless one) changed the file.
            TSettingsManager other(core.SettingsManager->SettingsFilePath(), s.OutputFolderPath);
            // The other manager loads first and then changes one value, so everything else in the
            // file is written back as it was.
            other.Load();
            other.Settings().ExtraEngineArgs = shown.ExtraEngineArgs;
            other.Save();
            // The change is in the file only until this manager reads it again.
            core.SettingsManager->Load();
        }
        // The reference was taken before the change, so this also shows that both ways update the
        // settings object in place and do not swap it for another.
        QCOMPARE(s.ExtraEngineArgs, shown.ExtraEngineArgs);

        const QStringList links{QStringLiteral("https://v.example/watch?v=1"),
                                QStringLiteral("https://v.example/watch?v=2")};
        for (const QString &link : links)
            engine.SetRuns(link, {{Doc(link.right(1)) + "\n"}, {.Err = "ERROR: stopped by the test\n", .Exit = 1}});
        // The listing is one JSON object per line and one line per entry. Both entries point at
        // links that have answers prepared above.
        engine.SetIds("{\"url\": \"" + links.at(0).toUtf8() + "\", \"title\": \"One\"}\n"
                      "{\"url\": \"" + links.at(1).toUtf8() + "\", \"title\": \"Two\"}\n");
        const QString feed = QStringLiteral("https://v.example/feed");
        TVideoAdder adder(core);
        TDownloadsController downloads(core);
        // A download needs a row to work on, so both kinds start by adding one.
        if (kind == QLatin1String("information") || kind == QLatin1String("download")) {
            err = AwaitTask(adder.ExtractVideoInfo(links.at(0)));
            QCOMPARE(err, QString());
        } else if (kind == QLatin1String("links in one run")) {
            QStringList failed;
            AwaitTask(adder.ExtractVideoInfos(links, [&](int, const QString &e) { failed << e; }));
            QCOMPARE(failed, QStringList());
        } else if (kind.startsWith(QLatin1String("playlist"))) {
            // This switch separates the two playlist kinds: set for "playlist details", clear for
            // "playlist entries".
            adder.ListingFirst = kind == QLatin1String("playlist details");
            // One slot: the entries come from runs over the listed links, which this fake
            // engine answers (runs over strides of the feed are the same argument builder).
            core.SettingsManager->Settings().ProcessCount = 1;
            // Saved as well as set, because the next reading of the file would otherwise bring
            // back the two slots.
            core.SettingsManager->Save();
            QCOMPARE(AwaitTask(adder.AddPlaylistOrUser(feed)), 0);
            // The details go on loading after the task has returned. Without this wait the list of
            // calls could be read before those runs had started.
            QVERIFY(QTest::qWaitFor([&] { return adder.Details().PendingCount() == 0; }, 20000));
        } else if (kind == QLatin1String("one-run download")) {
            const TInterfaceFormatList catalogue = core.FormatDataAccess->InterfaceFormats();
            // The row is made without any information run, so the later download is the only
            // engine run of this kind. It must be marked as learning on download before it is
            // started.
            adder.CreateVideoRow(TDownloadsController::VideoToLearnOnDownload(links.at(0), catalogue, {}));
            core.Rows.Last()->SetLearnsOnDownload(true, true);
        } else {
            TSubscriptionCheck check(core);
            // The check only lists the feed and adds no row, so its result is looked at directly,
            // including the order of the links.
            const TSubscriptionCheck::TOutcome listed = AwaitTask(check.List(feed));
            QVERIFY2(listed.Ok, qPrintable(listed.ErrorMsg));
            QCOMPARE(listed.Listing.Links, links);
        }
        // Matching the end of the name catches both "download" and "one-run download", whose rows
        // were prepared in different ways above.
        if (kind.endsWith(QLatin1String("download"))) {
            QCOMPARE(core.Rows.Count(), 1);
            downloads.DownloadItem(0);
            QVERIFY(QTest::qWaitFor([&] { return core.Rows.At(0)->State() == tdsFinished; }, 20000));
        }

        const QList<QStringList> calls = engine.Calls();
        QVERIFY(!calls.isEmpty());
        bool ofTheKind = false;
        // The runtime and the new setting are required of each call, not only of the one with the
        // marker, since a kind may start several runs.
        for (const QStringList &args : calls) {
            const QString shownArgs = args.join(QLatin1Char(' '));
            QVERIFY2(ValueOf(args, QStringLiteral("--js-runtimes")) == QStringLiteral("deno:") + deno,
                     qPrintable(shownArgs));
            QVERIFY2(ValueOf(args, QStringLiteral("--retries")) == QStringLiteral("7"), qPrintable(shownArgs));
            ofTheKind = ofTheKind || args.contains(marker);
        }
        // Without this a kind could pass although only some other run had taken place.
        QVERIFY(ofTheKind);
    }

    // The version is asked once per engine file, and only while there is a runtime it decides on.
    void versionIsAskedOncePerEngineFile()
    {
        FakeEngine engine;
        engine.SetVersion("2025.11.12");
        TAppCore core(AppDir());
        QString err;
        core.Initialize(err);
        core.YTDlpPath = engine.Path();
        TSettings &s = core.SettingsManager->Settings();
        s.UseYoutubeDl = false;
        QFile::remove(core.EngineVersionCachePath());
        const auto removeCache = qScopeGuard([&] { QFile::remove(core.EngineVersionCachePath()); });

        // No runtime: nothing to decide, nothing asked.
        core.EngineFacts.JsRuntimePath.clear();
        core.EngineFacts.YtDlpVersion.clear();
        // The probe runs in the background, so each start is followed by waiting for its end
        // before the facts are read.
        core.StartEngineProbe();
        AwaitTask(core.EngineProbeDone());
        QCOMPARE(core.EngineFacts.YtDlpVersion, QString());

        const QString deno = FTemp.filePath(QStringLiteral("deno"));
        QVERIFY(WriteExecutable(deno, "#!/bin/sh\necho 'deno 2.5.6'\n"));
        // The path is set directly, without a search for a runtime, so that the probe is the only
        // thing under test.
        core.EngineFacts.JsRuntimePath = deno;
        core.StartEngineProbe();
        AwaitTask(core.EngineProbeDone());
        QCOMPARE(core.EngineFacts.YtDlpVersion, QStringLiteral("2025.11.12"));

        // The same file again: its kept answer stands (the engine would now say otherwise).
        engine.SetVersion("2026.01.01");
        // The known version is cleared, so the old number can only come back from the kept answer.
        // A fresh question would bring 2026.01.01.
        core.EngineFacts.YtDlpVersion.clear();
        core.StartEngineProbe();
        AwaitTask(core.EngineProbeDone());
        QCOMPARE(core.EngineFacts.YtDlpVersion, QStringLiteral("2025.11.12"));

        // An updated engine file is asked anew.
        QFile file(engine.Path());
        // Opening for reading and writing keeps the content; opening for writing alone would empty
        // the script and leave nothing to run.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The new time is a minute ahead, so it differs from the old one even where the file
        // system stores times coarsely or the test runs within the same second.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        // The version is not cleared this time, so the probe has to replace a known value and not
        // just fill in a missing one.
        core.StartEngineProbe();
        AwaitTask(core.EngineProbeDone());
        QCOMPARE(core.EngineFacts.YtDlpVersion, QStringLiteral("2026.01.01"));
    }

    // A cookies file that went away stops the run before the engine starts, with the fix named.
    void unreadableCookiesFileStopsTheRun()
    {
        FakeEngine engine;
        TAppCore core(AppDir());
        QString err;
        core.Initialize(err);
        core.YTDlpPath = engine.Path();
        TSettings &s = core.SettingsManager->Settings();
        s.UseOnlineCache = false;
        s.CookiesSource = csFile;
        // The file is never created, and the setting is changed in memory only. The reason must
        // come back as the result of the add itself.
        s.CookiesFile = FTemp.filePath(QStringLiteral("gone.txt"));
        TVideoAdder adder(core);
        err = AwaitTask(adder.ExtractVideoInfo(QStringLiteral("https://v.example/watch?v=2")));
        QVERIFY2(err.contains(QStringLiteral("gone.txt")) && err.contains(QStringLiteral("Account")), qPrintable(err));
        QVERIFY(engine.Calls().isEmpty());
    }

    // The engine's bot check becomes words that name the setting.
    void botCheckIsReportedInPlainWords()
    {
        FakeEngine engine;
        TAppCore core(AppDir());
        QString err;
        core.Initialize(err);
        core.YTDlpPath = engine.Path();
        core.SettingsManager->Settings().UseOnlineCache = false;
        const QString link = QStringLiteral("https://v.example/watch?v=3");
        // The run prints no information, only this error, and ends with exit code 1, as the engine
        // does when the site refuses.
        engine.SetRuns(link, {{.Err = "ERROR: [youtube] 3: Sign in to confirm you're not a bot. Use --cookies-from-browser "
                                      "or --cookies for the authentication.\n",
                               .Exit = 1}});
        TVideoAdder adder(core);
        err = AwaitTask(adder.ExtractVideoInfo(link));
        // The plain words must come first, because they tell the user what to do, with the
        // engine's text after them for anyone who needs the detail.
        QVERIFY2(err.startsWith(QStringLiteral("The site wants a sign-in")), qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("Sign in to confirm"))); // the engine's own words stay
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code that moc generates for it has to be
// included here, after the complete class. Without that include the test would not link.
MVD_TEST_MAIN(TestEngineRuns)
#include "test_engine_runs.moc"
