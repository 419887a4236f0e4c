/*
 * Filters outside text down to http(s) links. FromParam and LinksInText both rely on IsWebLink, so
 * a link unwrapped from a morvane address meets the same rules as one given directly.
 */
#include "core/adding/HandedLink.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

bool THandedLink::IsWebLink(const QString &Text)
{
    if (Text.isEmpty() || Text.size() > MaxLength)
        return false;
    // Format characters, such as direction overrides, are invisible but can change how a link
    // reads.
    for (const QChar c : Text)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    const QUrl url(Text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()
           && Text.startsWith(scheme, Qt::CaseInsensitive);
}

QString THandedLink::FromParam(const QString &Param)
{
    // Percent-encoding writes one byte as three characters, hence 3 * 8192 = 24576 here, wrapper
    // included; the decoded link must still fit MaxLength.
    if (Param.size() > 3 * MaxLength)
        return QString();
    if (IsWebLink(Param))
        return Param;
    const QUrl url(Param, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(Scheme(), Qt::CaseInsensitive) != 0)
        return QString();
    // "morvane://add?..." names the action as its host; "morvane:add?..." as its path.
    const QString action = url.host().isEmpty() ? url.path() : url.host() + url.path();
    if (action.compare(QLatin1String("add"), Qt::CaseInsensitive) != 0
        && action.compare(QLatin1String("add/"), Qt::CaseInsensitive) != 0)
        return QString();
    const QUrlQuery query(url);
    const QStringList values = query.allQueryItemValues(QStringLiteral("url"), QUrl::FullyDecoded);
    // A missing or repeated "url" is refused rather than one being picked.
    if (values.size() != 1)
        return QString();
    const QString link = values.first().trimmed();
    return IsWebLink(link) ? link : QString();
}

QStringList THandedLink::LinksInText(const QString &Text, int MaxCount)
{
    QStringList links;
    // A clipboard can hold a whole book; links are looked for in its first part only.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = Text.left(256 * 1024).split(space, Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (links.size() >= MaxCount)
            break;
        // Repeats are matched by exact text and don't count towards MaxCount.
        if (IsWebLink(word) && !links.contains(word))
            links.append(word);
    }
    return links;
}
