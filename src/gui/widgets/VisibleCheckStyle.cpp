#include "gui/widgets/VisibleCheckStyle.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

TVisibleCheckStyle::TVisibleCheckStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TVisibleCheckStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorItemViewItemCheck)
        return;
    QColor outline = option->palette.color(QPalette::Text);
    outline.setAlpha(120);
    painter->save();
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void TVisibleCheckStyle::Apply(QAbstractItemView *view)
{
    auto *style = new TVisibleCheckStyle;
    style->setParent(view);
    view->setStyle(style);
}
