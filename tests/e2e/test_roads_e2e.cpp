// Every download choice on every road a download can take, each checked on the file that
// comes out, with the real engine and FFmpeg against media served from 127.0.0.1.
//
// A choice gets its case in Cases() (what is chosen, what the file must show); a way of
// downloading gets its road in kRoads, its runner in RunRoad and its rules in NotOnRoad
// (which choices it cannot make). One checker, CheckProduced, reads every produced file
// with ffprobe. Cases that share what a road needs to be the same (its settings, its
// command line) run together: one batch, one sync, one window session, one command with
// several links. The end of the run prints the table of roads and choices.
//
// Faults the program has today are listed in KnownFaults with their plain words and marked
// where they show; a fault that is mended turns its mark into a failure, so the mark goes.
#include "HistoryReset.h"
#include "DashFixture.h"
#include "LocalMedia.h"
#include "TaskWait.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/app/AppView.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/collections/SubscriptionStore.h"
#include "core/history/HistoryStore.h"
#include "core/operations/AppOperations.h"
#include "core/project/EximWorker.h"
#include "core/settings/SettingsManager.h"
#include "core/video/TimeRange.h"

#ifdef MVD_ROADS_WINDOW
#include "gui/dialogs/PlaylistPicker.h"
#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoRowController.h"
#include "gui/window/AppWindows.h"
#include "gui/window/MainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTimer>
#endif

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace mvdtest;

