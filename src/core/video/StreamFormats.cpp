// Long file: one builder. Reading the streams, pairing video with audio, naming the
// choices and ranking them share the stream and choice records below; split, those
// records would become a header of internals that only these parts read.
#include "core/video/StreamFormats.h"

#include "core/video/LanguageTags.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace StreamFormats {

namespace {

enum class TKind { Audio, VideoOnly, Combined };

// What a sound track is for, as its note says: the site's words differ ("Audiodescrizione",
// "V.O", "des", "German dubbed"), the role does not.
enum class TRole { None, Original, Dubbed, Description, Commentary };

TRole RoleOf(const QString &note)
{
    const QString n = note.toLower();
    static const QRegularExpression description(
        QStringLiteral("descri|\\b(ad|des|dv|described)\\b|audio ?desc|visually impaired|blind"));
    static const QRegularExpression original(QStringLiteral("original|\\bv\\.? ?o\\.?\\b|\\bvost|\\borig\\b"));
    static const QRegularExpression dubbed(QStringLiteral("dubbed|\\bdub\\b|doublage|synchron|doppiaggio|doblaje"));
    if (description.match(n).hasMatch())
        return TRole::Description;
    if (n.contains(QLatin1String("commentary")) || n.contains(QLatin1String("kommentar")))
        return TRole::Commentary;
    if (dubbed.match(n).hasMatch())
        return TRole::Dubbed;
    if (original.match(n).hasMatch())
        return TRole::Original;
    return TRole::None;
}

QString RoleWord(TRole role)
{
    switch (role) {
    case TRole::Original:
        return QStringLiteral("original");
    case TRole::Dubbed:
        return QStringLiteral("dubbed");
    case TRole::Description:
        return QStringLiteral("audio description");
    case TRole::Commentary:
        return QStringLiteral("commentary");
    default:
        return QString();
    }
}

// "mul", "und", "zxx", "mis": no language a person could pick.
bool IsRealLanguage(const QString &code)
{
    static const QSet<QString> none{QStringLiteral("und"), QStringLiteral("mul"), QStringLiteral("zxx"),
                                    QStringLiteral("mis"), QStringLiteral("none")};
    return !code.isEmpty() && !none.contains(code.section(QLatin1Char('-'), 0, 0).toLower());
}

// Numbers of a document are outside input: bounded before they meet an int or a sum.
constexpr double MaxDimension = 99999; // five digits, as labels are read back
constexpr double MaxRate = 1.0e9;

struct TStream
{
    QString Id;
    QString Ext;
    TKind Kind = TKind::Combined;
    QString VCodec; // empty when the engine does not say
    QString ACodec;
    int Width = 0;
    int Height = 0;
    int Side = 0; // the short side: what a "<n>p" name means, also for portrait video
    double Fps = 0;
    double Tbr = 0;
    double Abr = 0;
    QString Note;       // the site's own note on the stream ("sign language", "HD")
    QString Language;   // canonical code, empty when not given
    double LanguagePreference = 0;
    double SourcePreference = 0; // below 0: a site's alternate rendition (HLS DEFAULT=NO)
    int Channels = 0;            // 0 when not said
    TRole Role = TRole::None;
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

const QSet<QString> &AudioExts()
{
    static const QSet<QString> s{QStringLiteral("m4a"), QStringLiteral("mp3"), QStringLiteral("opus"),
                                 QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("aac"),
                                 QStringLiteral("flac"), QStringLiteral("wav"), QStringLiteral("weba"),
                                 QStringLiteral("mka")};
    return s;
}

QString Text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

// A positive number no larger than limit; anything else is 0.
double Number(const QJsonValue &v, double limit = MaxRate)
{
    if (!v.isDouble())
        return 0.0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d <= 0)
        return 0.0;
    return std::min(d, limit);
}

int Dimension(const QJsonValue &v)
{
    return static_cast<int>(Number(v, MaxDimension));
}

// A format id is handed to the engine's format selector as it is; one that holds the
// selector's own syntax (+ / , [ ] ( ) * ? and the like) would select something else.
bool UsableId(const QString &id)
{
    static const QRegularExpression re(QStringLiteral("^[\\w.:=@~%-]{1,128}$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re.match(id).hasMatch();
}

// A note shown in a label: one short line of printable text.
QString CleanNote(const QString &note)
{
    QString out;
    for (const QChar c : note)
        if (c.isPrint() && c.category() != QChar::Other_Format)
            out += c;
    out = out.simplified();
    if (out.size() > 40)
        out = out.left(40).trimmed();
    return out;
}

// Notes that only restate what the label already says (the kind of stream, its height,
// a quality word) do not set a stream apart.
bool IsQualityNote(const QString &note, int side)
{
    static const QRegularExpression re(
        QStringLiteral("^(dash|hls|http|https|mp4|webm|m4a|video|audio|dash video|dash audio|video only|"
                       "audio only|\\d{2,5}p\\d{0,3}( hdr)?|\\d+ ?k(bps)?|tiny|ultralow|low|medium|high|"
                       "sd|hd|fhd|uhd|[248]k|default|premium|best|worst|source)$"),
        QRegularExpression::CaseInsensitiveOption);
    return note.isEmpty() || re.match(note).hasMatch()
        || (side > 0 && note.compare(QString::number(side) + QLatin1Char('p'), Qt::CaseInsensitive) == 0);
}

// Storyboards and preview strips (a grid of stills, a site's seek-bar "timeline") come
// as streams with a picture, but nobody downloads them as the video.
bool IsNotAVideo(const QJsonObject &o, const QString &id)
{
    if (Text(o.value(QLatin1String("protocol"))) == QLatin1String("mhtml")
        || Text(o.value(QLatin1String("ext"))).compare(QLatin1String("mhtml"), Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression preview(QStringLiteral("^(sb\\d*|storyboards?|timeline|thumbnails?|preview)([-_].*)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (preview.match(id).hasMatch())
        return true;
    const QString note = Text(o.value(QLatin1String("format_note"))).trimmed();
    return note.contains(QLatin1String("storyboard"), Qt::CaseInsensitive)
        || note.compare(QLatin1String("timeline"), Qt::CaseInsensitive) == 0
        || note.compare(QLatin1String("preview"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsProtected(const QJsonObject &Stream)
{
    // "maybe" is the engine's guess; only a sure mark keeps a stream out.
    return Stream.value(QLatin1String("has_drm")).toBool();
}

bool AllProtected(const QJsonArray &Formats)
{
    bool any = false;
    for (const QJsonValue &v : Formats) {
        if (!IsProtected(v.toObject()))
            return false;
        any = true;
    }
    return any;
}

namespace {

std::optional<TStream> ReadStream(const QJsonObject &o, int pos)
{
    TStream s;
    s.Id = Text(o.value(QLatin1String("format_id")));
    s.Ext = Text(o.value(QLatin1String("ext"))).toLower();
    if (!UsableId(s.Id) || IsNotAVideo(o, s.Id) || IsProtected(o))
        return std::nullopt;
    // Smooth Streaming writes fragmented MP4: its video joins and plays as MP4 does, its
    // audio as M4A.
    if (s.Ext == QLatin1String("ismv"))
        s.Ext = QStringLiteral("mp4");
    else if (s.Ext == QLatin1String("isma"))
        s.Ext = QStringLiteral("m4a");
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
    s.VCodec = noVideo ? QString() : vcodec;
    s.ACodec = noAudio ? QString() : acodec;
    // An audio file whose video codec nobody names (FLAC, MP3 and WAV files of single-file
    // sites) holds audio.
    if (noVideo || (vcodec.isEmpty() && audioExt && !noAudio))
        s.Kind = TKind::Audio;
    else if (noAudio)
        s.Kind = TKind::VideoOnly;
    else
        s.Kind = TKind::Combined;
    if (s.Kind != TKind::Audio && audioExt)
        return std::nullopt; // a video track in an audio-only file name would mislead
    s.Width = Dimension(o.value(QLatin1String("width")));
    s.Height = Dimension(o.value(QLatin1String("height")));
    s.Side = s.Width > 0 && s.Height > 0 ? std::min(s.Width, s.Height) : s.Height;
    s.Fps = Number(o.value(QLatin1String("fps")), 1000);
    s.Tbr = Number(o.value(QLatin1String("tbr")));
    s.Abr = Number(o.value(QLatin1String("abr")));
    if (s.Abr == 0 && s.Kind == TKind::Audio)
        s.Abr = s.Tbr;
    if (s.Tbr == 0)
        s.Tbr = Number(o.value(QLatin1String("vbr"))) + s.Abr;
    s.Note = CleanNote(Text(o.value(QLatin1String("format_note"))));
    const QString language = Text(o.value(QLatin1String("language")));
    if (IsUsableSubtitleCode(language))
        s.Language = CanonicalLanguageCode(language);
    if (!IsRealLanguage(s.Language))
        s.Language.clear();
    const QJsonValue preference = o.value(QLatin1String("language_preference"));
    if (preference.isDouble() && std::isfinite(preference.toDouble()))
        s.LanguagePreference = std::clamp(preference.toDouble(), -1000.0, 1000.0);
    const QJsonValue source = o.value(QLatin1String("source_preference"));
    if (source.isDouble() && std::isfinite(source.toDouble()))
        s.SourcePreference = std::clamp(source.toDouble(), -1000.0, 1000.0);
    s.Channels = static_cast<int>(Number(o.value(QLatin1String("audio_channels")), 64));
    s.Role = RoleOf(s.Note);
    s.Pos = pos;
    return s;
}

bool IsMp4Audio(const TStream &a)
{
    return a.Ext == QLatin1String("m4a") || a.Ext == QLatin1String("mp4") || a.Ext == QLatin1String("aac")
        || a.ACodec.startsWith(QLatin1String("mp4a")) || a.ACodec.startsWith(QLatin1String("aac"));
}

bool IsWebmAudio(const TStream &a)
{
    if (a.ACodec.startsWith(QLatin1String("opus")) || a.ACodec.startsWith(QLatin1String("vorbis")))
        return true;
    return a.ACodec.isEmpty()
        && (a.Ext == QLatin1String("webm") || a.Ext == QLatin1String("opus") || a.Ext == QLatin1String("weba")
            || a.Ext == QLatin1String("ogg") || a.Ext == QLatin1String("oga"));
}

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
    static const QStringList codecs{QStringLiteral("mp3"), QStringLiteral("opus"), QStringLiteral("flac"),
                                    QStringLiteral("ac-3"), QStringLiteral("ac3"), QStringLiteral("ec-3"),
                                    QStringLiteral("eac3")};
    for (const QString &c : codecs)
        if (a.ACodec.startsWith(c))
            return true;
    return a.ACodec.isEmpty()
        && (a.Ext == QLatin1String("mp3") || a.Ext == QLatin1String("opus") || a.Ext == QLatin1String("flac"));
}

// The audio joined with a video: the site's own language before a dubbed one, a track
// without a special note (audio description) before one with, then the better one.
auto AudioKey(const TStream &s)
{
    // An audio description or commentary is never what a video is joined with unasked;
    // a track in a real language goes before an undefined one.
    const bool plain = s.Role != TRole::Description && s.Role != TRole::Commentary;
    return std::make_tuple(plain, s.LanguagePreference, !s.Language.isEmpty(), s.SourcePreference >= 0,
                           s.Role != TRole::Dubbed, IsQualityNote(s.Note, 0) || s.Role != TRole::None, s.Abr, s.Tbr,
                           s.Pos);
}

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
    TTempOutputFormat Tof = tofNone;
    QString FileExt; // without dot
    QString Base;    // the label before any note, language or "no sound"
    QString Label;
    bool IsAudio = false;
    bool NoSound = false;
    bool Webm = false;
    bool Main = true;  // not set apart by a note or language
    int Variant = 0;   // tells apart entries of one base label

    double Bitrate() const { return (Video ? Video->Tbr : 0) + (Audio ? std::max(Audio->Abr, Audio->Tbr) : 0); }
};

// "Best quality": sound before silence, then height, the main copy, bitrate.
auto QualityKey(const TChoice &c)
{
    return std::make_tuple(!c.NoSound, c.Video->Side, c.Main, c.Bitrate(), c.Video->Fps, c.Video->Pos);
}

QString ContainerName(bool webm)
{
    return webm ? QStringLiteral("WebM") : QStringLiteral("MP4");
}

QString HeightLabel(int side, bool webm)
{
    return QString::number(side) + QStringLiteral("p ") + ContainerName(webm);
}

// The result of a video-only stream: its own container where fitting audio exists;
// a WebM stream without Opus/Vorbis goes into MP4, which holds both. Where the video
// has no audio at all the stream is offered alone.
std::optional<TChoice> VideoOnlyChoice(const TStream &v, const QList<TStream> &audio)
{
    TChoice c;
    c.Video = &v;
    c.FileType = ftVideoOnly;
    const bool mp4 = v.Ext == QLatin1String("mp4") || v.Ext == QLatin1String("m4v");
    const bool webm = v.Ext == QLatin1String("webm");
    if (!mp4 && !webm)
        return std::nullopt;
    if (audio.isEmpty()) {
        c.FileType = ftVideoWithAudio; // one download, nothing to join
        c.NoSound = true;
        c.Tof = mp4 ? tofMp4 : tofWebm;
    } else if (mp4) {
        c.Audio = BestAudio(audio, IsMp4Audio);
        if (!c.Audio)
            c.Audio = BestAudio(audio, Mp4CanHold);
        c.Tof = tofMp4;
    } else {
        c.Audio = BestAudio(audio, IsWebmAudio);
        c.Tof = tofWebm;
        if (!c.Audio) {
            c.Audio = BestAudio(audio, Mp4CanHold);
            c.Tof = tofMp4;
        }
    }
    if (!c.Audio && !c.NoSound)
        return std::nullopt;
    c.Webm = c.Tof == tofWebm;
    c.FileExt = c.Webm ? QStringLiteral("webm") : QStringLiteral("mp4");
    if (v.Side > 0)
        c.Base = HeightLabel(v.Side, c.Webm);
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
        c.FileExt = QStringLiteral("mp4");
    } else if (v.Ext == QLatin1String("webm")) {
        c.Tof = tofWebm;
        c.Webm = true;
    } else if (v.Ext == QLatin1String("3gp")) {
        c.Tof = tof3gp;
        c.Base = QStringLiteral("3GP");
    }
    if (v.Side > 0 && (c.Tof == tofMp4 || c.Tof == tofWebm))
        c.Base = HeightLabel(v.Side, c.Webm);
    // Other containers (HDS and RTMP give FLV, some sites MPEG-TS) are fetched as they are.
    if (c.Tof == tofNone)
        c.Base = v.Side > 0 ? QString::number(v.Side) + QStringLiteral("p ") + v.Ext.toUpper() : v.Ext.toUpper();
    return c;
}

TChoice AudioChoice(const TStream &a)
{
    TChoice c;
    c.Video = &a;
    c.FileType = ftAudio;
    c.IsAudio = true;
    c.FileExt = a.Ext;
    if (IsMp4Audio(a) && (a.Ext == QLatin1String("m4a") || a.Ext == QLatin1String("mp4"))) {
        c.Tof = tofM4a;
        c.FileExt = QStringLiteral("m4a");
        c.Base = QStringLiteral("Best audio M4A");
    } else if (a.Ext == QLatin1String("webm")) {
        c.Tof = tofWebm;
        c.Base = IsOpus(a) ? QStringLiteral("Opus audio") : QStringLiteral("Best audio");
    } else if (a.Ext == QLatin1String("opus")) {
        c.Tof = tofOpus;
        c.Base = QStringLiteral("Opus audio");
    } else {
        c.Base = QStringLiteral("Best audio");
    }
    return c;
}

// A short description carried in the format's Info.
QString Describe(const TChoice &c)
{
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
    if (c.NoSound)
        parts << QStringLiteral("no sound");
    return parts.join(QLatin1Char(' '));
}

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
    f->AudioFormatCode = c.Audio ? c.Audio->Id : QString();
    auto entry = std::make_shared<TInterfaceFormat>();
    entry->SetIndex(index);
    entry->SetText(label);
    entry->AvailableFormats()->append(f);
    entry->SetSelectedFormatIndex(0);
    entry->InterfaceFormatType = type;
    return entry;
}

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

constexpr int32_t BuiltVideoBase = 10000;
constexpr int32_t BuiltVideoSpan = 200000; // 2 * (highest height + 1)
constexpr int MaxVariant = 10000;
constexpr int32_t AudioVariantBase = 5000;

// Height, container and variant of a built video entry's Index.
bool DecodeBuiltVideo(int32_t index, int &height, bool &webm, int &variant)
{
    if (index < BuiltVideoBase)
        return false;
    const int32_t rest = index - BuiltVideoBase;
    variant = rest / BuiltVideoSpan;
    height = (rest % BuiltVideoSpan) / 2;
    webm = (rest % 2) != 0;
    return true;
}

// Where a "<height>p <container>" entry stands among the catalogue's entries of its
// container ordered by height: the value of the next taller entry plus a half, or the
// tallest one's minus a half. Positions: 0..n-1 in list order; valueOf gives the value
// of a catalogue entry (its Index or its list position).
template <typename F>
std::optional<double> InterpolateVideo(const TInterfaceFormatList &catalogue, int height, bool webm, F valueOf)
{
    std::optional<std::pair<int, double>> taller;  // smallest height above
    std::optional<std::pair<int, double>> tallest; // largest height overall
    for (int i = 0; i < catalogue.size(); ++i) {
        const TInterfaceFormatPtr &e = catalogue.at(i);
        int h = 0;
        bool w = false;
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
    return std::nullopt;
}

// Streams of one base label that differ by note or language are set apart: the main
// one (the site's own language, no special note, the better copy) keeps the base label,
// the others say what sets them apart. Silent streams say so.
bool IsOriginalUpload(const TStream &s)
{
    return s.Id.compare(QLatin1String("original"), Qt::CaseInsensitive) == 0
        || s.Id.compare(QLatin1String("source"), Qt::CaseInsensitive) == 0;
}

QString CodecName(const QString &codec)
{
    const QString c = codec.toLower();
    if (c.startsWith(QLatin1String("mp4a")) || c.startsWith(QLatin1String("aac")))
        return QStringLiteral("AAC");
    if (c.startsWith(QLatin1String("ec-3")) || c.startsWith(QLatin1String("eac3")))
        return QStringLiteral("E-AC-3");
    if (c.startsWith(QLatin1String("ac-3")) || c.startsWith(QLatin1String("ac3")))
        return QStringLiteral("AC-3");
    if (c.startsWith(QLatin1String("opus")))
        return QStringLiteral("Opus");
    if (c.startsWith(QLatin1String("vorbis")))
        return QStringLiteral("Vorbis");
    return c.section(QLatin1Char('.'), 0, 0).toUpper();
}

QString ChannelsName(int channels)
{
    switch (channels) {
    case 0:
        return QString();
    case 1:
        return QStringLiteral("mono");
    case 2:
        return QStringLiteral("stereo");
    case 6:
        return QStringLiteral("5.1");
    case 8:
        return QStringLiteral("7.1");
    default:
        return QStringLiteral("%1 channels").arg(channels);
    }
}

// The audio entries of one base label ("Best audio M4A"): the best track keeps the plain
// label, every other one says what sets it apart from that one (its language by name, its
// role, its channels, its codec) and, where that is still not enough, its bitrate. The
// site's own name for a track in a known language ("English", "Italiano") is left out: the
// language says it in one spelling. No two tracks end with one label, so none is hidden.
void NameAudio(QList<TChoice> &choices, const QList<int> &members, const TLangCodeList &languages)
{
    int main = members.first();
    for (int i : members)
        if (AudioKey(*choices[main].Video) < AudioKey(*choices[i].Video))
            main = i;
    const TStream &m = *choices[main].Video;
    // A note that is neither a quality word nor a role nor a language's own name.
    auto freeNote = [](const TStream &a) {
        if (a.Role != TRole::None || !a.Language.isEmpty() || IsQualityNote(a.Note, 0))
            return QString();
        return a.Note;
    };
    QHash<QString, QList<int>> byLabel;
    for (int i : members) {
        TChoice &c = choices[i];
        const TStream &a = *c.Video;
        QStringList parts;
        auto add = [&parts](const QString &part) {
            if (!part.isEmpty() && !parts.contains(part, Qt::CaseInsensitive))
                parts << part;
        };
        if (i != main) {
            if (a.Language != m.Language)
                add(a.Language.isEmpty() ? QStringLiteral("language not said") : LanguageName(a.Language, languages));
            if (a.Role != m.Role)
                add(RoleWord(a.Role));
            if (freeNote(a).compare(freeNote(m), Qt::CaseInsensitive) != 0)
                add(freeNote(a));
            if (a.Channels != m.Channels)
                add(ChannelsName(a.Channels));
            if (CodecName(a.ACodec) != CodecName(m.ACodec) && !a.ACodec.isEmpty())
                add(CodecName(a.ACodec));
        }
        c.Main = i == main;
        c.Label = parts.isEmpty() ? c.Base : c.Base + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
        byLabel[c.Label].append(i);
    }
    // Tracks alike in all of that differ by bitrate, else by what the site's note says
    // beyond the language ("English, low"), else by their place.
    auto beyondLanguage = [&languages](const TStream &a) {
        QString rest = a.Note;
        if (!a.Language.isEmpty())
            rest.remove(LanguageName(a.Language, languages), Qt::CaseInsensitive);
        static const QRegularExpression edges(QStringLiteral("^[\\s,;:/()-]+|[\\s,;:/()-]+$"));
        rest.remove(edges);
        static const QRegularExpression plain(QStringLiteral("^(dash )?audio( only)?$"), QRegularExpression::CaseInsensitiveOption);
        return plain.match(rest).hasMatch() ? QString() : rest;
    };
    for (auto it = byLabel.cbegin(); it != byLabel.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        QSet<QString> used;
        int place = 1;
        for (int i : it.value()) {
            TChoice &c = choices[i];
            if (i == main)
                continue;
            ++place;
            QString what = c.Video->Abr > 0 ? QString::number(qRound64(c.Video->Abr)) + QStringLiteral(" kbps") : QString();
            if (what.isEmpty() || used.contains(what))
                what = beyondLanguage(*c.Video);
            if (what.isEmpty() || used.contains(what) || what == beyondLanguage(m))
                what = QStringLiteral("track %1").arg(place);
            used.insert(what);
            c.Label = c.Label == c.Base ? c.Base + QStringLiteral(" (") + what + QLatin1Char(')')
                                        : c.Label.chopped(1) + QStringLiteral(", ") + what + QLatin1Char(')');
        }
    }
}

void NameChoices(QList<TChoice> &choices, const TLangCodeList &languages)
{
    QHash<QString, QList<int>> groups;
    QStringList order;
    for (int i = 0; i < choices.size(); ++i) {
        TChoice &c = choices[i];
        if (c.Base.isEmpty())
            continue;
        const QString key = c.Base + (c.NoSound ? QStringLiteral("\n-") : QString());
        if (!groups.contains(key))
            order << key;
        groups[key].append(i);
    }
    auto noteOf = [](const TChoice &c) {
        return IsQualityNote(c.Video->Note, c.Video->Side) ? QString() : c.Video->Note;
    };
    auto languageOf = [](const TChoice &c) {
        if (!c.Video->Language.isEmpty())
            return c.Video->Language;
        return c.Audio ? c.Audio->Language : QString();
    };
    auto preferenceOf = [](const TChoice &c) {
        return c.Video->Language.isEmpty() && c.Audio ? c.Audio->LanguagePreference : c.Video->LanguagePreference;
    };
    for (const QString &key : std::as_const(order)) {
        const QList<int> &members = groups[key];
        if (choices[members.first()].IsAudio) {
            NameAudio(choices, members, languages);
            continue;
        }
        // The main member: the site's own language first, then no special note, then quality.
        int main = members.first();
        auto mainKey = [&](const TChoice &c) {
            return std::make_tuple(preferenceOf(c), noteOf(c).isEmpty(), c.Video->Side, c.Bitrate(), c.Video->Pos);
        };
        for (int i : members)
            if (mainKey(choices[main]) < mainKey(choices[i]))
                main = i;
        const QString mainNote = noteOf(choices[main]);
        const QString mainLanguage = languageOf(choices[main]);
        for (int i : members) {
            TChoice &c = choices[i];
            QStringList parts;
            const QString note = noteOf(c);
            const QString language = languageOf(c);
            if (note.compare(mainNote, Qt::CaseInsensitive) != 0 && !note.isEmpty())
                parts << note;
            if (language != mainLanguage && !language.isEmpty())
                parts << LanguageName(language, languages);
            // The file as it was uploaded, beside the site's own copies of it.
            if (i != main && IsOriginalUpload(*c.Video) && !IsOriginalUpload(*choices[main].Video))
                parts << QStringLiteral("original file");
            c.Main = parts.isEmpty();
            if (c.NoSound)
                parts << QStringLiteral("no sound");
            c.Label = parts.isEmpty() ? c.Base : c.Base + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
}

// Video whose height the site does not give is named by its note ("HD") or bitrate,
// or by its id where two of a container have neither.
void NameUnmeasured(QList<TChoice> &choices)
{
    QHash<bool, int> bare;
    for (const TChoice &c : std::as_const(choices))
        if (!c.IsAudio && c.Base.isEmpty() && c.Tof != tofNone && c.Tof != tof3gp)
            ++bare[c.Webm];
    for (TChoice &c : choices) {
        if (c.IsAudio || !c.Base.isEmpty() || c.Tof == tofNone || c.Tof == tof3gp)
            continue;
        const QString note = c.Video->Note;
        QString what;
        if (!note.isEmpty() && !IsQualityNote(note, -1))
            what = note;
        else if (!note.isEmpty() && QRegularExpression(QStringLiteral("^(sd|hd|fhd|uhd|[248]k|low|medium|high|source)$"),
                                                       QRegularExpression::CaseInsensitiveOption)
                                        .match(note)
                                        .hasMatch())
            what = note.size() <= 3 ? note.toUpper() : note;
        else if (c.Video->Tbr > 0)
            what = QString::number(qRound64(c.Video->Tbr)) + QStringLiteral(" kbps");
        else if (bare.value(c.Webm) > 1)
            what = c.Video->Id;
        if (what.isEmpty())
            continue;
        QStringList parts{what};
        if (c.NoSound)
            parts << QStringLiteral("no sound");
        c.Label = ContainerName(c.Webm) + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
}

// Kind, container and height of a catalogue format as its row and label describe it.
bool LabelHeight(const QString &label, int &height)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{2,5})p\\b"));
    const QRegularExpressionMatch m = re.match(label);
    if (!m.hasMatch())
        return false;
    height = m.captured(1).toInt();
    return true;
}

} // namespace

bool IsOwnFileExt(const QString &Ext)
{
    return VideoExts().contains(Ext) || AudioExts().contains(Ext);
}

int32_t BuiltVideoIndex(int Height, bool Webm, int Variant)
{
    return BuiltVideoBase + qBound(0, Variant, MaxVariant) * BuiltVideoSpan + qBound(0, Height, BuiltVideoSpan / 2 - 1) * 2
        + (Webm ? 1 : 0);
}

int32_t AudioVariantIndex(int N)
{
    return AudioVariantBase + qBound(0, N, BuiltVideoBase - AudioVariantBase - 1);
}

TInterfaceFormatList Build(const QJsonArray &Formats, const TInterfaceFormatList &Catalogue,
                           const TLangCodeList &Languages)
{
    QList<TStream> streams;
    for (int i = 0; i < Formats.size(); ++i) {
        if (const auto s = ReadStream(Formats.at(i).toObject(), i))
            streams.append(*s);
    }
    QList<TStream> audio;
    for (const TStream &s : std::as_const(streams))
        if (s.Kind == TKind::Audio)
            audio.append(s);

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
    NameChoices(choices, Languages);
    NameUnmeasured(choices);

    // The best stream behind each label.
    QHash<QString, int> byLabel;
    QStringList labels;
    for (int i = 0; i < choices.size(); ++i) {
        const TChoice &c = choices.at(i);
        if (c.Label.isEmpty())
            continue;
        auto it = byLabel.find(c.Label);
        if (it == byLabel.end()) {
            byLabel.insert(c.Label, i);
            labels.append(c.Label);
        } else {
            const TChoice &held = choices.at(*it);
            if (c.IsAudio ? AudioKey(*held.Video) < AudioKey(*c.Video) : QualityKey(held) < QualityKey(c))
                *it = i;
        }
    }

    // Entries set apart are numbered from the better one down.
    std::stable_sort(labels.begin(), labels.end(), [&](const QString &a, const QString &b) {
        const TChoice &x = choices.at(byLabel.value(a));
        const TChoice &y = choices.at(byLabel.value(b));
        if (x.IsAudio || y.IsAudio)
            return !x.IsAudio && y.IsAudio;
        return QualityKey(y) < QualityKey(x);
    });

    // "Best quality": never worse than any other video choice offered.
    const TChoice *best = nullptr;
    for (const TChoice &c : std::as_const(choices)) {
        if (c.IsAudio || (c.FileType == ftVideoOnly && !c.Audio))
            continue;
        if (!best || QualityKey(*best) < QualityKey(c))
            best = &c;
    }

    TInterfaceFormatList result;
    auto catalogueEntry = [&](const QString &label) -> TInterfaceFormatPtr {
        for (const TInterfaceFormatPtr &e : Catalogue)
            if (e && e->Text() == label)
                return e;
        return {};
    };
    if (best)
        result.append(MakeEntry(*best, QStringLiteral("Best quality"), BestQualityIndex, 1));
    QHash<QString, int> variants; // per height and container
    int audioVariants = 0;
    for (const QString &label : std::as_const(labels)) {
        const TChoice &c = choices.at(byLabel.value(label));
        int32_t index = 0;
        int8_t type = c.IsAudio ? 0 : 1;
        if (const TInterfaceFormatPtr known = catalogueEntry(label)) {
            index = known->Index();
            type = known->InterfaceFormatType;
        } else if (c.IsAudio) {
            index = label == c.Base ? BestAudioIndex : AudioVariantIndex(audioVariants++);
        } else if (label == QLatin1String("3GP")) {
            index = BuiltVideoIndex(0, false);
        } else {
            const int side = c.Base.isEmpty() ? 0 : c.Video->Side;
            const QString key = QString::number(side) + (c.Webm ? QLatin1Char('w') : QLatin1Char('m'));
            // Entries named by note or bitrate have no height: all of them are variants.
            // Other containers never take the index of the MP4 entry of their height.
            const int variant = (label == c.Base && c.Tof != tofNone) ? 0 : ++variants[key];
            index = BuiltVideoIndex(side, c.Webm, variant);
        }
        result.append(MakeEntry(c, label, index, type));
    }
    return result;
}

bool CatalogueDescribes(const QString &ExtractorKey)
{
    return ExtractorKey.isEmpty() || ExtractorKey.startsWith(QLatin1String("Youtube"), Qt::CaseInsensitive);
}

bool AgreesWithCatalogue(const QJsonObject &Stream, const TFormat &Format, const QString &Label)
{
    const std::optional<TStream> s = ReadStream(Stream, 0);
    if (!s)
        return false;
    const QString vcodec = Text(Stream.value(QLatin1String("vcodec"))).toLower();
    const QString acodec = Text(Stream.value(QLatin1String("acodec"))).toLower();
    const bool hasVideo = !vcodec.isEmpty() && vcodec != QLatin1String("none");
    const bool hasAudio = !acodec.isEmpty() && acodec != QLatin1String("none");
    switch (Format.FileType) {
    case ftAudio:
        if (s->Kind != TKind::Audio)
            return false;
        break;
    case ftVideoOnly:
        if (!hasVideo || acodec != QLatin1String("none"))
            return false;
        break;
    case ftVideoWithAudio:
        if (!hasVideo || !hasAudio)
            return false;
        break;
    default:
        return false;
    }
    switch (Format.TempOutputFormat) {
    case tofMp4:
        if (s->Ext != QLatin1String("mp4"))
            return false;
        break;
    case tofWebm:
        if (s->Ext != QLatin1String("webm"))
            return false;
        break;
    case tofM4a:
        if (s->Ext != QLatin1String("m4a") && s->Ext != QLatin1String("mp4"))
            return false;
        break;
    case tofOpus:
        if (s->Ext != QLatin1String("webm") && s->Ext != QLatin1String("weba") && s->Ext != QLatin1String("opus"))
            return false;
        break;
    case tof3gp:
        if (s->Ext != QLatin1String("3gp"))
            return false;
        break;
    default:
        return false;
    }
    if (Format.FileType != ftAudio) {
        int height = 0;
        if (LabelHeight(Label, height) && s->Side != height)
            return false;
        if (Label.contains(QLatin1String("AV1")) != vcodec.startsWith(QLatin1String("av01")))
            return false;
    }
    return true;
}

double SortKey(const TInterfaceFormat &Format, const TInterfaceFormatList &Catalogue)
{
    const int32_t index = Format.Index();
    if (index < BestQualityIndex)
        return index;
    if (index == BestQualityIndex)
        return -1.0;
    if (index == BestAudioIndex || (index >= AudioVariantBase && index < BuiltVideoBase)) {
        double last = -1;
        for (const TInterfaceFormatPtr &e : Catalogue)
            if (e && e->InterfaceFormatType == 0)
                last = std::max(last, double(e->Index()));
        const double after = index == BestAudioIndex ? 0.0 : (index - AudioVariantBase + 1) * 1.0e-4;
        return last >= 0 ? last + 0.5 + after : 1.0e6 + after;
    }
    int h = 0;
    bool webm = false;
    int variant = 0;
    if (DecodeBuiltVideo(index, h, webm, variant) && h > 0) {
        const double after = variant * 1.0e-5;
        // A copy set apart follows the plain entry of its height.
        for (const TInterfaceFormatPtr &e : Catalogue)
            if (variant > 0 && e && e->Text() == HeightLabel(h, webm))
                return e->Index() + 0.1 + after;
        if (const auto v = InterpolateVideo(Catalogue, h, webm, [](int, const TInterfaceFormat &e) {
                return double(e.Index());
            }))
            return *v + after;
        return 2.0e6 - h + (webm ? 0.5 : 0.0) + after;
    }
    return 3.0e6 + index;
}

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
        if (firstAudio < 0 && e->InterfaceFormatType == 0)
            firstAudio = i;
        if (firstVideo < 0 && e->InterfaceFormatType != 0)
            firstVideo = i;
        if (firstVideo >= 0 && e->InterfaceFormatType == 0) {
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
        if (f.Index() == BestAudioIndex)
            return firstAudio >= 0 ? firstAudio + 0.5 : n + 1.0;
        if (f.Index() >= AudioVariantBase && f.Index() < BuiltVideoBase)
            return firstAudio >= 0 ? firstAudio + 0.75 : n + 1.5;
        int h = 0;
        bool webm = false;
        int variant = 0;
        if (DecodeBuiltVideo(f.Index(), h, webm, variant)) {
            // A copy set apart (sign language, no sound) is never the default over the main one.
            const double after = variant > 0 ? 0.1 : 0.0;
            for (int i = 0; i < n && h > 0 && variant > 0; ++i)
                if (Catalogue.at(i) && Catalogue.at(i)->Text() == HeightLabel(h, webm))
                    return i + after;
            if (h > 0)
                if (const auto v = InterpolateVideo(Catalogue, h, webm, [](int i, const TInterfaceFormat &) {
                        return double(i);
                    }))
                    return *v + after;
            return bestQualityRank + 0.25 + after;
        }
        return std::nullopt;
    };
    int chosen = 0;
    std::optional<double> chosenRank;
    for (int i = 0; i < Offered.size(); ++i) {
        if (!Offered.at(i))
            continue;
        const auto r = rankOf(*Offered.at(i));
        if (r && (!chosenRank || *r < *chosenRank)) {
            chosen = i;
            chosenRank = r;
        }
    }
    return chosen;
}

} // namespace StreamFormats
