#include "DashFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace mvdtest {

namespace {

struct TMediaSpec
{
    const char *Id;
    const char *File;
    const char *Mime;
    const char *Codecs;
    bool Video;
};

const TMediaSpec kMedia[] = {
    {"137", "137.mp4", "video/mp4", "avc1.4d400d", true},
    {"248", "248.webm", "video/webm", "vp9", true},
    {"140", "140.m4a", "audio/mp4", "mp4a.40.2", false},
    {"251", "251.webm", "audio/webm", "opus", false},
};

constexpr int kWidth = 320;
constexpr int kHeight = 180;

QStringList EncoderArgs(const QString &id, int seconds)
{
    const QString dur = QString::number(seconds);
    const QString video = QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(kWidth).arg(kHeight).arg(dur);
    if (id == QLatin1String("137"))
        return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), video, QStringLiteral("-an"),
                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-movflags"),
                QStringLiteral("+faststart")};
    if (id == QLatin1String("248"))
        return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), video, QStringLiteral("-an"),
                QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), QStringLiteral("-deadline"), QStringLiteral("realtime"),
                QStringLiteral("-cpu-used"), QStringLiteral("8"), QStringLiteral("-b:v"), QStringLiteral("150k")};
    if (id == QLatin1String("140"))
        return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:sample_rate=44100:duration=") + dur, QStringLiteral("-vn"),
                QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")};
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=660:sample_rate=48000:duration=") + dur, QStringLiteral("-vn"),
            QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-b:a"), QStringLiteral("48k")};
}

QString SubtitleText(const QString &lang, int seconds)
{
    // Real sites' tracks carry "Kind" and "Language" header lines; the SubRip conversion
    // relies on the latter.
    QString text = QStringLiteral("WEBVTT\nKind: captions\nLanguage: ") + lang + QStringLiteral("\n\n");
    for (int s = 0; s < seconds; ++s) {
        text += QStringLiteral("00:00:%1.000 --> 00:00:%2.000\n")
                    .arg(s, 2, 10, QLatin1Char('0'))
                    .arg(s + 1, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("Line %1 (%2)\n\n").arg(s + 1).arg(lang);
    }
    return text;
}

QByteArray ContentTypeOf(const QString &fileName)
{
    for (const TMediaSpec &m : kMedia)
        if (fileName == QLatin1String(m.File))
            return QByteArray(m.Mime);
    if (fileName.endsWith(QLatin1String(".vtt")))
        return "text/vtt";
    return "application/octet-stream";
}

// Answers a file with byte-range support.
HttpResponse FileResponse(const QString &filePath, const QByteArray &contentType, const RecordedRequest &request)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return HttpResponse{404, {}, "Not Found"};
    const QByteArray all = f.readAll();
    HttpResponse r;
    r.Headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    r.Headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    const QByteArray range = request.Header("Range").trimmed();
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(range));
    if (!range.isEmpty() && m.hasMatch() && !(m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        const qint64 size = all.size();
        qint64 first = 0;
        qint64 last = size - 1;
        if (m.captured(1).isEmpty()) {
            first = qMax<qint64>(0, size - m.captured(2).toLongLong());
        } else {
            first = m.captured(1).toLongLong();
            if (!m.captured(2).isEmpty())
                last = qMin(size - 1, m.captured(2).toLongLong());
        }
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
        r.Body = all.mid(first, last - first + 1);
        return r;
    }
    r.Body = all;
    return r;
}

} // namespace

DashFixture::DashFixture(const DashFixtureOptions &options)
    : FDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mvd-dash-XXXXXX")))
    , FServer(std::make_unique<LocalHttpServer>())
    , FManifestName(options.ManifestName)
{
    if (!FDir->isValid()) {
        FErrorMsg = QStringLiteral("cannot create a temporary folder");
        return;
    }
    if (!FServer->IsListening()) {
        FErrorMsg = QStringLiteral("the local HTTP server does not listen");
        return;
    }
    if (!MakeMedia(options))
        return;
    Serve(options);
    FReady = true;
}

DashFixture::~DashFixture() = default;

QStringList DashFixture::FormatIds()
{
    QStringList ids;
    for (const TMediaSpec &m : kMedia)
        ids << QString::fromLatin1(m.Id);
    return ids;
}

