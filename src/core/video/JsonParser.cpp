#include "core/video/JsonParser.h"

#include "core/video/JsonReduce.h"
#include "core/video/StreamFormats.h"
#include "core/video/AudioLanguages.h"
#include "core/video/SubtitleChoices.h"
#include "core/util/TagText.h"
#include "core/video/PictureFetch.h"
#include "core/video/LanguageTags.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/EmailValidator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kInfo = QStringLiteral("Info");
const QString kError = QStringLiteral("Error");
const QString kWarning = QStringLiteral("Warning");

// A member read as text: null gives an empty text, any other non-text value its JSON text.
QString JsonText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

// Whole seconds, rounded to nearest with ties to even; anything that is not a number is 0.
qint64 JsonDuration(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = std::nearbyint(v.toDouble()); // default rounding mode: ties to even
    if (!std::isfinite(d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

// What a file-name template and the files' metadata may use.
const char *const kFieldKeys[] = {"title", "uploader", "channel", "upload_date", "id", "extractor",
                                  "playlist_title", "playlist_index", "description", "thumbnail"};

// The document's title; the uploader goes in front where the title does not already
// start with it, and never when it is an e-mail address (a person's, not a channel name).
QString DocumentTitle(const QJsonObject &root)
{
    QString title = JsonText(root.value(QLatin1String("fulltitle"))).trimmed();
    if (title.isEmpty())
        title = JsonText(root.value(QLatin1String("title"))).trimmed();
    QString uploader = JsonText(root.value(QLatin1String("uploader"))).trimmed();
    if (uploader.contains(QLatin1Char('@')) && IsValidEmail(uploader))
        uploader.clear();
    if (uploader.isEmpty())
        return title;
    if (title.isEmpty())
        return uploader;
    if (title.startsWith(uploader, Qt::CaseInsensitive))
        return title;
    return uploader + QStringLiteral(" - ") + title;
}

} // namespace

TJsonParser::TJsonParser(const TInterfaceFormatList &catalogue, const TLangCodeList &knownLangCodes)
    : FCatalogue(catalogue), FKnownLangCodes(knownLangCodes)
{
}

void TJsonParser::ParseJson(const QString &jsonStr, TVideoInfo &videoInfo)
{
    ParseJson(jsonStr.toUtf8(), videoInfo);
}

void TJsonParser::ParseJson(const QByteArray &json, TVideoInfo &videoInfo)
{
    Log(QStringLiteral("ParseJson invoked."), kInfo);
    Log(QStringLiteral("ParseJson JsonStr length: ") + QString::number(json.length()), kInfo);

    // Only what is read below becomes a tree: a large document's tree would cost more than
    // twice its bytes.
    const QJsonDocument doc = QJsonDocument::fromJson(JsonReduce::ForParsing(json));
    if (!doc.isObject()) {
        Log(QStringLiteral("ParseJson main object is null."), kError);
        return;
    }
    const QJsonObject root = doc.object();

    videoInfo.Duration = JsonDuration(root.value(QLatin1String("duration")));

    if (root.contains(QLatin1String("thumbnail"))) {
        // Addresses longer than any real one are no picture's.
        const QString thumb = JsonText(root.value(QLatin1String("thumbnail")));
        if (thumb.size() <= 8192)
            videoInfo.PictureLinks = TPictureFetch::Candidates(thumb);
    } else {
        Log(QStringLiteral("ParseJson thumb object is null."), kError);
    }

    videoInfo.Title = DocumentTitle(root);
    videoInfo.ExtractorKey = JsonText(root.value(QLatin1String("extractor_key")));
    videoInfo.VideoId = JsonText(root.value(QLatin1String("id")));
    if (videoInfo.Title.isEmpty())
        Log(QStringLiteral("Somehow video title is empty"), kWarning);

    Log(QStringLiteral("ParseJson listing formats."), kInfo);
    const QJsonValue formats = root.value(QLatin1String("formats"));
    QJsonArray arr = formats.toArray(); // not an array: nothing to map
    if (arr.isEmpty() && root.contains(QLatin1String("url"))) {
        // Podcasts and single-file sites give their one stream at the top level; the
        // engine calls a stream without an id "0".
        QJsonObject single = root;
        if (JsonText(single.value(QLatin1String("format_id"))).isEmpty())
            single.insert(QLatin1String("format_id"), QStringLiteral("0"));
        arr.append(single);
    }
    if (arr.isEmpty()) {
        Log(QStringLiteral("ParseJson formats array is null."), kError);
    } else {
        // The catalogue's codes are one site's; elsewhere the same ids name other streams,
        // so there they count only for streams that are what the catalogue says.
        const bool catalogueSite =
            StreamFormats::CatalogueDescribes(JsonText(root.value(QLatin1String("extractor_key"))));
        TInterfaceFormatList mapped;
        bool agrees = true;
        for (const QJsonValue &element : std::as_const(arr)) {
            const QJsonObject stream = element.toObject();
            const QString code = JsonText(stream.value(QLatin1String("format_id")));
            TInterfaceFormatPtr found;
            if (StreamFormats::IsProtected(stream) || !GetFormat(code, found))
                continue;
            if (!catalogueSite) {
                const TFormatPtr format = found->AvailableFormats()->at(found->SelectedFormatIndex());
                if (!format || !StreamFormats::AgreesWithCatalogue(stream, *format, found->Text())) {
                    Log(QStringLiteral("ParseJson: stream ") + code + QStringLiteral(" is not the catalogue's ")
                            + found->Text() + QStringLiteral("; formats come from the streams' properties."),
                        kInfo);
                    agrees = false;
                    break;
                }
            }
            const bool duplicate = std::any_of(mapped.cbegin(), mapped.cend(), [&](const TInterfaceFormatPtr &f) {
                return f->Text() == found->Text();
            });
            if (!duplicate)
                mapped.append(found);
        }
        if (agrees)
            for (const TInterfaceFormatPtr &f : std::as_const(mapped)) {
                const bool duplicate =
                    std::any_of(videoInfo.InterfaceFormats.cbegin(), videoInfo.InterfaceFormats.cend(),
                                [&](const TInterfaceFormatPtr &g) { return g->Text() == f->Text(); });
                if (!duplicate)
                    videoInfo.InterfaceFormats.append(f);
            }
        // A document whose codes the catalogue does not know (any site but the one the
        // catalogue was made for) gets its formats from the streams' own properties. One
        // the catalogue knows keeps the catalogue's formats alone: their recipes bring
        // the audio streams that go with them.
        if (videoInfo.InterfaceFormats.isEmpty()) {
            const TInterfaceFormatList built = StreamFormats::Build(arr, FCatalogue, FKnownLangCodes);
            for (const TInterfaceFormatPtr &f : built) {
                const bool duplicate =
                    std::any_of(videoInfo.InterfaceFormats.cbegin(), videoInfo.InterfaceFormats.cend(),
                                [&](const TInterfaceFormatPtr &g) { return g->Text() == f->Text(); });
                if (!duplicate)
                    videoInfo.InterfaceFormats.append(f);
            }
        }
    }
    // Catalogue entries sort by their Index; built ones take their place among them.
    std::stable_sort(videoInfo.InterfaceFormats.begin(), videoInfo.InterfaceFormats.end(),
                     [this](const TInterfaceFormatPtr &a, const TInterfaceFormatPtr &b) {
                         return StreamFormats::SortKey(*a, FCatalogue) < StreamFormats::SortKey(*b, FCatalogue);
                     });

    if (videoInfo.InterfaceFormats.isEmpty() && StreamFormats::AllProtected(arr))
        videoInfo.NoFormatsReason = QStringLiteral("This video is protected (DRM) and cannot be downloaded");
    if (root.contains(QLatin1String("subtitles")))
        AppendSubtitles(root.value(QLatin1String("subtitles")).toObject(), videoInfo);
    AppendMediaDetails(root, arr, videoInfo);
}

void TJsonParser::AppendMediaDetails(const QJsonObject &root, const QJsonArray &formats, TVideoInfo &videoInfo) const
{
    videoInfo.TranslatedCaptions.clear();
    SubtitleChoices::AppendAutomatic(videoInfo.Subtitles, root.value(QLatin1String("automatic_captions")).toObject(),
                                     FKnownLangCodes, &videoInfo.TranslatedCaptions,
                                     JsonText(root.value(QLatin1String("language"))));
    videoInfo.AudioTracks = AudioLanguages::TracksOf(formats);
    // A stream still running or still to come; one that has ended is an ordinary video.
    const QString live = JsonText(root.value(QLatin1String("live_status")));
    if (live == QLatin1String("is_live") || live == QLatin1String("is_upcoming"))
        videoInfo.LiveStatus = live;
    else if (live.isEmpty() && root.value(QLatin1String("is_live")).toBool())
        videoInfo.LiveStatus = QStringLiteral("is_live");
    else
        videoInfo.LiveStatus.clear();
    const double release = root.value(QLatin1String("release_timestamp")).toDouble();
    videoInfo.ReleaseTimestamp = videoInfo.IsUpcoming() && std::isfinite(release) && release > 0 && release < 1.0e11
        ? static_cast<int64_t>(release)
        : 0;
    const QHash<QString, QString> fields = VideoFields(root);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        videoInfo.Fields.insert(it.key(), it.value());
}

QString TJsonParser::VideoTitle(const QJsonObject &root)
{
    return DocumentTitle(root);
}

QHash<QString, QString> TJsonParser::VideoFields(const QJsonObject &root)
{
    QHash<QString, QString> fields;
    for (const char *key : kFieldKeys) {
        const QJsonValue v = root.value(QLatin1String(key));
        const QString text = v.isDouble() ? QString::number(v.toInteger()) : JsonText(v).trimmed();
        if (text.isEmpty())
            continue;
        const QLatin1String name(key);
        const qsizetype cap = name == QLatin1String("description") ? TagText::MaxCommentChars
                              : name == QLatin1String("title")     ? TagText::MaxNameChars
                                                                   : 400;
        fields.insert(name, TagText::Capped(text, cap));
    }
    return fields;
}

const QStringList &TJsonParser::VideoFieldNames()
{
    static const QStringList names = [] {
        QStringList n{QStringLiteral("fulltitle")};
        for (const char *key : kFieldKeys)
            n << QLatin1String(key);
        return n;
    }();
    return names;
}

void TJsonParser::AppendSubtitles(const QJsonObject &subs, TVideoInfo &videoInfo) const
{
    // The best form a language's tracks come in: its place among the forms the engine
    // can turn into WebVTT, or -1 when none is.
    auto bestForm = [&subs](const QString &code) {
        int best = -1;
        const QJsonArray tracks = subs.value(code).toArray();
        for (const QJsonValue &track : tracks) {
            const int rank = ConvertibleSubtitleExts().indexOf(JsonText(track.toObject().value(QLatin1String("ext"))).toLower());
            if (rank >= 0 && (best < 0 || rank < best))
                best = rank;
        }
        return best;
    };
    // One entry per language: "de" and "deu" are one. The code kept is the one with the
    // better form, then the one the language list spells.
    struct TLang
    {
        QString Code;
        int Form = -1;
    };
    QHash<QString, TLang> byLanguage;
    QStringList order;
    QStringList unusable;
    for (auto it = subs.constBegin(); it != subs.constEnd(); ++it) {
        const QString code = it.key();
        if (!IsUsableSubtitleCode(code))
            continue;
        const int form = bestForm(code);
        if (form < 0) {
            // Said, not dropped unseen: the forms the site has that nothing here converts.
            QStringList forms;
            for (const QJsonValue &track : subs.value(code).toArray()) {
                const QString ext = JsonText(track.toObject().value(QLatin1String("ext"))).toUpper();
                if (!ext.isEmpty() && ext.size() <= 8 && !forms.contains(ext))
                    forms << ext;
            }
            // A chat replay is no subtitle.
            if (!forms.isEmpty() && code != QLatin1String("live_chat") && forms != QStringList{QStringLiteral("JSON")})
                unusable << LanguageName(code, FKnownLangCodes) + QStringLiteral(" (") + forms.join(QStringLiteral(", ")) + QLatin1Char(')');
            continue;
        }
        const QString key = CanonicalLanguageCode(code).toLower();
        auto found = byLanguage.find(key);
        if (found == byLanguage.end()) {
            byLanguage.insert(key, TLang{code, form});
            order << key;
            continue;
        }
        auto listed = [this](const QString &c) {
            return std::any_of(FKnownLangCodes.cbegin(), FKnownLangCodes.cend(),
                               [&c](const TLangCode &l) { return l.Code == c; });
        };
        if (form < found->Form || (form == found->Form && listed(code) && !listed(found->Code)))
            *found = TLang{code, form};
    }
    // The language list's order, then the others as the document gives them.
    auto place = [this](const QString &key) {
        for (int i = 0; i < FKnownLangCodes.size(); ++i)
            if (CanonicalLanguageCode(FKnownLangCodes.at(i).Code).toLower() == key)
                return i;
        return static_cast<int>(FKnownLangCodes.size());
    };
    std::stable_sort(order.begin(), order.end(),
                     [&place](const QString &a, const QString &b) { return place(a) < place(b); });
    for (const QString &key : std::as_const(order)) {
        const QString code = byLanguage.value(key).Code;
        TSubtitleItem item;
        if (!GetSubtitle(code, item)) {
            if (code.length() < 2)
                continue;
            // Fetched as WebVTT whatever form the site has it in.
            item = TSubtitleItem{code, LanguageName(code, FKnownLangCodes), QStringLiteral("vtt")};
        }
        videoInfo.Subtitles.append(item);
    }
    videoInfo.SubtitleNote = unusable.isEmpty()
        ? QString()
        : QStringLiteral("Subtitles in %1 come in a form that cannot be converted; they are not offered.")
              .arg(unusable.join(QStringLiteral(", ")));
}

bool TJsonParser::GetFormat(const QString &formatId, TInterfaceFormatPtr &result) const
{
    Log(QStringLiteral("GetFormat invoked."), kInfo);
    for (const TInterfaceFormatPtr &entry : FCatalogue) {
        if (!entry)
            continue;
        const TFormatListPtr &list = entry->AvailableFormats();
        for (int j = 0; j < list->size(); ++j) {
            const TFormatPtr &f = list->at(j);
            if (f && f->FormatCode == formatId) {
                auto made = std::make_shared<TInterfaceFormat>();
                made->SetIndex(entry->Index());
                made->SetText(entry->Text());
                made->SetAvailableFormats(list);
                made->SetSelectedFormatIndex(j);
                made->InterfaceFormatType = entry->InterfaceFormatType;
                result = made;
                return true;
            }
        }
    }
    return false;
}

bool TJsonParser::GetSubtitle(const QString &code, TSubtitleItem &result) const
{
    Log(QStringLiteral("GetSubtitle invoked."), kInfo);
    if (code.length() < 2)
        return false;
    for (const TLangCode &lang : FKnownLangCodes) {
        if (lang.Code == code) {
            result = TSubtitleItem{code, lang.Name, QStringLiteral("vtt")};
            return true;
        }
    }
    return false;
}
