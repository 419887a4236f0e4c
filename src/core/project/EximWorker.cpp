/*
 * Turns a list of videos into a project archive and back, streaming one record at a time. Writing
 * pulls records from a source callback, gives each a numbered folder with its picture, templates
 * and video, and commits the archive at the end. Reading opens the archive under size limits,
 * checks the version, then walks the folders and pushes good records to a sink callback. The
 * whole-list calls are thin adapters over the streamed ones. Damage in one folder mostly costs
 * that folder, while a file over the limits fails as a whole. Repeated templates and formats are
 * converted once and reused.
 */
#include "core/project/EximWorker.h"

#include "core/log/FileLogger.h"
#include "core/project/ArchiveReader.h"
#include "core/project/ArchiveStreamWriter.h"
#include "core/project/ArchiveWriter.h"
#include "core/project/FormatsCache.h"
#include "core/project/FormatsWriter.h"
#include "core/project/ProjectSchema.h"
#include "core/util/TextLines.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

namespace {

// Shared by every read in the process and not locked, so it is to be set before reads start.
// ReadRecords works on its own copy, so one read keeps to one set of limits.
TEximWorker::TReadLimits gReadLimits;

// How many bytes an entry of the layout may inflate to; 0 for an entry the layout does
// not name, which is not read at all.
qint64 EntryLimit(const QString &path, const TEximWorker::TReadLimits &limits)
{
    if (path == ProjectSchema::VersionEntry)
        return limits.Version;
    // Just one folder level passes. For "3/vi" the slash is at 1 and no other follows, so the file
    // part is "vi"; "/vi" (slash at 0) and "a/b/vi" (a second slash) both give 0.
    const qsizetype slash = path.indexOf(u'/');
    if (slash <= 0 || path.indexOf(u'/', slash + 1) >= 0)
        return 0;
    const QStringView file = QStringView(path).mid(slash + 1);
    if (file == ProjectSchema::ImageEntry)
        return limits.Preview;
    if (file == ProjectSchema::TemplatesEntry || file == ProjectSchema::VideoEntry)
        return limits.Document;
    return 0;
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
    return TArchiveReader::IsSafeEntryName(name);
}

void TEximWorker::WriteToDisk(int Version, const TEximDataList &Datas, const QString &FilePath,
                              const QString &TempFolder, QString &ErrorMsg)
{
    Q_UNUSED(TempFolder); // the archive is written from memory
    qsizetype next = 0;
    WriteRecords(
        Version,
        [&Datas, &next](TEximData &record) {
            if (next >= Datas.size())
                return false;
            record = Datas.at(next++);
            return true;
        },
        FilePath, ErrorMsg);
}

// Every early return leaves before Commit, the last step, which is what lets a finished archive
// take the place of an existing file. Standard exceptions are logged and turned into ErrorMsg, so
// a caller has that one text to check.
void TEximWorker::WriteRecords(int Version, const TRecordSource &Next, const QString &FilePath, QString &ErrorMsg,
                               const std::atomic<bool> *Abort)
{
    ErrorMsg.clear();
    try {
        TArchiveStreamWriter archive(FilePath);
        if (!archive.Open(ErrorMsg))
            return;
        if (!archive.Add(archive.Deflated(ProjectSchema::VersionEntry, QByteArray::number(Version)), ErrorMsg))
            return;
        // Rows of one list mostly share one template list: it is written and deflated once.
        TEncodingTemplateList lastTemplates;
        TArchiveEntry lastTemplatesEntry;
        // An empty template list equals the still empty lastTemplates, so without this flag a
        // first row that has no templates would get an entry that was never deflated.
        bool haveTemplates = false;
        TFormatsWriter formatsWriter;
        TEximData data;
        for (qsizetype n = 0; Next(data); ++n) {
            if (Abort && *Abort) {
                ErrorMsg = QCoreApplication::translate("TEximWorker", "Stopped");
                return;
            }
            const QString folderName = QString::number(n) + u'/';
            if (!archive.Add(archive.Picture(folderName + ProjectSchema::ImageEntry, data.ImageData()), ErrorMsg))
                return;

            if (!haveTemplates || !(data.Templates() == lastTemplates)) {
                QByteArray templates;
                for (const TEncodingTemplate &t : data.Templates())
                    templates += ProjectSchema::CompactLine(ProjectSchema::TemplateToJson(t));
                lastTemplates = data.Templates();
                // Deflated without a name, since the same bytes go under a different folder for
                // each row; the copy below gets the name. Rows with templates A, A, B, A are
                // deflated three times, as just the last list is remembered.
                lastTemplatesEntry = archive.Deflated(QString(), templates);
                haveTemplates = true;
            }
            TArchiveEntry templatesEntry = lastTemplatesEntry;
            templatesEntry.Name = folderName + ProjectSchema::TemplatesEntry;
            if (!archive.Add(templatesEntry, ErrorMsg))
                return;

            // A record with no video still gets its entry, written from a default video, because
            // the reader skips a folder that lacks one.
            const TVideoInfo empty;
            const TVideoInfo &video = data.VideoInfo() ? *data.VideoInfo() : empty;
            if (!archive.Add(archive.Deflated(folderName + ProjectSchema::VideoEntry,
                                              formatsWriter.VideoLine(video, data.SelectedEncodingId, data.Done)),
                             ErrorMsg))
                return;
            // The record is reused for the next call, so it is reset: values Next does not set
            // would otherwise carry over from the previous row.
            data = TEximData();
        }
        archive.Commit(ErrorMsg);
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
    // Records already in the list are the caller's and are kept. With 5 of them and a file of 100
    // folders the list is reserved for 105; if the limits are passed after 40 good rows, it is cut
    // back to 5.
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

// The result tells one thing: whether the limits held. A file that cannot be opened, has a wrong
// version or throws midway also gives true, with the reason in ErrorMsg. The do-while(false) gives
// all checks one way out, by break, to that return.
bool TEximWorker::ReadRecords(const QString &FilePath, const TRecordSink &Sink, QString &ErrorMsg, bool ReadPictures)
{
    ErrorMsg.clear();
    bool tooLarge = false;
    try {
        do {
            const TReadLimits limits = gReadLimits;
            TArchiveReader x([limits](const QString &path) { return EntryLimit(path, limits); }, limits.Total, limits.TotalRatio);
            if (!x.Open(FilePath, ErrorMsg))
                break;

            QStringList folders;
            for (const QString &folder : std::as_const(x.Folders))
                if (!folder.contains(u'/'))
                    folders.append(folder);
            if (folders.isEmpty()) {
                ErrorMsg = QCoreApplication::translate("TEximWorker", "File does not contain video data");
                break;
            }
            ProjectSchema::SortFolderNames(folders);

            QByteArray version;
            const TArchiveReader::TResult versionRead = x.Read(ProjectSchema::VersionEntry, version, ErrorMsg);
            if (versionRead == TArchiveReader::rTooLarge) {
                tooLarge = true;
                break;
            }
            if (versionRead != TArchiveReader::rRead) {
                ErrorMsg = QCoreApplication::translate("TEximWorker", "Unable to detect file version.");
                break;
            }
            bool isNumber = false;
            const int fileVersion = DecodeTextWithBom(version).trimmed().toInt(&isNumber, 10);
            if (!isNumber) {
                ErrorMsg = QCoreApplication::translate("TEximWorker", "Unable to detect file version.");
                break;
            }
            if (fileVersion > TEximWorker::CurrentVersion) {
                ErrorMsg = QCoreApplication::translate("TEximWorker", "Unsupported file version.");
                break;
            }

            // Reads one entry of a folder; a missing or damaged one is reported with the
            // folder's own message, a damaged one with its reason.
            const auto readEntry = [&](const QString &path, QByteArray &data, const QString &missing) {
                // tooLarge is set beside the false result, so callers can tell a folder to skip
                // (continue) from a file to give up (break).
                QString reason;
                switch (x.Read(path, data, reason)) {
                case TArchiveReader::rRead:
                    return true;
                case TArchiveReader::rMissing:
                    ErrorMsg = missing;
                    return false;
                case TArchiveReader::rUnreadable:
                    ErrorMsg = QCoreApplication::translate("TEximWorker", "Corrupted file. ") + reason;
                    return false;
                case TArchiveReader::rTooLarge:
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
                if (!ReadPictures && !x.Has(f + ProjectSchema::ImageEntry)) {
                    ErrorMsg = QCoreApplication::translate("TEximWorker", "Corrupted file. No preview image.");
                    continue;
                }
                if (ReadPictures
                    && !readEntry(f + ProjectSchema::ImageEntry, image, QCoreApplication::translate("TEximWorker", "Corrupted file. No preview image."))) {
                    if (tooLarge)
                        break;
                    continue;
                }
                TEximData record;
                record.SetImageData(image);

                QByteArray templatesBytes;
                if (!readEntry(f + ProjectSchema::TemplatesEntry, templatesBytes, QCoreApplication::translate("TEximWorker", "Corrupted file. No encoding params."))) {
                    if (tooLarge)
                        break;
                    continue;
                }
                // Raw bytes are compared, before any decoding. The last bytes are set after a full
                // parse, so a match means lastTemplates is complete; an empty entry is simply
                // parsed again.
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
                            ErrorMsg = QCoreApplication::translate("TEximWorker", "Unable to parse encoding params in folder %1, line %2").arg(folderName).arg(i + 1);
                            endRead = true;
                            break;
                        }
                        record.Templates().append(ProjectSchema::TemplateFromJson(doc.object()));
                    }
                    if (endRead)
                        break;
                    lastTemplatesBytes = templatesBytes;
                    lastTemplates = record.Templates();
                }

                QByteArray videoBytes;
                if (!readEntry(f + ProjectSchema::VideoEntry, videoBytes, QCoreApplication::translate("TEximWorker", "Corrupted file. No formats."))) {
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
                // cut holds when the formats were both found and parsed; otherwise the document is
                // parsed whole, formats included, without the cache.
                const bool cut = ProjectSchema::CutInterfaceFormats(videoBytes, formatsText, rest) && formatsCache.Get(formatsText, formats);
                const QJsonDocument videoDoc = QJsonDocument::fromJson(cut ? rest : videoBytes);
                if (!videoDoc.isObject()) {
                    ErrorMsg = QCoreApplication::translate("TEximWorker", "Unable to parse video information");
                    continue;
                }
                if (!ProjectSchema::VideoFromJson(videoDoc.object(), *record.VideoInfo(), ErrorMsg, cut ? &formats : nullptr))
                    continue;
                const QJsonValue encoding = videoDoc.object().value(ProjectSchema::SelectedEncodingIdKey);
                // Left unset when the key is absent or not a number, which differs from -1, a
                // choice not to convert.
                if (encoding.isDouble())
                    record.SelectedEncodingId = encoding.toInt();
                record.Done = videoDoc.object().value(ProjectSchema::DoneKey).toBool(false);
                // The count covers damaged folders too, so it is an upper bound for the rows Sink
                // will get.
                Sink(record, folders.size());
            }
        } while (false);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TEximWorker.ReadFromFile"), e);
        ErrorMsg = QString::fromLocal8Bit(e.what());
    }
    return !tooLarge;
}

// Holds the video alone: the selected conversion and the done mark are added when a record is
// written to an archive.
QByteArray TEximWorker::VideoInfoJson(const TVideoInfo &Video)
{
    return QJsonDocument(ProjectSchema::VideoToJson(Video)).toJson(QJsonDocument::Compact);
}
