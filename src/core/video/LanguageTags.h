#pragma once
#include "core/video/LangCode.h"

#include <QString>
#include <QStringList>

// The ISO 639-2 language tag a media container carries for a subtitle language code as
// sites report it ("en", "de", "pt-BR", "zh-Hans", "fil"): the three-letter code of the
// primary language, "und" when it is not known.
QString Iso639_2Tag(const QString &code);

// Whether a subtitle language code reported by the engine may be used: it becomes part
// of a file name and of the engine's language option (which reads commas, leading "-"
// and the word "all" specially), so only letters, digits, "-" and "_" pass.
bool IsUsableSubtitleCode(const QString &code);

// One spelling per language for a code as sites report it: a three-letter primary
// language that has a two-letter form takes it ("deu" and "ger" -> "de", "eng-US" ->
// "en-US"); other codes are kept as they are.
QString CanonicalLanguageCode(const QString &code);

// The name of the language a code stands for, from the language list (its own code
// first, then its canonical form, then the primary language alone with the rest in
// brackets); the code itself when nothing fits.
QString LanguageName(const QString &code, const TLangCodeList &known);

// Subtitle file types the engine can turn into WebVTT, most wanted first; a language
// with a track in none of them cannot be muxed and is not offered.
const QStringList &ConvertibleSubtitleExts();
