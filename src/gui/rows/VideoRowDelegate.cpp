/*
 * Draws the list's rows by hand and works out which painted button or text lies under the mouse.
 * One set of rectangle functions, fed with the row's rectangle, serves painting, clicks and
 * tooltips, so the three agree on where things are. paint takes texts, look and progress from the
 * model's roles, and pictures and state images from caches filled on first use. editorEvent keeps
 * a press in FPressedButton and FPressedIndex, which the paint methods read to show the button
 * sunken; the release clears them and may raise ButtonClicked. The model is held by reference and
 * has to stay alive while the delegate is in use.
 */
#include "gui/rows/VideoRowDelegate.h"

#include "gui/widgets/Icons.h"
#include "gui/rows/VideoListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QHelpEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>
#include <QStyleOptionToolButton>
#include <QTextDocument>
#include <QToolTip>

namespace {
constexpr int ContentHeight = TVideoRowDelegate::RowHeight - 2; // a 2-pixel line closes the row
// Room at the right edge for the 36-pixel buttons, which start 3 pixels into it and so leave 3
// pixels after them.
constexpr int RightColumn = 42;

// The text column starts after the picture, the two 1-pixel lines beside it and a 6-pixel gap: 89
// + 2 + 6 = 97 pixels from the row's left.
int MiddleLeft(const QRect &r) { return r.left() + TVideoRowDelegate::PictureWidth + 2 + 6; }
// A row 600 wide gives 600 - 42 - 4 = 554. It adds width() to left() because QRect::right() is one
// less than that sum.
int MiddleRight(const QRect &r) { return r.left() + r.width() - RightColumn - 4; }
QRect TitleRect(const QRect &r) { return QRect(MiddleLeft(r), r.top() + 3, MiddleRight(r) - MiddleLeft(r), 18); }
QRect StateImageRect(const QRect &r) { return QRect(MiddleLeft(r), r.top() + 53, 30, 18); }
QRect ProgressRect(const QRect &r) { return QRect(MiddleRight(r) - 120, r.top() + 54, 120, 16); }
// The text gets what lies between the state image and the bar. In a row 600 wide at x 0 it starts
// at 97 + 34 = 131 and the bar at 554 - 120 = 434, which leaves 434 - 4 - 131 = 299 pixels. The
// floor of 0 keeps a very narrow row from giving a negative width.
QRect StateTextRect(const QRect &r)
{
    const int left = MiddleLeft(r) + 34;
    return QRect(left, r.top() + 53, qMax(0, ProgressRect(r).left() - 4 - left), 18);
}

// Shown where a site gives no picture: a quiet play sign on the black panel.
void PaintNoPicture(QPainter *painter, const QRect &rect)
{
    // Without save and restore the antialiasing, pen and brush set here would carry over into the
    // rest of the row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect).center();
    // For the 89 x 70 picture box the radius is 70 / 4 = 17.5. The triangle reaches r / 3 to the
    // left and r / 2 to the right of the centre.
    const qreal r = qMin(rect.width(), rect.height()) / 4.0;
    painter->setPen(QPen(QColor(110, 110, 110), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(c, r, r);
    const QPointF triangle[3] = {{c.x() - r / 3, c.y() - r / 2}, {c.x() - r / 3, c.y() + r / 2}, {c.x() + r / 2, c.y()}};
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(110, 110, 110));
    painter->drawPolygon(triangle, 3);
    painter->restore();
}

// The option carries the view itself, while mouse positions and repaints belong to its viewport.
// Null when there is no widget or it is not an item view, so callers test the result.
QWidget *ViewportOf(const QStyleOptionViewItem &option)
{
    auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    return view ? view->viewport() : nullptr;
}
} // namespace

TVideoRowDelegate::TVideoRowDelegate(TVideoListModel &model, const QString &dataFolder, QObject *parent)
    : QStyledItemDelegate(parent), FModel(model), FDataFolder(dataFolder)
{
    // About 16 MB of scaled pictures: several screens' worth of rows.
    FPictures.setMaxCost(16 * 1024 * 1024);
    // A removed row's picture goes with it (a new item may reuse the address).
    connect(&model, &TVideoListModel::PictureChanged, this,
            [this](const TVideoItem *item) { FPictures.remove(quintptr(item)); });
    // This has to run before the removal, while ItemAt still finds the items by row number. Both
    // handlers use the item's address only as a key.
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            FPictures.remove(quintptr(FModel.ItemAt(row)));
    });
}

