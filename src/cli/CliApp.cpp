#include "cli/CliApp.h"
#include "cli/CliText.h"
#include "cli/TaskWait.h"
#include "core/operations/RowChoices.h"

#include "core/video/AudioLanguages.h"
#include "core/video/TimeRange.h"

#include "core/app/AppCore.h"
#include "core/operations/AppOperations.h"
#include "core/batch/DownloadsController.h"
#include "core/update/EngineCheck.h"
#include "core/update/EngineUpdate.h"
#include "core/app/KeepAwake.h"
#include "core/batch/DownloadHistory.h"
#include "core/collections/SubscriptionCheck.h"
#include "core/collections/SyncTimer.h"
#include "core/history/HistoryStore.h"
#include "core/collections/SubscriptionStore.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/project/EximWorker.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"
#include "cli/CliPassword.h"
#include "core/util/ItemRanges.h"
#include "core/engine/FailureReason.h"
#include "core/video/JsonReduce.h"
#include "platform/FileLock.h"
#include "core/video/VideoInfoBatchExtractProcess.h"
#include "core/util/Methods.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <unistd.h>

// Shows one row's progress through the shared printer.
class TCliApp::TRowView : public IVideoRowView
{
public:
    TRowView(TCliProgress &progress, TVideoItem &item) : FProgress(progress), FItem(item) {}

    void UpdateProgress(int progress, int total) override { FProgress.SetProgress(Key(), progress, total); }
    void UpdateState(const QString &msg) override { FProgress.SetState(Key(), msg); }
    // Only the two end states mark the line as finished; other images change nothing here.
    // DownloadingState takes the mark back, so a row that starts again is shown as running.
    void UpdateStateImg(TStateImg state) override
    {
        if (state == siSuccess || state == siFailed)
            FProgress.SetFinished(Key(), true);
    }
    void NormalState() override {}
    void DownloadingState() override { FProgress.SetFinished(Key(), false); }
    void QueuedState() override {}
    void ShowChoices() override {}
    // A row can be added before its video is learned, so the title given at the start may be empty
    // or provisional until this call.
    void TitleChanged() override
    {
        if (FItem.Video())
            FProgress.SetTitle(Key(), FItem.Video()->Title);
    }

    // Lets VideoItemRemoving find the view that belongs to a row by comparing addresses.
    TVideoItem &Item() const { return FItem; }

private:
    // Rows keep their first position as their key, so a removal never mixes two lines.
    int Key() const { return FKey; }

    // Both are borrowed: the printer and the row must outlive the view, or the view must be
    // detached from its row first.
    TCliProgress &FProgress;
    TVideoItem &FItem;

public:
    // Set by VideoItemAdded right after construction and before the row gets the view, so no
    // report arrives under the starting value 0.
    int FKey = 0;
};

// Builds no core yet: FCore and FOps stay null until InitCore, which is why the destructor and
// Interrupt test for them.
TCliApp::TCliApp(FILE *out, FILE *err, bool terminal, QObject *parent)
    : QObject(parent), FOut(out), FErr(err), FTerminal(terminal),
      FProgress(std::make_unique<TCliProgress>(out, terminal)),
      FRunLock(std::make_unique<ProcessLocks::TFileLock>())
{
}

TCliApp::~TCliApp()
{
    // Rows (and their running children) go first, then the private working folder.
    FOps.reset();
    if (FCore) {
        FCore->Rows.Clear();
    }
    FRowViews.clear();
    FCore.reset();
    if (!FPrivateTemp.isEmpty()) {
        const QFileInfo info(FPrivateTemp);
        if (info.isDir() && !info.isSymLink())
            QDir(FPrivateTemp).removeRecursively();
    }
    FRunLock->Release();
}

void TCliApp::PrintOut(const QString &line)
{
    WriteLine(FOut, line);
}

void TCliApp::PrintErr(const QString &line)
{
    WriteLine(FErr, line);
}

