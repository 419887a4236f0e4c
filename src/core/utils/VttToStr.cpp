#include "utils/VttToStr.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <stdexcept>

TVttToStr::TVttToStr(const QString &SrcPath, const QString &DestPath)
    : FSrcPath(SrcPath)
    , FDestPath(DestPath)
{
}

void TVttToStr::Convert()
{
    QFile src(FSrcPath);
    if (!src.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\": %2").arg(FSrcPath, src.errorString()).toStdString());
    QStringDecoder decoder(QStringDecoder::Utf8); // skips a leading byte-order mark
    const QString text = decoder.decode(src.readAll());
    src.close();

    // Lines end at CR LF, LF or CR; a final line break does not open another line.
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));

    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("Language"))) {
            first = i + 1;
            break;
        }
    }
    if (first < 0)
        return;

    QString out;
    int counter = 0;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            out += QString::number(++counter);
        else
            out += line;
        out += QLatin1String("\r\n");
    }

    QSaveFile dest(FDestPath);
    if (!dest.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\": %2").arg(FDestPath, dest.errorString()).toStdString());
    dest.write("\xEF\xBB\xBF");
    dest.write(out.toUtf8());
    if (!dest.commit())
        throw std::runtime_error(QStringLiteral("Cannot write file \"%1\": %2").arg(FDestPath, dest.errorString()).toStdString());
}