// Pure geometry: it gives a place for a button even when the row does not show it, so callers ask
// IsButtonShown first. NoButton gives an empty rectangle, which contains no point.
QRect TVideoRowDelegate::ButtonRect(const QRect &r, TButton button)
{
    const int choicesTop = r.top() + 24;
    const int left = MiddleLeft(r);
    const int columnLeft = r.left() + r.width() - RightColumn + 3;
    switch (button) {
    case FormatButton:
        return QRect(left, choicesTop, 125, 24);
    case SubtitleButton:
        return QRect(left + 129, choicesTop, 116, 24);
    case EncodingButton:
        // Takes the rest of the text column, but at least 60 pixels. A row 600 wide at x 0 gives
        // 554 - (97 + 249) = 208; the minimum applies below a row width of 452.
        return QRect(left + 249, choicesTop, qMax(60, MiddleRight(r) - (left + 249)), 24);
    case DownloadButton:
    case StopButton:
        // They share the upper place and are never shown together.
        return QRect(columnLeft, r.top() + 1, 36, 36);
    case DeleteButton:
    case PauseButton:
        // Remove goes with a row that does not download; Pause with one that does.
        return QRect(columnLeft, r.top() + ContentHeight - 1 - 36, 36, 36);
    case NoButton:
        break;
    }
    return QRect();
}

// The row's look decides: Normal shows Download and Delete, Downloading shows Stop and Pause, and
// other looks show Delete alone. The three choices fall to the default and are shown in every
// look.
bool TVideoRowDelegate::IsButtonShown(const QModelIndex &index, TButton button) const
{
    const auto look = TRowLook(index.data(TVideoListModel::LookRole).toInt());
    switch (button) {
    case DownloadButton:
        return look == TRowLook::Normal;
    case StopButton:
    case PauseButton:
        return look == TRowLook::Downloading;
    case DeleteButton:
        return look != TRowLook::Downloading;
    case NoButton:
        return false;
    default:
        return true;
    }
}

// Says only whether a button takes input, not whether it is shown. Delete falls to the default
// together with the format and encoding choices, so ChoicesEnabledRole switches these three at
// once.
bool TVideoRowDelegate::IsButtonEnabled(const QModelIndex &index, TButton button) const
{
    switch (button) {
    case DownloadButton:
    case StopButton:
    case PauseButton:
        return true;
    case SubtitleButton:
        return index.data(TVideoListModel::SubtitleEnabledRole).toBool();
    case NoButton:
        return false;
    default:
        return index.data(TVideoListModel::ChoicesEnabledRole).toBool();
    }
}

// The first match in the list wins. Testing IsButtonShown before the rectangle is what tells
// Download from Stop and Delete from Pause, as each pair shares one place. A disabled button is
// still found, so it keeps its tooltip; editorEvent checks IsButtonEnabled itself.
TVideoRowDelegate::TButton TVideoRowDelegate::ButtonAt(const QRect &rowRect, const QModelIndex &index,
                                                       const QPoint &pos) const
{
    for (TButton b : {FormatButton, SubtitleButton, EncodingButton, DownloadButton, StopButton, DeleteButton, PauseButton})
        if (IsButtonShown(index, b) && ButtonRect(rowRect, b).contains(pos))
            return b;
    return NoButton;
}

