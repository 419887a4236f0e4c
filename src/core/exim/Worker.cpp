#include "exim/Worker.h"

#include "media/TimeRange.h"
#include "utils/TextLines.h"

#include "utils/Logger.h"
#include "utils/Methods.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <zip.h>

#include <algorithm>
#include <exception>
#include <memory>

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

// Removes a working folder. A symbolic link in its place is removed as a link: the
// folder it points to is not ours. Qt's recursive removal itself never descends through
// links below the top.
void RemoveWorkFolder(const QString &path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QFile::remove(info.absoluteFilePath());
        return;
    }
    if (info.isDir())
        QDir(path).removeRecursively();
}

bool WriteWholeFile(const QString &path, const QByteArray &data, QString &errorMsg)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        errorMsg = f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        errorMsg = f.errorString();
        return false;
    }
    if (!f.flush()) {
        errorMsg = f.errorString();
        return false;
    }
    f.close();
    if (f.error() != QFileDevice::NoError) {
        errorMsg = f.errorString();
        return false;
    }
    return true;
}

bool ReadWholeFile(const QString &path, QByteArray &data, QString &errorMsg)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        errorMsg = f.errorString();
        return false;
    }
    data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        errorMsg = f.errorString();
        return false;
    }
    return true;
}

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

// The media choices and what they are made from. All keys are optional: files written
// before them read as the whole video with the default audio and no fields.
void MediaToJson(const TVideoInfo &v, QJsonObject &o)
{
    const QString range = TimeRange::Text(v.Media.Range);
    if (!range.isEmpty())
        o.insert(QLatin1StringView("Range"), range);
    if (!v.Media.AudioLanguage.isEmpty())
        o.insert(QLatin1StringView("AudioLanguage"), v.Media.AudioLanguage);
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

QJsonObject VideoToJson(const TVideoInfo &v)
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
    o.insert(QLatin1StringView("InterfaceFormats"), formats);
    o.insert(QLatin1StringView("SelectedFormatIndex"), v.SelectedFormatIndex);
    o.insert(QLatin1StringView("SelectedSubtitleIndex"), v.SelectedSubtitleIndex);
    o.insert(QLatin1StringView("Duration"), static_cast<qint64>(v.Duration));
    o.insert(QLatin1StringView("ImagePath"), v.ImagePath);
    o.insert(QLatin1StringView("Subtitles"), subtitles);
    MediaToJson(v, o);
    return o;
}

// Fills a video from its JSON object. Returns false with a reason when a list is missing
// or holds something other than objects; the video is then unusable.
bool VideoFromJson(const QJsonObject &o, TVideoInfo &v, QString &errorMsg)
{
    const QString prefix = QStringLiteral("Unable to parse video information: ");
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
    for (const QJsonValue &fv : formatsValue.toArray()) {
        if (!fv.isObject()) {
            errorMsg = prefix + QStringLiteral("an entry of \"InterfaceFormats\" is not an object");
            return false;
        }
        const QJsonObject fo = fv.toObject();
        const QJsonValue availableValue = fo.value(QLatin1StringView("Formats"));
        if (!availableValue.isArray()) {
            errorMsg = prefix + QStringLiteral("an interface format has no \"Formats\" list");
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
                errorMsg = prefix + QStringLiteral("an entry of \"Formats\" is not an object");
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
    v.Subtitles = subtitles;
    v.InterfaceFormats = formats;
    MediaFromJson(o, v);
    return true;
}

// ---- ZIP -----------------------------------------------------------------------------

QString ZipArchiveError(zip_t *za)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(za)));
}

QString ZipOpenError(int code)
{
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
}

// Packs the staged files (names relative to folder, "/" separated) into FilePath with
// Deflate. libzip writes a temporary file beside the target and renames it on close, so
// an existing file is replaced only by a complete archive.
bool PackFolder(const QString &folder, const QStringList &names, const QString &filePath, QString &errorMsg)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(filePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        errorMsg = QStringLiteral("Unable to create the file: ") + ZipOpenError(code);
        return false;
    }
    // libzip reads the buffers only when the archive is closed.
    std::vector<QByteArray> contents;
    contents.reserve(static_cast<size_t>(names.size()));
    for (const QString &name : names) {
        QByteArray data;
        if (!ReadWholeFile(folder + u'/' + name, data, errorMsg)) {
            zip_discard(za);
            return false;
        }
        contents.push_back(data);
        const QByteArray &kept = contents.back();
        zip_source_t *src = zip_source_buffer(za, kept.constData(), static_cast<zip_uint64_t>(kept.size()), 0);
        if (!src) {
            errorMsg = ZipArchiveError(za);
            zip_discard(za);
            return false;
        }
        const zip_int64_t idx = zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            errorMsg = ZipArchiveError(za);
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0) != 0) {
            errorMsg = ZipArchiveError(za);
            zip_discard(za);
            return false;
        }
    }
    if (zip_close(za) != 0) {
        errorMsg = QStringLiteral("Unable to write the file: ") + ZipArchiveError(za);
        zip_discard(za);
        return false;
    }
    return true;
}

