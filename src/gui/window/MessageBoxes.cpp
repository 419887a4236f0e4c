#include "gui/window/MessageBoxes.h"

#include <QMessageBox>
#include <QWidget>

namespace {
// A box whose parent is disabled would be disabled too and could never be answered.
QWidget *UsableParent(QWidget *parent)
{
    if (!parent)
        return nullptr;
    QWidget *window = parent->window();
    return window->isEnabled() && window->isVisible() ? window : nullptr;
}

int Run(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, UsableParent(parent));
    // Messages carry outside text (titles, links, engine lines): never read it as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return box.exec();
}
} // namespace

bool TMessageBoxes::Confirm(QWidget *parent, const QString &text, const QString &caption)
{
    return Run(parent, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void TMessageBoxes::Error(QWidget *parent, const QString &text, const QString &caption)
{
    Run(parent, QMessageBox::Critical, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

void TMessageBoxes::Info(QWidget *parent, const QString &caption, const QString &text)
{
    Run(parent, QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}
