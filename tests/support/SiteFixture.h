#pragma once
// Media of a site that is not a DASH manifest, made with FFmpeg and served from
// 127.0.0.1 for end-to-end tests with the real engine, whose generic extractor reads
// each of these:
//
//   /clip.mp4            a plain MP4 file (H.264 and AAC), engine format id "mp4"
//   /hls/index.m3u8      an HLS playlist of MPEG-TS segments, format id "0", protocol m3u8_native
//   /first.mp4, /second.mp4, /third.mp3   three episodes (the third audio only)
//   /feed.xml            an RSS feed with the three episodes as enclosures, in that order
//   /broken-feed.xml     the same feed whose second enclosure answers 404
//   /third.m4a           an audio-only episode in MP4
//   /podcast.xml         "Local podcast": "Episode one", "Episode two", "Episode three" on
//                        first.mp4, second.mp4, third.m4a (names only the feed knows)
//   AddBigFeed(n)        /big-feed.xml, "Big feed" of n episodes "Episode k" on /big/k.mp4
//   AddPodcastFeed(n)    /podcast-feed.xml, "Weekly show": n episodes as a real podcast lists
//                        them, newest first: "Episode k – …" on /episodes/k.mp3 (the MP3),
//                        a guid, a date, a duration, long show notes and the show's cover
//                        (/cover.jpg) each
//   /media-feed.xml      "Media feed": "Video episode" (first.mp4), "Audio episode" (/fourth.m4a,
//                        AAC), "Song episode" (third.mp3), each with /cover.jpg as its picture
//   /six.mp4             a six-second MP4 with a keyframe every second
//   /chapters.mp4        the same with three chapters of two seconds (ChapterTitles)
//   /chapters.html       a page whose structured data gives chapters.mp4 and its chapters
//   ServeVideoPage(...)  a page whose structured data gives a video of its title and description
//
// Usage:
//   mvdtest::SiteFixture site;
//   if (!site.IsReady()) QSKIP(qPrintable(site.ErrorMsg()));
//   site.Url("/feed.xml");
#include "LocalHttpServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace mvdtest {

class SiteFixture
{
public:
    explicit SiteFixture(int Seconds = 2);
    ~SiteFixture();
    SiteFixture(const SiteFixture &) = delete;
    SiteFixture &operator=(const SiteFixture &) = delete;

    bool IsReady() const { return FReady; }
    QString ErrorMsg() const { return FErrorMsg; }
    // "http://127.0.0.1:<port>" + path
    QString Url(const QString &path) const { return FServer->Url(path); }
    LocalHttpServer &Server() { return *FServer; }
    // Serves /big-feed.xml with Count episodes; returns its address.
    QString AddBigFeed(int Count);
    // Serves /podcast-feed.xml with Count episodes; the episodes in Missing answer 404.
    // Returns its address.
    QString AddPodcastFeed(int Count, const QList<int> &Missing = {});
    // The title AddPodcastFeed gives episode n.
    static QString PodcastEpisodeTitle(int n);
    // Serves at path an RSS feed of the named media files (as /feed.xml is made).
    // The entries' ids are guidPrefix and their place ("ep1"); feeds of their own need
    // prefixes of their own, as the engine keys its history by them.
    void ServeFeed(const QString &path, const QStringList &enclosures, const QString &guidPrefix = QStringLiteral("ep"));
    // Serves at path a page whose structured data names one of the media files ("clip.mp4")
    // as a video with this title and description, as video sites write it.
    void ServeVideoPage(const QString &path, const QString &title, const QString &description,
                        const QString &media = QStringLiteral("clip.mp4"));
    // Serves a copy of one of the media files under another name ("fourth.mp4").
    bool ServeCopy(const QString &file, const QString &newName);
    // Serves the HLS playlist and its segments in one more folder ("/<folder>/index.m3u8"),
    // as a site serves many streams of one file name.
    void ServeHlsAt(const QString &folder);
    // The chapters of /chapters.mp4 and /chapters.html, in order.
    static QStringList ChapterTitles();
    static constexpr int kChapterSeconds = 6;

private:
    bool Make(int Seconds);
    bool MakeMediaPages(int Seconds);
    static QString ChaptersPage(const LocalHttpServer &server);

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<LocalHttpServer> FServer;
    QString FErrorMsg;
    bool FReady = false;
};

} // namespace mvdtest
