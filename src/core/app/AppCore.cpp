#include "core/app/AppCore.h"
#include "core/video/LanguageNames.h"
#include "core/rows/MediaSummary.h"
#include "core/history/HistoryStore.h"

#include "core/engine/EngineOptions.h"

#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/catalogue/PreferedFormatManager.h"
#include "core/settings/SettingsManager.h"
#include "platform/FileLock.h"
#include "core/engine/YoutubedlVersionExtractProcess.h"
#include "core/engine/WarmEngines.h"
#include "core/log/FileLogger.h"
#include "platform/FileOps.h"
#include "core/util/Methods.h"
#include "core/util/OutputFile.h"
#include "core/util/EventTurns.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QProcess>
#include <QHash>

#include <mutex>
#include <stdexcept>

namespace {

// Names the program's folder below the user's cache, data and documents locations, and is handed
// to the file logger too. Changing it makes the program look in new, empty places, so existing
// settings and history would no longer be found.
const QString FolderName = QStringLiteral("MorvaneVideoDownloader");

// Copies the file's contents (following a link such as Tools/yt-dlp -> /usr/bin/yt-dlp)
// into a regular file at target, replaced atomically, with the source's permission bits
// plus owner read/write. Throws on failure.
void CopyFileContents(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open " + source.toStdString() + ": " + in.errorString().toStdString());
    // QSaveFile writes to a temporary file and renames it over the target in commit(). Each throw
    // before that leaves an existing target as it was, so a half-copied engine or catalogue is
    // never seen under the final name.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create " + target.toStdString() + ": " + out.errorString().toStdString());
    // The source's bits carry the execute permission over, without which IsRunnable would refuse a
    // copied engine. Owner read and write are added because a shipped file may be read-only: mode
    // 0555 becomes 0755.
    out.setPermissions(QFileInfo(source).permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    while (!in.atEnd()) {
        // Reads up to 1 MiB at a time, so a large binary is not held in memory whole. An empty
        // chunk alone is no failure; the device's error state decides.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw std::runtime_error("Cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
        if (out.write(chunk) != chunk.size())
            throw std::runtime_error("Cannot write " + target.toStdString() + ": " + out.errorString().toStdString());
    }
    if (!out.commit())
        throw std::runtime_error("Cannot write " + target.toStdString() + ": " + out.errorString().toStdString());
}

} // namespace

TAppCore::TAppCore(const QString &exeFolder, QObject *parent)
    : QObject(parent), FExeFolder(exeFolder)
{
    // An empty exeFolder means the folder of the running binary; a caller can pass another one to
    // take Tools, Data and langs.txt from there.
    if (FExeFolder.isEmpty())
        FExeFolder = QCoreApplication::applicationDirPath();
    // Paths are built later as FExeFolder + "/Tools/", so trailing slashes go first: "/opt/app//"
    // becomes "/opt/app". The size test keeps the root "/" from being cut to an empty string.
    while (FExeFolder.size() > 1 && FExeFolder.endsWith(QLatin1Char('/')))
        FExeFolder.chop(1);
}

TAppCore::~TAppCore() = default;

// Null detaches the view. FView then points to the built-in FNullView, so it is not null after
// this call. The view is not owned here.
void TAppCore::SetView(IAppView *view)
{
    FView = view ? view : &FNullView;
}

void TAppCore::AddToLog(const QString &msg, TLogType logType)
{
    // The message is masked once, and the same masked text goes to the list, the file log and the
    // signal. Code that needs to log a link or engine line for the user should come through here
    // and not append to FLogs itself.
    TLogItem item{QDateTime::currentDateTime(), MaskSecrets(msg), logType};
    FLogs.append(item);
    Log(item.Msg, QStringLiteral("Info"));
    Q_EMIT LogAdded(item);
}

bool TAppCore::Initialize(QString &errorMsg)
{
    errorMsg.clear();
    Rows.Clear();
    KnownLangCodes.clear();
    LoadLangCodes();
    FLogs.clear();
    // An unusable folder is reported to the caller, which ends the program; the
    // remaining steps still run and fail quietly on their own.
    const bool foldersOk = InitAppFolders(errorMsg);
    InitToolPaths();
    if (!WarmEngines) {
        WarmEngines = std::make_unique<TWarmEngines>(TWarmEngines::ServerScriptIn(ToolsFolder));
        WarmEngines->MakeCurrent();
    }
    CopyBackendsToAppData();
    ConfigureFileLog();
    // Every start, of either program: what killed headless runs left behind goes.
    RemoveEndedRunFolders();
    PreferedFormatManager = std::make_shared<TPreferedFormatManager>(AppDataFolder + QStringLiteral("/pref.dat"));
    PreferedFormatManager->Load(); // reports its own failures to the file log
    LoadSettings();
    ResolveJsRuntime();
    LoadCatalogue();
    OpenHistory();
    const QString missing = MissingEngineMessage();
    if (!missing.isEmpty()) {
        Log(QStringLiteral("TMainForm.Initialize ") + missing, QStringLiteral("Warning"));
        AddToLog(missing, IsEngineInstalled() ? ltWarning : ltError);
    }
    return foldersOk;
}

void TAppCore::OpenHistory()
{
    History.reset();
    if (AppDataFolder.isEmpty())
        return;
    auto history = std::make_shared<THistoryStore>();
    QString error;
    if (history->Open(THistoryStore::FilePath(AppDataFolder), error)) {
        if (!history->Damage().isEmpty())
            AddToLog(history->Damage(), ltError);
        History = std::move(history);
    } else
        AddToLog(tr("The download history cannot be opened: ") + error, ltWarning);
}

// Sets the shipped locations below the program's folder. CopyBackendsToAppData later changes the
// two engine paths and DbFilePath; calling this again afterwards would undo that.
void TAppCore::InitToolPaths()
{
    ToolsFolder = FExeFolder + QStringLiteral("/Tools/");
    YoutubeDlPath = ToolsFolder + QStringLiteral("youtube-dl");
    YTDlpPath = ToolsFolder + QStringLiteral("yt-dlp");
    FFMpegPath = ToolsFolder + QStringLiteral("ffmpeg");
    Webp2JpegPath = ToolsFolder + QStringLiteral("webp2jpeg");
    DbFilePath = FExeFolder + QStringLiteral("/Data/data.db");
}

// Moves work from the shipped files to copies in the user's data folder, where they can be written
// to even if the program's folder is read-only. Each part has its own try block, so one failed
// copy does not stop the others.
void TAppCore::CopyBackendsToAppData()
{
    const QString context = QStringLiteral("TMainForm.CopyBackendsToAppData");
    // enginePath is a reference to the member and changes only once the copy is in place. If
    // copying throws, it still names the file under Tools, which may run from there.
    auto copyEngine = [&](QString &enginePath, const QString &name) {
        try {
            const QString target = AppDataFolder + QLatin1Char('/') + name;
            if (QFileInfo::exists(target)) {
                // An engine already in the data folder wins, whatever version is shipped, so one
                // that was updated there is not set back at the next start.
                enginePath = target;
            } else if (QFileInfo::exists(enginePath)) {
                CopyFileContents(enginePath, target);
                enginePath = target;
            } else {
                Log(context + QLatin1Char(' ') + name + QStringLiteral(" not found under tools"), QStringLiteral("Error"));
            }
        } catch (const std::exception &e) {
            LogException(context, e);
        }
    };
    copyEngine(YoutubeDlPath, QStringLiteral("youtube-dl"));
    copyEngine(YTDlpPath, QStringLiteral("yt-dlp"));

    // The working catalogue is replaced by the shipped one whenever they differ, so
    // reordering written into it lasts until the next start.
    try {
        const QString target = AppDataFolder + QStringLiteral("/data.db");
        const bool shipped = QFileInfo::exists(DbFilePath);
        if (QFileInfo::exists(target)) {
            if (!shipped) {
                // Nothing to compare with: keep working with the copy we have.
                Log(context + QStringLiteral(" FInterfaceFormatsFilePath not found"), QStringLiteral("Error"));
                DbFilePath = target;
            } else {
                // Compared by content, so an unchanged catalogue is not rewritten at each start.
                // If the copy throws, DbFilePath still points to the shipped catalogue and that
                // one is read.
                if (FileMd5Hex(target) != FileMd5Hex(DbFilePath))
                    CopyFileContents(DbFilePath, target);
                DbFilePath = target;
            }
        } else if (shipped) {
            CopyFileContents(DbFilePath, target);
            DbFilePath = target;
        } else {
            Log(context + QStringLiteral(" FInterfaceFormatsFilePath not found"), QStringLiteral("Error"));
        }
    } catch (const std::exception &e) {
        LogException(context, e);
    }

    // Kept current beside the engines; FFmpeg still runs from the tools folder.
    try {
        const QString target = AppDataFolder + QStringLiteral("/ffmpeg");
        // Compared by size alone, so a copy of the same length counts as current. If neither file
        // exists, CopyFileContents throws and the start goes on with a log entry.
        if (!QFileInfo::exists(target) || GetFileSize(FFMpegPath) != GetFileSize(target))
            CopyFileContents(FFMpegPath, target);
    } catch (const std::exception &e) {
        LogException(context, e);
    }
}

void TAppCore::LoadLangCodes()
{
    KnownLangCodes.clear();
    const QString path = FExeFolder + QStringLiteral("/langs.txt");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The program can run without it; subtitles then find no known language.
        Log(QStringLiteral("TMainForm.LoadLangCodes Unable to read ") + path, QStringLiteral("Error"));
        return;
    }
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList parts = line.trimmed().split(QLatin1Char(','));
        if (parts.size() == 2)
            KnownLangCodes.append(TLangCode{parts[0], TLanguageNames::ForTexts().Translate(parts[1])});
    }
    // The rows' summaries name languages the way the lists do.
    SetSummaryLanguages(KnownLangCodes);
}

