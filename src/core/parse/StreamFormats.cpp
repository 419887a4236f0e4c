/*
 * Turns the JSON array of streams a download engine reports into the entries a user can pick from,
 * and places those entries in the order of a given catalogue. Build reads each array element into
 * a TStream, makes a TChoice from each stream it can use, keeps the best choice per label and
 * wraps the winners as interface formats. SortKey and PreferredPosition work later on such
 * entries, recognising them by index and by the text of the label. The wording of the video labels
 * is therefore shared between the code that writes them and ParseVideoLabel, and the two must
 * change together.
 */
#include "parse/StreamFormats.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <tuple>

namespace StreamFormats {

namespace {

// Combined also covers streams whose content the engine does not state, unless the extension is an
// audio one.
enum class TKind { Audio, VideoOnly, Combined };

struct TStream
{
    QString Id;
    QString Ext;
    TKind Kind = TKind::Combined;
    QString VCodec; // empty when the engine does not say
    QString ACodec;
    // Zero in the sizes and rates means the document held no positive number. Such a stream stays
    // usable but ranks below one with a known value.
    int Width = 0;
    int Height = 0;
    double Fps = 0;
    double Tbr = 0;
    double Abr = 0;
    int Pos = 0; // position in the document; the engine lists worse streams first
};

// Containers whose streams are offered. The extension of the file the chain writes
// always comes from this list, never from the document.
const QSet<QString> &VideoExts()
{
    static const QSet<QString> s{QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("3gp"),
                                 QStringLiteral("mov"), QStringLiteral("mkv"),  QStringLiteral("flv"),
                                 QStringLiteral("m4v"), QStringLiteral("ts"),   QStringLiteral("avi"),
                                 QStringLiteral("ogv")};
    return s;
}

// Audio-only streams may also come as mp4 or webm. Those extensions stand in the video list alone,
// so being absent here does not rule audio out.
const QSet<QString> &AudioExts()
{
    static const QSet<QString> s{QStringLiteral("m4a"), QStringLiteral("mp3"), QStringLiteral("opus"),
                                 QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("aac"),
                                 QStringLiteral("flac"), QStringLiteral("wav"), QStringLiteral("weba"),
                                 QStringLiteral("mka")};
    return s;
}

// A numeric id such as 137 becomes "137". Null, missing and boolean values become an empty string,
// which callers read as unknown.
QString Text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

// Strings, null and negative numbers all count as 0, the mark for unknown.
double Number(const QJsonValue &v)
{
    return v.isDouble() && v.toDouble() > 0 ? v.toDouble() : 0.0;
}

// A format id is handed to the engine's format selector as it is; one that holds the
// selector's own syntax (+ / , [ ] ( ) * ? and the like) would select something else.
bool UsableId(const QString &id)
{
    // At least one character is required, so a stream without an id is refused here as well. The
    // Unicode option lets \w take letters and digits beyond ASCII.
    static const QRegularExpression re(QStringLiteral("^[\\w.:=@~%-]{1,128}$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re.match(id).hasMatch();
}

// Gives nothing for a stream that cannot be offered. The position is the index in the full array,
// so dropped neighbours leave gaps but the order holds.
std::optional<TStream> ReadStream(const QJsonObject &o, int pos)
{
    TStream s;
    s.Id = Text(o.value(QLatin1String("format_id")));
    s.Ext = Text(o.value(QLatin1String("ext"))).toLower();
    if (!UsableId(s.Id) || Text(o.value(QLatin1String("protocol"))) == QLatin1String("mhtml"))
        return std::nullopt;
    // The extension is already in lower case here, which the set lookups need because they compare
    // exactly.
    const bool audioExt = AudioExts().contains(s.Ext);
    if (!audioExt && !VideoExts().contains(s.Ext))
        return std::nullopt;
    // "none" means the stream has no such track; a missing value means the engine
    // does not know.
    const QString vcodec = Text(o.value(QLatin1String("vcodec"))).toLower();
    const QString acodec = Text(o.value(QLatin1String("acodec"))).toLower();
    const bool noVideo = vcodec == QLatin1String("none");
    const bool noAudio = acodec == QLatin1String("none");
    if (noVideo && noAudio)
        return std::nullopt; // pictures, storyboards
    // After this an empty codec can mean either "no such track" or "not known"; Kind is what keeps
    // the two apart.
    s.VCodec = noVideo ? QString() : vcodec;
    s.ACodec = noAudio ? QString() : acodec;
    // With both codecs missing the extension decides: an m4a stream is taken as audio, an mp4
    // stream as Combined.
    if (noVideo || (vcodec.isEmpty() && acodec.isEmpty() && audioExt))
        s.Kind = TKind::Audio;
    else if (noAudio)
        s.Kind = TKind::VideoOnly;
    else
        s.Kind = TKind::Combined;
    if (s.Kind != TKind::Audio && audioExt)
        return std::nullopt; // a video track in an audio-only file name would mislead
    s.Width = int(Number(o.value(QLatin1String("width"))));
    s.Height = int(Number(o.value(QLatin1String("height"))));
    s.Fps = Number(o.value(QLatin1String("fps")));
    s.Tbr = Number(o.value(QLatin1String("tbr")));
    s.Abr = Number(o.value(QLatin1String("abr")));
    // An audio stream has nothing but audio in its total bitrate, so that can stand in for a
    // missing audio bitrate when streams are ranked.
    if (s.Abr == 0 && s.Kind == TKind::Audio)
        s.Abr = s.Tbr;
    s.Pos = pos;
    return s;
}

// Either the extension or the codec is enough, so an m4a stream with no stated codec still
// qualifies.
bool IsMp4Audio(const TStream &a)
{
    return a.Ext == QLatin1String("m4a") || a.Ext == QLatin1String("mp4") || a.Ext == QLatin1String("aac")
        || a.ACodec.startsWith(QLatin1String("mp4a")) || a.ACodec.startsWith(QLatin1String("aac"));
}

bool IsWebmAudio(const TStream &a)
{
    // A known codec settles the matter. The extension is consulted only when the codec is empty,
    // so a webm stream stating another codec does not pass on its extension.
    if (a.ACodec.startsWith(QLatin1String("opus")) || a.ACodec.startsWith(QLatin1String("vorbis")))
        return true;
    return a.ACodec.isEmpty()
        && (a.Ext == QLatin1String("webm") || a.Ext == QLatin1String("opus") || a.Ext == QLatin1String("weba")
            || a.Ext == QLatin1String("ogg") || a.Ext == QLatin1String("oga"));
}

// Narrower than IsWebmAudio: ogg and oga with no stated codec are left out, as those containers
// commonly hold Vorbis too. It only chooses the label of webm audio.
bool IsOpus(const TStream &a)
{
    return a.ACodec.startsWith(QLatin1String("opus"))
        || (a.ACodec.isEmpty()
            && (a.Ext == QLatin1String("webm") || a.Ext == QLatin1String("opus") || a.Ext == QLatin1String("weba")));
}

// Audio that an MP4 file can hold besides AAC.
bool Mp4CanHold(const TStream &a)
{
    if (IsMp4Audio(a))
        return true;
    // Matched as prefixes, so a codec string with a profile or version behind the name still
    // counts.
    static const QStringList codecs{QStringLiteral("mp3"), QStringLiteral("opus"), QStringLiteral("flac"),
                                    QStringLiteral("ac-3"), QStringLiteral("ac3"), QStringLiteral("ec-3"),
                                    QStringLiteral("eac3")};
    for (const QString &c : codecs)
        if (a.ACodec.startsWith(c))
            return true;
    return a.ACodec.isEmpty()
        && (a.Ext == QLatin1String("mp3") || a.Ext == QLatin1String("opus") || a.Ext == QLatin1String("flac"));
}

// Tuples compare from left to right: the audio bitrate decides, then the total bitrate. The
// position is unique within a document, so there are no ties and the later stream wins between
// equals.
auto AudioKey(const TStream &s)
{
    return std::make_tuple(s.Abr, s.Tbr, s.Pos);
}

// Height outweighs the frame rate: 1080 lines at 30 fps beat 720 at 60 fps. At equal height the
// higher frame rate wins, then the bitrate, then the later position.
auto VideoKey(const TStream &s)
{
    return std::make_tuple(s.Height, s.Fps, s.Tbr, s.Pos);
}

// The result points into the list passed in, so it is valid only while that list lives unchanged.
// It is null when no stream fits.
const TStream *BestAudio(const QList<TStream> &audio, bool (*fits)(const TStream &))
{
    const TStream *best = nullptr;
    for (const TStream &a : audio)
        if (fits(a) && (!best || AudioKey(*best) < AudioKey(a)))
            best = &a;
    return best;
}

// What one usable stream gives: its container, the audio joined with it, the label.
struct TChoice
{
    const TStream *Video = nullptr; // the stream downloaded first (also audio-only ones)
    const TStream *Audio = nullptr; // joined audio for a video-only stream
    TFormatFileType FileType = ftUnknown;
    // Stays tofNone for containers without a case of their own, such as mkv or mp3.
    TTempOutputFormat Tof = tofNone;
    QString FileExt; // without dot
    // An empty label keeps the choice out of the labelled entries, but it can still become "Best
    // quality".
    QString Label;
    bool IsAudio = false;
};

// ParseVideoLabel matches exactly these two spellings, and the catalogue is searched by the whole
// label.
QString ContainerName(bool webm)
{
    return webm ? QStringLiteral("WebM") : QStringLiteral("MP4");
}

// The result of a video-only stream: its own container where fitting audio exists;
// a WebM stream without Opus/Vorbis goes into MP4, which holds both.
std::optional<TChoice> VideoOnlyChoice(const TStream &v, const QList<TStream> &audio)
{
    TChoice c;
    c.Video = &v;
    c.FileType = ftVideoOnly;
    const bool mp4 = v.Ext == QLatin1String("mp4") || v.Ext == QLatin1String("m4v");
    const bool webm = v.Ext == QLatin1String("webm");
    if (mp4) {
        // AAC-like audio is preferred even when another codec has a higher bitrate; the wider set
        // is tried only when there is none.
        c.Audio = BestAudio(audio, IsMp4Audio);
        if (!c.Audio)
            c.Audio = BestAudio(audio, Mp4CanHold);
        c.Tof = tofMp4;
    } else if (webm) {
        c.Audio = BestAudio(audio, IsWebmAudio);
        c.Tof = tofWebm;
        // Example: a 1080-line webm stream with only m4a audio on offer ends up as an mp4 file
        // labelled "1080p MP4".
        if (!c.Audio) {
            c.Audio = BestAudio(audio, Mp4CanHold);
            c.Tof = tofMp4;
        }
    }
    // Also reached by video-only streams in other containers, such as mkv or mov, for which no
    // audio was looked up.
    if (!c.Audio)
        return std::nullopt;
    c.FileExt = c.Tof == tofMp4 ? QStringLiteral("mp4") : QStringLiteral("webm");
    if (v.Height > 0)
        c.Label = QString::number(v.Height) + QStringLiteral("p ") + ContainerName(c.Tof == tofWebm);
    return c;
}

TChoice CombinedChoice(const TStream &v)
{
    TChoice c;
    c.Video = &v;
    c.FileType = ftVideoWithAudio;
    c.FileExt = v.Ext;
    if (v.Ext == QLatin1String("mp4") || v.Ext == QLatin1String("m4v")) {
        c.Tof = tofMp4;
        // An m4v stream is written with the mp4 extension; containers without a case here keep
        // their own.
        c.FileExt = QStringLiteral("mp4");
    } else if (v.Ext == QLatin1String("webm")) {
        c.Tof = tofWebm;
    } else if (v.Ext == QLatin1String("3gp")) {
        // The label carries no height, so all 3gp streams compete for one entry.
        c.Tof = tof3gp;
        c.Label = QStringLiteral("3GP");
    }
    // Streams of unknown height or in other containers get no label here.
    if (v.Height > 0 && (c.Tof == tofMp4 || c.Tof == tofWebm))
        c.Label = QString::number(v.Height) + QStringLiteral("p ") + ContainerName(c.Tof == tofWebm);
    return c;
}

TChoice AudioChoice(const TStream &a)
{
    TChoice c;
    // The audio stream sits in Video, since that is the field MakeEntry and the ranking read.
    c.Video = &a;
    c.FileType = ftAudio;
    c.IsAudio = true;
    c.FileExt = a.Ext;
    if (IsMp4Audio(a) && (a.Ext == QLatin1String("m4a") || a.Ext == QLatin1String("mp4"))) {
        c.Tof = tofM4a;
        c.FileExt = QStringLiteral("m4a");
        c.Label = QStringLiteral("Best audio M4A");
    } else if (a.Ext == QLatin1String("webm")) {
        // Opus in webm and a plain opus file get the same label, so Build offers only the better
        // of them. Vorbis in webm falls under "Best audio".
        c.Tof = tofWebm;
        c.Label = IsOpus(a) ? QStringLiteral("Opus audio") : QStringLiteral("Best audio");
    } else if (a.Ext == QLatin1String("opus")) {
        c.Tof = tofOpus;
        c.Label = QStringLiteral("Opus audio");
    } else {
        c.Label = QStringLiteral("Best audio");
    }
    return c;
}

// A short description carried in the format's Info.
QString Describe(const TChoice &c)
{
    // For a 1080-line video joined with audio stream 251 the text reads like "1920x1080 vp9 with
    // audio 251". Unknown parts are left out.
    const TStream &s = *c.Video;
    QStringList parts;
    if (s.Width > 0 && s.Height > 0)
        parts << QStringLiteral("%1x%2").arg(s.Width).arg(s.Height);
    else if (s.Height > 0)
        parts << QString::number(s.Height) + QLatin1Char('p');
    if (!s.VCodec.isEmpty())
        parts << s.VCodec;
    if (!s.ACodec.isEmpty())
        parts << s.ACodec;
    if (c.Audio)
        parts << QStringLiteral("with audio ") + c.Audio->Id;
    return parts.join(QLatin1Char(' '));
}

// Wraps one choice as an entry holding a single format, which is why the selected format is 0. A
// type of 0 marks audio; Build passes 1 for video that the catalogue does not list.
TInterfaceFormatPtr MakeEntry(const TChoice &c, const QString &label, int32_t index, int8_t type)
{
    auto f = std::make_shared<TFormat>();
    f->Id = 0;
    f->FormatCode = c.Video->Id;
    f->FileType = c.FileType;
    f->TempOutputFormat = c.Tof;
    f->Format = c.FileExt;
    f->Info = Describe(c);
    f->TypeStr = QStringLiteral("stream properties");
    f->InterfaceFormatId = index;
    // Empty when there is no second stream to join.
    f->AudioFormatCode = c.Audio ? c.Audio->Id : QString();
    auto entry = std::make_shared<TInterfaceFormat>();
    entry->SetIndex(index);
    entry->SetText(label);
    entry->AvailableFormats()->append(f);
    entry->SetSelectedFormatIndex(0);
    entry->InterfaceFormatType = type;
    return entry;
}

// On failure the outputs keep what the caller put there. Five digits at most keep the height
// within an int.
bool ParseVideoLabel(const QString &text, int &height, bool &webm)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})p (MP4|WebM)$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    height = m.captured(1).toInt();
    webm = m.captured(2) == QLatin1String("WebM");
    return true;
}

// Where a "<height>p <container>" entry stands among the catalogue's entries of its
// container ordered by height: the value of the next taller entry plus a half, or the
// tallest one's minus a half. Positions: 0..n-1 in list order; valueOf gives the value
// of a catalogue entry (its Index or its list position).
template <typename F>
std::optional<double> InterpolateVideo(const TInterfaceFormatList &catalogue, int height, bool webm, F valueOf)
{
    // Example: the catalogue has 1080 at value 3 and 720 at value 4. A height of 900 gives 3.5,
    // between the two; 1440 has nothing taller and gives 2.5, ahead of 1080. This relies on values
    // growing as heights fall.
    std::optional<std::pair<int, double>> taller;  // smallest height above
    std::optional<std::pair<int, double>> tallest; // largest height overall
    for (int i = 0; i < catalogue.size(); ++i) {
        const TInterfaceFormatPtr &e = catalogue.at(i);
        int h = 0;
        bool w = false;
        // Null entries, audio and labels of the other container take no part.
        if (!e || !ParseVideoLabel(e->Text(), h, w) || w != webm)
            continue;
        const double v = valueOf(i, *e);
        if (h > height && (!taller || h < taller->first))
            taller = std::make_pair(h, v);
        if (!tallest || h > tallest->first)
            tallest = std::make_pair(h, v);
    }
    if (taller)
        return taller->second + 0.5;
    if (tallest)
        return tallest->second - 0.5;
    // The catalogue has no entry of this container, so the caller needs a fallback of its own.
    return std::nullopt;
}

} // namespace

