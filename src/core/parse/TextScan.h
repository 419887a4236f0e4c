#pragma once
#include <QStringView>

#include <cstring>

// Plain substring search for the console parsers. Their lines are short and their
// needles a few characters long, where a straight scan beats the general search that
// prepares tables for every call.
namespace TextScan {

inline qsizetype Find(QStringView Haystack, QStringView Needle, qsizetype From = 0)
{
    const qsizetype hn = Haystack.size();
    const qsizetype nn = Needle.size();
    if (nn == 0)
        return From <= hn ? From : -1;
    const char16_t *h = Haystack.utf16();
    const char16_t *n = Needle.utf16();
    const char16_t first = n[0];
    const std::size_t restBytes = static_cast<std::size_t>(nn - 1) * sizeof(char16_t);
    for (qsizetype i = From < 0 ? 0 : From; i + nn <= hn; ++i) {
        if (h[i] == first && std::memcmp(h + i + 1, n + 1, restBytes) == 0)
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
