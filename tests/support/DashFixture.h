#pragma once
// A small DASH "video site" on 127.0.0.1 for end-to-end tests with the real engine.
//
// The fixture makes tiny media with FFmpeg's lavfi sources (a few seconds, 320x180) and
// serves them with a DASH manifest from a LocalHttpServer. yt-dlp's generic extractor reads
// the manifest and reports each Representation id as the "format_id" and each text/vtt
// AdaptationSet as a subtitle of its "lang", so the codes below drive the real catalogue
// mapping, the real download chain and the real mux:
//
//   id   file        content                              mime type
//   137  137.mp4     H.264 video only, 320x180, 25 fps    video/mp4   (announced as 1920x1080)
//   248  248.webm    VP9 video only, 320x180, 25 fps      video/webm  (announced as 1920x1080)
//   140  140.m4a     AAC audio, 44.1 kHz                  audio/mp4
//   251  251.webm    Opus audio, 48 kHz                   audio/webm
//   <lang>.vtt       WebVTT subtitle per language         text/vtt  (lang attribute = code)
//
// Usage:
//   mvdtest::DashFixture dash;                      // makes the media and starts serving
//   if (!dash.IsReady()) QSKIP(qPrintable(dash.ErrorMsg()));   // no ffmpeg or encoder
//   QString link = dash.ManifestUrl();              // "http://127.0.0.1:<port>/video.mpd"
//   ... run yt-dlp on link ...
//   dash.Server().Requests();                       // what the engine asked for
//
// Media files answer byte ranges ("Range: bytes=a-b" -> 206 with Content-Range), as a
// real media server does; the manifest is served as application/dash+xml. Everything lives
// in a private temporary folder that goes with the fixture.
#include "LocalHttpServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace mvdtest {

struct DashFixtureOptions
{
    int Seconds = 2;                                      // length of every stream
    QStringList SubtitleLangs = {QStringLiteral("en")};   // one text/vtt AdaptationSet each
    QString ManifestName = QStringLiteral("video.mpd");   // the manifest's path on the server
    // Streams named as most sites name them instead of the catalogue's codes:
    //   video-240p      H.264 video only, 426x240        video/mp4
    //   video-240p-vp9  VP9 video only, 426x240          video/webm
    //   audio-en        AAC audio                        audio/mp4
    //   audio-opus      Opus audio                       audio/webm
    //   av-180p         H.264 and AAC together, 320x180  video/mp4
    bool SiteStyle = false;
    // With SiteStyle: a German AAC track "audio-de" beside "audio-en", each audio
    // AdaptationSet with its "lang" (en, de).
    bool GermanAudio = false;
    // Languages whose track has no "Kind"/"Language" header lines (as most sites write).
    QStringList SubtitlesWithoutLanguage;
    // Languages the site offers only as SRT (<lang>.srt, text/srt) or only as TTML
    // (<lang>.ttml, application/ttml+xml), as many sites other than the catalogue's do.
    QStringList SrtSubtitleLangs;
    QStringList TtmlSubtitleLangs;
};

// Answers a file with byte-range support ("Range: bytes=a-b" -> 206), as media servers do.
HttpResponse FileResponse(const QString &filePath, const QByteArray &contentType, const RecordedRequest &request);

class DashFixture
{
public:
    explicit DashFixture(const DashFixtureOptions &options = DashFixtureOptions());
    ~DashFixture();
    DashFixture(const DashFixture &) = delete;
    DashFixture &operator=(const DashFixture &) = delete;

    // False when the media could not be made (no ffmpeg, a missing encoder) or the server
    // does not listen; ErrorMsg says why.
    bool IsReady() const { return FReady; }
    QString ErrorMsg() const { return FErrorMsg; }

    // Address of the manifest, to hand to the engine as the video link.
    QString ManifestUrl() const;
    // Address of one served file ("137.mp4", "en.vtt", ...).
    QString FileUrl(const QString &fileName) const;
    // The folder with the generated files.
    QString MediaDir() const;
    // Local path of the file behind a format id ("137" -> <MediaDir>/137.mp4); empty for
    // an unknown id.
    QString MediaFile(const QString &formatId) const;
    // The manifest text as served.
    QString Manifest() const { return FManifest; }
    // The format ids the manifest lists, in manifest order.
    static QStringList FormatIds(bool siteStyle = false);

    LocalHttpServer &Server() { return *FServer; }
    // Serves a generated file under its own name again (after a test replaced its route).
    void ServeMediaFile(const QString &fileName);

private:
    bool MakeMedia(const DashFixtureOptions &options);
    void Serve(const DashFixtureOptions &options);

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<LocalHttpServer> FServer;
    QString FManifestName;
    bool FSiteStyle = false;
    bool FGerman = false;
    QString FManifest;
    QString FErrorMsg;
    bool FReady = false;
};

} // namespace mvdtest