QString TVideoRowDelegate::ButtonHint(TButton button)
{
    switch (button) {
    case FormatButton:
        return tr("Select video or audio format to download");
    case SubtitleButton:
        return tr("Select subtitle language to download and mux");
    case EncodingButton:
        return tr("Select the format to encode downloaded video or audio");
    case DownloadButton:
        return tr("Download this video");
    case StopButton:
        return tr("Stop downloading this video");
    case DeleteButton:
        return tr("Remove this video from list");
    case PauseButton:
        return tr("Pause this download; Download goes on from where it stopped");
    case NoButton:
        break;
    }
    return QString();
}

QString TVideoRowDelegate::StateImagePath(int stateImg) const
{
    return FDataFolder + QLatin1Char('/') + QString::number(stateImg) + QStringLiteral(".png");
}

// Loads each image once, on first need. The flag is separate from the pixmap so that a file that
// fails to load is remembered as a null pixmap and not tried again at each paint. Numbers outside
// 0 to 3 give a null pixmap, and paint then leaves the place empty.
QPixmap TVideoRowDelegate::StateImage(int stateImg) const
{
    if (stateImg < 0 || stateImg > 3)
        return QPixmap();
    if (!FStateImageLoaded[stateImg]) {
        FStateImages[stateImg] = QPixmap(StateImagePath(stateImg));
        FStateImageLoaded[stateImg] = true;
    }
    return FStateImages[stateImg];
}

