#pragma once
#include <QString>

// The ISO 639-2 language tag a media container carries for a subtitle language code as
// sites report it ("en", "de", "pt-BR", "zh-Hans", "fil"): the three-letter code of the
// primary language, "und" when it is not known.
QString Iso639_2Tag(const QString &code);

// Whether a subtitle language code reported by the engine may be used: it becomes part
// of a file name and of the engine's language option (which reads commas, leading "-"
// and the word "all" specially), so only letters, digits, "-" and "_" pass.
bool IsUsableSubtitleCode(const QString &code);
