#pragma once
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// One archive entry as it goes into the file: its name and its bytes, deflated already
// (Size and Crc then describe the inflated bytes), to be stored as they are, or as they are for
// libzip to deflate. The bytes stay alive until the archive is closed.
struct TArchiveEntry
{
    QString Name;
    QByteArray Data;
    bool Deflated = false;
    qint64 Size = 0;
    quint32 Crc = 0;
    bool Stored = false;
};

// Writes a ZIP archive from memory: entries are made (deflated here, with one zlib state
// for all of them, or stored) and added in order, and Write puts the whole archive in
// place. An existing file is replaced only by a complete archive.
class TArchiveWriter
{
public:
    TArchiveWriter();
    ~TArchiveWriter();
    TArchiveWriter(const TArchiveWriter &) = delete;
    TArchiveWriter &operator=(const TArchiveWriter &) = delete;

    // The entry deflated at the default level.
    TArchiveEntry Deflated(const QString &name, const QByteArray &data);
    // A picture: stored when its format compresses already (JPEG, PNG, GIF, WebP), else
    // deflated at the fastest level, which gains as much as any on picture data.
    TArchiveEntry Picture(const QString &name, const QByteArray &data);
    void Add(TArchiveEntry entry) { FEntries.push_back(std::move(entry)); }
    void Reserve(size_t count) { FEntries.reserve(count); }

    // Writes the entries into filePath; false with the reason when it cannot.
    bool Write(const QString &filePath, QString &errorMsg);

private:
    class TDeflater;
    std::unique_ptr<TDeflater> FDeflater;
    std::unique_ptr<TDeflater> FPictureDeflater;
    std::vector<TArchiveEntry> FEntries;
};
