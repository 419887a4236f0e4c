/*
 * Loads the names of languages, regions and scripts from the JSON lists of the iso-codes data into
 * lookup tables that the const methods read. The constructor does all the loading, and the order
 * of its steps matters: the first list to name a language code wins, and the later ones fill gaps.
 * System shares one instance built from the installed data. Lookups ignore case and give an empty
 * string for an unknown code, which is also the answer when a list could not be read.
 */
#include "core/video/IsoCodes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// The largest of the files is under 1 MB; anything far larger is not the data we know.
constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

QJsonArray ReadList(const QString &folder, const QString &file, const QString &key)
{
    // A file that is absent, too large or malformed ends as an empty array, so the constructor's
    // loop over it does nothing and the other lists still load.
    QFile f(QDir(folder).filePath(file));
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFileBytes)
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(key).toArray();
}

QString Str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// "Malay (macrolanguage)" -> "Malay", "Modern Greek (1453-)" -> "Modern Greek": the data's
// qualifiers tell catalogue entries apart, not languages as people name them.
QString PlainName(QString name)
{
    // Only "macrolanguage" or a bracket holding a digit is cut, so "Waray (Philippines)" keeps its
    // qualifier.
    static const QRegularExpression qualifier(QStringLiteral("\\s*\\((macrolanguage|[^)]*\\d[^)]*)\\)"));
    name.remove(qualifier);
    if (name.startsWith(QLatin1String("Modern Greek")))
        name = QStringLiteral("Greek");
    return name.trimmed();
}

QString DataFolder()
{
    const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("iso-codes/json"),
                                                 QStandardPaths::LocateDirectory);
    return found.isEmpty() ? QStringLiteral("/usr/share/iso-codes/json") : found;
}

} // namespace

const TIsoCodes &TIsoCodes::System()
{
    // Built on the first call and kept until the program ends, so data installed later is not seen
    // before a restart.
    static const TIsoCodes codes(DataFolder());
    return codes;
}

TIsoCodes::TIsoCodes(const QString &folder)
{
    auto add = [this](const QString &code, const QString &name, const QString &alpha3) {
        const QString key = code.toLower();
        if (key.isEmpty() || name.isEmpty() || FLanguages.contains(key))
            return;
        // Both tables are filled together, so a code with a name also has an Alpha3 entry.
        FLanguages.insert(key, PlainName(name));
        FAlpha3.insert(key, alpha3);
    };
    // ISO 639-3 names individual languages best ("Bhojpuri", "Waray (Philippines)"); 639-2
    // adds the collective codes and the bibliographic spellings, 639-5 the families.
    for (const QJsonValue &v : ReadList(folder, QStringLiteral("iso_639-3.json"), QStringLiteral("639-3"))) {
        const QJsonObject o = v.toObject();
        const QString a3 = Str(o, "alpha_3").toLower();
        const QString a2 = Str(o, "alpha_2").toLower();
        const QString name = Str(o, "name");
        // The three-letter code maps to itself, so Alpha3 gives "deu" for "deu" as well as for
        // "de".
        add(a3, name, a3);
        if (!a2.isEmpty()) {
            add(a2, name, a3);
            // Keyed by three-letter codes only: Alpha2 of "deu" is "de", while Alpha2 of "de" is
            // empty.
            FAlpha2.insert(a3, a2);
        }
    }
    for (const QJsonValue &v : ReadList(folder, QStringLiteral("iso_639-2.json"), QStringLiteral("639-2"))) {
        const QJsonObject o = v.toObject();
        const QString a3 = Str(o, "alpha_3").toLower();
        const QString a2 = Str(o, "alpha_2").toLower();
        const QString b = Str(o, "bibliographic").toLower();
        // Alternatives are separated by semicolons and the first is taken: "Spanish; Castilian"
        // gives "Spanish".
        const QString name = Str(o, "name").section(QLatin1Char(';'), 0, 0);
        add(a3, name, a3);
        if (!a2.isEmpty()) {
            add(a2, name, a3);
            FAlpha2.insert(a3, a2);
        }
        if (!b.isEmpty()) {
            // The bibliographic code shares the name already stored for its counterpart, so "ger"
            // reads like "deu" and its Alpha3 is "deu".
            add(b, FLanguages.value(a3, name), a3);
            if (!a2.isEmpty())
                FAlpha2.insert(b, a2);
        }
    }
    for (const QJsonValue &v : ReadList(folder, QStringLiteral("iso_639-5.json"), QStringLiteral("639-5"))) {
        const QJsonObject o = v.toObject();
        // Lower case is needed here for the last argument, because add folds only the key.
        add(Str(o, "alpha_3"), Str(o, "name"), Str(o, "alpha_3").toLower());
    }
    // Withdrawn ISO 639-1 codes that sites still send, under their successors' names.
    const std::pair<const char *, const char *> withdrawn[] = {
        {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
    // This has to follow the language lists, since each successor must already be there to copy
    // from; "iw" then gets the name and the three-letter code of "he". An old code that the data
    // itself lists keeps its own entry.
    for (const auto &[old, now] : withdrawn) {
        const QString successor = QLatin1String(now);
        if (FLanguages.contains(successor) && !FLanguages.contains(QLatin1String(old))) {
            FLanguages.insert(QLatin1String(old), FLanguages.value(successor));
            FAlpha3.insert(QLatin1String(old), FAlpha3.value(successor));
        }
    }
    for (const QJsonValue &v : ReadList(folder, QStringLiteral("iso_3166-1.json"), QStringLiteral("3166-1"))) {
        const QJsonObject o = v.toObject();
        const QString name = Str(o, "common_name").isEmpty() ? Str(o, "name") : Str(o, "common_name");
        if (!Str(o, "alpha_2").isEmpty() && !name.isEmpty())
            FRegions.insert(Str(o, "alpha_2").toUpper(), name);
    }
    // "419" is a numeric area code rather than a two-letter country, so it is added by hand, but
    // only when countries were loaded; without data the table stays empty.
    if (!FRegions.isEmpty())
        FRegions.insert(QStringLiteral("419"), QStringLiteral("Latin America"));
    for (const QJsonValue &v : ReadList(folder, QStringLiteral("iso_15924.json"), QStringLiteral("15924"))) {
        const QJsonObject o = v.toObject();
        QString name = Str(o, "name");
        // "Han (Simplified variant)": people say "Chinese (Simplified)".
        static const QRegularExpression variant(QStringLiteral("^Han \\((\\w+) variant\\)$"));
        const QRegularExpressionMatch m = variant.match(name);
        // Just the captured word is stored, here "Simplified"; other script names stay whole.
        if (m.hasMatch())
            name = m.captured(1);
        if (!Str(o, "alpha_4").isEmpty() && !name.isEmpty())
            FScripts.insert(Str(o, "alpha_4").toLower(), name);
    }
}

QString TIsoCodes::LanguageName(const QString &code) const
{
    return FLanguages.value(code.toLower());
}

QString TIsoCodes::Alpha3(const QString &code) const
{
    return FAlpha3.value(code.toLower());
}

QString TIsoCodes::Alpha2(const QString &code) const
{
    return FAlpha2.value(code.toLower());
}

QString TIsoCodes::RegionName(const QString &code) const
{
    // Region keys are stored in upper case, unlike those of the other tables, so the lookup must
    // fold the same way.
    return FRegions.value(code.toUpper());
}

QString TIsoCodes::ScriptName(const QString &code) const
{
    return FScripts.value(code.toLower());
}
