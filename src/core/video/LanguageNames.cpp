/*
 * Builds a lookup from English names to translated ones out of binary gettext catalogues and
 * answers from it. ForTexts picks the locale and calls Load, which empties the map and runs
 * ReadCatalogue over several domains that all add to the same FNames. Translate only reads that
 * map, so an object that has loaded nothing hands names back unchanged.
 */
#include "core/video/LanguageNames.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QtEndian>

namespace {
// The catalogues are a few hundred KiB; anything far larger is not one.
constexpr qint64 MaxCatalogueSize = 8 * 1024 * 1024;
}

bool TLanguageNames::ReadCatalogue(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxCatalogueSize)
        return false;
    const QByteArray data = f.readAll();
    // A catalogue's fixed header takes 28 bytes; with fewer, the read of the magic number below
    // could leave the buffer.
    if (data.size() < 28)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const quint32 magic = qFromLittleEndian<quint32>(bytes);
    // The magic number is read as little-endian, so a big-endian catalogue shows it byte-swapped,
    // and that decides how word reads every later number.
    const bool little = magic == 0x950412deU;
    if (!little && magic != 0xde120495U)
        return false;
    // A position outside the data reads as 0 instead of failing.
    auto word = [&](qsizetype at) -> quint32 {
        if (at < 0 || at + 4 > data.size())
            return 0;
        return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
    };
    // Each table entry is 8 bytes, length then offset: entry 3 has its length at table + 24 and
    // its offset at table + 28. ok turns false when the string would run past the end of the data.
    auto text = [&](quint32 table, quint32 i, bool &ok) -> QByteArray {
        const quint32 length = word(qsizetype(table) + qsizetype(i) * 8);
        const quint32 offset = word(qsizetype(table) + qsizetype(i) * 8 + 4);
        ok = qsizetype(offset) + qsizetype(length) <= data.size();
        return ok ? data.mid(offset, length) : QByteArray();
    };
    const quint32 count = word(8);
    const quint32 originals = word(12);
    const quint32 translations = word(16);
    // Bounds the loop below by the file size, so a damaged count cannot keep it running over
    // entries that cannot exist.
    if (qsizetype(count) * 8 > data.size())
        return false;
    for (quint32 i = 0; i < count; ++i) {
        bool okSource = false;
        bool okTarget = false;
        const QByteArray source = text(originals, i, okSource);
        const QByteArray target = text(translations, i, okTarget);
        // Entries with a context ("\4") or plural forms ("\0") are no names.
        if (!okSource || !okTarget || source.isEmpty() || target.isEmpty() || source.contains('\0')
            || source.contains('\4'))
            continue;
        // insert replaces an entry of the same name, which is why the order of catalogues in Load
        // matters.
        FNames.insert(QString::fromUtf8(source), QString::fromUtf8(target));
    }
    return true;
}

bool TLanguageNames::Load(const QString &language, const QString &localeDir)
{
    FNames.clear();
    // ReadCatalogue stands to the left of || so that each catalogue is read even after one has
    // succeeded.
    bool any = false;
    // Country names first: a language's own name wins where both catalogues have one.
    for (const char *domain : {"iso_3166-1", "iso_3166", "iso_639-2", "iso_639", "iso_639-3", "iso_639_3"})
        any = ReadCatalogue(localeDir + QLatin1Char('/') + language + QStringLiteral("/LC_MESSAGES/")
                            + QLatin1String(domain) + QStringLiteral(".mo"))
              || any;
    return any;
}

QString TLanguageNames::Translate(const QString &englishName) const
{
    if (FNames.isEmpty())
        return englishName;
    if (const auto it = FNames.constFind(englishName); it != FNames.constEnd())
        return *it;
    // "Name (Region)": both parts on their own.
    const qsizetype open = englishName.indexOf(QStringLiteral(" ("));
    if (open > 0 && englishName.endsWith(QLatin1Char(')'))) {
        const QString name = englishName.left(open);
        // For "English (United Kingdom)" open is 7 and the size 24, so the region starts at 9 and
        // is 24 - 7 - 3 = 14 characters long, without the brackets.
        const QString region = englishName.mid(open + 2, englishName.size() - open - 3);
        return FNames.value(name, name) + QStringLiteral(" (") + FNames.value(region, region) + QLatin1Char(')');
    }
    return englishName;
}

const TLanguageNames &TLanguageNames::ForTexts()
{
    // Built once, on the first call; a default locale set later has no effect on it.
    static const TLanguageNames names = [] {
        TLanguageNames n;
        const QLocale locale;
        if (locale.language() == QLocale::C || locale.language() == QLocale::English)
            return n;
        // "pt_BR", then "pt".
        const QString name = locale.name();
        // The short name is tried only when the full one gave no catalogue at all; the two are not
        // merged.
        if (!n.Load(name))
            n.Load(name.section(QLatin1Char('_'), 0, 0));
        return n;
    }();
    return names;
}
