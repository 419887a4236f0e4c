/*
 * Makes a small DASH site for tests: it generates media with ffmpeg, writes subtitle files and a
 * manifest, and serves them from a local HTTP server. The constructor runs the steps in order, and
 * FReady is set only after the last one; a failed step leaves its reason in FErrorMsg. The media
 * tables drive everything: MediaOf selects the entries, and encoding, manifest and routes all work
 * from that selection, so an entry added to a table reaches all three. Media and subtitles are
 * read from the temporary folder at each request, while the manifest is a fixed response.
 */
#include "DashFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace mvdtest {

namespace {

// One stream of the fixture. The tables fill it by position, so the order of the fields matters,
// and a new field belongs at the end with a default.
struct TMediaSpec
{
    // Used both as the representation's id in the manifest and as the format id that tests look
    // up.
    const char *Id;
    // Name in the temporary folder, in the manifest's BaseURL and in the served path. Its
    // extension also tells ffmpeg which container to write.
    const char *File;
    const char *Mime;
    const char *Codecs;
    // Selects the kind of adaptation set. A stream that carries both picture and sound, such as
    // av-180p, counts as video.
    bool Video;
    int Width = 320;
    int Height = 180;
    // Selects the branch in EncoderArgs and must match one of its names exactly; anything else is
    // encoded as Opus.
    const char *Encoder = ""; // "h264", "vp9", "aac", "opus", "h264+aac"
    // The size the manifest announces, where it differs from the media's own: the program
    // names another site's stream by the catalogue only where the stream is what the
    // catalogue says (137 and 248 are 1080p there), and tiny media keeps the tests fast.
    int ManifestWidth = 0;
    // Zero means that the media's real size is announced. Stream 137 is encoded at 320x180 but
    // announced as 1920x1080.
    int ManifestHeight = 0;
};

// Streams named by the catalogue's codes.
const TMediaSpec kMedia[] = {
    {"137", "137.mp4", "video/mp4", "avc1.4d400d", true, 320, 180, "h264", 1920, 1080},
    {"248", "248.webm", "video/webm", "vp9", true, 320, 180, "vp9", 1920, 1080},
    {"140", "140.m4a", "audio/mp4", "mp4a.40.2", false, 0, 0, "aac"},
    {"251", "251.webm", "audio/webm", "opus", false, 0, 0, "opus"},
};

// Streams named as most sites name them.
const TMediaSpec kSiteMedia[] = {
    {"video-240p", "video-240p.mp4", "video/mp4", "avc1.4d400d", true, 426, 240, "h264"},
    {"video-240p-vp9", "video-240p-vp9.webm", "video/webm", "vp9", true, 426, 240, "vp9"},
    {"audio-en", "audio-en.m4a", "audio/mp4", "mp4a.40.2", false, 0, 0, "aac"},
    {"audio-opus", "audio-opus.webm", "audio/webm", "opus", false, 0, 0, "opus"},
    {"av-180p", "av-180p.mp4", "video/mp4", "avc1.4d400d,mp4a.40.2", true, 320, 180, "h264+aac"},
};

// A second audio language of the site-style streams.
const TMediaSpec kGermanAudio = {"audio-de", "audio-de.m4a", "audio/mp4", "mp4a.40.2", false, 0, 0, "aac"};

// The order of the returned list is the order of the sets in the manifest. The German track exists
// only in the site style, so the flag has no effect on the catalogue streams.
QList<TMediaSpec> MediaOf(bool siteStyle, bool german = false)
{
    QList<TMediaSpec> list;
    if (siteStyle) {
        for (const TMediaSpec &m : kSiteMedia)
            list.append(m);
        if (german)
            list.append(kGermanAudio);
    } else {
        for (const TMediaSpec &m : kMedia)
            list.append(m);
    }
    return list;
}

// Returns the input and codec options only; the caller puts the general options in front and the
// output path behind. The sources are ffmpeg's own generators, so no sample files are needed.
QStringList EncoderArgs(const TMediaSpec &m, int seconds)
{
    const QString dur = QString::number(seconds);
    // For a 320x180 stream of 3 seconds this reads "testsrc=size=320x180:rate=25:duration=3".
    const QString video =
        QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(m.Width).arg(m.Height).arg(dur);
    const QString enc = QLatin1String(m.Encoder);
    // A keyframe every second, as streaming sites cut their video.
    const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("25"),
                           QStringLiteral("-preset"),
                           QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                           QStringLiteral("-movflags"), QStringLiteral("+faststart")};
    // Here -an keeps the file to video only. The shared list adds faststart, which moves the MP4
    // index to the front so that a reader over HTTP need not fetch the end of the file first.
    if (enc == QLatin1String("h264"))
        return QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), video,
                           QStringLiteral("-an")}
            + h264;
    // Two generated inputs, picture and tone, go into one file; -shortest ends it with the shorter
    // of the two.
    if (enc == QLatin1String("h264+aac"))
        return QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), video,
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=550:sample_rate=44100:duration=") + dur}
            + h264 + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                                 QStringLiteral("64k"), QStringLiteral("-shortest")};
    // The realtime deadline and the high cpu-used value give up quality for speed, as VP9 is
    // otherwise slow to encode. At 25 frames a second, -g 25 again gives one keyframe per second.
    if (enc == QLatin1String("vp9"))
        return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), video, QStringLiteral("-an"),
                QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), QStringLiteral("-g"), QStringLiteral("25"),
                QStringLiteral("-deadline"), QStringLiteral("realtime"),
                QStringLiteral("-cpu-used"), QStringLiteral("8"), QStringLiteral("-b:v"), QStringLiteral("150k")};
    if (enc == QLatin1String("aac"))
        return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:sample_rate=44100:duration=") + dur, QStringLiteral("-vn"),
                QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")};
    // Reached by every name not handled above. The tone is generated at 48000 Hz, the rate the
    // manifest states for audio that is not AAC.
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=660:sample_rate=48000:duration=") + dur, QStringLiteral("-vn"),
            QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-b:a"), QStringLiteral("48k")};
}