void TAppCore::LoadSettings()
{
    const QString defaultOutput =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + FolderName;
    SettingsManager = std::make_shared<TSettingsManager>(AppDataFolder + QStringLiteral("/settings.ini"), defaultOutput);
    SettingsManager->Load();
    // The check needs the folder members set by InitAppFolders, so settings cannot be loaded
    // before it.
    const QString output = SettingsManager->Settings().OutputFolderPath;
    // Such a folder is not even created: downloads are refused until it is changed.
    if (const QString problem = OutputFolderProblem(output); !problem.isEmpty()) {
        Log(problem, QStringLiteral("Error"));
        return;
    }
    // mkpath is tried only for a path that is set and not yet a folder. A failure is logged but
    // not returned, as the user can still choose another folder.
    if (!QFileInfo(output).isDir() && (output.isEmpty() || !QDir().mkpath(output)))
        Log(QStringLiteral("Unable to create output folder ") + output, QStringLiteral("Error"));
}

void TAppCore::LoadCatalogue()
{
    // The readers log their own failures; a missing or broken catalogue leaves their
    // lists empty and the program still starts.
    try {
        // Both readers take DbFilePath as it stands now, so this has to follow
        // CopyBackendsToAppData.
        FormatDataAccess = std::make_shared<TFormatDataAccess>(DbFilePath);
        FormatDataAccess->LoadData();
        EncodingTemplateDataAccess = std::make_shared<TEncodingTemplateDataAccess>(DbFilePath);
        EncodingTemplateDataAccess->LoadData();
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TMainForm.LoadCatalogue"), e);
    }
}