// Looks in the cache by the item's address, which stays the same when rows above are added or
// removed, unlike the row number. On a miss it decodes the model's bytes, fits them into 89 x 70
// and stores the result. Empty or undecodable data gives a null pixmap, for which paint draws the
// play sign.
QPixmap TVideoRowDelegate::Picture(const QModelIndex &index) const
{
    const quintptr key = quintptr(FModel.ItemAt(index.row()));
    if (QPixmap *cached = FPictures.object(key))
        return *cached;
    // Decoded straight at the size shown: the JPEG reader then skips most of the work.
    const QByteArray data = FModel.PictureData(index.row());
    QImage image;
    if (!data.isEmpty()) {
        QBuffer buffer;
        buffer.setData(data);
        QImageReader reader(&buffer);
        // Read from the header, before decoding. It is invalid when the format cannot tell its
        // size, and the scaling then happens after the read.
        const QSize full = reader.size();
        const QSize box(PictureWidth, PictureHeight);
        // A 1280 x 720 picture is limited by its width and becomes 89 x 50. A very flat one, say
        // 2000 x 10, would come out 0 pixels high, so each side is raised to at least 1.
        if (full.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        image = reader.read();
        // Catches formats that cannot scale while decoding. Smaller pictures keep their size and
        // are centred by paint.
        if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    auto *pixmap = new QPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // Copied before the insert, because QCache takes ownership and may delete the object at once
    // if its cost is over the limit. The cost is the size in bytes, 89 x 50 x 4 = 17800 for a wide
    // picture; a null pixmap counts as 64, so that empty entries are bounded too.
    const QPixmap result = *pixmap;
    // A row without a picture is remembered too, so its file is not read at every paint.
    FPictures.insert(key, pixmap, qMax(64, int(result.width() * result.height() * 4)));
    return result;
}

// Draws one of the three choices as a push button's bevel from the style with its own caption on
// top. mouse is in the same viewport coordinates as option.rect.
void TVideoRowDelegate::PaintChoice(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                    TButton button, const QString &text, const QPoint &mouse) const
{
    QStyleOptionButton opt;
    opt.initFrom(option.widget);
    opt.rect = ButtonRect(option.rect, button);
    // initFrom copied the state of the whole view, such as its focus and hover. It is cleared so
    // that only this button's own state is drawn.
    opt.state = QStyle::State_None;
    const bool enabled = IsButtonEnabled(index, button) && (option.state & QStyle::State_Enabled);
    if (enabled) {
        opt.state |= QStyle::State_Enabled;
        if (opt.rect.contains(mouse))
            opt.state |= QStyle::State_MouseOver;
    }
    // The index is compared as well as the button, otherwise the same button would look pressed in
    // every row.
    const bool pressed = FPressedButton == button && FPressedIndex == index;
    opt.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    opt.palette = option.palette;
    opt.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    // The caption is drawn elided; the style would cut it off.
    style->drawControl(QStyle::CE_PushButtonBevel, &opt, painter, option.widget);
    // Leaves 6 pixels on both sides, so the 125-pixel format button has 113 pixels for its caption
    // before it is elided.
    const QRect textRect = opt.rect.adjusted(6, 0, -6, 0);
    painter->save();
    painter->setPen(opt.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter->setFont(option.font);
    painter->drawText(textRect, Qt::AlignCenter,
                      QFontMetrics(option.font).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

// Draws one of the right column's buttons, or nothing when the row's look hides it, so paint can
// call it for all four. With State_AutoRaise a button stays flat until the mouse is over it or it
// is pressed.
void TVideoRowDelegate::PaintRowButton(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index, TButton button, const QPoint &mouse) const
{
    if (!IsButtonShown(index, button))
        return;
    QStyleOptionToolButton opt;
    opt.initFrom(option.widget);
    opt.rect = ButtonRect(option.rect, button);
    opt.palette = option.palette;
    opt.state = QStyle::State_AutoRaise;
    const bool enabled = IsButtonEnabled(index, button) && (option.state & QStyle::State_Enabled);
    if (enabled) {
        opt.state |= QStyle::State_Enabled;
        if (opt.rect.contains(mouse))
            opt.state |= QStyle::State_MouseOver | QStyle::State_Raised;
        if (FPressedButton == button && FPressedIndex == index)
            opt.state |= QStyle::State_Sunken;
    }
    // The last branch covers every other value, so a new row button needs its own case here or it
    // gets the delete icon.
    const int image = button == DownloadButton ? TIcons::riDownload
                      : button == StopButton   ? TIcons::riStop
                      : button == PauseButton  ? TIcons::riPause
                                               : TIcons::riDelete;
    opt.icon = TIcons::Row(image);
    opt.iconSize = QSize(22, 22);
    opt.toolButtonStyle = Qt::ToolButtonIconOnly;
    opt.subControls = QStyle::SC_ToolButton;
    opt.activeSubControls = QStyle::SC_None;
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawComplexControl(QStyle::CC_ToolButton, &opt, painter, option.widget);
}

// Paints from back to front: the style's panel, the picture and lines, then texts, choices, bar
// and row buttons. The panel has to come first, as it would cover the rest. The outer save and
// restore return the painter unchanged for the next row.
void TVideoRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // The copy filled by initStyleOption serves the background panel; the later steps use the
    // option as the view gave it.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect r = option.rect;
    painter->save();
    // Selection and hover come from the style, as every other list shows them.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    // Picture on a black panel, a line beside it and one below the row.
    const QRect panel(r.left(), r.top(), PictureWidth, ContentHeight);
    painter->fillRect(panel, Qt::black);
    const QPixmap picture = Picture(index);
    // The 70-pixel picture box sits (73 - 70) / 2 = 1 pixel below the top of the black panel.
    const QRect pictureBox(r.left(), r.top() + (ContentHeight - PictureHeight) / 2, PictureWidth, PictureHeight);
    if (picture.isNull()) {
        PaintNoPicture(painter, pictureBox);
    } else {
        QRect target(QPoint(), picture.size());
        target.moveCenter(pictureBox.center());
        painter->drawPixmap(target, picture);
    }
    const QPalette &pal = option.palette;
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(r.left() + PictureWidth, r.top(), r.left() + PictureWidth, r.top() + ContentHeight - 1);
    painter->setPen(pal.color(QPalette::Light));
    painter->drawLine(r.left() + PictureWidth + 1, r.top(), r.left() + PictureWidth + 1, r.top() + ContentHeight - 1);
    painter->setPen(pal.color(QPalette::Mid));
    // The two closing lines lie at offsets 73 and 74, just under the 73-pixel content, and so fill
    // the row height of 75.
    painter->drawLine(r.left(), r.top() + ContentHeight, r.right(), r.top() + ContentHeight);
    painter->setPen(pal.color(QPalette::Light));
    painter->drawLine(r.left(), r.top() + ContentHeight + 1, r.right(), r.top() + ContentHeight + 1);

    const bool selected = option.state & QStyle::State_Selected;
    // A disabled view greys the texts, while a window without focus still uses the Active colours.
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
    const QColor textColor = pal.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

    // Title, bold and cut to the room there is.
    QFont titleFont = option.font;
    titleFont.setBold(true);
    painter->setFont(titleFont);
    painter->setPen(textColor);
    const QRect title = TitleRect(r);
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(index.data(TVideoListModel::TitleRole).toString(),
                                                         Qt::ElideRight, title.width()));

    // The point (-1, -1) is outside the viewport and stands for no mouse. The real position is
    // looked up only for the hovered row, so other rows show no hovered button.
    QPoint mouse(-1, -1);
    if (QWidget *viewport = ViewportOf(option); viewport && (option.state & QStyle::State_MouseOver))
        mouse = viewport->mapFromGlobal(QCursor::pos());
    PaintChoice(painter, option, index, FormatButton, index.data(TVideoListModel::FormatTextRole).toString(), mouse);
    PaintChoice(painter, option, index, SubtitleButton, index.data(TVideoListModel::SubtitleTextRole).toString(),
                mouse);
    PaintChoice(painter, option, index, EncodingButton, index.data(TVideoListModel::EncodingTextRole).toString(),
                mouse);

    // State image, state text, progress bar.
    const QPixmap stateImage = StateImage(index.data(TVideoListModel::StateImgRole).toInt());
    if (!stateImage.isNull()) {
        const QRect box = StateImageRect(r);
        // A small image keeps its size; each side is limited to the 30 x 18 box, so a 48 x 16
        // image is drawn 30 x 16.
        QRect target(QPoint(), stateImage.size().boundedTo(box.size()));
        target.moveCenter(box.center());
        painter->drawPixmap(target, stateImage);
    }
    painter->setFont(option.font);
    painter->setPen(textColor);
    const QRect stateText = StateTextRect(r);
    painter->drawText(stateText, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(index.data(TVideoListModel::StateTextRole).toString(),
                                                    Qt::ElideRight, stateText.width()));

    QStyleOptionProgressBar bar;
    bar.initFrom(option.widget);
    bar.rect = ProgressRect(r);
    bar.palette = option.palette;
    bar.state = (option.state & QStyle::State_Enabled) | QStyle::State_Horizontal;
    bar.minimum = 0;
    // Qt shows a bar whose minimum and maximum are both 0 as a busy indicator. A maximum of at
    // least 1 keeps a row with no known total at an empty bar.
    bar.maximum = qMax(1, index.data(TVideoListModel::ProgressMaxRole).toInt());
    bar.progress = index.data(TVideoListModel::ProgressRole).toInt();
    bar.textVisible = false;
    // An empty bar is only its groove (the style would draw a sliver of a chunk).
    style->drawControl(QStyle::CE_ProgressBarGroove, &bar, painter, option.widget);
    if (bar.progress > bar.minimum) {
        // The contents rectangle is worked out from bar.rect while that still holds the whole bar,
        // and only then replaces it.
        bar.rect = style->subElementRect(QStyle::SE_ProgressBarContents, &bar, option.widget);
        style->drawControl(QStyle::CE_ProgressBarContents, &bar, painter, option.widget);
    }

    PaintRowButton(painter, option, index, DownloadButton, mouse);
    PaintRowButton(painter, option, index, StopButton, mouse);
    PaintRowButton(painter, option, index, DeleteButton, mouse);
    PaintRowButton(painter, option, index, PauseButton, mouse);
    painter->restore();
}

// The height is the same for every row, as the rectangle functions use fixed offsets. The width
// follows the view but does not go below 400.
QSize TVideoRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(qMax(400, option.rect.width()), RowHeight);
}

// Turns mouse events on a row into button clicks. True means the event was used here; false is
// returned for presses beside a button, on a disabled one or with another mouse button, and for
// other events.
bool TVideoRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click, so it has to count as a press
    // too.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const TButton b = ButtonAt(option.rect, index, mouse->position().toPoint());
        if (b == NoButton || !IsButtonEnabled(index, b))
            return false;
        // Kept as a persistent index, so the press stays with its row if rows are added or removed
        // before the release.
        FPressedIndex = index;
        FPressedButton = b;
        if (QWidget *viewport = ViewportOf(option))
            viewport->update(option.rect);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (FPressedButton == NoButton)
            return false;
        // Both values are taken before the reset below, which would otherwise make the comparison
        // useless.
        const TButton pressed = FPressedButton;
        const bool sameRow = FPressedIndex == index;
        // Cleared before ButtonClicked is raised, so a slot that changes the model or opens a menu
        // does not find the button still pressed. If a row starts downloading between press and
        // release, ButtonAt now finds Stop where Download was pressed, and no click is raised.
        FPressedButton = NoButton;
        FPressedIndex = QPersistentModelIndex();
        // The whole viewport is repainted, because the release may come on another row than the
        // one drawn as pressed.
        if (QWidget *viewport = ViewportOf(option))
            viewport->update();
        // A click is a press and a release on the same button that still takes input.
        if (sameRow && ButtonAt(option.rect, index, mouse->position().toPoint()) == pressed
            && IsButtonEnabled(index, pressed))
            Q_EMIT ButtonClicked(index, pressed);
        return true;
    }
    default:
        return false;
    }
}

