// Hostile and unlucky downloads with the real engine and FFmpeg: titles that would name
// another file, titles too long for the file system, an output folder setting that is no
// folder, and an output disk that fills up. Nothing outside the output folder is touched,
// nothing there is lost, and every failure says why.
#include "TaskWait.h"
#include "HistoryReset.h"
#include "DashFixture.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/download/DownloadProcess.h"
#include "core/adding/VideoAdder.h"
#include "core/rows/VideoItem.h"
#include "core/project/EximWorker.h"
#include "core/settings/SettingsManager.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/mount.h>
#include <unistd.h>

using namespace mvdtest;

namespace {

class TRowLog : public IVideoRowView
{
public:
    QStringList States;
    void UpdateProgress(int, int) override {}
    void UpdateState(const QString &msg) override { States << msg; }
    void UpdateStateImg(TStateImg) override {}
    void NormalState() override {}
    void DownloadingState() override {}
    void QueuedState() override {}
    void ShowChoices() override {}
};

bool Write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// What a download left in the temporary folder: everything but the engine documents that
// the rows keep for their downloads (they go with the rows).
QStringList LeftBehind(const TAppCore &core)
{
    QStringList names = Entries(core.TempFolder);
    for (const TVideoItemPtr &item : core.Rows)
        names.removeAll(QFileInfo(item->InfoJsonPath()).fileName());
    return names;
}

} // namespace

class TestHostileE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashFixture> FNul;
    std::unique_ptr<DashFixture> FCjk;
    std::unique_ptr<DashFixture> FPlain;
    QString FCjkTitle;

    std::unique_ptr<TAppCore> NewCore(const QString &outputFolder, int overwrite)
    {
        auto core = std::make_unique<TAppCore>(AppDir());
        QString err;
        if (!core->Initialize(err))
            qWarning("core initialisation: %s", qPrintable(err));
        core->SettingsManager->Settings().OutputFolderPath = outputFolder;
        core->SettingsManager->Settings().Overwrite = overwrite;
        core->SettingsManager->Save();
        return core;
    }

    // Adds the link with the engine, downloads its row and returns the row's last state.
    QString AddAndDownload(TAppCore &core, const QString &link, TRowLog &row)
    {
        TVideoAdder adder(core);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(link));
        if (!err.isEmpty() || core.Rows.IsEmpty())
            return QStringLiteral("<not added: ") + err + QLatin1Char('>');
        TVideoItemPtr item = core.Rows.Last();
        item->SetView(&row);
        TDownloadsController downloads(core);
        downloads.DownloadItem(int(core.Rows.Count()) - 1);
        if (!QTest::qWaitFor([&] { return item->State() == tdsFinished || item->State() == tdsSkipped; }, 120000))
            return QStringLiteral("<never ended>");
        return row.States.isEmpty() ? QString() : row.States.last();
    }

