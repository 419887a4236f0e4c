/*
 * Automatic caption tracks are sorted in two passes: the first filters the codes and settles the
 * video's own language, the second splits what is left between the main list and the translations.
 * A translation enters the main list later, when a caller adopts it by code. Duplicates are found
 * by the lower-cased canonical code, which human tracks claim first.
 */
#include "core/video/SubtitleChoices.h"

#include "core/video/LanguageTags.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace SubtitleChoices {

namespace {

// One convertible track is enough; an entry that is no object reads as an empty extension.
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

void AppendAutomatic(TSubtitleList &list, const QJsonObject &automaticCaptions, const TLangCodeList &known,
                     TSubtitleList *translations, const QString &videoLanguage)
{
    QSet<QString> seen;
    for (const TSubtitleItem &item : list)
        if (!item.Code.isEmpty())
            seen.insert(Key(item.Code));
    // Case matters here: "de-en" matches on "en" and is skipped, while "pt-BR" and "zh-Hans" do
    // not match and stay languages of their own.
    static const QRegularExpression otherLanguage(QStringLiteral("^(orig|[a-z]{2,3})$"));
    QString own = Key(videoLanguage).section(QLatin1Char('-'), 0, 0);
    if (!IsUsableSubtitleCode(videoLanguage))
        own.clear();
    QStringList codes;
    for (auto it = automaticCaptions.constBegin(); it != automaticCaptions.constEnd(); ++it) {
        const QString code = it.key();
        if (!IsUsableSubtitleCode(code) || code.size() < 2)
            continue;
        // "en-orig", "de-en": the site's own variants and translations of another track.
        const QString rest = code.section(QLatin1Char('-'), 1);
        if (otherLanguage.match(rest).hasMatch()) {
            // An "-orig" track names the language only while none is known; the first one found
            // wins.
            if (own.isEmpty() && rest == QLatin1String("orig"))
                own = Key(code).section(QLatin1Char('-'), 0, 0);
            continue;
        }
        if (HasConvertibleForm(it.value().toArray()))
            codes << code;
    }
    // Decided only after the loop, since an "-orig" key may come late. With no language known, 12
    // codes all go to the main list and 13 all count as translations.
    const bool allMain = own.isEmpty() && codes.size() <= MainListAutomaticMax;
    for (const QString &code : std::as_const(codes)) {
        if (seen.contains(Key(code)))
            continue;
        seen.insert(Key(code));
        const bool main = allMain || (!own.isEmpty() && Key(code).section(QLatin1Char('-'), 0, 0) == own);
        if (!main && !translations)
            continue;
        TSubtitleItem item{code,
                           LanguageName(code, known)
                               + (main ? QStringLiteral(" (automatic)") : QStringLiteral(" (translated automatically)")),
                           QStringLiteral("vtt")};
        item.Automatic = true;
        (main ? list : *translations).append(item);
    }
}

int AdoptTranslation(TSubtitleList &list, TSubtitleList &translations, const QString &code)
{
    // The entry with an empty code is passed over, so an empty code never selects it.
    for (int i = 0; i < list.size(); ++i)
        if (!list.at(i).Code.isEmpty() && list.at(i).Code.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < translations.size(); ++i)
        if (translations.at(i).Code.compare(code, Qt::CaseInsensitive) == 0) {
            // The entry moves rather than being copied, so positions in translations after it
            // shift down by one.
            list.append(translations.takeAt(i));
            return static_cast<int>(list.size() - 1);
        }
    return -1;
}

QString WriteOption(const TSubtitleItem &item)
{
    return item.Automatic ? QStringLiteral("--write-auto-subs") : QStringLiteral("--write-sub");
}

} // namespace SubtitleChoices