// The comparison is exact: pass the extension in lower case and without a dot.
bool IsOwnFileExt(const QString &Ext)
{
    return VideoExts().contains(Ext) || AudioExts().contains(Ext);
}

int32_t BuiltVideoIndex(int Height, bool Webm)
{
    // Height and container together give distinct numbers: 1080 gives 12160 for MP4 and 12161 for
    // WebM. Heights outside 0 to 99999 are clamped, so the result stays between 10000 and 209999.
    return 10000 + qBound(0, Height, 99999) * 2 + (Webm ? 1 : 0);
}

TInterfaceFormatList Build(const QJsonArray &Formats, const TInterfaceFormatList &Catalogue)
{
    QList<TStream> streams;
    // An element that is not an object reads as an empty one, has no id and is dropped.
    for (int i = 0; i < Formats.size(); ++i) {
        if (const auto s = ReadStream(Formats.at(i).toObject(), i))
            streams.append(*s);
    }
    // Gathered before any choice is made, because a video-only stream may come ahead of the audio
    // it is joined with.
    QList<TStream> audio;
    for (const TStream &s : std::as_const(streams))
        if (s.Kind == TKind::Audio)
            audio.append(s);

    // The choices hold pointers into streams and audio, so neither list may be changed from here
    // on. Going through std::as_const also keeps the loops from detaching a list.
    QList<TChoice> choices;
    for (const TStream &s : std::as_const(streams)) {
        if (s.Kind == TKind::Audio)
            continue;
        if (s.Kind == TKind::VideoOnly) {
            if (const auto c = VideoOnlyChoice(s, audio))
                choices.append(*c);
        } else {
            choices.append(CombinedChoice(s));
        }
    }
    for (const TStream &a : std::as_const(audio))
        choices.append(AudioChoice(a));

    // The best stream behind each label.
    QHash<QString, TChoice> byLabel;
    // A QHash has no dependable order, so the labels are kept apart in the order first met: video
    // first, then audio.
    QStringList labels;
    for (const TChoice &c : std::as_const(choices)) {
        if (c.Label.isEmpty())
            continue;
        auto it = byLabel.find(c.Label);
        if (it == byLabel.end()) {
            byLabel.insert(c.Label, c);
            // Video and audio labels never coincide, so both sides are of the same kind. A
            // video-only pair and a combined stream can share "720p MP4", and VideoKey picks
            // between them.
            labels.append(c.Label);
        } else if (c.IsAudio ? AudioKey(*it->Video) < AudioKey(*c.Video) : VideoKey(*it->Video) < VideoKey(*c.Video)) {
            *it = c;
        }
    }

    // "Best quality": the best video with its audio where such pairs exist, else the
    // best stream holding both (or of unknown content).
    const TChoice *bestPair = nullptr;
    const TChoice *bestCombined = nullptr;
    for (const TChoice &c : std::as_const(choices)) {
        if (c.FileType == ftVideoOnly && (!bestPair || VideoKey(*bestPair->Video) < VideoKey(*c.Video)))
            bestPair = &c;
        if (c.FileType == ftVideoWithAudio && (!bestCombined || VideoKey(*bestCombined->Video) < VideoKey(*c.Video)))
            bestCombined = &c;
    }
    // Any pair goes before any combined stream, whatever the heights: a 720-line pair is taken
    // over a 1080-line combined stream.
    const TChoice *best = bestPair ? bestPair : bestCombined;

    TInterfaceFormatList result;
    auto catalogueEntry = [&](const QString &label) -> TInterfaceFormatPtr {
        for (const TInterfaceFormatPtr &e : Catalogue)
            if (e && e->Text() == label)
                return e;
        return {};
    };
    // The same stream may appear again below under its own label.
    if (best)
        result.append(MakeEntry(*best, QStringLiteral("Best quality"), BestQualityIndex, 1));
    for (const QString &label : std::as_const(labels)) {
        const TChoice &c = byLabel[label];
        int32_t index = 0;
        int8_t type = c.IsAudio ? 0 : 1;
        // A label the catalogue knows takes over its index and type, so that SortKey and
        // PreferredPosition can find its place there.
        if (const TInterfaceFormatPtr known = catalogueEntry(label)) {
            index = known->Index();
            type = known->InterfaceFormatType;
        } else if (c.IsAudio) {
            index = BestAudioIndex;
        } else if (label == QLatin1String("3GP")) {
            index = BuiltVideoIndex(0, false);
        } else {
            // Only labels of the form "720p MP4" are left at this point, and their height and
            // container are read back from the text.
            int h = 0;
            bool webm = false;
            ParseVideoLabel(label, h, webm);
            index = BuiltVideoIndex(h, webm);
        }
        result.append(MakeEntry(c, label, index, type));
    }
    return result;
}

