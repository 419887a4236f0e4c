#include "core/project/EximWorker.h"

#include "core/video/TimeRange.h"
#include "core/util/TextLines.h"

#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/ZipLibrary.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <zlib.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>

namespace {

const QString kVersionEntry = QStringLiteral("version");
const QString kImageEntry = QStringLiteral("ss.jpg");
const QString kTemplatesEntry = QStringLiteral("et");
const QString kVideoEntry = QStringLiteral("vi");
const QString kSelectedEncodingIdKey = QStringLiteral("SelectedEncodingId");
const QString kDoneKey = QStringLiteral("Done");

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

TEximWorker::TReadLimits gReadLimits;

QString MegaBytes(qint64 bytes)
{
    return bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0 ? QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB")
                                                               : QString::number(bytes) + QStringLiteral(" bytes");
}

// How many bytes an entry of the layout may inflate to; 0 for an entry the layout does
// not name, which is not read at all.
qint64 EntryLimit(const QString &path, const TEximWorker::TReadLimits &limits)
{
    if (path == kVersionEntry)
        return limits.Version;
    const qsizetype slash = path.indexOf(u'/');
    if (slash <= 0 || path.indexOf(u'/', slash + 1) >= 0)
        return 0;
    const QStringView file = QStringView(path).mid(slash + 1);
    if (file == kImageEntry)
        return limits.Preview;
    if (file == kTemplatesEntry || file == kVideoEntry)
        return limits.Document;
    return 0;
}

// ---- file-system helpers -------------------------------------------------------------

// Folder names of an extracted archive in list order: numbers by value (0, 1, 2, ..., 10),
// then any other names alphabetically. A plain name sort would put 10 before 2 and
// scramble lists of more than ten videos.
void SortFolderNames(QStringList &names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        bool aNum = false, bNum = false;
        const qulonglong av = a.toULongLong(&aNum);
        const qulonglong bv = b.toULongLong(&bNum);
        if (aNum != bNum)
            return aNum;
        if (aNum && av != bv)
            return av < bv;
        return a < b;
    });
}

// ---- JSON ----------------------------------------------------------------------------

QByteArray CompactLine(const QJsonObject &obj)
{
    // Compact form keeps characters outside ASCII as UTF-8.
    return QJsonDocument(obj).toJson(QJsonDocument::Compact) + kLineEnd;
}

// The one-byte fields are written as signed numbers: 255 becomes -1.
qint64 SignedByte(uint8_t v)
{
    return static_cast<int8_t>(v);
}

qint64 NumberOf(const QJsonObject &obj, QLatin1StringView key)
{
    return obj.value(key).toInteger(0);
}

int32_t Int32Of(const QJsonObject &obj, QLatin1StringView key)
{
    return static_cast<int32_t>(NumberOf(obj, key));
}

// Keeps the low eight bits, so -1 and 255 both give all bits set.
uint8_t ByteOf(const QJsonObject &obj, QLatin1StringView key)
{
    return static_cast<uint8_t>(NumberOf(obj, key) & 0xFF);
}

QString TextOf(const QJsonObject &obj, QLatin1StringView key)
{
    return obj.value(key).toString();
}

QJsonObject TemplateToJson(const TEncodingTemplate &t)
{
    QJsonObject o;
    o.insert(QLatin1StringView("Id"), t.Id);
    o.insert(QLatin1StringView("InterfaceFormatType"), SignedByte(static_cast<uint8_t>(t.InterfaceFormatType)));
    o.insert(QLatin1StringView("Title"), t.Title);
    o.insert(QLatin1StringView("Commandline"), t.Commandline);
    o.insert(QLatin1StringView("OutputExtension"), t.OutputExtension);
    return o;
}

TEncodingTemplate TemplateFromJson(const QJsonObject &o)
{
    TEncodingTemplate t;
    t.Id = Int32Of(o, QLatin1StringView("Id"));
    t.InterfaceFormatType = static_cast<int8_t>(ByteOf(o, QLatin1StringView("InterfaceFormatType")));
    t.Title = TextOf(o, QLatin1StringView("Title"));
    t.Commandline = TextOf(o, QLatin1StringView("Commandline"));
    t.OutputExtension = TextOf(o, QLatin1StringView("OutputExtension"));
    return t;
}

QJsonObject FormatToJson(const TFormat &f)
{
    QJsonObject o;
    o.insert(QLatin1StringView("Id"), f.Id);
    o.insert(QLatin1StringView("FormatCode"), f.FormatCode);
    o.insert(QLatin1StringView("Format"), f.Format);
    o.insert(QLatin1StringView("FileType"), SignedByte(f.FileType));
    o.insert(QLatin1StringView("TypeStr"), f.TypeStr);
    o.insert(QLatin1StringView("Info"), f.Info);
    o.insert(QLatin1StringView("TempOutputFormat"), SignedByte(f.TempOutputFormat));
    o.insert(QLatin1StringView("InterfaceFormatId"), f.InterfaceFormatId);
    // Only formats matched from stream properties carry it; catalogue rows stay as they were.
    if (!f.AudioFormatCode.isEmpty())
        o.insert(QLatin1StringView("AudioFormatCode"), f.AudioFormatCode);
    return o;
}

// Whether two formats are written alike: the fields FormatToJson writes.
bool WrittenAlike(const TFormat &a, const TFormat &b)
{
    return a.Id == b.Id && a.FileType == b.FileType && a.TempOutputFormat == b.TempOutputFormat
           && a.InterfaceFormatId == b.InterfaceFormatId && a.FormatCode == b.FormatCode && a.Format == b.Format
           && a.TypeStr == b.TypeStr && a.Info == b.Info && a.AudioFormatCode == b.AudioFormatCode;
}

// The media choices and what they are made from. All keys are optional: files written
// before them read as the whole video with the default audio and no fields.
void MediaToJson(const TVideoInfo &v, QJsonObject &o)
{
    const QString range = TimeRange::Text(v.Media.Range);
    if (!range.isEmpty())
        o.insert(QLatin1StringView("Range"), range);
    if (!v.Media.AudioLanguage.isEmpty())
        o.insert(QLatin1StringView("AudioLanguage"), v.Media.AudioLanguage);
    if (!v.Media.MoreSubtitles.isEmpty())
        o.insert(QLatin1StringView("MoreSubtitles"), QJsonArray::fromStringList(v.Media.MoreSubtitles));
    QJsonArray tracks;
    for (const TAudioTrack &t : v.AudioTracks) {
        QJsonObject to;
        to.insert(QLatin1StringView("Code"), t.Code);
        to.insert(QLatin1StringView("Language"), t.Language);
        to.insert(QLatin1StringView("Note"), t.Note);
        to.insert(QLatin1StringView("Ext"), t.Ext);
        to.insert(QLatin1StringView("Bitrate"), t.Bitrate);
        to.insert(QLatin1StringView("Original"), t.Original);
        tracks.append(to);
    }
    if (!tracks.isEmpty())
        o.insert(QLatin1StringView("AudioTracks"), tracks);
    QJsonObject fields;
    for (auto it = v.Fields.constBegin(); it != v.Fields.constEnd(); ++it)
        fields.insert(it.key(), it.value());
    if (!fields.isEmpty())
        o.insert(QLatin1StringView("Fields"), fields);
}

