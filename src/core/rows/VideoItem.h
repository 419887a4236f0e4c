#pragma once
#include "core/catalogue/EncodingTemplate.h"
#include "core/log/LogItem.h"
#include "core/download/DownloadStates.h"
#include "core/video/VideoInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>

#include <functional>

#include <memory>
#include <optional>

class TCommandLine;
class TDownloadProcess;
class TProgressData;
class TVideoItem;

// How a row's download ended, told once to whoever started it.
struct TRowDownloadResult
{
    enum TKind { rkSuccess, rkFailed, rkStopped, rkSkipped, rkPaused };
    TKind Kind = rkFailed;
    // The row's own words on it ("Done", "Download failed", "Stopped by user").
    QString Message;
};

// What a row needs of the program to download: set by the downloads controller before
// the row's first download. The row never reaches further into the program.
struct TRowDownloadHost
{
    // Where the engines' output logs go ("" for none).
    QString BackendOutputFolder;
    std::function<void(const QString &Msg, TLogType LogType)> AddToLog;
    // Binds a new download process to the program (tool paths, durations, the batch).
    std::function<void(TDownloadProcess &Process)> ConnectProcess;
    // The download ended (after the row showed it).
    std::function<void(TVideoItem &Item, const TRowDownloadResult &Result)> DownloadEnded;
};

// The screen side of one row: the window's row widget implements it; the headless
// program prints. Every call happens on the thread that owns the core.
class IVideoRowView
{
public:
    virtual ~IVideoRowView() = default;
    virtual void UpdateProgress(int progress, int total) = 0;
    virtual void UpdateState(const QString &msg) = 0;
    // A short state text with the whole story behind it (full engine line, failure
    // reason); views without room for the detail show the short text.
    virtual void UpdateStateDetail(const QString &msg, const QString &detail)
    {
        Q_UNUSED(detail);
        UpdateState(msg);
    }
    virtual void UpdateStateImg(TStateImg state) = 0;
    virtual void NormalState() = 0;
    virtual void DownloadingState() = 0;
    virtual void QueuedState() = 0;
    // Paused: the row offers Resume (a view without its own look shows the normal one).
    virtual void PausedState() { NormalState(); }
    // The choices changed in the core (captions of the three choice buttons).
    virtual void ShowChoices() = 0;
    // The video's title became known (a download that learned the video as it ran).
    virtual void TitleChanged() {}
};

// One row of the video list without its widgets: the video, the row's choices and the
// row's download process, whose events the row turns into calls on its view.
class TVideoItem : public QObject
{
    Q_OBJECT
public:
    explicit TVideoItem(TVideoInfoPtr video, QObject *parent = nullptr);
    ~TVideoItem() override;

    const TVideoInfoPtr &Video() const { return FVideo; }

    IVideoRowView *View() const { return FView; }
    void SetView(IVideoRowView *view) { FView = view; }

    // The row's own lists; the interface-format objects belong to the video.
    TInterfaceFormatList InterfaceFormats;
    int SelectedFormatIndex = 0;
    TSubtitleList Subtitles;
    int SelectedSubtitleIndex = 0;
    TEncodingTemplateList EncodingTemplates;
    int SelectedEncodingIndex = 0;
    // A picture handed over with the video (project import); the row shows it instead of
    // the video's ImagePath. Empty for videos added from a link.
    QByteArray ImageData;
    // The conversion a saved list chose for this row (catalogue Id); the first fill of
    // the row's templates selects it when offered.
    std::optional<int> PendingEncodingId;
    // When the video was downloaded before (from the history); invalid when it was not.
    // "Download All" passes such a row over unless DownloadAgain is set.
    QDateTime DownloadedBefore;
    bool DownloadAgain = false;
    // A folder of the row's own (a subscription's) over the settings' output folder; with
    // PlaylistFolder its files go to the playlist's numbered sub-folder of it.
    struct TOwnFolder
    {
        QString Path;
        bool PlaylistFolder = false;
    };
    std::optional<TOwnFolder> OwnFolder;

    // The engine's document saved when the video was added (a file in the temporary
    // folder that goes with the row); empty when the video came another way.
    const QString &InfoJsonPath() const { return FInfoJsonPath; }
    void SetInfoJsonPath(const QString &path) { FInfoJsonPath = path; }
    // The video was not asked about before its download: the download's engine run
    // learns it from the link (title, length) while it fetches the chosen format.
    bool LearnsOnDownload() const { return FLearnsOnDownload; }
    // SubtitleOptional: the chosen subtitle is only the preferred language, taken when
    // the video has it and left out without a word when it has not.
    void SetLearnsOnDownload(bool v, bool subtitleOptional = false)
    {
        FLearnsOnDownload = v;
        FSubtitleOptional = subtitleOptional;
    }
    bool SubtitleOptional() const { return FSubtitleOptional; }