// Looks for a button first, then the title, then the state area, whose united rectangles also
// cover the gaps between them. A tip that Qt would take for rich text is escaped and put in a
// paragraph, so "<b>x</b>" appears letter for letter; pre-wrap keeps its line breaks. Other tips
// pass unchanged.
QString TVideoRowDelegate::ToolTipAt(const QRect &rowRect, const QModelIndex &index, const QPoint &pos,
                                     QRect *area) const
{
    QString tip;
    QRect where;
    if (const TButton b = ButtonAt(rowRect, index, pos); b != NoButton) {
        tip = ButtonHint(b);
        where = ButtonRect(rowRect, b);
    } else if (TitleRect(rowRect).contains(pos)) {
        tip = index.data(TVideoListModel::TitleRole).toString();
        where = TitleRect(rowRect);
    } else if (StateTextRect(rowRect).united(StateImageRect(rowRect)).united(ProgressRect(rowRect)).contains(pos)) {
        tip = index.data(TVideoListModel::StateTipRole).toString();
        where = StateTextRect(rowRect).united(ProgressRect(rowRect));
    }
    // Callers that need only the text may pass null. Where there is no tip, an empty rectangle is
    // handed back.
    if (area)
        *area = where;
    // Plain text: a title or an engine line is never read as markup.
    if (Qt::mightBeRichText(tip))
        tip = QStringLiteral("<p style=\"white-space:pre-wrap\">") + tip.toHtmlEscaped() + QStringLiteral("</p>");
    return tip;
}

bool TVideoRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QRect area;
    const QString tip = ToolTipAt(option.rect, index, event->pos(), &area);
    // Hides a tip left from another place in the row; otherwise it could stay while the mouse is
    // over an empty part.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // area is in viewport coordinates, so the viewport is passed with it. Qt hides the tip once
    // the mouse leaves that area, and moving to the next button asks for a new one.
    QToolTip::showText(event->globalPos(), tip, view->viewport(), area);
    return true;
}