void MediaFromJson(const QJsonObject &o, TVideoInfo &v)
{
    v.Media = TMediaChoices();
    const QString range = TextOf(o, QLatin1StringView("Range"));
    QString ignored;
    // A range the program cannot read is dropped rather than the whole video.
    if (!range.isEmpty() && !TimeRange::Parse(range, v.Media.Range, ignored))
        v.Media.Range = TTimeRange();
    v.Media.AudioLanguage = TextOf(o, QLatin1StringView("AudioLanguage")).left(35);
    for (const QJsonValue &code : o.value(QLatin1StringView("MoreSubtitles")).toArray())
        if (code.isString() && !code.toString().isEmpty() && v.Media.MoreSubtitles.size() < 50)
            v.Media.MoreSubtitles.append(code.toString().left(35));
    v.AudioTracks.clear();
    for (const QJsonValue &tv : o.value(QLatin1StringView("AudioTracks")).toArray()) {
        const QJsonObject to = tv.toObject();
        TAudioTrack t;
        t.Code = TextOf(to, QLatin1StringView("Code"));
        t.Language = TextOf(to, QLatin1StringView("Language"));
        t.Note = TextOf(to, QLatin1StringView("Note"));
        t.Ext = TextOf(to, QLatin1StringView("Ext"));
        t.Bitrate = to.value(QLatin1StringView("Bitrate")).toDouble();
        t.Original = to.value(QLatin1StringView("Original")).toBool();
        if (!t.Code.isEmpty())
            v.AudioTracks.append(t);
    }
    v.Fields.clear();
    const QJsonObject fields = o.value(QLatin1StringView("Fields")).toObject();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        if (it.value().isString())
            v.Fields.insert(it.key().left(64), it.value().toString().left(2000));
}

// Where a row came from when it is an entry of a playlist, what the listing said of it
// and the site's key of the video. All keys are optional: files written before them read
// as videos of no playlist with their details known.
void PlaylistToJson(const TVideoInfo &v, QJsonObject &o)
{
    if (!v.PlaylistTitle.isEmpty())
        o.insert(QLatin1StringView("PlaylistTitle"), v.PlaylistTitle);
    if (v.PlaylistIndex > 0)
        o.insert(QLatin1StringView("PlaylistIndex"), v.PlaylistIndex);
    if (v.PlaylistCount > 0)
        o.insert(QLatin1StringView("PlaylistCount"), v.PlaylistCount);
    const TPlaylistEntry &e = v.Listing;
    QJsonObject listing;
    if (!e.Title.isEmpty())
        listing.insert(QLatin1StringView("Title"), e.Title);
    if (e.Duration > 0)
        listing.insert(QLatin1StringView("Duration"), e.Duration);
    if (!e.Thumbnail.isEmpty())
        listing.insert(QLatin1StringView("Thumbnail"), e.Thumbnail);
    if (!e.Uploader.isEmpty())
        listing.insert(QLatin1StringView("Uploader"), e.Uploader);
    if (!e.Episode.isEmpty())
        listing.insert(QLatin1StringView("Episode"), e.Episode);
    if (!listing.isEmpty())
        o.insert(QLatin1StringView("Listing"), listing);
    // Only a row without formats waits for them; it learns them again when opened.
    if (v.DetailsPending && v.InterfaceFormats.isEmpty())
        o.insert(QLatin1StringView("DetailsPending"), true);
    if (!v.ExtractorKey.isEmpty())
        o.insert(QLatin1StringView("ExtractorKey"), v.ExtractorKey);
    if (!v.VideoId.isEmpty())
        o.insert(QLatin1StringView("VideoId"), v.VideoId);
}

