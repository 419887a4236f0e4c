#pragma once
#include "types/InterfaceFormat.h"

#include <QJsonArray>
#include <QString>

// Interface formats built from the streams' own properties in the engine's document
// ("ext", "vcodec", "acodec", "height", "fps", "tbr", "abr", "protocol"), for videos whose
// format codes the catalogue does not know (most sites other than the one the catalogue
// was made for name their streams freely: "video-720p", "hls-1080", "mp4", "0").
//
// Each built entry holds one concrete format of that video, resolved when the video is
// added, so the download chain runs as it does for catalogue formats:
//  - "<height>p MP4" / "<height>p WebM": a video stream of that height and container; a
//    stream without audio is joined with the best fitting audio stream of the video
//    (MP4 with M4A/AAC, WebM with Opus/Vorbis; otherwise any audio MP4 can hold);
//  - "Best audio M4A", "Opus audio": the best audio stream in that container;
//    "Best audio": the best audio stream in any other container;
//  - "Best quality": the best video stream with its audio, or where there is none the
//    best stream with both (also streams whose properties the engine does not know).
// An entry whose label is a catalogue entry's title takes that entry's Index and type,
// so the preferred order treats it as that entry; the others get Indexes of their own
// (BestQualityIndex, BestAudioIndex, BuiltVideoIndex) that never meet a catalogue id.
namespace StreamFormats {

constexpr int32_t BestQualityIndex = 1000;
constexpr int32_t BestAudioIndex = 1001;

// Whether ext (lower case, no dot) is a container extension the program writes.
bool IsOwnFileExt(const QString &Ext);

// Index of a built "<height>p MP4/WebM" entry whose label is not in the catalogue.
int32_t BuiltVideoIndex(int Height, bool Webm);

// The entries for the streams of formats (the document's "formats" array), labels
// unique, in no particular order.
TInterfaceFormatList Build(const QJsonArray &Formats, const TInterfaceFormatList &Catalogue);

// Sort key of an entry in a video's list: catalogue entries sort by their Index as
// always; "Best quality" comes first and a video entry of a height the catalogue does
// not list sorts among the catalogue's entries of its container by height.
double SortKey(const TInterfaceFormat &Format, const TInterfaceFormatList &Catalogue);

// Position of the format to select by default among Offered: the one that comes first
// in the catalogue's preference order. A built entry with a catalogue label stands where
// that entry stands, one of another height among its container's entries by height, and
// "Best quality" after every video entry of the catalogue (so it is the default where no
// other video entry matches) but before the audio entries. 0 when nothing ranks.
int PreferredPosition(const TInterfaceFormatList &Catalogue, const TInterfaceFormatList &Offered);

} // namespace StreamFormats