bool TCliApp::InitCore(const TCliOptions &options, QString &errorMsg)
{
    FCore = std::make_unique<TAppCore>(QCoreApplication::applicationDirPath());
    FCore->SetView(this);
    connect(&FCore->Rows, &TRowList::RowsInserted, this, [this](int first, int count) {
        for (int i = first; i < first + count; ++i)
            VideoItemAdded(FCore->Rows.At(i).get(), i);
    });
    connect(&FCore->Rows, &TRowList::RowsAboutToBeRemoved, this, [this](int first, int count) {
        for (int i = first; i < first + count; ++i)
            VideoItemRemoving(FCore->Rows.At(i).get());
    });
    connect(FCore.get(), &TAppCore::LogAdded, this, [this](const TLogItem &item) {
        // The summary of a batch is printed once, as the command's own result.
        if (TDownloadsController::IsBatchSummaryEntry(item.Msg))
            return;
        switch (item.LogType) {
        case ltError: PrintErr(tr("error: ") + item.Msg); break;
        case ltWarning: PrintErr(tr("warning: ") + item.Msg); break;
        default: PrintErr(item.Msg); break;
        }
    });
    if (!FCore->Initialize(errorMsg))
        return false;
    errorMsg.clear();

    // A folder of our own below the shared temporary folder, locked while this run lives
    // so that no other start takes it for the leftovers of an ended run.
    if (!TAppCore::CreateRunFolder(FCore->TempFolder, ::getpid(), *FRunLock, FPrivateTemp, errorMsg))
        return false;
    FCore->TempFolder = FPrivateTemp;

    // Options hold for this run only: they survive every reload and never reach the file.
    const QString output = options.output.isEmpty() ? QString() : QDir(options.output).absolutePath();
    const int parallel = options.parallel;
    const bool playlistFolder = options.playlistFolder;
    const QString name = options.name;
    const int subtitleFile = options.subtitleFile.isEmpty()          ? -1
                             : options.subtitleFile == QLatin1String("only") ? 2
                                                                     : 1;
    const int retries = options.retries;
    const QString pacing = options.pacing;
    FCore->SettingsManager->SetOnLoaded([output, parallel, playlistFolder, name, subtitleFile, retries,
                                         pacing](TSettings &s) {
        if (retries >= 0)
            s.AutoRetries = retries;
        // Over every site's own pacing, for this run.
        if (!pacing.isEmpty())
            s.SitePacing += tr("; all:") + pacing;
        if (!output.isEmpty())
            s.OutputFolderPath = output;
        if (playlistFolder)
            s.PlaylistFolders = true;
        if (parallel > 0)
            s.ProcessCount = parallel;
        if (!name.isEmpty())
            s.NameTemplate = name;
        if (subtitleFile >= 0)
            s.SubtitleFile = subtitleFile;
    });
    if (options.passwordStdin)
        FCore->SettingsManager->KeepPasswordForRun(TCliPassword::ReadLine(stdin));
    FCore->SettingsManager->Load();
    AskPasswordIfNeeded(options);
    // Downloads there would go with the next clean-up of the program's own folders.
    if (!output.isEmpty() || options.command == TCliOptions::Download || options.command == TCliOptions::Batch) {
        errorMsg = FCore->OutputFolderProblem(FCore->SettingsManager->Settings().OutputFolderPath);
        if (!errorMsg.isEmpty())
            return false;
    }
    if (!output.isEmpty() && !QDir().mkpath(output)) {
        errorMsg = tr("Unable to create output folder ") + output;
        return false;
    }
    FOps = std::make_unique<TAppOperations>(*FCore);
    // No row is shown here: the videos' pictures are fetched only for a project, which
    // keeps them for the window.
    FOps->Adder->WantPictures = options.command == TCliOptions::Export;
    if (!options.items.isEmpty()) {
        // The entries named by their place in the listing, as the engine counts them.
        const QString items = options.items;
        FOps->Adder->PickEntries = [items](const TPlaylistEntryList &entries, TPlaylistEntryList &chosen) {
            chosen.clear();
            for (int position : ItemRanges::Parse(items, int(entries.size())))
                chosen.append(entries.at(position - 1));
            return true;
        };
        FOps->Adder->PickItems = items;
    }
    FAgain = options.again;
    FOps->Downloads->DownloadAgain = options.again;
    return true;
}

