/*
 * Shows the video rows in a list view and turns keys, mouse and drops into signals, leaving the
 * acting on them to whoever is connected. Delete, Enter and a dropped link each emit a signal, and
 * the menu key, Shift+F10 and a keyboard context menu event meet in RequestRowMenu, which emits
 * Qt's own customContextMenuRequested. The row under the mouse is kept between move and leave
 * events, so that the row just left is repainted too.
 */
#include "gui/rows/VideoListView.h"

#include "gui/rows/VideoRowDelegate.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

TVideoListView::TVideoListView(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("VideoList"));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a button is held, and the hover repaint in
    // mouseMoveEvent would not run.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Links are dropped here; rows are not dragged about.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows stand on the window's colour, as panels do; the bars' grooves stand out on it.
    viewport()->setBackgroundRole(QPalette::Window);
    // Three single steps scroll about one row; scrolling is per pixel, so the step has to be given
    // in pixels.
    verticalScrollBar()->setSingleStep(TVideoRowDelegate::RowHeight / 3);
}

QList<int> TVideoListView::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model gives rows in the order of its ranges, not of the list, so they are
    // sorted here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TVideoListView::RequestRowMenu()
{
    // With no current row the first one stands in; an empty list asks for no menu.
    QModelIndex index = currentIndex();
    if (!index.isValid() && model() && model()->rowCount() > 0)
        index = model()->index(0, 0);
    if (!index.isValid())
        return;
    // Scrolling comes first: the receiver finds the row again from the point, which works only if
    // the row lies inside the viewport. For a row 600 wide starting at 0, the point is at x = 200.
    scrollTo(index);
    // Where a mouse would have asked: the middle of the row's title part.
    const QRect rect = visualRect(index);
    Q_EMIT customContextMenuRequested(QPoint(rect.left() + rect.width() / 3, rect.center().y()));
}

bool TVideoListView::viewportEvent(QEvent *event)
{
    // The menu key and Shift+F10 open the row menu at the current row, not at the mouse.
    if (event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        RequestRowMenu();
        event->accept();
        return true;
    }
    return QListView::viewportEvent(event);
}

void TVideoListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // A list reached by the keyboard has a row to act on at once.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void TVideoListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        RequestRowMenu();
        event->accept();
        return;
    }
    // The numeric pad's Enter arrives with KeypadModifier, so it is let through as well. With
    // Ctrl, Shift or Alt held, these keys go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Delete:
            Q_EMIT DeleteRequested();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT DownloadRequested();
            event->accept();
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void TVideoListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    // The painted buttons light up under the mouse: the row under it is repainted as it moves.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (FHovered.isValid() && FHovered != index)
        viewport()->update(visualRect(FHovered));
    if (index.isValid())
        viewport()->update(visualRect(index));
    // Kept as a persistent index, so it follows its row when others are inserted or removed, and
    // turns invalid when its own row goes.
    FHovered = index;
}

void TVideoListView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    if (FHovered.isValid())
        viewport()->update(visualRect(FHovered));
    FHovered = QPersistentModelIndex();
}

void TVideoListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base class would let the model decide whether a drop fits, so it is not called; the test is
// the same as on entering.
void TVideoListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVideoListView::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    // Text wins over links; of several links only the first is taken.
    QString text = mime->hasText() ? mime->text() : QString();
    if (text.isEmpty() && mime->hasUrls() && !mime->urls().isEmpty())
        text = mime->urls().first().toString();
    event->acceptProposedAction();
    // The position is sent in screen coordinates, so the receiver need not know the viewport.
    Q_EMIT LinkDropped(text, viewport()->mapToGlobal(event->position().toPoint()));
}
