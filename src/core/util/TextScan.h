#pragma once
#include <QStringView>
#include <QtGlobal>

#include <cstring>

// Plain substring search for the console parsers. Their lines are short and their
// needles a few characters long, where a straight scan beats the general search that
// prepares tables for every call.
namespace TextScan {

// Position of the first C in Text[From, Size), or Size. Looks at four characters at a
// time and steps one by one only through a group that holds C: console lines are mostly
// long runs without the character searched for.
inline qsizetype FindChar(const char16_t *Text, qsizetype From, qsizetype Size, char16_t C)
{
    constexpr quint64 Low = 0x0001000100010001ULL;
    constexpr quint64 High = 0x8000800080008000ULL;
    const quint64 pattern = Low * C;
    qsizetype i = From;
    for (; i + 4 <= Size; i += 4) {
        quint64 w;
        std::memcpy(&w, Text + i, sizeof w);
        const quint64 x = w ^ pattern;
        if ((x - Low) & ~x & High) // one of the four is C
            break;
    }
    for (; i < Size; ++i)
        if (Text[i] == C)
            return i;
    return Size;
}

inline qsizetype Find(QStringView Haystack, QStringView Needle, qsizetype From = 0)
{
    const qsizetype hn = Haystack.size();
    const qsizetype nn = Needle.size();
    if (nn == 0)
        return From <= hn ? From : -1;
    if (nn > hn)
        return -1;
    const char16_t *h = Haystack.utf16();
    const char16_t *n = Needle.utf16();
    const char16_t first = n[0];
    const std::size_t restBytes = static_cast<std::size_t>(nn - 1) * sizeof(char16_t);
    const qsizetype lastStart = hn - nn;
    for (qsizetype i = FindChar(h, From < 0 ? 0 : From, lastStart + 1, first); i <= lastStart;
         i = FindChar(h, i + 1, lastStart + 1, first)) {
        if (std::memcmp(h + i + 1, n + 1, restBytes) == 0)
            return i;
    }
    return -1;
}

inline bool EndsWith(QStringView Text, QStringView Suffix)
{
    return Text.size() >= Suffix.size()
           && std::memcmp(Text.utf16() + Text.size() - Suffix.size(), Suffix.utf16(),
                          static_cast<std::size_t>(Suffix.size()) * sizeof(char16_t)) == 0;
}

} // namespace TextScan
