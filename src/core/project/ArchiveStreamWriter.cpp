/*
 * Streams a ZIP archive out from front to back: Open, then Add for each entry, then Commit once.
 * Add writes an entry's header and data and keeps a record, and Commit turns the records into the
 * directory and lets QSaveFile replace the target. FOffset counts the bytes that pass through
 * Write and supplies the offsets in the directory, so nothing may be written to FFile another way.
 */
#include "core/project/ArchiveStreamWriter.h"

#include <QDateTime>

#include <zlib.h>

namespace {

// In a 32-bit field this value refers to the ZIP64 data, so it can't stand for a real offset and
// the tests use >=.
constexpr quint32 kMax32 = 0xFFFFFFFFu;
constexpr quint16 kMax16 = 0xFFFFu;

void Put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// ZIP fields are little-endian whatever the machine: 0x04034b50 goes out as 50 4B 03 04.
void Put32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void Put64(QByteArray &out, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

TArchiveStreamWriter::TArchiveStreamWriter(const QString &filePath) : FFile(filePath)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // DOS format, in steps of two seconds: 13:45:30 gives 13 << 11 | 45 << 5 | 15 = 28079.
    FTime = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    FDate = quint16(((qMax(1980, d.year()) - 1980) << 9) | (d.month() << 5) | d.day());
}

bool TArchiveStreamWriter::Open(QString &errorMsg)
{
    if (!FFile.open(QIODevice::WriteOnly)) {
        errorMsg = QStringLiteral("Unable to create the file: ") + FFile.errorString();
        return false;
    }
    return true;
}

bool TArchiveStreamWriter::Write(const QByteArray &bytes, QString &errorMsg)
{
    if (FFile.write(bytes) != bytes.size()) {
        errorMsg = QStringLiteral("Unable to write the file: ") + FFile.errorString();
        // After this commit() fails too, so a caller that goes on after an error can't replace the
        // old file with a broken one.
        FFile.cancelWriting();
        return false;
    }
    FOffset += quint64(bytes.size());
    return true;
}

bool TArchiveStreamWriter::Add(const TArchiveEntry &entry, QString &errorMsg)
{
    TDirEntry dir;
    dir.Name = entry.Name.toUtf8();
    // Taken before the header is written, as the directory must point at the header.
    dir.Offset = FOffset;
    dir.CompressedSize = quint64(entry.Data.size());
    if (entry.Deflated) {
        dir.Method = 8;
        dir.Crc = entry.Crc;
        dir.Size = quint64(entry.Size);
    } else {
        // Kept as it is: the bytes themselves, with their checksum.
        dir.Method = 0;
        // entry.Crc can't be used: an entry made to be stored leaves it at 0.
        dir.Crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(entry.Data.constData()),
                                uInt(entry.Data.size())));
        dir.Size = dir.CompressedSize;
    }
    QByteArray head;
    head.reserve(30 + dir.Name.size());
    Put32(head, 0x04034b50);
    Put16(head, 20);
    Put16(head, 0x0800); // names in UTF-8
    Put16(head, dir.Method);
    Put16(head, FTime);
    Put16(head, FDate);
    Put32(head, dir.Crc);
    Put32(head, quint32(dir.CompressedSize));
    Put32(head, quint32(dir.Size));
    Put16(head, quint16(dir.Name.size()));
    Put16(head, 0);
    head.append(dir.Name);
    if (!Write(head, errorMsg) || !Write(entry.Data, errorMsg))
        return false;
    FEntries.push_back(std::move(dir));
    return true;
}

bool TArchiveStreamWriter::Commit(QString &errorMsg)
{
    const quint64 dirOffset = FOffset;
    QByteArray dir;
    for (const TDirEntry &e : FEntries) {
        // An entry at 5000000000 gets kMax32 in its offset field and the real offset in a 12-byte
        // extra field: 2 + 2 + 8.
        const bool far = e.Offset >= kMax32;
        Put32(dir, 0x02014b50);
        Put16(dir, quint16((3 << 8) | 45)); // made on Unix, ZIP64-aware
        Put16(dir, far ? 45 : 20);
        Put16(dir, 0x0800);
        Put16(dir, e.Method);
        Put16(dir, FTime);
        Put16(dir, FDate);
        Put32(dir, e.Crc);
        Put32(dir, quint32(e.CompressedSize));
        Put32(dir, quint32(e.Size));
        Put16(dir, quint16(e.Name.size()));
        Put16(dir, far ? 12 : 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        // The upper half carries the Unix mode: a regular file, rw-r--r--.
        Put32(dir, quint32(0100644) << 16);
        Put32(dir, far ? kMax32 : quint32(e.Offset));
        dir.append(e.Name);
        if (far) {
            Put16(dir, 0x0001);
            Put16(dir, 8);
            Put64(dir, e.Offset);
        }
        // Written in pieces: the directory of a long list is large too.
        if (dir.size() > 1024 * 1024) {
            if (!Write(dir, errorMsg))
                return false;
            dir.clear();
        }
    }
    if (!Write(dir, errorMsg))
        return false;
    // Taken from the offsets, because dir is emptied after each piece.
    const quint64 dirSize = FOffset - dirOffset;
    const quint64 count = FEntries.size();
    QByteArray end;
    if (count >= kMax16 || dirOffset >= kMax32 || dirSize >= kMax32) {
        const quint64 zip64At = FOffset;
        Put32(end, 0x06064b50);
        // Bytes of the record that follow this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        Put64(end, 44);
        Put16(end, quint16((3 << 8) | 45));
        Put16(end, 45);
        Put32(end, 0);
        Put32(end, 0);
        Put64(end, count);
        Put64(end, count);
        Put64(end, dirSize);
        Put64(end, dirOffset);
        Put32(end, 0x07064b50);
        Put32(end, 0);
        Put64(end, zip64At);
        Put32(end, 1);
    }
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    // With 70000 entries this field says 65535 and the ZIP64 record holds the real count.
    Put16(end, quint16(qMin<quint64>(count, kMax16)));
    Put16(end, quint16(qMin<quint64>(count, kMax16)));
    Put32(end, quint32(qMin<quint64>(dirSize, kMax32)));
    Put32(end, quint32(qMin<quint64>(dirOffset, kMax32)));
    Put16(end, 0);
    if (!Write(end, errorMsg))
        return false;
    if (!FFile.commit()) {
        errorMsg = QStringLiteral("Unable to write the file: ") + FFile.errorString();
        return false;
    }
    return true;
}
