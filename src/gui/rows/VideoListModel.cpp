/*
 * Follows the core's row list and presents it to a view, with one state object per row for what
 * the download process reports. New rows wait in FPending and enter FRows in timed blocks, unless
 * they land among rows already shown. FRows followed by FPending therefore mirrors the list's
 * order, and the insert and remove code relies on that split. State changes only put the item into
 * FDirty, and a single-shot timer later turns the set into dataChanged signals. Removal is handled
 * while the list still holds the rows, because their items are looked up there.
 */
#include "gui/rows/VideoListModel.h"

#include <algorithm>

#include "core/rows/MediaSummary.h"
#include "core/rows/RowList.h"

#include "core/video/VideoInfo.h"
#include "core/util/Methods.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTimer>

// ---------------------------------------------------------------- row state

TVideoRowState::TVideoRowState(TVideoListModel &model, TVideoItemPtr item) : FModel(model), FItem(std::move(item))
{
    // The state registers itself as the item's view here, so from now on reports made through the
    // item reach this object.
    StateText = QCoreApplication::translate("TVideoRowState", "Idle");
    StateTip = StateText;
    FItem->SetView(this);
}

TVideoRowState::~TVideoRowState()
{
    // The item may have been given another view or none in the meantime, so only a registration
    // that is still this object's own is taken back.
    if (FItem && FItem->View() == this)
        FItem->SetView(nullptr);
}

void TVideoRowState::Changed()
{
    FModel.MarkDirty(FItem.get());
}

void TVideoRowState::UpdateProgress(int progress, int total)
{
    // A zero maximum would make a busy bar; keep it an empty bar.
    const int max = total > 0 ? total : 1;
    // Progress is kept within 0 and the maximum: 150 of 100 becomes 100, and 5 of 0 becomes 1 of
    // 1. Reports that change neither number end below without causing a repaint.
    const int value = qBound(0, progress, max);
    if (max == ProgressMax && value == Progress)
        return;
    ProgressMax = max;
    Progress = value;
    Changed();
}

void TVideoRowState::UpdateState(const QString &msg)
{
    // Both texts are compared because UpdateStateDetail may have left a longer tooltip behind the
    // same state text; that tooltip must still be replaced.
    if (StateText == msg && StateTip == msg)
        return;
    StateText = msg;
    StateTip = msg;
    Changed();
}

void TVideoRowState::UpdateStateDetail(const QString &msg, const QString &detail)
{
    StateText = msg;
    // The detail goes on a second line of the tooltip, unless it is empty or would only repeat the
    // message.
    StateTip = detail.isEmpty() || detail == msg ? msg : msg + QLatin1Char('\n') + detail;
    Changed();
}

void TVideoRowState::UpdateStateImg(TStateImg state)
{
    if (StateImg == state)
        return;
    StateImg = state;
    Changed();
    if (state == siFailed)
        Q_EMIT FModel.RowFailed(FItem.get());
}

bool TVideoRowState::SubtitleAllowed() const
{
    // A row whose video is not known yet allows subtitles, as no format rules them out.
    const TVideoInfoPtr &video = FItem->Video();
    return !video || video->DoesSelectedFormatSupportSubtitles();
}

void TVideoRowState::NormalState()
{
    Look = TRowLook::Normal;
    ChoicesEnabled = true;
    SubtitleEnabled = SubtitleAllowed();
    Changed();
}

void TVideoRowState::DownloadingState()
{
    // A running row keeps its own Stop, also inside a batch.
    Look = TRowLook::Downloading;
    ChoicesEnabled = false;
    SubtitleEnabled = false;
    Changed();
}

void TVideoRowState::QueuedState()
{
    // A row waiting in a batch can still be removed or have its choices changed; it takes
    // them when it starts.
    Look = TRowLook::Queued;
    // The item can already be downloading when this is called, and its choices then stay locked.
    ChoicesEnabled = FItem->State() != tdsDownloading;
    SubtitleEnabled = ChoicesEnabled && SubtitleAllowed();
    Changed();
}

