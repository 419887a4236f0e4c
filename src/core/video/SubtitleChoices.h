#pragma once
#include "core/video/LangCode.h"
#include "core/video/SubtitleItem.h"

#include <QJsonObject>

// The subtitle list a row offers: the human tracks, then apart and marked "(automatic)"
// the site's automatic captions, each language once.
namespace SubtitleChoices {

// Appends an "(automatic)" entry for every language of the document's
// "automatic_captions" that has a form the engine can convert and no entry in list yet
// (a human track of a language is always the better one). Translations the site makes on
// request ("de-en", "en-orig" style codes with a second language) are left out.
void AppendAutomatic(TSubtitleList &list, const QJsonObject &automaticCaptions, const TLangCodeList &known);

// The engine's switch for fetching the entry ("--write-auto-subs" or "--write-sub").
QString WriteOption(const TSubtitleItem &item);

} // namespace SubtitleChoices
