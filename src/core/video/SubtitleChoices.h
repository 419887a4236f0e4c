#pragma once
#include "core/video/LangCode.h"
#include "core/video/SubtitleItem.h"

#include <QJsonObject>

// The subtitle list a row offers: the human tracks, then apart and marked "(automatic)"
// the site's automatic captions, each language once.
namespace SubtitleChoices {

// Appends an "(automatic)" entry for the automatic captions of the video's own language
// (videoLanguage, the document's "language"; else the language of an "-orig" track) that
// have a form the engine can convert and no entry in list yet (a human track of a
// language is always the better one). The site's machine translations into every other
// language go to translations instead, each language once, marked "(translated
// automatically)": a list of a hundred and more is one entry away, not the list itself.
// Where the video's language is not known, up to MainListAutomaticMax languages stay in
// the list and a longer set is taken for translations. Codes with a second language
// ("de-en", "en-orig") are variants of another track and left out.
void AppendAutomatic(TSubtitleList &list, const QJsonObject &automaticCaptions, const TLangCodeList &known,
                     TSubtitleList *translations = nullptr, const QString &videoLanguage = QString());

constexpr int MainListAutomaticMax = 12;

// Moves the machine translation of code (as the video lists it) from the translations into
// the main list, where a row can choose it; its position there, or -1 when the video has no
// such translation. A code the main list holds already gives that entry's position.
int AdoptTranslation(TSubtitleList &list, TSubtitleList &translations, const QString &code);

// The engine's switch for fetching the entry ("--write-auto-subs" or "--write-sub").
QString WriteOption(const TSubtitleItem &item);

} // namespace SubtitleChoices
