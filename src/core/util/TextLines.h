#pragma once
#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringList>

// Lines as a list reader sees them: CR, LF and CR LF end a line; a line end at the very
// end does not start another line.
QStringList SplitTextLines(const QString &text);

// Text of a file whose byte-order mark (UTF-8, UTF-16, UTF-32) decides the encoding;
// without one the fallback encoding is used. The mark itself is dropped.
QString DecodeTextWithBom(const QByteArray &data, QStringConverter::Encoding fallback = QStringConverter::Utf8);