QString SubtitleText(const QString &lang, int seconds, bool languageHeader)
{
    // Some sites' tracks carry "Kind" and "Language" header lines; most carry none.
    QString text = languageHeader
        ? QStringLiteral("WEBVTT\nKind: captions\nLanguage: ") + lang + QStringLiteral("\n\n")
        : QStringLiteral("WEBVTT\n\n");
    // The minutes are fixed at 00, so the times hold for lengths up to 59 seconds.
    for (int s = 0; s < seconds; ++s) {
        text += QStringLiteral("00:00:%1.000 --> 00:00:%2.000\n")
                    .arg(s, 2, 10, QLatin1Char('0'))
                    .arg(s + 1, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("Line %1 (%2)\n\n").arg(s + 1).arg(lang);
    }
    return text;
}

// The separator before the fraction is the caller's choice: SRT uses a comma, TTML a full stop.
QString Clock(int s, QChar fraction)
{
    return QStringLiteral("00:00:%1%2000").arg(s, 2, 10, QLatin1Char('0')).arg(fraction);
}

// SRT numbers its cues from 1. The first placeholder stands in the pattern twice, so one argument
// fills both the cue number and the line's text.
QString SrtText(const QString &lang, int seconds)
{
    QString text;
    for (int s = 0; s < seconds; ++s)
        text += QStringLiteral("%1\n%2 --> %3\nLine %1 (%4)\n\n")
                    .arg(s + 1)
                    .arg(Clock(s, QLatin1Char(',')), Clock(s + 1, QLatin1Char(',')), lang);
    return text;
}

// The language is stated on the root element. The code goes into the XML without escaping, so it
// must hold no markup characters.
QString TtmlText(const QString &lang, int seconds)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<tt xmlns=\"http://www.w3.org/ns/ttml\" xml:lang=\"%1\"><body><div>\n")
                       .arg(lang);
    for (int s = 0; s < seconds; ++s)
        text += QStringLiteral("<p begin=\"%1\" end=\"%2\">Line %3 (%4)</p>\n")
                    .arg(Clock(s, QLatin1Char('.')), Clock(s + 1, QLatin1Char('.')))
                    .arg(s + 1)
                    .arg(lang);
    return text + QStringLiteral("</div></body></tt>\n");
}

