#include "TestEnv.h"
#include "core/project/EximWorker.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zip.h>
#include <zlib.h>

#include <map>

namespace {

using EntryMap = std::map<QString, QByteArray>;

// The list starts with the do-not-convert template, whose Id is -1, so negative ids are part of
// each export. The other two carry a check mark, double quotes and percent placeholders, which
// must come through the JSON lines unchanged. The Id and title of the second depend on i, so
// templates swapped between rows would show up.
TEncodingTemplateList SampleTemplates(int i)
{
    return {DoNotConvertTemplate(),
            TEncodingTemplate{7 + i, 0, QStringLiteral("MP3 \u2713 %1").arg(i), QStringLiteral("-i %INPUT% -q:a 0 %OUTPUT%"),
                              QStringLiteral("mp3")},
            TEncodingTemplate{40, 1, QStringLiteral("H.264 \"quoted\""), QStringLiteral("-c:v libx264 %OUTPUT%"),
                              QStringLiteral("mp4")}};
}

// Info, TypeStr and Format are derived from the id, so two formats mixed up on reading differ in
// several fields at once. AudioFormatCode is not set here; a caller that wants one sets it on the
// returned format.
TFormatPtr MakeFormat(int32_t id, const QString &code, TFormatFileType type, TTempOutputFormat temp, int32_t itf)
{
    auto f = std::make_shared<TFormat>();
    f->Id = id;
    f->FormatCode = code;
    f->FileType = type;
    f->Info = QStringLiteral("info %1").arg(id);
    f->TypeStr = QStringLiteral("type %1").arg(id);
    f->TempOutputFormat = temp;
    f->InterfaceFormatId = itf;
    f->Format = QStringLiteral("fmt \u00e9 %1").arg(id);
    return f;
}

// Builds a video whose values depend on i, so each row of a project can be told apart after
// reading. Its three format lists have different kinds and chosen entries, and the row number
// decides which list, subtitle and media choices are in use. Each call creates new objects, so a
// test may change one video without touching another.
TVideoInfoPtr SampleVideo(int i)
{
    auto v = std::make_shared<TVideoInfo>();
    v->Url = QStringLiteral("https://www.youtube.com/watch?v=vid%1&list=x").arg(i);
    // Mixes Cyrillic, Japanese, a character outside the 16-bit range, quotes and a backslash, so
    // both the UTF-8 encoding and the JSON escaping are put to work.
    v->Title = QStringLiteral("\u0412\u0438\u0434\u0435\u043e %1 \u2013 \u65e5\u672c\u8a9e \U0001F3AC \"q\" \\").arg(i);
    // Starts above the signed 32-bit range: row 0 gives 2147495993 and row 1 gives 3147496000.
    // From row 3 on, with 5147496014, the value no longer fits 32 unsigned bits either, so a
    // narrowing anywhere on the way changes it.
    v->Duration = (qint64(1) << 31) + 12345 + i * qint64(1000000007);
    // The path is written to the project but is expected to be empty after reading, as
    // CompareVideos checks.
    v->ImagePath = QStringLiteral("/home/someone/.cache/thumb%1.jpg").arg(i);

    auto a = std::make_shared<TInterfaceFormat>();
    a->SetIndex(3);
    a->SetText(QStringLiteral("Audio M4A"));
    a->InterfaceFormatType = 0;
    a->AvailableFormats()->append(MakeFormat(11, QStringLiteral("140"), ftAudio, tofM4a, 3));
    a->AvailableFormats()->append(MakeFormat(12, QStringLiteral("139"), ftAudio, tofM4a, 3));
    // Picks the second format, since a choice of 0 could not be told from a default value.
    a->SetSelectedFormatIndex(1);

    auto b = std::make_shared<TInterfaceFormat>();
    b->SetIndex(20 + i);
    b->SetText(QStringLiteral("1080p MP4"));
    b->InterfaceFormatType = 1;
    b->AvailableFormats()->append(MakeFormat(30, QStringLiteral("137"), ftVideoOnly, tofMp4, 20 + i));
    // A stream of another site keeps the audio stream it is joined with.
    b->AvailableFormats()->last()->AudioFormatCode = QStringLiteral("audio-en-%1").arg(i);
    b->AvailableFormats()->append(MakeFormat(31, QStringLiteral("248"), ftVideoWithAudio, tofWebm, 20 + i));
    // All bits set in the one-byte fields: written as -1, read back as 255.
    b->AvailableFormats()->append(MakeFormat(32, QStringLiteral("x"), ftUnknown, tofNone, 20 + i));
    // Index 2 is the format whose type and output fields have all bits set, the last of the three
    // in this list.
    b->SetSelectedFormatIndex(2);

    auto c = std::make_shared<TInterfaceFormat>();
    c->SetIndex(99);
    c->SetText(QStringLiteral("odd kind"));
    // A negative kind checks that the sign of this field survives, unlike the format fields above
    // that come back as 255.
    c->InterfaceFormatType = -1;
    c->AvailableFormats()->append(MakeFormat(50, QStringLiteral("18"), ftVideoWithAudio, tof3gp, 99));

    v->InterfaceFormats = {a, b, c};
    // Rows 0, 1 and 2 choose the first, second and third list, and row 3 starts over.
    v->SelectedFormatIndex = i % 3;
    v->Subtitles = {NoSubtitlesItem(), TSubtitleItem{QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("vtt")},
                    TSubtitleItem{QStringLiteral("zh-Hans"), QStringLiteral("\u4e2d\u6587"), QStringLiteral("vtt")}};
    // Rows 0 to 3 give -1, 0, 1 and 2, so no choice and each of the three subtitle items occur,
    // and the index stays inside the list.
    v->SelectedSubtitleIndex = (i % 4) - 1; // includes -1 (none)
    // Every third row has media choices; the others are written as rows were before them.
    if (i % 3 == 1) {
        v->Media.Range = TTimeRange{i, i + 90};
        v->Media.AudioLanguage = QStringLiteral("de");
        v->Media.MoreSubtitles = {QStringLiteral("zh-Hans")};
        // The two tracks differ in each field, including the flag at the end, so a reader that
        // swaps them or drops a field fails the comparison.
        v->AudioTracks = {TAudioTrack{QStringLiteral("audio-de"), QStringLiteral("de"), QStringLiteral("German dubbed"),
                                      QStringLiteral("m4a"), 128, false},
                          TAudioTrack{QStringLiteral("audio-en"), QStringLiteral("en"), QStringLiteral("original"),
                                      QStringLiteral("m4a"), 96, true}};
        v->Fields = {{QStringLiteral("uploader"), QStringLiteral("Coast \u00e9 Films")},
                     {QStringLiteral("thumbnail"), QStringLiteral("https://img.example/%1.jpg").arg(i)}};
    }
    return v;
}

// Makes rows that differ in what they contain, not just in their numbers. With 12 rows, 1, 4, 7
// and 10 have media choices, and 4 and 9 have no picture. The tests of three videos rely on rows 0
// and 1 having JPEG bytes and row 2 having other bytes.
TEximDataList SampleRecords(int count)
{
    TEximDataList list;
    for (int i = 0; i < count; ++i) {
        TEximData d;
        d.SetVideoInfo(SampleVideo(i));
        d.SetTemplates(SampleTemplates(i));
        // Every fifth row has no picture (an empty entry), and row 2's picture is in no format
        // the writer knows.
        if (i == 2)
            d.SetImageData(QByteArray("BM bitmap bytes ") + QByteArray::number(i) + QByteArray(1, '\0'));
        else if (i % 5 != 4)
            d.SetImageData(QByteArray("\xFF\xD8\xFF\xE0 jpeg bytes ", 15) + QByteArray::number(i) + QByteArray(1, '\0'));
        // Both kinds of picture end in a zero byte, so picture data handled as a zero-terminated
        // string would come back one byte short.
        list.append(d);
    }
    return list;
}

// Checks a video after reading against the one that was written. A failing QCOMPARE returns from
// this helper only, not from the test that called it, so callers ask QTest::currentTestFailed()
// afterwards. Fields are compared one by one: a field added to the video type is not checked until
// it gets a line here.
void CompareVideos(const TVideoInfo &got, const TVideoInfo &want)
{
    QCOMPARE(got.Url, want.Url);
    QCOMPARE(got.Title, want.Title);
    QCOMPARE(got.Duration, want.Duration);
    QCOMPARE(got.SelectedFormatIndex, want.SelectedFormatIndex);
    QCOMPARE(got.SelectedSubtitleIndex, want.SelectedSubtitleIndex);
    // The expected value is empty rather than want.ImagePath, because the exporter's local path
    // must not be taken over by the importer.
    QCOMPARE(got.ImagePath, QString());
    QCOMPARE(got.Subtitles, want.Subtitles);
    QCOMPARE(got.Media, want.Media);
    QCOMPARE(got.AudioTracks, want.AudioTracks);
    QCOMPARE(got.Fields, want.Fields);
    QCOMPARE(got.PlaylistTitle, want.PlaylistTitle);
    QCOMPARE(got.PlaylistIndex, want.PlaylistIndex);
    QCOMPARE(got.PlaylistCount, want.PlaylistCount);
    QCOMPARE(got.Listing.Index, want.Listing.Index);
    QCOMPARE(got.Listing.Title, want.Listing.Title);
    QCOMPARE(got.Listing.Duration, want.Listing.Duration);
    QCOMPARE(got.Listing.Thumbnail, want.Listing.Thumbnail);
    QCOMPARE(got.Listing.Uploader, want.Listing.Uploader);
    QCOMPARE(got.Listing.Episode, want.Listing.Episode);
    QCOMPARE(got.DetailsPending, want.DetailsPending);
    QCOMPARE(got.ExtractorKey, want.ExtractorKey);
    QCOMPARE(got.VideoId, want.VideoId);
    // The sizes are compared before the loop, so that at(k) is within range for both lists; the
    // inner loop over formats relies on the same order.
    QCOMPARE(got.InterfaceFormats.size(), want.InterfaceFormats.size());
    for (qsizetype k = 0; k < want.InterfaceFormats.size(); ++k) {
        const TInterfaceFormat &g = *got.InterfaceFormats.at(k);
        const TInterfaceFormat &w = *want.InterfaceFormats.at(k);
        QCOMPARE(g.Index(), w.Index());
        QCOMPARE(g.Text(), w.Text());
        QCOMPARE(g.SelectedFormatIndex(), w.SelectedFormatIndex());
        QCOMPARE(g.InterfaceFormatType, w.InterfaceFormatType);
        // Imported formats live in lists of their own, not the exporter's.
        QVERIFY(g.AvailableFormats() != w.AvailableFormats());
        QCOMPARE(g.AvailableFormats()->size(), w.AvailableFormats()->size());
        for (qsizetype m = 0; m < w.AvailableFormats()->size(); ++m) {
            const TFormat &gf = *g.AvailableFormats()->at(m);
            const TFormat &wf = *w.AvailableFormats()->at(m);
            QCOMPARE(gf.Id, wf.Id);
            QCOMPARE(gf.FormatCode, wf.FormatCode);
            QCOMPARE(gf.FileType, wf.FileType);
            QCOMPARE(gf.Info, wf.Info);
            QCOMPARE(gf.TypeStr, wf.TypeStr);
            QCOMPARE(gf.TempOutputFormat, wf.TempOutputFormat);
            QCOMPARE(gf.InterfaceFormatId, wf.InterfaceFormatId);
            QCOMPARE(gf.Format, wf.Format);
            QCOMPARE(gf.AudioFormatCode, wf.AudioFormatCode);
        }
    }
}

// Unpacks an archive into a map from entry name to inflated content, which tests can edit and pack
// again. The map sorts by name, so the order of entries in the archive is lost. A file that can't
// be opened gives an empty map, which callers can notice by its size.
EntryMap ReadEntries(const QString &path)
{
    EntryMap out;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        // st.size is the inflated size, so one zip_fread call into this buffer takes the whole
        // entry.
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        zip_file_t *f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out[QString::fromUtf8(st.name)] = data;
    }
    zip_close(za);
    return out;
}

