/*
 * Brings rectangles and windows within a screen's bounds. Fit works on plain rectangles and may
 * move them; FitOnScreen changes a window's size only and leaves its position to the caller.
 */
#include "gui/widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect TScreenFit::Fit(const QRect &rect, const QRect &area)
{
    if (!area.isValid())
        return rect;
    QRect fitted(rect.topLeft(), rect.size().boundedTo(area.size()));
    // Shrinking first keeps the upper limit from falling below the lower one, as std::clamp
    // requires. In an area from 0 and 1000 wide, a 300 wide rectangle at 900 moves to 700.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    return fitted;
}

void TScreenFit::FitOnScreen(QWidget &window)
{
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is the window manager's; before the first show it is not known yet.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
    // The minimum size is respected only as far as the room allows.
    const QSize wanted = window.size().boundedTo(room).expandedTo(window.minimumSize().boundedTo(room));
    if (wanted != window.size())
        window.resize(wanted);
}
