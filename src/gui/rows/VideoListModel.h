#pragma once
#include "core/rows/VideoItem.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TRowList;
class TVideoListModel;

// The look of a row's buttons, as the download process last asked for it.
enum class TRowLook : uint8_t { Normal, Downloading, Queued };

// What one row shows besides the core's item: the state the download process reported.
// It is the item's view; every change marks the row for the model's next refresh.
class TVideoRowState : public IVideoRowView
{
public:
    TVideoRowState(TVideoListModel &model, TVideoItemPtr item);
    ~TVideoRowState() override;

    const TVideoItemPtr &Item() const { return FItem; }

    QString StateText;
    // The full story behind StateText (the engine's line, a failure's reason); the tooltip.
    QString StateTip;
    TStateImg StateImg = siIdle;
    int Progress = 0;
    int ProgressMax = 100;
    TRowLook Look = TRowLook::Normal;
    // Format, subtitle, conversion and remove take input.
    bool ChoicesEnabled = true;
    bool SubtitleEnabled = true;
    // Where the picture comes from when the item carries no bytes of its own.
    QString PicturePath;
    // The row shows the video's picture once one is learned (a row listed before its details).
    bool PictureWanted = false;

    // IVideoRowView
    void UpdateProgress(int progress, int total) override;
    void UpdateState(const QString &msg) override;
    void UpdateStateDetail(const QString &msg, const QString &detail) override;
    void UpdateStateImg(TStateImg state) override;
    void NormalState() override;
    void DownloadingState() override;
    void QueuedState() override;
    void ShowChoices() override;

    // The selected format can carry subtitles (an audio format cannot).
    bool SubtitleAllowed() const;

private:
    void Changed();
    TVideoListModel &FModel;
    TVideoItemPtr FItem;
};

// The list of rows over the core's TRowList, which it follows. Row i shows the list's row
// i once it has been inserted: rows arrive one by one but enter the model in blocks, and
// changes reach the view in batches, so a long list or many running downloads cost a few
// repaints a second.
class TVideoListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum TRole {
        TitleRole = Qt::UserRole + 1,
        FormatTextRole,
        SubtitleTextRole,
        EncodingTextRole,
        StateTextRole,
        StateTipRole,
        StateImgRole,
        ProgressRole,
        ProgressMaxRole,
        LookRole,
        ChoicesEnabledRole,
        SubtitleEnabledRole,
        LinkRole,
    };

    // Rows entering the model at once; the event loop runs between blocks.
    static constexpr int InsertBlock = 5000;
    // The least time between two blocks: every block lays out and repaints the list, so
    // a long import that let each pass of the event loop insert its few hundred rows
    // spent more on painting than on the rows. A first block after a pause enters at once.
    static constexpr int InsertIntervalMs = 100;
    // How often changed rows are repainted.
    static constexpr int RefreshMs = 150;

    // Shows the rows of List (those it has already among them), for as long as both live.
    explicit TVideoListModel(const TRowList &List, QObject *parent = nullptr);
    ~TVideoListModel() override;

    // Told of every row the list gains, as its state is made and before it is shown: the
    // window says there where the row's picture comes from.
    std::function<void(TVideoRowState &Row)> RowAdded;
    // The picture kept for a row elsewhere (the list's store), asked when the row holds
    // no bytes of its own; empty when there is none.
    std::function<QByteArray(const TVideoItem *Item)> StoredPicture;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Inserts every waiting row now (a scroll to a new row, a test).
    void FlushInserts();
    // Sends the waiting change notifications now.
    void FlushChanges();
    int PendingInserts() const { return int(FPending.size()); }

    // The row of an item, -1 when it is not (yet) a row. Constant time on average.
    int RowOf(const TVideoItem *item) const;
    TVideoItem *ItemAt(int row) const;
    TVideoItemPtr ItemPtrAt(int row) const;
    TVideoRowState *StateAt(int row) const;
    TVideoRowState *StateOf(const TVideoItem *item) const;
    // The encoded picture a row shows (kept for project files), empty without one.
    QByteArray PictureData(int row) const;
    // The first of the row's own bytes, the stored picture and the file that is a picture
    // one can read; empty when none is. Safe on any thread.
    static QByteArray ReadablePicture(const QByteArray &bytes, const std::function<QByteArray()> &stored,
                                      const QString &path);

    // A row's state changed; it is repainted with the next refresh.
    void MarkDirty(const TVideoItem *item);

    // Text helpers shared with the delegate.
    static QString TitleText(const TVideoItem &item);
    static QString FormatText(const TVideoItem &item);
    static QString SubtitleText(const TVideoItem &item);
    static QString EncodingText(const TVideoItem &item);

Q_SIGNALS:
    // Rows were inserted by a block (after rowsInserted).
    void BlockInserted(int first, int last);
    // A row's picture is a different one now.
    void PictureChanged(const TVideoItem *item);

private:
    // What the list says: rows were inserted, rows are about to go, a row changed.
    void ListInserted(int first, int count);
    void ListRemoving(int first, int count);
    void ListChanged(int row);
    void ScheduleInsert();
    static void ReleaseStates(std::shared_ptr<std::vector<std::vector<std::unique_ptr<TVideoRowState>>>> states);
    void InsertBlockNow(int count);

    const TRowList &FList;
    // Rows in display order: row i is the list's row i.
    std::vector<std::unique_ptr<TVideoRowState>> FRows;
    // The list's rows after the last row that have not become rows yet, in its order.
    std::vector<std::unique_ptr<TVideoRowState>> FPending;
    QHash<const TVideoItem *, TVideoRowState *> FStates;
    QSet<const TVideoItem *> FDirty;
    QTimer *FRefreshTimer = nullptr;
    bool FInsertScheduled = false;
    QElapsedTimer FSinceInsert;
};
