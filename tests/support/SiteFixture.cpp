#include "SiteFixture.h"

#include "DashFixture.h"
#include "LocalMedia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStandardPaths>

namespace mvdtest {

namespace {

QByteArray ContentType(const QString &name)
{
    if (name.endsWith(QLatin1String(".mp4")))
        return "video/mp4";
    if (name.endsWith(QLatin1String(".m4a")))
        return "audio/mp4";
    if (name.endsWith(QLatin1String(".mp3")))
        return "audio/mpeg";
    if (name.endsWith(QLatin1String(".html")))
        return "text/html; charset=utf-8";
    if (name.endsWith(QLatin1String(".m3u8")))
        return "application/vnd.apple.mpegurl";
    if (name.endsWith(QLatin1String(".ts")))
        return "video/mp2t";
    if (name.endsWith(QLatin1String(".xml")))
        return "application/rss+xml";
    if (name.endsWith(QLatin1String(".jpg")))
        return "image/jpeg";
    return "application/octet-stream";
}

QString Feed(const LocalHttpServer &server, const QStringList &enclosures,
            const QStringList &titles = {QStringLiteral("First episode"), QStringLiteral("Second episode"),
                                         QStringLiteral("Third episode")},
            const QString &feedTitle = QStringLiteral("Local feed"), const QString &cover = QString(),
            const QString &guidPrefix = QStringLiteral("ep"))
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
                                 "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
                                 "<title>%2</title><link>%1/</link><description>Episodes</description>\n")
                      .arg(server.BaseUrl(), feedTitle);
    for (int i = 0; i < enclosures.size(); ++i) {
        const QString type = QString::fromLatin1(ContentType(enclosures.at(i)));
        const QString image = cover.isEmpty()
            ? QString()
            : QStringLiteral("<itunes:image href=\"%1\"/>").arg(server.Url(QLatin1Char('/') + cover));
        xml += QStringLiteral("<item><title>%1</title><guid>%2</guid>"
                              "<enclosure url=\"%3\" type=\"%4\" length=\"1000\"/>%5</item>\n")
                   .arg(titles.value(i, QStringLiteral("Episode %1").arg(i + 1)), guidPrefix + QString::number(i + 1),
                        server.Url(QLatin1Char('/') + enclosures.at(i)), type, image);
    }
    xml += QStringLiteral("</channel></rss>\n");
    return xml;
}

} // namespace

SiteFixture::SiteFixture(int Seconds)
    : FDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mvd-site-XXXXXX")))
    , FServer(std::make_unique<LocalHttpServer>())
{
    if (!FDir->isValid()) {
        FErrorMsg = QStringLiteral("cannot create a temporary folder");
        return;
    }
    if (!FServer->IsListening()) {
        FErrorMsg = QStringLiteral("the local HTTP server does not listen");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        FErrorMsg = QStringLiteral("ffmpeg is not installed");
        return;
    }
    FReady = Make(qMax(1, Seconds));
}

SiteFixture::~SiteFixture() = default;

