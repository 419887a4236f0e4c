#pragma once
#include <QString>
#include <QStringList>

// Links that reach the program from outside: a "morvane://add?url=..." address the
// desktop opens us with, a plain web link on the command line, a browser's message, or
// the clipboard. Only http(s) links of sane size pass; everything else is refused.
class THandedLink
{
public:
    // A link longer than this is no video address anyone copied.
    static constexpr int MaxLength = 8192;
    // The scheme the desktop file declares.
    static QString Scheme() { return QStringLiteral("morvane"); }

    // True for an absolute http or https link with a host, no white space or control
    // characters, at most MaxLength characters.
    static bool IsWebLink(const QString &Text);
    // The link a command-line parameter asks to add: the decoded "url" of
    // "morvane://add?url=<percent-encoded link>", or the parameter itself when it is a web
    // link. Empty when the parameter is neither (a project file, an option).
    static QString FromParam(const QString &Param);
    // The web links in a piece of text (the clipboard), one per line or separated by white
    // space, in order, each once, at most MaxCount.
    static QStringList LinksInText(const QString &Text, int MaxCount = 100);
};
