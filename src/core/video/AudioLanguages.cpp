/*
 * Turns a JSON list of stream formats into audio tracks and answers which languages they offer and
 * which stream code to fetch for one. TracksOf builds the track list that the other functions
 * take; they keep no state between calls. Languages are compared through Primary, so regional
 * variants of a language count as one. Where quality matters, the tracks first pass through
 * BestFirst, and the first match is then the best one.
 */
#include "core/video/AudioLanguages.h"

#include "core/video/LanguageTags.h"

#include <QJsonObject>

#include <algorithm>

namespace AudioLanguages {

namespace {

QString Text(const QJsonObject &o, const char *key)
{
    // A null or a number reads like a missing key, so a null "vcodec" is not "none" and TracksOf
    // skips the stream.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

bool IsNone(const QString &codec)
{
    return codec.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

// Best first: the site's own order is worst first, so the bitrate decides and ties keep
// the later stream ahead.
TAudioTrackList BestFirst(TAudioTrackList tracks)
{
    // The reversal makes ties go to the later stream: bitrates a 128, b 128, c 64 become c, b, a,
    // and the stable sort then gives b, a, c.
    std::reverse(tracks.begin(), tracks.end());
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const TAudioTrack &a, const TAudioTrack &b) { return a.Bitrate > b.Bitrate; });
    return tracks;
}

} // namespace

QString Primary(const QString &language)
{
    const QString primary = CanonicalLanguageCode(language.trimmed()).section(QLatin1Char('-'), 0, 0).toLower();
    // "und", "mul", "zxx", "mis": no language to choose.
    static const QStringList none{QStringLiteral("und"), QStringLiteral("mul"), QStringLiteral("zxx"),
                                  QStringLiteral("mis")};
    // Callers take the empty string as "no usable language" and pass over such tracks when listing
    // or choosing.
    return none.contains(primary) ? QString() : primary;
}

TAudioTrackList TracksOf(const QJsonArray &formats)
{
    TAudioTrackList tracks;
    for (const QJsonValue &value : formats) {
        const QJsonObject f = value.toObject();
        const QString vcodec = Text(f, "vcodec");
        const QString acodec = Text(f, "acodec");
        // Audio only: the picture is said to be absent and the sound is not.
        if (!IsNone(vcodec) || IsNone(acodec) || (acodec.isEmpty() && vcodec.isEmpty()))
            continue;
        TAudioTrack t;
        // A track needs a code, since an empty one means "no track" in the result of TrackCode.
        t.Code = Text(f, "format_id");
        if (t.Code.isEmpty())
            continue;
        t.Language = Text(f, "language");
        t.Note = Text(f, "format_note");
        t.Ext = Text(f, "ext").toLower();
        // Without a numeric "abr" the "tbr" counts, and without either the bitrate is 0, which
        // sorts behind every positive one.
        t.Bitrate = f.value(QLatin1String("abr")).toDouble(f.value(QLatin1String("tbr")).toDouble());
        const QString note = t.Note.toLower();
        // A note that also says "dubbed" does not count as original, but a preference of 10 or
        // more is enough by itself.
        t.Original = (note.contains(QLatin1String("original")) && !note.contains(QLatin1String("dubbed")))
            || f.value(QLatin1String("language_preference")).toInt() >= 10;
        tracks.append(t);
    }
    return tracks;
}

QStringList LanguagesOf(const TAudioTrackList &tracks)
{
    QStringList languages;
    QString original;
    for (const TAudioTrack &t : BestFirst(tracks)) {
        const QString lang = Primary(t.Language);
        if (lang.isEmpty())
            continue;
        if (t.Original && original.isEmpty())
            original = lang;
        if (!languages.contains(lang))
            languages.append(lang);
    }
    // The original was also appended in the loop above, so indexOf finds it and move gets a valid
    // index.
    if (!original.isEmpty())
        languages.move(languages.indexOf(original), 0);
    return languages;
}

QString DefaultLanguage(const TAudioTrackList &tracks, const QStringList &preferred)
{
    // Distinct primary subtags are counted: "de-DE" and "de" alone are one language and leave
    // nothing to choose.
    const QStringList languages = LanguagesOf(tracks);
    if (languages.size() < 2)
        return QString();
    for (const TAudioTrack &t : tracks)
        if (t.Original && !Primary(t.Language).isEmpty())
            return Primary(t.Language);
    for (const QString &p : preferred) {
        const QString lang = Primary(p);
        if (!lang.isEmpty() && languages.contains(lang))
            return lang;
    }
    return languages.first();
}

QString TrackCode(const TAudioTrackList &tracks, const QString &language, const QStringList &exts)
{
    const QString lang = Primary(language);
    const TAudioTrackList best = BestFirst(tracks);
    auto find = [&](const QString &ext) {
        for (const TAudioTrack &t : best)
            if (Primary(t.Language) == lang && (ext.isEmpty() || t.Ext == ext))
                return t.Code;
        return QString();
    };
    if (exts.isEmpty())
        return find(QString());
    // The container order outranks the bitrate: with m4a before webm, a 128 kbit/s m4a track wins
    // over a 160 kbit/s webm one.
    for (const QString &ext : exts) {
        const QString code = find(ext);
        if (!code.isEmpty())
            return code;
    }
    return QString();
}

QString LanguageOfCode(const TAudioTrackList &tracks, const QString &code)
{
    // The result is also empty for a known code whose track has no usable language.
    for (const TAudioTrack &t : tracks)
        if (t.Code == code)
            return Primary(t.Language);
    return QString();
}

QString DisplayName(const QString &language, const TAudioTrackList &tracks, const TLangCodeList &known)
{
    const QString lang = Primary(language);
    QString name = LanguageName(lang, known);
    if (name.isEmpty())
        name = lang;
    const bool original = std::any_of(tracks.cbegin(), tracks.cend(), [&lang](const TAudioTrack &t) {
        return t.Original && Primary(t.Language) == lang;
    });
    return original ? name + QStringLiteral(" (original)") : name;
}

} // namespace AudioLanguages
