/*
 * Ties a separate top-level window to the main one. ShowOverMain disables the main window,
 * showEvent sizes and centres this one, and closeEvent enables the main window again unless that
 * is switched off. The main window is held by a QPointer, so each step copes with its being unset
 * or already destroyed.
 */
#include "gui/widgets/SubWindow.h"

#include "gui/widgets/ScreenFit.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

TSubWindow::TSubWindow(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

void TSubWindow::ShowOverMain()
{
    if (FMainWindow)
        FMainWindow->setEnabled(false);
    show();
    raise();
    activateWindow();
}

void TSubWindow::showEvent(QShowEvent *event)
{
    // Designed for a 1x screen: at a larger scale it may not fit whole.
    TScreenFit::FitOnScreen(*this);
    if (FMainWindow) {
        // The transient parent is what makes the window manager keep this window above the main
        // one; it needs native handles on both sides.
        if (windowHandle() && FMainWindow->windowHandle())
            windowHandle()->setTransientParent(FMainWindow->windowHandle());
        const QRect mainRect = FMainWindow->frameGeometry();
        QPoint topLeft = mainRect.center() - QPoint(width() / 2, height() / 2);
        // Centred over the main window, but never partly off the screen.
        if (QScreen *screen = FMainWindow->screen()) {
            const QRect area = screen->availableGeometry();
            // The inner qMax keeps the upper limit from dropping below the left edge. A frame
            // wider than the screen therefore starts at that edge and overhangs on the right.
            topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - frameGeometry().width())));
            topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() - frameGeometry().height())));
        }
        if (FMainWindow->isVisible())
            move(topLeft);
    }
    QWidget::showEvent(event);
}

void TSubWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && FEnablesMainOnClose)
        BringMainToFront();
}

void TSubWindow::keyPressEvent(QKeyEvent *event)
{
    if (FClosesOnEscape && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Closing this way passes through closeEvent, so the main window gets its input back here
        // too.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSubWindow::BringMainToFront()
{
    if (!FMainWindow)
        return;
    FMainWindow->setEnabled(true);
    FMainWindow->raise();
    FMainWindow->activateWindow();
}