// The entries of an archive, read into memory: files by their cleaned path ("0/vi"),
// and every folder an entry names or lies in.
struct TArchiveFiles
{
    QHash<QString, QByteArray> Files;
    QSet<QString> Folders;
    // Entries that are there but could not be read (a CRC error), with the reason.
    QHash<QString, QString> Unreadable;
};

// Reads every file entry of the layout. Entries with unsafe names are refused and not
// kept; an entry that cannot be read is skipped. Both leave their reason in errorMsg and
// reading goes on, so the good folders can still be used. Returns false when the archive
// cannot be opened, and when an entry or the whole inflates past the read limits (out is
// then empty). Nothing is written to disk: a project of a thousand videos
// is three thousand small entries, and creating and deleting that many files cost
// seconds on a busy disk.
bool Extract(const QString &filePath, TArchiveFiles &out, QString &errorMsg)
{
    const TEximWorker::TReadLimits limits = gReadLimits;
    qint64 total = 0;
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(filePath).constData(), ZIP_RDONLY, &code);
    if (!za) {
        errorMsg = QStringLiteral("Unable to open the project file: ") + ZipOpenError(code);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            errorMsg = ZipArchiveError(za);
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
            out.Folders.insert(path.left(slash));
        if (isFolder) {
            out.Folders.insert(path);
            continue;
        }
        const qint64 limit = EntryLimit(path, limits);
        if (limit <= 0)
            continue;
        zip_file_t *zf = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        if (!zf) {
            errorMsg = QStringLiteral("Unable to extract ") + name + QStringLiteral(": ") + ZipArchiveError(za);
            out.Unreadable.insert(path, errorMsg);
            continue;
        }
        QByteArray data;
        // The size the archive claims only sizes the buffer; what counts is what inflates.
        if (st.valid & ZIP_STAT_SIZE)
            data.reserve(static_cast<qsizetype>(std::min<zip_uint64_t>(st.size, static_cast<zip_uint64_t>(limit))));
        char buf[65536];
        bool ok = true;
        bool tooLarge = false;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buf, sizeof buf);
            if (n < 0) {
                errorMsg = QStringLiteral("Unable to extract ") + name + QStringLiteral(": ")
                           + QString::fromUtf8(zip_error_strerror(zip_file_get_error(zf)));
                out.Unreadable.insert(path, errorMsg);
                ok = false;
                break;
            }
            if (n == 0)
                break;
            total += n;
            if (data.size() + n > limit) {
                errorMsg = QStringLiteral("Corrupted file. The entry \"%1\" is larger than %2.").arg(path, MegaBytes(limit));
                tooLarge = true;
                break;
            }
            if (total > limits.Total) {
                errorMsg = QStringLiteral("Corrupted file. Its contents are larger than %1.").arg(MegaBytes(limits.Total));
                tooLarge = true;
                break;
            }
            data.append(buf, static_cast<qsizetype>(n));
        }
        zip_fclose(zf);
        if (tooLarge) {
            // Nothing of a file like this is trusted.
            Log(errorMsg + QStringLiteral(" (") + filePath + QLatin1Char(')'), QStringLiteral("Error"));
            zip_close(za);
            out = TArchiveFiles();
            return false;
        }
        if (ok)
            out.Files.insert(path, data);
    }
    zip_close(za); // read-only: nothing is written
    return true;
}

