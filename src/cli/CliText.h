#pragma once
#include "core/util/Methods.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

// How the headless program writes outside text: never a control character that could
// drive the terminal.

// A title may hold any character; a terminal gets control characters as visible escapes
// ("\x00"), so a NUL neither ends the text nor does an escape sequence act.
inline QString EscapeControls(const QString &text)
{
    return DisplayText(text);
}

inline void WriteLine(FILE *stream, const QString &line)
{
    // Lines carry outside text (engine output, titles, links, release tags): nothing in
    // them may drive the terminal.
    const QByteArray data = (DisplayText(line, true) + QLatin1Char('\n')).toUtf8();
    std::fwrite(data.constData(), 1, size_t(data.size()), stream);
    std::fflush(stream);
}



// A field of tab-separated output: a tab or line break in outside text would move the
// columns, so control characters show as escapes.
inline QString Field(const QString &text)
{
    return DisplayText(text);
}

inline void WriteRaw(FILE *stream, const QString &text)
{
    const QByteArray data = text.toUtf8();
    std::fwrite(data.constData(), 1, size_t(data.size()), stream);
    std::fflush(stream);
}
