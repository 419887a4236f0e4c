#pragma once
#include "core/video/InterfaceFormat.h"

#include <QByteArray>
#include <QHash>

// The interface formats of the videos read so far, by their text: the videos of one list
// mostly offer the same formats, which are then parsed once and shared. Each video gets
// its own interface format entries (they carry the video's choice) over shared lists of
// formats, as rows made from the catalogue do.
class TFormatsCache
{
public:
    // The video's formats from the text of its list; false when the text is not a list of
    // well-formed interface formats.
    bool Get(const QByteArray &text, TInterfaceFormatList &formats);

private:
    QHash<QByteArray, TInterfaceFormatList> FKnown;
};