bool SiteFixture::Make(int Seconds)
{
    const QString clip = FDir->filePath(QStringLiteral("clip.mp4"));
    if (!MakeTestClip(clip, Seconds)) {
        FErrorMsg = QStringLiteral("ffmpeg could not make the clip");
        return false;
    }
    QFile::copy(clip, FDir->filePath(QStringLiteral("first.mp4")));
    QFile::copy(clip, FDir->filePath(QStringLiteral("second.mp4")));
    int code = -1;
    const QByteArray mp3Out = RunCaptured(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=%1").arg(Seconds),
         QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), FDir->filePath(QStringLiteral("third.mp3"))},
        &code);
    if (code != 0) {
        FErrorMsg = QStringLiteral("ffmpeg could not make the MP3: ") + QString::fromLocal8Bit(mp3Out);
        return false;
    }
    // The picture a feed gives its episodes.
    const QByteArray coverOut = RunCaptured(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x320:rate=1"),
         QStringLiteral("-frames:v"), QStringLiteral("1"), FDir->filePath(QStringLiteral("cover.jpg"))},
        &code);
    if (code != 0) {
        FErrorMsg = QStringLiteral("ffmpeg could not make the cover: ") + QString::fromLocal8Bit(coverOut);
        return false;
    }
    const QByteArray m4aOut = RunCaptured(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=%1").arg(Seconds),
         QStringLiteral("-c:a"), QStringLiteral("aac"), FDir->filePath(QStringLiteral("third.m4a"))},
        &code);
    if (code != 0) {
        FErrorMsg = QStringLiteral("ffmpeg could not make the M4A: ") + QString::fromLocal8Bit(m4aOut);
        return false;
    }
    if (!MakeMediaPages(Seconds))
        return false;
    QDir(FDir->path()).mkdir(QStringLiteral("hls"));
    const QByteArray hlsOut = RunCaptured(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-i"), clip,
         QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("hls"),
         QStringLiteral("-hls_time"), QStringLiteral("1"), QStringLiteral("-hls_playlist_type"), QStringLiteral("vod"),
         FDir->filePath(QStringLiteral("hls/index.m3u8"))},
        &code);
    if (code != 0) {
        FErrorMsg = QStringLiteral("ffmpeg could not make the HLS playlist: ") + QString::fromLocal8Bit(hlsOut);
        return false;
    }

    const QStringList files = QDir(FDir->path()).entryList(QDir::Files);
    for (const QString &file : files) {
        const QString path = FDir->filePath(file);
        const QByteArray type = ContentType(file);
        FServer->SetHandler(QLatin1Char('/') + file,
                            [path, type](const RecordedRequest &r) { return FileResponse(path, type, r); });
    }
    const QStringList segments = QDir(FDir->filePath(QStringLiteral("hls"))).entryList(QDir::Files);
    for (const QString &file : segments) {
        const QString path = FDir->filePath(QStringLiteral("hls/") + file);
        const QByteArray type = ContentType(file);
        FServer->SetHandler(QStringLiteral("/hls/") + file,
                            [path, type](const RecordedRequest &r) { return FileResponse(path, type, r); });
    }
    HttpResponse feed;
    feed.Headers.append(qMakePair(QByteArray("Content-Type"), ContentType(QStringLiteral("feed.xml"))));
    feed.Body = Feed(*FServer, {QStringLiteral("first.mp4"), QStringLiteral("second.mp4"), QStringLiteral("third.mp3")})
                    .toUtf8();
    FServer->SetRoute(QStringLiteral("/feed.xml"), feed);
    HttpResponse broken = feed;
    broken.Body =
        Feed(*FServer, {QStringLiteral("first.mp4"), QStringLiteral("missing.mp4"), QStringLiteral("third.mp3")}).toUtf8();
    FServer->SetRoute(QStringLiteral("/broken-feed.xml"), broken);
    HttpResponse podcast = feed;
    podcast.Body = Feed(*FServer, {QStringLiteral("first.mp4"), QStringLiteral("second.mp4"), QStringLiteral("third.m4a")},
                        {QStringLiteral("Episode one"), QStringLiteral("Episode two"), QStringLiteral("Episode three")},
                        QStringLiteral("Local podcast"))
                       .toUtf8();
    FServer->SetRoute(QStringLiteral("/podcast.xml"), podcast);
    HttpResponse media = feed;
    media.Body = Feed(*FServer, {QStringLiteral("first.mp4"), QStringLiteral("fourth.m4a"), QStringLiteral("third.mp3")},
                      {QStringLiteral("Video episode"), QStringLiteral("Audio episode"), QStringLiteral("Song episode")},
                      QStringLiteral("Media feed"), QStringLiteral("cover.jpg"))
                     .toUtf8();
    FServer->SetRoute(QStringLiteral("/media-feed.xml"), media);
    HttpResponse page;
    page.Headers.append(qMakePair(QByteArray("Content-Type"), ContentType(QStringLiteral("chapters.html"))));
    page.Body = ChaptersPage(*FServer).toUtf8();
    FServer->SetRoute(QStringLiteral("/chapters.html"), page);
    return true;
}

QString SiteFixture::AddBigFeed(int Count)
{
    // Every episode is the same clip under its own address, so each request names its entry.
    const QString clip = FDir->filePath(QStringLiteral("clip.mp4"));
    QStringList enclosures;
    QStringList titles;
    for (int n = 1; n <= Count; ++n) {
        const QString name = QStringLiteral("big/%1.mp4").arg(n);
        enclosures << name;
        titles << QStringLiteral("Episode %1").arg(n);
        FServer->SetHandler(QLatin1Char('/') + name,
                            [clip](const RecordedRequest &r) { return FileResponse(clip, "video/mp4", r); });
    }
    HttpResponse feed;
    feed.Headers.append(qMakePair(QByteArray("Content-Type"), ContentType(QStringLiteral("feed.xml"))));
    feed.Body = Feed(*FServer, enclosures, titles, QStringLiteral("Big feed")).toUtf8();
    FServer->SetRoute(QStringLiteral("/big-feed.xml"), feed);
    return FServer->Url(QStringLiteral("/big-feed.xml"));
}

