/*
 * Builds a file name text from a template and a video's fields. NameFor runs the whole path: it
 * turns away a blank or malformed template, supplies a missing title, has Expand fill in the
 * fields, and falls back to the plain title. Expand and Problem share one pattern, so the check
 * and the expansion agree on what a field is. Nothing is kept between calls but constant patterns
 * and the preset list.
 */
#include "core/download/NameTemplate.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace NameTemplate {

namespace {

// Group 1 is the field's name, group 2 its kind, group 3 the single width digit of "0Nd". "%%" is
// tried first, so "%%(title)s" gives the text "%(title)s", not a field.
const QRegularExpression &FieldPattern()
{
    static const QRegularExpression re(QStringLiteral("%%|%\\(([A-Za-z_][A-Za-z0-9_]*)\\)(s|d|0(\\d)d)"));
    return re;
}

// Separator runs left by an empty field.
QString Tidy(QString text)
{
    // "Coast Films -  - Sunrise", left by an empty middle field, becomes "Coast Films - Sunrise".
    // The values are already filled in, so a "--" inside a title changes too.
    static const QRegularExpression doubled(QStringLiteral("(\\s*-\\s*){2,}"));
    static const QRegularExpression underscores(QStringLiteral("_{2,}"));
    // Dots go only at the start; a title ending in "..." keeps them.
    static const QRegularExpression edges(QStringLiteral("^[\\s\\-_.]+|[\\s\\-_]+$"));
    static const QRegularExpression blanks(QStringLiteral("\\s{2,}"));
    text.replace(doubled, QStringLiteral(" - "));
    text.replace(underscores, QStringLiteral("_"));
    text.replace(blanks, QStringLiteral(" "));
    text.remove(edges);
    return text;
}

} // namespace

const QList<TPreset> &Presets()
{
    // Built once, so the labels stay in the language active at the first call.
    static const QList<TPreset> presets{
        {QCoreApplication::translate("TNameTemplate", "Title"), QStringLiteral("%(title)s")},
        {QCoreApplication::translate("TNameTemplate", "Uploader - Title"), QStringLiteral("%(uploader)s - %(title)s")},
        {QCoreApplication::translate("TNameTemplate", "Date - Title"), QStringLiteral("%(upload_date)s - %(title)s")},
        {QCoreApplication::translate("TNameTemplate", "Playlist index - Title"), QStringLiteral("%(playlist_index)02d - %(title)s")},
    };
    return presets;
}

TFields ExampleFields()
{
    return {
        {QStringLiteral("title"), QCoreApplication::translate("TNameTemplate", "Sunrise over the harbour")},
        {QStringLiteral("uploader"), QCoreApplication::translate("TNameTemplate", "Coast Films")},
        {QStringLiteral("channel"), QCoreApplication::translate("TNameTemplate", "Coast Films")},
        {QStringLiteral("upload_date"), QStringLiteral("20240517")},
        {QStringLiteral("id"), QStringLiteral("a1B2c3D4e5F")},
        {QStringLiteral("playlist_title"), QCoreApplication::translate("TNameTemplate", "Harbour days")},
        {QStringLiteral("playlist_index"), QStringLiteral("3")},
        {QStringLiteral("extractor"), QStringLiteral("generic")},
    };
}

QString Expand(const QString &nameTemplate, const TFields &fields)
{
    QString out;
    qsizetype pos = 0;
    QRegularExpressionMatchIterator it = FieldPattern().globalMatch(nameTemplate);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += nameTemplate.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        if (m.captured(0) == QLatin1String("%%")) {
            out += QLatin1Char('%');
            continue;
        }
        const QString value = fields.value(m.captured(1)).trimmed();
        const QString kind = m.captured(2);
        bool isNumber = false;
        const qlonglong n = value.toLongLong(&isNumber);
        // A "d" field whose value is no integer is written as it stands. Otherwise "3" under "02d"
        // becomes "03", and plain "d" has width 0, so no padding.
        if (kind == QLatin1String("s") || value.isEmpty() || !isNumber)
            out += value;
        else
            out += QStringLiteral("%1").arg(n, kind == QLatin1String("d") ? 0 : m.captured(3).toInt(), 10, QLatin1Char('0'));
    }
    out += nameTemplate.mid(pos);
    return Tidy(out);
}

QString Problem(const QString &nameTemplate)
{
    // Every "%(" must be a field the expansion understands.
    QString rest = nameTemplate;
    // With the valid fields and "%%" pairs taken out, a "%(" still there belongs to a broken
    // field. "%(title" is caught this way, while a lone "%" passes.
    rest.replace(FieldPattern(), QString());
    if (rest.contains(QLatin1String("%(")))
        return QCoreApplication::translate("TNameTemplate", "The name template \"%1\" has a field that is not %(name)s or %(name)d.").arg(nameTemplate);
    return QString();
}

QString NameFor(const QString &nameTemplate, const TFields &fields, const QString &title)
{
    if (nameTemplate.trimmed().isEmpty() || !Problem(nameTemplate).isEmpty())
        return title;
    TFields all = fields;
    // The caller's title only fills a gap; a title among the fields wins.
    if (all.value(QStringLiteral("title")).isEmpty())
        all.insert(QStringLiteral("title"), title);
    const QString name = Expand(nameTemplate, all);
    return name.isEmpty() ? title : name;
}

} // namespace NameTemplate
