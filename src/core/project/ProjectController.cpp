#include "core/project/ProjectController.h"
#include "core/util/TextLines.h"

#include "core/app/AppCore.h"
#include "core/app/AppView.h"
#include "core/app/RowTemplates.h"
#include "core/rows/RowList.h"
#include "core/rows/VideoItem.h"
#include "core/project/EximWorker.h"
#include "core/project/ListStore.h"
#include "core/settings/SettingsManager.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/EventTurns.h"
#include "platform/MemoryRelease.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// How often a long import lets the window handle its events.
constexpr int ImportEventsIntervalMs = 40;
} // namespace

TProjectController::TProjectController(TAppCore &core) : FCore(core)
{
    RowPicture = [this](int index) { return DefaultRowPicture(index); };
    PictureReader = [](const TVideoItem &item) -> std::function<QByteArray()> {
        const QByteArray bytes = item.ImageData;
        const QString path = item.Video() ? item.Video()->ImagePath : QString();
        return [bytes, path]() -> QByteArray {
            if (!bytes.isEmpty() || path.isEmpty())
                return bytes;
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.read(8 * 1024 * 1024) : QByteArray();
        };
    };
    StopRow = [](TVideoItem &item) { item.Stop(); };
}

QByteArray TProjectController::DefaultRowPicture(int index) const
{
    if (index < 0 || index >= FCore.Rows.Count() || !FCore.Rows.At(index)->Video())
        return {};
    // A row that came from a project shows the picture it brought along.
    if (index < FCore.Rows.Count() && FCore.Rows.At(index) && !FCore.Rows.At(index)->ImageData.isEmpty())
        return FCore.Rows.At(index)->ImageData;
    const QString path = FCore.Rows.At(index)->Video()->ImagePath;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// ---------------------------------------------------------------- link lists

QStringList TProjectController::ReadLinkList(const QString &filePath, QString &errorMsg)
{
    errorMsg.clear();
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly)) {
        errorMsg = f.errorString();
        return {};
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        errorMsg = f.errorString();
        return {};
    }
    // Only the three marks a text editor writes decide; anything else is 8-bit text of
    // this system (UTF-8 here). The decoder drops the mark itself.
    std::optional<QStringConverter::Encoding> encoding;
    if (data.startsWith("\xEF\xBB\xBF"))
        encoding = QStringConverter::Utf8;
    else if (data.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (data.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    QStringDecoder decoder = encoding ? QStringDecoder(*encoding) : QStringDecoder(QStringDecoder::System);
    return SplitTextLines(decoder.decode(data));
}

bool TProjectController::WriteLinkList(const QString &filePath, const TVideoInfoList &videos, QString &errorMsg)
{
    errorMsg.clear();
    QByteArray data;
    for (const TVideoInfoPtr &v : videos)
        data += (v ? v->Url : QString()).toUtf8() + '\n';
    QSaveFile f(filePath);
    if (!f.open(QIODevice::WriteOnly)) {
        errorMsg = f.errorString();
        return false;
    }
    if (f.write(data) != data.size() || !f.commit()) {
        errorMsg = f.errorString();
        return false;
    }
    return true;
}

TTask<void> TProjectController::ImportFromText(QString filePath)
{
    QString errorMsg;
    const QStringList lines = ReadLinkList(filePath, errorMsg);
    if (!errorMsg.isEmpty()) {
        FCore.View()->ShowError(errorMsg);
        co_return;
    }
    if (AddVideosInBatch)
        co_await AddVideosInBatch(lines);
}

void TProjectController::ExportToText(const QString &filePath)
{
    if (FCore.Rows.IsEmpty())
        return;
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QCoreApplication::translate("TProjectController", "Exporting links..."), false, false);
    QString errorMsg;
    WriteLinkList(filePath, FCore.Rows.Videos(), errorMsg);
    view->ShowProgressWindow(false);
    if (!errorMsg.isEmpty())
        view->ShowError(errorMsg);
}

// ---------------------------------------------------------------- project files