    TEncodingTemplate SelectedEncodingTemplate() const
    {
        if (SelectedEncodingIndex >= 0 && SelectedEncodingIndex < EncodingTemplates.size())
            return EncodingTemplates.at(SelectedEncodingIndex);
        return DoNotConvertTemplate();
    }

    // --- downloading

    // A row gets its download process only when it is first prepared for a download: a
    // long list of rows that never run costs no process objects.
    void SetHost(TRowDownloadHost host) { FHost = std::move(host); }
    const TRowDownloadHost &Host() const { return FHost; }
    // Creates the row's download process (once; later calls keep the existing one).
    void CreateDownloader();
    TDownloadProcess *DownloadProcess() const { return FDownloadProcess.get(); }
    // The chain of the row's download process; null before CreateDownloader.
    TCommandLine *CommandLine() const;
    // Hands a freshly generated chain to the download process (created when missing).
    void SetCommandLine(std::unique_ptr<TCommandLine> commandLine);
    // Shows the downloading look and starts the download process with the overwrite
    // policy its chain was planned with. Needs a download process (SetCommandLine). Its
    // end reaches the host's DownloadEnded once.
    void Download();
    // Stops the running child, if any, and shows the normal look. What the engine
    // fetched stays in the row's folder of partial files: the next download continues it.
    void Stop();
    // Stops the running download to go on later (a row waiting in a batch just stays
    // out of it): the row shows "Paused"; Download resumes it.
    void Pause();
    // Stops the download, if it runs, and throws its partial files away.
    void StopAndDiscard();
    // tdsPaused for a paused row (also one brought back paused with its partial files).
    TDownloadState State() const;
    // Shows the row as paused without running anything (a restored list).
    void MarkPaused();
    // The row waits to go on by itself (its site's pause, a retry after a while): it is
    // neither paused nor failed and shows Text.
    void SetWaiting(const QString &Text);
    bool IsPaused() const { return FPaused; }
    // The last download ended in a failure (a finished file that waits for room too).
    bool IsFailed() const { return FFailed; }
    // The row's folder of partial files (known once its download was prepared, or given
    // back by a restored list); empty when it has none.
    QString PartFolder() const;
    void SetPartFolder(const QString &folder) { FPartFolder = folder; }
    // The finished file waits for room in the output folder: the next Download moves it.
    bool HasKeptResult() const;
    // The row tries its last download again by itself after a passing failure (a dropped
    // connection, a time-out, a server error): the attempts made for its current failure.
    int RetryAttempts() const { return FRetryAttempts; }
    void SetRetryAttempts(int attempts) { FRetryAttempts = attempts; }
    // True after a successful download, until one of the row's choices changes.
    bool IsDone() const { return FDone; }
    // Shows the row as downloaded (a restored list) without running anything.
    void MarkDone();
    // The words of the row's last failed download (short text and the story behind it);
    // empty unless its last download failed.
    const QString &FailureText() const { return FFailureText; }
    const QString &FailureDetail() const { return FFailureDetail; }
    // A kept list brings back a row as it was: failed with its words (MarkPaused above
    // brings one back paused). Nothing runs.
    void MarkFailed(const QString &text, const QString &detail);
    // The format, subtitle or conversion changed: a downloaded row becomes idle again,
    // so the next "Download All" takes it.
    void ChoiceChanged();
    // Bytes per second of the running engine step; 0 without a process.
    qint64 DownloadSpeed() const;
    // Says that the core changed the row's lists (formats, subtitles, conversions).
    void NotifyChanged() { Q_EMIT Changed(); }

Q_SIGNALS:
    // The row's choices, details or download state changed (its list says which row).
    void Changed();

private:
    void OnDownloadProgress(const TProgressData &progressData, const QString &stateMsg);
    void OnDownloadDone(bool success, const QString &errorMsg);
    void OnDownloadState(const QString &stateMsg);
    void OnDownloadUpdateUIState(TVideoUIState uiState);
    void OnDownloadSkipped();
    void OnVideoLearned(const QString &title, qint64 duration, const QHash<QString, QString> &fields);
    void Ended(TRowDownloadResult::TKind kind, const QString &message);

    TVideoInfoPtr FVideo;
    IVideoRowView *FView = nullptr;
    TRowDownloadHost FHost;
    std::unique_ptr<TDownloadProcess> FDownloadProcess;
    QString FInfoJsonPath;
    bool FLearnsOnDownload = false;
    bool FSubtitleOptional = false;
    // Scale of the row's bar as last shown.
    int FProgressTotal = 1000;
    bool FDone = false;
    QString FFailureText;
    QString FFailureDetail;
    // Stop was asked for the running chain; its end is a stop, not a failure.
    bool FStopRequested = false;
    bool FPauseRequested = false;
    bool FPaused = false;
    bool FFailed = false;
    QString FPartFolder;
    int FRetryAttempts = 0;
};

using TVideoItemPtr = std::shared_ptr<TVideoItem>;