void PlaylistFromJson(const QJsonObject &o, TVideoInfo &v)
{
    v.PlaylistTitle = TextOf(o, QLatin1StringView("PlaylistTitle")).left(1000);
    v.PlaylistIndex = std::max<int32_t>(0, Int32Of(o, QLatin1StringView("PlaylistIndex")));
    v.PlaylistCount = std::max<int32_t>(0, Int32Of(o, QLatin1StringView("PlaylistCount")));
    const QJsonObject listing = o.value(QLatin1StringView("Listing")).toObject();
    TPlaylistEntry e;
    e.Index = v.PlaylistIndex;
    e.Link = v.Url;
    e.PlaylistTitle = v.PlaylistTitle;
    e.PlaylistCount = v.PlaylistCount;
    e.Title = TextOf(listing, QLatin1StringView("Title")).left(1000);
    const double duration = listing.value(QLatin1StringView("Duration")).toDouble();
    e.Duration = duration > 0 && duration < 1e9 ? duration : 0;
    // A picture address only: nothing else is ever fetched from what a file says.
    e.Thumbnail = TextOf(listing, QLatin1StringView("Thumbnail")).left(4000);
    if (!e.Thumbnail.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        && !e.Thumbnail.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        e.Thumbnail.clear();
    e.Uploader = TextOf(listing, QLatin1StringView("Uploader")).left(1000);
    e.Episode = TextOf(listing, QLatin1StringView("Episode")).left(1000);
    v.Listing = e.Index > 0 || !listing.isEmpty() ? e : TPlaylistEntry();
    v.DetailsPending = o.value(QLatin1StringView("DetailsPending")).toBool(false) && v.InterfaceFormats.isEmpty();
    v.ExtractorKey = TextOf(o, QLatin1StringView("ExtractorKey")).left(200);
    v.VideoId = TextOf(o, QLatin1StringView("VideoId")).left(1000);
}

QJsonArray InterfaceFormatsToJson(const TVideoInfo &v)
{
    QJsonArray formats;
    for (const TInterfaceFormatPtr &itf : v.InterfaceFormats) {
        if (!itf)
            continue;
        QJsonArray available;
        for (const TFormatPtr &f : *itf->AvailableFormats()) {
            if (f)
                available.append(FormatToJson(*f));
        }
        QJsonObject fo;
        fo.insert(QLatin1StringView("Index"), itf->Index());
        fo.insert(QLatin1StringView("Text"), itf->Text());
        fo.insert(QLatin1StringView("SelectedFormatIndex"), itf->SelectedFormatIndex());
        fo.insert(QLatin1StringView("InterfaceFormatType"), SignedByte(static_cast<uint8_t>(itf->InterfaceFormatType)));
        fo.insert(QLatin1StringView("Formats"), available);
        formats.append(fo);
    }
    return formats;
}

// The video's document; with formatsPlaceholder its "InterfaceFormats" holds that text
// instead of the list, for the caller to put a list it wrote already in its place.
QJsonObject VideoToJson(const TVideoInfo &v, const QString *formatsPlaceholder = nullptr)
{
    QJsonArray subtitles;
    for (const TSubtitleItem &s : v.Subtitles) {
        QJsonObject so;
        so.insert(QLatin1StringView("Code"), s.Code);
        so.insert(QLatin1StringView("DisplayName"), s.DisplayName);
        so.insert(QLatin1StringView("Format"), s.Format);
        if (s.Automatic)
            so.insert(QLatin1StringView("Automatic"), true);
        subtitles.append(so);
    }
    QJsonObject o;
    o.insert(QLatin1StringView("Title"), v.Title);
    o.insert(QLatin1StringView("Url"), v.Url);
    if (formatsPlaceholder)
        o.insert(QLatin1StringView("InterfaceFormats"), *formatsPlaceholder);
    else
        o.insert(QLatin1StringView("InterfaceFormats"), InterfaceFormatsToJson(v));
    o.insert(QLatin1StringView("SelectedFormatIndex"), v.SelectedFormatIndex);
    o.insert(QLatin1StringView("SelectedSubtitleIndex"), v.SelectedSubtitleIndex);
    o.insert(QLatin1StringView("Duration"), static_cast<qint64>(v.Duration));
    o.insert(QLatin1StringView("ImagePath"), v.ImagePath);
    o.insert(QLatin1StringView("Subtitles"), subtitles);
    MediaToJson(v, o);
    PlaylistToJson(v, o);
    return o;
}

const QString kVideoParsePrefix = QStringLiteral("Unable to parse video information: ");

// The video's interface formats from their JSON list. False with a reason when an entry is
// not an object or has no "Formats" list.
bool InterfaceFormatsFromJson(const QJsonArray &array, TInterfaceFormatList &formats, QString &errorMsg)
{
    for (const QJsonValue &fv : array) {
        if (!fv.isObject()) {
            errorMsg = kVideoParsePrefix + QStringLiteral("an entry of \"InterfaceFormats\" is not an object");
            return false;
        }
        const QJsonObject fo = fv.toObject();
        const QJsonValue availableValue = fo.value(QLatin1StringView("Formats"));
        if (!availableValue.isArray()) {
            errorMsg = kVideoParsePrefix + QStringLiteral("an interface format has no \"Formats\" list");
            return false;
        }
        auto itf = std::make_shared<TInterfaceFormat>();
        itf->SetIndex(Int32Of(fo, QLatin1StringView("Index")));
        itf->SetText(TextOf(fo, QLatin1StringView("Text")));
        itf->SetSelectedFormatIndex(Int32Of(fo, QLatin1StringView("SelectedFormatIndex")));
        itf->InterfaceFormatType = static_cast<int8_t>(ByteOf(fo, QLatin1StringView("InterfaceFormatType")));
        // A list of its own: imported formats do not belong to the catalogue.
        auto available = std::make_shared<TFormatList>();
        for (const QJsonValue &av : availableValue.toArray()) {
            if (!av.isObject()) {
                errorMsg = kVideoParsePrefix + QStringLiteral("an entry of \"Formats\" is not an object");
                return false;
            }
            const QJsonObject ao = av.toObject();
            auto f = std::make_shared<TFormat>();
            f->Id = Int32Of(ao, QLatin1StringView("Id"));
            f->FormatCode = TextOf(ao, QLatin1StringView("FormatCode"));
            f->Format = TextOf(ao, QLatin1StringView("Format"));
            f->FileType = static_cast<TFormatFileType>(ByteOf(ao, QLatin1StringView("FileType")));
            f->TypeStr = TextOf(ao, QLatin1StringView("TypeStr"));
            f->Info = TextOf(ao, QLatin1StringView("Info"));
            f->TempOutputFormat = static_cast<TTempOutputFormat>(ByteOf(ao, QLatin1StringView("TempOutputFormat")));
            f->InterfaceFormatId = Int32Of(ao, QLatin1StringView("InterfaceFormatId"));
            f->AudioFormatCode = TextOf(ao, QLatin1StringView("AudioFormatCode"));
            available->append(f);
        }
        itf->SetAvailableFormats(available);
        formats.append(itf);
    }
    return true;
}

// Fills a video from its JSON object. Returns false with a reason when a list is missing
// or holds something other than objects; the video is then unusable. preparsedFormats,
// when given, are the video's interface formats read already (its list is then not read).
bool VideoFromJson(const QJsonObject &o, TVideoInfo &v, QString &errorMsg,
                   const TInterfaceFormatList *preparsedFormats = nullptr)
{
    const QString &prefix = kVideoParsePrefix;
    const QJsonValue subtitlesValue = o.value(QLatin1StringView("Subtitles"));
    const QJsonValue formatsValue = o.value(QLatin1StringView("InterfaceFormats"));
    if (!subtitlesValue.isArray()) {
        errorMsg = prefix + QStringLiteral("no \"Subtitles\" list");
        return false;
    }
    if (!formatsValue.isArray()) {
        errorMsg = prefix + QStringLiteral("no \"InterfaceFormats\" list");
        return false;
    }

    v.Title = TextOf(o, QLatin1StringView("Title"));
    v.Url = TextOf(o, QLatin1StringView("Url"));
    v.SelectedFormatIndex = Int32Of(o, QLatin1StringView("SelectedFormatIndex"));
    v.SelectedSubtitleIndex = Int32Of(o, QLatin1StringView("SelectedSubtitleIndex"));
    v.Duration = NumberOf(o, QLatin1StringView("Duration"));
    v.ImagePath.clear(); // a path of the exporting machine means nothing here

    TSubtitleList subtitles;
    for (const QJsonValue &sv : subtitlesValue.toArray()) {
        if (!sv.isObject()) {
            errorMsg = prefix + QStringLiteral("an entry of \"Subtitles\" is not an object");
            return false;
        }
        const QJsonObject so = sv.toObject();
        TSubtitleItem item{TextOf(so, QLatin1StringView("Code")), TextOf(so, QLatin1StringView("DisplayName")),
                           TextOf(so, QLatin1StringView("Format"))};
        item.Automatic = so.value(QLatin1StringView("Automatic")).toBool();
        subtitles.append(item);
    }

    TInterfaceFormatList formats;
    if (preparsedFormats)
        formats = *preparsedFormats;
    else if (!InterfaceFormatsFromJson(formatsValue.toArray(), formats, errorMsg))
        return false;
    v.Subtitles = subtitles;
    v.InterfaceFormats = formats;
    MediaFromJson(o, v);
    PlaylistFromJson(o, v);
    return true;
}

// ---- the formats of a long list, read once --------------------------------------------

// Moves past one JSON value starting at pos (whitespace before it skipped); false when the
// text ends first. Only finds where the value ends: the parser judges it afterwards.
bool SkipJsonValue(const QByteArray &text, qsizetype &pos)
{
    const qsizetype n = text.size();
    const char *d = text.constData();
    while (pos < n && (d[pos] == ' ' || d[pos] == '\t' || d[pos] == '\r' || d[pos] == '\n'))
        ++pos;
    if (pos >= n)
        return false;
    int depth = 0;
    do {
        const char c = d[pos];
        if (c == '"') {
            for (++pos; pos < n && d[pos] != '"'; ++pos)
                if (d[pos] == '\\')
                    ++pos;
            if (pos >= n)
                return false;
            ++pos;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++pos;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return false;
            --depth;
            ++pos;
        } else if (depth > 0) {
            ++pos;
        } else {
            // A number, true, false or null.
            while (pos < n && d[pos] != ',' && d[pos] != '}' && d[pos] != ']' && d[pos] != ' ' && d[pos] != '\r'
                   && d[pos] != '\n' && d[pos] != '\t')
                ++pos;
            return true;
        }
    } while (depth > 0 && pos < n);
    return depth == 0;
}

// Finds the value of the top-level member "InterfaceFormats" of a video's document: its
// text, and the document with an empty list in its place. False when the document is not
// laid out as expected (the caller then reads it whole).
bool CutInterfaceFormats(const QByteArray &doc, QByteArray &formats, QByteArray &rest)
{
    static const QByteArray key = QByteArrayLiteral("\"InterfaceFormats\"");
    const qsizetype n = doc.size();
    const char *d = doc.constData();
    qsizetype pos = 0;
    const auto skipSpace = [&] {
        while (pos < n && (d[pos] == ' ' || d[pos] == '\t' || d[pos] == '\r' || d[pos] == '\n'))
            ++pos;
    };
    skipSpace();
    if (pos >= n || d[pos] != '{')
        return false;
    ++pos;
    qsizetype start = -1;
    qsizetype end = -1;
    for (;;) {
        skipSpace();
        if (pos >= n || d[pos] != '"')
            return false;
        const qsizetype keyStart = pos;
        if (!SkipJsonValue(doc, pos))
            return false;
        const bool wanted = QByteArrayView(d + keyStart, pos - keyStart) == key;
        skipSpace();
        if (pos >= n || d[pos] != ':')
            return false;
        ++pos;
        skipSpace();
        const qsizetype valueStart = pos;
        if (!SkipJsonValue(doc, pos))
            return false;
        if (wanted) {
            if (start >= 0)
                return false; // twice: leave it to the parser
            start = valueStart;
            end = pos;
        }
        skipSpace();
        if (pos < n && d[pos] == ',') {
            ++pos;
            continue;
        }
        if (pos < n && d[pos] == '}')
            break;
        return false;
    }
    if (start < 0 || d[start] != '[')
        return false;
    formats = doc.mid(start, end - start);
    rest = doc.left(start) + "[]" + doc.mid(end);
    return true;
}

// The interface formats of the videos read so far, by their text: the videos of one list
// mostly offer the same formats, which are then parsed once and shared. Each video gets
// its own interface format entries (they carry the video's choice) over shared lists of
// formats, as rows made from the catalogue do.
class TFormatsCache
{
public:
    // The video's formats from the text of its list; false when the text is not a list of
    // well-formed interface formats.
    bool Get(const QByteArray &text, TInterfaceFormatList &formats)
    {
        auto it = FKnown.constFind(text);
        if (it == FKnown.cend()) {
            const QJsonDocument doc = QJsonDocument::fromJson(text);
            TInterfaceFormatList parsed;
            QString ignored;
            if (!doc.isArray() || !InterfaceFormatsFromJson(doc.array(), parsed, ignored))
                return false;
            // A list of many different videos keeps only the recent ones.
            if (FKnown.size() >= 256)
                FKnown.clear();
            it = FKnown.insert(text, parsed);
        }
        formats.clear();
        formats.reserve(it->size());
        for (const TInterfaceFormatPtr &itf : *it)
            formats.append(std::make_shared<TInterfaceFormat>(*itf));
        return true;
    }

private:
    QHash<QByteArray, TInterfaceFormatList> FKnown;
};

// Writes the formats of a list's videos once: videos of one list mostly carry the same
// interface formats, and the formats are the bulk of a video's document. A video's document is written with a placeholder where its formats go,
// and the formats' text, written once for equal formats, takes the placeholder's place.
class TFormatsWriter
{
public:
    QByteArray VideoLine(const TVideoInfo &v, const std::optional<int> &selectedEncodingId, bool done)
    {
        if (!SameAsLast(v)) {
            FLastText = QJsonDocument(InterfaceFormatsToJson(v)).toJson(QJsonDocument::Compact);
            // The rows hold these alive until the writing ends.
            FLast = v.InterfaceFormats;
        }
        QByteArray line = CompactLine(WithState(VideoToJson(v, &kPlaceholder), selectedEncodingId, done));
        const qsizetype at = line.indexOf(kPlaceholderJson);
        if (at < 0) // cannot happen
            return CompactLine(WithState(VideoToJson(v), selectedEncodingId, done));
        line.replace(at, kPlaceholderJson.size(), kFormatsKeyJson + FLastText);
        return line;
    }

private:
    // The row's own state rides along in the video's document; older readers ignore the
    // keys, and files without them read as before.
    static QJsonObject WithState(QJsonObject o, const std::optional<int> &selectedEncodingId, bool done)
    {
        if (selectedEncodingId)
            o.insert(kSelectedEncodingIdKey, *selectedEncodingId);
        if (done)
            o.insert(kDoneKey, true);
        return o;
    }

    static bool WrittenAlike(const TInterfaceFormatPtr &a, const TInterfaceFormatPtr &b)
    {
        if (a == b)
            return true;
        if (!a || !b || a->Index() != b->Index() || a->SelectedFormatIndex() != b->SelectedFormatIndex()
            || a->InterfaceFormatType != b->InterfaceFormatType || a->Text() != b->Text())
            return false;
        const TFormatList &x = *a->AvailableFormats();
        const TFormatList &y = *b->AvailableFormats();
        if (&x == &y)
            return true;
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            const TFormatPtr &f = x.at(i);
            const TFormatPtr &g = y.at(i);
            if (f != g && (!f || !g || !::WrittenAlike(*f, *g)))
                return false;
        }
        return true;
    }
    bool SameAsLast(const TVideoInfo &v) const
    {
        if (FLastText.isEmpty() || v.InterfaceFormats.size() != FLast.size())
            return false;
        for (qsizetype i = 0; i < FLast.size(); ++i)
            if (!WrittenAlike(v.InterfaceFormats.at(i), FLast.at(i)))
                return false;
        return true;
    }

    static inline const QString kPlaceholder = QStringLiteral("\x01formats\x01");
    // The key with the placeholder: no text inside a value can hold it unescaped.
    static inline const QByteArray kPlaceholderJson = QByteArrayLiteral("\"InterfaceFormats\":\"\\u0001formats\\u0001\"");
    static inline const QByteArray kFormatsKeyJson = QByteArrayLiteral("\"InterfaceFormats\":");
    TInterfaceFormatList FLast;
    QByteArray FLastText;
};