namespace {

// ---------------------------------------------------------------- roads

enum TRoad {
    rLearnedFirst = 1, // the video is learned (-j), then fetched from its saved document
    rOneRun,           // one engine run learns and fetches a catalogue format
    rStartedAhead,     // in a one-slot batch, the next row's engine starts during this row's transfer
    rPlaylist,         // morvane download --playlist: the entries listed, then learned, then fetched
    rSubscription,     // morvane subscribe, then morvane sync
    rWindow,           // the window's rows
    rDownload,         // morvane download LINK...
    rBatch,            // morvane export, then morvane batch of the project
};

struct TRoadInfo
{
    TRoad Road;
    const char *Name;
};

const TRoadInfo kRoads[] = {
    {rLearnedFirst, "learned first"},
    {rOneRun, "one engine run"},
    {rStartedAhead, "started ahead"},
    {rPlaylist, "playlist entry"},
    {rSubscription, "subscription"},
    {rWindow, "window row"},
    {rDownload, "headless download"},
    {rBatch, "headless batch"},
};

QString RoadName(TRoad road)
{
    for (const TRoadInfo &r : kRoads)
        if (r.Road == road)
            return QLatin1String(r.Name);
    return QString();
}

// ---------------------------------------------------------------- cases

// The two sites: one names its streams by the catalogue's codes (137, 248, 140, 251, and an
// English subtitle), the other as most sites do (video-240p, audio-en, audio-de, ...), with
// an English and a dubbed German audio track (two channels, the English one has one) and
// English and German subtitles. Every stream is six seconds long.
enum TSite { stCatalogue, stStreams };
// A bare manifest (its title is its name), or a watch page around it that also gives the
// uploader "Coast Films", the date 2024-05-17, a cover and three chapters of two seconds.
enum TPage { pgManifest, pgPage };

struct TChoices
{
    QString Format;           // a format's title as the row lists it; empty: the row's default
    QString AudioLanguage;    // "de": the dubbed track
    QStringList Subtitles;    // the row's subtitle first, then those embedded beside it
    QString Range;            // part of the video, "0:01-0:04"
    QString Convert;          // a conversion's title
    QString Name;             // file-name template (--name, or the Files page)
    int SubtitleFile = 0;     // 0 embedded, 1 also an .srt beside, 2 only the .srt
    QString Settings;         // more settings.ini lines, "Key=Value" each
    bool Feed = false;        // the video is two entries of a feed, in the feed's folder, numbered
    bool FileThere = false;   // a file of the download's name waits in the output folder
    // The history holds another video whose manifest has the same file name ("master.mpd"),
    // as sites that name every video's manifest alike give.
    bool NamesakeBefore = false;
};

// What the produced file must show. "{key}" stands for the name the case's video is served
// under (its title).
struct TExpect
{
    QStringList Names;        // the files' paths below the output folder; empty: one file
    QStringList Streams;      // its video and audio streams, sorted ("video:h264")
    int Height = 0;           // of the video stream
    int AudioChannels = 0;    // 2: the German track was taken
    QString AudioTag;         // the audio stream's language tag
    QStringList SubtitleTags; // the subtitle streams' language tags, in order
    QStringList SrtBeside;    // languages with an .srt file beside the video
    QStringList Cues;         // the first subtitle's cues as FFmpeg reads them back
    QString CueAt;            // "1.5=Line 3 (en)": the cue shown at that second of the file
    double Seconds = 0;       // length of the picture (or the sound)
    QString TitleTag;
    QString ArtistTag;
    bool Cover = false;       // one attached picture
    QStringList ChapterParts; // one file each in a folder named after the video
    bool EngineOptions = false; // every engine run of the road had the shared options
};

struct TCase
{
    const char *Choice;       // the column of the table
    TSite Site;
    TPage Page;
    bool AutomaticCaptions;   // the site offers its subtitles as automatic captions only
    TChoices Choices;
    TExpect Expect;
};

const QStringList kMp4{QStringLiteral("audio:aac"), QStringLiteral("video:h264")};
const QStringList kWebm{QStringLiteral("audio:opus"), QStringLiteral("video:vp9")};

// Every choice a download can have. A new choice adds its case here.
const QList<TCase> &Cases()
{
    static const QList<TCase> cases{
        {"catalogue format", stCatalogue, pgManifest, false, {.Format = QStringLiteral("1080p WebM")},
         {.Streams = kWebm, .Height = 180}},
        {"format from the streams", stStreams, pgManifest, false, {.Format = QStringLiteral("240p WebM")},
         {.Streams = kWebm, .Height = 240}},
        {"audio language", stStreams, pgManifest, false,
         {.Format = QStringLiteral("240p MP4"), .AudioLanguage = QStringLiteral("de")},
         {.Streams = kMp4, .AudioChannels = 2, .AudioTag = QStringLiteral("deu")}},
        {"subtitle embedded", stStreams, pgManifest, false, {.Subtitles = {QStringLiteral("de")}},
         {.SubtitleTags = {QStringLiteral("deu")}}},
        {"subtitle as .srt file", stStreams, pgManifest, false, {.Subtitles = {QStringLiteral("de")}, .SubtitleFile = 1},
         {.SubtitleTags = {QStringLiteral("deu")}, .SrtBeside = {QStringLiteral("de")}}},
        {"several subtitles", stStreams, pgManifest, false,
         {.Subtitles = {QStringLiteral("de"), QStringLiteral("en")}},
         {.SubtitleTags = {QStringLiteral("deu"), QStringLiteral("eng")}}},
        {"automatic captions", stStreams, pgManifest, true, {.Subtitles = {QStringLiteral("en")}},
         {.SubtitleTags = {QStringLiteral("eng")},
          .Cues = {QStringLiteral("first words"), QStringLiteral("second words"), QStringLiteral("third words")}}},
        {"range", stStreams, pgManifest, false, {.Subtitles = {QStringLiteral("en")}, .Range = QStringLiteral("0:01-0:04")},
         {.SubtitleTags = {QStringLiteral("eng")}, .CueAt = QStringLiteral("1.5=Line 3 (en)"), .Seconds = 3}},
        {"name template", stStreams, pgPage, false, {.Name = QStringLiteral("%(upload_date)s %(title)s")},
         {.Names = {QStringLiteral("20240517 {key}.mp4")}}},
        {"playlist folder and number", stStreams, pgManifest, false, {.Feed = true},
         {.Names = {QStringLiteral("Feed {key}/1 - First {key}.mp4"), QStringLiteral("Feed {key}/2 - Second {key}.mp4")},
          .Streams = kMp4}},
        // "Write metadata into files" is on, as by default, for every case.
        {"metadata and cover", stStreams, pgPage, false, {},
         {.TitleTag = QStringLiteral("{key}"), .ArtistTag = QStringLiteral("Coast Films"), .Cover = true}},
        {"split by chapters", stStreams, pgPage, false, {.Settings = QStringLiteral("SplitChapters=1")},
         {.ChapterParts = {QStringLiteral("Opening"), QStringLiteral("Middle part"), QStringLiteral("Closing")}}},
        {"conversion", stStreams, pgManifest, false, {.Convert = QStringLiteral("Audio only: MP3")},
         {.Names = {QStringLiteral("{key}.mp3")}, .Streams = {QStringLiteral("audio:mp3")}}},
        {"overwrite: add an index", stStreams, pgManifest, false,
         {.Settings = QStringLiteral("Overwrite=1"), .FileThere = true}, {.Names = {QStringLiteral("{key}_1.mp4")}}},
        {"engine options", stStreams, pgManifest, false, {}, {.EngineOptions = true}},
        {"same file name downloaded before", stStreams, pgManifest, false, {.NamesakeBefore = true}, {.Streams = kMp4}},
    };
    return cases;
}

// A format of the catalogue (its title is the same for every video), as opposed to a
// title made from one video's own streams ("240p WebM").
bool IsCatalogueTitle(const QString &title)
{
    return title.isEmpty() || title.startsWith(QLatin1String("1080p"));
}

// Why a road cannot make a case's choice; empty when it can. A new road adds its rules here.
QString NotOnRoad(const TCase &c, TRoad road)
{
    const TChoices &ch = c.Choices;
    const bool oneRun = road == rOneRun || road == rStartedAhead;
    if (ch.Feed && (oneRun || road == rDownload))
        return QStringLiteral("takes single links");
    if (oneRun && (!ch.AudioLanguage.isEmpty() || ch.Subtitles.size() > 1))
        return QStringLiteral("chosen among the video's own tracks: such a row is learned first");
    if (oneRun && !IsCatalogueTitle(ch.Format))
        return QStringLiteral("a format named after the video's own streams is known only once it is learned");
    if (road == rSubscription && (!ch.AudioLanguage.isEmpty() || !ch.Range.isEmpty()))
        return QStringLiteral("a subscription keeps format, subtitle and conversion only");
    return QString();
}

// Faults the program has today: roads (empty: every road), case, aspect of the check, and
// what goes wrong, in plain words. A cell that starts to pass fails the test (XPASS): its
// line goes when its fault is mended.
struct TKnownFault
{
    QList<TRoad> Roads;
    const char *Choice;
    const char *Aspect;
    const char *Why;
    bool Found = false;
    bool OnlyWithJsRuntime = false; // shows only where the engine takes a JavaScript runtime
};

const QList<TKnownFault> &KnownFaults()
{
    static const QList<TKnownFault> faults{
        // An engine's archive line ("generic master") names no link: every generic video of
        // that file name matches it, as it does in the engine's own archive.
        {{rWindow, rDownload, rBatch}, "same file name downloaded before", "file",
         "an imported archive line of a generic video matches every video of that file name", true},
        {{}, "split by chapters", "chapters",
         "a file the program joins (separate picture and sound, or a subtitle put in) keeps no chapters and is not "
         "split by them",
         true},
    };
    return faults;
}

// ---------------------------------------------------------------- the engine in front

// Stands in front of the real engine: writes every run's arguments to a log (one JSON list
// a line), and plays a site that offers automatic captions: a video whose address holds
// "/auto-" lists its tracks as automatic captions in every run that learns it. A run that
// fetches such a video by its address reads the document the site would give.
const char kEngineWrapper[] = R"PY(#!/usr/bin/env python3
import json, os, subprocess, sys, tempfile
REAL = %1
LOG = %2
MARK = '/auto-'
args = sys.argv[1:]
with open(LOG, 'a') as f:
    f.write(json.dumps(args) + '\n')

def automatic(doc):
    if not isinstance(doc, dict):
        return doc
    seen = ' '.join(str(doc.get(k) or '') for k in ('webpage_url', 'original_url', 'url'))
    if MARK in seen and doc.get('subtitles'):
        doc['automatic_captions'] = doc.pop('subtitles')
        doc.pop('requested_subtitles', None)
    for entry in doc.get('entries') or []:
        automatic(entry)
    return doc

def rewritten(text):
    out = []
    for line in text.splitlines():
        try:
            out.append(json.dumps(automatic(json.loads(line))))
        except ValueError:
            out.append(line)
    return ''.join(line + '\n' for line in out)

link = args[args.index('--') + 1] if '--' in args[:-1] else ''
if '-j' in args or '-J' in args:
    p = subprocess.run([REAL] + args, stdout=subprocess.PIPE)
    sys.stdout.write(rewritten(p.stdout.decode('utf-8', 'surrogateescape')))
    sys.stdout.flush()
    sys.exit(p.returncode)
if MARK in link:
    p = subprocess.run([REAL, '--no-update', '-j', '--no-playlist', '--', link],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    fd, path = tempfile.mkstemp(suffix='.info.json', dir=os.path.dirname(LOG))
    with os.fdopen(fd, 'w') as f:
        f.write(rewritten(p.stdout.decode('utf-8', 'surrogateescape').split('\n')[0]))
    args = args[:args.index('--')] + ['--load-info-json', path]
os.execv(REAL, [REAL] + args)
)PY";

// Rolling captions as a speech recogniser writes them: each cue repeats the line before it.
const char kRollingCaptions[] = "WEBVTT\nKind: captions\nLanguage: en\n\n"
                                "00:00:00.000 --> 00:00:01.000 align:start position:0%\n"
                                "first<00:00:00.500><c> words</c>\n\n"
                                "00:00:01.000 --> 00:00:01.010 align:start position:0%\n"
                                "first words\n\n"
                                "00:00:01.010 --> 00:00:02.000 align:start position:0%\n"
                                "first words\nsecond<00:00:01.500><c> words</c>\n\n"
                                "00:00:02.000 --> 00:00:02.010 align:start position:0%\n"
                                "second words\n\n"
                                "00:00:02.010 --> 00:00:03.000 align:start position:0%\n"
                                "second words\nthird<00:00:02.500><c> words</c>\n\n";

const char kExtraEngineArgs[] = "--socket-timeout 30";
const char kBefore[] = "from before";

QString PyText(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// ---------------------------------------------------------------- reading the files

struct TCue
{
    double Start = 0;
    double End = 0;
    QString Text;
};

double SrtSeconds(const QString &clock)
{
    const QStringList parts = QString(clock).replace(QLatin1Char(','), QLatin1Char('.')).split(QLatin1Char(':'));
    return parts.size() == 3 ? parts.at(0).toDouble() * 3600 + parts.at(1).toDouble() * 60 + parts.at(2).toDouble() : -1;
}

QList<TCue> ParseSrt(const QString &text)
{
    QList<TCue> cues;
    const QStringList blocks =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (const QString &block : blocks) {
        const QStringList lines = block.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int at = lines.indexOf(QRegularExpression(QStringLiteral(".*-->.*")));
        if (at < 0)
            continue;
        const QStringList times = lines.at(at).split(QStringLiteral("-->"));
        cues.append({SrtSeconds(times.value(0).trimmed()), SrtSeconds(times.value(1).trimmed().section(QLatin1Char(' '), 0, 0)),
                     lines.mid(at + 1).join(QLatin1Char('/'))});
    }
    return cues;
}

// The file's first subtitle stream as FFmpeg reads it back.
QList<TCue> EmbeddedCues(const QString &path)
{
    int code = -1;
    const QByteArray srt =
        RunCaptured(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                     QStringLiteral("0:s:0"), QStringLiteral("-f"), QStringLiteral("srt"), QStringLiteral("-")},
                    &code);
    return code == 0 ? ParseSrt(QString::fromUtf8(srt)) : QList<TCue>();
}

QString CueTexts(const QList<TCue> &cues)
{
    QStringList texts;
    for (const TCue &c : cues)
        texts << QStringLiteral("%1-%2 %3").arg(c.Start).arg(c.End).arg(c.Text);
    return texts.join(QStringLiteral(" | "));
}

struct TFileProbe
{
    bool Read = false;
    QStringList Streams; // video and audio, attached pictures apart
    int Covers = 0;
    int Height = 0;
    int AudioChannels = 0;
    QString AudioTag;
    QStringList SubtitleTags;
    double Seconds = 0;
    QString Title;
    QString Artist;
};

QString TagOf(const QJsonObject &object, const char *key)
{
    const QJsonObject tags = object.value(QStringLiteral("tags")).toObject();
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it)
        if (it.key().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return QString();
}

TFileProbe ProbeFile(const QString &path)
{
    TFileProbe p;
    int code = -1;
    const QByteArray out = RunCaptured(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                        QStringLiteral("json"), QStringLiteral("-show_format"),
                                        QStringLiteral("-show_streams"), path},
                                       &code);
    const QJsonObject doc = QJsonDocument::fromJson(out.mid(out.indexOf('{'))).object();
    if (code != 0 || doc.isEmpty())
        return p;
    p.Read = true;
    for (const QJsonValue &v : doc.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = v.toObject();
        const QString type = s.value(QStringLiteral("codec_type")).toString();
        if (s.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() == 1) {
            ++p.Covers;
            continue;
        }
        const double seconds = s.value(QStringLiteral("duration")).toString().toDouble();
        if (type == QLatin1String("video")) {
            p.Height = s.value(QStringLiteral("height")).toInt();
            p.Seconds = seconds;
        } else if (type == QLatin1String("audio")) {
            p.AudioChannels = s.value(QStringLiteral("channels")).toInt();
            p.AudioTag = TagOf(s, "language");
            if (p.Seconds <= 0)
                p.Seconds = seconds;
        } else if (type == QLatin1String("subtitle")) {
            p.SubtitleTags << TagOf(s, "language");
            continue;
        } else {
            continue;
        }
        p.Streams << type + QLatin1Char(':') + s.value(QStringLiteral("codec_name")).toString();
    }
    p.Streams.sort();
    const QJsonObject format = doc.value(QStringLiteral("format")).toObject();
    if (p.Seconds <= 0)
        p.Seconds = format.value(QStringLiteral("duration")).toString().toDouble();
    p.Title = TagOf(format, "title");
    p.Artist = TagOf(format, "artist");
    return p;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// ---------------------------------------------------------------- the checker

// One look at the produced files: its aspect ("subtitles"), whether it holds, what was seen.
struct TCheck
{
    QString Aspect;
    bool Ok = false;
    QString Detail;
};

// What one road produced for one case: where its files are, the engine runs of the program
// run it was part of, and what the program said.
struct TProduced
{
    QString Key;
    QString Name;     // what the files are named after where it is not the key (a title of the site's)
    QString Link;     // what the user gave: the video's link, or its feed's
    QString Folder;   // the output folder the case's files went to
    QList<QStringList> Runs;     // of the program run (or batch, or session) it was part of
    QList<QStringList> RoadRuns; // of every run of the road
    QString Said;
};

// What the program said of the video (its row's lines), and its errors.
QString SaidAbout(const QString &said, const QString &key)
{
    QStringList lines;
    for (const QString &line : said.split(QLatin1Char('\n')))
        if ((line.contains(key) || line.contains(QLatin1String("error"), Qt::CaseInsensitive)) && !line.contains(QLatin1Char('%'))
            && !lines.contains(line.trimmed()))
            lines << line.trimmed();
    return lines.mid(qMax<qsizetype>(0, lines.size() - 8)).join(QLatin1Char('\n'));
}

QString Filled(const QString &pattern, const QString &key)
{
    return QString(pattern).replace(QLatin1String("{key}"), key);
}

bool SameClock(double a, double b)
{
    return qAbs(a - b) <= 0.5;
}

bool RunHas(const QStringList &run, const QString &option, const QString &value = QString())
{
    const qsizetype at = run.indexOf(option);
    return at >= 0 && (value.isNull() || run.value(at + 1) == value);
}

bool Mentions(const QStringList &run, const QString &text)
{
    for (const QString &a : run)
        if (a.contains(text))
            return true;
    return false;
}

QList<TCheck> CheckProduced(const TCase &c, TRoad road, const TProduced &out, bool jsExpected)
{
    QList<TCheck> checks;
    const TExpect &e = c.Expect;
    const QString key = out.Name.isEmpty() ? out.Key : out.Name;
    auto check = [&checks](const char *aspect, bool ok, const QString &detail) {
        checks.append({QLatin1String(aspect), ok, detail});
    };

    // A case about the options every engine run gets downloads nothing of its own: it
    // looks at every run of the road.
    if (e.EngineOptions) {
        QStringList missing;
        int runs = 0;
        for (const QStringList &run : out.RoadRuns) {
            if (run.contains(QStringLiteral("--version")))
                continue;
            ++runs;
            const bool extra = RunHas(run, QStringLiteral("--socket-timeout"), QStringLiteral("30"));
            const bool js = RunHas(run, QStringLiteral("--js-runtimes"));
            if (!extra || js != jsExpected)
                missing << QStringLiteral("[%1%2] %3")
                               .arg(extra ? QString() : QStringLiteral("no extra arguments "),
                                    js == jsExpected ? QString()
                                                     : (jsExpected ? QStringLiteral("no JavaScript runtime")
                                                                   : QStringLiteral("a JavaScript runtime")),
                                    run.join(QLatin1Char(' ')).left(400));
        }
        check("engine options", runs > 0 && missing.isEmpty(),
              QStringLiteral("%1 engine run(s); ").arg(runs) + missing.join(QStringLiteral("\n")));
        return checks;
    }

    // The case's files: every file below the output folder whose path names the video.
    QStringList all;
    QDirIterator it(out.Folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(out.Folder).relativeFilePath(it.next());
        if (rel.contains(key))
            all << rel;
    }
    all.sort();
    QStringList media;
    QStringList srt;
    for (const QString &rel : std::as_const(all)) {
        if (rel.endsWith(QLatin1String(".srt")))
            srt << rel;
        else if (FileBytes(QDir(out.Folder).filePath(rel)) != kBefore)
            media << rel;
    }
    // A chapter's part lives in a folder named after its video.
    QStringList main;
    QStringList parts;
    for (const QString &rel : std::as_const(media)) {
        bool part = false;
        for (const QString &other : std::as_const(media))
            if (other != rel && QFileInfo(rel).path() == QFileInfo(other).path() + QLatin1Char('/') + QFileInfo(other).completeBaseName())
                part = true;
        (part ? parts : main) << rel;
    }
    QStringList wanted;
    for (const QString &name : e.Names)
        wanted << Filled(name, key);
    const QString seen = QStringLiteral("files: ") + (all.isEmpty() ? QStringLiteral("none") : all.join(QStringLiteral(", ")));
    if (main.isEmpty()) {
        check("file", false, seen + QStringLiteral("\n") + out.Said.right(3000));
        return checks;
    }
    if (wanted.isEmpty())
        check("file", main.size() == 1, seen);
    else
        check("name", main == wanted, seen + QStringLiteral("; wanted ") + wanted.join(QStringLiteral(", ")));

    for (const QString &rel : std::as_const(main)) {
        const QString path = QDir(out.Folder).filePath(rel);
        const TFileProbe p = ProbeFile(path);
        const QString what = rel + QStringLiteral(": ");
        if (!p.Read) {
            check("file", false, what + QStringLiteral("ffprobe cannot read it"));
            continue;
        }
        if (!e.Streams.isEmpty() || e.Height > 0)
            check("format", (e.Streams.isEmpty() || p.Streams == e.Streams) && (e.Height == 0 || p.Height == e.Height),
                  what + p.Streams.join(QLatin1Char(',')) + QStringLiteral(", height %1").arg(p.Height));
        if (e.AudioChannels > 0)
            check("audio track", p.AudioChannels == e.AudioChannels,
                  what + QStringLiteral("%1 channel(s), the dubbed track has %2").arg(p.AudioChannels).arg(e.AudioChannels));
        if (!e.AudioTag.isEmpty())
            check("audio tag", p.AudioTag == e.AudioTag, what + QStringLiteral("audio language tag \"%1\"").arg(p.AudioTag));
        if (!e.SubtitleTags.isEmpty())
            check("subtitles", p.SubtitleTags == e.SubtitleTags,
                  what + QStringLiteral("subtitle tags [%1]").arg(p.SubtitleTags.join(QLatin1Char(','))));
        for (const QString &lang : e.SrtBeside) {
            const QString name = QFileInfo(rel).path() + QLatin1Char('/') + QFileInfo(rel).completeBaseName()
                                 + QLatin1Char('.') + lang + QStringLiteral(".srt");
            const QString cleaned = QDir::cleanPath(name);
            const QByteArray text = FileBytes(QDir(out.Folder).filePath(cleaned));
            check("srt file", text.contains("(" + lang.toUtf8() + ")"),
                  what + QStringLiteral("wanted %1 beside it; .srt files: %2").arg(cleaned, srt.join(QStringLiteral(", "))));
        }
        if (!e.Cues.isEmpty() || !e.CueAt.isEmpty()) {
            const QList<TCue> cues = EmbeddedCues(path);
            if (!e.Cues.isEmpty()) {
                QStringList texts;
                for (const TCue &cue : cues)
                    texts << cue.Text;
                check("cues", texts == e.Cues, what + CueTexts(cues));
            }
            if (!e.CueAt.isEmpty()) {
                const double at = e.CueAt.section(QLatin1Char('='), 0, 0).toDouble();
                QString shown;
                for (const TCue &cue : cues)
                    if (cue.Start <= at && at < cue.End)
                        shown = cue.Text;
                check("cues", shown == e.CueAt.section(QLatin1Char('='), 1),
                      what + QStringLiteral("at %1 s: \"%2\"; cues %3").arg(at).arg(shown, CueTexts(cues)));
            }
        }
        if (e.Seconds > 0)
            check("range", SameClock(p.Seconds, e.Seconds), what + QStringLiteral("%1 s long").arg(p.Seconds));
        if (!e.TitleTag.isEmpty() || !e.ArtistTag.isEmpty())
            check("tags", p.Title == Filled(e.TitleTag, key) && p.Artist == e.ArtistTag,
                  what + QStringLiteral("title \"%1\", artist \"%2\"").arg(p.Title, p.Artist));
        if (e.Cover)
            check("cover", p.Covers == 1, what + QStringLiteral("%1 attached picture(s)").arg(p.Covers));
        if (!e.ChapterParts.isEmpty()) {
            const QString folder = QFileInfo(rel).path() + QLatin1Char('/') + QFileInfo(rel).completeBaseName();
            QStringList found;
            for (const QString &part : std::as_const(parts))
                if (QFileInfo(part).path() == QDir::cleanPath(folder))
                    found << part;
            bool ok = found.size() == e.ChapterParts.size();
            for (int i = 0; ok && i < found.size(); ++i) {
                const TFileProbe pp = ProbeFile(QDir(out.Folder).filePath(found.at(i)));
                ok = found.at(i).contains(e.ChapterParts.at(i)) && SameClock(pp.Seconds, 2.0);
            }
            check("chapters", ok, what + QStringLiteral("parts: ") + found.join(QStringLiteral(", ")));
        }
    }
    if (c.Choices.FileThere) {
        const QString before = QDir(out.Folder).filePath(key + QStringLiteral(".mp4"));
        check("overwrite", FileBytes(before) == kBefore, QStringLiteral("the file that was there holds \"%1\"")
                                                             .arg(QString::fromUtf8(FileBytes(before).left(40))));
    }
    // The road itself: the case went the way the road is about.
    if (!c.Choices.Feed) {
        QList<QStringList> mine;
        for (const QStringList &run : out.Runs)
            if (run.contains(out.Link))
                mine << run;
        QString problem;
        if (road == rOneRun || road == rStartedAhead) {
            if (mine.size() != 1 || mine.first().contains(QStringLiteral("-j")))
                problem = QStringLiteral("%1 engine run(s) named the link").arg(mine.size());
            else if (road == rStartedAhead && !Mentions(mine.first(), QStringLiteral("before_dl")))
                problem = QStringLiteral("its run was not held before its transfer: it was not started ahead");
        } else if (road == rLearnedFirst || road == rWindow) {
            // Links learned together reach the engine in a list file ("-a").
            bool learned = false;
            for (const QStringList &run : out.Runs)
                learned |= run.contains(QStringLiteral("-j"))
                           && (run.contains(out.Link) || run.contains(QStringLiteral("-a")));
            for (const QStringList &run : std::as_const(mine))
                if (!run.contains(QStringLiteral("-j")))
                    problem = QStringLiteral("the download asked the site again instead of reading the saved document");
            if (!learned)
                problem = QStringLiteral("no engine run learned the video");
        } else if (road == rPlaylist || road == rSubscription) {
            bool listed = false;
            for (const QStringList &run : out.Runs)
                listed |= run.contains(out.Link) && run.contains(QStringLiteral("--flat-playlist"));
            if (!listed)
                problem = QStringLiteral("the feed was never listed");
        }
        QStringList runs;
        for (const QStringList &run : std::as_const(mine))
            runs << run.join(QLatin1Char(' ')).left(300);
        check("road", problem.isEmpty(), problem + QStringLiteral("; runs naming the link:\n") + runs.join(QLatin1Char('\n')));
    }
    return checks;
}

// ---------------------------------------------------------------- running the program

struct TCliResult
{
    int ExitCode = -1;
    QString Said;
};

// Runs the headless program's commands, a few at a time (each writes what it says to a file
// of its own, so none waits for the test to read it), and returns what each said.
QList<TCliResult> RunCliAll(const QList<QStringList> &commands, int atOnce = 3)
{
    QTemporaryDir logs;
    QList<TCliResult> results(commands.size());
    std::vector<std::unique_ptr<QProcess>> processes(commands.size());
    QList<int> running;
    int next = 0;
    while (next < commands.size() || !running.isEmpty()) {
        while (running.size() < atOnce && next < commands.size()) {
            auto &p = processes[size_t(next)];
            p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->setStandardInputFile(QProcess::nullDevice());
            p->setStandardOutputFile(logs.filePath(QString::number(next)));
            p->start(AppDir() + QStringLiteral("/morvane"), commands.at(next));
            running << next++;
        }
        const int i = running.takeFirst();
        QProcess &p = *processes[size_t(i)];
        if (!p.waitForFinished(240000)) {
            p.kill();
            p.waitForFinished();
        }
        TCliResult &r = results[i];
        r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Said = QStringLiteral("morvane ") + commands.at(i).join(QLatin1Char(' ')) + QStringLiteral("\nexit %1\n").arg(r.ExitCode)
                 + QString::fromUtf8(FileBytes(logs.filePath(QString::number(i))));
    }
    return results;
}

TCliResult RunCli(const QStringList &args)
{
    return RunCliAll({args}).first();
}

QString AppData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/MorvaneVideoDownloader");
}

