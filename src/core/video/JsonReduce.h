#pragma once
#include <QByteArray>

// The engine's document with only what the program reads from it: a document of many
// megabytes is mostly stream addresses, fragment lists, caption addresses in a hundred
// languages and thumbnails, and Qt's tree of all that costs more than twice its bytes.
//
// Kept: every member of the top object except the lists the program never reads
// (thumbnails, heatmap, requested_formats ...); of each stream in "formats" only the
// members that describe it (format_id, ext, protocol, codecs, size, rates, note,
// language); of each track in "subtitles" and "automatic_captions" only its "ext". Every
// value kept is copied as its bytes stand.
//
// Whatever is dropped is still checked as Qt's reader checks it (syntax, strings, UTF-8,
// nesting depth), so a document Qt refuses is never made acceptable by the dropping. When
// the document is not one JSON object, or anything looks unusual (a member name with
// escapes, a document nested too deep), the bytes are returned as they are and Qt's reader
// decides alone.
namespace JsonReduce {

QByteArray ForParsing(const QByteArray &Json);

} // namespace JsonReduce