// Packs the map into a new archive at path, replacing what was there. Entry names go in as given,
// also ones such as "../escaped", which is how the tests get names the reader must refuse. Returns
// false if opening, adding or the final write fails.
bool WriteEntries(const QString &path, const EntryMap &entries)
{
    QFile::remove(path);
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const auto &[name, data] : entries) {
        // The last argument, 0, leaves the bytes owned by the map. libzip reads them only in
        // zip_close, so the map must stay alive and unchanged until then; binding the elements by
        // reference avoids pointing at a copy that is gone by that time.
        zip_source_t *src = zip_source_buffer(za, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0)
            return false;
    }
    // Adding entries only queues them; the archive is written here, so this result decides whether
    // there is a file.
    return zip_close(za) == 0;
}

// One entry of an archive written by hand: Data goes in as it is (raw Deflate when
// Method is 8), and the sizes and checksum are whatever the entry claims.
struct RawEntry
{
    QByteArray Name;
    QByteArray Data;
    quint16 Method = 0;
    quint32 Crc = 0;
    // The inflated size the archive states. It may differ from what Data really inflates to, while
    // the compressed size is always taken from Data itself.
    quint32 Size = 0;
};

// Makes an honest entry: method 0 means the data is not compressed, so the stated size is the
// length of the data, and the checksum is computed over those same bytes. Starting crc32 from 0 is
// zlib's normal initial value.
RawEntry StoredEntry(const QString &name, const QByteArray &data)
{
    const auto crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef *>(data.constData()), static_cast<uInt>(data.size())));
    return {name.toUtf8(), data, 0, crc, static_cast<quint32>(data.size())};
}