QString TProjectController::SaveSession(const QString &filePath)
{
    if (FCore.Rows.IsEmpty()) {
        // An empty list leaves nothing to restore.
        QFile::remove(filePath);
        return QString();
    }
    const QString errorMsg = WriteRows(filePath, true);
    if (!errorMsg.isEmpty())
        FCore.AddToLog(QCoreApplication::translate("TProjectController", "Unable to save the list for the next start: ") + errorMsg, ltError);
    return errorMsg;
}

int TProjectController::RemoveLeftoverSaves(const QString &filePath)
{
    if (filePath.isEmpty())
        return 0;
    const QFileInfo target(filePath);
    QDir dir = target.dir();
    int removed = 0;
    const QFileInfoList found = dir.entryInfoList({target.fileName() + QStringLiteral(".*")},
                                                  QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : found) {
        // Only files of this folder itself: a link may point anywhere.
        if (file.isSymLink() || !file.isFile())
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    if (removed > 0)
        Log(QStringLiteral("Removed %1 unfinished save(s) of %2").arg(removed).arg(filePath), QStringLiteral("Info"));
    return removed;
}

TTask<int> TProjectController::RestoreSession(QString filePath)
{
    if (!QFileInfo(filePath).isFile())
        co_return 0;
    const TAppCore::TBusy busy(FCore);
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QCoreApplication::translate("TProjectController", "Restoring the list"), false, false);
    const TAddedRows rows = co_await AddRowsFromFile(filePath, false);
    view->ShowProgressWindow(false);
    // A damaged session is no reason to stop the start; the log says what was lost.
    if (!rows.ErrorMsg.isEmpty())
        FCore.AddToLog(QCoreApplication::translate("TProjectController", "The list of the last run could not be restored completely: ") + rows.ErrorMsg,
                       ltWarning);
    co_return rows.Added;
}

TTask<int> TProjectController::RestoreKeptList(TListStore *store)
{
    const TAppCore::TBusy busy(FCore);
    IAppView *view = FCore.View();
    const bool kept = QFileInfo(store->FilePath()).isFile();
    if (kept)
        view->ShowProgressWindow(true, QCoreApplication::translate("TProjectController", "Restoring the list"), false, false);
    const int added = co_await store->Restore([this](const TEximData &record) {
        if (AddImportedVideo)
            AddImportedVideo(record);
    });
    if (kept)
        view->ShowProgressWindow(false);
    if (!store->LastError().isEmpty())
        FCore.AddToLog(QCoreApplication::translate("TProjectController", "The list of the last run could not be restored completely: ") + store->LastError(),
                       ltWarning);
    co_return added;
}

TTask<QString> TProjectController::ExportProject(QString filePath)
{
    if (FCore.Rows.IsEmpty())
        co_return QString();
    const TAppCore::TBusy busy(FCore);
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QCoreApplication::translate("TProjectController", "Exporting"), false, false);

    const QString errorMsg = co_await WriteRowsInBackground(filePath, false);

    // Leaves the progress window up for a moment so a quick export is still seen; nothing
    // waits where no window shows.
    if (view->ShowsProgressOnScreen())
        co_await TPause(250);
    view->ShowProgressWindow(false);

    if (errorMsg.isEmpty())
        view->ShowInfo(QCoreApplication::translate("TProjectController", "Success"), QCoreApplication::translate("TProjectController", "Exported your video info to file. You can import it later."));
    else
        view->ShowError(errorMsg);
    co_return errorMsg;
}

TTask<QString> TProjectController::ImportProject(QString filePath)
{
    const TAppCore::TBusy busy(FCore);
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QCoreApplication::translate("TProjectController", "Importing"), false, false);
    const TAddedRows rows = co_await AddRowsFromFile(filePath, true);
    Log(QStringLiteral("ImportProject: %1 video(s) from %2").arg(rows.Added).arg(filePath), QStringLiteral("Info"));
    view->ShowProgressWindow(false);
    if (!rows.ErrorMsg.isEmpty())
        view->ShowError(rows.ErrorMsg);
    co_return rows.ErrorMsg;
}

