#pragma once
#include <QHash>
#include <QString>

// Names of languages and countries in the language of the texts, from the ISO 639 and
// ISO 3166 catalogues of iso-codes (/usr/share/locale/<language>/LC_MESSAGES). "English
// (United Kingdom)" becomes "Englisch (Vereinigtes Königreich)" in German; a name the
// catalogues lack stays as it is.
class TLanguageNames
{
public:
    // Loads the catalogues of Language ("de", "pt_BR"); false when there are none.
    bool Load(const QString &language, const QString &localeDir = QStringLiteral("/usr/share/locale"));
    QString Translate(const QString &englishName) const;

    // The names for the language of the program's texts (QLocale's default).
    static const TLanguageNames &ForTexts();

private:
    // Reads a GNU message catalogue (.mo) into FNames; false when it is none.
    bool ReadCatalogue(const QString &path);
    QHash<QString, QString> FNames;
};
