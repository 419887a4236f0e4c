#include "core/app/Translations.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace {
const QString Prefix = QStringLiteral("morvane_");

QString TranslationsDir(const QString &appDir)
{
    return appDir + QStringLiteral("/translations");
}
} // namespace

QStringList TTranslations::Shipped(const QString &appDir)
{
    QStringList codes{QStringLiteral("en")};
    const QStringList files = QDir(TranslationsDir(appDir)).entryList({Prefix + QStringLiteral("*.qm")}, QDir::Files,
                                                                     QDir::Name);
    for (const QString &file : files) {
        const QString code = file.mid(Prefix.size(), file.size() - Prefix.size() - 3);
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}

QString TTranslations::SettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/MorvaneVideoDownloader/settings.ini");
}

QString TTranslations::Setting(const QString &settingsFile)
{
    TIniFile ini;
    ini.LoadFromFile(settingsFile);
    return ini.Value(QStringLiteral("General"), QStringLiteral("Language")).value_or(QString()).trimmed().left(32);
}

QLocale TTranslations::Chosen(const QString &setting)
{
    if (setting.isEmpty())
        return QLocale::system();
    const QLocale chosen(setting);
    // A name Qt does not know gives the C locale: the system's then.
    return chosen.language() == QLocale::C ? QLocale::system() : chosen;
}

QString TTranslations::Install(const QString &appDir, const QString &setting)
{
    const QLocale locale = Chosen(setting);
    QLocale::setDefault(locale);
    // Owned by the application: they live as long as it does.
    auto *own = new QTranslator(QCoreApplication::instance());
    // Tries each of the locale's languages in turn (LANGUAGE may list several).
    QString taken = QStringLiteral("en");
    if (own->load(locale, QStringLiteral("morvane"), QStringLiteral("_"), TranslationsDir(appDir))) {
        QCoreApplication::installTranslator(own);
        taken = own->language().isEmpty() ? locale.name() : own->language();
    } else {
        delete own;
    }
    // Where the system sets no locale for numbers and dates (C, POSIX: LANGUAGE alone chose
    // the language), they follow the language of the texts.
    if (setting.isEmpty() && taken != QLatin1String("en")) {
        QString numeric;
        for (const char *name : {"LC_ALL", "LC_NUMERIC", "LANG"})
            if (numeric.isEmpty())
                numeric = qEnvironmentVariable(name);
        if (numeric.isEmpty() || numeric == QLatin1String("C") || numeric == QLatin1String("POSIX")
            || numeric.startsWith(QLatin1String("C.")))
            QLocale::setDefault(QLocale(taken));
    }
    if (taken != QLatin1String("en")) {
        auto *qt = new QTranslator(QCoreApplication::instance());
        if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt;
    }
    return taken;
}
