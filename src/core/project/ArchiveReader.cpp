/*
 * Indexes the entries of a ZIP archive when it is opened and unpacks them one by one on request,
 * measuring the bytes that really come out rather than the sizes claimed. Open has to succeed
 * first, since Read works on the handle and index it leaves behind. Read sends plain stored or
 * deflated entries to ReadRaw and leaves the rest to the library's own decoding. FTotal runs on
 * over the life of the reader, so a deflated entry read twice counts twice. FRaw and FInflater are
 * reused between calls, so two threads must not share a reader.
 */
#include "core/project/ArchiveReader.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/log/FileLogger.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// Gives a limit exactly, never rounded: 2097152 becomes "2 MB", while 1572864 is no whole number
// of megabytes and stays in bytes.
QString MegaBytes(qint64 bytes)
{
    return bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0 ? QString::number(bytes / (1024 * 1024)) + QCoreApplication::translate("TArchiveReader", " MB")
                                                               : QString::number(bytes) + QCoreApplication::translate("TArchiveReader", " bytes");
}

} // namespace

TArchiveReader::TArchiveReader(std::function<qint64(const QString &)> entryLimit, qint64 totalLimit, qint64 totalRatio)
    : FEntryLimit(std::move(entryLimit)), FTotalLimit(totalLimit), FTotalRatio(totalRatio)
{
}

bool TArchiveReader::IsSafeEntryName(const QString &name)
{
    // Two dots are refused anywhere in the name, so "a..b" is turned down as well.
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

TArchiveReader::~TArchiveReader()
{
    if (FInflaterReady)
        inflateEnd(&FInflater);
    if (FZip)
        Zip().close(FZip); // read-only: nothing is written
}

bool TArchiveReader::Open(const QString &filePath, QString &errorMsg)
{
    FFilePath = filePath;
    // Feeds TotalLimit: with a ratio of 32, a 10 MB file may inflate to 320 MB if FTotalLimit is
    // lower.
    FFileSize = QFileInfo(filePath).size();
    int code = 0;
    FZip = OpenBuffered(filePath, code);
    if (!FZip) {
        errorMsg = QCoreApplication::translate("TArchiveReader", "Unable to open the project file: ") + ZipOpenError(code);
        return false;
    }
    const zip_int64_t count = Zip().get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        Zip().stat_init(&st);
        // A bad entry is skipped: Open still returns true and errorMsg keeps the last reason, so
        // only the return value tells whether the archive opened.
        if (Zip().stat_index(FZip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            errorMsg = ZipArchiveError(FZip);
            continue;
        }
        QString name = QString::fromUtf8(st.name);
        if (!IsSafeEntryName(name)) {
            errorMsg = QCoreApplication::translate("TArchiveReader", "Refused an unsafe entry of the file: ") + name;
            Log(errorMsg, QStringLiteral("Warning"));
            continue;
        }
        name.replace(u'\\', u'/');
        // Has to be taken before cleanPath, which drops the trailing slash.
        const bool isFolder = name.endsWith(u'/');
        // Belt and braces: whatever the name, the result must stay inside the archive's root.
        const QString path = QDir::cleanPath(name);
        // A name such as "./" cleans to "." and stops here. Of two entries that clean to the same
        // path, the later replaces the earlier in FEntries.
        if (path.isEmpty() || path == u'.' || path.startsWith(u'/') || path.startsWith(QLatin1StringView("../"))
            || path == QLatin1StringView("..")) {
            errorMsg = QCoreApplication::translate("TArchiveReader", "Refused an unsafe entry of the file: ") + name;
            Log(errorMsg, QStringLiteral("Warning"));
            continue;
        }
        // An archive need not list its folders, so the parents are derived from the path:
        // "a/b/c.txt" adds "a" and "a/b", even when the entry itself is not kept.
        for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1))
            Folders.insert(path.left(slash));
        if (isFolder) {
            Folders.insert(path);
            continue;
        }
        // An entry the layout does not name is never read.
        if (FEntryLimit(path) > 0)
            FEntries.insert(path, TEntry{static_cast<zip_uint64_t>(i), name, st.valid & ZIP_STAT_SIZE ? st.size : 0});
    }
    return true;
}