void TCliApp::AskPasswordIfNeeded(const TCliOptions &options)
{
    // Only commands that run the engine use the account.
    static const QList<TCliOptions::Command> engineRuns{TCliOptions::Info, TCliOptions::Download, TCliOptions::Batch,
                                                        TCliOptions::Export, TCliOptions::Sync, TCliOptions::Subscribe};
    TSettingsManager &manager = *FCore->SettingsManager;
    const TSettings &s = manager.Settings();
    if (options.passwordStdin || !engineRuns.contains(options.command) || !s.UseUserName
        || s.UserName.trimmed().isEmpty() || !s.Password.isEmpty())
        return;
    if (::isatty(STDIN_FILENO) != 1) {
        PrintErr(tr("warning: no password of the account \"%1\" is known; --password-stdin hands one over")
                     .arg(s.UserName));
        return;
    }
    const QString password = TCliPassword::AskOnTerminal(tr("Password of the account \"%1\" (kept in "
                                                                        "memory only): ").arg(s.UserName));
    if (!password.isEmpty()) {
        manager.KeepPasswordForRun(password);
        manager.Load();
    }
}

// Needs no core and takes its stream as an argument, so help and version work even where InitCore
// would fail. Returns true when the command has been answered.
bool TCliApp::AnswerAtOnce(const TCliOptions &options, FILE *out)
{
    if (options.command == TCliOptions::Help || options.help) {
        // The help command prints the general usage, while a help option on another command, say
        // Download, prints the usage of that command.
        WriteLine(out, CliUsage(options.command == TCliOptions::Help ? TCliOptions::None : options.command));
        return true;
    }
    if (options.command == TCliOptions::Version) {
        WriteLine(out, QStringLiteral("Morvane Video Downloader 1.1.3.") + QStringLiteral(MVD_BUILD_NUMBER));
        return true;
    }
    return false;
}

int TCliApp::Run(const TCliOptions &options)
{
    if (AnswerAtOnce(options, FOut))
        return ExitOk;
    QString errorMsg;
    if (!InitCore(options, errorMsg)) {
        PrintErr(tr("error: ") + errorMsg);
        return ExitFailed;
    }
    // Runs that reach the site need yt-dlp's version (which options it takes).
    if (options.command == TCliOptions::Info || options.command == TCliOptions::Download
        || options.command == TCliOptions::Batch || options.command == TCliOptions::Export
        || options.command == TCliOptions::Sync
        || (options.command == TCliOptions::Subscribe && options.fromNow))
        FCore->StartEngineProbe();
    const int code = [&]() -> int {
        switch (options.command) {
        case TCliOptions::Doctor: return RunDoctor();
        case TCliOptions::Info: return RunInfo(options);
        case TCliOptions::Formats: return RunFormats();
        case TCliOptions::Download: return RunDownload(options);
        case TCliOptions::Batch: return RunBatch(options);
        case TCliOptions::Export: return RunExport(options);
        case TCliOptions::List: return RunList(options);
        case TCliOptions::UpdateEngines: return RunUpdateEngines();
        case TCliOptions::History: return RunHistory(options);
        case TCliOptions::Subscribe: return RunSubscribe(options);
        case TCliOptions::Subscriptions: return RunSubscriptions();
        case TCliOptions::Unsubscribe: return RunUnsubscribe(options);
        case TCliOptions::Sync: return RunSync(options);
        default: break;
        }
        PrintErr(CliUsage());
        return ExitUsage;
    }();
    WaitForHistory();
    return code;
}

