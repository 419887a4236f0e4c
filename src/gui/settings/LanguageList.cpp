/*
 * Builds the language choice for the settings; selecting the current entry and storing the user's
 * choice are left to the caller.
 */
#include "gui/settings/LanguageList.h"
#include "core/app/Translations.h"

#include <QComboBox>
#include <QCoreApplication>

QComboBox *TLanguageList::Create(QWidget *parent, const QString &appDir)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("LanguageList"));
    list->addItem(QCoreApplication::translate("TSettingsForm", "System language"), QString());
    // English is named by hand, as QLocale would call plain "en" "American English".
    for (const QString &code : TTranslations::Shipped(appDir))
        list->addItem(code == QLatin1String("en") ? QStringLiteral("English") : QLocale(code).nativeLanguageName(), code);
    list->setMinimumWidth(160);
    list->setToolTip(QCoreApplication::translate("TSettingsForm", "The language of the program's texts, from its next start"));
    return list;
}
