#include "core/project/ProjectSchema.h"

#include "core/util/Methods.h"
#include "core/video/TimeRange.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace ProjectSchema {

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
    return QJsonDocument(obj).toJson(QJsonDocument::Compact) + LineEnd;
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
QJsonArray SubtitlesToJson(const TSubtitleList &list)
{
    QJsonArray subtitles;
    for (const TSubtitleItem &s : list) {
        QJsonObject so;
        so.insert(QLatin1StringView("Code"), s.Code);
        so.insert(QLatin1StringView("DisplayName"), s.DisplayName);
        so.insert(QLatin1StringView("Format"), s.Format);
        if (s.Automatic)
            so.insert(QLatin1StringView("Automatic"), true);
        subtitles.append(so);
    }
    return subtitles;
}

TSubtitleList SubtitlesFromJson(const QJsonArray &array)
{
    TSubtitleList list;
    for (const QJsonValue &sv : array) {
        const QJsonObject so = sv.toObject();
        TSubtitleItem item{TextOf(so, QLatin1StringView("Code")), TextOf(so, QLatin1StringView("DisplayName")),
                           TextOf(so, QLatin1StringView("Format"))};
        item.Automatic = so.value(QLatin1StringView("Automatic")).toBool();
        if (!item.Code.isEmpty())
            list.append(item);
    }
    return list;
}

// A running or coming stream, and the captions the site translates by machine (apart from
// the main list); written only where there is something to say.
void SiteDetailsToJson(const TVideoInfo &v, QJsonObject &o)
{
    if (!v.TranslatedCaptions.isEmpty())
        o.insert(QLatin1StringView("TranslatedCaptions"), SubtitlesToJson(v.TranslatedCaptions));
    if (v.IsLive())
        o.insert(QLatin1StringView("IsLive"), true);
    if (v.IsUpcoming()) {
        o.insert(QLatin1StringView("IsUpcoming"), true);
        if (v.ReleaseTimestamp > 0)
            o.insert(QLatin1StringView("ReleaseTimestamp"), static_cast<qint64>(v.ReleaseTimestamp));
    }
}

void SiteDetailsFromJson(const QJsonObject &o, TVideoInfo &v)
{
    v.TranslatedCaptions = SubtitlesFromJson(o.value(QLatin1StringView("TranslatedCaptions")).toArray());
    v.LiveStatus = o.value(QLatin1StringView("IsLive")).toBool()       ? QStringLiteral("is_live")
                   : o.value(QLatin1StringView("IsUpcoming")).toBool() ? QStringLiteral("is_upcoming")
                                                                       : QString();
    const double release = o.value(QLatin1StringView("ReleaseTimestamp")).toDouble();
    v.ReleaseTimestamp = v.IsUpcoming() && release > 0 && release < 1.0e11 ? static_cast<int64_t>(release) : 0;
}

QJsonObject VideoToJson(const TVideoInfo &v, const QString *formatsPlaceholder)
{
    const QJsonArray subtitles = SubtitlesToJson(v.Subtitles);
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
    SiteDetailsToJson(v, o);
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
            errorMsg = kVideoParsePrefix + QCoreApplication::translate("TProjectSchema", "an entry of \"InterfaceFormats\" is not an object");
            return false;
        }
        const QJsonObject fo = fv.toObject();
        const QJsonValue availableValue = fo.value(QLatin1StringView("Formats"));
        if (!availableValue.isArray()) {
            errorMsg = kVideoParsePrefix + QCoreApplication::translate("TProjectSchema", "an interface format has no \"Formats\" list");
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
                errorMsg = kVideoParsePrefix + QCoreApplication::translate("TProjectSchema", "an entry of \"Formats\" is not an object");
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
bool VideoFromJson(const QJsonObject &o, TVideoInfo &v, QString &errorMsg, const TInterfaceFormatList *preparsedFormats)
{
    const QString &prefix = kVideoParsePrefix;
    const QJsonValue subtitlesValue = o.value(QLatin1StringView("Subtitles"));
    const QJsonValue formatsValue = o.value(QLatin1StringView("InterfaceFormats"));
    if (!subtitlesValue.isArray()) {
        errorMsg = prefix + QCoreApplication::translate("TProjectSchema", "no \"Subtitles\" list");
        return false;
    }
    if (!formatsValue.isArray()) {
        errorMsg = prefix + QCoreApplication::translate("TProjectSchema", "no \"InterfaceFormats\" list");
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
            errorMsg = prefix + QCoreApplication::translate("TProjectSchema", "an entry of \"Subtitles\" is not an object");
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
    SiteDetailsFromJson(o, v);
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

} // namespace ProjectSchema