// Why an entry a folder needs is not there: the reason it could not be read (a CRC
// error) when it is in the archive, Missing when it is not.
QString MissingEntry(const TArchiveFiles &x, const QString &path, const QString &missing)
{
    const auto it = x.Unreadable.constFind(path);
    return it == x.Unreadable.constEnd() ? missing : QStringLiteral("Corrupted file. ") + it.value();
}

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
    ErrorMsg.clear();
    bool ownsFolder = false;
    try {
        const QFileInfo folderInfo(TempFolder);
        if (folderInfo.isSymLink()) {
            // Never write through a link into a folder that is not ours.
            ErrorMsg = QStringLiteral("The work folder is a symbolic link: ") + TempFolder;
            return;
        }
        if (!QDir().mkpath(TempFolder)) {
            ErrorMsg = QStringLiteral("Unable to create folder ") + TempFolder;
            return;
        }
        ownsFolder = true;
        const QString root = QDir(TempFolder).absolutePath();

        QStringList names;
        bool ok = WriteWholeFile(root + u'/' + kVersionEntry, QByteArray::number(Version), ErrorMsg);
        names.append(kVersionEntry);

        for (qsizetype n = 0; ok && n < Datas.size(); ++n) {
            const TEximData &data = Datas.at(n);
            const QString folderName = QString::number(n);
            const QString folder = root + u'/' + folderName;
            if (!QDir().mkpath(folder)) {
                ErrorMsg = QStringLiteral("Unable to create folder ") + folder;
                ok = false;
                break;
            }
            ok = WriteWholeFile(folder + u'/' + kImageEntry, data.ImageData(), ErrorMsg);
            if (!ok)
                break;

            QByteArray templates;
            for (const TEncodingTemplate &t : data.Templates())
                templates += CompactLine(TemplateToJson(t));
            ok = WriteWholeFile(folder + u'/' + kTemplatesEntry, templates, ErrorMsg);
            if (!ok)
                break;

            const TVideoInfo empty;
            const TVideoInfo &video = data.VideoInfo() ? *data.VideoInfo() : empty;
            QJsonObject videoJson = VideoToJson(video);
            // The row's own state rides along in the video's document; older readers
            // ignore the keys, and files without them read as before.
            if (data.SelectedEncodingId)
                videoJson.insert(kSelectedEncodingIdKey, *data.SelectedEncodingId);
            if (data.Done)
                videoJson.insert(kDoneKey, true);
            ok = WriteWholeFile(folder + u'/' + kVideoEntry, CompactLine(videoJson), ErrorMsg);
            if (!ok)
                break;
            names << folderName + u'/' + kImageEntry << folderName + u'/' + kTemplatesEntry
                  << folderName + u'/' + kVideoEntry;
        }

        if (ok)
            PackFolder(root, names, FilePath, ErrorMsg);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TEximWorker.WriteToDisk"), e);
        ErrorMsg = QString::fromLocal8Bit(e.what());
    }
    // The staging folder is removed also after a failure: nothing would ever clean it up.
    if (ownsFolder)
        RemoveWorkFolder(TempFolder);
}

void TEximWorker::ReadFromFile(const QString &TempFolder, int Version, const QString &FilePath, TEximDataList &Datas,
                               QString &ErrorMsg)
{
    Q_UNUSED(TempFolder); // the archive is read in memory
    Q_UNUSED(Version);    // files up to CurrentVersion are read whatever the caller passes
    ErrorMsg.clear();

    try {
        do {
            TArchiveFiles x;
            if (!Extract(FilePath, x, ErrorMsg))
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

            const auto version = x.Files.constFind(kVersionEntry);
            if (version == x.Files.cend()) {
                ErrorMsg = QStringLiteral("Unable to detect file version.");
                break;
            }
            bool isNumber = false;
            const int fileVersion = DecodeTextWithBom(version.value()).trimmed().toInt(&isNumber, 10);
            if (!isNumber) {
                ErrorMsg = QStringLiteral("Unable to detect file version.");
                break;
            }
            if (fileVersion > TEximWorker::CurrentVersion) {
                ErrorMsg = QStringLiteral("Unsupported file version.");
                break;
            }

            bool endRead = false;
            for (const QString &folderName : folders) {
                const QString f = folderName + u'/';
                const auto image = x.Files.constFind(f + kImageEntry);
                if (image == x.Files.cend()) {
                    ErrorMsg = MissingEntry(x, f + kImageEntry, QStringLiteral("Corrupted file. No preview image."));
                    continue;
                }
                TEximData record;
                record.SetImageData(image.value());

                const auto templates = x.Files.constFind(f + kTemplatesEntry);
                if (templates == x.Files.cend()) {
                    ErrorMsg = MissingEntry(x, f + kTemplatesEntry, QStringLiteral("Corrupted file. No encoding params."));
                    continue;
                }
                const QStringList lines = SplitTextLines(DecodeTextWithBom(templates.value()));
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

                const auto videoEntry = x.Files.constFind(f + kVideoEntry);
                if (videoEntry == x.Files.cend()) {
                    ErrorMsg = MissingEntry(x, f + kVideoEntry, QStringLiteral("Corrupted file. No formats."));
                    continue;
                }
                QByteArray videoBytes = videoEntry.value();
                if (videoBytes.startsWith("\xEF\xBB\xBF"))
                    videoBytes.remove(0, 3);
                const QJsonDocument videoDoc = QJsonDocument::fromJson(videoBytes);
                if (!videoDoc.isObject()) {
                    ErrorMsg = QStringLiteral("Unable to parse video information");
                    continue;
                }
                if (!VideoFromJson(videoDoc.object(), *record.VideoInfo(), ErrorMsg))
                    continue;
                const QJsonValue encoding = videoDoc.object().value(kSelectedEncodingIdKey);
                if (encoding.isDouble())
                    record.SelectedEncodingId = encoding.toInt();
                record.Done = videoDoc.object().value(kDoneKey).toBool(false);
                Datas.append(record);
            }
        } while (false);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TEximWorker.ReadFromFile"), e);
        ErrorMsg = QString::fromLocal8Bit(e.what());
    }
}

QByteArray TEximWorker::VideoInfoJson(const TVideoInfo &Video)
{
    return QJsonDocument(VideoToJson(Video)).toJson(QJsonDocument::Compact);
}