QString DashFixture::ManifestUrl() const
{
    return FServer->Url(QLatin1Char('/') + FManifestName);
}

QString DashFixture::FileUrl(const QString &fileName) const
{
    return FServer->Url(QLatin1Char('/') + fileName);
}

QString DashFixture::MediaDir() const
{
    return FDir->path();
}

QString DashFixture::MediaFile(const QString &formatId) const
{
    for (const TMediaSpec &m : kMedia)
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
    const int seconds = qMax(1, options.Seconds);
    for (const TMediaSpec &m : kMedia) {
        QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                         QStringLiteral("-y")};
        args << EncoderArgs(QString::fromLatin1(m.Id), seconds) << FDir->filePath(QString::fromLatin1(m.File));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(ffmpeg, args);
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
        f.write(SubtitleText(lang, seconds).toUtf8());
    }

    QString mpd = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
                      "mediaPresentationDuration=\"PT%1S\" minBufferTime=\"PT1S\" "
                      "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
                      "  <Period id=\"0\" start=\"PT0S\" duration=\"PT%1S\">\n")
                      .arg(seconds);
    for (const TMediaSpec &m : kMedia) {
        const QString id = QString::fromLatin1(m.Id);
        const qint64 size = QFileInfo(FDir->filePath(QString::fromLatin1(m.File))).size();
        const qint64 bandwidth = qMax<qint64>(1000, size * 8 / seconds);
        if (m.Video) {
            mpd += QStringLiteral("    <AdaptationSet mimeType=\"%1\" contentType=\"video\">\n"
                                  "      <Representation id=\"%2\" codecs=\"%3\" width=\"%4\" height=\"%5\" "
                                  "frameRate=\"25\" bandwidth=\"%6\"><BaseURL>%7</BaseURL></Representation>\n"
                                  "    </AdaptationSet>\n")
                       .arg(QString::fromLatin1(m.Mime), id, QString::fromLatin1(m.Codecs))
                       .arg(kWidth)
                       .arg(kHeight)
                       .arg(bandwidth)
                       .arg(QString::fromLatin1(m.File));
        } else {
            mpd += QStringLiteral("    <AdaptationSet mimeType=\"%1\" contentType=\"audio\">\n"
                                  "      <Representation id=\"%2\" codecs=\"%3\" audioSamplingRate=\"%4\" "
                                  "bandwidth=\"%5\"><BaseURL>%6</BaseURL></Representation>\n"
                                  "    </AdaptationSet>\n")
                       .arg(QString::fromLatin1(m.Mime), id, QString::fromLatin1(m.Codecs))
                       .arg(id == QLatin1String("140") ? 44100 : 48000)
                       .arg(bandwidth)
                       .arg(QString::fromLatin1(m.File));
        }
    }
    for (const QString &lang : options.SubtitleLangs) {
        mpd += QStringLiteral("    <AdaptationSet mimeType=\"text/vtt\" contentType=\"text\" lang=\"%1\">\n"
                              "      <Representation id=\"sub-%1\" bandwidth=\"256\"><BaseURL>%1.vtt</BaseURL>"
                              "</Representation>\n"
                              "    </AdaptationSet>\n")
                   .arg(lang);
    }
    mpd += QStringLiteral("  </Period>\n</MPD>\n");
    FManifest = mpd;
    return true;
}

void DashFixture::Serve(const DashFixtureOptions &options)
{
    HttpResponse manifest;
    manifest.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/dash+xml")));
    manifest.Body = FManifest.toUtf8();
    FServer->SetRoute(QLatin1Char('/') + FManifestName, manifest);

    QStringList files;
    for (const TMediaSpec &m : kMedia)
        files << QString::fromLatin1(m.File);
    for (const QString &lang : options.SubtitleLangs)
        files << lang + QStringLiteral(".vtt");
    for (const QString &file : files)
        ServeMediaFile(file);
}

void DashFixture::ServeMediaFile(const QString &fileName)
{
    const QString path = FDir->filePath(fileName);
    const QByteArray type = ContentTypeOf(fileName);
    FServer->SetHandler(QLatin1Char('/') + fileName,
                        [path, type](const RecordedRequest &r) { return FileResponse(path, type, r); });
}

} // namespace mvdtest
