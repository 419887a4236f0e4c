#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// The names of languages, regions and scripts from the system's iso-codes data (the JSON
// files of ISO 639-2/3/5, ISO 3166-1 and ISO 15924), read once. Where the data is not
// installed every lookup gives "" and callers fall back to the code itself.
class TIsoCodes
{
public:
    // The table of the system's data folder ("iso-codes/json" under the data folders,
    // /usr/share first of all), loaded at first use.
    static const TIsoCodes &System();

    // Reads the files of folder; missing or malformed files leave their part empty.
    explicit TIsoCodes(const QString &folder);

    bool HasLanguages() const { return !FLanguages.isEmpty(); }

    // The English name of a two- or three-letter language code (ISO 639-1, 639-2/T,
    // 639-2/B, 639-3, 639-5 families; the withdrawn "iw", "in", "ji", "jw", "mo" as their
    // successors), without the data's qualifiers "(macrolanguage)" and dates; "" when unknown.
    QString LanguageName(const QString &code) const;
    // The three-letter ISO 639-2/T (else 639-3) code of a language code; "" when unknown.
    QString Alpha3(const QString &code) const;
    // The two-letter code of a three-letter one where ISO 639-1 has one; "" otherwise.
    QString Alpha2(const QString &code) const;
    // "Brazil" for "BR", "Taiwan" for "TW" (the common name where the data has one);
    // "Latin America" for the UN area "419"; "" when unknown.
    QString RegionName(const QString &code) const;
    // "Latin" for "Latn"; "Simplified" / "Traditional" for the two Han variants.
    QString ScriptName(const QString &code) const;

    // Every language code the data holds (two- and three-letter, all lists).
    QStringList LanguageCodes() const { return FLanguages.keys(); }

private:
    QHash<QString, QString> FLanguages; // lower-case code -> name
    QHash<QString, QString> FAlpha3;    // lower-case code -> 639-2/T or 639-3 code
    QHash<QString, QString> FAlpha2;    // three-letter -> two-letter
    QHash<QString, QString> FRegions;   // upper-case code -> name
    QHash<QString, QString> FScripts;   // "Latn" -> name
};
