#pragma once
#include <QHash>
#include <QList>
#include <QString>

// File names from a template with the engine's field names ("%(uploader)s - %(title)s").
// The result is text only: it still goes through the program's one name routine, which
// keeps it one file inside the output folder.
namespace NameTemplate {

struct TPreset
{
    QString Label;
    QString Template;
};

// "Title", "Uploader - Title", "Date - Title", "Playlist index - Title".
const QList<TPreset> &Presets();

// The fields a video offers a template ("title", "uploader", "upload_date", "id",
// "playlist_title", "playlist_index", ...), each a text.
using TFields = QHash<QString, QString>;

// The fields of a made-up video, for the live example beside the setting.
TFields ExampleFields();

// Expands "%(name)s", "%(name)d" and "%(name)0Nd" (a number padded to N digits); "%%" is
// one "%". A field the video lacks leaves nothing, and the separators around it (" - ",
// "_") that would then lead, trail or double go with it. Anything else stays as written.
QString Expand(const QString &nameTemplate, const TFields &fields);

// Why the template cannot be used ("%(title" without its end); empty when it can.
QString Problem(const QString &nameTemplate);

// The name for a video: the expanded template, or the title when the template is empty
// or gives nothing.
QString NameFor(const QString &nameTemplate, const TFields &fields, const QString &title);

} // namespace NameTemplate
