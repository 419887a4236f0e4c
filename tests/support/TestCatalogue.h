#pragma once
// Small in-memory format catalogues for tests of the video information code, built like
// the catalogue reader builds them (shared AvailableFormats lists, preference order =
// list order).
#include "core/video/InterfaceFormat.h"
#include "core/video/LangCode.h"

#include <QString>
#include <QStringList>

namespace mvdtest {

struct TTestFormat
{
    QString Code;
    TFormatFileType FileType = ftVideoOnly;
    TTempOutputFormat Temp = tofMp4;
};

// One catalogue entry with the given id, title, type and engine formats.
TInterfaceFormatPtr MakeCatalogueEntry(int id, const QString &title, int8_t type, const QList<TTestFormat> &formats);

// A YouTube-like catalogue in this preference order:
//   4 "M4A audio" (140), 1 "MP4 1080p" (137), 2 "MP4 720p" (22, 136), 3 "WEBM 1080p" (248),
//   5 "OPUS audio" (251, 250), 6 "MP4 360p" (18, 134)
TInterfaceFormatList YoutubeLikeCatalogue();

// Writes a catalogue database with these entries (OrderNo = position in the list) and no
// conversion templates, for code that reads the catalogue through TFormatDataAccess.
bool WriteCatalogueDb(const QString &path, const TInterfaceFormatList &entries);

// en, de, fr, plus a one-letter code "x" that must never be offered.
TLangCodeList TestLangCodes();

} // namespace mvdtest