void TAppCore::ConfigureFileLog()
{
    // The day is passed as text, such as 2024_03_09, taken at the moment of this call.
    TFileLogger::Instance().Configure(FolderName, AppDataFolder + QLatin1Char('/'),
                                      QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd")), 10);
}

// Remembers a project file given on the command line. "Film.MRQ" is accepted, as case does not
// matter; anything else leaves ParamProjectFilePath unchanged.
void TAppCore::AcceptProjectFileParam(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || name.mid(dot).toLower() != QLatin1String(".mrq"))
        return;
    if (QFileInfo(path).isFile())
        ParamProjectFilePath = path;
}

// True means the arguments asked for registration and that has been attempted, whatever its
// outcome. A project file is just remembered, and the result is then false.
bool TAppCore::ProcessCommandLine(const QStringList &args)
{
    if (args.isEmpty())
        return false;
    if (IsRegisterParam(args)) {
        RegisterProjectFileType();
        return true;
    }
    AcceptProjectFileParam(args.first());
    return false;
}

bool TAppCore::RegisterProjectFileType()
{
    return RegisterFileAssociation(QStringLiteral("mrq"), QStringLiteral("MRQFile"),
                                   QCoreApplication::applicationFilePath(),
                                   QStringLiteral("MorvaneYoutubeDownload Export File"));
}