// ---- ZIP -----------------------------------------------------------------------------

QString ZipArchiveError(zip_t *za)
{
    return QString::fromUtf8(Zip().error_strerror(Zip().get_error(za)));
}

QString ZipOpenError(int code)
{
    zip_error_t err;
    Zip().error_init_with_code(&err, code);
    const QString text = QString::fromUtf8(Zip().error_strerror(&err));
    Zip().error_fini(&err);
    return text;
}

// One archive entry as it goes into the file: its name and its bytes, deflated already
// (Size and Crc then describe the inflated bytes), to be stored as they are, or as they are for
// libzip to deflate. The bytes stay alive until the archive is closed.
struct TEntry
{
    QString Name;
    QByteArray Data;
    bool Deflated = false;
    qint64 Size = 0;
    quint32 Crc = 0;
    bool Stored = false;
};

// Pictures in a format that compresses its data already (JPEG, PNG, GIF, WebP): deflating
// them again gains next to nothing on a site's thumbnails and was the writer's largest cost.
bool IsCompressedPicture(const QByteArray &data)
{
    return data.startsWith("\xFF\xD8\xFF") || data.startsWith("\x89PNG\r\n\x1A\n") || data.startsWith("GIF8")
           || (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP");
}

// An entry kept as it is ("stored") in the file.
TEntry StoredEntry(const QString &name, const QByteArray &data)
{
    TEntry entry{name, data, false, data.size(), 0, true};
    return entry;
}

// Deflates entries one after another with one zlib state: setting a state up costs far
// more than deflating a small entry, and libzip sets one up for every entry it compresses.
class TDeflater
{
public:
    explicit TDeflater(int level = Z_DEFAULT_COMPRESSION)
    {
        FReady = deflateInit2(&FStream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TDeflater()
    {
        if (FReady)
            deflateEnd(&FStream);
    }
    TDeflater(const TDeflater &) = delete;
    TDeflater &operator=(const TDeflater &) = delete;

    // The entry deflated as a raw stream (the form a ZIP file holds), with the size and
    // CRC of the bytes given; the bytes as they are when zlib fails.
    TEntry Entry(const QString &name, const QByteArray &data)
    {
        TEntry entry{name, data, false, data.size(),
                     static_cast<quint32>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()),
                                                static_cast<uInt>(data.size())))};
        if (!FReady || deflateReset(&FStream) != Z_OK)
            return entry;
        QByteArray out(static_cast<qsizetype>(deflateBound(&FStream, static_cast<uLong>(data.size()))), Qt::Uninitialized);
        FStream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        FStream.avail_in = static_cast<uInt>(data.size());
        FStream.next_out = reinterpret_cast<Bytef *>(out.data());
        FStream.avail_out = static_cast<uInt>(out.size());
        if (deflate(&FStream, Z_FINISH) != Z_STREAM_END)
            return entry;
        out.truncate(static_cast<qsizetype>(FStream.total_out));
        entry.Data = out;
        entry.Deflated = true;
        return entry;
    }

private:
    z_stream FStream{};
    bool FReady = false;
};