void TVideoRowState::ShowChoices()
{
    // The path is taken only while PicturePath is empty, so a picture file set earlier is never
    // replaced and the signal isn't sent again on later calls.
    if (PictureWanted && PicturePath.isEmpty() && FItem->Video() && !FItem->Video()->ImagePath.isEmpty()) {
        PicturePath = FItem->Video()->ImagePath;
        Q_EMIT FModel.PictureChanged(FItem.get());
    }
    // While the choices are locked, the subtitle choice must stay off too, so it is worked out
    // again only when they are open.
    if (ChoicesEnabled)
        SubtitleEnabled = SubtitleAllowed();
    Changed();
}

// ---------------------------------------------------------------- model

TVideoListModel::TVideoListModel(const TRowList &List, QObject *parent) : QAbstractListModel(parent), FList(List)
{
    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(RefreshMs);
    connect(FRefreshTimer, &QTimer::timeout, this, &TVideoListModel::FlushChanges);
    connect(&List, &TRowList::RowsInserted, this, &TVideoListModel::ListInserted);
    connect(&List, &TRowList::RowsAboutToBeRemoved, this, &TVideoListModel::ListRemoving);
    connect(&List, &TRowList::RowChanged, this, &TVideoListModel::ListChanged);
    // Rows the list already has take the same path as later ones: nothing is shown yet, so they
    // wait in FPending for the first block. RowAdded cannot be set this early and is not called
    // for them.
    if (!List.IsEmpty())
        ListInserted(0, List.Count());
}

TVideoListModel::~TVideoListModel() = default;

int TVideoListModel::rowCount(const QModelIndex &parent) const
{
    // Rows still waiting in FPending are not counted, so a view never asks for them.
    return parent.isValid() ? 0 : int(FRows.size());
}

Qt::ItemFlags TVideoListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> TVideoListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TitleRole, "title");
    names.insert(FormatTextRole, "format");
    names.insert(SubtitleTextRole, "subtitle");
    names.insert(EncodingTextRole, "encoding");
    names.insert(StateTextRole, "state");
    names.insert(StateTipRole, "stateTip");
    names.insert(StateImgRole, "stateImg");
    names.insert(ProgressRole, "progress");
    names.insert(ProgressMaxRole, "progressMax");
    names.insert(LookRole, "look");
    names.insert(ChoicesEnabledRole, "choicesEnabled");
    names.insert(SubtitleEnabledRole, "subtitleEnabled");
    names.insert(LinkRole, "link");
    return names;
}

QString TVideoListModel::TitleText(const TVideoItem &item)
{
    const TVideoInfoPtr &video = item.Video();
    if (!video)
        return QString();
    // The media choices in the brackets, where eliding a long title never hides them.
    const QString media = MediaSummary(*video, {});
    // With length text 3:20 and media text 1080p the row reads "[3:20 · 1080p] Title"; without
    // media text the dot is left out as well.
    return QStringLiteral("[") + LengthText(*video) + (media.isEmpty() ? QString() : QStringLiteral(" · ") + media)
        + QStringLiteral("] ") + DisplayText(video->Title);
}

QString TVideoListModel::FormatText(const TVideoItem &item)
{
    // An index outside the list, such as -1, or an empty entry gives an empty text.
    const int i = item.SelectedFormatIndex;
    if (i >= 0 && i < item.InterfaceFormats.size() && item.InterfaceFormats.at(i))
        return item.InterfaceFormats.at(i)->Text();
    return QString();
}

QString TVideoListModel::SubtitleText(const TVideoItem &item)
{
    const int i = item.SelectedSubtitleIndex;
    // The site has subtitles, but only in forms nothing here converts: said on the row (the
    // subtitle dialog names them).
    const bool noneOffered = std::all_of(item.Subtitles.cbegin(), item.Subtitles.cend(),
                                         [](const TSubtitleItem &s) { return s.Code.isEmpty(); });
    // all_of is also true for an empty list, so a row without subtitle entries shows the note too.
    // This test comes first because the entry without a code would otherwise answer with the plain
    // "No subtitles".
    if (noneOffered && item.Video() && !item.Video()->SubtitleNote.isEmpty())
        return tr("No usable subtitles");
    // The built-in "No subtitles" and "Do not convert" are shown in the language of the texts.
    if (i >= 0 && i < item.Subtitles.size() && item.Subtitles.at(i).Code.isEmpty())
        return tr("No subtitles");
    return i >= 0 && i < item.Subtitles.size() ? item.Subtitles.at(i).DisplayName : QString();
}

