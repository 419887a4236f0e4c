#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>

// The language of the program's texts: the one chosen in the settings, else the system's
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). English is the source; the other languages are the
// translations/<program>_<code>.qm files beside the executable, with Qt's own translations
// for the standard dialogs and buttons.
class TTranslations
{
public:
    // The languages shipped beside the executable, as codes ("de"), English first.
    static QStringList Shipped(const QString &appDir);
    // Reads the language setting ([General] Language) of settings.ini; "" means the system's.
    static QString Setting(const QString &settingsFile);
    // The locale the texts, dates and numbers follow for Setting.
    static QLocale Chosen(const QString &setting);
    // Installs the translations into the running application and makes the chosen locale the
    // default one (numbers, sizes and dates). Returns the language taken ("en" for the source).
    static QString Install(const QString &appDir, const QString &setting);
    // The settings file the program reads (the application data folder's settings.ini).
    static QString SettingsFile();
};