bool TAppCore::AcceptSecondStartParams(const QStringList &args)
{
    if (args.isEmpty())
        return false;
    // Cleared first so that the result speaks of this call: AcceptProjectFileParam leaves the old
    // path in place when it refuses an argument.
    ParamProjectFilePath.clear();
    AcceptProjectFileParam(args.first());
    return !ParamProjectFilePath.isEmpty();
}

namespace {

bool IsRunnable(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

} // namespace

QString TAppCore::GetEnginePath() const
{
    // The user's own engine program, when the settings name one, stands over our copies.
    if (SettingsManager && !SettingsManager->Settings().EnginePath.trimmed().isEmpty())
        return SettingsManager->Settings().EnginePath.trimmed();
    const bool youtubeDl = SettingsManager && SettingsManager->Settings().UseYoutubeDl;
    const QString chosen = youtubeDl ? YoutubeDlPath : YTDlpPath;
    const QString other = youtubeDl ? YTDlpPath : YoutubeDlPath;
    return !IsRunnable(chosen) && IsRunnable(other) ? other : chosen;
}

bool TAppCore::IsEngineInstalled() const
{
    return IsRunnable(GetEnginePath());
}

QString TAppCore::MissingEngineMessage() const
{
    if (SettingsManager && !SettingsManager->Settings().EnginePath.trimmed().isEmpty()) {
        const QString own = SettingsManager->Settings().EnginePath.trimmed();
        if (IsRunnable(own))
            return QString();
        return tr("The download engine \"%1\" named in the settings is not there or cannot be run, so "
                              "no video can be added or downloaded. Choose another one in the settings "
                              "(Program page) or leave the field empty for the program's own.")
            .arg(own);
    }
    const bool youtubeDl = SettingsManager && SettingsManager->Settings().UseYoutubeDl;
    const QString chosenName = youtubeDl ? QStringLiteral("youtube-dl") : QStringLiteral("yt-dlp");
    const QString otherName = youtubeDl ? QStringLiteral("yt-dlp") : QStringLiteral("youtube-dl");
    const QString chosen = youtubeDl ? YoutubeDlPath : YTDlpPath;
    const QString other = youtubeDl ? YTDlpPath : YoutubeDlPath;
    if (IsRunnable(chosen))
        return QString();
    if (IsRunnable(other))
        return tr("The download engine %1 chosen in the settings is not installed; %2 is used instead.")
            .arg(chosenName, otherName);
    return tr("The download engine %1 is not installed (nor is %2), so no video can be added or "
                          "downloaded. Install %1 and start the program again.")
        .arg(chosenName, otherName);
}

QString TAppCore::GetBackendPath(TBackend backend, const QString &current) const
{
    switch (backend) {
    case bkyoutubedl: return GetEnginePath();
    case bkffmpeg:
    case bkmp4box: return FFMpegPath;
    case bkfetch: break; // the program's own transfer runs no program
    }
    return current;
}

void TAppCore::NoteYtDlpVersion(const QString &version)
{
    EngineFacts.YtDlpVersion = version.trimmed();
}

QString TAppCore::OwnJsRuntimePath() const
{
    return AppDataFolder.isEmpty() ? QString() : AppDataFolder + QStringLiteral("/deno");
}

namespace {

// The version the system's deno answers, asked once per file (its path, size and time)
// in a run. A runtime that does not answer within seconds has no version.
QString SystemDenoVersion(const QString &path)
{
    static std::mutex lock;
    static QHash<QString, QString> known;
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
                        + QString::number(info.lastModified().toMSecsSinceEpoch());
    {
        std::lock_guard guard(lock);
        if (const auto it = known.constFind(key); it != known.constEnd())
            return it.value();
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(path, {QStringLiteral("--version")});
    QString version;
    if (p.waitForFinished(5000))
        version = JsRuntimeVersion(QString::fromUtf8(p.read(4096)).section(QLatin1Char('\n'), 0, 0));
    else {
        p.kill();
        p.waitForFinished(1000);
    }
    std::lock_guard guard(lock);
    known.insert(key, version);
    return version;
}

} // namespace

void TAppCore::ResolveJsRuntime()
{
    QString path;
    const QFileInfo own(OwnJsRuntimePath());
    if (!AppDataFolder.isEmpty() && own.isFile() && own.isExecutable()) {
        path = own.absoluteFilePath();
    } else {
        // The system's deno only when it is recent enough for the engine; an old one
        // makes the engine fail in ways that name no cause.
        const QString system = QStandardPaths::findExecutable(QStringLiteral("deno"));
        if (!system.isEmpty()) {
            const QString version = SystemDenoVersion(system);
            if (!version.isEmpty() && CompareVersions(version, MinimumJsRuntimeVersion()) >= 0)
                path = system;
            else
                Log(QStringLiteral("The system's deno (%1) %2; it is not used.")
                        .arg(system, version.isEmpty() ? tr("does not answer \"--version\"")
                                                       : tr("is %1, older than %2")
                                                             .arg(version, MinimumJsRuntimeVersion())),
                    QStringLiteral("Warning"));
        }
    }
    EngineFacts.JsRuntimePath = path;
}

namespace {
// Names one build of the engine file: a new or updated engine gives another key.
QString EngineFileKey(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    return info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}
} // namespace

QString TAppCore::EngineVersionCachePath() const
{
    return AppDataFolder.isEmpty() ? QString() : AppDataFolder + QStringLiteral("/engine-version.txt");
}

void TAppCore::StartEngineProbe()
{
    // The engine's warm server starts now, in the background, so the first run finds it ready.
    if (WarmEngines)
        WarmEngines->Prepare(GetEnginePath());
    if (FEngineProbe && FEngineProbe->IsRunning())
        return;
    // The version only decides whether engine runs get the JavaScript runtime: without a
    // runtime, or with youtube-dl, nobody needs to ask (a Python start costs half a second).
    if (!SettingsManager || SettingsManager->Settings().UseYoutubeDl || EngineFacts.JsRuntimePath.isEmpty())
        return;
    // The answer of this very engine file is kept, so a run of the headless program does
    // not ask again before every download.
    const QString key = EngineFileKey(YTDlpPath);
    const QString cachePath = EngineVersionCachePath();
    if (!key.isEmpty() && !cachePath.isEmpty()) {
        QFile cache(cachePath);
        if (cache.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(cache.read(4096)).split(QLatin1Char('\n'));
            if (lines.size() >= 2 && lines.at(0) == key && !lines.at(1).trimmed().isEmpty()) {
                NoteYtDlpVersion(lines.at(1));
                return;
            }
        }
    }
    FEngineProbe = std::make_unique<TYoutubedlVersionExtractProcess>(YTDlpPath);
    TYoutubedlVersionExtractProcess *probe = FEngineProbe.get();
    probe->OnDone = [this, probe, key, cachePath] {
        const QString version = probe->VersionStr().trimmed();
        NoteYtDlpVersion(version);
        if (key.isEmpty() || cachePath.isEmpty() || version.isEmpty() || version.contains(QLatin1Char('\n')))
            return;
        QSaveFile cache(cachePath);
        if (cache.open(QIODevice::WriteOnly)) {
            cache.write((key + QLatin1Char('\n') + version + QLatin1Char('\n')).toUtf8());
            cache.commit();
        }
    };
    probe->Start();
}

TTask<void> TAppCore::EngineProbeDone()
{
    // A front end that did not start the probe early still gets the runtime on its runs.
    if (!FEngineProbe && EngineFacts.YtDlpVersion.isEmpty())
        StartEngineProbe();
    if (!FEngineProbe || !FEngineProbe->IsRunning())
        co_return;
    QElapsedTimer timer;
    timer.start();
    co_await TSuspendWhile([this, &timer] { return FEngineProbe && FEngineProbe->IsRunning() && timer.elapsed() < 20000; },
                        nullptr, 20);
}

TTask<void> TAppCore::LearnEngineFacts()
{
    const TBusy busy(*this);
    ResolveJsRuntime();
    StartEngineProbe();
    co_await EngineProbeDone();
}

QString TAppCore::VersionText() const
{
    // MVD_VERSION must be a string literal, as it is joined to its neighbours at compile time. The
    // build number follows the final dot directly.
    return QStringLiteral("Morvane Video Downloader " MVD_VERSION ".")
           + GetFileBuildNumber(QCoreApplication::applicationFilePath());
}