QString SiteFixture::PodcastEpisodeTitle(int n)
{
    return QStringLiteral("Episode %1 \u2013 caf\u00e9 talk").arg(n);
}

QString SiteFixture::AddPodcastFeed(int Count, const QList<int> &Missing)
{
    // Each episode has an address of its own (the same small MP3 behind all of them), so
    // every request names its entry.
    const QString mp3 = FDir->filePath(QStringLiteral("third.mp3"));
    const QString notes = QStringLiteral("<p>Show notes with links, \u201cquotes\u201d &amp; more.</p>")
                          + QStringLiteral("<p>A long paragraph of what the episode is about.</p>").repeated(40);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
                                 "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
                                 "<title>Weekly show</title><link>%1/</link><description>A weekly show</description>"
                                 "<itunes:image href=\"%2\"/>\n")
                      .arg(FServer->BaseUrl(), FServer->Url(QStringLiteral("/cover.jpg")));
    const QDateTime first(QDate(2012, 1, 2), QTime(6, 0), Qt::UTC);
    for (int n = Count; n >= 1; --n) {
        const QString name = QStringLiteral("/episodes/%1.mp3").arg(n);
        if (Missing.contains(n))
            FServer->RemoveRoute(name);
        else
            FServer->SetHandler(name, [mp3](const RecordedRequest &r) { return FileResponse(mp3, "audio/mpeg", r); });
        xml += QStringLiteral("<item><title>%1</title><guid isPermaLink=\"false\">show-%2-episode</guid>"
                              "<pubDate>%3</pubDate><description><![CDATA[%4]]></description>"
                              "<itunes:duration>00:%5:12</itunes:duration><itunes:episode>%2</itunes:episode>"
                              "<itunes:image href=\"%6\"/>"
                              "<enclosure url=\"%7\" length=\"24000000\" type=\"audio/mpeg\"/></item>\n")
                   .arg(PodcastEpisodeTitle(n).toHtmlEscaped())
                   .arg(n)
                   .arg(QLocale::c().toString(first.addDays(7 * (n - 1)), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000")),
                        notes)
                   .arg(n % 60, 2, 10, QLatin1Char('0'))
                   .arg(FServer->Url(QStringLiteral("/cover.jpg")), FServer->Url(name));
    }
    xml += QStringLiteral("</channel></rss>\n");
    HttpResponse feed;
    feed.Headers.append(qMakePair(QByteArray("Content-Type"), ContentType(QStringLiteral("feed.xml"))));
    feed.Body = xml.toUtf8();
    FServer->SetRoute(QStringLiteral("/podcast-feed.xml"), feed);
    return FServer->Url(QStringLiteral("/podcast-feed.xml"));
}

void SiteFixture::ServeFeed(const QString &path, const QStringList &enclosures, const QString &guidPrefix)
{
    HttpResponse feed;
    feed.Headers.append(qMakePair(QByteArray("Content-Type"), ContentType(QStringLiteral("feed.xml"))));
    feed.Body = Feed(*FServer, enclosures, {QStringLiteral("First episode"), QStringLiteral("Second episode"),
                                            QStringLiteral("Third episode")},
                     QStringLiteral("Local feed"), QString(), guidPrefix)
                    .toUtf8();
    FServer->SetRoute(path, feed);
}

void SiteFixture::ServeVideoPage(const QString &path, const QString &title, const QString &description,
                                 const QString &media)
{
    const QJsonObject video{{QStringLiteral("@context"), QStringLiteral("https://schema.org")},
                            {QStringLiteral("@type"), QStringLiteral("VideoObject")},
                            {QStringLiteral("name"), title},
                            {QStringLiteral("description"), description},
                            {QStringLiteral("uploadDate"), QStringLiteral("2024-05-17")},
                            {QStringLiteral("contentUrl"), FServer->Url(QLatin1Char('/') + media)}};
    // "</" would end the script element early.
    QByteArray data = QJsonDocument(video).toJson(QJsonDocument::Compact);
    data.replace("</", "<\\/");
    HttpResponse page;
    page.Headers.append(qMakePair(QByteArray("Content-Type"), ContentType(QStringLiteral("page.html"))));
    page.Body = "<!DOCTYPE html><html><head><script type=\"application/ld+json\">" + data
                + "</script></head><body></body></html>\n";
    FServer->SetRoute(path, page);
}

