#pragma once
#include "gui/widgets/SubWindow.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The shared progress window of every long operation. It has no close button; the
// operation that showed it hides it.
class TProgressForm : public TSubWindow
{
    Q_OBJECT
public:
    TProgressForm();

    // Called when the user presses Abort.
    std::function<void()> OnAbort;

    void SetText(const QString &text);
    QString Text() const;
    void SetAbortEnabled(bool enabled);
    void SetBar(int position, int max);
    void SetMarquee(bool marquee);
    bool IsMarquee() const { return FMarquee; }
    int BarPosition() const { return FPosition; }
    int BarMax() const { return FMax; }
    // Closes the window: the operation that showed it is done. Any other close (the
    // window manager's Alt+F4) is refused, as it would leave the operation running
    // behind a disabled main window with no Abort in reach.
    void Finish();

    QLabel *ProgressLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *AbortBtn = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ApplyBar();
    bool FMarquee = false;
    int FPosition = 0;
    int FMax = 100;
    bool FFinishing = false;
};
