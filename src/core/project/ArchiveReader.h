#pragma once
#include "core/util/ZipLibrary.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <functional>

// An open archive. Opening lists its entries (refusing unsafe names) and the
// folders they name or lie in; an entry is inflated only when it is asked for, so a long
// list is never held inflated all at once (a project of 10,000 videos is 80 MB of
// entries) and nothing is written to disk.
class TArchiveReader
{
public:
    // entryLimit: the most bytes an entry may inflate to by its path, 0 for an entry that
    // is never read; totalLimit: every deflated entry together, or TotalRatio times the
    // file's size when that is more (a list this program wrote inflates to a few times its
    // size, a bomb to hundreds). Stored entries count nothing: they are no larger in memory
    // than in the file.
    TArchiveReader(std::function<qint64(const QString &)> entryLimit, qint64 totalLimit, qint64 totalRatio = 32);
    // True when an entry name may be extracted below a folder: not absolute, no "..",
    // not empty. Backslashes count as separators.
    static bool IsSafeEntryName(const QString &name);

    enum TResult { rMissing, rRead, rUnreadable, rTooLarge };

    ~TArchiveReader();
    TArchiveReader(const TArchiveReader &) = delete;
    TArchiveReader &operator=(const TArchiveReader &) = delete;

    // Entries with unsafe names are refused and not kept; their reason goes to errorMsg
    // and reading goes on. False when the archive cannot be opened.
    bool Open(const QString &filePath, QString &errorMsg);

    // Inflates the entry at a cleaned path. A damaged entry gives its reason ("Unable to
    // extract ..."); an entry or the whole archive inflating past the read limits gives
    // rTooLarge, and then nothing of the file may be used.
    TResult Read(const QString &path, QByteArray &data, QString &errorMsg);
    // The archive holds an entry at the cleaned path (nothing is read).
    bool Has(const QString &path) const { return FEntries.contains(path); }

    QSet<QString> Folders;

private:
    // The archive read through a stream with a large buffer. The library seeks before each
    // read, and with the small default buffer every entry cost a seek and a read of the
    // file; entries are read in the order they lie in the file, so nearly all of them now
    // come out of the buffer.
    static zip_t *OpenBuffered(const QString &filePath, int &code);

    struct TEntry
    {
        zip_uint64_t Index = 0;
        QString Name;
        zip_uint64_t ClaimedSize = 0;
    };

    // Counts bytes that came out of an entry against the limits; false (with the reason)
    // when one is passed.
    bool Count(const QString &path, qint64 had, qint64 more, qint64 limit, QString &errorMsg, bool stored = false);

    // A stored or deflated entry: its bytes as they are in the file, inflated here by one
    // inflater kept for every entry. Opening each entry through the library set up and
    // dropped an inflater with its 32 KB window per entry, which cost more than the
    // inflating for a long list of small entries.
    TResult ReadRaw(const TEntry &entry, const QString &path, qint64 limit, const zip_stat_t &st, QByteArray &data,
                    QString &errorMsg);
    std::function<qint64(const QString &)> FEntryLimit;
    qint64 FTotalLimit = 0;
    qint64 FTotalRatio = 32;
    // The limit of the whole for this file.
    qint64 TotalLimit() const { return std::max(FTotalLimit, FTotalRatio * FFileSize); }
    qint64 FFileSize = 0;
    QString FFilePath;
    zip_t *FZip = nullptr;
    QHash<QString, TEntry> FEntries;
    qint64 FTotal = 0;
    z_stream FInflater{};
    bool FInflaterReady = false;
    QByteArray FRaw;
};
