/*
 * Fills a conversion template in two forms: one line of text with quoted paths, and a list of
 * separate arguments. The list form splits the template before it puts the paths in, so their
 * blanks and quotes are never read as separators. Both take the same inputs.
 */
#include "core/download/EncodingCommandline.h"
#include "core/util/Methods.h"


namespace {
const QString kInput = QStringLiteral("%INPUT%");
const QString kOutput = QStringLiteral("%OUTPUT%");
const QString kSubtitle = QStringLiteral("%SUBTITLE%");
} // namespace

QString TEncodingCommandline::Generate(const QString &inputFilePath, const QString &outputFilePath,
                                       const QString &pattern, const QString &subtitleArgs)
{
    QString result = pattern;
    result.replace(kInput, QLatin1Char('"') + inputFilePath + QLatin1Char('"'));
    result.replace(kOutput, QLatin1Char('"') + outputFilePath + QLatin1Char('"'));
    // The subtitle text goes in without quotes because it may hold several arguments of its own.
    result.replace(kSubtitle, subtitleArgs);
    return result;
}

QStringList TEncodingCommandline::GenerateArgs(const QString &inputFilePath, const QString &outputFilePath,
                                               const QString &pattern, const QString &subtitleArgs)
{
    const QStringList tokens = SplitCommandWords(pattern);
    const QStringList subtitleTokens = SplitCommandWords(subtitleArgs);
    QStringList args;
    for (const QString &token : tokens) {
        // Standing alone, the placeholder can become several arguments or none. Inside a longer
        // word it is filled in below as plain text and the word stays one argument.
        if (token == kSubtitle) {
            args.append(subtitleTokens);
            continue;
        }
        const QStringView arg(token);
        // Placeholders are filled in one pass from left to right, so a path that itself
        // contains a placeholder text is never expanded again.
        QString out;
        // For "file:%INPUT%" the five characters before the placeholder are copied one by one,
        // then the path is added and pos jumps from 5 to 12, the end of the word.
        int pos = 0;
        while (pos < arg.size()) {
            if (arg.sliced(pos).startsWith(kInput)) {
                out += inputFilePath;
                pos += kInput.size();
            } else if (arg.sliced(pos).startsWith(kOutput)) {
                out += outputFilePath;
                pos += kOutput.size();
            } else if (arg.sliced(pos).startsWith(kSubtitle)) {
                out += subtitleArgs;
                pos += kSubtitle.size();
            } else {
                out += arg.at(pos);
                ++pos;
            }
        }
        args.append(out);
    }
    return args;
}

QStringList TEncodingCommandline::SplitWords(const QString &text)
{
    return SplitCommandWords(text);
}
