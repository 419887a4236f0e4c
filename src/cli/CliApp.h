#pragma once
#include "cli/CliOptions.h"
#include "cli/CliProgress.h"

#include "core/app/AppView.h"
#include "core/rows/VideoItem.h"

#include <QObject>

#include <csignal>

#include <memory>

class TAppCore;
namespace ProcessLocks {
class TFileLock;
}
class TAppOperations;

// The headless program: the same core as the window, with the screen replaced by plain
// output. Works in a sub-folder of its own below the temporary folder, so the window's
// start-up clean-up and another headless run never meet its files.
class TCliApp : public QObject, public IAppView
{
    Q_OBJECT
public:
    // Exit statuses.
    static constexpr int ExitOk = 0;
    static constexpr int ExitFailed = 1;
    static constexpr int ExitUsage = 2;
    // After a signal the status is 128 + its number: Ctrl+C 130, SIGTERM 143, SIGHUP 129.
    static constexpr int ExitInterrupted = 130;

    TCliApp(FILE *out, FILE *err, bool terminal, QObject *parent = nullptr);
    ~TCliApp() override;

    int Run(const TCliOptions &options);
    // Help and the version need nothing of the core or of the Qt application: true when
    // the options asked for one of them and it was written to out.
    static bool AnswerAtOnce(const TCliOptions &options, FILE *out);
    // A signal (Ctrl+C, SIGTERM, SIGHUP): stops every download cleanly; Run then returns
    // 128 + the number of the first signal that came.
    void Interrupt(int signal = SIGINT);

    // IAppView
    void ShowProgressWindow(bool show, const QString &text, bool abortEnabled, bool marquee) override;
    void SetProgressBar(int position, int max) override;
    void SetProgressText(const QString &text) override;
    void SetProgressBarStyle(bool) override {}
    bool IsProgressWindowVisible() const override { return FProgressVisible; }
    void ShowError(const QString &text) override;
    // Yes to every question, except after Ctrl+C: then nothing more is started.
    bool Confirm(const QString &, const QString &) override { return !FInterrupted; }
    void ShowInfo(const QString &caption, const QString &text) override;
    void ShowLogWindow() override {}
    void ShowNote(const QString &text) override { PrintErr(text); }
    void ScrollToItem(int) override {}
    void LockUIForBatch() override {}
    void UnlockUIAfterBatch() override {}

private:
    class TRowView;

    // The core's list gained the row at Position / is about to lose it.
    void VideoItemAdded(TVideoItem *item, int position);
    void VideoItemRemoving(TVideoItem *item);

    bool InitCore(const TCliOptions &options, QString &errorMsg);
    // Where no keyring knows the account's password: asks on the terminal, for this run.
    void AskPasswordIfNeeded(const TCliOptions &options);
    int RunInfo(const TCliOptions &options);
    int RunFormats();
    int RunDownload(const TCliOptions &options);
    int RunBatch(const TCliOptions &options);
    int RunExport(const TCliOptions &options);
    int RunList(const TCliOptions &options);
    int RunUpdateEngines();
    int RunDoctor();
    int RunHistory(const TCliOptions &options);
    int RunSubscribe(const TCliOptions &options);
    int RunSubscriptions();
    int RunUnsubscribe(const TCliOptions &options);
    int RunSync(const TCliOptions &options);
    // False (after saying so) when the history file could not be opened.
    bool RequireHistory();
    // Downloads every row and waits; adds the batch's counts to the totals.
    void DownloadRows(int &success, int &failed, int &skipped);
    // Prints the counts of the downloads and gives the exit status they make.
    int Summary(int success, int failed, int skipped);

    // A link that could not be added, in plain words (the engine's line below).
    void PrintAddFailure(const QString &errorMsg, const QString &link);
    // Expands each playlist, channel or feed link and adds its entries; returns the
    // number of problems.
    int AddPlaylists(const QStringList &links);
    // False (after saying which engine is missing) when no engine can run.
    bool RequireEngine();
    // Adds every link; returns the number that could not be added.
    int AddLinks(const QStringList &links);
    // Rows from FirstRow on whose link names a list (a feed, a playlist page) rather than
    // a video: learned as one video, such a link gives only the list's first entry. Their
    // rows are removed; returns their links.
    QStringList TakeListLinks(int FirstRow);
    // Adds every link as a row whose download learns the video (one engine run each);
    // returns the number of lines that are no link.
    int AddLinksToLearn(const QStringList &links, const QString &subtitle);
    // Whether the rows of this command can be learned by their downloads.
    bool CanLearnOnDownload(const TCliOptions &options) const;
    // Applies --format/--subtitle/--convert to every row; rows that lack a choice are
    // reported and removed. Returns the number removed.
    int ApplyChoices(const TCliOptions &options);
    // Downloads every row through the batch launcher and waits; returns the exit status.
    int DownloadAllRows(int addFailures);

    void PrintOut(const QString &line);
    void PrintErr(const QString &line);

    FILE *FOut;
    FILE *FErr;
    bool FTerminal;
    // Exit status of an interrupted run.
    int InterruptedExit() const { return 128 + FSignal; }
    // Waits for history records another program kept from being written.
    void WaitForHistory();

    bool FInterrupted = false;
    int FSignal = SIGINT;
    bool FProgressVisible = false;
    QString FPrivateTemp;
    std::unique_ptr<TAppCore> FCore;
    std::unique_ptr<TAppOperations> FOps;
    std::unique_ptr<TCliProgress> FProgress;
    std::vector<std::unique_ptr<TRowView>> FRowViews;
    std::unique_ptr<ProcessLocks::TFileLock> FRunLock;
    // Links passed over before learning them because the history has them.
    int FSkippedBeforeAdd = 0;
    bool FAgain = false;
    // What could not be added, as the errors named it, for the last line of an export.
    QStringList FFailedNames;
    // The export's own last line says whether it holds everything; the project writer's
    // "Success" is not printed.
    bool FQuietSuccess = false;
};
