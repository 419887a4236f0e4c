#pragma once
#include "core/video/LangCode.h"
#include "core/video/MediaChoices.h"

#include <QJsonArray>
#include <QStringList>

// The audio languages of a video and which one a download takes.
namespace AudioLanguages {

// The audio-only streams of the document's "formats" (no picture, some sound), with
// language, note and whether the site marks the track as the original one.
TAudioTrackList TracksOf(const QJsonArray &formats);

// The languages of the tracks, each once (by its primary subtag, lower case), the
// original first, then in the order of the best track of each. Empty entries are dropped.
QStringList LanguagesOf(const TAudioTrackList &tracks);

// The language a download takes when the row has no choice of its own: the original,
// else the first of preferred that the video has, else the language of the best track.
// Empty when the tracks carry fewer than two languages (nothing to choose).
QString DefaultLanguage(const TAudioTrackList &tracks, const QStringList &preferred);

// The best track of language in one of the containers exts (lower case, tried in order,
// empty: any); empty when there is none.
QString TrackCode(const TAudioTrackList &tracks, const QString &language, const QStringList &exts);

// The language of the track with that code ("" when unknown).
QString LanguageOfCode(const TAudioTrackList &tracks, const QString &code);

// "German", "English (original)": the name from the language list, else the code.
QString DisplayName(const QString &language, const TAudioTrackList &tracks, const TLangCodeList &known);

// The primary subtag in lower case ("de-DE" -> "de").
QString Primary(const QString &language);

} // namespace AudioLanguages
