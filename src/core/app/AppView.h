#pragma once
#include <QString>

// What the core needs from whoever shows it: the progress window, message boxes and
// the list of rows (whose rows themselves it learns from the core's TRowList). The window
// implements it with widgets; the headless program and the tests with plain output.
// Every call happens on the thread that owns the core.
class IAppView
{
public:
    virtual ~IAppView() = default;

    // The shared progress window. Show=false closes it and ignores the other arguments.
    virtual void ShowProgressWindow(bool show, const QString &text = QString(), bool abortEnabled = true,
                                    bool marquee = false) = 0;
    virtual void SetProgressBar(int position, int max) = 0;
    virtual void SetProgressText(const QString &text) = 0;
    virtual void SetProgressBarStyle(bool marquee) = 0;
    virtual bool IsProgressWindowVisible() const = 0;
    // True when the progress window is a window someone looks at (not a line of text or
    // nothing): only then is a quick operation's window left up for a moment.
    virtual bool ShowsProgressOnScreen() const { return false; }

    // "Error" box with the error icon and OK.
    virtual void ShowError(const QString &text) = 0;
    // Question box (Yes/No) with the question icon; true for Yes.
    virtual bool Confirm(const QString &text, const QString &caption = QStringLiteral("Confirm")) = 0;
    // Plain information box with a caption.
    virtual void ShowInfo(const QString &caption, const QString &text) = 0;
    virtual void ShowLogWindow() = 0;
    // A passing remark that needs no answer (the window's status bar).
    virtual void ShowNote(const QString &text) { Q_UNUSED(text); }

    // The row at this position of the core's list should come into sight.
    virtual void ScrollToItem(int itemIndex) = 0;
    virtual void LockUIForBatch() = 0;
    virtual void UnlockUIAfterBatch() = 0;
};

// A view that shows nothing and answers every question with "yes"; used by the
// headless program and tests that do not care about the screen.
class TNullAppView : public IAppView
{
public:
    void ShowProgressWindow(bool show, const QString &, bool, bool) override { FVisible = show; }
    void SetProgressBar(int, int) override {}
    void SetProgressText(const QString &) override {}
    void SetProgressBarStyle(bool) override {}
    bool IsProgressWindowVisible() const override { return FVisible; }
    void ShowError(const QString &) override {}
    bool Confirm(const QString &, const QString &) override { return true; }
    void ShowInfo(const QString &, const QString &) override {}
    void ShowLogWindow() override {}
    void ScrollToItem(int) override {}
    void LockUIForBatch() override {}
    void UnlockUIAfterBatch() override {}

private:
    bool FVisible = false;
};
