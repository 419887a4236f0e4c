#pragma once
#include <QString>

#include <functional>

class QWidget;

// The message boxes a dialog may show, as replaceable functions: the program uses the
// standard boxes, tests put answers in their place so that nothing blocks.
struct TDialogPrompts
{
    // "Confirm" box with the question icon; true for Yes.
    std::function<bool(QWidget *parent, const QString &text)> Confirm;
    // Error icon and OK.
    std::function<void(QWidget *parent, const QString &caption, const QString &text)> Error;
    // Information icon and OK.
    std::function<void(QWidget *parent, const QString &caption, const QString &text)> Info;

    // The program's standard boxes.
    static TDialogPrompts Standard();
};
