/*
 * Adds stronger focus frames and checkbox outlines to item views on top of the Fusion style.
 * Elements other than these two are drawn by the base style unchanged.
 */
#include "gui/widgets/VisibleCheckStyle.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

TVisibleCheckStyle::TVisibleCheckStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TVisibleCheckStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        // Fusion's focus frame of an item is all but invisible in both looks: a keyboard
        // user must see which entry Space would tick.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // A 2 pixel pen straddles the line it follows, so insetting by 1 keeps the frame inside
        // the item.
        painter->drawRect(option->rect.adjusted(1, 1, -1, -1));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // The base has drawn the checkbox by now, so the outline lands on top of it.
    if (element != PE_IndicatorItemViewItemCheck)
        return;
    QColor outline = option->palette.color(QPalette::Text);
    outline.setAlpha(120);
    painter->save();
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    // An outline drawn with a thin pen reaches one pixel past the rectangle's width and height,
    // hence the -1.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void TVisibleCheckStyle::Apply(QAbstractItemView *view)
{
    auto *style = new TVisibleCheckStyle;
    // setStyle does not take ownership; the parent makes the style die with its view.
    style->setParent(view);
    view->setStyle(style);
}