QByteArray ContentTypeOf(const QString &fileName)
{
    // The tables come first because an extension alone does not separate video from audio:
    // 248.webm is video/webm while 251.webm is audio/webm.
    for (const bool site : {false, true})
        for (const TMediaSpec &m : MediaOf(site))
            if (fileName == QLatin1String(m.File))
                return QByteArray(m.Mime);
    if (fileName.endsWith(QLatin1String(".vtt")))
        return "text/vtt";
    if (fileName.endsWith(QLatin1String(".srt")))
        return "text/srt";
    if (fileName.endsWith(QLatin1String(".ttml")))
        return "application/ttml+xml";
    // Names that are in neither table and have no known subtitle extension are sent as plain
    // bytes.
    return "application/octet-stream";
}

} // namespace

// Answers a file with byte-range support.
HttpResponse FileResponse(const QString &filePath, const QByteArray &contentType, const RecordedRequest &request)
{
    // The file is opened for each request, so a test that changes or removes it sees the effect on
    // the next one; a file that cannot be opened gives 404.
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return HttpResponse{404, {}, "Not Found"};
    const QByteArray all = f.readAll();
    HttpResponse r;
    r.Headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    r.Headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    const QByteArray range = request.Header("Range").trimmed();
    // Accepts a single range, with either end left out. A header with several ranges does not
    // match and is answered with the whole file.
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(range));
    // "bytes=-" matches the pattern but names no range, so it too gets the whole file.
    if (!range.isEmpty() && m.hasMatch() && !(m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        const qint64 size = all.size();
        qint64 first = 0;
        qint64 last = size - 1;
        if (m.captured(1).isEmpty()) {
            // With no start, the number counts bytes from the end: for 1000 bytes, "bytes=-200"
            // gives 800 to 999. Asking for more than there is starts at 0.
            first = qMax<qint64>(0, size - m.captured(2).toLongLong());
        } else {
            // With 1000 bytes, "bytes=100-" runs to 999, and "bytes=100-5000" is cut to the same
            // end.
            first = m.captured(1).toLongLong();
            if (!m.captured(2).isEmpty())
                last = qMin(size - 1, m.captured(2).toLongLong());
        }
        // A start at or past the end cannot be met: "bytes=1000-" on 1000 bytes is refused, as is
        // a reversed range or a range on an empty file. The reply states the real size so that the
        // client can correct itself.
        if (first >= size || first > last) {
            HttpResponse bad;
            bad.Status = 416;
            bad.Headers.append(qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)));
            return bad;
        }
        r.Status = 206;
        r.Headers.append(qMakePair(QByteArray("Content-Range"),
                                   "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                       + QByteArray::number(size)));
        // Both ends are inclusive, hence the + 1: 100 to 199 is 100 bytes.
        r.Body = all.mid(first, last - first + 1);
        return r;
    }
    r.Body = all;
    return r;
}

// Reports failure through FErrorMsg instead of throwing, so a user of the fixture has to check
// that it is ready before asking for addresses or files.
DashFixture::DashFixture(const DashFixtureOptions &options)
    : FDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mvd-dash-XXXXXX")))
    , FServer(std::make_unique<LocalHttpServer>())
    , FManifestName(options.ManifestName)
    , FSiteStyle(options.SiteStyle)
    , FGerman(options.SiteStyle && options.GermanAudio)
{
    if (!FDir->isValid()) {
        FErrorMsg = QStringLiteral("cannot create a temporary folder");
        return;
    }
    if (!FServer->IsListening()) {
        FErrorMsg = QStringLiteral("the local HTTP server does not listen");
        return;
    }
    // Must come before Serve, which publishes the manifest text built here. On failure MakeMedia
    // has already stored the reason.
    if (!MakeMedia(options))
        return;
    Serve(options);
    FReady = true;
}

// Releasing FDir deletes the temporary folder, so paths from MediaDir and MediaFile are good only
// while the fixture lives.
DashFixture::~DashFixture() = default;

// Needs no fixture and so no ffmpeg. The German track is optional and is not in this list.
QStringList DashFixture::FormatIds(bool siteStyle)
{
    QStringList ids;
    for (const TMediaSpec &m : MediaOf(siteStyle))
        ids << QString::fromLatin1(m.Id);
    return ids;
}

QString DashFixture::ManifestUrl() const
{
    return FServer->Url(QLatin1Char('/') + FManifestName);
}

// Only joins the address; whether a route exists for the name is not checked.
QString DashFixture::FileUrl(const QString &fileName) const
{
    return FServer->Url(QLatin1Char('/') + fileName);
}

QString DashFixture::MediaDir() const
{
    return FDir->path();
}