// On any result but rRead data comes back empty; rMissing leaves errorMsg untouched.
TArchiveReader::TResult TArchiveReader::Read(const QString &path, QByteArray &data, QString &errorMsg)
{
    data.clear();
    const auto it = FEntries.constFind(path);
    if (it == FEntries.cend())
        return rMissing;
    const TEntry &entry = it.value();
    const qint64 limit = FEntryLimit(path);
    zip_stat_t st;
    Zip().stat_init(&st);
    // ReadRaw picks the decoder and checks the CRC itself, so it needs all three fields. The raw
    // bytes of an encrypted entry would mean nothing to it.
    const zip_uint64_t needed = ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    if (Zip().stat_index(FZip, entry.Index, 0, &st) == 0 && (st.valid & needed) == needed
        && st.encryption_method == ZIP_EM_NONE && (st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE))
        return ReadRaw(entry, path, limit, st, data, errorMsg);
    zip_file_t *zf = Zip().fopen_index(FZip, entry.Index, 0);
    if (!zf) {
        errorMsg = QCoreApplication::translate("TArchiveReader", "Unable to extract ") + entry.Name + QStringLiteral(": ") + ZipArchiveError(FZip);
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
            errorMsg = QCoreApplication::translate("TArchiveReader", "Unable to extract ") + entry.Name + QStringLiteral(": ")
                       + QString::fromUtf8(Zip().error_strerror(Zip().file_get_error(zf)));
            result = rUnreadable;
            break;
        }
        if (n == 0)
            break;
        FTotal += n;
        if (data.size() + n > limit) {
            errorMsg = QCoreApplication::translate("TArchiveReader", "Corrupted file. The entry \"%1\" is larger than %2.").arg(path, MegaBytes(limit));
            result = rTooLarge;
            break;
        }
        if (FTotal > TotalLimit()) {
            errorMsg = QCoreApplication::translate("TArchiveReader", "Corrupted file. Its contents are larger than %1.").arg(MegaBytes(TotalLimit()));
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

zip_t *TArchiveReader::OpenBuffered(const QString &filePath, int &code)
{
    if (!Zip().Loaded)
        return Zip().open(QFile::encodeName(filePath).constData(), ZIP_RDONLY, &code);
    FILE *file = std::fopen(QFile::encodeName(filePath).constData(), "rbe");
    if (!file) {
        code = errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN;
        return nullptr;
    }
    // setvbuf has to come before the first read of the stream; 1 << 20 is 1 MiB.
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
        // Freeing the source also closes the stream, so there is no fclose here, unlike above
        // where no source was made.
        Zip().source_free(source);
        code = Zip().error_code_zip(&error);
    }
    Zip().error_fini(&error);
    return za;
}

// Adds to FTotal before testing, so refused bytes count too. With a limit of 100 and had at 60,
// more may be 40 but not 41. When both limits are passed, the entry's message wins.
bool TArchiveReader::Count(const QString &path, qint64 had, qint64 more, qint64 limit, QString &errorMsg, bool stored)
{
    if (!stored)
        FTotal += more;
    if (had + more > limit) {
        errorMsg = QCoreApplication::translate("TArchiveReader", "Corrupted file. The entry \"%1\" is larger than %2.").arg(path, MegaBytes(limit));
        return false;
    }
    if (FTotal > TotalLimit()) {
        errorMsg = QCoreApplication::translate("TArchiveReader", "Corrupted file. Its contents are larger than %1.").arg(MegaBytes(TotalLimit()));
        return false;
    }
    return true;
}

// Loads the entry's raw bytes into FRaw, copies or inflates them into data, then compares the CRC.
// Both lambdas empty data, so no partial contents reach the caller.
TArchiveReader::TResult TArchiveReader::ReadRaw(const TEntry &entry, const QString &path, qint64 limit, const zip_stat_t &st, QByteArray &data,
                QString &errorMsg)
{
    const auto unreadable = [&](const QString &reason) {
        errorMsg = QCoreApplication::translate("TArchiveReader", "Unable to extract ") + entry.Name + QStringLiteral(": ") + reason;
        data.clear();
        return rUnreadable;
    };
    const auto tooLarge = [&] {
        Log(errorMsg + QStringLiteral(" (") + FFilePath + QLatin1Char(')'), QStringLiteral("Error"));
        data.clear();
        return rTooLarge;
    };
    // The flag gives the bytes undecoded, so the library does not check the CRC and the test at
    // the end has to.
    zip_file_t *zf = Zip().fopen_index(FZip, entry.Index, ZIP_FL_COMPRESSED);
    if (!zf)
        return unreadable(ZipArchiveError(FZip));
    // What the file holds for the entry. A deflate stream of an entry within its limit
    // is hardly larger than the limit; a stored entry is the entry.
    const qint64 rawLimit = limit + limit / 64 + 1024;
    // Unlike clear(), resize(0) keeps the allocated room.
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
        // Called for its message: limit + 1 is past the limit, so it returns false.
        Count(path, limit, 1, limit, errorMsg);
        return tooLarge();
    }

    if (st.comp_method == ZIP_CM_STORE) {
        // Needed even after the raw test: with a limit of 1000 rawLimit is 2039, so a stored entry
        // of 1500 bytes gets this far.
        if (!Count(path, 0, FRaw.size(), limit, errorMsg, true))
            return tooLarge();
        // A copy of its own size: the read buffer keeps its room for the next entry,
        // and a long list keeps thousands of these.
        data = QByteArray(FRaw.constData(), FRaw.size());
    } else {
        if (!FInflaterReady) {
            // Negative window bits mean a raw deflate stream, without the zlib header and trailer
            // that ZIP entries lack.
            if (inflateInit2(&FInflater, -MAX_WBITS) != Z_OK)
                return unreadable(QCoreApplication::translate("TArchiveReader", "Zlib error"));
            FInflaterReady = true;
        } else {
            // Drops whatever the last entry left, even one broken off midway, and keeps the
            // allocated memory.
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
            // Output goes through buf so that Count can refuse it before data grows. When the
            // input runs out early, a later call makes no progress and returns something other
            // than Z_OK, which ends the loop.
            const int z = inflate(&FInflater, Z_NO_FLUSH);
            const qint64 produced = qint64(sizeof buf) - FInflater.avail_out;
            if (produced > 0) {
                if (!Count(path, data.size(), produced, limit, errorMsg))
                    return tooLarge();
                data.append(buf, static_cast<qsizetype>(produced));
            }
            // Tested after the append, because the call that ends the stream can also deliver the
            // last bytes.
            if (z == Z_STREAM_END)
                break;
            // Damaged data, or the stream ends before its end.
            if (z != Z_OK || (produced == 0 && FInflater.avail_in == 0))
                return unreadable(QCoreApplication::translate("TArchiveReader", "Zlib error: ")
                                  + QString::fromUtf8(FInflater.msg ? FInflater.msg : "unexpected end of data"));
        }
    }
    // The CRC covers the unpacked bytes, so one check serves both stored and deflated entries.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()),
                            static_cast<uInt>(data.size()));
    if (crc != st.crc)
        return unreadable(QCoreApplication::translate("TArchiveReader", "CRC error"));
    return rRead;
}
