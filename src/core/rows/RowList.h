#pragma once
#include "core/rows/VideoItem.h"
#include "core/video/VideoInfo.h"

#include <QHash>
#include <QList>
#include <QObject>

// The rows of the program in list order: the one owner of the rows, and the one place that
// knows where a row is. Rows keep no position of their own; whoever needs one asks
// IndexOf when it needs it, so a removal never leaves a stale number behind.
//
// Whoever shows the rows or keeps rows of its own (the window's model, the headless
// program, the batch queue) follows the signals. A slot must not change the list from
// inside RowsAboutToBeRemoved.
class TRowList : public QObject
{
    Q_OBJECT
public:
    explicit TRowList(QObject *parent = nullptr);
    ~TRowList() override;

    int Count() const { return int(FRows.size()); }
    bool IsEmpty() const { return FRows.isEmpty(); }
    // The row at Index (0 <= Index < Count()).
    const TVideoItemPtr &At(int Index) const { return FRows.at(Index); }
    // The row at Index, null when there is none.
    TVideoItemPtr Value(int Index) const { return FRows.value(Index); }
    const TVideoItemPtr &Last() const { return FRows.last(); }
    // Where the row is now, -1 when it is not in the list. Constant time on average: after
    // removals or insertions a row is looked for near its old place, and after many the
    // positions are all written again at the next question.
    int IndexOf(const TVideoItem *Item) const;
    int IndexOf(const TVideoItemPtr &Item) const { return IndexOf(Item.get()); }
    bool Contains(const TVideoItem *Item) const { return Item && FPositions.contains(Item); }
    // The position of the row that shows Video (linear), -1 when none does.
    int IndexOfVideo(const TVideoInfoPtr &Video) const;
    bool ContainsVideo(const TVideoInfoPtr &Video) const { return IndexOfVideo(Video) >= 0; }
    // Every row's video in list order (a new list each time).
    TVideoInfoList Videos() const;
    // The rows as they are now; the copy stays as it is when the list changes later.
    QList<TVideoItemPtr> Snapshot() const { return FRows; }

    // Plain iteration: the loop must not change the list (use TWalk or a snapshot then).
    QList<TVideoItemPtr>::const_iterator begin() const { return FRows.cbegin(); }
    QList<TVideoItemPtr>::const_iterator end() const { return FRows.cend(); }

    // Adds rows at the end or before Position. A null row, or one already in the list, is
    // left out.
    void Append(const TVideoItemPtr &Item);
    void Insert(int Position, const TVideoItemPtr &Item);
    void Insert(int Position, const QList<TVideoItemPtr> &Items);
    // Removes Number rows from Position on (clamped to the list). The rows themselves go
    // when nothing else holds them, after RowsRemoved.
    void Remove(int Position, int Number = 1);
    // Removes the row; false when it is not in the list.
    bool Remove(const TVideoItem *Item);
    void Clear();

    // Visits every row once in list order while the list may change between two steps
    // (a loop that lets the event loop run): a removed row is never visited, a row added
    // behind the walk's place is, one added before it is not.
    class TWalk
    {
    public:
        explicit TWalk(const TRowList &List);
        ~TWalk();
        TWalk(const TWalk &) = delete;
        TWalk &operator=(const TWalk &) = delete;
        // The next row, null at the end.
        TVideoItemPtr Next();

    private:
        const TRowList &FList;
        int FNext = 0;
        QMetaObject::Connection FInserted;
        QMetaObject::Connection FRemoving;
    };

Q_SIGNALS:
    // Count rows now stand from First on.
    void RowsInserted(int First, int Count);
    // Count rows from First on are about to go; they are still in the list.
    void RowsAboutToBeRemoved(int First, int Count);
    // They went; the rows after them moved up by Count.
    void RowsRemoved(int First, int Count);
    // The row at Row changed its choices, its details or its download state.
    void RowChanged(int Row);

private:
    void Adopt(TVideoItem *Item);
    void Release(TVideoItem *Item);
    // Positions from FValidUpTo on may be stale after a change in the middle of the list.
    void Invalidate(int From) const;
    void Renumber() const;

    QList<TVideoItemPtr> FRows;
    // Every row of the list with its position, right for positions below FValidUpTo; any
    // other is at most FMoved places off.
    mutable QHash<const TVideoItem *, int> FPositions;
    mutable int FValidUpTo = 0;
    mutable int FMoved = 0;
    static constexpr int NearbyMoves = 32;
};