QString TVideoListModel::EncodingText(const TVideoItem &item)
{
    const int i = item.SelectedEncodingIndex;
    // A negative InterfaceFormatType marks the entry that means no conversion.
    if (i >= 0 && i < item.EncodingTemplates.size() && item.EncodingTemplates.at(i).InterfaceFormatType < 0)
        return tr("Do not convert");
    return i >= 0 && i < item.EncodingTemplates.size() ? item.EncodingTemplates.at(i).Title : QString();
}

QVariant TVideoListModel::data(const QModelIndex &index, int role) const
{
    // FRows is indexed below without a range check, so an index that is out of range or belongs to
    // another model has to be turned away here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const TVideoRowState &row = *FRows[size_t(index.row())];
    const TVideoItem &item = *row.Item();
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return TitleText(item);
    case Qt::ToolTipRole:
        return row.StateTip;
    case FormatTextRole:
        return FormatText(item);
    case SubtitleTextRole:
        return SubtitleText(item);
    case EncodingTextRole:
        return EncodingText(item);
    case StateTextRole:
        return row.StateText;
    case StateTipRole:
        return row.StateTip;
    case StateImgRole:
        return int(row.StateImg);
    case ProgressRole:
        return row.Progress;
    case ProgressMaxRole:
        return row.ProgressMax;
    case LookRole:
        return int(row.Look);
    case ChoicesEnabledRole:
        return row.ChoicesEnabled;
    case SubtitleEnabledRole:
        return row.SubtitleEnabled;
    case LinkRole:
        return item.Video() ? item.Video()->Url : QString();
    default:
        return QVariant();
    }
}