// A Deflate stream of `mebibytes` MiB of zeros, made from one fully flushed block of
// 16 MiB repeated (each copy stands alone), so a bomb of any size is ready in moments.
QByteArray ZeroBomb(int mebibytes)
{
    z_stream z = {};
    // The negative window size asks for raw Deflate without the zlib header and trailer, which is
    // the form ZIP entries hold.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // This size and the divisor in the loop below belong together. The amount asked for must be a
    // multiple of 16: 1024 gives 64 copies, 32 gives two and 16 gives one, while a remainder would
    // be dropped.
    const QByteArray zeros(16 * 1024 * 1024, '\0');
    // deflateBound covers the compressed data; the 64 bytes more leave room for the marker that a
    // flush adds.
    QByteArray block(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(zeros.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef *>(block.data());
    z.avail_out = static_cast<uInt>(block.size());
    // A full flush ends the output on a byte boundary and forgets the data seen so far, so a copy
    // never refers back to the one before it. It does not mark the block as the last one, which is
    // what lets copies follow each other in one stream.
    deflate(&z, Z_FULL_FLUSH);
    // avail_out now holds the unused part of the buffer, so the difference is the number of bytes
    // produced.
    block.truncate(block.size() - z.avail_out);
    deflateEnd(&z);
    QByteArray stream;
    for (int i = 0; i < mebibytes / 16; ++i)
        stream += block;
    stream += QByteArray("\x03\x00", 2); // the final, empty block
    return stream;
}

// Appends the low byte first, as ZIP stores its numbers, whatever the byte order of the machine.
// For example 0x0800 becomes the bytes 00 08.
void Put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

// Low half first, each half through Put16: 0x04034b50 becomes 50 4b 03 04, the "PK" signature a
// ZIP entry begins with.
void Put32(QByteArray &out, quint32 v)
{
    Put16(out, quint16(v & 0xFFFF));
    Put16(out, quint16(v >> 16));
}

// Lays out a ZIP file byte by byte: each entry's header and data, then the central directory, then
// the end record. Nothing is checked against the data, so an entry can state a size or checksum of
// its own choosing, which libzip would not write. Counts are 16 bits and sizes and offsets 32 bits
// wide, so the lists must stay within those ranges.
bool WriteRawZip(const QString &path, const QList<RawEntry> &entries)
{
    QByteArray body;
    QByteArray directory;
    for (const RawEntry &e : entries) {
        // Must be taken before the header is appended, since the directory record points at the
        // start of the entry's header, not at its data.
        const auto offset = static_cast<quint32>(body.size());
        Put32(body, 0x04034b50);
        Put16(body, 20);
        Put16(body, 0x0800); // names in UTF-8
        Put16(body, e.Method);
        Put16(body, 0);
        Put16(body, 0x21);
        Put32(body, e.Crc);
        Put32(body, static_cast<quint32>(e.Data.size()));
        // The stated inflated size, repeated in the directory record below. The line before it
        // gives the true compressed size, which a reader needs to find the end of the data.
        Put32(body, e.Size);
        Put16(body, static_cast<quint16>(e.Name.size()));
        Put16(body, 0);
        body += e.Name;
        body += e.Data;

        // The directory record repeats the values of the entry's header in the same order, with
        // extra fields around them, so a change to one of the two blocks has to be made in the
        // other as well.
        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0x0800);
        Put16(directory, e.Method);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, e.Crc);
        Put32(directory, static_cast<quint32>(e.Data.size()));
        Put32(directory, e.Size);
        Put16(directory, static_cast<quint16>(e.Name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += e.Name;
    }
    QByteArray end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    // The two equal counts are the entries on this disk and in the whole archive, which agree
    // because the archive is in one part.
    Put16(end, static_cast<quint16>(entries.size()));
    Put16(end, static_cast<quint16>(entries.size()));
    Put32(end, static_cast<quint32>(directory.size()));
    // The directory starts right after the entries, so its offset is the length of body. This
    // holds only while the file is written as body, directory, end.
    Put32(end, static_cast<quint32>(body.size()));
    Put16(end, 0);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(body + directory + end) > 0;
}

// Runs the script text with python3 and returns all it printed. The arguments follow the script,
// so the first one is sys.argv[1]. Standard error is merged in, which puts a failed assertion's
// traceback into the returned text, and the tests show that text as their message. The wait ends
// after 30 seconds at most.
QString RunPython(const QString &script, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

} // namespace

class TestEximWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString FTemp; // stands in for the application's temporary folder

    QString Path(const QString &name) const { return FDir.filePath(name); }

    // The temporary folder holds nothing after an operation: working folders are removed.
    void VerifyNoLeftovers()
    {
        const QStringList left = QDir(FTemp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));
    }

    // Names, sizes and times of everything below the test folder (the archives and the
    // stand-in temporary folder).
    QStringList Snapshot() const
    {
        QStringList items;
        QDirIterator it(FDir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            items << fi.filePath() + u'|' + QString::number(fi.size()) + u'|'
                         + QString::number(fi.lastModified().toMSecsSinceEpoch());
        }
        // The iterator promises no order, so without sorting two snapshots of an unchanged folder
        // could differ.
        items.sort();
        return items;
    }

    // Reads a project and checks that reading wrote nothing, not even for a moment: no
    // file appears, changes or goes anywhere below the test folder.
    void Read(const QString &file, TEximDataList &read, QString &error)
    {
        const QStringList before = Snapshot();
        // Taken separately because the snapshot compares what is there before and after, and would
        // miss a file that came and went in between.
        const QDateTime folderTime = QFileInfo(FTemp).lastModified();
        TEximWorker::ReadFromFile(FTemp, 2, file, read, error);
        QCOMPARE(Snapshot(), before);
        // A file created and removed again still touches its folder.
        QCOMPARE(QFileInfo(FTemp).lastModified(), folderTime);
    }

    // Writes count sample videos to name in the test folder and returns the error text, which is
    // empty on success. Callers compare it with an empty string before they go on to use the file.
    QString Export(int count, const QString &name)
    {
        QString error;
        TEximWorker::WriteToDisk(2, SampleRecords(count), Path(name), FTemp + QStringLiteral("/{EXPORT}"), error);
        return error;
    }

private Q_SLOTS:
    // Qt Test runs this slot before the others, so FTemp is set and the folder exists by the time
    // a test uses it.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FTemp = FDir.filePath(QStringLiteral("temp"));
        QVERIFY(QDir().mkpath(FTemp));
    }

    // Twelve videos so that folders 10 and 11 exist: a name sort would put them after 1.
    void roundTripKeepsEverythingInOrder()
    {
        // Twelve rows are also enough to reach each choice of list and subtitle, the rows with
        // media choices, and both rows without a picture.
        TEximDataList written = SampleRecords(12);
        // Entries of a playlist keep where they came from and what its listing said; one
        // still waits for its details and has no formats yet.
        for (int i : {2, 7, 11}) {
            TVideoInfo &v = *written[i].VideoInfo();
            v.PlaylistTitle = QStringLiteral("Big \u2013 feed");
            v.PlaylistIndex = i + 1;
            v.PlaylistCount = 120;
            v.Listing.Index = i + 1;
            v.Listing.Link = v.Url;
            v.Listing.PlaylistTitle = v.PlaylistTitle;
            v.Listing.PlaylistCount = 120;
            v.Listing.Title = QStringLiteral("Episode %1").arg(i + 1);
            v.Listing.Duration = 61.5;
            v.Listing.Thumbnail = QStringLiteral("https://cdn.example/%1.jpg?sig=a&b=c").arg(i);
            v.Listing.Uploader = QStringLiteral("Someone");
            v.Listing.Episode = i == 7 ? QStringLiteral("Eight") : QString();
            v.ExtractorKey = QStringLiteral("Generic");
            v.VideoId = QStringLiteral("ep%1").arg(i);
        }
        // Row 7 stands for the playlist entry still waiting for its details. SampleVideo had
        // chosen list 1 for it, so the choice goes back to 0 along with the lists.
        written[7].VideoInfo()->InterfaceFormats.clear();
        written[7].VideoInfo()->SelectedFormatIndex = 0;
        written[7].VideoInfo()->DetailsPending = true;
        // Starting from a text that is not empty shows that a successful write clears the error,
        // rather than leaving what the caller passed in. The read below is checked the same way.
        QString error = QStringLiteral("stale");
        TEximWorker::WriteToDisk(2, written, Path(QStringLiteral("twelve.mrq")), FTemp + QStringLiteral("/{W}"), error);
        QCOMPARE(error, QString());
        VerifyNoLeftovers();

        TEximDataList read;
        error = QStringLiteral("stale");
        Read(Path(QStringLiteral("twelve.mrq")), read, error);
        QCOMPARE(error, QString());
        QCOMPARE(read.size(), written.size());
        // Index by index, so videos read in another order fail too. The check at the end of the
        // loop names the row, which the comparisons inside CompareVideos can't do.
        for (qsizetype i = 0; i < written.size(); ++i) {
            CompareVideos(*read.at(i).VideoInfo(), *written.at(i).VideoInfo());
            QCOMPARE(read.at(i).ImageData(), written.at(i).ImageData());
            QCOMPARE(read.at(i).Templates(), written.at(i).Templates());
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("video %1 differs").arg(i)));
        }
        // Pins the literal -1 for the do-not-convert template: comparing with the written list
        // alone would not notice if both sides changed together.
        QCOMPARE(read.at(0).Templates().first().Id, -1);
        QCOMPARE(read.at(0).Templates().first().InterfaceFormatType, int8_t(-1));
        // The exported videos are untouched (borrowed, not consumed).
        QCOMPARE(written.at(3).VideoInfo()->ImagePath, QStringLiteral("/home/someone/.cache/thumb3.jpg"));
    }

    // Videos of one list offering the same formats: each reads back its own choices over
    // one shared list of formats, and a video whose formats differ (with JSON's special
    // characters in their texts) between them reads back as written.
    void videosWithTheSameFormats()
    {
        TEximDataList written;
        for (int i = 0; i < 6; ++i) {
            TEximData d;
            // Each row is built from 0, so the formats are equal in content but are separate
            // objects before writing. Any sharing found after reading therefore comes from the
            // reader.
            const TVideoInfoPtr v = SampleVideo(0);
            v->Url = QStringLiteral("https://x.example/%1").arg(i);
            if (i == 3)
                v->InterfaceFormats.at(1)->AvailableFormats()->at(0)->Info = QStringLiteral("odd ]}, \"[{\\ \u00e9 text");
            // A row that differs only in the chosen format of one list, between rows alike.
            if (i == 4)
                v->InterfaceFormats.at(1)->SetSelectedFormatIndex(0);
            d.SetVideoInfo(v);
            d.SetTemplates(SampleTemplates(0));
            written.append(d);
        }
        QString error;
        TEximWorker::WriteToDisk(2, written, Path(QStringLiteral("same.mrq")), FTemp, error);
        QCOMPARE(error, QString());
        TEximDataList read;
        Read(Path(QStringLiteral("same.mrq")), read, error);
        QCOMPARE(error, QString());
        QCOMPARE(read.size(), written.size());
        for (qsizetype i = 0; i < written.size(); ++i) {
            CompareVideos(*read.at(i).VideoInfo(), *written.at(i).VideoInfo());
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("video %1 differs").arg(i)));
        }
        // The format lists of two videos must be objects of their own, because the chosen format
        // is kept there. Only the formats inside are shared: the comparison below is between the
        // pointers, not the contents.
        const TInterfaceFormatPtr first = read.at(0).VideoInfo()->InterfaceFormats.at(1);
        const TInterfaceFormatPtr second = read.at(1).VideoInfo()->InterfaceFormats.at(1);
        QVERIFY(first != second);
        QCOMPARE(first->AvailableFormats(), second->AvailableFormats());
        // Changing the choice of the first video must leave the second at 2, the value SampleVideo
        // gave it. If the two shared more than the formats, one user choice would change several
        // videos.
        first->SetSelectedFormatIndex(0);
        QCOMPARE(second->SelectedFormatIndex(), 2);
        QCOMPARE(read.at(3).VideoInfo()->InterfaceFormats.at(1)->AvailableFormats()->at(0)->Info,
                 QStringLiteral("odd ]}, \"[{\\ \u00e9 text"));
    }

    // A standard ZIP tool lists and extracts the archive and sees the documented layout.
    void standardToolReadsExport()
    {
        // Three videos give both ways of storing a picture: rows 0 and 1 have JPEG bytes and are
        // stored, and row 2 has other bytes and is deflated.
        QCOMPARE(Export(3, QStringLiteral("three.mrq")), QString());
        // The script stops at the first failed assertion with a nonzero exit code. Before that it
        // prints two lines, the names sorted and the names in archive order, and the test compares
        // those two by position. Splitting "et" gives four parts for three templates because the
        // last line also ends in a line break.
        const QString script = QStringLiteral(R"PY(
import sys, zipfile, json, tempfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = sorted(z.namelist())
print(",".join(names))
print(",".join(z.namelist()))
# JPEG pictures are stored as they are; everything else is deflated.
methods = {i.filename: i.compress_type for i in z.infolist()}
assert methods.pop("0/ss.jpg") == zipfile.ZIP_STORED and methods.pop("1/ss.jpg") == zipfile.ZIP_STORED, methods
assert all(m == zipfile.ZIP_DEFLATED for m in methods.values()), methods
assert z.read("0/ss.jpg").startswith(b"\xff\xd8\xff") and z.read("2/ss.jpg").startswith(b"BM")
d = tempfile.mkdtemp()
z.extractall(d)
assert open(d + "/version", "rb").read() == b"2"
vi = open(d + "/1/vi", "rb").read()
assert vi.endswith(b"}\r\n") and vi.count(b"\n") == 1, vi
assert not vi.startswith(b"\xef\xbb\xbf")
o = json.loads(vi.decode("utf-8"))
assert o["Duration"] == 2**31 + 12345 + 1000000007, o["Duration"]
assert o["Title"].startswith("\u0412\u0438\u0434\u0435\u043e 1"), o["Title"]
assert "\u65e5\u672c\u8a9e".encode("utf-8") in vi, "non-ASCII escaped"
assert o["ImagePath"] == "/home/someone/.cache/thumb1.jpg"
f = o["InterfaceFormats"][1]["Formats"][2]
assert f["FileType"] == -1 and f["TempOutputFormat"] == -1, f
assert o["InterfaceFormats"][2]["InterfaceFormatType"] == -1
assert [s["Code"] for s in o["Subtitles"]] == ["", "en", "zh-Hans"]
et = open(d + "/1/et", "rb").read()
lines = et.split(b"\r\n")
assert len(lines) == 4 and lines[3] == b"", lines
t0 = json.loads(lines[0])
assert t0 == {"Id": -1, "InterfaceFormatType": -1, "Title": "Do not convert", "Commandline": "", "OutputExtension": ""}, t0
assert json.loads(lines[1])["Title"] == "MP3 \u2713 1"
print("OK")
)PY");
        int code = -1;
        const QString out = RunPython(script, {Path(QStringLiteral("three.mrq"))}, &code);
        QVERIFY2(code == 0, qPrintable(out));
        QCOMPARE(out.split(u'\n').first(),
                 QStringLiteral("0/et,0/ss.jpg,0/vi,1/et,1/ss.jpg,1/vi,2/et,2/ss.jpg,2/vi,version"));
        // Entries in the order every earlier version wrote them, folder entries left out.
        QCOMPARE(out.split(u'\n').value(1),
                 QStringLiteral("version,0/ss.jpg,0/et,0/vi,1/ss.jpg,1/et,1/vi,2/ss.jpg,2/et,2/vi"));
    }

    // An archive made by another tool in the documented layout imports; folder entries,
    // LF line ends and a byte-order mark in "et" are tolerated.
    void archiveFromStandardToolImports()
    {
        const QString script = QStringLiteral(R"PY(
import sys, zipfile, json
vi = {"Title": "Caf\u00e9 \u266b", "Url": "https://example.org/v", "SelectedFormatIndex": 0,
      "SelectedSubtitleIndex": 1, "Duration": 9876543210, "ImagePath": "C:\\x.jpg",
      "Subtitles": [{"Code": "", "DisplayName": "No subtitles", "Format": ""},
                    {"Code": "fr", "DisplayName": "French", "Format": "vtt"}],
      "InterfaceFormats": [{"Index": 4, "Text": "720p", "SelectedFormatIndex": 1, "InterfaceFormatType": 1,
        "Formats": [{"Id": 1, "FormatCode": "22", "FileType": 2, "TempOutputFormat": 0, "InterfaceFormatId": 4},
                    {"Id": 2, "FormatCode": "136", "FileType": 1, "TempOutputFormat": -1, "InterfaceFormatId": 4}]}]}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("version", "2")
    for n in range(2):
        z.writestr("%d/" % n, b"")
        z.writestr("%d/ss.jpg" % n, b"\xff\xd8pic%d" % n)
        z.writestr("%d/et" % n, "\ufeff" + json.dumps({"Id": -1, "InterfaceFormatType": -1, "Title": "Do not convert"}) + "\n")
        v = dict(vi); v["Url"] = vi["Url"] + str(n)
        z.writestr("%d/vi" % n, json.dumps(v, ensure_ascii=False))
)PY");
        int code = -1;
        const QString out = RunPython(script, {Path(QStringLiteral("py.mrq"))}, &code);
        QVERIFY2(code == 0, qPrintable(out));

        TEximDataList read;
        QString error;
        Read(Path(QStringLiteral("py.mrq")), read, error);
        QCOMPARE(error, QString());
        QCOMPARE(read.size(), 2);
        const TVideoInfo &v = *read.at(1).VideoInfo();
        QCOMPARE(v.Title, QStringLiteral("Caf\u00e9 \u266b"));
        QCOMPARE(v.Url, QStringLiteral("https://example.org/v1"));
        QCOMPARE(v.Duration, qint64(9876543210));
        QCOMPARE(v.ImagePath, QString());
        QCOMPARE(v.SelectedSubtitleIndex, 1);
        QCOMPARE(v.Subtitles.size(), 2);
        QCOMPARE(v.InterfaceFormats.size(), 1);
        const TInterfaceFormat &itf = *v.InterfaceFormats.first();
        QCOMPARE(itf.InterfaceFormatType, int8_t(1));
        QCOMPARE(itf.AvailableFormats()->size(), 2);
        QCOMPARE(itf.AvailableFormats()->at(1)->TempOutputFormat, tofNone);
        QCOMPARE(itf.AvailableFormats()->at(1)->FileType, ftVideoOnly);
        // Absent keys read as empty text.
        QCOMPARE(itf.AvailableFormats()->at(0)->Info, QString());
        // Written before playlists were kept: a video of no playlist, its details known.
        QCOMPARE(v.PlaylistIndex, 0);
        QCOMPARE(v.PlaylistTitle, QString());
        QCOMPARE(v.Listing.Index, 0);
        QCOMPARE(v.Listing.Title, QString());
        QVERIFY(!v.DetailsPending);
        QCOMPARE(v.ExtractorKey, QString());
        QCOMPARE(read.at(0).ImageData(), QByteArray("\xff\xd8pic0"));
        QCOMPARE(read.at(0).Templates(), TEncodingTemplateList{DoNotConvertTemplate()});
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QStringList>("removed");        // entries taken out of a good 3-video file
        QTest::addColumn<QStringList>("replacedNames");  // entries whose content is replaced
        QTest::addColumn<QByteArrayList>("replacedData");
        QTest::addColumn<QStringList>("keptUrls");       // suffixes "vidN" of the videos read
        QTest::addColumn<QString>("message");            // exact, or a prefix ending in "*"

        const QStringList none;
        const QByteArrayList noData;
        const QStringList all{QStringLiteral("vid0"), QStringLiteral("vid1"), QStringLiteral("vid2")};
        const QStringList outer{QStringLiteral("vid0"), QStringLiteral("vid2")};

        QTest::newRow("version 3") << none << QStringList{QStringLiteral("version")} << QByteArrayList{"3"} << QStringList()
                                   << QStringLiteral("Unsupported file version.");
        QTest::newRow("version 1") << none << QStringList{QStringLiteral("version")} << QByteArrayList{"1"} << all << QString();
        QTest::newRow("version 0 with blanks") << none << QStringList{QStringLiteral("version")} << QByteArrayList{" 0\r\n"}
                                               << all << QString();
        QTest::newRow("no version") << QStringList{QStringLiteral("version")} << none << noData << QStringList()
                                    << QStringLiteral("Unable to detect file version.");
        QTest::newRow("version not a number") << none << QStringList{QStringLiteral("version")} << QByteArrayList{"two"}
                                              << QStringList() << QStringLiteral("Unable to detect file version.");
        QTest::newRow("no ss.jpg") << QStringList{QStringLiteral("1/ss.jpg")} << none << noData << outer
                                   << QStringLiteral("Corrupted file. No preview image.");
        QTest::newRow("no et") << QStringList{QStringLiteral("1/et")} << none << noData << outer
                               << QStringLiteral("Corrupted file. No encoding params.");
        QTest::newRow("no vi") << QStringList{QStringLiteral("1/vi")} << none << noData << outer
                               << QStringLiteral("Corrupted file. No formats.");
        QTest::newRow("vi not an object") << none << QStringList{QStringLiteral("1/vi")} << QByteArrayList{"[1, 2]\r\n"} << outer
                                          << QStringLiteral("Unable to parse video information");
        QTest::newRow("vi not JSON") << none << QStringList{QStringLiteral("1/vi")} << QByteArrayList{"{\"Title\": "} << outer
                                     << QStringLiteral("Unable to parse video information");
        QTest::newRow("vi without formats") << none << QStringList{QStringLiteral("1/vi")}
                                            << QByteArrayList{"{\"Title\":\"t\",\"Subtitles\":[]}"} << outer
                                            << QStringLiteral("Unable to parse video information: *");
        QTest::newRow("vi format entry not an object")
            << none << QStringList{QStringLiteral("1/vi")}
            << QByteArrayList{"{\"Subtitles\":[],\"InterfaceFormats\":[{\"Formats\":[3]}]}"} << outer
            << QStringLiteral("Unable to parse video information: *");
        // A bad template line ends the read at once: what was read before stays.
        QTest::newRow("et line not JSON") << none << QStringList{QStringLiteral("1/et")}
                                          << QByteArrayList{"{\"Id\":-1}\r\nnot json\r\n"} << QStringList{QStringLiteral("vid0")}
                                          << QStringLiteral("Unable to parse encoding params*");
        QTest::newRow("et line an array") << none << QStringList{QStringLiteral("0/et")} << QByteArrayList{"[]\r\n"}
                                          << QStringList() << QStringLiteral("Unable to parse encoding params*");
        // Entries that would land outside the extraction folder are refused, not written.
        QTest::newRow("zip-slip parent") << none << QStringList{QStringLiteral("../escaped")} << QByteArrayList{"x"} << all
                                         << QStringLiteral("Refused an unsafe entry of the file: ../escaped");
        QTest::newRow("zip-slip nested") << none << QStringList{QStringLiteral("0/../../escaped")} << QByteArrayList{"x"} << all
                                         << QStringLiteral("Refused an unsafe entry of the file: *");
        QTest::newRow("zip-slip absolute") << none << QStringList{QStringLiteral("/tmp/mvd-escaped")} << QByteArrayList{"x"}
                                           << all << QStringLiteral("Refused an unsafe entry of the file: /tmp/mvd-escaped");
        QTest::newRow("zip-slip backslash") << none << QStringList{QStringLiteral("..\\escaped")} << QByteArrayList{"x"}
                                            << all << QStringLiteral("Refused an unsafe entry of the file: *");
        QTest::newRow("only version") << QStringList{QStringLiteral("0/ss.jpg"), QStringLiteral("0/et"), QStringLiteral("0/vi"),
                                                     QStringLiteral("1/ss.jpg"), QStringLiteral("1/et"), QStringLiteral("1/vi"),
                                                     QStringLiteral("2/ss.jpg"), QStringLiteral("2/et"), QStringLiteral("2/vi")}
                                      << none << noData << QStringList() << QStringLiteral("File does not contain video data");
    }

    void damagedFiles()
    {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, replacedNames);
        QFETCH(QByteArrayList, replacedData);
        QFETCH(QStringList, keptUrls);
        QFETCH(QString, message);

        QCOMPARE(Export(3, QStringLiteral("good.mrq")), QString());
        EntryMap entries = ReadEntries(Path(QStringLiteral("good.mrq")));
        QCOMPARE(entries.size(), size_t(10));
        for (const QString &name : removed)
            entries.erase(name);
        for (qsizetype i = 0; i < replacedNames.size(); ++i)
            entries[replacedNames.at(i)] = replacedData.at(i);
        const QString file = Path(QStringLiteral("damaged.mrq"));
        QVERIFY(WriteEntries(file, entries));
        QFile::remove(QStringLiteral("/tmp/mvd-escaped"));

        // The caller's list keeps what it held before.
        TEximDataList read;
        TEximData earlier;
        earlier.VideoInfo()->Url = QStringLiteral("earlier");
        read.append(earlier);
        QString error;
        Read(file, read, error);

        if (message.endsWith(u'*'))
            QVERIFY2(error.startsWith(message.chopped(1)), qPrintable(error));
        else
            QCOMPARE(error, message);
        QStringList urls;
        for (const TEximData &d : read)
            urls << d.VideoInfo()->Url.section(u'=', 1, 1).section(u'&', 0, 0);
        QCOMPARE(urls, QStringList{QString()} + keptUrls);
        QCOMPARE(read.first().VideoInfo()->Url, QStringLiteral("earlier"));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/mvd-escaped")));
    }

    // Files that are not archives at all, or lost their end, end the read with a message.
    void unreadableFiles_data()
    {
        QTest::addColumn<int>("keepBytes"); // -1: a text file instead of an archive
        QTest::newRow("not a zip") << -1;
        QTest::newRow("empty") << 0;
        QTest::newRow("truncated to half") << -2;
        QTest::newRow("last byte missing") << -3;
        QTest::newRow("missing file") << -4;
    }

    void unreadableFiles()
    {
        QFETCH(int, keepBytes);
        QCOMPARE(Export(3, QStringLiteral("whole.mrq")), QString());
        QFile whole(Path(QStringLiteral("whole.mrq")));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QByteArray damaged;
        if (keepBytes == -1)
            damaged = "just some text\r\n";
        else if (keepBytes == -2)
            damaged = bytes.left(bytes.size() / 2);
        else if (keepBytes == -3)
            damaged = bytes.chopped(1);
        else
            damaged = bytes.left(keepBytes);
        const QString file = Path(QStringLiteral("broken.mrq"));
        QFile::remove(file);
        if (keepBytes != -4) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(damaged);
        }

        TEximDataList read;
        QString error;
        Read(file, read, error);
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.startsWith(QStringLiteral("Unable to open the project file: ")), qPrintable(error));
        QCOMPARE(read.size(), 0);
    }

    // Damage inside an entry (bad checksum) loses that entry only.
    void corruptEntryData()
    {
        QCOMPARE(Export(3, QStringLiteral("stored.mrq")), QString());
        EntryMap entries = ReadEntries(Path(QStringLiteral("stored.mrq")));
        const QByteArray marker = "UNIQUE-MARKER-0123456789";
        entries[QStringLiteral("1/ss.jpg")] = marker;
        // Written uncompressed so the bytes can be found and flipped.
        const QString file = Path(QStringLiteral("flipped.mrq"));
        QFile::remove(file);
        int err = 0;
        zip_t *za = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE, &err);
        QVERIFY(za);
        for (const auto &[name, data] : entries) {
            zip_source_t *src = zip_source_buffer(za, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
            const zip_int64_t idx = zip_file_add(za, name.toUtf8().constData(), src, 0);
            zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
        }
        QCOMPARE(zip_close(za), 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf(marker);
        QVERIFY(at > 0);
        bytes[at] = 'X';
        f.seek(0);
        f.write(bytes);
        f.close();

        TEximDataList read;
        QString error;
        Read(file, read, error);
        QCOMPARE(read.size(), 2);
        // The reason is the damage itself, not a missing part.
        QCOMPARE(error, QStringLiteral("Corrupted file. Unable to extract 1/ss.jpg: CRC error"));
    }

    // Entries that inflate past their limit: the whole file is refused as damaged and no
    // video of it is imported, also those of good folders before the bad entry.
    void oversizedEntriesAreRefused_data()
    {
        QTest::addColumn<QString>("bombEntry");   // entry replaced by a Deflate stream of zeros
        QTest::addColumn<int>("mebibytes");       // how much it inflates to
        QTest::addColumn<bool>("claimsLittle");   // the archive claims 100 bytes for it
        QTest::addColumn<QString>("message");

        QTest::newRow("1 GiB vi claiming 100 bytes")
            << QStringLiteral("2/vi") << 1024 << true << QStringLiteral("Corrupted file. The entry \"2/vi\" is larger than 16 MB.");
        QTest::newRow("1 GiB vi claiming its size")
            << QStringLiteral("2/vi") << 1024 << false << QStringLiteral("Corrupted file. The entry \"2/vi\" is larger than 16 MB.");
        QTest::newRow("32 MiB et") << QStringLiteral("2/et") << 32 << true
                                   << QStringLiteral("Corrupted file. The entry \"2/et\" is larger than 16 MB.");
        QTest::newRow("16 MiB preview") << QStringLiteral("2/ss.jpg") << 16 << true
                                        << QStringLiteral("Corrupted file. The entry \"2/ss.jpg\" is larger than 8 MB.");
        QTest::newRow("16 MiB version") << QStringLiteral("version") << 16 << true
                                        << QStringLiteral("Corrupted file. The entry \"version\" is larger than 1024 bytes.");
    }
    void oversizedEntriesAreRefused()
    {
        QFETCH(QString, bombEntry);
        QFETCH(int, mebibytes);
        QFETCH(bool, claimsLittle);
        QFETCH(QString, message);

        QCOMPARE(Export(3, QStringLiteral("good.mrq")), QString());
        const EntryMap good = ReadEntries(Path(QStringLiteral("good.mrq")));
        QList<RawEntry> entries;
        // The good folders come first, so a reader that keeps what it read would show them.
        for (const auto &[name, data] : good)
            if (name != bombEntry)
                entries.append(StoredEntry(name, data));
        RawEntry bomb{bombEntry.toUtf8(), ZeroBomb(mebibytes), 8, 0, 0};
        bomb.Size = claimsLittle ? 100u : static_cast<quint32>(qint64(mebibytes) * 1024 * 1024);
        entries.append(bomb);
        const QString file = Path(QStringLiteral("bomb.mrq"));
        QVERIFY(WriteRawZip(file, entries));
        QVERIFY(QFileInfo(file).size() < 8 * 1024 * 1024);

        TEximDataList read;
        QString error;
        TEximWorker::ReadFromFile(FTemp, 2, file, read, error);
        QCOMPARE(error, message);
        QCOMPARE(read.size(), 0);
        VerifyNoLeftovers();
    }

    // The limit of the whole, and entries exactly at their limit (small limits keep it quick).
    void projectLimits_data()
    {
        QTest::addColumn<int>("entrySize");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("message");
        QTest::newRow("each at the entry limit, the whole within") << 64 * 1024 << 3 << QString();
        QTest::newRow("each within, the whole over")
            << 60 * 1024 << 5 << QStringLiteral("Corrupted file. Its contents are larger than 262144 bytes.");
    }
    void projectLimits()
    {
        QFETCH(int, entrySize);
        QFETCH(int, entries);
        QFETCH(QString, message);
        const TEximWorker::TReadLimits saved = TEximWorker::ReadLimits();
        TEximWorker::TReadLimits small;
        small.Document = small.Preview = 64 * 1024;
        small.Total = 256 * 1024;
        TEximWorker::SetReadLimits(small);

        QCOMPARE(Export(entries, QStringLiteral("small.mrq")), QString());
        EntryMap map = ReadEntries(Path(QStringLiteral("small.mrq")));
        // Pictures of the given size; JPEG bytes are not checked on reading.
        for (int i = 0; i < entries; ++i)
            map[QStringLiteral("%1/ss.jpg").arg(i)] = QByteArray(entrySize, char('a' + i));
        QVERIFY(WriteEntries(Path(QStringLiteral("small.mrq")), map));

        TEximDataList read;
        QString error;
        TEximWorker::ReadFromFile(FTemp, 2, Path(QStringLiteral("small.mrq")), read, error);
        TEximWorker::SetReadLimits(saved);
        QCOMPARE(error, message);
        QCOMPARE(read.size(), message.isEmpty() ? entries : 0);
        if (message.isEmpty())
            QCOMPARE(read.last().ImageData(), QByteArray(entrySize, char('a' + entries - 1)));
    }

    // A list this program wrote is read back whatever its length: its pictures (stored as
    // they are) and its documents together are far over the limit of the whole here, and
    // the file is still read whole; 70,000 entries also take the archive past the 65,535 a
    // plain ZIP directory counts.
    void aLongListWrittenHereReadsBack()
    {
        const TEximWorker::TReadLimits saved = TEximWorker::ReadLimits();
        TEximWorker::TReadLimits small;
        small.Document = small.Preview = 64 * 1024;
        small.Total = 256 * 1024;
        TEximWorker::SetReadLimits(small);
        const int count = 23400;
        const TEximDataList sample = SampleRecords(5);
        const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0 jpeg ", 9) + QByteArray(3000, 'p');
        int n = 0;
        QString error;
        TEximWorker::WriteRecords(
            2,
            [&](TEximData &record) {
                if (n >= count)
                    return false;
                record = sample.at(n % 5);
                record.SetVideoInfo(std::make_shared<TVideoInfo>(*sample.at(n % 5).VideoInfo()));
                record.VideoInfo()->Title = QStringLiteral("Video %1").arg(n);
                record.SetImageData(picture + QByteArray::number(n));
                ++n;
                return true;
            },
            Path(QStringLiteral("long.mrq")), error);
        QCOMPARE(error, QString());
        QVERIFY(QFileInfo(Path(QStringLiteral("long.mrq"))).size() > 3000LL * count);
        TEximDataList read;
        TEximWorker::ReadFromFile(FTemp, 2, Path(QStringLiteral("long.mrq")), read, error);
        TEximWorker::SetReadLimits(saved);
        QCOMPARE(error, QString());
        QCOMPARE(read.size(), count);
        QCOMPARE(read.last().VideoInfo()->Title, QStringLiteral("Video %1").arg(count - 1));
        QCOMPARE(read.last().ImageData(), picture + QByteArray::number(count - 1));
        QCOMPARE(read.at(12345).VideoInfo()->Url, sample.at(12345 % 5).VideoInfo()->Url);
    }

    void writeFailureLeavesNothing()
    {
        QString error;
        TEximWorker::WriteToDisk(2, SampleRecords(2), Path(QStringLiteral("no/such/folder/x.mrq")),
                                 FTemp + QStringLiteral("/{FAIL}"), error);
        QVERIFY(!error.isEmpty());
        VerifyNoLeftovers();
        QVERIFY(!QFile::exists(Path(QStringLiteral("no/such/folder/x.mrq"))));

        // Writing works in memory: a symbolic link where a working folder would go is never
        // followed, and nothing lands in the temporary folder.
        const QString target = Path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::link(target, FTemp + QStringLiteral("/{LINK}")));
        TEximWorker::WriteToDisk(2, SampleRecords(1), Path(QStringLiteral("l.mrq")), FTemp + QStringLiteral("/{LINK}"), error);
        QCOMPARE(error, QString());
        QVERIFY(QDir(target).isEmpty());
        QFile::remove(FTemp + QStringLiteral("/{LINK}"));
        VerifyNoLeftovers();
    }

    void replacesExistingFile()
    {
        const QString file = Path(QStringLiteral("again.mrq"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents that are not an archive");
        old.close();
        QCOMPARE(Export(1, QStringLiteral("again.mrq")), QString());
        TEximDataList read;
        QString error;
        Read(file, read, error);
        QCOMPARE(error, QString());
        QCOMPARE(read.size(), 1);
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("version") << QStringLiteral("version") << true;
        QTest::newRow("nested") << QStringLiteral("10/ss.jpg") << true;
        QTest::newRow("folder entry") << QStringLiteral("3/") << true;
        QTest::newRow("parent") << QStringLiteral("../x") << false;
        QTest::newRow("inner parent") << QStringLiteral("1/../../x") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslash absolute") << QStringLiteral("\\x") << false;
        QTest::newRow("drive") << QStringLiteral("C:/x") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(TEximWorker::IsSafeEntryName(name), safe);
    }
};

// The class with Q_OBJECT is defined in this source file rather than a header, so its generated
// meta-object code is included below, after the class is complete. Without it the test slots would
// not link.
MVD_TEST_MAIN(TestEximWorker)
#include "test_exim_worker.moc"
