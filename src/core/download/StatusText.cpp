/*
 * Makes the short status texts of the rows. Compact starts with the caption from StepCaption and
 * adds what the step's backend offers: percent, speed and time left for the download engine,
 * percent alone for FFmpeg, nothing for the others. Speed and time left are picked out of the
 * console text, and a helper that finds no match returns an empty text, which is then left out.
 * Speed formats a plain byte count in the same style.
 */
#include "core/download/StatusText.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

// "2.30MiB/s" -> "2.3 MiB/s", "512.00KiB/s" -> "512 KiB/s"; empty when unknown.
QString ShortSpeed(const QString &Console)
{
    static const QRegularExpression re(QStringLiteral(R"(\bat\s+~?\s*([0-9]+(?:[.,][0-9]+)?)\s*([KMGT]?i?B)/s)"));
    const QRegularExpressionMatch m = re.match(Console);
    if (!m.hasMatch())
        return QString();
    bool ok = false;
    const double value = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || value <= 0)
        return QString();
    // Below ten the decimal sign follows the user's locale; from ten on the number is rounded to a
    // whole one.
    const QString number = value < 10 ? QLocale().toString(value, 'f', 1) : QString::number(qRound64(value));
    return number + QLatin1Char(' ') + m.captured(2) + QStringLiteral("/s");
}

// "00:12" -> "0:12", "01:02:03" -> "1:02:03"; empty when unknown.
QString ShortEta(const QString &Console)
{
    static const QRegularExpression re(QStringLiteral(R"(\bETA\s+([0-9]+(?::[0-9]{2})+))"));
    const QRegularExpressionMatch m = re.match(Console);
    if (!m.hasMatch())
        return QString();
    QString eta = m.captured(1);
    const qsizetype colon = eta.indexOf(QLatin1Char(':'));
    // Leading zeros go; a number too long for any integer stays as it was written.
    bool ok = false;
    // For "00:12" the part before the first colon is 0, which gives "0:12"; the pattern guarantees
    // a colon.
    const qulonglong first = eta.left(colon).toULongLong(&ok);
    return (ok ? QString::number(first) : eta.left(colon)) + eta.mid(colon);
}

} // namespace

QString StatusText::StepCaption(const QString &InfoStr)
{
    QString caption = InfoStr.trimmed();
    caption.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return caption.simplified();
}

QString StatusText::Compact(const QString &InfoStr, const TProgressData &Pd, TBackend Backend)
{
    QStringList parts{StepCaption(InfoStr)};
    if (Backend == bkyoutubedl) {
        // Widened to 64 bits before the multiplication so that it cannot overflow an int. The
        // division cuts off: 999 of 1000 shows 99%, and 100% appears only once Progress reaches
        // Total.
        if (Pd.Total > 0 && Pd.Progress >= 0)
            parts << QString::number(qBound(qint64(0), qint64(Pd.Progress) * 100 / Pd.Total, qint64(100))) + QLatin1Char('%');
        const QString speed = ShortSpeed(Pd.ConsoleOutput);
        if (!speed.isEmpty())
            parts << speed;
        const QString eta = ShortEta(Pd.ConsoleOutput);
        if (!eta.isEmpty())
            parts << eta + QCoreApplication::translate("TStatusText", " left");
    } else if (Backend == bkffmpeg) {
        // FFmpeg counts seconds written; the scale is the video's duration.
        if (Pd.Total > 0 && Pd.Progress >= 0)
            parts << QString::number(qBound(qint64(0), qint64(Pd.Progress) * 100 / Pd.Total, qint64(100))) + QLatin1Char('%');
    }
    // An empty caption would otherwise leave a leading " - ".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" - "));
}

QString StatusText::Speed(qint64 BytesPerSecond)
{
    // A negative speed shows as 0 B/s.
    if (BytesPerSecond < 1024)
        return QString::number(qMax<qint64>(0, BytesPerSecond)) + QCoreApplication::translate("TStatusText", " B/s");
    static const char *const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(BytesPerSecond) / 1024.0;
    int unit = 0;
    // Stops at the last unit, so larger speeds stay in TiB. 2411725 bytes are divided twice and
    // read "2.3 MiB/s".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    // As the engine's figures read in the rows: one decimal below ten.
    const QString number = value < 10 ? QLocale().toString(value, 'f', 1) : QString::number(qRound64(value));
    return number + QLatin1Char(' ') + QLatin1String(units[unit]) + QStringLiteral("/s");
}
