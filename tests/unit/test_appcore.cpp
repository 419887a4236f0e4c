/*
 * Starts TAppCore, the object behind the program's start-up, on a made-up program folder and a
 * sandboxed home, and checks the paths, copied files, settings, log lines and messages that come
 * out. Before each case init empties the sandbox's folders and lays out a new program folder. A
 * case then adds or removes files, builds a core on FExe->path() and, in most cases, calls
 * Initialize before it looks at results. The file helpers work without the core, so expected and
 * actual state come from separate sources. The sandbox home is shared by the whole process, so
 * cases stay apart only through what init and the cases themselves remove.
 */
#include "TaskWait.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/operations/SettingsActions.h"
#include "platform/FileLock.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/catalogue/PreferedFormatManager.h"
#include "core/settings/SettingsManager.h"
#include "core/log/FileLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates the parent folders first, so a case can name a file such as cli-1234/busy.part in one
// step. Earlier content is cut off. Empty data counts as success, since 0 bytes written equals a
// size of 0; the empty lock files are made that way.
bool WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

// A missing file and an empty one both read as an empty array. workingCatalogue relies on this:
// its row without a catalogue compares the absent copy with an empty value.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// lstat describes a link itself and not its target, so a link cannot pass for a private folder.
// The mask keeps the setuid, setgid and sticky bits beside the nine permission bits, so a stray
// one spoils the comparison with 0700. A path that cannot be read gives -1, which equals no mode.
int Mode(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// setFileTime needs an open file, and ReadWrite opens it without cutting off the content as
// WriteOnly would. Call this after the last write to the file, because a later write moves the
// time to the present again.
bool SetModified(const QString &path, const QDateTime &time)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
}

// Takes a path without a leading slash. It is meaningful only once IsolateUserFolders has made the
// sandbox, which the main macro does first.
QString Sandbox(const char *relative)
{
    return mvdtest::SandboxHome() + QLatin1Char('/') + QLatin1String(relative);
}

} // namespace

