// Helper of the benchmark scripts.
//
//   mvd_bench make-project TEMPLATE.mrq OUT.mrq COUNT
//       Reads the videos of TEMPLATE.mrq (a project the headless program exported) and writes
//       OUT.mrq with COUNT videos made from them: distinct links and titles and a 320x180 JPEG
//       preview each, as an exported list of real videos carries (1,000 distinct pictures,
//       repeated in longer lists: encoding 100,000 pictures alone took minutes).
//   mvd_bench parsers [SECONDS]
//       Feeds recorded-style engine and FFmpeg console lines to the output parsers and prints
//       "<parser> <lines per CPU second>" for each.
//   mvd_bench rows [COUNT]
//       The core's list of COUNT rows (100,000 unless given): appending them, asking every
//       row's position, and removing 1,000 rows from the middle one by one with a position
//       asked after each; each in CPU seconds beside the same work on a plain list whose
//       rows were renumbered after every removal (the way rows kept their own index).
#include "core/project/EximWorker.h"
#include "core/rows/RowList.h"
#include "core/download/FFmpegOutputParser.h"
#include "core/download/YoutubedlOutputParser.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <ctime>

namespace {

int Fail(const QString &text)
{
    std::fprintf(stderr, "mvd_bench: %s\n", text.toUtf8().constData());
    return 1;
}

QByteArray PreviewJpeg(int i)
{
    QImage image(320, 180, QImage::Format_RGB32);
    // A gradient with a moving band: compresses like a real frame, not like a flat colour.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + i * 7) & 0xff, (y * 2 + i) & 0xff, ((x ^ y) + i * 13) & 0xff);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

int MakeProject(const QStringList &args)
{
    if (args.size() != 3)
        return Fail(QStringLiteral("usage: mvd_bench make-project TEMPLATE.mrq OUT.mrq COUNT"));
    const int count = args.at(2).toInt();
    QTemporaryDir temp;
    if (!temp.isValid() || count <= 0)
        return Fail(QStringLiteral("bad count or no temporary folder"));
    TEximDataList templates;
    QString error;
    TEximWorker::ReadFromFile(temp.filePath(QStringLiteral("read")), TEximWorker::CurrentVersion, args.at(0), templates,
                              error);
    if (!error.isEmpty() || templates.isEmpty())
        return Fail(QStringLiteral("cannot read %1: %2").arg(args.at(0), error));

    TEximDataList out;
    out.reserve(count);
    constexpr int PreviewKinds = 1000;
    QList<QByteArray> previews;
    for (int i = 0; i < count; ++i) {
        const TEximData &t = templates.at(i % templates.size());
        TEximData d;
        auto video = std::make_shared<TVideoInfo>(*t.VideoInfo());
        video->Url = t.VideoInfo()->Url + QStringLiteral("?n=%1").arg(i);
        video->Title = QStringLiteral("Benchmark video %1 \u2013 %2").arg(i + 1).arg(t.VideoInfo()->Title);
        video->Duration = 60 + (i * 37) % 3600;
        d.SetVideoInfo(video);
        d.SetTemplates(t.Templates());
        if (previews.size() < PreviewKinds)
            previews.append(PreviewJpeg(i));
        d.SetImageData(previews.at(i % PreviewKinds));
        out.append(d);
    }
    TEximWorker::WriteToDisk(TEximWorker::CurrentVersion, out, args.at(1), temp.filePath(QStringLiteral("write")), error);
    if (!error.isEmpty())
        return Fail(QStringLiteral("cannot write %1: %2").arg(args.at(1), error));
    return 0;
}

// Reads a project and writes it again RUNS times, timing only the writing; prints the
// median in milliseconds and the rows written.
int WriteProject(const QStringList &args)
{
    if (args.size() != 3)
        return Fail(QStringLiteral("usage: mvd_bench write-project IN.mrq OUT.mrq RUNS"));
    QTemporaryDir temp;
    TEximDataList rows;
    QString error;
    TEximWorker::ReadFromFile(temp.filePath(QStringLiteral("read")), TEximWorker::CurrentVersion, args.at(0), rows, error);
    if (!error.isEmpty() || rows.isEmpty())
        return Fail(QStringLiteral("cannot read %1: %2").arg(args.at(0), error));
    std::vector<double> times;
    for (int run = 0; run < qMax(1, args.at(2).toInt()); ++run) {
        QElapsedTimer timer;
        timer.start();
        TEximWorker::WriteToDisk(TEximWorker::CurrentVersion, rows, args.at(1), temp.filePath(QStringLiteral("write")),
                                 error);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (!error.isEmpty())
            return Fail(QStringLiteral("cannot write %1: %2").arg(args.at(1), error));
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f %lld\n", times[times.size() / 2], static_cast<long long>(rows.size()));
    return 0;
}

QStringList EngineLines()
{
    QStringList lines;
    lines << QStringLiteral("[generic] Extracting URL: http://127.0.0.1:8000/video.mpd")
          << QStringLiteral("[info] video: Downloading 1 format(s): 137")
          << QStringLiteral("[download] Destination: /tmp/out/video.f137.mp4");
    for (int i = 0; i < 1000; ++i)
        lines << QStringLiteral("[download] %1% of  200.00MiB at  %2MiB/s ETA 00:%3")
                     .arg(i / 10.0, 5, 'f', 1)
                     .arg(1.0 + (i % 97) / 10.0, 6, 'f', 2)
                     .arg(59 - i % 60, 2, 10, QLatin1Char('0'));
    lines << QStringLiteral("[download] 100% of  200.00MiB in 00:00:20 at 10.00MiB/s");
    return lines;
}

QStringList FFmpegLines()
{
    QStringList lines;
    lines << QStringLiteral("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/tmp/out/video.f137.mp4':")
          << QStringLiteral("  Duration: 00:10:00.00, start: 0.000000, bitrate: 2796 kb/s")
          << QStringLiteral("Stream mapping:") << QStringLiteral("  Stream #0:0 -> #0:0 (copy)");
    for (int i = 0; i < 1000; ++i)
        lines << QStringLiteral("frame=%1 fps=%2 q=-1.0 size=%3kB time=00:%4:%5.%6 bitrate=2796.2kbits/s speed=%7x")
                     .arg(i * 25, 5)
                     .arg(250 + i % 13, 3)
                     .arg(i * 342, 8)
                     .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(i % 60, 2, 10, QLatin1Char('0'))
                     .arg(i % 100, 2, 10, QLatin1Char('0'))
                     .arg(9.5 + (i % 7) / 10.0, 0, 'f', 2);
    lines << QStringLiteral("video:204800kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.1%");
    return lines;
}

// The thread's CPU time: the machine is shared, and a parser's cost is what it burns, not
// how long the scheduler kept it waiting.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

template <typename Parser>
double LinesPerSecond(const QStringList &lines, double seconds, qint64 &sink)
{
    Parser parser;
    const double start = CpuSeconds();
    double now = start;
    qint64 done = 0;
    while (now - start < seconds) {
        for (const QString &line : lines)
            parser.Parse(line);
        done += lines.size();
        sink += parser.ProgressData().Progress;
        now = CpuSeconds();
    }
    return done / (now - start);
}

int Parsers(const QStringList &args)
{
    const double seconds = args.isEmpty() ? 1.0 : args.first().toDouble();
    qint64 sink = 0;
    const double engine = LinesPerSecond<TYoutubedlOutputParser>(EngineLines(), seconds, sink);
    const double ffmpeg = LinesPerSecond<TFFmpegOutputParser>(FFmpegLines(), seconds, sink);
    std::printf("engine %.0f\nffmpeg %.0f\n", engine, ffmpeg);
    std::fprintf(stderr, "(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}

// Stands in for a row that kept its own position: an object of a row's size on the heap,
// renumbered through its pointer as the rows were.
struct TNumberedRow
{
    int Index = 0;
    char Rest[sizeof(TVideoItem)] = {};
};

int Rows(const QStringList &args)
{
    const int count = args.isEmpty() ? 100000 : args.first().toInt();
    const int removals = qMin(1000, count / 2);
    if (count <= 0)
        return Fail(QStringLiteral("bad count"));
    QList<TVideoItemPtr> made;
    made.reserve(count);
    for (int i = 0; i < count; ++i)
        made.append(std::make_shared<TVideoItem>(nullptr));
    qint64 sink = 0;

    double t = CpuSeconds();
    TRowList list;
    for (const TVideoItemPtr &item : std::as_const(made))
        list.Append(item);
    const double listAppend = CpuSeconds() - t;
    t = CpuSeconds();
    for (int k = 0; k < count; ++k)
        sink += list.IndexOf(made.at((k * 7919) % count));
    const double listAsk = CpuSeconds() - t;
    t = CpuSeconds();
    for (int k = 0; k < removals; ++k) {
        list.Remove(list.Count() / 2);
        sink += list.IndexOf(list.Last());
    }
    const double listRemove = CpuSeconds() - t;

    QList<std::shared_ptr<TNumberedRow>> numbered;
    numbered.reserve(count);
    for (int i = 0; i < count; ++i)
        numbered.append(std::make_shared<TNumberedRow>());
    t = CpuSeconds();
    QList<std::shared_ptr<TNumberedRow>> plain;
    for (const std::shared_ptr<TNumberedRow> &row : std::as_const(numbered)) {
        row->Index = int(plain.size());
        plain.append(row);
    }
    const double plainAppend = CpuSeconds() - t;
    t = CpuSeconds();
    for (int k = 0; k < count; ++k)
        sink += numbered.at((k * 7919) % count)->Index;
    const double plainAsk = CpuSeconds() - t;
    t = CpuSeconds();
    for (int k = 0; k < removals; ++k) {
        plain.removeAt(plain.size() / 2);
        for (int i = 0; i < plain.size(); ++i)
            plain.at(i)->Index = i;
        sink += plain.last()->Index;
    }
    const double plainRemove = CpuSeconds() - t;

    const auto line = [](const char *what, double mine, double before) {
        std::printf("%-8s %.4f s  (numbered rows %.4f s, ratio %.2f)\n", what, mine, before,
                    before > 0 ? mine / before : 0.0);
    };
    std::printf("rows %d, removals %d\n", count, removals);
    line("append", listAppend, plainAppend);
    line("ask", listAsk, plainAsk);
    line("remove", listRemove, plainRemove);
    std::fprintf(stderr, "(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // QImage's JPEG writer is a plug-in of the GUI module; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return Fail(QStringLiteral("usage: mvd_bench make-project|write-project|parsers|rows ..."));
    if (args.first() == QLatin1String("make-project"))
        return MakeProject(args.mid(1));
    if (args.first() == QLatin1String("write-project"))
        return WriteProject(args.mid(1));
    if (args.first() == QLatin1String("parsers"))
        return Parsers(args.mid(1));
    if (args.first() == QLatin1String("rows"))
        return Rows(args.mid(1));
    return Fail(QStringLiteral("unknown command ") + args.first());
}