// Searches the streams of this fixture's own style, so an id of the other style, or "audio-de"
// without the German option, gives an empty string.
QString DashFixture::MediaFile(const QString &formatId) const
{
    for (const TMediaSpec &m : MediaOf(FSiteStyle, FGerman))
        if (formatId == QLatin1String(m.Id))
            return FDir->filePath(QString::fromLatin1(m.File));
    return QString();
}

bool DashFixture::MakeMedia(const DashFixtureOptions &options)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        FErrorMsg = QStringLiteral("ffmpeg is not installed");
        return false;
    }
    // Zero or negative lengths become 1, which also keeps the division for the bandwidth valid.
    const int seconds = qMax(1, options.Seconds);
    const QList<TMediaSpec> media = MediaOf(options.SiteStyle, FGerman);
    for (const TMediaSpec &m : media) {
        // Keeps ffmpeg from reading the test's standard input, limits its output to errors, and
        // lets it overwrite without asking.
        QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                         QStringLiteral("-y")};
        args << EncoderArgs(m, seconds) << FDir->filePath(QString::fromLatin1(m.File));
        QProcess p;
        // ffmpeg reports on the error channel; merging the channels lets readAll put that text
        // into the failure message.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(ffmpeg, args);
        // The wait fails both when ffmpeg does not start and when it takes longer than 120
        // seconds. The exit code means something only after a normal exit, so that is tested
        // first.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            FErrorMsg = QStringLiteral("ffmpeg could not make %1: %2")
                            .arg(QString::fromLatin1(m.File), QString::fromLocal8Bit(p.readAll()).trimmed());
            return false;
        }
    }
    for (const QString &lang : options.SubtitleLangs) {
        QFile f(FDir->filePath(lang + QStringLiteral(".vtt")));
        if (!f.open(QIODevice::WriteOnly)) {
            FErrorMsg = QStringLiteral("cannot write ") + f.fileName();
            return false;
        }
        // The header lines are written unless the language is listed as going without them; the
        // manifest names the language in either case.
        f.write(SubtitleText(lang, seconds, !options.SubtitlesWithoutLanguage.contains(lang)).toUtf8());
    }
    // Both lists go through one loop, and membership in the SRT list decides the format. A
    // language should therefore stand in only one of the two.
    for (const QString &lang : options.SrtSubtitleLangs + options.TtmlSubtitleLangs) {
        const bool srt = options.SrtSubtitleLangs.contains(lang);
        QFile f(FDir->filePath(lang + (srt ? QStringLiteral(".srt") : QStringLiteral(".ttml"))));
        if (!f.open(QIODevice::WriteOnly)) {
            FErrorMsg = QStringLiteral("cannot write ") + f.fileName();
            return false;
        }
        f.write((srt ? SrtText(lang, seconds) : TtmlText(lang, seconds)).toUtf8());
    }

    // The first placeholder occurs twice, so the presentation and its single period get the same
    // duration.
    QString mpd = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
                      "mediaPresentationDuration=\"PT%1S\" minBufferTime=\"PT1S\" "
                      "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
                      "  <Period id=\"0\" start=\"PT0S\" duration=\"PT%1S\">\n")
                      .arg(seconds);
    for (const TMediaSpec &m : media) {
        const QString id = QString::fromLatin1(m.Id);
        const qint64 size = QFileInfo(FDir->filePath(QString::fromLatin1(m.File))).size();
        // Average bits per second from the real file: 48000 bytes over 3 seconds give 128000. Very
        // small files are raised to 1000.
        const qint64 bandwidth = qMax<qint64>(1000, size * 8 / seconds);
        if (m.Video) {
            // Each further arg call fills the lowest placeholder left, so the calls must stay in
            // this order. Every stream gets a set of its own, and a stream with sound lists both
            // codecs here.
            mpd += QStringLiteral("    <AdaptationSet mimeType=\"%1\" contentType=\"video\">\n"
                                  "      <Representation id=\"%2\" codecs=\"%3\" width=\"%4\" height=\"%5\" "
                                  "frameRate=\"25\" bandwidth=\"%6\"><BaseURL>%7</BaseURL></Representation>\n"
                                  "    </AdaptationSet>\n")
                       .arg(QString::fromLatin1(m.Mime), id, QString::fromLatin1(m.Codecs))
                       .arg(m.ManifestWidth > 0 ? m.ManifestWidth : m.Width)
                       .arg(m.ManifestHeight > 0 ? m.ManifestHeight : m.Height)
                       .arg(bandwidth)
                       .arg(QString::fromLatin1(m.File));
        } else {
            // With two languages each audio set says its own, as sites with dubbed tracks do.
            const QString id8 = QString::fromLatin1(m.Id);
            // Without the German track there is one language and no attribute. With it, "audio-de"
            // is marked de and the other audio streams, Opus included, en.
            const QString lang = !FGerman || !id8.startsWith(QLatin1String("audio-"))
                ? QString()
                : id8 == QLatin1String("audio-de") ? QStringLiteral(" lang=\"de\"") : QStringLiteral(" lang=\"en\"");
            mpd += (QStringLiteral("    <AdaptationSet mimeType=\"%1\" contentType=\"audio\"") + lang
                    + QStringLiteral(">\n"
                                     "      <Representation id=\"%2\" codecs=\"%3\" audioSamplingRate=\"%4\" "
                                     "bandwidth=\"%5\"><BaseURL>%6</BaseURL></Representation>\n"
                                     "    </AdaptationSet>\n"))
                       .arg(QString::fromLatin1(m.Mime), id, QString::fromLatin1(m.Codecs))
                       .arg(QLatin1String(m.Encoder) == QLatin1String("aac") ? 44100 : 48000)
                       .arg(bandwidth)
                       .arg(QString::fromLatin1(m.File));
        }
    }
    // The id and the BaseURL both come from the language code: "en" gives sub-en and en.vtt, the
    // name under which the file was written above.
    for (const QString &lang : options.SubtitleLangs) {
        mpd += QStringLiteral("    <AdaptationSet mimeType=\"text/vtt\" contentType=\"text\" lang=\"%1\">\n"
                              "      <Representation id=\"sub-%1\" bandwidth=\"256\"><BaseURL>%1.vtt</BaseURL>"
                              "</Representation>\n"
                              "    </AdaptationSet>\n")
                   .arg(lang);
    }
    // The format is chosen by the same test as in the writing loop, so that the BaseURL names a
    // file which was really written.
    for (const QString &lang : options.SrtSubtitleLangs + options.TtmlSubtitleLangs) {
        const bool srt = options.SrtSubtitleLangs.contains(lang);
        mpd += QStringLiteral("    <AdaptationSet mimeType=\"%2\" contentType=\"text\" lang=\"%1\">\n"
                              "      <Representation id=\"sub-%1\" bandwidth=\"256\"><BaseURL>%1.%3</BaseURL>"
                              "</Representation>\n"
                              "    </AdaptationSet>\n")
                   .arg(lang, QLatin1String(srt ? "text/srt" : "application/ttml+xml"),
                        QLatin1String(srt ? "srt" : "ttml"));
    }
    mpd += QStringLiteral("  </Period>\n</MPD>\n");
    // Stored only when all files have been made, so a failed run leaves no manifest that points at
    // missing media.
    FManifest = mpd;
    return true;
}