// Qt Test calls init before each test slot and again before each row of a data-driven one, so rows
// do not see each other's folders. A slot ending in _data only fills the table for the slot of the
// same name.
class TestAppCore : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FExe;   // stands in for the program folder
    // The engine that Tools/yt-dlp links to lives here too, so a case can tell whether a clean-up
    // went through a link and deleted files behind it.
    std::unique_ptr<QTemporaryDir> FOther; // files outside every folder of the program

    QString Exe(const QString &rel) const { return FExe->path() + QLatin1Char('/') + rel; }
    // Spelled out from the sandbox instead of asked from a core, so firstStart can hold the core's
    // own answer against it.
    QString AppData() const { return Sandbox(".local/share/MorvaneVideoDownloader"); }
    QString Temp() const { return Sandbox(".cache/MorvaneVideoDownloader"); }
    // The name holds the current day and is worked out at each call, so it matches the core's log
    // only when asked for on the day the core wrote it.
    QString LogFile() const
    {
        return AppData() + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"))
               + QStringLiteral("_all.nxlog");
    }
    QString LogText() const { return QString::fromUtf8(ReadFile(LogFile())); }

    // A program folder: Tools/yt-dlp a link to an executable elsewhere (as the build lays
    // it out), Tools/ffmpeg a plain file, no youtube-dl, a catalogue and langs.txt.
    void MakeProgramFolder()
    {
        // A failed QVERIFY leaves only this helper, not the caller. As init is the caller, the
        // failure is still recorded and Qt Test does not go on to the case itself.
        const QString engine = FOther->filePath(QStringLiteral("yt-dlp-real"));
        QVERIFY(WriteFile(engine, "#!/bin/sh\necho engine\n"));
        QFile::setPermissions(engine, QFile::permissions(engine) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        // QFile::link does not create folders, so Tools has to exist before the link is made. The
        // WriteFile calls below need no such step.
        QDir().mkpath(Exe(QStringLiteral("Tools")));
        QVERIFY(QFile::link(engine, Exe(QStringLiteral("Tools/yt-dlp"))));
        // The length matters as well as the text: enginesAndFfmpegCopies sets a 5-byte copy and
        // another 15-byte one against these 15 bytes.
        QVERIFY(WriteFile(Exe(QStringLiteral("Tools/ffmpeg")), "ffmpeg-binary-1"));
        QVERIFY(WriteFile(Exe(QStringLiteral("Data/data.db")), "catalogue v1"));
        // Two entries with Windows line ends; firstStart expects exactly these two languages.
        QVERIFY(WriteFile(Exe(QStringLiteral("langs.txt")), "en,English\r\nde,German\r\n"));
    }

private Q_SLOTS:
    // Only the folders listed here are emptied. What a case leaves elsewhere in the sandbox, such
    // as the file "blocker" or the desktop entry under .local/share/applications, is still there
    // for later cases, which must remove it themselves if it matters.
    void init()
    {
        // Each case starts like a first run on a fresh account.
        for (const char *rel : {".cache", ".local/share/MorvaneVideoDownloader", "Documents", ".config"})
            QDir(Sandbox(rel)).removeRecursively();
        // Assigning a new QTemporaryDir deletes the folder of the previous case with its contents.
        // Both folders must be in place before MakeProgramFolder, which builds its paths from
        // them.
        FExe = std::make_unique<QTemporaryDir>();
        FOther = std::make_unique<QTemporaryDir>();
        MakeProgramFolder();
    }

    void firstStart()
    {
        // Stops the case before a core writes anything if Qt would resolve the data folder outside
        // the sandbox.
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(mvdtest::SandboxHome()));
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(core.Initialize(error));
        QVERIFY(error.isEmpty());

        QCOMPARE(core.TempFolder, Temp());
        // An exact match, so a bit for the group or for others fails it as surely as a missing
        // owner bit.
        QCOMPARE(Mode(core.TempFolder), 0700);
        QCOMPARE(core.AppDataFolder, AppData());
        // This folder and ToolsFolder end in a slash, while TempFolder and AppDataFolder do not.
        // Code that appends a file name has to know which kind it holds, as the paths in
        // oldFilesByCreationTime show.
        QCOMPARE(core.BackendOutputFolder, AppData() + QStringLiteral("/BackendOutputs/"));
        QVERIFY(QFileInfo(core.BackendOutputFolder).isDir());
        QCOMPARE(core.ToolsFolder, Exe(QStringLiteral("Tools/")));

        // The engine is copied from the link's target: a regular executable file.
        QCOMPARE(core.YTDlpPath, AppData() + QStringLiteral("/yt-dlp"));
        // Needed beside the content check below, because reading through a link would give the
        // same bytes.
        QVERIFY(!QFileInfo(core.YTDlpPath).isSymLink());
        QCOMPARE(ReadFile(core.YTDlpPath), QByteArray("#!/bin/sh\necho engine\n"));
        QVERIFY(QFileInfo(core.YTDlpPath).isExecutable());
        // No youtube-dl shipped: the path stays in the tools folder and the log says so.
        QCOMPARE(core.YoutubeDlPath, Exe(QStringLiteral("Tools/youtube-dl")));
        QVERIFY(LogText().contains(QStringLiteral("|error|TMainForm.CopyBackendsToAppData youtube-dl not found under tools|")));
        // FFmpeg is copied but runs from the tools folder.
        QCOMPARE(ReadFile(AppData() + QStringLiteral("/ffmpeg")), QByteArray("ffmpeg-binary-1"));
        QCOMPARE(core.FFMpegPath, Exe(QStringLiteral("Tools/ffmpeg")));
        // MakeProgramFolder puts no webp2jpeg in Tools, so the path is expected to be set without
        // the file being there.
        QCOMPARE(core.Webp2JpegPath, Exe(QStringLiteral("Tools/webp2jpeg")));
        QCOMPARE(core.DbFilePath, AppData() + QStringLiteral("/data.db"));
        QCOMPARE(ReadFile(core.DbFilePath), QByteArray("catalogue v1"));

        QCOMPARE(core.KnownLangCodes.size(), 2);
        QVERIFY(core.SettingsManager);
        QCOMPARE(core.SettingsManager->Settings().OutputFolderPath, Sandbox("Documents/MorvaneVideoDownloader"));
        QVERIFY(QFileInfo(Sandbox("Documents/MorvaneVideoDownloader")).isDir());
        QVERIFY(core.PreferedFormatManager);
        QCOMPARE(core.PreferedFormatManager->DataFilePath(), AppData() + QStringLiteral("/pref.dat"));
        QVERIFY(core.FormatDataAccess && core.EncodingTemplateDataAccess);
        QCOMPARE(core.FormatDataAccess->DbPath(), core.DbFilePath);
        // The logger is reached through a static accessor and not through the core, so this shows
        // that Initialize has pointed it at today's file in the sandbox.
        QCOMPARE(TFileLogger::Instance().FilePath(), LogFile());

        QCOMPARE(core.GetEnginePath(), core.YTDlpPath);
        QCOMPARE(core.GetBackendPath(bkffmpeg), core.FFMpegPath);
        // There is no separate path for bkmp4box: it is expected to resolve to FFmpeg's.
        QCOMPARE(core.GetBackendPath(bkmp4box), core.FFMpegPath);
        // For a backend value without a path the caller's second argument comes back unchanged.
        QCOMPARE(core.GetBackendPath(TBackend(9), QStringLiteral("unchanged")), QStringLiteral("unchanged"));
        QCOMPARE(core.MissingEngineMessage(), QString());
        // The build number is joined to the text by the compiler, so MVD_BUILD_NUMBER has to be
        // defined as a string literal and not as a bare number.
        QCOMPARE(core.VersionText(), QStringLiteral("Morvane Video Downloader 1.1.3." MVD_BUILD_NUMBER));
    }

    void missingEngine()
    {
        // youtube-dl is chosen but not installed: yt-dlp is used and the log says so.
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(core.Initialize(error));
        // Settings() hands out the live settings, so the assignment changes them at once. Save
        // puts the choice into the file before the same core is started a second time.
        core.SettingsManager->Settings().UseYoutubeDl = true;
        core.SettingsManager->Save();
        QVERIFY(core.Initialize(error));
        QCOMPARE(core.GetEnginePath(), core.YTDlpPath);
        QCOMPARE(core.GetBackendPath(bkyoutubedl), core.YTDlpPath);
        QVERIFY(core.IsEngineInstalled());
        const QString message = core.MissingEngineMessage();
        QCOMPARE(message, QStringLiteral("The download engine youtube-dl chosen in the settings is not installed; "
                                         "yt-dlp is used instead."));
        // Exactly one entry, although the engine path has been asked for several times by now: the
        // warning must not be repeated for each look-up.
        QCOMPARE(core.Logs().size(), 1);
        QCOMPARE(core.Logs().first().Msg, message);
        QCOMPARE(core.Logs().first().LogType, ltWarning);

        // youtube-dl is there as well: it is used as chosen.
        const QString other = FOther->filePath(QStringLiteral("youtube-dl"));
        QVERIFY(WriteFile(other, "#!/bin/sh\n"));
        QFile::setPermissions(other, QFile::permissions(other) | QFileDevice::ExeOwner);
        // The path is changed on the running core without a new start, and the next line expects
        // it to count at once. The engine therefore has to be chosen at each call and not
        // remembered from Initialize.
        core.YoutubeDlPath = other;
        QCOMPARE(core.GetEnginePath(), other);
        QCOMPARE(core.MissingEngineMessage(), QString());

        // Neither engine: the chosen one is named, and nothing can run.
        core.YoutubeDlPath = FOther->filePath(QStringLiteral("none"));
        // Both paths now name files that do not exist. The setting still says youtube-dl, so the
        // message has to name that one and not the fallback.
        core.YTDlpPath = FOther->filePath(QStringLiteral("none-either"));
        QVERIFY(!core.IsEngineInstalled());
        QVERIFY(core.MissingEngineMessage().startsWith(QStringLiteral("The download engine youtube-dl is not installed")));
    }

    void realCatalogueLoads()
    {
        const QString shipped = mvdtest::AppDir() + QStringLiteral("/Data/data.db");
        if (!QFile::exists(shipped))
            QSKIP("the build has not produced the catalogue");
        // QFile::copy refuses to overwrite, so the placeholder from MakeProgramFolder has to go
        // first. That placeholder is plain text and no database, which is why only this case can
        // expect formats and templates to load.
        QFile::remove(Exe(QStringLiteral("Data/data.db")));
        QVERIFY(QFile::copy(shipped, Exe(QStringLiteral("Data/data.db"))));
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(core.Initialize(error));
        QVERIFY2(core.FormatDataAccess->ErrorMsg().isEmpty(), qPrintable(core.FormatDataAccess->ErrorMsg()));
        QVERIFY(!core.FormatDataAccess->InterfaceFormats().isEmpty());
        QVERIFY(!core.EncodingTemplateDataAccess->Templates().isEmpty());
    }

    // An empty value in the first two columns stands for a file that is not there. The last column
    // tells whether the working copy must have been written again, which its content alone cannot
    // show when both files are equal.
    void workingCatalogue_data()
    {
        QTest::addColumn<QByteArray>("shipped"); // empty: not shipped
        QTest::addColumn<QByteArray>("working"); // empty: no working copy yet
        QTest::addColumn<bool>("usesWorkingCopy");
        QTest::addColumn<QByteArray>("workingAfter");
        QTest::addColumn<bool>("replaced");
        // Both texts are 12 bytes long and differ only in the last one, so a comparison by size
        // alone would keep the old copy and fail this row.
        QTest::newRow("differs in one byte") << QByteArray("catalogue v1") << QByteArray("catalogue v2") << true
                                             << QByteArray("catalogue v1") << true;
        QTest::newRow("equal is kept") << QByteArray("catalogue v1") << QByteArray("catalogue v1") << true
                                       << QByteArray("catalogue v1") << false;
        QTest::newRow("only working copy") << QByteArray() << QByteArray("reordered") << true << QByteArray("reordered")
                                           << false;
        // With no catalogue anywhere the path is expected to point into the program folder,
        // although no file exists there either.
        QTest::newRow("none at all") << QByteArray() << QByteArray() << false << QByteArray() << false;
    }
    void workingCatalogue()
    {
        QFETCH(QByteArray, shipped);
        QFETCH(QByteArray, working);
        QFETCH(bool, usesWorkingCopy);
        QFETCH(QByteArray, workingAfter);
        QFETCH(bool, replaced);
        QFile::remove(Exe(QStringLiteral("Data/data.db")));
        if (!shipped.isEmpty())
            QVERIFY(WriteFile(Exe(QStringLiteral("Data/data.db")), shipped));
        const QString target = AppData() + QStringLiteral("/data.db");
        // Three days back sets the working copy clearly apart from a file written during the test,
        // so its time tells later whether it was replaced.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        if (!working.isEmpty()) {
            QVERIFY(WriteFile(target, working));
            QVERIFY(SetModified(target, old));
        }
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(core.Initialize(error));
        QCOMPARE(core.DbFilePath, usesWorkingCopy ? target : Exe(QStringLiteral("Data/data.db")));
        QCOMPARE(ReadFile(target), workingAfter);
        // A kept copy is about 0 seconds away from the old time, and 0 > 60 is false. A replaced
        // one is about 259,200 seconds away, which is true. The minute of slack absorbs rounding
        // by the file system. Without a working copy there is no time to compare.
        if (!workingAfter.isEmpty())
            QCOMPARE(qAbs(QFileInfo(target).lastModified().secsTo(old)) > 60, replaced);
        if (shipped.isEmpty())
            QVERIFY(LogText().contains(QStringLiteral("TMainForm.CopyBackendsToAppData FInterfaceFormatsFilePath not found")));
    }

    void enginesAndFfmpegCopies()
    {
        // An engine present only in the app-data folder is still used, and a working copy
        // is never overwritten by the shipped one (it may have been updated).
        QFile::remove(Exe(QStringLiteral("Tools/yt-dlp")));
        // Shipped and working youtube-dl both exist with different bytes, so the check below can
        // tell which one was kept. For yt-dlp only the working copy is left.
        QVERIFY(WriteFile(Exe(QStringLiteral("Tools/youtube-dl")), "shipped youtube-dl"));
        QVERIFY(WriteFile(AppData() + QStringLiteral("/yt-dlp"), "updated yt-dlp"));
        QVERIFY(WriteFile(AppData() + QStringLiteral("/youtube-dl"), "updated youtube-dl"));
        // FFmpeg copy: a size difference refreshes it.
        QVERIFY(WriteFile(AppData() + QStringLiteral("/ffmpeg"), "short"));
        {
            // The block ends the first core before the second one starts on the same folders. In
            // this first start the 5-byte FFmpeg copy must give way to the 15-byte original.
            TAppCore core(FExe->path());
            QString error;
            QVERIFY(core.Initialize(error));
            QCOMPARE(core.YTDlpPath, AppData() + QStringLiteral("/yt-dlp"));
            QCOMPARE(core.YoutubeDlPath, AppData() + QStringLiteral("/youtube-dl"));
            QCOMPARE(ReadFile(core.YoutubeDlPath), QByteArray("updated youtube-dl"));
            QCOMPARE(ReadFile(AppData() + QStringLiteral("/ffmpeg")), QByteArray("ffmpeg-binary-1"));
        }
        // Same size, other bytes: the copy is left alone.
        QVERIFY(WriteFile(AppData() + QStringLiteral("/ffmpeg"), "ffmpeg-binary-2"));
        TAppCore again(FExe->path());
        QString error;
        QVERIFY(again.Initialize(error));
        QCOMPARE(ReadFile(AppData() + QStringLiteral("/ffmpeg")), QByteArray("ffmpeg-binary-2"));
        // The shipped yt-dlp is gone, but a working copy exists, so neither start may complain.
        // Both starts write to the same day's file, so one look covers them.
        QVERIFY(!LogText().contains(QStringLiteral("yt-dlp not found under tools")));
    }

    void missingFilesStillStart()
    {
        // Each of the four files the program folder normally supplies is taken away, and
        // Initialize must still succeed with the gaps reported only in the log.
        QFile::remove(Exe(QStringLiteral("langs.txt")));
        QFile::remove(Exe(QStringLiteral("Tools/yt-dlp")));
        QFile::remove(Exe(QStringLiteral("Tools/ffmpeg")));
        QFile::remove(Exe(QStringLiteral("Data/data.db")));
        // An output folder that cannot be created: below a plain file.
        QVERIFY(WriteFile(Sandbox("blocker"), "x"));
        // Written before the core exists, so the folder arrives as a saved setting. A path below a
        // plain file cannot be created by root either, whereas a read-only folder would not stop
        // root.
        QVERIFY(WriteFile(AppData() + QStringLiteral("/settings.ini"),
                          "[General]\nOutputFolderPath=" + Sandbox("blocker/out").toUtf8() + "\n"));
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(core.Initialize(error));
        QVERIFY(core.KnownLangCodes.isEmpty());
        const QString log = LogText();
        // Written before the log was configured, still in the file.
        QVERIFY(log.contains(QStringLiteral("|error|TMainForm.LoadLangCodes")));
        QVERIFY(log.contains(QStringLiteral("TMainForm.CopyBackendsToAppData yt-dlp not found under tools")));
        QVERIFY(log.contains(QStringLiteral("|exception|TMainForm.CopyBackendsToAppData ")));
        QVERIFY(log.contains(QStringLiteral("TMainForm.CopyBackendsToAppData FInterfaceFormatsFilePath not found")));
        QVERIFY(log.contains(QStringLiteral("|error|Unable to create output folder ") + Sandbox("blocker/out") + u'|'));
        // The access object has to exist even without a database, with an empty list.
        QVERIFY(core.FormatDataAccess && core.FormatDataAccess->InterfaceFormats().isEmpty());
    }

    void langCodes()
    {
        // Seven lines, of which four count. The line as a whole is trimmed, so "  de,German  "
        // gives "de" and "German", but spaces around the comma stay, so "fr , French" gives "fr "
        // and " French". No comma, two commas or an empty line drops the line, and the last one
        // needs no line end. The byte order mark stands in a literal of its own because the e of
        // "en" is a hex digit and would be read into the \xBF escape.
        QVERIFY(WriteFile(Exe(QStringLiteral("langs.txt")),
                          "\xEF\xBB\xBF"
                          "en,English\r\n"
                          "  de,German  \r\n"
                          "nocomma\n"
                          "a,b,c\n"
                          "\n"
                          "fr , French\n"
                          "zh-Hans,Chinese (Simplified)"));
        TAppCore core(FExe->path());
        // Called without Initialize: reading the list needs only the program folder passed to the
        // constructor.
        core.LoadLangCodes();
        const TLangCodeList expected{{QStringLiteral("en"), QStringLiteral("English")},
                                     {QStringLiteral("de"), QStringLiteral("German")},
                                     {QStringLiteral("fr "), QStringLiteral(" French")},
                                     {QStringLiteral("zh-Hans"), QStringLiteral("Chinese (Simplified)")}};
        QCOMPARE(core.KnownLangCodes, expected);
    }

    void shippedLangList()
    {
        const QString path = QStringLiteral(MVD_SOURCE_DIR "/data/langs.txt");
        QFile::remove(Exe(QStringLiteral("langs.txt")));
        QVERIFY(QFile::copy(path, Exe(QStringLiteral("langs.txt"))));
        TAppCore core(FExe->path());
        core.LoadLangCodes();
        QVERIFY(core.KnownLangCodes.size() >= 30);
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // comma inside the braces.
        QCOMPARE(core.KnownLangCodes.first(), (TLangCode{QStringLiteral("en"), QStringLiteral("English")}));
        QStringList codes;
        for (const TLangCode &l : core.KnownLangCodes)
            codes.append(l.Code);
        for (const char *c : {"de", "fr", "es", "ja", "zh-Hans", "zh-Hant", "uk"})
            QVERIFY2(codes.contains(QLatin1String(c)), c);
        // removeDuplicates returns how many entries it took out, so 0 means that no code is listed
        // twice.
        QCOMPARE(codes.removeDuplicates(), 0);
    }

    void clearTempFolder()
    {
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(core.Initialize(error));
        const QString outside = FOther->filePath(QStringLiteral("precious"));
        QVERIFY(WriteFile(outside, "keep"));
        QVERIFY(WriteFile(core.TempFolder + QStringLiteral("/thumb.jpeg"), "x"));
        QVERIFY(WriteFile(core.TempFolder + QStringLiteral("/.hidden"), "x"));
        QVERIFY(WriteFile(core.TempFolder + QStringLiteral("/written-now.part"), "x"));
        QVERIFY(QFile::link(outside, core.TempFolder + QStringLiteral("/link-to-file")));
        // Has to be removed as a link. If the clean-up treated it as a folder, it would either
        // leave it or empty FOther, and the check for yt-dlp-real below would notice the latter.
        QVERIFY(QFile::link(FOther->path(), core.TempFolder + QStringLiteral("/link-to-folder")));
        // A sub-folder (the headless program's own) is left alone, and so is the lock
        // the running window holds.
        QVERIFY(WriteFile(core.TempFolder + QStringLiteral("/cli-1234/busy.part"), "x"));
        QVERIFY(WriteFile(core.TempFolder + QLatin1Char('/') + TAppCore::WindowLockName(), ""));
        core.ClearTempFolder();
        // Hidden and System have to be asked for, or a left-over dot file or dangling link would
        // not be listed and the check would pass although something remained.
        const QStringList left =
            QDir(core.TempFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(left, (QStringList{TAppCore::WindowLockName(), QStringLiteral("cli-1234")}));
        QVERIFY(QFile::exists(core.TempFolder + QStringLiteral("/cli-1234/busy.part")));
        QCOMPARE(ReadFile(outside), QByteArray("keep"));
        QVERIFY(QFile::exists(FOther->filePath(QStringLiteral("yt-dlp-real"))));
        QCOMPARE(core.Logs().size(), 2);
        QCOMPARE(core.Logs()[0].Msg, QStringLiteral("Clearing temp folder..."));
        // The five are thumb.jpeg, .hidden, written-now.part and the two links. The lock and the
        // sub-folder that were left alone count neither as removed nor as failed.
        QCOMPARE(core.Logs()[1].Msg, QStringLiteral("Removed 5, failed 0."));
        QCOMPARE(core.Logs()[1].LogType, ltInfo);
    }

    // Folders of headless runs that ended (killed, so they could not clean up) go at the
    // next start; those of live runs stay, however they look.
    void endedRunFoldersGo()
    {
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(core.Initialize(error));
        const QString temp = core.TempFolder;
        const QString self = QString::number(QCoreApplication::applicationPid());
        // Alive and locked: a run in progress.
        ProcessLocks::TFileLock held;
        QString liveFolder;
        // Makes the folder and takes its lock into held, which this case keeps until it calls
        // Release. The process id is the test's own, so the run counts as alive.
        QVERIFY(TAppCore::CreateRunFolder(temp, QCoreApplication::applicationPid(), held, liveFolder, error));
        QCOMPARE(liveFolder, temp + QStringLiteral("/cli-") + self);
        QVERIFY(WriteFile(liveFolder + QStringLiteral("/busy.part"), "x"));
        // An id no process can have.
        QVERIFY(WriteFile(temp + QStringLiteral("/cli-4194304/left.part"), "x"));
        // Alive (id 1 always is), but its lock is free: the id came round to another program.
        QVERIFY(WriteFile(temp + QStringLiteral("/cli-1/.lock"), ""));
        QVERIFY(WriteFile(temp + QStringLiteral("/cli-1/left.part"), "x"));
        // A link is never followed, and names that are not ours are not touched.
        QVERIFY(QFile::link(FOther->path(), temp + QStringLiteral("/cli-4194303")));
        QVERIFY(WriteFile(temp + QStringLiteral("/cli-x/keep"), "x"));

        // The two are cli-4194304, whose process cannot exist, and cli-1, whose process lives but
        // whose .lock nobody holds. The locked folder, the link and cli-x are left over.
        QCOMPARE(core.RemoveEndedRunFolders(), 2);
        // Dirs also lists a link that points to a folder, so the untouched cli-4194303 has to show
        // up here.
        QStringList left = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
        QStringList expected{QStringLiteral("cli-") + self, QStringLiteral("cli-4194303"), QStringLiteral("cli-x")};
        // Our own id may sort either side of the others.
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
        QVERIFY(QFile::exists(liveFolder + QStringLiteral("/busy.part")));
        QVERIFY(QFile::exists(FOther->filePath(QStringLiteral("yt-dlp-real"))));

        // Once its run lets go of the lock, the folder counts as ended, whatever the id.
        held.Release();
        QCOMPARE(core.RemoveEndedRunFolders(), 1);
        QVERIFY(!QFileInfo::exists(liveFolder));
        QFile::remove(temp + QStringLiteral("/cli-4194303"));
        QDir(temp + QStringLiteral("/cli-x")).removeRecursively();
    }

    void clearTempFolderCountsFailures()
    {
        // Root ignores the permission bits, so the deletion would succeed and there would be no
        // failure to count.
        if (::geteuid() == 0)
            QSKIP("a read-only folder does not stop root from deleting");
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(core.Initialize(error));
        QVERIFY(WriteFile(core.TempFolder + QStringLiteral("/a"), "x"));
        // Deleting a file needs write permission on its folder, not on the file. Read and execute
        // remain, so the folder can still be listed and the file is found but cannot be removed.
        QFile::setPermissions(core.TempFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        core.ClearTempFolder();
        // Restored before the checks, because a failed check returns at once and would leave a
        // folder that the next init could not empty.
        QFile::setPermissions(core.TempFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(core.Logs().last().Msg, QStringLiteral("Removed 0, failed 1."));
        QVERIFY(LogText().contains(QStringLiteral("|exception|TMainForm.ClearTempFolder ")));
    }

    void tempFolderThatIsALinkIsRefused()
    {
        // init has removed .cache, and a link cannot be made in a folder that does not exist.
        QDir().mkpath(Sandbox(".cache"));
        const QString elsewhere = FOther->filePath(QStringLiteral("target"));
        QVERIFY(WriteFile(elsewhere + QStringLiteral("/someones-file"), "keep"));
        QVERIFY(QFile::link(elsewhere, Temp()));
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(!core.Initialize(error));
        QCOMPARE(error, QStringLiteral("Unable to use the temporary folder \"%1\": it is a symbolic link.").arg(Temp()));
        // Even after a refused start a call to clear the folder must not reach through the link
        // into the target.
        core.ClearTempFolder();
        QVERIFY(QFile::exists(elsewhere + QStringLiteral("/someones-file")));
    }

    // The window empties its temporary folder at every start: downloads put there, or in
    // the data folder, would be lost. Such an output folder is refused wherever it is set.
    void outputFolderInOwnFolders_data()
    {
        // The words in braces stand for paths known only when the slot runs; it puts them in after
        // the core has started.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("own"); // "" when the folder is fine
        QTest::newRow("the temporary folder") << "{temp}" << "temporary folder";
        // Neither folder of this path exists, so the check cannot depend on finding the folder on
        // disk.
        QTest::newRow("inside it, not there yet") << "{temp}/videos/new" << "temporary folder";
        // Leads up and back down into the data folder, so it means {data}/x. Only a check on the
        // resolved path sees that.
        QTest::newRow("with dots") << "{data}/../MorvaneVideoDownloader/x" << "data folder";
        QTest::newRow("the data folder") << "{data}" << "data folder";
        QTest::newRow("engine outputs") << "{data}/BackendOutputs" << "data folder";
        QTest::newRow("a link into the temporary folder") << "{link}/sub" << "temporary folder";
        // The text begins with the temporary folder's path but names a folder beside it. A plain
        // prefix comparison would refuse it wrongly.
        QTest::newRow("a namesake beside it") << "{temp}2" << "";
        QTest::newRow("documents") << "{home}/Documents/MorvaneVideoDownloader" << "";
    }
    void outputFolderInOwnFolders()
    {
        QFETCH(QString, folder);
        QFETCH(QString, own);
        TAppCore core(FExe->path());
        QString error;
        QVERIFY2(core.Initialize(error), qPrintable(error));
        const QString link = FOther->filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(core.TempFolder, link));
        folder.replace(QStringLiteral("{temp}"), core.TempFolder)
            .replace(QStringLiteral("{data}"), core.AppDataFolder)
            .replace(QStringLiteral("{link}"), link)
            .replace(QStringLiteral("{home}"), mvdtest::SandboxHome());

        const QString problem = core.OutputFolderProblem(folder);
        if (own.isEmpty()) {
            QCOMPARE(problem, QString());
            return;
        }
        // The message has to quote the folder as it was entered, not the path it resolves to, so
        // the user recognises it.
        QVERIFY2(problem.contains(QLatin1Char('"') + folder + QLatin1Char('"')), qPrintable(problem));
        QVERIFY2(problem.contains(own), qPrintable(problem));

        // The settings dialog's Save: refused with the message, nothing written.
        TSettingsActions actions(core);
        const QString before = core.SettingsManager->Settings().OutputFolderPath;
        // A copy, so the core's own settings change only if Save accepts them.
        TSettings changed = core.SettingsManager->Settings();
        changed.OutputFolderPath = folder;
        // Without this flag a Save that returned normally would pass unnoticed, as the comparison
        // in the handler would simply not run.
        bool thrown = false;
        try {
            actions.Save(changed);
        } catch (const std::exception &e) {
            thrown = true;
            QCOMPARE(QString::fromStdString(e.what()), problem);
        }
        QVERIFY(thrown);
        QCOMPARE(actions.Load().OutputFolderPath, before);

        // A settings file edited by hand: no row starts, each says why.
        core.SettingsManager->Settings().OutputFolderPath = folder;
        core.SettingsManager->Save();
        auto format = std::make_shared<TFormat>();
        format->FormatCode = QStringLiteral("140");
        auto iformat = std::make_shared<TInterfaceFormat>();
        // The smallest row that can be prepared for this check: one format in one catalogue entry
        // on one video. It is the only row, so its index is 0.
        iformat->AvailableFormats()->append(format);
        auto video = std::make_shared<TVideoInfo>();
        video->Url = QStringLiteral("https://example.org/v");
        video->Title = QStringLiteral("clip");
        video->InterfaceFormats << iformat;
        core.Rows.Append(std::make_shared<TVideoItem>(video));
        TDownloadsController downloads(core);
        QVERIFY(!downloads.PrepareCommandline(0, error, false));
        QCOMPARE(error, problem);
        // Applies to the row {temp}/videos/new: neither the checks nor the refused start may
        // create the folder they turn down.
        if (folder.endsWith(QLatin1String("/new")))
            QVERIFY(!QFileInfo::exists(folder));
    }

    void appDataFolderUnusable()
    {
        // (Folder set-up only: a full start would spend the log's write retries on every line.)
        QDir().mkpath(Sandbox(".local/share"));
        QVERIFY(WriteFile(AppData(), "a file where the folder belongs"));
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(!core.InitAppFolders(error));
        // The first problem is the cause the user needs; the folder below it fails only
        // because of it.
        QCOMPARE(error, QStringLiteral("Unable to use the application data folder \"%1\": a file of that name is in "
                                       "the way.").arg(AppData()));
        QFile::remove(AppData());
        QVERIFY(WriteFile(AppData() + QStringLiteral("/BackendOutputs"), "file"));
        QString error2;
        // The same core tries again once the first obstacle is gone, so it must not hold on to an
        // earlier failure. Each attempt gets its own error string, so text from the one before
        // cannot satisfy a comparison.
        QVERIFY(!core.InitAppFolders(error2));
        QCOMPARE(error2, QStringLiteral("Unable to use the engine output folder \"%1/BackendOutputs\": a file of that "
                                        "name is in the way.").arg(AppData()));
        QFile::remove(AppData() + QStringLiteral("/BackendOutputs"));
        QString error3;
        QVERIFY(core.InitAppFolders(error3));
        QVERIFY(error3.isEmpty());

        // A folder the user cannot write in: named, with the system's reason.
        if (::geteuid() == 0)
            QSKIP("root writes in read-only folders");
        // Clears away what the successful call above left, so the next attempt starts from an
        // empty folder in which it may not create anything.
        QDir(AppData()).removeRecursively();
        QVERIFY(QDir().mkpath(AppData()));
        QFile::setPermissions(AppData(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QString error4;
        // Kept in a variable so that the permissions are put back before a check can leave the
        // case.
        const bool ok4 = core.InitAppFolders(error4);
        QFile::setPermissions(AppData(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!ok4);
        QCOMPARE(error4, QStringLiteral("Unable to use the application data folder \"%1\": Permission denied.")
                             .arg(AppData()));
    }

    // Age is set here through the modification time, and the date in a file name must not count:
    // the two files named for a day long past but only 23 hours old survive, while those of 25
    // hours go.
    void oldFilesByCreationTime()
    {
        TAppCore core(FExe->path());
        QString error;
        QVERIFY(core.Initialize(error));
        const QDateTime now = QDateTime::currentDateTime();
        struct Case
        {
            QString path;
            int ageHours;
            bool survives;
        };
        // The ages of 23 and 25 hours enclose a limit of one day. The two files of 50 hours show
        // that each clean-up keeps to its own kind of name: the .txt stays among the logs, and the
        // .nxlog stays among the engine outputs.
        const QList<Case> cases{
            {core.AppDataFolder + QStringLiteral("/2020_01_01_all.nxlog"), 25, false},
            {core.AppDataFolder + QStringLiteral("/2020_01_02_all.nxlog"), 23, true},
            {core.AppDataFolder + QStringLiteral("/new_all.nxlog"), 0, true},
            {core.AppDataFolder + QStringLiteral("/old-notes.txt"), 50, true}, // not a log name
            {core.BackendOutputFolder + QStringLiteral("2020_01_01_00_00_00.txt"), 25, false},
            {core.BackendOutputFolder + QStringLiteral("2020_01_02_00_00_00.txt"), 23, true},
            {core.BackendOutputFolder + QStringLiteral("stray.nxlog"), 50, true}, // not an output name
        };
        for (const Case &c : cases) {
            QVERIFY(WriteFile(c.path, "x"));
            // For 25 hours this moves the time back by 90,000 seconds. An age of 0 leaves the time
            // of the write above.
            if (c.ageHours > 0)
                QVERIFY(SetModified(c.path, now.addSecs(-3600 * c.ageHours)));
        }
        AwaitTask(core.ClearOldLogs());
        AwaitTask(core.ClearOldBackendOutputs());
        for (const Case &c : cases)
            QVERIFY2(QFile::exists(c.path) == c.survives, qPrintable(c.path));
        QVERIFY(QFile::exists(LogFile())); // today's log stays
        // Still the last entry after both clean-ups have run, so the one for engine outputs, which
        // ran second, must not add a message of its own.
        QCOMPARE(core.Logs().last().Msg, QStringLiteral("Removing log files older than a day."));
    }

    void projectParameter_data()
    {
        QTest::addColumn<QString>("name"); // created below the program folder when create is set
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("accepted");
        // A path is accepted when the file exists and its name ends in .mrq, in capitals or not.
        // The later rows each break one of these conditions.
        QTest::newRow("existing project") << "list.mrq" << true << true;
        QTest::newRow("upper-case extension") << "LIST.MRQ" << true << true;
        QTest::newRow("double extension") << "list.txt.mrq" << true << true;
        QTest::newRow("missing project") << "gone.mrq" << false << false;
        QTest::newRow("other extension") << "list.txt" << true << false;
        QTest::newRow("mrq inside the name") << "list.mrq.txt" << true << false;
        QTest::newRow("no extension") << "mrq" << true << false;
    }
    void projectParameter()
    {
        QFETCH(QString, name);
        QFETCH(bool, create);
        QFETCH(bool, accepted);
        const QString path = FOther->filePath(name);
        if (create)
            QVERIFY(WriteFile(path, "PK"));
        TAppCore core(FExe->path());
        // The switch counts only as the first argument: here it comes second, so the call returns
        // false and the path is looked at instead. The two bytes "PK" are no complete project, so
        // acceptance cannot depend on loading it.
        QVERIFY(!core.ProcessCommandLine({path, QStringLiteral("/fileasc")}));
        QCOMPARE(core.ParamProjectFilePath, accepted ? path : QString());
        // A rejected path leaves an earlier one in place.
        core.ParamProjectFilePath = QStringLiteral("earlier");
        core.AcceptProjectFileParam(path);
        QCOMPARE(core.ParamProjectFilePath, accepted ? path : QStringLiteral("earlier"));
    }

    void projectParameterFolderIsNotAFile()
    {
        // The path exists and has the right extension; being a folder is the only thing against
        // it.
        QDir().mkpath(FOther->filePath(QStringLiteral("folder.mrq")));
        TAppCore core(FExe->path());
        core.AcceptProjectFileParam(FOther->filePath(QStringLiteral("folder.mrq")));
        QVERIFY(core.ParamProjectFilePath.isEmpty());
    }

    void registerSwitch()
    {
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString desktop = dataHome + QStringLiteral("/applications/morvane-video-downloader.desktop");
        // init does not empty the applications folder, so the entry is removed here to make sure
        // that what is read below was written by this case.
        QFile::remove(desktop);
        TAppCore core(FExe->path());
        // Capitals are a path, not the switch.
        QVERIFY(!core.ProcessCommandLine({QStringLiteral("/FILEASC")}));
        QVERIFY(!QFile::exists(desktop));
        QVERIFY(!core.ProcessCommandLine({}));
        QVERIFY(core.ProcessCommandLine({QStringLiteral("/fileasc")}));
        const QString text = QString::fromUtf8(ReadFile(desktop));
        // The program's path stands in quotes so that spaces in it do not split the command, and
        // %f is where the desktop puts the file that was opened.
        QVERIFY2(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\" %f")),
                 qPrintable(text));
        QVERIFY(ReadFile(dataHome + QStringLiteral("/mime/packages/morvane-mrq.xml"))
                    .contains("<comment>MorvaneYoutubeDownload Export File</comment>"));
        // The switch itself must not be taken for a project path.
        QVERIFY(core.ParamProjectFilePath.isEmpty());
    }

    void secondStart()
    {
        const QString project = FOther->filePath(QStringLiteral("p.mrq"));
        QVERIFY(WriteFile(project, "PK"));
        TAppCore core(FExe->path());
        core.ParamProjectFilePath = QStringLiteral("from the first start");
        // An empty list changes nothing: the path from the first start stays.
        QVERIFY(!core.AcceptSecondStartParams({}));
        QCOMPARE(core.ParamProjectFilePath, QStringLiteral("from the first start"));
        QVERIFY(core.AcceptSecondStartParams({project, QStringLiteral("ignored")}));
        QCOMPARE(core.ParamProjectFilePath, project);
        // Unlike AcceptProjectFileParam, which leaves an earlier path in place, a second start
        // with an argument that is no project has to clear it, so the earlier project is not taken
        // for the new request.
        QVERIFY(!core.AcceptSecondStartParams({QStringLiteral("https://www.youtube.com/watch?v=x")}));
        QVERIFY(core.ParamProjectFilePath.isEmpty());
    }
};

MVD_TEST_MAIN(TestAppCore)
#include "test_appcore.moc"