bool SiteFixture::ServeCopy(const QString &file, const QString &newName)
{
    const QString path = FDir->filePath(newName);
    QFile::remove(path);
    if (!QFile::copy(FDir->filePath(file), path))
        return false;
    const QByteArray type = ContentType(newName);
    FServer->SetHandler(QLatin1Char('/') + newName,
                        [path, type](const RecordedRequest &r) { return FileResponse(path, type, r); });
    return true;
}

void SiteFixture::ServeHlsAt(const QString &folder)
{
    const QStringList files = QDir(FDir->filePath(QStringLiteral("hls"))).entryList(QDir::Files);
    for (const QString &file : files) {
        const QString path = FDir->filePath(QStringLiteral("hls/") + file);
        const QByteArray type = ContentType(file);
        FServer->SetHandler(QLatin1Char('/') + folder + QLatin1Char('/') + file,
                            [path, type](const RecordedRequest &r) { return FileResponse(path, type, r); });
    }
}

bool SiteFixture::MakeMediaPages(int Seconds)
{
    int code = -1;
    const QByteArray m4aOut = RunCaptured(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=%1").arg(Seconds),
         QStringLiteral("-c:a"), QStringLiteral("aac"), FDir->filePath(QStringLiteral("fourth.m4a"))},
        &code);
    if (code != 0) {
        FErrorMsg = QStringLiteral("ffmpeg could not make the M4A: ") + QString::fromLocal8Bit(m4aOut);
        return false;
    }
    const QString plain = FDir->filePath(QStringLiteral("six.mp4"));
    if (!MakeTestClip(plain, kChapterSeconds)) {
        FErrorMsg = QStringLiteral("ffmpeg could not make the six-second clip");
        return false;
    }
    // Three chapters of two seconds, written into the file as FFmpeg metadata.
    QFile meta(FDir->filePath(QStringLiteral("chapters.txt")));
    if (!meta.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = ";FFMETADATA1\ntitle=Chapter clip\n";
    for (int i = 0; i < ChapterTitles().size(); ++i)
        text += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                    .arg(i * 2000)
                    .arg((i + 1) * 2000)
                    .arg(ChapterTitles().at(i))
                    .toUtf8();
    meta.write(text);
    meta.close();
    const QByteArray chaptersOut = RunCaptured(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-i"), plain,
         QStringLiteral("-i"), meta.fileName(), QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map_metadata"),
         QStringLiteral("1"), QStringLiteral("-map_chapters"), QStringLiteral("1"), QStringLiteral("-c"),
         QStringLiteral("copy"), FDir->filePath(QStringLiteral("chapters.mp4"))},
        &code);
    QFile::remove(meta.fileName());
    if (code != 0) {
        FErrorMsg = QStringLiteral("ffmpeg could not write the chapters: ") + QString::fromLocal8Bit(chaptersOut);
        return false;
    }
    return true;
}

QStringList SiteFixture::ChapterTitles()
{
    return {QStringLiteral("Opening"), QStringLiteral("Middle part"), QStringLiteral("Closing")};
}

QString SiteFixture::ChaptersPage(const LocalHttpServer &server)
{
    // A page whose structured data lists the video and its chapters, as video sites write it.
    QString parts;
    for (int i = 0; i < ChapterTitles().size(); ++i)
        parts += QStringLiteral("%1{\"@type\": \"Clip\", \"name\": \"%2\", \"startOffset\": %3, \"endOffset\": %4}")
                     .arg(i ? QStringLiteral(", ") : QString(), ChapterTitles().at(i))
                     .arg(i * 2)
                     .arg((i + 1) * 2);
    return QStringLiteral("<!DOCTYPE html><html><head><title>Chapter clip</title>"
                          "<script type=\"application/ld+json\">{\"@context\": \"https://schema.org\", "
                          "\"@type\": \"VideoObject\", \"name\": \"Chapter clip\", \"description\": \"A clip\", "
                          "\"duration\": \"PT%1S\", \"uploadDate\": \"2024-05-17\", "
                          "\"contentUrl\": \"%2\", \"hasPart\": [%3]}</script></head>"
                          "<body></body></html>\n")
        .arg(kChapterSeconds)
        .arg(server.Url(QStringLiteral("/chapters.mp4")), parts);
}

} // namespace mvdtest