// Smaller keys come first. Entries with catalogue indexes keep them as keys, and built ones are
// fitted in between with halves or put behind in bands starting at one, two and three million.
double SortKey(const TInterfaceFormat &Format, const TInterfaceFormatList &Catalogue)
{
    const int32_t index = Format.Index();
    if (index < BestQualityIndex)
        return index;
    if (index == BestQualityIndex)
        return -1.0;
    // Goes right behind the audio entry with the highest index in the catalogue, or into the first
    // band when there is no audio.
    if (index == BestAudioIndex) {
        double last = -1;
        for (const TInterfaceFormatPtr &e : Catalogue)
            if (e && e->InterfaceFormatType == 0)
                last = std::max(last, double(e->Index()));
        return last >= 0 ? last + 0.5 : 1.0e6;
    }
    int h = 0;
    bool webm = false;
    if (ParseVideoLabel(Format.Text(), h, webm)) {
        if (const auto v = InterpolateVideo(Catalogue, h, webm, [](int, const TInterfaceFormat &e) {
                return double(e.Index());
            }))
            return *v;
        // Subtracting the height puts taller entries first, and the half puts WebM behind MP4 of
        // the same height: 1080 gives 1998920 and 1998920.5, 720 MP4 gives 1999280.
        return 2.0e6 - h + (webm ? 0.5 : 0.0);
    }
    return 3.0e6 + index;
}