namespace {

// What the reader of a project file and the rows' side share.
struct TImportShared
{
    std::mutex Lock;
    TEximDataList Ready;
    qsizetype Total = 0;
    bool Done = false;
    bool Fits = true;
    QString ReadError;
    // Set when the import is dropped: the reader stops at its next video.
    std::atomic<bool> Dropped{false};
    static constexpr qsizetype Ahead = 4000;
};

// Thrown through the reader (no std::exception, so nothing on the way logs it) to end it early.
struct TImportDropped
{
};

// The reader's thread, joined however the import ends; a dropped import stops it first.
class TImportReader
{
public:
    TImportReader(std::shared_ptr<TImportShared> shared, const QString &filePath)
        : FShared(shared), FThread([shared, filePath] {
              bool fits = true;
              QString error;
              try {
                  fits = TEximWorker::ReadRecords(
                      filePath,
                      [&shared](TEximData &record, qsizetype folders) {
                          // The reader keeps at most a few thousand videos ahead of the rows
                          // (their pictures are most of a list's bytes).
                          for (;;) {
                              if (shared->Dropped)
                                  throw TImportDropped();
                              {
                                  const std::lock_guard<std::mutex> lock(shared->Lock);
                                  if (shared->Ready.size() < TImportShared::Ahead)
                                      break;
                              }
                              std::this_thread::sleep_for(std::chrono::milliseconds(2));
                          }
                          const std::lock_guard<std::mutex> lock(shared->Lock);
                          shared->Total = folders;
                          shared->Ready.append(std::move(record));
                      },
                      error);
              } catch (const TImportDropped &) {
              }
              const std::lock_guard<std::mutex> lock(shared->Lock);
              shared->ReadError = error;
              shared->Fits = fits;
              shared->Done = true;
          })
    {
    }
    ~TImportReader()
    {
        FShared->Dropped = true;
        Join();
    }
    TImportReader(const TImportReader &) = delete;
    TImportReader &operator=(const TImportReader &) = delete;

    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::shared_ptr<TImportShared> FShared;
    std::thread FThread;
};

} // namespace

TTask<TProjectController::TAddedRows> TProjectController::AddRowsFromFile(QString filePath, bool showCount)
{
    // A worker thread reads the file and hands over every video as soon as it is read;
    // this thread turns them into rows meanwhile, so a long list shows while it is read
    // and neither side waits for the other to finish.
    const auto sharedPtr = std::make_shared<TImportShared>();
    TImportShared &shared = *sharedPtr;
    TImportReader reader(sharedPtr, filePath);

    IAppView *view = FCore.View();
    const qsizetype first = FCore.Rows.Count();
    int added = 0;
    int refused = 0;
    bool barShown = false;
    TEventTurns turns(ImportEventsIntervalMs);
    std::optional<TSettingsManager::TLoadOnce> settingsOnce;
    settingsOnce.emplace(FCore.SettingsManager.get());
    for (;;) {
        TEximDataList batch;
        qsizetype folders = 0;
        bool done = false;
        {
            const std::lock_guard<std::mutex> lock(shared.Lock);
            batch.swap(shared.Ready);
            folders = shared.Total;
            done = shared.Done;
        }
        // Until the file is read the count to show is its number of folders; then the
        // videos that were good.
        const int total = int(done ? added + batch.size() : folders);
        if (!barShown && (done || !batch.isEmpty())) {
            view->SetProgressBar(0, total);
            barShown = true;
        }
        for (const TEximData &record : std::as_const(batch)) {
            // The progress window hears of the first and the last row, and of rows between
            // only as often as the window handles its events: telling it every row cost
            // more than the rows themselves.
            if (added == 0 || added + 1 == total || turns.Due()) {
                if (showCount)
                    view->SetProgressText(QCoreApplication::translate("TProjectController", "Importing %1 of %2").arg(added + 1).arg(total));
                view->SetProgressBar(added + 1, total);
                // The event loop runs with the settings free to change meanwhile.
                settingsOnce.reset();
                co_await turns.Next();
                settingsOnce.emplace(FCore.SettingsManager.get());
            }
            // A project is outside input: an address that is no web link (a local file, an
            // engine option, another protocol) never reaches an engine, as with a pasted one.
            const TVideoInfoPtr &video = record.VideoInfo();
            if (!video || !IsValidLink(video->Url.trimmed())) {
                QString shown = video ? video->Url.simplified() : QString();
                if (shown.size() > 80)
                    shown = shown.left(77) + QStringLiteral("...");
                FCore.AddToLog(QCoreApplication::translate("TProjectController", "Not a link: ") + shown, ltError);
                ++refused;
                continue;
            }
            video->Url = video->Url.trimmed();
            // The templates read from the file are not used: the row gets the catalogue's
            // templates anew.
            if (AddImportedVideo)
                AddImportedVideo(record);
            ++added;
        }
        if (done)
            break;
        if (batch.isEmpty()) {
            // Nothing read yet: wait for the reader with the window alive.
            settingsOnce.reset();
            co_await TSuspendWhile(
                [&shared] {
                    const std::lock_guard<std::mutex> lock(shared.Lock);
                    return shared.Ready.isEmpty() && !shared.Done;
                },
                nullptr, 10);
            settingsOnce.emplace(FCore.SettingsManager.get());
        } else if (turns.Due()) {
            settingsOnce.reset();
            co_await turns.Next();
            settingsOnce.emplace(FCore.SettingsManager.get());
        }
    }
    reader.Join();
    settingsOnce.reset();
    TAddedRows result;
    result.ErrorMsg = shared.ReadError;
    if (refused > 0 && result.ErrorMsg.isEmpty())
        result.ErrorMsg = refused == 1 ? QCoreApplication::translate("TProjectController", "1 video without a web link was left out")
                                       : QCoreApplication::translate("TProjectController", "%1 videos without a web link were left out").arg(refused);
    if (!shared.Fits) {
        // The file turned out to be over the read limits after some of its videos were
        // shown: none of them stays.
        RemoveRowsFrom(first);
        co_return result;
    }
    result.Added = added;
    co_return result;
}