void TVideoListModel::ListInserted(int first, int count)
{
    std::vector<std::unique_ptr<TVideoRowState>> fresh;
    fresh.reserve(size_t(count));
    for (int i = first; i < first + count; ++i) {
        auto state = std::make_unique<TVideoRowState>(*this, FList.At(i));
        // The state can be found by item from here on, even while its row is still waiting.
        FStates.insert(state->Item().get(), state.get());
        // The callback runs before the state is in FRows or FPending, so RowOf doesn't find the
        // row yet.
        if (RowAdded)
            RowAdded(*state);
        fresh.push_back(std::move(state));
    }
    const int shown = int(FRows.size());
    // Positions past the shown rows count from the start of FPending: with 10 shown and 3 waiting,
    // an insert at 12 goes to waiting position 2, while an insert at 4 goes straight into FRows.
    if (first >= shown) {
        // Behind the shown rows: with the next block.
        FPending.insert(FPending.begin() + (first - shown), std::make_move_iterator(fresh.begin()),
                        std::make_move_iterator(fresh.end()));
        ScheduleInsert();
        return;
    }
    // Among the shown rows: at once, so that row i stays the list's row i.
    beginInsertRows(QModelIndex(), first, first + count - 1);
    FRows.insert(FRows.begin() + first, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    endInsertRows();
}

void TVideoListModel::ScheduleInsert()
{
    // One timer serves all waiting rows; a long import would otherwise start one for each insert.
    if (FInsertScheduled)
        return;
    FInsertScheduled = true;
    // If the last block ended 30 ms ago the next waits 70 ms; after 250 ms, or before any block,
    // it waits 0 and enters on the next turn of the event loop.
    const qint64 since = FSinceInsert.isValid() ? FSinceInsert.elapsed() : InsertIntervalMs;
    QTimer::singleShot(int(qMax<qint64>(0, InsertIntervalMs - since)), this, [this] {
        // The flag must be cleared before the call below, or ScheduleInsert would return at once
        // and the remaining rows would stay waiting.
        FInsertScheduled = false;
        InsertBlockNow(InsertBlock);
        if (!FPending.empty())
            ScheduleInsert();
    });
}

void TVideoListModel::InsertBlockNow(int count)
{
    // 12000 waiting rows enter as blocks of 5000, 5000 and 2000.
    const int n = qMin(count, int(FPending.size()));
    if (n <= 0)
        return;
    const int first = int(FRows.size());
    beginInsertRows(QModelIndex(), first, first + n - 1);
    FRows.reserve(FRows.size() + size_t(n));
    for (int i = 0; i < n; ++i)
        FRows.push_back(std::move(FPending[size_t(i)]));
    FPending.erase(FPending.begin(), FPending.begin() + n);
    endInsertRows();
    // The pause is measured from the end of the insertion, so time the view spends on it is not
    // taken off the pause.
    FSinceInsert.start();
    Q_EMIT BlockInserted(first, first + n - 1);
}

void TVideoListModel::FlushInserts()
{
    // A timer already under way still fires afterwards; it finds nothing waiting and does nothing.
    InsertBlockNow(int(FPending.size()));
}

void TVideoListModel::ListRemoving(int first, int count)
{
    // The list still holds the rows at this point, so Count() is the full size and At() is valid.
    // When everything goes, both tables are emptied in one step instead of item by item.
    if (first == 0 && count == FList.Count()) {
        FDirty.clear();
        FStates.clear();
    } else {
        for (int i = first; i < first + count; ++i) {
            const TVideoItem *item = FList.At(i).get();
            // The tables hold plain pointers, so an item must leave them before it leaves the
            // list, or a later refresh would look up a pointer to a removed item.
            FDirty.remove(item);
            FStates.remove(item);
        }
    }
    const int shown = int(FRows.size());
    const int end = first + count;
    // A removal can span both containers. With 10 shown and 5 waiting, removing 4 rows from 8 on
    // takes rows 8 and 9 from FRows here and waiting positions 0 and 1 further down.
    if (first < shown) {
        const int last = qMin(end, shown) - 1;
        beginRemoveRows(QModelIndex(), first, last);
        // The states go after the view has let go of the rows, in small blocks: many (a
        // cleared list) go a block per turn of the event loop, not all at once.
        auto gone = std::make_shared<std::vector<std::vector<std::unique_ptr<TVideoRowState>>>>();
        // 1200 rows become blocks of 500, 500 and 200. Moving them out leaves empty pointers in
        // FRows, which the erase below removes.
        for (int at = first; at <= last; at += 500) {
            const int end = qMin(last + 1, at + 500);
            gone->emplace_back(std::make_move_iterator(FRows.begin() + at), std::make_move_iterator(FRows.begin() + end));
        }
        FRows.erase(FRows.begin() + first, FRows.begin() + last + 1);
        endRemoveRows();
        // They are views of rows that left the list: none is told anything more.
        for (const auto &block : *gone)
            for (const auto &state : block)
                if (state->Item() && state->Item()->View() == state.get())
                    state->Item()->SetView(nullptr);
        // Up to four blocks, 2000 rows, are freed as this scope ends. From 2001 rows on, the
        // timer's function holds the shared pointer and the blocks outlive this call.
        if (gone->size() > 4)
            QTimer::singleShot(0, [gone] { ReleaseStates(gone); });
    }
    // shown is still the count from before the erase above, which is the right base, as waiting
    // positions were counted from it.
    if (end > shown) {
        const int from = qMax(first, shown) - shown;
        FPending.erase(FPending.begin() + from, FPending.begin() + (end - shown));
    }
}

void TVideoListModel::ReleaseStates(std::shared_ptr<std::vector<std::vector<std::unique_ptr<TVideoRowState>>>> states)
{
    // Each call frees the last block and hands the rest to the next turn of the event loop. It is
    // static and uses only the shared blocks, so it can still finish after the model is gone.
    if (!states->empty())
        states->pop_back();
    if (!states->empty())
        QTimer::singleShot(0, [states] { ReleaseStates(states); });
}

void TVideoListModel::ListChanged(int row)
{
    MarkDirty(FList.At(row).get());
}

int TVideoListModel::RowOf(const TVideoItem *item) const
{
    // The list knows where the item is, which is its row once shown.
    const int row = FList.IndexOf(item);
    // The list's position counts only if FRows holds the same item there. A waiting item lies
    // beyond the end of FRows and gives -1.
    return row >= 0 && size_t(row) < FRows.size() && FRows[size_t(row)]->Item().get() == item ? row : -1;
}

TVideoItem *TVideoListModel::ItemAt(int row) const
{
    return row >= 0 && size_t(row) < FRows.size() ? FRows[size_t(row)]->Item().get() : nullptr;
}

TVideoItemPtr TVideoListModel::ItemPtrAt(int row) const
{
    return row >= 0 && size_t(row) < FRows.size() ? FRows[size_t(row)]->Item() : TVideoItemPtr();
}

TVideoRowState *TVideoListModel::StateAt(int row) const
{
    return row >= 0 && size_t(row) < FRows.size() ? FRows[size_t(row)].get() : nullptr;
}

TVideoRowState *TVideoListModel::StateOf(const TVideoItem *item) const
{
    // Waiting rows are found as well, unlike with RowOf; an item without a state gives a null
    // pointer.
    return FStates.value(item);
}

QByteArray TVideoListModel::PictureData(int row) const
{
    const TVideoRowState *state = StateAt(row);
    if (!state)
        return QByteArray();
    // A picture handed over with the video (project import) wins over the file.
    const TVideoItem *item = state->Item().get();
    // The function holds a plain pointer to the item, which is fine because ReadablePicture calls
    // it before returning and doesn't keep it.
    return ReadablePicture(item->ImageData, StoredPicture ? [this, item] { return StoredPicture(item); }
                                                          : std::function<QByteArray()>(),
                           state->PicturePath);
}

QByteArray TVideoListModel::ReadablePicture(const QByteArray &bytes, const std::function<QByteArray()> &stored,
                                            const QString &path)
{
    // The sources are asked in order, each only while there are no bytes yet, so the store and the
    // disk are left alone when the row brings its own. The test at the end applies to whichever
    // source answered.
    QByteArray data = bytes;
    if (data.isEmpty() && stored)
        data = stored();
    if (data.isEmpty() && !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            data = file.readAll();
    }
    if (data.isEmpty())
        return data;
    // Only a picture that can be read is kept.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).canRead() ? data : QByteArray();
}

void TVideoListModel::MarkDirty(const TVideoItem *item)
{
    // Repeated changes to one item collapse into a single entry. A running timer is not restarted,
    // so steady progress reports cannot put off the refresh: changes at 0 and 100 ms both go out
    // at about 150 ms.
    FDirty.insert(item);
    if (!FRefreshTimer->isActive())
        FRefreshTimer->start();
}

void TVideoListModel::FlushChanges()
{
    // This can also be called directly, and the pending timer would then only repeat the work.
    FRefreshTimer->stop();
    // With no rows shown, the marks can be dropped: a row reads its current state when it is first
    // drawn.
    if (FDirty.isEmpty() || FRows.empty()) {
        FDirty.clear();
        return;
    }
    const int rows = int(FRows.size());
    // Above half the rows, one signal for the whole range replaces many single ones: of 10 rows, 6
    // changed send one range and 5 are sent one by one.
    if (FDirty.size() > rows / 2) {
        FDirty.clear();
        Q_EMIT dataChanged(index(0), index(rows - 1));
        return;
    }
    // The set is emptied before any signal goes out, so a change marked by a receiver goes into
    // the next refresh and doesn't disturb this loop.
    const QSet<const TVideoItem *> dirty = std::exchange(FDirty, {});
    for (const TVideoItem *item : dirty) {
        const int row = RowOf(item);
        // Items still waiting for their block have no row to repaint and are skipped.
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
    }
}
