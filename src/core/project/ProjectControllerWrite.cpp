// Writing the rows into a project file: on the calling thread, or on a thread of its own
// that the rows are copied to a block at a time (an export while the window stays live).
#include "core/project/ProjectController.h"

#include "core/app/AppCore.h"
#include "core/project/EximWorker.h"
#include "core/rows/RowList.h"
#include "core/rows/VideoItem.h"
#include "core/util/EventTurns.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

TEximData TProjectController::RecordOf(const TVideoItem &item, bool withState, bool readPicture) const
{
    TEximData data;
    // The record borrows the row's template list; the video is a copy down to its formats,
    // so that another thread may read it while the row changes.
    data.SetTemplates(item.EncodingTemplates);
    if (item.SelectedEncodingIndex >= 0 && item.SelectedEncodingIndex < item.EncodingTemplates.size())
        data.SelectedEncodingId = item.EncodingTemplates.at(item.SelectedEncodingIndex).Id;
    data.Done = withState && item.IsDone();
    if (item.Video()) {
        auto video = std::make_shared<TVideoInfo>(*item.Video());
        for (TInterfaceFormatPtr &format : video->InterfaceFormats)
            if (format)
                format = std::make_shared<TInterfaceFormat>(*format);
        data.SetVideoInfo(video);
    }
    if (readPicture) {
        const int index = FCore.Rows.IndexOf(&item);
        data.SetImageData(RowPicture ? RowPicture(index) : QByteArray());
    }
    return data;
}

QString TProjectController::WriteRows(const QString &filePath, bool withState)
{
    QString errorMsg;
    qsizetype next = 0;
    TEximWorker::WriteRecords(
        TEximWorker::CurrentVersion,
        [this, &next, withState](TEximData &record) {
            if (next >= FCore.Rows.Count())
                return false;
            record = RecordOf(*FCore.Rows.At(int(next++)), withState, true);
            return true;
        },
        filePath, errorMsg);
    return errorMsg;
}

namespace {

// What the rows' side and the writer's thread of an export share: blocks of records with
// the way to read each one's picture there.
struct TWriteShared
{
    struct TRow
    {
        TEximData Record;
        std::function<QByteArray()> Picture;
    };
    std::mutex Lock;
    std::deque<TRow> Ready;
    bool AllGiven = false;
    bool Done = false;
    QString ErrorMsg;
    std::atomic<bool> Dropped{false};
    // How many the writer holds at most before the rows' side waits.
    static constexpr size_t Window = 2000;
};

class TWriteThread
{
public:
    TWriteThread(std::shared_ptr<TWriteShared> shared, const QString &filePath)
        : FShared(shared), FThread([shared, filePath] {
              QString error;
              TEximWorker::WriteRecords(
                  TEximWorker::CurrentVersion,
                  [&shared](TEximData &record) {
                      TWriteShared::TRow row;
                      for (;;) {
                          {
                              std::lock_guard<std::mutex> lock(shared->Lock);
                              if (!shared->Ready.empty()) {
                                  row = std::move(shared->Ready.front());
                                  shared->Ready.pop_front();
                                  break;
                              }
                              if (shared->AllGiven || shared->Dropped)
                                  return false;
                          }
                          std::this_thread::sleep_for(std::chrono::milliseconds(2));
                      }
                      record = std::move(row.Record);
                      if (row.Picture)
                          record.SetImageData(row.Picture());
                      return true;
                  },
                  filePath, error, &shared->Dropped);
              std::lock_guard<std::mutex> lock(shared->Lock);
              shared->ErrorMsg = error;
              shared->Done = true;
          })
    {
    }
    ~TWriteThread()
    {
        if (!Finished())
            FShared->Dropped = true;
        if (FThread.joinable())
            FThread.join();
    }
    TWriteThread(const TWriteThread &) = delete;
    TWriteThread &operator=(const TWriteThread &) = delete;
    bool Finished()
    {
        std::lock_guard<std::mutex> lock(FShared->Lock);
        return FShared->Done;
    }

private:
    std::shared_ptr<TWriteShared> FShared;
    std::thread FThread;
};

} // namespace

TTask<QString> TProjectController::WriteRowsInBackground(QString filePath, bool withState)
{
    const auto sharedPtr = std::make_shared<TWriteShared>();
    TWriteShared &shared = *sharedPtr;
    TWriteThread writer(sharedPtr, filePath);
    // Rows are copied a block at a time as the writer takes them; the list may change on the
    // way (the walk takes the rows as they stand when it gets to them).
    TRowList::TWalk walk(FCore.Rows);
    TEventTurns turns(10);
    for (;;) {
        size_t waiting = 0;
        {
            std::lock_guard<std::mutex> lock(shared.Lock);
            waiting = shared.Ready.size();
        }
        if (waiting >= TWriteShared::Window) {
            co_await TSuspendWhile(
                [&shared] {
                    std::lock_guard<std::mutex> lock(shared.Lock);
                    return shared.Ready.size() >= TWriteShared::Window / 2 && !shared.Done;
                },
                nullptr, 5);
            continue;
        }
        std::vector<TWriteShared::TRow> block;
        bool end = false;
        while (block.size() < 250) {
            const TVideoItemPtr item = walk.Next();
            if (!item) {
                end = true;
                break;
            }
            TWriteShared::TRow row;
            row.Record = RecordOf(*item, withState, false);
            row.Picture = PictureReader ? PictureReader(*item) : std::function<QByteArray()>();
            block.push_back(std::move(row));
        }
        {
            std::lock_guard<std::mutex> lock(shared.Lock);
            for (TWriteShared::TRow &row : block)
                shared.Ready.push_back(std::move(row));
            shared.AllGiven = end;
        }
        if (end)
            break;
        if (turns.Due())
            co_await turns.Next();
    }
    co_await TSuspendWhile([&writer] { return !writer.Finished(); }, nullptr, 10);
    std::lock_guard<std::mutex> lock(shared.Lock);
    co_return shared.ErrorMsg;
}
