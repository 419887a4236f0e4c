#pragma once
#include "core/video/InterfaceFormat.h"
#include "core/video/LangCode.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Interface formats built from the streams' own properties in the engine's document
// ("ext", "vcodec", "acodec", "height", "fps", "tbr", "abr", "protocol"), for videos whose
// format codes the catalogue does not know (most sites other than the one the catalogue
// was made for name their streams freely: "video-720p", "hls-1080", "mp4", "0").
//
// Each built entry holds one concrete format of that video, resolved when the video is
// added, so the download chain runs as it does for catalogue formats:
//  - "<height>p MP4" / "<height>p WebM": a video stream of that height (the short side,
//    so a 1080x1920 portrait video is "1080p") and container; a stream without audio is
//    joined with the best fitting audio stream of the video (MP4 with M4A/AAC, WebM with
//    Opus/Vorbis; otherwise any audio MP4 can hold); where the video has no audio at all
//    the stream is offered as it is, "720p MP4 (no sound)";
//  - "MP4 (HD)", "MP4 (1500 kbps)": a stream whose height the site does not give, named
//    by its note or bitrate;
//  - streams of one height that differ by note or language (sign language, audio
//    description, a dubbed copy) stay apart: "720p MP4 (sign language)", "Best audio M4A
//    (German)"; the main one (the original language, no such note) keeps the plain label;
//  - "Best audio M4A", "Opus audio": the best audio stream in that container;
//    "Best audio": the best audio stream in any other container;
//  - "Best quality": the best of every video choice, with sound before without, then by
//    height, then bitrate.
// An entry whose label is a catalogue entry's title takes that entry's Index and type,
// so the preferred order treats it as that entry; the others get Indexes of their own
// (BestQualityIndex, BestAudioIndex, BuiltVideoIndex) that never meet a catalogue id.
namespace StreamFormats {

constexpr int32_t BestQualityIndex = 1000;
constexpr int32_t BestAudioIndex = 1001;

// Whether ext (lower case, no dot) is a container extension the program writes.
bool IsOwnFileExt(const QString &Ext);

// Index of a built "<height>p MP4/WebM" entry whose label is not in the catalogue;
// Variant tells apart entries of one height and container with a note, a language or
// no sound (0 for the plain one).
int32_t BuiltVideoIndex(int Height, bool Webm, int Variant = 0);

// Index of the n-th audio entry set apart by its language or note (n from 0).
int32_t AudioVariantIndex(int N);

// The entries for the streams of formats (the document's "formats" array), labels
// unique, in no particular order. Languages names the streams' languages.
TInterfaceFormatList Build(const QJsonArray &Formats, const TInterfaceFormatList &Catalogue,
                           const TLangCodeList &Languages = {});

// Whether the engine marks the stream as protected by DRM (such a stream is never
// offered), and whether every stream of formats is (the video cannot be downloaded).
bool IsProtected(const QJsonObject &Stream);
bool AllProtected(const QJsonArray &Formats);

// Whether the catalogue speaks for documents of this extractor (the engine's
// "extractor_key"): the site it was made for, or a document that does not say.
bool CatalogueDescribes(const QString &ExtractorKey);

// Whether a stream of the document is what the catalogue's format Format of the entry
// labelled Label says it is: the same kind of content, container and height. Elsewhere
// the ids are the site's own and only a stream that agrees may take the catalogue's name.
bool AgreesWithCatalogue(const QJsonObject &Stream, const TFormat &Format, const QString &Label);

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