using TSettingsMap = QMap<QString, QString>;

// The settings every run starts from: no web service, no start-up checks, the list not
// kept, the program's defaults otherwise; every engine run gets extra arguments.
TSettingsMap BaseSettings()
{
    return {
        {QStringLiteral("UseOnlineCache"), QStringLiteral("0")},
        {QStringLiteral("CheckUpdateAtStart"), QStringLiteral("0")},
        {QStringLiteral("CheckBackendAtStart"), QStringLiteral("0")},
        {QStringLiteral("RestoreSession"), QStringLiteral("0")},
        {QStringLiteral("ProcessCount"), QStringLiteral("2")},
        {QStringLiteral("Overwrite"), QStringLiteral("0")},
        {QStringLiteral("WriteMetadata"), QStringLiteral("1")},
        {QStringLiteral("PreferedSubLang"), QStringLiteral("en")},
        {QStringLiteral("ExtraEngineArgs"), QLatin1String(kExtraEngineArgs)},
    };
}

void WriteSettings(const TSettingsMap &settings)
{
    QString text = QStringLiteral("[General]\n");
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        text += it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n');
    text += QStringLiteral("[Services]\n");
    for (const char *key : {"YtDlpLatestUrl", "YtDlpDownloadUrl", "YtDlpChecksumUrl", "YoutubeDlLatestUrl",
                            "YoutubeDlDownloadUrl", "YoutubeDlChecksumUrl", "YtDlpNightlyLatestUrl",
                            "YtDlpNightlyDownloadUrl", "YtDlpNightlyChecksumUrl", "JsRuntimeLatestUrl",
                            "JsRuntimeDownloadUrl", "JsRuntimeChecksumUrl", "VideoInfoCacheUrl", "FeedbackUrl"})
        text += QLatin1String(key) + QStringLiteral("=\n");
    WriteFile(AppData() + QStringLiteral("/settings.ini"), text.toUtf8());
}

