#include "core/download/MediaOptions.h"

#include "core/util/TagText.h"
#include "core/video/TimeRange.h"

#include <QRegularExpression>

namespace {

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A literal part of an engine output template ("%" starts a field there).
QString TemplateLiteral(const QString &text)
{
    QString t = text;
    return t.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// The categories as the engine names them; anything else is dropped, so the setting
// never becomes an option of its own.
QString SponsorCategories(const QString &setting)
{
    static const QRegularExpression name(QStringLiteral("^[a-z_]+$"));
    QStringList kept;
    for (const QString &part : setting.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString c = part.trimmed().toLower();
        if (name.match(c).hasMatch() && !kept.contains(c))
            kept << c;
    }
    return kept.isEmpty() ? QStringLiteral("sponsor") : kept.join(QLatin1Char(','));
}

// The engine's text fields it writes into the file as tags (each an FFmpeg argument of the
// engine's own): a longer value is cut there, before the engine starts FFmpeg.
const QString EngineNameFields = QStringLiteral(
    "title,track,artist,creator,uploader,uploader_id,composer,genre,album,album_artist,series,episode,episode_id");

// A pattern whose replacement "\1" keeps the first n characters of a longer value.
QString FirstCharsPattern(qsizetype n)
{
    return QStringLiteral("(?s)^(.{%1}).+$").arg(n);
}

} // namespace

bool HoldsCover(const QString &ext)
{
    static const QStringList exts{QStringLiteral(".mp4"), QStringLiteral(".m4a"), QStringLiteral(".mp3"),
                                  QStringLiteral(".mkv")};
    return exts.contains(ext.toLower());
}

QString AppendMediaOptions(const TSettings &settings, const TMediaStep &step, QStringList &args)
{
    if (settings.UseYoutubeDl)
        return QString();
    QString text;
    auto add = [&](const QString &option, const QString &value = QString()) {
        args << option;
        text += QLatin1Char(' ') + option;
        if (!value.isNull()) {
            args << value;
            text += QLatin1Char(' ') + Quoted(value);
        }
    };
    if (!step.Range.IsWhole()) {
        add(QStringLiteral("--download-sections"), TimeRange::EngineSection(step.Range));
        if (settings.ExactCuts)
            add(QStringLiteral("--force-keyframes-at-cuts"));
    }
    if (settings.WriteMetadata && step.Metadata) {
        add(QStringLiteral("--embed-metadata"));
        if (step.PlaylistEntry) {
            add(QStringLiteral("--parse-metadata"), QStringLiteral("playlist_title:%(album)s"));
            add(QStringLiteral("--parse-metadata"), QStringLiteral("playlist_index:%(track_number)s"));
        }
        if (!step.Title.trimmed().isEmpty()) {
            // The replacement is read as a pattern's replacement: backslashes doubled.
            QString title = TagText::Capped(step.Title, TagText::MaxNameChars);
            title.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            args << QStringLiteral("--replace-in-metadata") << QStringLiteral("title") << QStringLiteral("(?s)^.*$")
                 << title;
            text += QStringLiteral(" --replace-in-metadata title \"(?s)^.*$\" ") + Quoted(title);
        }
        // What the site says goes into the engine's tags as it is: cut it to lengths an
        // argument can carry (after the replacements above, so they are cut too).
        auto cut = [&](const QString &fields, qsizetype maxChars) {
            const QString pattern = FirstCharsPattern(maxChars);
            args << QStringLiteral("--replace-in-metadata") << fields << pattern << QStringLiteral("\\1");
            text += QStringLiteral(" --replace-in-metadata ") + fields + QLatin1Char(' ') + Quoted(pattern)
                    + QStringLiteral(" \"\\1\"");
        };
        cut(EngineNameFields, TagText::MaxNameChars);
        cut(QStringLiteral("description"), TagText::MaxDescriptionChars);
        // The engine would fetch the cover with no cap on its size or time: the chain's
        // own cover steps fetch it under the program's caps (AppendCoverCmds).
    }
    if (settings.SplitChapters && !step.ChapterFolder.isEmpty()) {
        add(QStringLiteral("--split-chapters"));
        add(QStringLiteral("-o"), QStringLiteral("chapter:") + TemplateLiteral(step.ChapterFolder)
                                      + QStringLiteral("/%(section_number)03d %(section_title).200B.%(ext)s"));
    }
    // The service is a setting: without an address nothing is asked for.
    const QString api = settings.Services.SponsorBlockUrl.trimmed();
    if (!api.isEmpty() && settings.SponsorSegments > 0) {
        add(QStringLiteral("--sponsorblock-api"), api);
        add(settings.SponsorSegments == 1 ? QStringLiteral("--sponsorblock-mark") : QStringLiteral("--sponsorblock-remove"),
            SponsorCategories(settings.SponsorCategories));
    }
    return text.isEmpty() ? text : text + QLatin1Char(' ');
}

QStringList MuxMetadataArgs(const TSettings &settings, const QString &title, const QHash<QString, QString> &fields)
{
    return settings.WriteMetadata ? MetadataArgs(title, fields) : QStringList();
}

QStringList MetadataArgs(const QString &title, const QHash<QString, QString> &fields)
{
    QStringList args;
    auto put = [&args](const char *key, const QString &value, qsizetype maxChars = TagText::MaxNameChars) {
        // One argument each: the value is outside text and never an option, and never
        // longer than an argument may be.
        const QString capped = TagText::Capped(value, maxChars);
        if (!capped.isEmpty())
            args << QStringLiteral("-metadata") << QLatin1String(key) + QLatin1Char('=') + capped;
    };
    put("title", fields.value(QStringLiteral("title"), title));
    put("artist", fields.value(QStringLiteral("uploader")));
    const QString date = fields.value(QStringLiteral("upload_date"));
    put("date", date.size() == 8 ? date.left(4) + QLatin1Char('-') + date.mid(4, 2) + QLatin1Char('-') + date.mid(6)
                                 : date);
    put("comment", fields.value(QStringLiteral("description")), TagText::MaxCommentChars);
    put("album", fields.value(QStringLiteral("playlist_title")));
    put("track", fields.value(QStringLiteral("playlist_index")));
    return args;
}
