/*
 * Turns an argument list into one line of text for display. CommandText walks the list once and
 * carries two facts from argument to argument: whether the next one is a password to mask, and
 * whether "--" has ended the options. Shown quotes the others where needed.
 */
#include "core/engine/CommandText.h"

namespace {

bool TakesSecret(const QString &option)
{
    return option == QLatin1String("-p") || option == QLatin1String("--password")
        || option == QLatin1String("--video-password") || option == QLatin1String("--ap-password")
        || option == QLatin1String("--twofactor");
}

QString Shown(const QString &arg)
{
    bool plain = !arg.isEmpty();
    for (const QChar c : arg)
        if (c.isSpace() || c == u'"') {
            plain = false;
            break;
        }
    if (plain)
        return arg;
    QString quoted = arg;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString CommandText(const QStringList &args)
{
    QString text;
    bool secretNext = false;
    // After "--" every argument is a link, never an option.
    bool links = false;
    for (const QString &arg : args) {
        text += QLatin1Char(' ');
        text += secretNext ? QStringLiteral("********") : Shown(arg);
        // A masked value is not examined as an option: a password that reads "--" or "-p" changes
        // nothing for the arguments after it.
        if (secretNext) {
            secretNext = false;
            continue;
        }
        if (!links && arg == QLatin1String("--"))
            links = true;
        secretNext = !links && TakesSecret(arg);
    }
    return text;
}