// Whether a download command of the headless program takes the choice as an option.
bool ByOptions(TRoad road)
{
    return road == rPlaylist || road == rDownload;
}

// The case's settings on a road: its own lines, and the choices the road takes from the
// settings rather than its command line.
TSettingsMap SettingsOf(const TCase &c, TRoad road)
{
    TSettingsMap s = BaseSettings();
    for (const QString &line : c.Choices.Settings.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        s.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    if (!ByOptions(road)) {
        if (!c.Choices.Name.isEmpty())
            s.insert(QStringLiteral("NameTemplate"), c.Choices.Name);
        if (c.Choices.SubtitleFile > 0)
            s.insert(QStringLiteral("SubtitleFile"), QString::number(c.Choices.SubtitleFile));
        if (c.Choices.Feed && road != rSubscription)
            s.insert(QStringLiteral("PlaylistFolders"), QStringLiteral("1"));
    }
    return s;
}

// The case's choices as options of the headless program's command on a road.
QStringList OptionsOf(const TCase &c, TRoad road)
{
    const TChoices &ch = c.Choices;
    QStringList args;
    if (!ch.Format.isEmpty())
        args << QStringLiteral("--format") << ch.Format;
    if (!ch.Subtitles.isEmpty())
        args << QStringLiteral("--subtitle") << ch.Subtitles.join(QLatin1Char(','));
    if (!ch.Convert.isEmpty())
        args << QStringLiteral("--convert") << ch.Convert;
    if (road == rSubscription)
        return args;
    if (!ch.AudioLanguage.isEmpty())
        args << QStringLiteral("--audio-language") << ch.AudioLanguage;
    if (!ch.Range.isEmpty())
        args << QStringLiteral("--range") << ch.Range;
    if (!ByOptions(road))
        return args;
    if (!ch.Name.isEmpty())
        args << QStringLiteral("--name") << ch.Name;
    if (ch.SubtitleFile == 1)
        args << QStringLiteral("--subtitle-file");
    if (ch.SubtitleFile == 2)
        args << QStringLiteral("--subtitle-file=only");
    if (ch.Feed)
        args << QStringLiteral("--playlist-folder");
    return args;
}

QString SettingsKey(const TSettingsMap &s)
{
    QStringList lines;
    for (auto it = s.constBegin(); it != s.constEnd(); ++it)
        lines << it.key() + QLatin1Char('=') + it.value();
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- rows in the core

// The core's screen for the roads driven in the test's own process: rows say their state.
class TRowLog : public IVideoRowView
{
public:
    QString Last;
    void UpdateProgress(int, int) override {}
    void UpdateState(const QString &msg) override { Last = msg; }
    void UpdateStateImg(TStateImg) override {}
    void NormalState() override {}
    void DownloadingState() override {}
    void QueuedState() override {}
    void ShowChoices() override {}
};

class TCoreView : public TNullAppView
{
public:
    std::vector<std::unique_ptr<TRowLog>> Rows;
    QStringList Errors;
    void ShowError(const QString &text) override { Errors << text; }
    // Every row the core's list takes gets a log of its own, as a front end's row view.
    void Follow(TRowList &list)
    {
        QObject::connect(&list, &TRowList::RowsInserted, &list, [this, &list](int first, int count) {
            for (int i = first; i < first + count; ++i) {
                Rows.push_back(std::make_unique<TRowLog>());
                list.At(i)->SetView(Rows.back().get());
            }
        });
        QObject::connect(&list, &TRowList::RowsAboutToBeRemoved, &list, [&list](int first, int count) {
            for (int i = first; i < first + count; ++i)
                list.At(i)->SetView(nullptr);
        });
    }
};

// How a front end makes a row's choices: the window through its row controller, the
// others through the controllers the headless program uses.
struct TChooser
{
    std::function<void(TVideoItem &, int)> Format;
    std::function<void(TVideoItem &, int)> Subtitle;
    std::function<void(TVideoItem &, int)> Encoding;
    std::function<void(TVideoItem &, const TMediaChoices &)> Media;
};

TChooser CoreChooser(TAppCore &core, TAppOperations &ops)
{
    TChooser c;
    c.Format = [&core, &ops](TVideoItem &item, int k) {
        item.SelectedFormatIndex = k;
        ops.Downloads->UpdateSelectedFormat(core.Rows.IndexOf(&item), k);
        ops.Project->UpdateUIItemEncodingTemplates(core.Rows.IndexOf(&item));
    };
    c.Subtitle = [&core, &ops](TVideoItem &item, int k) {
        item.SelectedSubtitleIndex = k;
        ops.Downloads->UpdateSelectedSubtitle(core.Rows.IndexOf(&item), k);
    };
    c.Encoding = [&core, &ops](TVideoItem &item, int k) {
        ops.Downloads->UpdateSelectedEncoding(core.Rows.IndexOf(&item), k);
    };
    c.Media = [&core, &ops](TVideoItem &item, const TMediaChoices &m) {
        item.Video()->Media = m;
        ops.Downloads->ChoiceChanged(core.Rows.IndexOf(&item));
    };
    return c;
}

// Makes the case's choices on a row; a problem when the row does not offer one.
QString MakeChoices(TVideoItem &item, const TChoices &ch, const TChooser &chooser, const QString &defaultFormat = QString())
{
    const QString format = ch.Format.isEmpty() ? defaultFormat : ch.Format;
    if (!format.isEmpty()) {
        int found = -1;
        QStringList offered;
        for (int k = 0; k < item.InterfaceFormats.size(); ++k) {
            offered << item.InterfaceFormats.at(k)->Text();
            if (found < 0 && item.InterfaceFormats.at(k)->Text().compare(format, Qt::CaseInsensitive) == 0)
                found = k;
        }
        if (found < 0)
            return QStringLiteral("the row offers no format \"%1\" (%2)").arg(format, offered.join(QStringLiteral(", ")));
        chooser.Format(item, found);
        if (item.SelectedFormatIndex != found)
            return QStringLiteral("the row did not take the format \"%1\"").arg(format);
    }
    TMediaChoices media = item.Video()->Media;
    for (int n = 0; n < ch.Subtitles.size(); ++n) {
        int found = -1;
        for (int k = 0; k < item.Subtitles.size() && found < 0; ++k)
            if (item.Subtitles.at(k).Code.compare(ch.Subtitles.at(n), Qt::CaseInsensitive) == 0)
                found = k;
        if (found < 0)
            return QStringLiteral("the row offers no subtitle \"%1\"").arg(ch.Subtitles.at(n));
        if (n > 0) {
            media.MoreSubtitles << item.Subtitles.at(found).Code;
            continue;
        }
        chooser.Subtitle(item, found);
        if (item.SelectedSubtitleIndex != found)
            return QStringLiteral("the row did not take the subtitle \"%1\"").arg(ch.Subtitles.at(n));
    }
    if (!ch.Convert.isEmpty()) {
        int found = -1;
        for (int k = 0; k < item.EncodingTemplates.size() && found < 0; ++k)
            if (item.EncodingTemplates.at(k).Title.compare(ch.Convert, Qt::CaseInsensitive) == 0)
                found = k;
        if (found < 0)
            return QStringLiteral("the row offers no conversion \"%1\"").arg(ch.Convert);
        chooser.Encoding(item, found);
        if (item.SelectedEncodingIndex != found)
            return QStringLiteral("the row did not take the conversion \"%1\"").arg(ch.Convert);
    }
    if (!ch.Range.isEmpty()) {
        QString error;
        if (!TimeRange::Parse(ch.Range, media.Range, error))
            return error;
    }
    if (!ch.AudioLanguage.isEmpty())
        media.AudioLanguage = ch.AudioLanguage;
    if (!(media == item.Video()->Media))
        chooser.Media(item, media);
    if (!(media == item.Video()->Media))
        return QStringLiteral("the row did not take its range, audio language or further subtitles");
    return QString();
}

// A core of the test's own, as a front end starts one.
struct TCoreSession
{
    TCoreView View;
    std::unique_ptr<TAppCore> Core;
    std::unique_ptr<TAppOperations> Ops;

    bool Start(QString &error)
    {
        Core = std::make_unique<TAppCore>(AppDir());
        Core->SetView(&View);
        View.Follow(Core->Rows);
        if (!Core->Initialize(error))
            return false;
        AwaitTask(Core->LearnEngineFacts());
        Ops = std::make_unique<TAppOperations>(*Core);
        return true;
    }
    ~TCoreSession()
    {
        if (Core)
            for (const TVideoItemPtr &item : Core->Rows)
                item->Stop();
        Ops.reset();
        Core.reset();
    }
    TVideoItem *RowOf(const QString &link) const
    {
        for (const TVideoItemPtr &item : Core->Rows)
            if (item->Video() && item->Video()->Url == link)
                return item.get();
        return nullptr;
    }
    bool Busy() const
    {
        if (Core->IsBatchDownloadMode)
            return true;
        for (const TVideoItemPtr &item : Core->Rows)
            if (item->State() == tdsDownloading)
                return true;
        return false;
    }
    QString Said() const
    {
        QStringList lines = View.Errors;
        for (const TLogItem &item : Core->Logs())
            lines << item.Msg;
        for (const TVideoItemPtr &item : Core->Rows)
            if (item->Video() && item->View())
                lines << item->Video()->Title + QStringLiteral(": ") + static_cast<TRowLog *>(item->View())->Last;
        return lines.join(QLatin1Char('\n'));
    }
};

} // namespace

class TestRoadsE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashFixture> FCatalogue;
    std::unique_ptr<DashFixture> FStreams;
    std::unique_ptr<QTemporaryDir> FWork;
    QString FEngineLog;
    bool FJsExpected = false;
    QString FEngineVersion;
    int FLeaders = 0;
    QList<QStringList> FExportRuns;
    // The table: road, then the case's column, then what happened.
    QMap<int, QMap<QString, QString>> FTable;

    // One case on the road being run.
    struct TJob
    {
        const TCase *Case = nullptr;
        TProduced Out;
        TEximDataList Records; // the headless batch: the case's rows as exported
    };
    using TGroup = QList<TJob *>;

    // ------------------------------------------------------------ the site

    DashFixture &SiteOf(TSite site) { return site == stCatalogue ? *FCatalogue : *FStreams; }

    // Serves the video under its own name and returns its link: the manifest "/<key>.mpd"
    // (or "/<key>/<fileName>.mpd": many sites name every video's manifest alike), its
    // streams below "/k/<key>/" (so each case's requests are its own), or a watch page
    // "/<key>.html" around it.
    QString PublishVideo(TSite site, TPage page, bool automatic, const QString &key, const QString &fileName = QString())
    {
        DashFixture &dash = SiteOf(site);
        const QString name = (automatic ? QStringLiteral("auto-") : QString()) + key;
        QString manifest = dash.Manifest();
        static const QRegularExpression base(QStringLiteral("<BaseURL>([^<]+)</BaseURL>"));
        QStringList files;
        for (const QRegularExpressionMatch &m : base.globalMatch(manifest))
            files << m.captured(1);
        manifest.replace(base, QStringLiteral("<BaseURL>/k/%1/\\1</BaseURL>").arg(key));
        for (const QString &file : std::as_const(files)) {
            const QString path = automatic && file == QLatin1String("en.vtt") ? FWork->filePath(QStringLiteral("rolling.vtt"))
                                                                              : QDir(dash.MediaDir()).filePath(file);
            const QByteArray type = file.endsWith(QLatin1String(".vtt"))   ? QByteArray("text/vtt")
                                    : file.endsWith(QLatin1String(".webm")) ? QByteArray("video/webm")
                                                                            : QByteArray("video/mp4");
            dash.Server().SetHandler(QStringLiteral("/k/%1/%2").arg(key, file),
                                     [path, type](const RecordedRequest &r) { return FileResponse(path, type, r); });
        }
        HttpResponse mpd;
        mpd.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/dash+xml")));
        mpd.Body = manifest.toUtf8();
        const QString manifestPath =
            QLatin1Char('/') + name + (fileName.isEmpty() ? QString() : QLatin1Char('/') + fileName) + QStringLiteral(".mpd");
        dash.Server().SetRoute(manifestPath, mpd);
        const QString manifestLink = dash.Server().Url(manifestPath);
        if (page == pgManifest)
            return manifestLink;
        QString parts;
        const QStringList chapters{QStringLiteral("Opening"), QStringLiteral("Middle part"), QStringLiteral("Closing")};
        for (int i = 0; i < chapters.size(); ++i)
            parts += QStringLiteral("%1{\"@type\": \"Clip\", \"name\": \"%2\", \"startOffset\": %3, \"endOffset\": %4}")
                         .arg(i ? QStringLiteral(", ") : QString(), chapters.at(i))
                         .arg(i * 2)
                         .arg(i * 2 + 2);
        HttpResponse html;
        html.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
        html.Body = QStringLiteral("<!DOCTYPE html><html><head><title>%1</title>"
                                   "<script type=\"application/ld+json\">{\"@context\": \"https://schema.org\", "
                                   "\"@type\": \"VideoObject\", \"name\": \"%1\", \"description\": \"A talk\", "
                                   "\"author\": {\"@type\": \"Person\", \"name\": \"Coast Films\"}, "
                                   "\"thumbnailUrl\": \"%2\", \"duration\": \"PT6S\", \"uploadDate\": \"2024-05-17\", "
                                   "\"contentUrl\": \"%3\", \"hasPart\": [%4]}</script></head><body></body></html>\n")
                        .arg(key, dash.Server().Url(QStringLiteral("/cover.jpg")), manifestLink, parts)
                        .toUtf8();
        dash.Server().SetRoute(QLatin1Char('/') + name + QStringLiteral(".html"), html);
        return dash.Server().Url(QLatin1Char('/') + name + QStringLiteral(".html"));
    }

    // Serves "Feed <key>", a feed of the given entries (title, link), and returns its link.
    QString PublishFeed(TSite site, const QString &key, const QList<QPair<QString, QString>> &entries)
    {
        LocalHttpServer &server = SiteOf(site).Server();
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                                     "<title>Feed %1</title><link>%2/</link><description>Talks</description>\n")
                          .arg(key, server.BaseUrl());
        for (int i = 0; i < entries.size(); ++i)
            xml += QStringLiteral("<item><title>%1</title><guid>%2-%3</guid><enclosure url=\"%4\" type=\"%5\" "
                                  "length=\"1000\"/></item>\n")
                       .arg(entries.at(i).first, key)
                       .arg(i + 1)
                       .arg(entries.at(i).second,
                            entries.at(i).second.endsWith(QLatin1String(".html")) ? QStringLiteral("text/html")
                                                                                 : QStringLiteral("application/dash+xml"));
        xml += QStringLiteral("</channel></rss>\n");
        HttpResponse feed;
        feed.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/rss+xml")));
        feed.Body = xml.toUtf8();
        server.SetRoute(QStringLiteral("/feed-%1.xml").arg(key), feed);
        return server.Url(QStringLiteral("/feed-%1.xml").arg(key));
    }

    // The case's link: its video, or for a feed case the feed of its two entries. On the
    // roads of feeds the runner serves the videos of a group as the entries of one feed.
    QString PublishCase(const TCase &c, const QString &key)
    {
        // The entries' manifests share their file name, as a feed's often do.
        if (c.Choices.Feed)
            return PublishFeed(
                c.Site, key,
                {{QStringLiteral("First ") + key,
                   PublishVideo(c.Site, c.Page, c.AutomaticCaptions, key + QStringLiteral("a"), QStringLiteral("index"))},
                  {QStringLiteral("Second ") + key,
                   PublishVideo(c.Site, c.Page, c.AutomaticCaptions, key + QStringLiteral("b"), QStringLiteral("index"))}});
        return PublishVideo(c.Site, c.Page, c.AutomaticCaptions, key,
                            c.Choices.NamesakeBefore ? QStringLiteral("master") : QString());
    }

    // Serves the videos of the jobs as the entries of one feed, each named as its video,
    // and makes the feed their link.
    void FeedOf(const TGroup &jobs)
    {
        QList<QPair<QString, QString>> entries;
        for (const TJob *job : jobs)
            if (!job->Case->Choices.Feed)
                entries.append({job->Out.Key, job->Out.Link});
        if (entries.isEmpty())
            return;
        const QString feed = PublishFeed(stStreams, QStringLiteral("of-") + entries.first().first, entries);
        for (TJob *job : jobs)
            if (!job->Case->Choices.Feed)
                job->Out.Link = feed;
    }

    // ------------------------------------------------------------ engine runs

    qint64 EngineLogSize() const { return QFileInfo(FEngineLog).size(); }

    QList<QStringList> RunsSince(qint64 from) const
    {
        QList<QStringList> runs;
        const QByteArray text = FileBytes(FEngineLog).mid(from);
        for (const QByteArray &line : text.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            QStringList run;
            for (const QJsonValue &v : QJsonDocument::fromJson(line).array())
                run << v.toString();
            runs << run;
        }
        return runs;
    }

    // ------------------------------------------------------------ the roads

    // Before the program runs: a file of the download's name where the case wants one.
    static void PrepareFolder(const TJob &job)
    {
        if (job.Case->Choices.FileThere)
            WriteFile(QDir(job.Out.Folder).filePath(job.Out.Key + QStringLiteral(".mp4")), kBefore);
    }

    void RunInCore(TRoad road, const TGroup &group, const QString &folder)
    {
        TSettingsMap settings = SettingsOf(*group.first()->Case, road);
        settings.insert(QStringLiteral("OutputFolderPath"), folder);
        if (road == rStartedAhead)
            settings.insert(QStringLiteral("ProcessCount"), QStringLiteral("1"));
        WriteSettings(settings);
        const qint64 from = EngineLogSize();
        TCoreSession session;
        QString error;
        if (!session.Start(error)) {
            for (TJob *job : group)
                job->Out.Said = error;
            return;
        }
        TAppCore &core = *session.Core;
        TAppOperations &ops = *session.Ops;
        QStringList problems;
        if (road == rLearnedFirst) {
            QStringList links;
            for (TJob *job : group)
                if (!job->Case->Choices.Feed)
                    links << job->Out.Link;
            // Several links are learned side by side, as the batch window and the headless
            // program add them.
            if (!links.isEmpty())
                AwaitTask(ops.Adder->ExtractVideoInfos(links, [&](int index, const QString &message) {
                    problems << links.value(index) + QStringLiteral(": ") + message;
                }));
            for (TJob *job : group)
                if (job->Case->Choices.Feed)
                    AwaitTask(ops.Adder->AddPlaylistOrUser(job->Out.Link));
        } else {
            // Rows known by their link only, as the headless program makes them for a
            // format of the catalogue; one more in front for the rows to be started behind.
            const TInterfaceFormatList catalogue = core.FormatDataAccess->InterfaceFormats();
            QStringList links;
            if (road == rStartedAhead)
                links << PublishVideo(stStreams, pgManifest, false, QStringLiteral("lead%1").arg(++FLeaders));
            for (TJob *job : group)
                links << job->Out.Link;
            for (const QString &link : std::as_const(links)) {
                const TJob *job = nullptr;
                for (const TJob *j : group)
                    if (j->Out.Link == link)
                        job = j;
                const QString code = job ? job->Case->Choices.Subtitles.value(0) : QString();
                TVideoItem *row = ops.Adder->CreateVideoRow(TDownloadsController::VideoToLearnOnDownload(
                    link, catalogue, code.isEmpty() ? core.SettingsManager->Settings().PreferedSubLang : code));
                if (row)
                    row->SetLearnsOnDownload(true, code.isEmpty());
            }
        }
        const TChooser chooser = CoreChooser(core, ops);
        for (TJob *job : group) {
            if (job->Case->Choices.Feed)
                continue;
            TVideoItem *row = session.RowOf(job->Out.Link);
            const QString problem = row ? MakeChoices(*row, job->Case->Choices, chooser,
                                                      road == rLearnedFirst ? QString() : QStringLiteral("1080p MP4"))
                                        : QStringLiteral("no row was added");
            if (!problem.isEmpty())
                problems << job->Out.Link + QStringLiteral(": ") + problem;
        }
        for (TJob *job : group)
            PrepareFolder(*job);
        TVoidJob all;
        if (road == rStartedAhead) {
            all.Start(ops.Downloads->DownloadAll());
        } else {
            // Each row by its own Download button.
            for (int i = 0; i < core.Rows.Count(); ++i)
                ops.Downloads->DownloadItem(i);
        }
        if (!QTest::qWaitFor([&] { return !session.Busy(); }, 240000))
            problems << QStringLiteral("the downloads did not end within 240 s");
        const QList<QStringList> runs = RunsSince(from);
        const QString said = problems.join(QLatin1Char('\n')) + QLatin1Char('\n') + session.Said();
        for (TJob *job : group) {
            job->Out.Runs = runs;
            job->Out.Said = said;
        }
    }

    // morvane download of links (or of feeds): the cases with the same settings run side by
    // side, one command for the cases that share their options, each in a folder of its own.
    void RunDownloadCommands(TRoad road, const TGroup &group, const QString &folder)
    {
        WriteSettings(SettingsOf(*group.first()->Case, road));
        QMap<QString, TGroup> commands;
        for (TJob *job : group)
            commands[OptionsOf(*job->Case, road).join(QLatin1Char('\n'))] << job;
        QList<QStringList> args;
        int n = 0;
        for (const TGroup &jobs : std::as_const(commands)) {
            const QString own = QDir(folder).filePath(QString::number(++n));
            QDir().mkpath(own);
            if (road == rPlaylist)
                FeedOf(jobs);
            QStringList command{QStringLiteral("download")};
            QStringList links;
            for (TJob *job : jobs) {
                job->Out.Folder = own;
                PrepareFolder(*job);
                if (!links.contains(job->Out.Link))
                    links << job->Out.Link;
            }
            for (const QString &link : std::as_const(links)) {
                if (road == rPlaylist)
                    command << QStringLiteral("--playlist");
                command << link;
            }
            command << OptionsOf(*jobs.first()->Case, road) << QStringLiteral("--output") << own
                    << QStringLiteral("--parallel") << QStringLiteral("2");
            args << command;
        }
        const qint64 from = EngineLogSize();
        const QList<TCliResult> results = RunCliAll(args);
        const QList<QStringList> runs = RunsSince(from);
        int i = 0;
        for (const TGroup &jobs : std::as_const(commands)) {
            for (TJob *job : jobs) {
                job->Out.Runs = runs;
                job->Out.Said = results.at(i).Said;
            }
            ++i;
        }
    }

    // The cases with the same options share a subscription (a feed of their videos) and its
    // folder; a feed case's subscription has none (its files go to the playlist's folder
    // of the output folder). One check downloads them all.
    void RunSync(const TGroup &group, const QString &folder)
    {
        TSettingsMap settings = SettingsOf(*group.first()->Case, rSubscription);
        settings.insert(QStringLiteral("OutputFolderPath"), folder);
        WriteSettings(settings);
        const qint64 from = EngineLogSize();
        QMap<QString, TGroup> subscriptions;
        for (TJob *job : group)
            subscriptions[job->Case->Choices.Feed ? job->Out.Key : OptionsOf(*job->Case, rSubscription).join(QLatin1Char('\n'))]
                << job;
        QString said;
        for (const TGroup &jobs : std::as_const(subscriptions)) {
            FeedOf(jobs);
            QStringList args = QStringList{QStringLiteral("subscribe"), jobs.first()->Out.Link}
                               + OptionsOf(*jobs.first()->Case, rSubscription);
            if (!jobs.first()->Case->Choices.Feed) {
                const QString own = QDir(folder).filePath(QStringLiteral("of-") + jobs.first()->Out.Key);
                QDir().mkpath(own);
                args << QStringLiteral("--output") << own;
                for (TJob *job : jobs)
                    job->Out.Folder = own;
            }
            for (TJob *job : jobs)
                PrepareFolder(*job);
            said += RunCli(args).Said;
        }
        said += RunCli({QStringLiteral("sync")}).Said;
        // No subscription of this group is checked again by the next; what they downloaded
        // stays in the history.
        THistoryStore history;
        QString error;
        if (history.Open(THistoryStore::FilePath(AppData()), error)) {
            for (const TGroup &jobs : std::as_const(subscriptions))
                TSubscriptionStore(history).Remove(jobs.first()->Out.Link);
        }
        const QList<QStringList> runs = RunsSince(from);
        for (TJob *job : group) {
            job->Out.Runs = runs;
            job->Out.Said = said;
        }
    }

    // The cases with the same choices exported to one project together (one learning
    // run), before any batch: what each job's row became is kept with the job.
    void ExportAll(QList<TJob> &jobs)
    {
        WriteSettings(BaseSettings());
        const qint64 from = EngineLogSize();
        QMap<QString, TGroup> exports;
        for (TJob &job : jobs)
            exports[(job.Case->Choices.Feed ? job.Out.Key : QString()) + OptionsOf(*job.Case, rBatch).join(QLatin1Char('\n'))]
                << &job;
        QList<QStringList> commands;
        for (const TGroup &group : std::as_const(exports)) {
            const QString project = FWork->filePath(group.first()->Out.Key + QStringLiteral(".mrq"));
            QStringList args{QStringLiteral("export"), project};
            if (group.first()->Case->Choices.Feed)
                args << QStringLiteral("--playlist");
            for (const TJob *job : group)
                args << job->Out.Link;
            args << OptionsOf(*group.first()->Case, rBatch);
            commands << args;
        }
        const QList<TCliResult> results = RunCliAll(commands);
        int n = 0;
        for (const TGroup &group : std::as_const(exports)) {
            const QString project = commands.at(n).at(1);
            QString said = results.at(n++).Said;
            TEximDataList records;
            QString error;
            TEximWorker::ReadFromFile(FWork->path(), TEximWorker::CurrentVersion, project, records, error);
            if (!error.isEmpty())
                said += QStringLiteral("reading ") + project + QStringLiteral(": ") + error + QLatin1Char('\n');
            for (TJob *job : group) {
                job->Out.Said = said;
                for (const TEximData &record : std::as_const(records))
                    if (job->Case->Choices.Feed || record.VideoInfo()->Url == job->Out.Link)
                        job->Records << record;
            }
        }
        FExportRuns = RunsSince(from);
    }

    // The rows of the group's cases in one project, downloaded by one batch.
    void RunProjectBatch(const TGroup &group, const QString &folder)
    {
        WriteSettings(SettingsOf(*group.first()->Case, rBatch));
        TEximDataList records;
        for (TJob *job : group) {
            records << job->Records;
            PrepareFolder(*job);
        }
        const QString all = FWork->filePath(QStringLiteral("batch-%1.mrq").arg(group.first()->Out.Key));
        QString error;
        TEximWorker::WriteToDisk(TEximWorker::CurrentVersion, records, all, FWork->path(), error);
        QString said = error.isEmpty() ? QString() : QStringLiteral("writing ") + all + QStringLiteral(": ") + error;
        const qint64 from = EngineLogSize();
        said += RunCli({QStringLiteral("batch"), all, QStringLiteral("--output"), folder}).Said;
        const QList<QStringList> runs = FExportRuns + RunsSince(from);
        for (TJob *job : group) {
            job->Out.Runs = runs;
            job->Out.Said += said;
        }
    }

