#pragma once
#include <QString>

// Outside text that becomes a tag of the file (a site's title, description, uploader, a
// playlist's name) travels as an argument of the engine or FFmpeg, and the system refuses
// a single argument over 128 KiB ("Argument list too long"). Such text is cut to these
// lengths wherever it becomes an argument: a long text shortens a tag, it never fails a
// download.
namespace TagText {

// A title, an uploader, a playlist's name: far more than any site shows.
constexpr qsizetype MaxNameChars = 1000;
// The description in a file the program tags itself.
constexpr qsizetype MaxCommentChars = 2000;
// The description in a file the engine tags: whole for the sites we know, and well below
// the limit even at four bytes a character and written twice ("description" and
// "synopsis").
constexpr qsizetype MaxDescriptionChars = 16000;

// The text trimmed and cut to at most maxChars; a character outside the BMP is never cut
// in half.
inline QString Capped(const QString &text, qsizetype maxChars)
{
    QString t = text.trimmed();
    if (t.size() <= maxChars)
        return t;
    t.truncate(maxChars);
    if (!t.isEmpty() && t.back().isHighSurrogate())
        t.chop(1);
    return t.trimmed();
}

} // namespace TagText
