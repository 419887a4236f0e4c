#include "gui/settings/PasswordPrompt.h"
#include "core/settings/SettingsManager.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>

void TPasswordPrompt::AskIfNeeded(QWidget *parent, const std::shared_ptr<TSettingsManager> &settings)
{
    if (!settings)
        return;
    settings->Load();
    const TSettings &s = settings->Settings();
    if (!s.UseUserName || s.UserName.trimmed().isEmpty() || !s.Password.isEmpty() || settings->KeyringAvailable())
        return;
    auto *dialog = new QInputDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("PasswordPrompt"));
    dialog->setWindowTitle(QCoreApplication::translate("TPasswordPrompt", "Account password"));
    dialog->setLabelText(QCoreApplication::translate("TPasswordPrompt", "No keyring answers: the password of the account \"%1\" is kept in memory "
                                        "only, until the program ends.\n\nPassword:")
                             .arg(s.UserName));
    dialog->setTextEchoMode(QLineEdit::Password);
    std::weak_ptr<TSettingsManager> weak = settings;
    QObject::connect(dialog, &QInputDialog::textValueSelected, dialog, [weak](const QString &password) {
        if (const auto manager = weak.lock())
            manager->KeepPasswordForRun(password);
    });
    dialog->open();
}