#ifdef MVD_ROADS_WINDOW
    // The window, its rows added from the batch window (a feed by Paste Playlist: rows at
    // once, details later) and their choices made as its dialogs make them; Download All.
    void RunWindow(const TGroup &group, const QString &folder, TAppWindows &windows)
    {
        TMainForm &main = *windows.Main;
        TAppCore &core = main.Core();
        TSettingsMap settings = SettingsOf(*group.first()->Case, rWindow);
        settings.insert(QStringLiteral("OutputFolderPath"), folder);
        WriteSettings(settings);
        core.SettingsManager->Load();
        const qint64 from = EngineLogSize();
        const qsizetype logsBefore = core.Logs().size();
        QStringList problems;
        QStringList links;
        for (TJob *job : group)
            if (!job->Case->Choices.Feed)
                links << job->Out.Link;
        // The window's commands run as jobs: each is waited for, as a user waits for the rows.
        const auto idle = [&core] { return QTest::qWaitFor([&core] { return core.BusyCount() == 0; }, 120000); };
        if (!links.isEmpty()) {
            main.AddLinksInBatch(links);
            if (!idle())
                problems << QStringLiteral("the links were still being added after 120 s");
        }
        for (TJob *job : group) {
            if (!job->Case->Choices.Feed)
                continue;
            QTimer picking;
            picking.setInterval(20);
            QObject::connect(&picking, &QTimer::timeout, [] {
                if (auto *picker = qobject_cast<TPlaylistPicker *>(QApplication::activeModalWidget()))
                    picker->accept();
            });
            picking.start();
            QGuiApplication::clipboard()->setText(job->Out.Link);
            main.PastePlaylistClick();
            if (!QTest::qWaitFor([&] { return !main.IsProgressWindowVisible(); }, 60000) || !idle())
                problems << QStringLiteral("the feed was still being listed after 60 s");
        }
        // Rows enter the list's model in blocks; the dialogs work on rows the list shows.
        main.RowModel().FlushInserts();
        TChooser chooser;
        TVideoRowController &rows = main.RowController();
        chooser.Format = [&rows](TVideoItem &item, int k) { rows.FormatChosen(item, k); };
        chooser.Subtitle = [&rows](TVideoItem &item, int k) { rows.SubtitleChosen(item, k); };
        chooser.Encoding = [&rows](TVideoItem &item, int k) { rows.EncodingChosen(item, k); };
        chooser.Media = [&main](TVideoItem &item, const TMediaChoices &m) {
            item.Video()->Media = m;
            main.Downloads().ChoiceChanged(main.Core().Rows.IndexOf(&item));
        };
        for (TJob *job : group) {
            if (job->Case->Choices.Feed)
                continue;
            TVideoItem *row = nullptr;
            for (const TVideoItemPtr &item : core.Rows)
                if (item->Video() && item->Video()->Url == job->Out.Link)
                    row = item.get();
            const QString problem = row ? MakeChoices(*row, job->Case->Choices, chooser) : QStringLiteral("no row was added");
            if (!problem.isEmpty())
                problems << job->Out.Link + QStringLiteral(": ") + problem;
        }
        for (TJob *job : group)
            PrepareFolder(*job);
        main.DownloadAllBtnClick();
        const bool ended = QTest::qWaitFor(
            [&] {
                if (core.IsBatchDownloadMode)
                    return false;
                for (const TVideoItemPtr &item : core.Rows)
                    if (item->State() == tdsDownloading)
                        return false;
                return true;
            },
            240000);
        if (!ended)
            problems << QStringLiteral("the downloads did not end within 240 s");
        const QList<QStringList> runs = RunsSince(from);
        QString said = problems.join(QLatin1Char('\n'));
        for (qsizetype i = logsBefore; i < core.Logs().size(); ++i)
            said += QLatin1Char('\n') + core.Logs().at(i).Msg;
        for (TJob *job : group) {
            job->Out.Runs = runs;
            job->Out.Said = said;
        }
    }
