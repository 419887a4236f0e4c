#pragma once
#include <QString>
#include <QStringList>

// Expands a conversion template of the catalogue (an FFmpeg argument pattern with
// %INPUT%, %OUTPUT% and %SUBTITLE% placeholders).
class TEncodingCommandline
{
public:
    // The argument text: %INPUT% and %OUTPUT% become the quoted paths, %SUBTITLE% the
    // subtitle argument text (nothing when empty). Case-sensitive.
    static QString Generate(const QString &inputFilePath, const QString &outputFilePath, const QString &pattern,
                            const QString &subtitleArgs);

    // The same as an argument list for the child. The pattern is split into arguments
    // first (blanks separate, double quotes group), and only then are the placeholders
    // filled in, so a path with blanks or quotes stays exactly one argument and can
    // never add an option. An argument that was nothing but %SUBTITLE% is dropped when
    // there is no subtitle text.
    static QStringList GenerateArgs(const QString &inputFilePath, const QString &outputFilePath,
                                    const QString &pattern, const QString &subtitleArgs);

    // Cuts a line into words the way templates are read: blanks separate, double quotes
    // group (and are dropped).
    static QStringList SplitWords(const QString &text);
};
