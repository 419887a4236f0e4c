#pragma once
#include "core/app/AppView.h"
#include "core/engine/Backend.h"
#include "core/rows/RowList.h"
#include "core/rows/VideoItem.h"
#include "core/video/LangCode.h"
#include "core/engine/EngineFacts.h"
#include "core/log/LogItem.h"
#include "core/video/VideoInfo.h"
#include "core/util/Task.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace ProcessLocks {
class TFileLock;
}
class TSettingsManager;
class TFormatDataAccess;
class THistoryStore;
class TEncodingTemplateDataAccess;
class TPreferedFormatManager;
class TBatchModeLaunchManager;
class TYoutubedlVersionExtractProcess;

// Application-wide state of one run, without any widget. The main window owns one and
// forwards to it; the headless program owns one too. Operations that use this state
// (adding videos, downloads, projects, updates) live in their own classes and take
// the core by reference.
class TWarmEngines;
class TAppCore : public QObject
{
    Q_OBJECT
public:
    // exeFolder: the program folder (executable, Data/, Tools/, langs.txt); empty = the
    // folder of the running executable.
    explicit TAppCore(const QString &exeFolder = QString(), QObject *parent = nullptr);
    ~TAppCore() override;

    IAppView *View() const { return FView ? FView : const_cast<TNullAppView *>(&FNullView); }
    // Never null: without a view the core talks to a null view.
    void SetView(IAppView *view);

    QString ProgramTitle() const { return QStringLiteral("Morvane Video Downloader"); }
    QString ExeFolder() const { return FExeFolder; }

    // The creation sequence without windows: folders, tool paths, copies into the
    // app-data folder, file log, preferred order, settings, catalogue. Returns false
    // (with the message in errorMsg) when a required folder is unusable.
    bool Initialize(QString &errorMsg);

    // The temporary folder of this user: on disk, emptied by the window at every start.
    static QString DefaultTempFolder();
    // The file in the temporary folder whose lock the running window holds; the
    // window's clean-up never removes it.
    static QString WindowLockName() { return QStringLiteral(".window.lock"); }
    // The lock file inside a headless run's folder.
    static QString RunLockName() { return QStringLiteral(".lock"); }
    // Makes a headless run's own folder "cli-<pid>" below temp and takes its lock, held
    // by lock until the run ends. False with errorMsg set when it cannot.
    static bool CreateRunFolder(const QString &temp, qint64 pid, ProcessLocks::TFileLock &lock, QString &folder,
                                QString &errorMsg);
    // Removes the "cli-<pid>" folders of headless runs that have ended (killed runs leave
    // theirs behind). A folder whose run is alive is never touched. Returns how many went.
    int RemoveEndedRunFolders();

    // Why Folder cannot take downloads because it is, or lies inside, a folder the
    // program empties or keeps its own files in (the temporary folder, the application
    // data folder); the message names both. Empty when it can.
    QString OutputFolderProblem(const QString &Folder) const;

    // The show-time clean-ups of the window program. The old files go as tasks that let
    // the window handle its events between files.
    void ClearTempFolder();
    // Removes the folders of partial files that no row of the list owns, that no run
    // uses and that nobody touched for a week. Returns how many went.
    int RemoveOrphanParts();
    TTask<void> ClearOldLogs();
    TTask<void> ClearOldBackendOutputs();

    bool InitAppFolders(QString &errorMsg);
    void InitToolPaths();
    void CopyBackendsToAppData();
    void LoadLangCodes();
    void LoadSettings();
    void LoadCatalogue();
    void ConfigureFileLog();
    void AcceptProjectFileParam(const QString &path);
    // The program's parameters (without the program name). "/fileasc" registers the
    // project file type and returns true: the program should then end. Otherwise the
    // first parameter may name a project to import later (ParamProjectFilePath).
    bool ProcessCommandLine(const QStringList &args);
    // Makes project files (*.mrq) open with the running executable, for the current user.
    static bool RegisterProjectFileType();
    static bool IsRegisterParam(const QStringList &args)
    {
        return !args.isEmpty() && args.first() == QLatin1String("/fileasc");
    }
    // Parameters handed over by a second start: true when a project should be imported
    // now (ParamProjectFilePath holds it).
    bool AcceptSecondStartParams(const QStringList &args);
    // The engine the settings choose; when it is not installed and the other one is,
    // the other one.
    QString GetEnginePath() const;
    // Plain words about a chosen engine that is not installed (and what is used
    // instead); empty when the chosen engine is there.
    QString MissingEngineMessage() const;
    // Whether GetEnginePath names a program that can run.
    bool IsEngineInstalled() const;
    QString GetBackendPath(TBackend backend, const QString &current = QString()) const;
    // What the program knows about its engines this run (EngineFacts): the version yt-dlp
    // answered and the JavaScript runtime engine runs get.
    void NoteYtDlpVersion(const QString &version);
    // The runtime engine runs get: the program's own copy in the app-data folder, else
    // the system's deno on the search path, else none.
    void ResolveJsRuntime();
    // Where the program keeps its own copy of the runtime.
    QString OwnJsRuntimePath() const;
    // Asks yt-dlp for its version now and finds the runtime; the task ends with the answer.
    TTask<void> LearnEngineFacts();
    // The same without waiting: the answer is noted when it comes. Nothing is asked while
    // no runtime is found (the version matters only for it), nor when the same engine
    // file answered before (kept in EngineVersionCachePath()).
    void StartEngineProbe();
    QString EngineVersionCachePath() const;
    // Ends when a probe started by StartEngineProbe has answered (at most 20 seconds).
    // When nobody asked yet and a runtime waits on the answer, it asks first.
    TTask<void> EngineProbeDone();
    // "Morvane Video Downloader 1.1.3." + build number
    QString VersionText() const;