#endif

    // Runs every case of the road that the road can take, grouped as the road allows.
    void RunRoad(TRoad road, QList<TJob> &jobs, const QString &root)
    {
        // Cases share a run where they share the settings.
        QMap<QString, TGroup> groups;
        for (TJob &job : jobs)
            groups[SettingsKey(SettingsOf(*job.Case, road))].append(&job);
        if (road == rBatch)
            ExportAll(jobs);
        int n = 0;
#ifdef MVD_ROADS_WINDOW
        std::unique_ptr<TAppWindows> windows;
        std::unique_ptr<QTimer> boxes;
        if (road == rWindow) {
            WriteSettings(BaseSettings());
            windows = std::make_unique<TAppWindows>(AppDir());
            windows->Main->show();
            if (!QTest::qWaitForWindowExposed(windows->Main.get()))
                qWarning("the main window was not shown");
            // A message box would wait for a click: it is answered and its words kept.
            boxes = std::make_unique<QTimer>();
            boxes->setInterval(50);
            QObject::connect(boxes.get(), &QTimer::timeout, [] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                        qWarning("message box: %s", qPrintable(box->text()));
                        if (QAbstractButton *button = box->buttons().value(0))
                            button->click();
                    }
            });
            boxes->start();
        }
#endif
        for (const TGroup &group : std::as_const(groups)) {
            const QString folder = QDir(root).filePath(QStringLiteral("group%1").arg(++n));
            QDir().mkpath(folder);
            for (TJob *job : group)
                job->Out.Folder = folder;
            switch (road) {
            case rLearnedFirst:
            case rOneRun:
            case rStartedAhead: RunInCore(road, group, folder); break;
            case rPlaylist:
            case rDownload: RunDownloadCommands(road, group, folder); break;
            case rSubscription: RunSync(group, folder); break;
            case rBatch: RunProjectBatch(group, folder); break;
            case rWindow:
#ifdef MVD_ROADS_WINDOW
                RunWindow(group, folder, *windows);
#endif
                break;
            }
        }
