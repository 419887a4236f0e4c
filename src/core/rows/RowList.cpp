#include "core/rows/RowList.h"

TRowList::TRowList(QObject *parent) : QObject(parent)
{
}

TRowList::~TRowList()
{
    // Rows that end as the list goes (a child stopped on the way) no longer reach it.
    for (const TVideoItemPtr &item : std::as_const(FRows))
        Release(item.get());
}

int TRowList::IndexOf(const TVideoItem *Item) const
{
    if (!Item)
        return -1;
    const auto it = FPositions.find(Item);
    if (it == FPositions.end())
        return -1;
    const int at = it.value();
    if (at < FRows.size() && FRows.at(at).get() == Item)
        return at;
    // Since the positions were last all written, no row moved by more than FMoved places:
    // a few moves are found near the old place, many are worth writing every place anew.
    if (FMoved <= NearbyMoves) {
        // Outwards from the old place, rows before it first: removals move rows up.
        for (int d = 1; d <= FMoved; ++d)
            for (const int i : {at - d, at + d})
                if (i >= 0 && i < FRows.size() && FRows.at(i).get() == Item) {
                    it.value() = i;
                    return i;
                }
    }
    Renumber();
    return FPositions.value(Item, -1);
}

int TRowList::IndexOfVideo(const TVideoInfoPtr &Video) const
{
    if (!Video)
        return -1;
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i)->Video() == Video)
            return i;
    return -1;
}

TVideoInfoList TRowList::Videos() const
{
    TVideoInfoList videos;
    videos.reserve(FRows.size());
    for (const TVideoItemPtr &item : FRows)
        videos.append(item->Video());
    return videos;
}

void TRowList::Append(const TVideoItemPtr &Item)
{
    Insert(Count(), QList<TVideoItemPtr>{Item});
}

void TRowList::Insert(int Position, const TVideoItemPtr &Item)
{
    Insert(Position, QList<TVideoItemPtr>{Item});
}

void TRowList::Insert(int Position, const QList<TVideoItemPtr> &Items)
{
    QList<TVideoItemPtr> fresh;
    fresh.reserve(Items.size());
    for (const TVideoItemPtr &item : Items)
        if (item && !FPositions.contains(item.get()) && !fresh.contains(item))
            fresh.append(item);
    if (fresh.isEmpty())
        return;
    const int first = qBound(0, Position, Count());
    const bool atEnd = first == Count();
    const bool wasValid = FValidUpTo == Count();
    FRows.insert(first, fresh.size(), TVideoItemPtr());
    for (int i = 0; i < fresh.size(); ++i) {
        FRows[first + i] = fresh.at(i);
        FPositions.insert(fresh.at(i).get(), first + i);
        Adopt(fresh.at(i).get());
    }
    // Rows appended to a list whose positions are all known keep them all known.
    if (atEnd && wasValid) {
        FValidUpTo = Count();
    } else if (!atEnd) {
        Invalidate(first);
        FMoved += int(fresh.size());
    }
    Q_EMIT RowsInserted(first, int(fresh.size()));
}

void TRowList::Remove(int Position, int Number)
{
    const int first = qMax(0, Position);
    const int count = qMin(Number, Count() - first);
    if (count <= 0)
        return;
    Q_EMIT RowsAboutToBeRemoved(first, count);
    // The rows live until the signals are out: a slot may still look at them.
    const QList<TVideoItemPtr> gone = FRows.mid(first, count);
    FRows.remove(first, count);
    if (FRows.isEmpty())
        FPositions.clear();
    for (const TVideoItemPtr &item : gone) {
        if (!FRows.isEmpty())
            FPositions.remove(item.get());
        Release(item.get());
    }
    Invalidate(first);
    if (first < Count())
        FMoved += count;
    Q_EMIT RowsRemoved(first, count);
}

bool TRowList::Remove(const TVideoItem *Item)
{
    const int at = IndexOf(Item);
    if (at < 0)
        return false;
    Remove(at, 1);
    return true;
}

void TRowList::Clear()
{
    Remove(0, Count());
}

void TRowList::Adopt(TVideoItem *Item)
{
    // The row tells when it changes; the list says which row that is.
    connect(Item, &TVideoItem::Changed, this, [this, Item] {
        const int at = IndexOf(Item);
        if (at >= 0)
            Q_EMIT RowChanged(at);
    });
}

void TRowList::Release(TVideoItem *Item)
{
    disconnect(Item, &TVideoItem::Changed, this, nullptr);
}

void TRowList::Invalidate(int From) const
{
    FValidUpTo = qMin(FValidUpTo, From);
}

void TRowList::Renumber() const
{
    for (int i = FValidUpTo; i < FRows.size(); ++i)
        FPositions[FRows.at(i).get()] = i;
    FValidUpTo = int(FRows.size());
    FMoved = 0;
}

// ---------------------------------------------------------------- walk

TRowList::TWalk::TWalk(const TRowList &List) : FList(List)
{
    FInserted = QObject::connect(&List, &TRowList::RowsInserted, [this](int First, int Count) {
        if (First < FNext)
            FNext += Count;
    });
    FRemoving = QObject::connect(&List, &TRowList::RowsAboutToBeRemoved, [this](int First, int Count) {
        if (First < FNext)
            FNext -= qMin(Count, FNext - First);
    });
}

TRowList::TWalk::~TWalk()
{
    QObject::disconnect(FInserted);
    QObject::disconnect(FRemoving);
}

TVideoItemPtr TRowList::TWalk::Next()
{
    if (FNext >= FList.Count())
        return TVideoItemPtr();
    return FList.At(FNext++);
}
