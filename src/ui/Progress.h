#pragma once
#include "SubWindow.h"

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
};