void TCliApp::WaitForHistory()
{
    // A record the history could not take (another program holds the file) is written
    // before the program ends; Ctrl+C leaves it beside the file for the next program.
    if (!FCore || !FCore->History || FInterrupted || FCore->History->PendingCount() == 0)
        return;
    PrintErr(tr("The download history is held by another program; waiting to write %1 record(s) "
                            "(Ctrl+C leaves them for the next start)")
                 .arg(FCore->History->PendingCount()));
    FCore->AbortCurrentProgress = false;
    THistoryStore *history = FCore->History.get();
    AwaitTask(WhileRunning([history] { return !history->FlushPending(); }, 500, &FCore->AbortCurrentProgress));
}

// Does not end the program itself. It raises flags that the waiting loops and commands look at, so
// children are stopped, rows are cleared and the private folder is removed on the normal way out.
void TCliApp::Interrupt(int signal)
{
    // Only the first signal counts; later ones neither change FSignal nor stop the downloads a
    // second time.
    if (FInterrupted)
        return;
    // FInterrupted is never taken back in this code, whereas AbortCurrentProgress is set to false
    // again before new work. Code that must know of an earlier interrupt therefore has to test
    // FInterrupted.
    FInterrupted = true;
    FSignal = signal;
    if (FCore) {
        // Ends a listing or learning step that is under way. FCore is null when the signal comes
        // before InitCore.
        FCore->AbortCurrentProgress = true;
        // Only a running batch has downloads to stop (and a summary to give).
        if (FOps && FCore->IsBatchDownloadMode)
            FOps->Downloads->StopAll();
    }
}

// ---------------------------------------------------------------- IAppView

void TCliApp::ShowProgressWindow(bool show, const QString &text, bool, bool)
{
    // The text is shown on a terminal only, so redirected output is not filled with passing
    // states.
    FProgressVisible = show;
    if (show && !text.isEmpty() && FTerminal)
        PrintErr(text);
}

// Left empty because each row reports its own progress through its TRowView.
void TCliApp::SetProgressBar(int, int) {}

void TCliApp::SetProgressText(const QString &text)
{
    if (FTerminal && !text.isEmpty())
        PrintErr(text);
}

void TCliApp::ShowError(const QString &text)
{
    PrintErr(tr("error: ") + text);
}

