/*
 * Fills each prompt with a lambda that forwards to TMessageBoxes.
 */
#include "gui/window/DialogPrompts.h"

#include "gui/window/MessageBoxes.h"

TDialogPrompts TDialogPrompts::Standard()
{
    TDialogPrompts p;
    p.Confirm = [](QWidget *parent, const QString &text) { return TMessageBoxes::Confirm(parent, text); };
    // The box takes the text before the caption, so the two change places here, unlike in Info.
    p.Error = [](QWidget *parent, const QString &caption, const QString &text) {
        TMessageBoxes::Error(parent, text, caption);
    };
    p.Info = [](QWidget *parent, const QString &caption, const QString &text) {
        TMessageBoxes::Info(parent, caption, text);
    };
    return p;
}
