#include "core/project/ArchiveWriter.h"

#include "core/util/ZipLibrary.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {


// Pictures in a format that compresses its data already (JPEG, PNG, GIF, WebP): deflating
// them again gains next to nothing on a site's thumbnails and was the writer's largest cost.
bool IsCompressedPicture(const QByteArray &data)
{
    return data.startsWith("\xFF\xD8\xFF") || data.startsWith("\x89PNG\r\n\x1A\n") || data.startsWith("GIF8")
           || (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP");
}

// An entry kept as it is ("stored") in the file.
TArchiveEntry StoredEntry(const QString &name, const QByteArray &data)
{
    TArchiveEntry entry{name, data, false, data.size(), 0, true};
    return entry;
}


// A libzip source of bytes that are deflated already: its stat says so, and libzip then
// copies them into the file as they are instead of compressing them again.
class TDeflatedSource
{
public:
    static zip_source_t *Make(zip_t *za, const TArchiveEntry &entry, time_t mtime)
    {
        auto *self = new TDeflatedSource(entry, mtime);
        zip_source_t *src = Zip().source_function(za, &TDeflatedSource::Callback, self);
        if (!src)
            delete self;
        return src;
    }

private:
    TDeflatedSource(const TArchiveEntry &entry, time_t mtime) : FEntry(entry), FMtime(mtime) { Zip().error_init(&FError); }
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

    const TArchiveEntry &FEntry;
    time_t FMtime;
    zip_uint64_t FOffset = 0;
    zip_error_t FError;
};

// Writes the entries, in order, into FilePath straight from memory. libzip writes a
// temporary file beside the target and renames it on close, so an existing file is
// replaced only by a complete archive.
bool PackEntries(const std::vector<TArchiveEntry> &entries, const QString &filePath, QString &errorMsg)
{
    int code = 0;
    zip_t *za = Zip().open(QFile::encodeName(filePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        errorMsg = QStringLiteral("Unable to create the file: ") + ZipOpenError(code);
        return false;
    }
    const time_t now = time(nullptr);
    // libzip reads the buffers only when the archive is closed; entries outlives that.
    for (const TArchiveEntry &entry : entries) {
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

} // namespace

// Deflates entries one after another with one zlib state: setting a state up costs far
// more than deflating a small entry, and libzip sets one up for every entry it compresses.
class TArchiveWriter::TDeflater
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
    TArchiveEntry Entry(const QString &name, const QByteArray &data)
    {
        TArchiveEntry entry{name, data, false, data.size(),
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

TArchiveWriter::TArchiveWriter()
    : FDeflater(std::make_unique<TDeflater>()), FPictureDeflater(std::make_unique<TDeflater>(Z_BEST_SPEED))
{
}

TArchiveWriter::~TArchiveWriter() = default;

TArchiveEntry TArchiveWriter::Deflated(const QString &name, const QByteArray &data)
{
    return FDeflater->Entry(name, data);
}

TArchiveEntry TArchiveWriter::Picture(const QString &name, const QByteArray &data)
{
    return IsCompressedPicture(data) ? StoredEntry(name, data) : FPictureDeflater->Entry(name, data);
}

bool TArchiveWriter::Write(const QString &filePath, QString &errorMsg)
{
    return PackEntries(FEntries, filePath, errorMsg);
}
