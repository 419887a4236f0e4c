#pragma once
#include <QCache>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

class TVideoListModel;

// Paints one row of the video list: picture, title, the three choices, state image and
// text, progress bar and the row's Download / Stop / Remove buttons. The buttons are
// painted, not widgets; clicks on them are found here and raised as ButtonClicked.
class TVideoRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum TButton {
        NoButton,
        FormatButton,
        SubtitleButton,
        EncodingButton,
        DownloadButton,
        StopButton,
        DeleteButton,
        // In the remove button's place while the row downloads.
        PauseButton
    };
    Q_ENUM(TButton)

    static constexpr int RowHeight = 75;
    static constexpr int PictureWidth = 89;
    static constexpr int PictureHeight = 70;

    // dataFolder: where the state images 0.png..3.png are.
    TVideoRowDelegate(TVideoListModel &model, const QString &dataFolder, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where a button is painted in a row occupying rowRect.
    static QRect ButtonRect(const QRect &rowRect, TButton button);
    // The button shown at pos in this row (hidden buttons are not there), or NoButton.
    TButton ButtonAt(const QRect &rowRect, const QModelIndex &index, const QPoint &pos) const;
    bool IsButtonShown(const QModelIndex &index, TButton button) const;
    bool IsButtonEnabled(const QModelIndex &index, TButton button) const;
    static QString ButtonHint(TButton button);
    // The tooltip shown at pos in this row (markup in it escaped), empty where there is none.
    QString ToolTipAt(const QRect &rowRect, const QModelIndex &index, const QPoint &pos, QRect *area = nullptr) const;
    // The path of the state image a row shows.
    QString StateImagePath(int stateImg) const;
    // Pictures decoded so far (bounded).
    int CachedPictures() const { return FPictures.count(); }

Q_SIGNALS:
    void ButtonClicked(const QModelIndex &index, TVideoRowDelegate::TButton button);

private:
    QPixmap Picture(const QModelIndex &index) const;
    QPixmap StateImage(int stateImg) const;
    void PaintChoice(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                     TButton button, const QString &text, const QPoint &mouse) const;
    void PaintRowButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                        TButton button, const QPoint &mouse) const;

    TVideoListModel &FModel;
    QString FDataFolder;
    // Pictures scaled to the panel, for rows that have been painted.
    mutable QCache<quintptr, QPixmap> FPictures;
    mutable QPixmap FStateImages[4];
    mutable bool FStateImageLoaded[4] = {false, false, false, false};
    QPersistentModelIndex FPressedIndex;
    TButton FPressedButton = NoButton;
};
