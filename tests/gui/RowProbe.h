/*
 * Lets a window test read and operate one list row as if its painted buttons were widgets. A row
 * probe pairs the main form with a shared item and looks the item's row up again on each query, so
 * it keeps following the item when rows move. Texts and progress come from the model's roles,
 * while button state, the state picture's path and the title tooltip come from the row delegate.
 * RowsOf() builds the probes, and each button probe refers back to the row probe that holds it.
 */
#pragma once
// A row of the main window's list as a test sees it: its texts, state and painted buttons.
// A button's click is a real mouse click at the place the row paints it.
#include "gui/window/MainForm.h"
#include "core/app/AppCore.h"
#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoListView.h"
#include "gui/rows/VideoRowDelegate.h"

#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace guitest {

// Declared ahead because the button probe keeps a reference to it; the button methods that use its
// members are defined after the full class.
class TRowProbe;

class TRowButtonProbe
{
public:
    // Only binds the reference and must not call into the row: the row's constructor passes *this
    // before its FMain and FItem are set.
    TRowButtonProbe(const TRowProbe &row, TVideoRowDelegate::TButton button) : FRow(row), FButton(button) {}
    // Lets a test write row->FormatBtn->text() as it would for a widget.
    const TRowButtonProbe *operator->() const { return this; }
    inline QString text() const;
    inline void click() const;
    template <typename T> bool isVisibleTo(const T &) const { return Shown(); }
    // The row's own state, whatever the window around it shows.
    template <typename T> bool isEnabledTo(const T &) const { return Enabled(); }
    inline bool isEnabled() const;
    inline bool Shown() const;
    inline bool Enabled() const;

private:
    // Refers to the enclosing row probe, so a button probe must not outlive it. A copied row probe
    // would hold buttons still pointing at the source.
    const TRowProbe &FRow;
    TVideoRowDelegate::TButton FButton;
};

class TRowProbe
{
public:
    TRowProbe(TMainForm &main, TVideoItemPtr item)
        : FormatBtn(*this, TVideoRowDelegate::FormatButton), SubtitleBtn(*this, TVideoRowDelegate::SubtitleButton),
          EncodingBtn(*this, TVideoRowDelegate::EncodingButton), DownloadBtn(*this, TVideoRowDelegate::DownloadButton),
          StopBtn(*this, TVideoRowDelegate::StopButton), DeleteBtn(*this, TVideoRowDelegate::DeleteButton),
          PauseBtn(*this, TVideoRowDelegate::PauseButton), FMain(main), FItem(std::move(item))
    {
    }

    TRowButtonProbe FormatBtn, SubtitleBtn, EncodingBtn, DownloadBtn, StopBtn, DeleteBtn, PauseBtn;

    TMainForm &Main() const { return FMain; }
    TVideoItem *Item() const { return FItem.get(); }
    int Row() const { return FMain.RowModel().RowOf(FItem.get()); }
    QModelIndex Index() const { return FMain.RowModel().index(Row()); }
    QVariant Data(int role) const { return FMain.RowModel().data(Index(), role); }
    QString Title() const { return Data(TVideoListModel::TitleRole).toString(); }
    QString StateText() const { return Data(TVideoListModel::StateTextRole).toString(); }
    QString StateTip() const { return Data(TVideoListModel::StateTipRole).toString(); }
    TStateImg StateImg() const { return TStateImg(Data(TVideoListModel::StateImgRole).toInt()); }
    QString StateImagePath() const { return FMain.RowDelegate().StateImagePath(int(StateImg())); }
    int ProgressPosition() const { return Data(TVideoListModel::ProgressRole).toInt(); }
    int ProgressMax() const { return Data(TVideoListModel::ProgressMaxRole).toInt(); }
    // The tooltip over the row's title.
    QString TitleToolTip() const
    {
        // The probed point lies 20 pixels right of the picture and 10 below the row's top, in the
        // same viewport coordinates as the rectangle.
        const QRect rect = FMain.VideoList->visualRect(Index());
        return FMain.RowDelegate().ToolTipAt(rect, Index(), rect.topLeft() + QPoint(TVideoRowDelegate::PictureWidth + 20, 10));
    }
    // The row's top in the list's content.
    int y() const
    {
        // visualRect() counts from the viewport, so the scroll offset is added back: a top of -40
        // with the bar at 100 gives 60.
        return FMain.VideoList->visualRect(Index()).top() + FMain.VideoList->verticalScrollBar()->value();
    }

private:
    TMainForm &FMain;
    TVideoItemPtr FItem;
};

using TRowPtr = std::shared_ptr<TRowProbe>;

// Every row of the list, in order (rows still waiting for their block enter first).
inline QList<TRowPtr> RowsOf(TMainForm &main)
{
    main.RowModel().FlushInserts();
    QList<TRowPtr> rows;
    for (int row = 0; row < main.RowModel().rowCount(); ++row)
        rows.append(std::make_shared<TRowProbe>(main, main.RowModel().ItemPtrAt(row)));
    return rows;
}

QString TRowButtonProbe::text() const
{
    switch (FButton) {
    case TVideoRowDelegate::FormatButton:
        return FRow.Data(TVideoListModel::FormatTextRole).toString();
    case TVideoRowDelegate::SubtitleButton:
        return FRow.Data(TVideoListModel::SubtitleTextRole).toString();
    case TVideoRowDelegate::EncodingButton:
        return FRow.Data(TVideoListModel::EncodingTextRole).toString();
    // The other buttons have no text role here and yield an empty string.
    default:
        return QString();
    }
}

bool TRowButtonProbe::Shown() const
{
    // The row test comes first, so the delegate is not asked about an item that has no row.
    return FRow.Row() >= 0 && FRow.Main().RowDelegate().IsButtonShown(FRow.Index(), FButton);
}

bool TRowButtonProbe::Enabled() const
{
    return FRow.Row() >= 0 && FRow.Main().RowDelegate().IsButtonEnabled(FRow.Index(), FButton);
}

bool TRowButtonProbe::isEnabled() const
{
    // Unlike Enabled(), this also needs the list widget itself to be enabled.
    return Enabled() && FRow.Main().VideoList->isEnabled();
}

void TRowButtonProbe::click() const
{
    TVideoListView *view = FRow.Main().VideoList;
    // Scroll before measuring: the rectangle depends on the scroll position, and the click must
    // land inside the viewport. Neither Shown() nor Enabled() is checked here.
    view->scrollTo(FRow.Index());
    const QRect where = TVideoRowDelegate::ButtonRect(view->visualRect(FRow.Index()), FButton);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, where.center());
}

} // namespace guitest