void DashFixture::Serve(const DashFixtureOptions &options)
{
    HttpResponse manifest;
    manifest.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/dash+xml")));
    manifest.Body = FManifest.toUtf8();
    FServer->SetRoute(QLatin1Char('/') + FManifestName, manifest);

    // These names have to match the BaseURL entries of the manifest; one left out here would be
    // announced but have no route.
    QStringList files;
    for (const TMediaSpec &m : MediaOf(options.SiteStyle, FGerman))
        files << QString::fromLatin1(m.File);
    for (const QString &lang : options.SubtitleLangs)
        files << lang + QStringLiteral(".vtt");
    for (const QString &lang : options.SrtSubtitleLangs)
        files << lang + QStringLiteral(".srt");
    for (const QString &lang : options.TtmlSubtitleLangs)
        files << lang + QStringLiteral(".ttml");
    for (const QString &file : files)
        ServeMediaFile(file);
}

// The file is not opened here, so it need not exist yet when the route is added.
void DashFixture::ServeMediaFile(const QString &fileName)
{
    const QString path = FDir->filePath(fileName);
    const QByteArray type = ContentTypeOf(fileName);
    // The handler outlives this call, so it holds the path and type as copies and does not refer
    // to the fixture.
    FServer->SetHandler(QLatin1Char('/') + fileName,
                        [path, type](const RecordedRequest &r) { return FileResponse(path, type, r); });
}

} // namespace mvdtest