    // How many long operations (tasks of the core) run now: the window starts no second
    // one while one runs. Each operation holds a TBusy for as long as it runs.
    int BusyCount() const { return FBusyCount; }
    class TBusy
    {
    public:
        explicit TBusy(TAppCore &core) : FCore(core) { ++FCore.FBusyCount; }
        ~TBusy() { --FCore.FBusyCount; }
        TBusy(const TBusy &) = delete;
        TBusy &operator=(const TBusy &) = delete;

    private:
        TAppCore &FCore;
    };

    void AddToLog(const QString &msg, TLogType logType);
    const TLogItemList &Logs() const { return FLogs; }
    void ClearLogs() { FLogs.clear(); }

    // Learns a video's details now when they are still pending (a row listed from its
    // playlist that is about to download or show its choices); false when they could not
    // be had. Unset: nothing is pending. The task ends before its learner goes.
    std::function<TTask<bool>(const TVideoInfoPtr &Video)> EnsureDetails;
    // Set by the downloads controller: takes a row's download end that it handles itself
    // (a pause, a failure that passes and is tried again); true when it did, and the end
    // is not counted as the batch's.
    std::function<bool(TVideoItem &Item, const TRowDownloadResult &Result)> TakeDownloadEnd;

    // The warm engine servers every engine run of this core goes through (current while
    // the core lives). Declared before everything that runs engines, so it goes after them.
    std::unique_ptr<TWarmEngines> WarmEngines;

    // The rows of the list, each with its video.
    TRowList Rows;

    // Folders: TempFolder and AppDataFolder have no trailing "/" (join with "/");
    // ToolsFolder and BackendOutputFolder end with "/".
    QString ToolsFolder;
    QString DbFilePath;
    QString ParamProjectFilePath;
    QString TempFolder;
    // Where each download keeps its partial files in a folder of its own ("part-..."),
    // shared by the window and the headless program so that either continues what the
    // other left; empty: downloads work in TempFolder and keep nothing.
    QString PartsFolder;
    QString AppDataFolder;
    QString BackendOutputFolder;
    std::atomic<bool> AbortCurrentProgress{false};
    TLangCodeList KnownLangCodes;
    std::shared_ptr<TFormatDataAccess> FormatDataAccess;
    std::shared_ptr<TEncodingTemplateDataAccess> EncodingTemplateDataAccess;
    QString YoutubeDlPath;
    QString YTDlpPath;
    QString FFMpegPath;
    QString Webp2JpegPath;
    bool IsBatchDownloadMode = false;
    std::shared_ptr<TSettingsManager> SettingsManager;
    std::shared_ptr<TPreferedFormatManager> PreferedFormatManager;
    // Learned about the engines at run time, kept apart from the settings: reading
    // settings.ini again must not forget it. Every engine run is built with it.
    TEngineFacts EngineFacts;
    // The download history and subscriptions (app data folder); null when the file
    // cannot be opened.
    std::shared_ptr<THistoryStore> History;
    // Created by the downloads controller (app/Downloads.h); null without one.
    std::shared_ptr<TBatchModeLaunchManager> BatchModeLaunchManager;

Q_SIGNALS:
    // An entry was appended to the in-memory log.
    void LogAdded(const TLogItem &item);
    // A batch ended by itself (not through Stop All); Summary counts its downloads
    // ("3 succeeded, 1 failed, ...").
    void BatchEnded(const QString &Summary);

private:
    // Creates the folder when missing and checks that it is a real folder the program can
    // write in; the reason in plain words when not.
    QString MakeOwnFolder(const QString &path, bool privateFolder, bool allowLink = false);
    void OpenHistory();
    TTask<void> DeleteOldFiles(QString folder, QString nameFilter, QString context);

    QString FExeFolder;
    IAppView *FView = nullptr;
    TNullAppView FNullView;
    TLogItemList FLogs;
    int FBusyCount = 0;
    std::unique_ptr<TYoutubedlVersionExtractProcess> FEngineProbe;
};
