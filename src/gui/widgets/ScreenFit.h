#pragma once
#include <QRect>

class QWidget;

// Window sizes saved or designed for one screen and scale, brought within another: a size
// saved at 1x is twice as large in the units of a 2x screen.
class TScreenFit
{
public:
    // The rectangle no larger than area and moved inside it, as little as it takes.
    static QRect Fit(const QRect &rect, const QRect &area);
    // The window's size bounded by the available area of its screen (the primary one
    // before it has one), its frame included.
    static void FitOnScreen(QWidget &window);
};