void TCliApp::ShowInfo(const QString &caption, const QString &text)
{
    if (FQuietSuccess && caption == QLatin1String("Success"))
        return;
    PrintErr(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
}

void TCliApp::VideoItemAdded(TVideoItem *item, int position)
{
    auto view = std::make_unique<TRowView>(*FProgress, *item);
    view->FKey = position;
    FProgress->SetTitle(view->FKey, item->Video() ? item->Video()->Title : QString());
    item->SetView(view.get());
    FRowViews.push_back(std::move(view));
}

void TCliApp::VideoItemRemoving(TVideoItem *item)
{
    // Detached first, so the row cannot report to a view that the loop below destroys.
    item->SetView(nullptr);
    for (auto it = FRowViews.begin(); it != FRowViews.end(); ++it) {
        // Erasing invalidates the iterator, so the loop must end right there. A row without a view
        // simply finds no match.
        if (&(*it)->Item() == item) {
            FRowViews.erase(it);
            break;
        }
    }
}

// ---------------------------------------------------------------- commands

void TCliApp::PrintAddFailure(const QString &errorMsg, const QString &link)
{
    // The same plain words as the window; the engine's own line follows for details.
    const QString plain = FailureReason::PlainWords(errorMsg);
    PrintErr(tr("error: ") + plain + QLatin1Char(' ') + link);
    if (plain != errorMsg.trimmed())
        PrintErr(QStringLiteral("  ") + errorMsg.trimmed());
    FFailedNames.append(link);
}

int TCliApp::AddLinks(const QStringList &links)
{
    int failures = 0;
    QStringList valid;
    for (const QString &link : links) {
        const QString trimmed = link.trimmed();
        if (!IsValidLink(trimmed)) {
            PrintErr(tr("error: ") + TVideoAdder::NotALinkMessage(link));
            ++failures;
            continue;
        }
        // A link downloaded before is not even learned again, unless asked to.
        if (!FAgain && FCore->History) {
            if (const auto entry = FCore->History->Find(QString(), QString(), trimmed)) {
                PrintErr(DownloadHistory::BeforeText(entry->Time) + tr(", skipped: ") + trimmed
                         + tr(" (--again downloads it again)"));
                ++FSkippedBeforeAdd;
                continue;
            }
        }
        valid.append(trimmed);
    }
    if (FInterrupted || valid.isEmpty())
        return failures;
    FCore->AbortCurrentProgress = false;
    if (valid.size() == 1) {
        // A single add keeps its second attempt.
        const QString errorMsg = AwaitTask(FOps->Adder->ExtractVideoInfo(valid.first()));
        if (!errorMsg.isEmpty()) {
            PrintAddFailure(errorMsg, valid.first());
            ++failures;
        }
        return failures;
    }
    // Many links: few engine runs, side by side.
    AwaitTask(FOps->Adder->ExtractVideoInfos(valid, [&](int index, const QString &errorMsg) {
        PrintAddFailure(errorMsg, valid.at(index));
        ++failures;
    }));
    return failures;
}

int TCliApp::AddLinksToLearn(const QStringList &links, const QString &subtitle)
{
    int failures = 0;
    QSet<QString> seen;
    const TInterfaceFormatList catalogue =
        FCore->FormatDataAccess ? FCore->FormatDataAccess->InterfaceFormats() : TInterfaceFormatList();
    for (const QString &link : links) {
        const QString trimmed = link.trimmed();
        if (!IsValidLink(trimmed)) {
            PrintErr(tr("error: ") + TVideoAdder::NotALinkMessage(link));
            ++failures;
            continue;
        }
        // The same link once, as when links are added by asking the engine.
        if (seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        // Without a subtitle asked for, the preferred language comes along where the
        // video has it, as when the video is learned first.
        const QString code = subtitle.isEmpty() ? FCore->SettingsManager->Settings().PreferedSubLang : subtitle;
        TVideoItem *row =
            FOps->Adder->CreateVideoRow(TDownloadsController::VideoToLearnOnDownload(trimmed, catalogue, code));
        if (row)
            row->SetLearnsOnDownload(true, subtitle.isEmpty());
    }
    return failures;
}

// Chooses between AddLinksToLearn and AddLinks for RunDownload and RunBatch. It is true only when
// the options can be settled without knowing the video's streams. With a catalogue format, the
// subtitle option "en" still allows it, while "en,de" or an audio language does not. A format is
// recognised by the same rule as in ApplyChoices: its number, or its text in any case.
bool TCliApp::CanLearnOnDownload(const TCliOptions &options) const
{
    // The chosen format decides the streams without asking the site first; youtube-dl
    // cannot tell the title of the video it fetched, so it learns first as before.
    // An audio language is chosen among the streams the video has, so it is learned first;
    // so are several subtitle languages.
    if (options.format.isEmpty() || !options.audioLanguage.isEmpty() || options.subtitle.contains(QLatin1Char(','))
        || !FCore->SettingsManager
        || FCore->SettingsManager->Settings().UseYoutubeDl
        || !FCore->FormatDataAccess)
        return false;
    // Only a format of the catalogue describes itself; the other sites' labels ("180p MP4")
    // come from the streams the video has.
    for (const TInterfaceFormatPtr &f : FCore->FormatDataAccess->InterfaceFormats())
        if (QString::number(f->Index()) == options.format || f->Text().compare(options.format, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int TCliApp::AddPlaylists(const QStringList &links)
{
    int failures = 0;
    for (const QString &link : links) {
        if (FInterrupted)
            break;
        const QString trimmed = link.trimmed();
        if (!IsValidLink(trimmed)) {
            PrintErr(tr("error: not a link: ") + link);
            ++failures;
            continue;
        }
        // The same expansion as the window's "Paste Playlist"; each problem is logged
        // (and so printed) by the adder.
        failures += AwaitTask(FOps->Adder->AddPlaylistOrUser(trimmed));
    }
    return failures;
}

bool TCliApp::RequireEngine()
{
    // Start-up has already printed which engine is missing.
    return FCore->IsEngineInstalled();
}

int TCliApp::ApplyChoices(const TCliOptions &options)
{
    TRowChoices choices;
    choices.Format = options.format;
    choices.Subtitle = options.subtitle;
    choices.Convert = options.convert;
    choices.Range = options.range;
    choices.AudioLanguage = options.audioLanguage;
    int removed = 0;
    for (int i = FCore->Rows.Count() - 1; i >= 0; --i) {
        const TVideoInfoPtr video = FCore->Rows.At(i)->Video();
        const QString problem = ApplyRowChoices(*FCore, *FOps, i, choices);
        if (!problem.isEmpty()) {
            PrintErr(tr("error: %1: %2").arg(video ? video->Title : QString(), problem));
            FFailedNames.append(video ? video->Title : QString());
            FOps->Downloads->DeleteVideoUIItem(i);
            ++removed;
        }
    }
    return removed;
}

void TCliApp::DownloadRows(int &success, int &failed, int &skipped)
{
    // The machine stays awake until the last download has ended.
    TKeepAwake awake;
    awake.SetActiveCount(1);
    AwaitTask(FOps->Downloads->DownloadAll());
    // The batch ends by itself (or through Ctrl+C); children report through the event loop.
    AwaitTask(WhileRunning([this] { return FCore->IsBatchDownloadMode; }, 20));
    // A stop leaves children that end a moment later; wait for them so nothing is left.
    AwaitTask(WhileRunning(
        [this] {
            for (const TVideoItemPtr &item : FCore->Rows)
                if (item->State() == tdsDownloading)
                    return true;
            return false;
        },
        20));
    FProgress->Flush();
    const TBatchModeLaunchManager &launcher = FOps->Downloads->BatchModeLaunchManager();
    success += launcher.SuccessCount();
    failed += launcher.ErrorCount();
    skipped += launcher.SkippedCount();
}

int TCliApp::DownloadAllRows(int addFailures)
{
    if (FInterrupted)
        return InterruptedExit();
    AwaitTask(FCore->EngineProbeDone());
    int success = 0;
    int failed = addFailures;
    int skipped = FSkippedBeforeAdd;
    if (FCore->Rows.IsEmpty()) {
        // Every link was downloaded before: nothing failed.
        if (skipped > 0 && failed == 0) {
            PrintOut(tr("Successful downloads 0."));
            PrintOut(tr("Failed downloads 0."));
            PrintOut(tr("Skipped downloads %1.").arg(skipped));
            return ExitOk;
        }
        PrintErr(tr("error: nothing to download"));
        return ExitFailed;
    }
    DownloadRows(success, failed, skipped);
    return Summary(success, failed, skipped);
}

// ---------------------------------------------------------------- history and subscriptions

bool TCliApp::RequireHistory()
{
    if (FCore->History)
        return true;
    PrintErr(tr("error: the download history cannot be opened"));
    return false;
}

int TCliApp::Summary(int success, int failed, int skipped)
{
    PrintOut(tr("Successful downloads %1.").arg(success));
    PrintOut(tr("Failed downloads %1.").arg(failed));
    PrintOut(tr("Skipped downloads %1.").arg(skipped));
    if (FInterrupted)
        return InterruptedExit();
    return failed > 0 ? ExitFailed : ExitOk;
}