void TProjectController::RemoveRowsFrom(qsizetype first)
{
    for (qsizetype i = FCore.Rows.Count() - 1; i >= first && i >= 0; --i) {
        FCore.Rows.Remove(i);
    }
}

// ---------------------------------------------------------------- list

void TProjectController::ReleaseRows(std::shared_ptr<std::vector<QList<TVideoItemPtr>>> rows)
{
    if (!rows->empty())
        rows->pop_back();
    if (!rows->empty()) {
        QTimer::singleShot(0, [rows] { ReleaseRows(rows); });
        return;
    }
    // What the rows held goes back to the system (a turn of its own).
    QTimer::singleShot(0, [] { MemoryRelease::ReturnFreed(); });
}

bool TProjectController::ClearList()
{
    IAppView *view = FCore.View();
    if (view->IsProgressWindowVisible() || FCore.Rows.IsEmpty())
        return false;
    if (!view->Confirm(QCoreApplication::translate("TProjectController", "Clear the list and remove all videos?"), QCoreApplication::translate("TProjectController", "Question")))
        return false;

    // Running downloads end before their rows go; then the rows go in one step (one
    // removal for the views and the store, not one per row).
    // The rows are held in small blocks while they go: a few hundred per turn of the event
    // loop (freeing a long list at once held the window up), and no block large enough to
    // make the allocator sort all the freed rows at once.
    auto rows = std::make_shared<std::vector<QList<TVideoItemPtr>>>();
    {
        const QList<TVideoItemPtr> all = FCore.Rows.Snapshot();
        for (qsizetype i = 0; i < all.size(); i += 500)
            rows->push_back(all.mid(i, 500));
    }
    for (auto block = rows->rbegin(); block != rows->rend(); ++block)
        for (qsizetype i = block->size() - 1; i >= 0; --i)
            if (block->at(i) && block->at(i)->DownloadProcess() && StopRow)
                StopRow(*block->at(i));
    FCore.Rows.Clear();
    QTimer::singleShot(0, [rows] { ReleaseRows(rows); });
    return true;
}

void TProjectController::UpdateUIItemEncodingTemplates(int Index)
{
    FillRowEncodingTemplates(FCore, Index);
}