// A libzip source of bytes that are deflated already: its stat says so, and libzip then
// copies them into the file as they are instead of compressing them again.
class TDeflatedSource
{
public:
    static zip_source_t *Make(zip_t *za, const TEntry &entry, time_t mtime)
    {
        auto *self = new TDeflatedSource(entry, mtime);
        zip_source_t *src = Zip().source_function(za, &TDeflatedSource::Callback, self);
        if (!src)
            delete self;
        return src;
    }

private:
    TDeflatedSource(const TEntry &entry, time_t mtime) : FEntry(entry), FMtime(mtime) { Zip().error_init(&FError); }
    ~TDeflatedSource() { Zip().error_fini(&FError); }

    static zip_int64_t Callback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto *self = static_cast<TDeflatedSource *>(userdata);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            self->FOffset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_uint64_t left = static_cast<zip_uint64_t>(self->FEntry.Data.size()) - self->FOffset;
            const zip_uint64_t n = std::min(len, left);
            std::memcpy(data, self->FEntry.Data.constData() + self->FOffset, static_cast<size_t>(n));
            self->FOffset += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            if (len < sizeof(zip_stat_t)) {
                Zip().error_set(&self->FError, ZIP_ER_INVAL, 0);
                return -1;
            }
            auto *st = static_cast<zip_stat_t *>(data);
            Zip().stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME
                        | ZIP_STAT_ENCRYPTION_METHOD;
            st->size = static_cast<zip_uint64_t>(self->FEntry.Size);
            st->comp_size = static_cast<zip_uint64_t>(self->FEntry.Data.size());
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_NONE;
            st->crc = self->FEntry.Crc;
            st->mtime = self->FMtime;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return Zip().error_to_data(&self->FError, data, len);
        case ZIP_SOURCE_FREE:
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return Zip().source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            Zip().error_set(&self->FError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    const TEntry &FEntry;
    time_t FMtime;
    zip_uint64_t FOffset = 0;
    zip_error_t FError;
};

// Writes the entries, in order, into FilePath straight from memory. libzip writes a
// temporary file beside the target and renames it on close, so an existing file is
// replaced only by a complete archive.
bool PackEntries(const std::vector<TEntry> &entries, const QString &filePath, QString &errorMsg)
{
    int code = 0;
    zip_t *za = Zip().open(QFile::encodeName(filePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        errorMsg = QStringLiteral("Unable to create the file: ") + ZipOpenError(code);
        return false;
    }
    const time_t now = time(nullptr);
    // libzip reads the buffers only when the archive is closed; entries outlives that.
    for (const TEntry &entry : entries) {
        zip_source_t *src = entry.Deflated ? TDeflatedSource::Make(za, entry, now)
                                           : Zip().source_buffer(za, entry.Data.constData(),
                                                               static_cast<zip_uint64_t>(entry.Data.size()), 0);
        if (!src) {
            errorMsg = ZipArchiveError(za);
            Zip().discard(za);
            return false;
        }
        const zip_int64_t idx = Zip().file_add(za, entry.Name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            errorMsg = ZipArchiveError(za);
            Zip().source_free(src);
            Zip().discard(za);
            return false;
        }
        // An entry zlib could not deflate here is deflated by libzip.
        if (Zip().set_file_compression(za, static_cast<zip_uint64_t>(idx), entry.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     0)
            != 0) {
            errorMsg = ZipArchiveError(za);
            Zip().discard(za);
            return false;
        }
    }
    if (Zip().close(za) != 0) {
        errorMsg = QStringLiteral("Unable to write the file: ") + ZipArchiveError(za);
        Zip().discard(za);
        return false;
    }
    return true;
}

// An open project archive. Opening lists its entries (refusing unsafe names) and the
// folders they name or lie in; an entry is inflated only when it is asked for, so a long
// list is never held inflated all at once (a project of 10,000 videos is 80 MB of
// entries) and nothing is written to disk.
class TArchive
{
public:
    enum TResult { rMissing, rRead, rUnreadable, rTooLarge };

    ~TArchive()
    {
        if (FInflaterReady)
            inflateEnd(&FInflater);
        if (FZip)
            Zip().close(FZip); // read-only: nothing is written
    }

    // Entries with unsafe names are refused and not kept; their reason goes to errorMsg
    // and reading goes on. False when the archive cannot be opened.
    bool Open(const QString &filePath, QString &errorMsg)
    {
        FFilePath = filePath;
        int code = 0;
        FZip = OpenBuffered(filePath, code);
        if (!FZip) {
            errorMsg = QStringLiteral("Unable to open the project file: ") + ZipOpenError(code);
            return false;
        }
        const zip_int64_t count = Zip().get_num_entries(FZip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            Zip().stat_init(&st);
            if (Zip().stat_index(FZip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
                errorMsg = ZipArchiveError(FZip);
                continue;
            }
            QString name = QString::fromUtf8(st.name);
            if (!TEximWorker::IsSafeEntryName(name)) {
                errorMsg = QStringLiteral("Refused an unsafe entry of the file: ") + name;
                Log(errorMsg, QStringLiteral("Warning"));
                continue;
            }
            name.replace(u'\\', u'/');
            const bool isFolder = name.endsWith(u'/');
            // Belt and braces: whatever the name, the result must stay inside the archive's root.
            const QString path = QDir::cleanPath(name);
            if (path.isEmpty() || path == u'.' || path.startsWith(u'/') || path.startsWith(QLatin1StringView("../"))
                || path == QLatin1StringView("..")) {
                errorMsg = QStringLiteral("Refused an unsafe entry of the file: ") + name;
                Log(errorMsg, QStringLiteral("Warning"));
                continue;
            }
            for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1))
                Folders.insert(path.left(slash));
            if (isFolder) {
                Folders.insert(path);
                continue;
            }
            // An entry the layout does not name is never read.
            if (EntryLimit(path, FLimits) > 0)
                FEntries.insert(path, TEntry{static_cast<zip_uint64_t>(i), name, st.valid & ZIP_STAT_SIZE ? st.size : 0});
        }
        return true;
    }

    // Inflates the entry at a cleaned path. A damaged entry gives its reason ("Unable to
    // extract ..."); an entry or the whole archive inflating past the read limits gives
    // rTooLarge, and then nothing of the file may be used.
    TResult Read(const QString &path, QByteArray &data, QString &errorMsg)
    {
        data.clear();
        const auto it = FEntries.constFind(path);
        if (it == FEntries.cend())
            return rMissing;
        const TEntry &entry = it.value();
        const qint64 limit = EntryLimit(path, FLimits);
        zip_stat_t st;
        Zip().stat_init(&st);
        const zip_uint64_t needed = ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
        if (Zip().stat_index(FZip, entry.Index, 0, &st) == 0 && (st.valid & needed) == needed
            && st.encryption_method == ZIP_EM_NONE && (st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE))
            return ReadRaw(entry, path, limit, st, data, errorMsg);
        zip_file_t *zf = Zip().fopen_index(FZip, entry.Index, 0);
        if (!zf) {
            errorMsg = QStringLiteral("Unable to extract ") + entry.Name + QStringLiteral(": ") + ZipArchiveError(FZip);
            return rUnreadable;
        }
        // The size the archive claims only sizes the buffer; what counts is what inflates.
        if (entry.ClaimedSize > 0)
            data.reserve(static_cast<qsizetype>(std::min<zip_uint64_t>(entry.ClaimedSize, static_cast<zip_uint64_t>(limit))));
        char buf[65536];
        TResult result = rRead;
        for (;;) {
            const zip_int64_t n = Zip().fread(zf, buf, sizeof buf);
            if (n < 0) {
                errorMsg = QStringLiteral("Unable to extract ") + entry.Name + QStringLiteral(": ")
                           + QString::fromUtf8(Zip().error_strerror(Zip().file_get_error(zf)));
                result = rUnreadable;
                break;
            }
            if (n == 0)
                break;
            FTotal += n;
            if (data.size() + n > limit) {
                errorMsg = QStringLiteral("Corrupted file. The entry \"%1\" is larger than %2.").arg(path, MegaBytes(limit));
                result = rTooLarge;
                break;
            }
            if (FTotal > FLimits.Total) {
                errorMsg = QStringLiteral("Corrupted file. Its contents are larger than %1.").arg(MegaBytes(FLimits.Total));
                result = rTooLarge;
                break;
            }
            data.append(buf, static_cast<qsizetype>(n));
        }
        Zip().fclose(zf);
        if (result == rTooLarge)
            // Nothing of a file like this is trusted.
            Log(errorMsg + QStringLiteral(" (") + FFilePath + QLatin1Char(')'), QStringLiteral("Error"));
        if (result != rRead)
            data.clear();
        return result;
    }

    QSet<QString> Folders;

private:
    // The archive read through a stream with a large buffer. The library seeks before each
    // read, and with the small default buffer every entry cost a seek and a read of the
    // file; entries are read in the order they lie in the file, so nearly all of them now
    // come out of the buffer.
    static zip_t *OpenBuffered(const QString &filePath, int &code)
    {
        if (!Zip().Loaded)
            return Zip().open(QFile::encodeName(filePath).constData(), ZIP_RDONLY, &code);
        FILE *file = std::fopen(QFile::encodeName(filePath).constData(), "rbe");
        if (!file) {
            code = errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN;
            return nullptr;
        }
        std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
        zip_error_t error;
        Zip().error_init(&error);
        // The source owns the stream from here on, and the archive owns the source.
        zip_source_t *source = Zip().source_filep_create(file, 0, -1, &error);
        if (!source) {
            std::fclose(file);
            code = Zip().error_code_zip(&error);
            Zip().error_fini(&error);
            return nullptr;
        }
        zip_t *za = Zip().open_from_source(source, ZIP_RDONLY, &error);
        if (!za) {
            Zip().source_free(source);
            code = Zip().error_code_zip(&error);
        }
        Zip().error_fini(&error);
        return za;
    }

    struct TEntry
    {
        zip_uint64_t Index = 0;
        QString Name;
        zip_uint64_t ClaimedSize = 0;
    };

    // Counts bytes that came out of an entry against the limits; false (with the reason)
    // when one is passed.
    bool Count(const QString &path, qint64 had, qint64 more, qint64 limit, QString &errorMsg)
    {
        FTotal += more;
        if (had + more > limit) {
            errorMsg = QStringLiteral("Corrupted file. The entry \"%1\" is larger than %2.").arg(path, MegaBytes(limit));
            return false;
        }
        if (FTotal > FLimits.Total) {
            errorMsg = QStringLiteral("Corrupted file. Its contents are larger than %1.").arg(MegaBytes(FLimits.Total));
            return false;
        }
        return true;
    }

    // A stored or deflated entry: its bytes as they are in the file, inflated here by one
    // inflater kept for every entry. Opening each entry through the library set up and
    // dropped an inflater with its 32 KB window per entry, which cost more than the
    // inflating for a long list of small entries.
    TResult ReadRaw(const TEntry &entry, const QString &path, qint64 limit, const zip_stat_t &st, QByteArray &data,
                    QString &errorMsg)
    {
        const auto unreadable = [&](const QString &reason) {
            errorMsg = QStringLiteral("Unable to extract ") + entry.Name + QStringLiteral(": ") + reason;
            data.clear();
            return rUnreadable;
        };
        const auto tooLarge = [&] {
            Log(errorMsg + QStringLiteral(" (") + FFilePath + QLatin1Char(')'), QStringLiteral("Error"));
            data.clear();
            return rTooLarge;
        };
        zip_file_t *zf = Zip().fopen_index(FZip, entry.Index, ZIP_FL_COMPRESSED);
        if (!zf)
            return unreadable(ZipArchiveError(FZip));
        // What the file holds for the entry. A deflate stream of an entry within its limit
        // is hardly larger than the limit; a stored entry is the entry.
        const qint64 rawLimit = limit + limit / 64 + 1024;
        FRaw.resize(0);
        char buf[65536];
        bool failed = false;
        bool over = false;
        for (;;) {
            const zip_int64_t n = Zip().fread(zf, buf, sizeof buf);
            if (n < 0) {
                errorMsg = QString::fromUtf8(Zip().error_strerror(Zip().file_get_error(zf)));
                failed = true;
                break;
            }
            if (n == 0)
                break;
            if (FRaw.size() + n > rawLimit) {
                over = true;
                break;
            }
            FRaw.append(buf, static_cast<qsizetype>(n));
        }
        Zip().fclose(zf);
        if (failed)
            return unreadable(errorMsg);
        if (over) {
            Count(path, limit, 1, limit, errorMsg);
            return tooLarge();
        }

        if (st.comp_method == ZIP_CM_STORE) {
            if (!Count(path, 0, FRaw.size(), limit, errorMsg))
                return tooLarge();
            // A copy of its own size: the read buffer keeps its room for the next entry,
            // and a long list keeps thousands of these.
            data = QByteArray(FRaw.constData(), FRaw.size());
        } else {
            if (!FInflaterReady) {
                if (inflateInit2(&FInflater, -MAX_WBITS) != Z_OK)
                    return unreadable(QStringLiteral("Zlib error"));
                FInflaterReady = true;
            } else {
                inflateReset(&FInflater);
            }
            FInflater.next_in = reinterpret_cast<Bytef *>(FRaw.data());
            FInflater.avail_in = static_cast<uInt>(FRaw.size());
            data.clear();
            // The size the archive claims only sizes the buffer; what counts is what inflates.
            if (st.valid & ZIP_STAT_SIZE)
                data.reserve(static_cast<qsizetype>(std::min<zip_uint64_t>(st.size, static_cast<zip_uint64_t>(limit))));
            for (;;) {
                FInflater.next_out = reinterpret_cast<Bytef *>(buf);
                FInflater.avail_out = sizeof buf;
                const int z = inflate(&FInflater, Z_NO_FLUSH);
                const qint64 produced = qint64(sizeof buf) - FInflater.avail_out;
                if (produced > 0) {
                    if (!Count(path, data.size(), produced, limit, errorMsg))
                        return tooLarge();
                    data.append(buf, static_cast<qsizetype>(produced));
                }
                if (z == Z_STREAM_END)
                    break;
                // Damaged data, or the stream ends before its end.
                if (z != Z_OK || (produced == 0 && FInflater.avail_in == 0))
                    return unreadable(QStringLiteral("Zlib error: ")
                                      + QString::fromUtf8(FInflater.msg ? FInflater.msg : "unexpected end of data"));
            }
        }
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()),
                                static_cast<uInt>(data.size()));
        if (crc != st.crc)
            return unreadable(QStringLiteral("CRC error"));
        return rRead;
    }
    const TEximWorker::TReadLimits FLimits = gReadLimits;
    QString FFilePath;
    zip_t *FZip = nullptr;
    QHash<QString, TEntry> FEntries;
    qint64 FTotal = 0;
    z_stream FInflater{};
    bool FInflaterReady = false;
    QByteArray FRaw;
};

} // namespace

