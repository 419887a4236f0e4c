#include "core/util/TextLines.h"

#include <QStringDecoder>

#include <optional>

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString DecodeTextWithBom(const QByteArray &data, QStringConverter::Encoding fallback)
{
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(data);
    QStringDecoder decoder(bom.value_or(fallback), QStringConverter::Flag::Default);
    // The decoder drops a leading byte-order mark by default.
    return decoder.decode(data);
}
