#pragma once
#include <QPointer>
#include <QWidget>

// A window that belongs to the main window without being its child (so disabling the
// main window leaves it usable): it stays above the main window, opens centred over it
// and, when wanted, gives the main window back its input when it closes.
class TSubWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TSubWindow(Qt::WindowFlags flags = Qt::Tool);

    void SetMainWindow(QWidget *mainWindow) { FMainWindow = mainWindow; }
    QWidget *MainWindow() const { return FMainWindow; }
    // True: closing this window enables the main window and brings it to the front.
    void SetEnablesMainOnClose(bool value) { FEnablesMainOnClose = value; }

    // True (the default): Escape closes the window, as it does a dialog.
    void SetClosesOnEscape(bool value) { FClosesOnEscape = value; }

    // Disables the main window and shows this window (not modal).
    void ShowOverMain();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void BringMainToFront();

private:
    QPointer<QWidget> FMainWindow;
    bool FEnablesMainOnClose = true;
    bool FClosesOnEscape = true;
};
