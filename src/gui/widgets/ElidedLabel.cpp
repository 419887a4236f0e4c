/*
 * Paints a single line of plain text cut with an ellipsis at the widget's current width. The full
 * text stays in text(), so widening the label shows more of it again.
 */
#include "gui/widgets/ElidedLabel.h"

#include <QPainter>
#include <QTextDocument>
#include <QStyle>
#include <QStyleOption>

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Ignored lets a layout make the label narrower than its size hint, which leaves the cutting
    // to paintEvent.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetPlainToolTip(const QString &text)
{
    // Only text Qt might take for markup is escaped and wrapped; pre-wrap keeps its spaces and
    // line breaks.
    setToolTip(Qt::mightBeRichText(text)
                   ? QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>")
                   : text);
}

QSize TElidedLabel::minimumSizeHint() const
{
    return QSize(10, fontMetrics().height());
}

QSize TElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()), fontMetrics().height());
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