// Gives the position in Offered of the entry standing earliest in the catalogue's order of
// preference. It is also 0 when nothing could be ranked or Offered is empty, so check for an empty
// list before using it.
int PreferredPosition(const TInterfaceFormatList &Catalogue, const TInterfaceFormatList &Offered)
{
    const int n = static_cast<int>(Catalogue.size());
    // "Best quality" goes before the first audio entry that follows a video entry, so
    // it never displaces a matching video entry nor loses to audio in a video-first order.
    double bestQualityRank = n;
    int firstVideo = -1;
    int firstAudio = -1;
    for (int i = 0; i < n; ++i) {
        const TInterfaceFormatPtr &e = Catalogue.at(i);
        if (!e)
            continue;
        // Tested ahead of the break below, so the first audio entry is known even when it is the
        // one that ends the loop.
        if (firstAudio < 0 && e->InterfaceFormatType == 0)
            firstAudio = i;
        if (firstVideo < 0 && e->InterfaceFormatType != 0)
            firstVideo = i;
        if (firstVideo >= 0 && e->InterfaceFormatType == 0) {
            // Two video entries followed by audio at position 2 give 1.5. With audio first and
            // video last the loop runs out and the rank stays n, behind the whole catalogue.
            bestQualityRank = i - 0.5;
            break;
        }
    }
    auto rankOf = [&](const TInterfaceFormat &f) -> std::optional<double> {
        for (int i = 0; i < n; ++i)
            if (Catalogue.at(i) && Catalogue.at(i)->Index() == f.Index())
                return double(i);
        if (f.Index() == BestQualityIndex)
            return bestQualityRank;
        // Just behind the first audio entry; without audio in the catalogue it falls behind "Best
        // quality" too.
        if (f.Index() == BestAudioIndex)
            return firstAudio >= 0 ? firstAudio + 0.5 : n + 1.0;
        int h = 0;
        bool webm = false;
        if (f.Index() > BestAudioIndex && ParseVideoLabel(f.Text(), h, webm)) {
            // List positions serve as values here, where SortKey uses indexes, because this rank
            // follows the order of the catalogue as it stands.
            if (const auto v = InterpolateVideo(Catalogue, h, webm, [](int i, const TInterfaceFormat &) {
                    return double(i);
                }))
                return *v;
            // A quarter keeps it behind "Best quality" yet ahead of the audio that follows: 1.75
            // where that audio is at position 2.
            return bestQualityRank + 0.25;
        }
        // An entry without a rank, such as a 3GP one the catalogue lacks, loses to every ranked
        // one.
        return std::nullopt;
    };
    int chosen = 0;
    std::optional<double> chosenRank;
    for (int i = 0; i < Offered.size(); ++i) {
        if (!Offered.at(i))
            continue;
        const auto r = rankOf(*Offered.at(i));
        // The strict comparison keeps the earlier offered entry when ranks are equal.
        if (r && (!chosenRank || *r < *chosenRank)) {
            chosen = i;
            chosenRank = r;
        }
    }
    return chosen;
}

} // namespace StreamFormats