private Q_SLOTS:
    // Each case starts with an empty download history.
    void init() { mvdtest::ForgetDownloadHistory(); }

    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        DashFixtureOptions nul;
        nul.ManifestName = QStringLiteral(".bashrc%00x.mpd");
        nul.SubtitleLangs.clear();
        FNul = std::make_unique<DashFixture>(nul);
        if (!FNul->IsReady())
            QSKIP(qPrintable(FNul->ErrorMsg()));
        DashFixtureOptions cjk;
        FCjkTitle = QString(90, QChar(0x65E5));
        cjk.ManifestName = QString::fromLatin1(QUrl::toPercentEncoding(FCjkTitle)) + QStringLiteral(".mpd");
        cjk.SubtitleLangs.clear();
        FCjk = std::make_unique<DashFixture>(cjk);
        DashFixtureOptions plain;
        plain.SubtitleLangs.clear();
        FPlain = std::make_unique<DashFixture>(plain);
        QVERIFY(FCjk->IsReady() && FPlain->IsReady());
    }

    // The engine reports ".bashrc\0x" as the title; cut at the NUL it once named the
    // user's ~/.bashrc. Under every overwrite rule that file stays as it was.
    void nulTitleLeavesTheVictimAlone_data()
    {
        QTest::addColumn<int>("overwrite");
        QTest::newRow("replace") << 0;
        QTest::newRow("add index") << 1;
        QTest::newRow("skip") << 2;
    }
    void nulTitleLeavesTheVictimAlone()
    {
        QFETCH(int, overwrite);
        QTemporaryDir out;
        QVERIFY(Write(out.filePath(QStringLiteral(".bashrc")), "export PRECIOUS=1\n"));
        auto core = NewCore(out.path(), overwrite);
        TRowLog row;
        const QString state = AddAndDownload(*core, FNul->ManifestUrl(), row);
        QCOMPARE(state, QStringLiteral("Done"));
        QVERIFY2(core->Rows.Last()->Video()->Title.contains(QChar(0)), qPrintable(core->Rows.Last()->Video()->Title));
        QCOMPARE(Read(out.filePath(QStringLiteral(".bashrc"))), QByteArray("export PRECIOUS=1\n"));
        const QStringList entries = Entries(out.path());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.first(), QStringLiteral(".bashrc"));
        QVERIFY2(entries.last().startsWith(QStringLiteral("_bashrc_x.")), qPrintable(entries.last()));
        QCOMPARE(LeftBehind(*core), QStringList());
    }

    // 90 CJK characters are 270 bytes: more than a file name may hold. The name is cut at
    // a character and the download lands.
    void longCjkTitleLands()
    {
        QTemporaryDir out;
        auto core = NewCore(out.path(), 1);
        TRowLog row;
        QCOMPARE(AddAndDownload(*core, FCjk->ManifestUrl(), row), QStringLiteral("Done"));
        QCOMPARE(core->Rows.Last()->Video()->Title, FCjkTitle);
        const QStringList entries = Entries(out.path());
        QCOMPARE(entries.size(), 1);
        const QString name = entries.first();
        QVERIFY(name.toUtf8().size() <= 255);
        // 83 characters of 3 bytes and the extension: within 255 bytes, and one more would not be.
        QCOMPARE(QFileInfo(name).completeBaseName(), QString(83, QChar(0x65E5)));
        QVERIFY(QFileInfo(out.filePath(name)).size() > 0);
    }

    // "OutputFolderPath=" (empty) once wrote into "/" or threw the download away: the
    // default folder takes its place, with one line in the log.
    void emptyOutputFolderUsesTheDefault()
    {
        auto core = NewCore(QStringLiteral("/unused"), 0);
        TIniFile ini;
        const QString settingsPath = core->AppDataFolder + QStringLiteral("/settings.ini");
        ini.LoadFromFile(settingsPath);
        ini.SetValue(QStringLiteral("General"), QStringLiteral("OutputFolderPath"), QString());
        QFile f(settingsPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.ToText().toUtf8());
        f.close();
        const QString fallback = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                 + QStringLiteral("/MorvaneVideoDownloader");
        QDir(fallback).removeRecursively();
        QDir::setCurrent(SandboxHome());

        core->SettingsManager->Load();
        QCOMPARE(core->SettingsManager->Settings().OutputFolderPath, fallback);
        TRowLog row;
        QCOMPARE(AddAndDownload(*core, FPlain->ManifestUrl(), row), QStringLiteral("Done"));
        const QStringList entries = Entries(fallback);
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first().startsWith(QStringLiteral("video.")));
        QCOMPARE(Entries(SandboxHome()).filter(QStringLiteral("video.")), QStringList());
    }

    // Rows of a project that cannot even be prepared are failures with their reason, and
    // the run says so in its exit status; the listing shows every record, NUL and all.
    void headlessRunCountsRowsThatCannotBePrepared()
    {
        const QString cli = AppDir() + QStringLiteral("/morvane");
        if (!QFile::exists(cli))
            QSKIP("the headless program was not built");
        QTemporaryDir work;
        auto make = [&](const QString &title, const QString &code, int selected) {
            TEximData d;
            TVideoInfo &v = *d.VideoInfo();
            v.Url = FPlain->ManifestUrl();
            v.Title = title;
            auto format = std::make_shared<TFormat>();
            format->FormatCode = code;
            auto iformat = std::make_shared<TInterfaceFormat>();
            iformat->SetText(QStringLiteral("Made up"));
            iformat->AvailableFormats()->append(format);
            v.InterfaceFormats << iformat;
            v.SelectedFormatIndex = selected;
            v.Subtitles << NoSubtitlesItem();
            d.SetImageData(QByteArray("\xFF\xD8\xFF\xD9", 4));
            return d;
        };
        const QString title = QStringLiteral("victim.txt") + QChar(0) + QStringLiteral("junk\x1b[31m");
        const QString project = work.filePath(QStringLiteral("broken.mrq"));
        QString error;
        TEximWorker::WriteToDisk(TEximWorker::CurrentVersion,
                                 {make(title, QStringLiteral("99999"), 0), make(QStringLiteral("second"),
                                                                                 QStringLiteral("99998"), 7)},
                                 project, work.filePath(QStringLiteral("stage")), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QProcess list;
        list.start(cli, {QStringLiteral("list"), project});
        QVERIFY(list.waitForFinished(60000));
        QCOMPARE(list.exitCode(), 0);
        const QList<QByteArray> lines = list.readAllStandardOutput().split('\n');
        QCOMPARE(lines.size(), 3); // two records and the end of the last line
        QVERIFY2(lines.at(0).startsWith("victim.txt\\x00junk\\x1b[31m\t"), lines.at(0).constData());
        QVERIFY(lines.at(1).startsWith("second\t"));

        const QString out = work.filePath(QStringLiteral("out"));
        QProcess batch;
        batch.start(cli, {QStringLiteral("batch"), project, QStringLiteral("--output"), out});
        QVERIFY(batch.waitForFinished(120000));
        const QString stdoutText = QString::fromUtf8(batch.readAllStandardOutput());
        QCOMPARE(batch.exitCode(), 1);
        QVERIFY2(stdoutText.contains(QStringLiteral("Successful downloads 0.")), qPrintable(stdoutText));
        QVERIFY2(stdoutText.contains(QStringLiteral("Failed downloads 2.")), qPrintable(stdoutText));
        QCOMPARE(Entries(out), QStringList());
    }

    // A full output disk: the existing file with the same name survives whole, no
    // fragment stays behind, and the row says why.
    void fullOutputDiskKeepsTheExistingFile()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir mountPoint;
        if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=16k") != 0)
            QSKIP("tmpfs cannot be mounted here");
        struct Unmount
        {
            QString path;
            ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
        } unmount{mountPoint.path()};

        // Whatever format the row picks, a file of its name is there already.
        const QStringList names{QStringLiteral("video.m4a"), QStringLiteral("video.mp4"), QStringLiteral("video.webm")};
        for (const QString &name : names)
            QVERIFY(Write(mountPoint.filePath(name), "the user's old " + name.toUtf8()));
        auto core = NewCore(mountPoint.path(), 0);
        TRowLog row;
        const QString state = AddAndDownload(*core, FPlain->ManifestUrl(), row);
        // The finished file is not thrown away: it waits in the row's own folder.
        const QString kept = core->Rows.Last()->DownloadProcess()->KeptResult();
        QVERIFY(QFileInfo(kept).size() > 0);
        QCOMPARE(state, QStringLiteral("No space left: the finished file is kept in %1 until there is room")
                            .arg(QFileInfo(kept).path()));
        QCOMPARE(Entries(mountPoint.path()), names);
        for (const QString &name : names)
            QCOMPARE(Read(mountPoint.filePath(name)), "the user's old " + name.toUtf8());
        QStringList left = LeftBehind(*core);
        left.removeAll(QStringLiteral("parts"));
        QCOMPARE(left.join(u','), QString());
        bool logged = false;
        for (const TLogItem &item : core->Logs())
            logged |= item.LogType == ltError && item.Msg.startsWith(QStringLiteral("No space left: "));
        QVERIFY(logged);
    }
};

MVD_TEST_MAIN(TestHostileE2E)
#include "test_hostile_e2e.moc"
