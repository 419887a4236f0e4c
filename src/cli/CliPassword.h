#pragma once
#include <QString>

#include <cstdio>

// The account password of a headless run, where the keyring has none: the first line of
// standard input (--password-stdin), or typed on the terminal without echo.
class TCliPassword
{
public:
    // The first line of In, without its line end; at most MaxLength bytes are taken.
    static QString ReadLine(FILE *in);
    // Asks on the controlling terminal with echo off; "" when there is no terminal.
    static QString AskOnTerminal(const QString &prompt);

    static constexpr int MaxLength = 4096;
};
