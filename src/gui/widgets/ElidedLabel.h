#pragma once
#include <QLabel>

// A one-line label that shortens its text with "..." instead of growing the row.
class TElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // Titles and engine lines are outside text: the tooltip shows them as written, never
    // as markup.
    void SetPlainToolTip(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
};
