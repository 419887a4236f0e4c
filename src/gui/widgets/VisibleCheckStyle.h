#pragma once
#include <QProxyStyle>

class QAbstractItemView;

// Fusion draws the empty check box of a list's item nearly black on black in the dark look:
// the boxes get an outline in the text colour, which shows in both looks. The focus frame
// of the current item is drawn plainly in the highlight colour.
class TVisibleCheckStyle : public QProxyStyle
{
public:
    TVisibleCheckStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;

    // Gives the view this style; the view owns it.
    static void Apply(QAbstractItemView *view);
};
