#pragma once
#include <QListView>

// The list of rows: one fixed height per row so the view never measures them, several
// rows selectable, links dropped on it offered to the window, Delete and Enter for the
// selected rows.
class TVideoListView : public QListView
{
    Q_OBJECT
public:
    explicit TVideoListView(QWidget *parent = nullptr);

    // The rows selected now, in list order.
    QList<int> SelectedRows() const;
    // The row menu of the current row, as the menu key and Shift+F10 ask for it.
    void RequestRowMenu();

Q_SIGNALS:
    void LinkDropped(const QString &text, const QPoint &globalPos);
    void DeleteRequested();
    void DownloadRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPersistentModelIndex FHovered;
};
