#include "core/video/SubtitleChoices.h"

#include "core/video/LanguageTags.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace SubtitleChoices {

namespace {

bool HasConvertibleForm(const QJsonArray &tracks)
{
    for (const QJsonValue &track : tracks) {
        const QString ext = track.toObject().value(QLatin1String("ext")).toString().toLower();
        if (ConvertibleSubtitleExts().contains(ext))
            return true;
    }
    return false;
}

QString Key(const QString &code)
{
    return CanonicalLanguageCode(code).toLower();
}

} // namespace

void AppendAutomatic(TSubtitleList &list, const QJsonObject &automaticCaptions, const TLangCodeList &known)
{
    QSet<QString> seen;
    for (const TSubtitleItem &item : list)
        if (!item.Code.isEmpty())
            seen.insert(Key(item.Code));
    for (auto it = automaticCaptions.constBegin(); it != automaticCaptions.constEnd(); ++it) {
        const QString code = it.key();
        if (!IsUsableSubtitleCode(code) || code.size() < 2)
            continue;
        // "en-orig", "de-en": the site's own variants and translations of another track.
        const QString rest = code.section(QLatin1Char('-'), 1);
        static const QRegularExpression otherLanguage(QStringLiteral("^(orig|[a-z]{2,3})$"));
        if (otherLanguage.match(rest).hasMatch())
            continue;
        if (seen.contains(Key(code)) || !HasConvertibleForm(it.value().toArray()))
            continue;
        seen.insert(Key(code));
        TSubtitleItem item{code, LanguageName(code, known) + QStringLiteral(" (automatic)"), QStringLiteral("vtt")};
        item.Automatic = true;
        list.append(item);
    }
}

QString WriteOption(const TSubtitleItem &item)
{
    return item.Automatic ? QStringLiteral("--write-auto-subs") : QStringLiteral("--write-sub");
}

} // namespace SubtitleChoices
