#pragma once
#include "core/project/ArchiveWriter.h"

#include <QSaveFile>
#include <QString>

#include <vector>

// Writes a ZIP archive entry by entry as the entries are made, so that a list of any size
// is written holding one entry in memory: each entry goes to the file at once and only its
// directory record is kept. Many entries or a file past 4 GB get the ZIP64 records. The
// archive is written under a temporary name and takes the file's place only when complete.
class TArchiveStreamWriter
{
public:
    explicit TArchiveStreamWriter(const QString &filePath);

    bool Open(QString &errorMsg);
    // Makes entries as TArchiveWriter does (deflated, or stored when compressed already).
    TArchiveEntry Deflated(const QString &name, const QByteArray &data) { return FMaker.Deflated(name, data); }
    TArchiveEntry Picture(const QString &name, const QByteArray &data) { return FMaker.Picture(name, data); }
    // Writes the entry; false with the reason when the file cannot take it.
    bool Add(const TArchiveEntry &entry, QString &errorMsg);
    // Writes the directory and puts the archive in place; false with the reason.
    bool Commit(QString &errorMsg);

private:
    struct TDirEntry
    {
        QByteArray Name;
        quint32 Crc = 0;
        quint64 CompressedSize = 0;
        quint64 Size = 0;
        quint64 Offset = 0;
        quint16 Method = 0;
    };
    bool Write(const QByteArray &bytes, QString &errorMsg);

    TArchiveWriter FMaker;
    QSaveFile FFile;
    std::vector<TDirEntry> FEntries;
    quint64 FOffset = 0;
    quint16 FTime = 0;
    quint16 FDate = 0;
};
