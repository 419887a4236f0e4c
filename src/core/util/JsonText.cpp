/*
 * Leaves the escaping to Qt by writing a one-element array, then cuts off the brackets and, for
 * JsonEscaped, the quotes as well.
 */
#include "core/util/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

QString JsonQuoted(const QString &text)
{
    // Qt's writer knows every escape JSON needs; "[\"...\"]" -> "\"...\"".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString JsonEscaped(const QString &text)
{
    const QString quoted = JsonQuoted(text);
    return quoted.mid(1, quoted.size() - 2);
}
