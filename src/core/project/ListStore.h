#pragma once
#include "core/project/EximData.h"
#include "core/util/Task.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class TRowList;
class TVideoItem;

// The list of rows kept on disk as it changes, so that a crash, a kill or a power cut
// loses at most the last second: one journal file of records (a row's document and
// state, its picture, a removal, the order), each with its length and checksum, appended
// and synced by a thread of its own. Reading it back takes the last record of each row
// and stops at the first torn or damaged one. The journal is written again from its live
// records when it holds much more than the list.
//
// Rows keep no picture bytes while the store runs: a row's picture goes into the journal
// and is read back from there when the row is painted or exported.
class TListStore : public QObject
{
    Q_OBJECT
public:
    // The longest a change waits before it is handed to the writer.
    static constexpr int SaveDelayMs = 250;
    // The journal is written anew once it is larger than this and holds three times what
    // the list needs (tests use a small size).
    static inline std::atomic<qint64> CompactAboveBytes{64 * 1024 * 1024};

    TListStore(TRowList &rows, const QString &filePath, QObject *parent = nullptr);
    // Ends the writer after what it was handed; changes not yet handed over are not
    // written (as in a crash): Flush first to keep them.
    ~TListStore() override;
    TListStore(const TListStore &) = delete;
    TListStore &operator=(const TListStore &) = delete;

    const QString &FilePath() const { return FFilePath; }

    // Brings back the rows the file holds, in their order, and follows the list from then
    // on (rows added meanwhile come after them). AddRow makes a row of a record as an
    // imported one is made; the row then takes the state it had (done, failed with its
    // words, paused). Gives how many rows came back; a damaged tail is logged and the rows
    // before it stay.
    TTask<int> Restore(std::function<void(const TEximData &record)> addRow);
    // Starts from an empty file and follows the list (the rows it has now are written).
    void StartEmpty();

    // Hands every change to the writer as soon as it can (quitting), a slice at a time
    // with the event loop running between slices; IsWritten says when all is written.
    void Flush();
    // The writer has written everything it was handed.
    bool IsWritten() const;
    // Forgets the kept list: the file goes and nothing more is written.
    void Discard();

    // The picture kept for the row in its own encoding; empty when there is none.
    QByteArray Picture(const TVideoItem *item) const;
    // The same to be read later on any thread (an export's writer); null without one.
    std::function<QByteArray()> PictureReader(const TVideoItem *item) const;

    // A problem met while reading or writing the file ("" when none): logged as well.
    QString LastError() const;

private:
    struct TRowEntry
    {
        qint64 Id = 0;
        // Where the kept picture came from: a file's path, or "" for bytes handed over.
        QString PicturePath;
        bool HasPicture = false;
    };
    class TWriter;

    void Follow();
    void Inserted(int first, int count);
    void Removing(int first, int count);
    void Changed(int row);
    void MarkDirty(const TVideoItem *item);
    void ScheduleSave();
    // Turns dirty rows into records for the writer, for at most budgetMs; true when all went.
    bool SaveSome(int budgetMs);
    qint32 FormatsId(const TVideoInfo &video, QByteArray &newText);

    TRowList &FRows;
    QString FFilePath;
    std::shared_ptr<TWriter> FWriter;
    QHash<const TVideoItem *, TRowEntry> FEntries;
    QSet<const TVideoItem *> FDirty;
    // Dirty rows in the order they became dirty (a list is written in its order).
    QList<const TVideoItem *> FDirtyOrder;
    bool FOrderChanged = false;
    bool FFollowing = false;
    bool FRestoring = false;
    bool FDiscarded = false;
    qint64 FNextId = 1;
    qint64 FRestoreId = 0;
    QTimer *FTimer = nullptr;
    // Formats lists written so far, by their text, and the last one met (rows of one list
    // share theirs, so most rows cost a comparison).
    QHash<QByteArray, qint32> FFormatIds;
    qint32 FNextFormatsId = 1;
    TInterfaceFormatList FLastFormats;
    qint32 FLastFormatsId = 0;
};