#ifdef MVD_ROADS_WINDOW
        if (windows) {
            const QString session = windows->Main->SessionFile();
            for (const TVideoItemPtr &item : std::as_const(windows->Main->Core().Rows))
                item->Stop();
            windows.reset();
            QFile::remove(session);
        }
#endif
    }

    const TKnownFault *KnownFault(TRoad road, const TCase &c, const QString &aspect) const
    {
        for (const TKnownFault &f : KnownFaults()) {
            if (!f.Roads.isEmpty() && !f.Roads.contains(road))
                continue;
            if (aspect != QLatin1String(f.Aspect) || QLatin1String(f.Choice) != QLatin1String(c.Choice))
                continue;
            if (f.OnlyWithJsRuntime && !FJsExpected)
                continue;
            return &f;
        }
        return nullptr;
    }

    // Every case the road can take, run and checked; the table keeps each cell.
    void Road(TRoad r)
    {
        const int road = int(r);
        // Each road starts with nothing downloaded before and no subscription.
        ForgetDownloadHistory();
        QTemporaryDir root;
        // MVD_ROADS_KEEP=1 keeps the produced files for a look.
        if (qEnvironmentVariableIsSet("MVD_ROADS_KEEP")) {
            root.setAutoRemove(false);
            qInfo("files of %s: %s", qPrintable(RoadName(r)), qPrintable(root.path()));
        }
        QList<TJob> jobs;
        QList<TJob> watching; // cases that look at the road's engine runs only
        for (int i = 0; i < Cases().size(); ++i) {
            const TCase &c = Cases().at(i);
            const QString why = NotOnRoad(c, r);
            if (!why.isEmpty()) {
                FTable[road][QLatin1String(c.Choice)] = QStringLiteral("n/a: ") + why;
                continue;
            }
            TJob job;
            job.Case = &c;
            job.Out.Key = QStringLiteral("c%1r%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(road);
            if (c.Expect.EngineOptions) {
                watching << job;
                continue;
            }
            job.Out.Link = PublishCase(c, job.Out.Key);
            // A bare manifest's title is its file's name; a feed names its entries itself.
            if (c.Choices.NamesakeBefore && r != rPlaylist && r != rSubscription)
                job.Out.Name = QStringLiteral("master");
            jobs << job;
        }
        // The namesake: the engine's archive line of another site's video "master", as
        // "morvane history --import" takes it.
        bool namesake = false;
        for (const TJob &job : std::as_const(jobs))
            namesake |= job.Case->Choices.NamesakeBefore;
        if (namesake) {
            const QString archive = root.filePath(QStringLiteral("archive.txt"));
            QVERIFY(WriteFile(archive, "generic master\n"));
            const TCliResult r = RunCli({QStringLiteral("history"), QStringLiteral("--import"), archive});
            QVERIFY2(r.ExitCode == 0, qPrintable(r.Said));
        }
        QElapsedTimer timer;
        timer.start();
        const qint64 from = EngineLogSize();
        RunRoad(r, jobs, root.path());
        jobs << watching;
        for (TJob &job : jobs)
            job.Out.RoadRuns = RunsSince(from);
        qInfo("%s: %lld s", qPrintable(RoadName(r)), timer.elapsed() / 1000);

        QStringList unexpected;
        for (const TJob &job : std::as_const(jobs)) {
            const TCase &c = *job.Case;
            QStringList faults;
            QStringList failed;
            for (const TCheck &check : CheckProduced(c, r, job.Out, FJsExpected)) {
                const QString where = QStringLiteral("%1 / %2 / %3").arg(RoadName(r), QLatin1String(c.Choice), check.Aspect);
                if (const TKnownFault *fault = KnownFault(r, c, check.Aspect)) {
                    if (!check.Ok)
                        faults << (fault->Found ? QStringLiteral("found: ") : QStringLiteral("known: ")) + QLatin1String(fault->Why);
                    QEXPECT_FAIL("", fault->Why, Continue);
                    QVERIFY2(check.Ok, qPrintable(where + QStringLiteral(": ") + check.Detail));
                } else if (!check.Ok) {
                    failed << check.Aspect;
                    unexpected << where + QStringLiteral(": ") + check.Detail;
                }
            }
            QString cell = QStringLiteral("ok");
            faults.removeDuplicates();
            if (!faults.isEmpty())
                cell = QStringLiteral("fault (") + faults.join(QStringLiteral("; ")) + QLatin1Char(')');
            if (!failed.isEmpty())
                cell = QStringLiteral("FAILS (") + failed.join(QStringLiteral(", ")) + QLatin1Char(')')
                       + (faults.isEmpty() ? QString() : QStringLiteral(", ") + cell);
            FTable[road][QLatin1String(c.Choice)] = cell;
            if (!failed.isEmpty())
                unexpected.last() += QStringLiteral("\n  the program said:\n") + SaidAbout(job.Out.Said, job.Out.Name.isEmpty() ? job.Out.Key : job.Out.Name);
        }
        // Each failure in full, then the list (a failure's own message has a length limit).
        for (const QString &failure : std::as_const(unexpected))
            qWarning("%s", qPrintable(failure));
        QStringList where;
        for (const QString &failure : std::as_const(unexpected))
            where << failure.section(QLatin1Char(':'), 0, 0);
        QVERIFY2(unexpected.isEmpty(), qPrintable(where.join(QStringLiteral("; "))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        if (!QFile::exists(AppDir() + QStringLiteral("/morvane")))
            QSKIP("the headless program was not built");
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        DashFixtureOptions catalogue;
        catalogue.Seconds = 6;
        FCatalogue = std::make_unique<DashFixture>(catalogue);
        if (!FCatalogue->IsReady())
            QSKIP(qPrintable(FCatalogue->ErrorMsg()));
        DashFixtureOptions streams;
        streams.Seconds = 6;
        streams.SiteStyle = true;
        streams.GermanAudio = true;
        streams.SubtitleLangs = {QStringLiteral("en"), QStringLiteral("de")};
        FStreams = std::make_unique<DashFixture>(streams);
        if (!FStreams->IsReady())
            QSKIP(qPrintable(FStreams->ErrorMsg()));
        FWork = std::make_unique<QTemporaryDir>();
        if (qEnvironmentVariableIsSet("MVD_ROADS_KEEP")) {
            FWork->setAutoRemove(false);
            qInfo("engine runs and projects: %s", qPrintable(FWork->path()));
        }
        // The dubbed track has two channels, so the file tells which track it got.
        int code = -1;
        RunCaptured(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=880:sample_rate=44100:duration=6"), QStringLiteral("-ac"),
                     QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                     QStringLiteral("64k"), FWork->filePath(QStringLiteral("audio-de.m4a"))},
                    &code);
        QCOMPARE(code, 0);
        const QString german = FStreams->MediaFile(QStringLiteral("audio-de"));
        QVERIFY(QFile::remove(german) && QFile::copy(FWork->filePath(QStringLiteral("audio-de.m4a")), german));
        RunCaptured(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=320x320:rate=1"), QStringLiteral("-frames:v"), QStringLiteral("1"),
                     FWork->filePath(QStringLiteral("cover.jpg"))},
                    &code);
        QCOMPARE(code, 0);
        for (DashFixture *dash : {FCatalogue.get(), FStreams.get()})
            dash->Server().ServeFile(QStringLiteral("/cover.jpg"), FWork->filePath(QStringLiteral("cover.jpg")), "image/jpeg");
        QVERIFY(WriteFile(FWork->filePath(QStringLiteral("rolling.vtt")), kRollingCaptions));

        // The engine behind its stand-in, where every core and program of the test takes
        // its working engine; and the JavaScript runtime where the program keeps its own.
        FEngineLog = FWork->filePath(QStringLiteral("engine-runs.log"));
        const QString wrapper = AppData() + QStringLiteral("/yt-dlp");
        QDir().mkpath(AppData());
        QFile::remove(wrapper);
        QVERIFY(WriteExecutable(wrapper, QString::fromLatin1(kEngineWrapper)
                                             .arg(PyText(QFileInfo(TestEnginePath()).absoluteFilePath()), PyText(FEngineLog))
                                             .toUtf8()));
        FEngineVersion = QString::fromUtf8(RunCaptured(TestEnginePath(), {QStringLiteral("--version")})).trimmed();
        QFile::remove(AppData() + QStringLiteral("/deno"));
        if (!DenoPath().isEmpty())
            QVERIFY(QFile::link(DenoPath(), AppData() + QStringLiteral("/deno")));
        // yt-dlp takes a runtime from its 2025.11.12 release on.
        FJsExpected = !DenoPath().isEmpty() && FEngineVersion >= QLatin1String("2025.11.12");
        qInfo("engine %s, JavaScript runtime %s", qPrintable(FEngineVersion),
              DenoPath().isEmpty() ? "none" : qPrintable(DenoPath()));
    }

    void learnedFirst() { Road(rLearnedFirst); }
    void oneEngineRun() { Road(rOneRun); }
    void startedAhead() { Road(rStartedAhead); }
    void playlistEntry() { Road(rPlaylist); }
    void subscription() { Road(rSubscription); }
    void windowRow()
    {
#ifdef MVD_ROADS_WINDOW
        Road(rWindow);
#else
        QSKIP("the window program is not built");
#endif
    }
    void headlessDownload() { Road(rDownload); }
    void headlessBatch() { Road(rBatch); }

    void cleanupTestCase()
    {
        if (FTable.isEmpty())
            return;
        qInfo("roads and choices with engine %s:", qPrintable(FEngineVersion));
        for (auto road = FTable.constBegin(); road != FTable.constEnd(); ++road)
            for (const TCase &c : Cases())
                qInfo("  %-18s | %-32s | %s", qPrintable(RoadName(TRoad(road.key()))), c.Choice,
                      qPrintable(road.value().value(QLatin1String(c.Choice), QStringLiteral("not run"))));
    }
};

#ifdef MVD_ROADS_WINDOW
MVD_GUI_TEST_MAIN(TestRoadsE2E)
#else
MVD_TEST_MAIN(TestRoadsE2E)
#endif
#include "test_roads_e2e.moc"