TEximWorker::TReadLimits TEximWorker::ReadLimits()
{
    return gReadLimits;
}

void TEximWorker::SetReadLimits(const TReadLimits &Limits)
{
    gReadLimits = Limits;
}

bool TEximWorker::IsSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1StringView("..")) || name.contains(QChar(0)))
        return false;
    const QString n = QString(name).replace(u'\\', u'/');
    if (n.startsWith(u'/'))
        return false;
    // A drive letter ("C:...") is absolute on the other platform.
    if (n.size() >= 2 && n.at(1) == u':' && n.at(0).isLetter())
        return false;
    return true;
}

void TEximWorker::WriteToDisk(int Version, const TEximDataList &Datas, const QString &FilePath,
                              const QString &TempFolder, QString &ErrorMsg)
{
    Q_UNUSED(TempFolder); // the archive is written from memory
    ErrorMsg.clear();
    try {
        std::vector<TEntry> entries;
        entries.reserve(static_cast<size_t>(Datas.size()) * 3 + 1);
        TDeflater deflater;
        TDeflater pictureDeflater(Z_BEST_SPEED);
        entries.push_back(deflater.Entry(kVersionEntry, QByteArray::number(Version)));
        // Rows of one list mostly share one template list: it is written and deflated once.
        TEncodingTemplateList lastTemplates;
        TEntry lastTemplatesEntry;
        bool haveTemplates = false;
        TFormatsWriter formatsWriter;
        for (qsizetype n = 0; n < Datas.size(); ++n) {
            const TEximData &data = Datas.at(n);
            const QString folderName = QString::number(n) + u'/';
            // A picture in a compressed format is stored; anything else is deflated at the fastest
            // level, which gains as much as any on picture data.
            const QByteArray &picture = data.ImageData();
            entries.push_back(IsCompressedPicture(picture) ? StoredEntry(folderName + kImageEntry, picture)
                                                           : pictureDeflater.Entry(folderName + kImageEntry, picture));

            if (!haveTemplates || !(data.Templates() == lastTemplates)) {
                QByteArray templates;
                for (const TEncodingTemplate &t : data.Templates())
                    templates += CompactLine(TemplateToJson(t));
                lastTemplates = data.Templates();
                lastTemplatesEntry = deflater.Entry(QString(), templates);
                haveTemplates = true;
            }
            TEntry templatesEntry = lastTemplatesEntry;
            templatesEntry.Name = folderName + kTemplatesEntry;
            entries.push_back(templatesEntry);

            const TVideoInfo empty;
            const TVideoInfo &video = data.VideoInfo() ? *data.VideoInfo() : empty;
            entries.push_back(deflater.Entry(folderName + kVideoEntry,
                                             formatsWriter.VideoLine(video, data.SelectedEncodingId, data.Done)));
        }
        PackEntries(entries, FilePath, ErrorMsg);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TEximWorker.WriteToDisk"), e);
        ErrorMsg = QString::fromLocal8Bit(e.what());
    }
}

void TEximWorker::ReadFromFile(const QString &TempFolder, int Version, const QString &FilePath, TEximDataList &Datas,
                               QString &ErrorMsg)
{
    Q_UNUSED(TempFolder); // the archive is read in memory
    Q_UNUSED(Version);    // files up to CurrentVersion are read whatever the caller passes
    const qsizetype before = Datas.size();
    const bool fits = ReadRecords(
        FilePath,
        [&Datas, before](TEximData &record, qsizetype folders) {
            if (Datas.capacity() < before + folders)
                Datas.reserve(before + folders);
            Datas.append(std::move(record));
        },
        ErrorMsg);
    // A file over the read limits gives none of its videos.
    if (!fits)
        Datas.resize(before);
}

bool TEximWorker::ReadRecords(const QString &FilePath, const TRecordSink &Sink, QString &ErrorMsg)
{
    ErrorMsg.clear();
    bool tooLarge = false;
    try {
        do {
            TArchive x;
            if (!x.Open(FilePath, ErrorMsg))
                break;

            QStringList folders;
            for (const QString &folder : std::as_const(x.Folders))
                if (!folder.contains(u'/'))
                    folders.append(folder);
            if (folders.isEmpty()) {
                ErrorMsg = QStringLiteral("File does not contain video data");
                break;
            }
            SortFolderNames(folders);

            QByteArray version;
            const TArchive::TResult versionRead = x.Read(kVersionEntry, version, ErrorMsg);
            if (versionRead == TArchive::rTooLarge) {
                tooLarge = true;
                break;
            }
            if (versionRead != TArchive::rRead) {
                ErrorMsg = QStringLiteral("Unable to detect file version.");
                break;
            }
            bool isNumber = false;
            const int fileVersion = DecodeTextWithBom(version).trimmed().toInt(&isNumber, 10);
            if (!isNumber) {
                ErrorMsg = QStringLiteral("Unable to detect file version.");
                break;
            }
            if (fileVersion > TEximWorker::CurrentVersion) {
                ErrorMsg = QStringLiteral("Unsupported file version.");
                break;
            }

            // Reads one entry of a folder; a missing or damaged one is reported with the
            // folder's own message, a damaged one with its reason.
            const auto readEntry = [&](const QString &path, QByteArray &data, const QString &missing) {
                QString reason;
                switch (x.Read(path, data, reason)) {
                case TArchive::rRead:
                    return true;
                case TArchive::rMissing:
                    ErrorMsg = missing;
                    return false;
                case TArchive::rUnreadable:
                    ErrorMsg = QStringLiteral("Corrupted file. ") + reason;
                    return false;
                case TArchive::rTooLarge:
                    ErrorMsg = reason;
                    tooLarge = true;
                    return false;
                }
                return false;
            };

            // Folders of one list usually carry the same templates: they are parsed once
            // and the rows share the list.
            QByteArray lastTemplatesBytes;
            TEncodingTemplateList lastTemplates;
            TFormatsCache formatsCache;
            bool endRead = false;
            for (const QString &folderName : std::as_const(folders)) {
                const QString f = folderName + u'/';
                QByteArray image;
                if (!readEntry(f + kImageEntry, image, QStringLiteral("Corrupted file. No preview image."))) {
                    if (tooLarge)
                        break;
                    continue;
                }
                TEximData record;
                record.SetImageData(image);

                QByteArray templatesBytes;
                if (!readEntry(f + kTemplatesEntry, templatesBytes, QStringLiteral("Corrupted file. No encoding params."))) {
                    if (tooLarge)
                        break;
                    continue;
                }
                if (!lastTemplatesBytes.isEmpty() && templatesBytes == lastTemplatesBytes) {
                    record.SetTemplates(lastTemplates);
                } else {
                    const QStringList lines = SplitTextLines(DecodeTextWithBom(templatesBytes));
                    for (qsizetype i = 0; i < lines.size(); ++i) {
                        const QString line = lines.at(i).trimmed();
                        if (line.isEmpty())
                            continue;
                        QJsonParseError parseError;
                        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &parseError);
                        if (!doc.isObject()) {
                            ErrorMsg = QStringLiteral("Unable to parse encoding params in folder %1, line %2").arg(folderName).arg(i + 1);
                            endRead = true;
                            break;
                        }
                        record.Templates().append(TemplateFromJson(doc.object()));
                    }
                    if (endRead)
                        break;
                    lastTemplatesBytes = templatesBytes;
                    lastTemplates = record.Templates();
                }

                QByteArray videoBytes;
                if (!readEntry(f + kVideoEntry, videoBytes, QStringLiteral("Corrupted file. No formats."))) {
                    if (tooLarge)
                        break;
                    continue;
                }
                if (videoBytes.startsWith("\xEF\xBB\xBF"))
                    videoBytes.remove(0, 3);
                // The formats are the bulk of a video's document and mostly the same for
                // every video of a list: they are parsed once (see TFormatsCache).
                QByteArray formatsText;
                QByteArray rest;
                TInterfaceFormatList formats;
                const bool cut = CutInterfaceFormats(videoBytes, formatsText, rest) && formatsCache.Get(formatsText, formats);
                const QJsonDocument videoDoc = QJsonDocument::fromJson(cut ? rest : videoBytes);
                if (!videoDoc.isObject()) {
                    ErrorMsg = QStringLiteral("Unable to parse video information");
                    continue;
                }
                if (!VideoFromJson(videoDoc.object(), *record.VideoInfo(), ErrorMsg, cut ? &formats : nullptr))
                    continue;
                const QJsonValue encoding = videoDoc.object().value(kSelectedEncodingIdKey);
                if (encoding.isDouble())
                    record.SelectedEncodingId = encoding.toInt();
                record.Done = videoDoc.object().value(kDoneKey).toBool(false);
                Sink(record, folders.size());
            }
        } while (false);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TEximWorker.ReadFromFile"), e);
        ErrorMsg = QString::fromLocal8Bit(e.what());
    }
    return !tooLarge;
}

QByteArray TEximWorker::VideoInfoJson(const TVideoInfo &Video)
{
    return QJsonDocument(VideoToJson(Video)).toJson(QJsonDocument::Compact);
}
