/*
 * Loads the encoding templates and format entries from the built database and checks them in two
 * ways. The format codes are compared with a list written out here and with a CSV table, and the
 * rows are checked for agreement with each other. Each convertible template is then run through
 * FFmpeg on small generated clips, and ffprobe reports which streams came out. Both data access
 * objects are filled once in initTestCase(), and the other tests read from them. The clips live in
 * a temporary directory shared by the template rows.
 */
#include "TestEnv.h"
#include "core/download/EncodingCommandline.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

// The catalogue the build ships (Data/data.db beside the program), checked against the
// format codes the engine reports and run through the real FFmpeg.
namespace {

QString Catalogue()
{
    return mvdtest::AppDir() + QStringLiteral("/Data/data.db");
}

QString FFmpeg()
{
    // A tool placed beside the program wins, so the templates run against that build when there is
    // one; otherwise the system's FFmpeg is used.
    const QString tool = mvdtest::AppDir() + QStringLiteral("/Tools/ffmpeg");
    return QFileInfo::exists(tool) ? tool : QStringLiteral("/usr/bin/ffmpeg");
}

// Returns the process's exit code, or -1 when it did not run; output goes to log.
int Run(const QString &program, const QStringList &args, QByteArray *log = nullptr)
{
    // Standard error is merged into standard output because FFmpeg writes its messages there; the
    // log then holds the reason for a failure.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Closing the child's input gives it end of file at once, so a tool that asks a question
    // cannot sit waiting for an answer.
    p.closeWriteChannel();
    // The limit is in milliseconds, so two minutes. waitForFinished() also returns false when the
    // program could not be started, which is why both cases end in -1 and leave log untouched.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (log)
        *log = p.readAll();
    // After a crash the exit code means nothing, so it is replaced by -1, which callers comparing
    // with 0 treat as a failure.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// codec_type of every stream, e.g. "video,audio,subtitle".
QStringList StreamTypes(const QString &file)
{
    // The csv=p=0 option drops the section name, leaving one bare type per line: "video\naudio\n"
    // becomes the list video, audio. The error log level matters because Run() merges both
    // channels, and other messages would end up as list entries. A failed probe gives an empty
    // list.
    QByteArray out;
    if (Run(QStringLiteral("/usr/bin/ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"), QStringLiteral("stream=codec_type"),
             QStringLiteral("-of"), QStringLiteral("csv=p=0"), file},
            &out)
        != 0)
        return {};
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The first catalogue entry that offers the code, as the program looks codes up.
TFormatPtr FindCode(const TFormatDataAccess &access, const QString &code, TInterfaceFormatPtr *owner = nullptr)
{
    // Entries are searched in list order and the first match wins; catalogueIsConsistent() checks
    // that no code occurs twice, so the order does not change the answer. When nothing matches,
    // the result is null and owner keeps its old value.
    for (const TInterfaceFormatPtr &f : access.InterfaceFormats())
        for (const TFormatPtr &format : std::as_const(*f->AvailableFormats()))
            if (format->FormatCode == code) {
                if (owner)
                    *owner = f;
                return format;
            }
    return {};
}

bool IsAudioExtension(const QString &ext)
{
    // The comparison is exact: the extension needs its leading dot and lower case, so ".mp3"
    // matches while "mp3" and ".MP3" do not.
    static const QStringList audio{QStringLiteral(".mp3"), QStringLiteral(".m4a"), QStringLiteral(".flac"),
                                   QStringLiteral(".wav"), QStringLiteral(".ogg"), QStringLiteral(".opus")};
    return audio.contains(ext);
}

} // namespace

// Qt needs this to store a template in a QVariant, which is how runTemplate_data() hands one to
// QFETCH in runTemplate().
Q_DECLARE_METATYPE(TEncodingTemplate)

class TestShippedCatalogue : public QObject
{
    Q_OBJECT
    TFormatDataAccess FFormats{Catalogue()};
    TEncodingTemplateDataAccess FTemplates{Catalogue()};
    // Deleted with its contents when the test object is destroyed, so the clips outlive all rows
    // of runTemplate().
    QTemporaryDir FDir;
    // Paths of the generated clips. They are set in runTemplate_data(), which Qt Test calls before
    // the first row of runTemplate().
    QString FAudioM4a, FAudioOpus, FVideoMp4, FVideoWebm, FPlainMp4;

private Q_SLOTS:
    // Qt Test calls this before the other test functions and skips them if it fails, so they can
    // rely on both lists being loaded.
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(Catalogue()), "the build did not produce Data/data.db");
        FFormats.LoadData();
        QCOMPARE(FFormats.ErrorMsg(), QString());
        FTemplates.LoadData();
        QCOMPARE(FTemplates.ErrorMsg(), QString());
    }

    void requiredCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("tempFormat");
        // The enum values travel as int, so the columns need no metatype of their own. Each code
        // also serves as the row's name in the test output.
        const auto add = [](const QStringList &codes, int fileType, int tempFormat) {
            for (const QString &code : codes)
                QTest::newRow(qPrintable(code)) << code << fileType << tempFormat;
        };
        // Both ends are included: range(133, 137) gives the five codes 133, 134, 135, 136 and 137.
        const auto range = [](int from, int to) {
            QStringList codes;
            for (int i = from; i <= to; ++i)
                codes << QString::number(i);
            return codes;
        };
        add({QStringLiteral("18"), QStringLiteral("22")}, ftVideoWithAudio, tofMp4);
        add(range(133, 137) + QStringList{QStringLiteral("160"), QStringLiteral("298"), QStringLiteral("299"),
                                          QStringLiteral("264"), QStringLiteral("266")} + range(394, 399),
            ftVideoOnly, tofMp4);
        add(range(242, 248) + QStringList{QStringLiteral("271"), QStringLiteral("278"), QStringLiteral("302"), QStringLiteral("303"),
                                          QStringLiteral("308"), QStringLiteral("313"), QStringLiteral("315")},
            ftVideoOnly, tofWebm);
        add(range(139, 141), ftAudio, tofM4a);
        // Opus audio has its own temporary format, distinct from tofWebm, which the video codes
        // use.
        add(range(249, 251), ftAudio, tofOpus);
        add({QStringLiteral("17"), QStringLiteral("36")}, ftVideoWithAudio, tof3gp);
        add({QStringLiteral("43")}, ftVideoWithAudio, tofWebm);
    }

    void requiredCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, fileType);
        QFETCH(int, tempFormat);
        TInterfaceFormatPtr owner;
        const TFormatPtr format = FindCode(FFormats, code, &owner);
        QVERIFY2(format, "code missing from the catalogue");
        QCOMPARE(int(format->FileType), fileType);
        QCOMPARE(int(format->TempOutputFormat), tempFormat);
        // An entry of type 0 is for audio and one of type 1 for video, with or without sound, so
        // only ftAudio maps to 0.
        QCOMPARE(int(owner->InterfaceFormatType), fileType == ftAudio ? 0 : 1);
    }

    void catalogueIsConsistent()
    {
        const TInterfaceFormatList &list = FFormats.InterfaceFormats();
        QVERIFY(list.size() >= 20);
        QSet<QString> titles;
        QHash<QString, QString> ownerOfCode;
        // Starting at 0 with a strict comparison forces the first Id to be at least 1 and also
        // rules out repeated Ids.
        int previousId = 0;
        for (const TInterfaceFormatPtr &f : list) {
            // Shipped order is Id order, so resetting the order gives the shipped order back,
            // and no Id is 0 (a move next to a free rank writes to the row with Id 0).
            QVERIFY2(f->Index() > previousId, qPrintable(f->Text()));
            previousId = f->Index();
            QVERIFY2(!titles.contains(f->Text()), qPrintable(f->Text()));
            titles.insert(f->Text());
            QVERIFY2(!f->AvailableFormats()->isEmpty(), qPrintable(f->Text()));
            QVERIFY(f->InterfaceFormatType == 0 || f->InterfaceFormatType == 1);
            for (const TFormatPtr &format : std::as_const(*f->AvailableFormats())) {
                // The set spans all entries, so a code listed twice fails whether the repeat is in
                // the same entry or another one. The message names both owners.
                QVERIFY2(!ownerOfCode.contains(format->FormatCode),
                         qPrintable(format->FormatCode + QStringLiteral(" under ") + ownerOfCode.value(format->FormatCode)
                                    + QStringLiteral(" and ") + f->Text()));
                ownerOfCode.insert(format->FormatCode, f->Text());
                // The link must hold in both directions: a format found under an entry has to
                // carry that entry's Id.
                QCOMPARE(format->InterfaceFormatId, f->Index());
                // Audio kinds hold only audio streams, video kinds only video streams.
                QCOMPARE(format->FileType == ftAudio, f->InterfaceFormatType == 0);
            }
        }
        // The fixed audio streams joined to video-only downloads must exist as such.
        QCOMPARE(FindCode(FFormats, QStringLiteral("140"))->TempOutputFormat, tofM4a);
        QCOMPARE(FindCode(FFormats, QStringLiteral("251"))->TempOutputFormat, tofOpus);
    }

    // Every shipped row against the table of YouTube format codes.
    void matchesYoutubeCodeTable()
    {
        MVD_REQUIRE_SHARED_FIXTURES();
        QFile csv(mvdtest::SharedFixturesDir() + QStringLiteral("/youtube_itags.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        // Rows are keyed by the header's names, so the columns may stand in any order. Cells are
        // cut at each comma, so no cell may contain one.
        const QStringList header = QString::fromUtf8(csv.readLine()).trimmed().split(QLatin1Char(','));
        QHash<QString, QHash<QString, QString>> table;
        while (!csv.atEnd()) {
            const QStringList cells = QString::fromUtf8(csv.readLine()).trimmed().split(QLatin1Char(','));
            QHash<QString, QString> row;
            // A row shorter than the header simply lacks its last columns, and value() later
            // returns an empty string for them.
            for (int i = 0; i < header.size() && i < cells.size(); ++i)
                row.insert(header[i], cells[i]);
            table.insert(row.value(QStringLiteral("itag")), row);
        }
        // A nearly empty table would point to a bad fixture, so it is reported here instead of as
        // an unknown code further down.
        QVERIFY(table.size() > 50);

        static const QHash<QString, TFormatFileType> kinds{{QStringLiteral("audio"), ftAudio},
                                                           {QStringLiteral("video-only"), ftVideoOnly},
                                                           {QStringLiteral("video-with-audio"), ftVideoWithAudio}};
        // Captures the height from a title that starts with digits, a lower-case p and a space:
        // "1080p MP4" gives 1080, while "3GP" does not match and is handled separately.
        static const QRegularExpression resolution(QStringLiteral("^(\\d+)p "));
        for (const TInterfaceFormatPtr &f : FFormats.InterfaceFormats()) {
            for (const TFormatPtr &format : std::as_const(*f->AvailableFormats())) {
                const QString where = f->Text() + QStringLiteral(" / ") + format->FormatCode;
                QVERIFY2(table.contains(format->FormatCode), qPrintable(where + QStringLiteral(": not a known code")));
                const QHash<QString, QString> &row = table[format->FormatCode];
                const QString ext = row.value(QStringLiteral("ext"));
                const QString vcodec = row.value(QStringLiteral("vcodec"));
                const QString acodec = row.value(QStringLiteral("acodec"));
                // The key is checked first because value() returns a default enum value for an
                // unknown key, which could equal the format's type by chance.
                QVERIFY2(kinds.contains(row.value(QStringLiteral("kind"))), qPrintable(where));
                QVERIFY2(kinds.value(row.value(QStringLiteral("kind"))) == format->FileType, qPrintable(where));

                // An extension outside the list leaves tofNone. WebM is split in two: a row with
                // Opus sound and no video becomes tofOpus, and any other WebM row tofWebm.
                TTempOutputFormat container = tofNone;
                if (ext == QStringLiteral("mp4"))
                    container = tofMp4;
                else if (ext == QStringLiteral("m4a"))
                    container = tofM4a;
                else if (ext == QStringLiteral("3gp"))
                    container = tof3gp;
                else if (ext == QStringLiteral("webm"))
                    container = acodec == QStringLiteral("opus") && vcodec == QStringLiteral("none") ? tofOpus : tofWebm;
                QVERIFY2(container == format->TempOutputFormat, qPrintable(where + QStringLiteral(": container")));

                const QRegularExpressionMatch m = resolution.match(f->Text());
                if (m.hasMatch()) {
                    QVERIFY2(row.value(QStringLiteral("height")) == m.captured(1), qPrintable(where + QStringLiteral(": height")));
                    // Comparing the two flags tests both directions: a WebM code needs the word in
                    // its title, and an MP4 code must not have it. The AV1 check below works the
                    // same way.
                    const bool titleSaysWebm = f->Text().contains(QStringLiteral("WebM"));
                    QVERIFY2(titleSaysWebm == (ext == QStringLiteral("webm")), qPrintable(where + QStringLiteral(": container in title")));
                    const bool titleSaysAv1 = f->Text().contains(QStringLiteral("AV1"));
                    QVERIFY2(titleSaysAv1 == vcodec.startsWith(QStringLiteral("av01")), qPrintable(where + QStringLiteral(": codec in title")));
                } else if (f->Text() == QStringLiteral("3GP")) {
                    QCOMPARE(ext, QStringLiteral("3gp"));
                } else {
                    // Audio titles name the codec family they deliver.
                    QCOMPARE(format->FileType, ftAudio);
                    if (f->Text().contains(QStringLiteral("M4A")))
                        QVERIFY2(acodec == QStringLiteral("aac"), qPrintable(where));
                    else
                        QVERIFY2(f->Text().contains(QStringLiteral("Opus")) && acodec == QStringLiteral("opus"), qPrintable(where));
                }
            }
        }
    }

    void templatesAreWellFormed()
    {
        const TEncodingTemplateList &list = FTemplates.Templates();
        // The first entry is the built-in choice not to convert, so at least one real template
        // must follow it. That entry is left out of the loop, as the rules on command lines are
        // for real templates.
        QVERIFY(list.size() > 1);
        QCOMPARE(list.first(), DoNotConvertTemplate());
        QSet<int> kinds;
        for (const TEncodingTemplate &t : list.mid(1)) {
            QVERIFY2(t.InterfaceFormatType == 0 || t.InterfaceFormatType == 1, qPrintable(t.Title));
            kinds.insert(t.InterfaceFormatType);
            QVERIFY2(t.OutputExtension.startsWith(QLatin1Char('.')), qPrintable(t.Title));
            QCOMPARE(t.Commandline.count(QStringLiteral("%INPUT%")), 1);
            QCOMPARE(t.Commandline.count(QStringLiteral("%OUTPUT%")), 1);
            // Split into arguments before the paths go in: quotes would only confuse that.
            QVERIFY2(!t.Commandline.contains(QLatin1Char('"')) && !t.Commandline.contains(QLatin1Char('\'')), qPrintable(t.Title));
            // With -y FFmpeg overwrites an existing output without asking. The space in the prefix
            // makes sure it is a whole argument.
            QVERIFY2(t.Commandline.startsWith(QStringLiteral("-y ")), qPrintable(t.Title));
        }
        // Each type needs at least one template, or the user of that type would have nothing to
        // convert with.
        QCOMPARE(kinds, (QSet<int>{0, 1}));
    }

    void runTemplate_data()
    {
        QTest::addColumn<TEncodingTemplate>("tmpl");
        QTest::addColumn<QString>("input");
        QVERIFY(FDir.isValid());
        const QString dir = FDir.path() + QLatin1Char('/');
        const QString subtitle = dir + QStringLiteral("sub.srt");
        {
            QFile srt(subtitle);
            QVERIFY(srt.open(QIODevice::WriteOnly));
            // The cue ends at 1.5 seconds, inside the two-second clips.
            srt.write("1\r\n00:00:00,000 --> 00:00:01,500\r\nHello\r\n\r\n");
        }
        // Tiny inputs shaped like the chain's results: audio downloads (.m4a, Opus in a
        // WebM file named .opus) and muxed videos with a subtitle stream.
        const QStringList lavfi{QStringLiteral("-y"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("sine=frequency=440:duration=2")};
        // Appended to the sine arguments, this fixes the input numbers used by -map below: 0 is
        // the tone, 1 the test picture and 2 the subtitle file.
        const QStringList video{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("testsrc=size=64x48:rate=10:duration=2"), QStringLiteral("-i"), subtitle};
        FAudioM4a = dir + QStringLiteral("audio.m4a");
        FAudioOpus = dir + QStringLiteral("audio.opus");
        FVideoMp4 = dir + QStringLiteral("video.mp4");
        FVideoWebm = dir + QStringLiteral("video.webm");
        FPlainMp4 = dir + QStringLiteral("plain.mp4");
        QCOMPARE(Run(FFmpeg(), lavfi + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), FAudioM4a}), 0);
        // The container is named explicitly because FFmpeg would otherwise choose Ogg from the
        // .opus extension.
        QCOMPARE(Run(FFmpeg(), lavfi + QStringList{QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-f"),
                                                   QStringLiteral("webm"), FAudioOpus}),
                 0);
        // Explicit maps take one stream from each input and set their order. The subtitle is
        // converted to mov_text, as MP4 cannot hold SRT text directly.
        QCOMPARE(Run(FFmpeg(), lavfi + video
                                   + QStringList{QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-map"), QStringLiteral("0:a"),
                                                 QStringLiteral("-map"), QStringLiteral("2:s"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                 QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                                 QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:s"), QStringLiteral("mov_text"), FVideoMp4}),
                 0);
        // WebM takes its subtitles as WebVTT, so the same source file is encoded differently here.
        QCOMPARE(Run(FFmpeg(), lavfi + video
                                   + QStringList{QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-map"), QStringLiteral("0:a"),
                                                 QStringLiteral("-map"), QStringLiteral("2:s"), QStringLiteral("-c:v"), QStringLiteral("libvpx"),
                                                 QStringLiteral("-deadline"), QStringLiteral("realtime"), QStringLiteral("-c:a"), QStringLiteral("libopus"),
                                                 QStringLiteral("-c:s"), QStringLiteral("webvtt"), FVideoWebm}),
                 0);
        // A download without subtitle.
        QCOMPARE(Run(FFmpeg(), {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"), FVideoMp4,
                                QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("0:a"),
                                QStringLiteral("-c"), QStringLiteral("copy"), FPlainMp4}),
                 0);
        // The clips are probed before use, because runTemplate() compares an output's subtitle
        // with its input's; an input that silently lost its subtitle would weaken that check.
        QCOMPARE(StreamTypes(FPlainMp4), (QStringList{QStringLiteral("video"), QStringLiteral("audio")}));
        QCOMPARE(StreamTypes(FVideoMp4), (QStringList{QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("subtitle")}));
        QCOMPARE(StreamTypes(FVideoWebm), (QStringList{QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("subtitle")}));

        for (const TEncodingTemplate &t : FTemplates.Templates()) {
            if (t.InterfaceFormatType == -1)
                continue;
            // One row is made for each pair of template and matching input, so an audio template
            // gives two rows and a video template three.
            const QStringList inputs = t.InterfaceFormatType == 0 ? QStringList{FAudioM4a, FAudioOpus}
                                                                  : QStringList{FVideoMp4, FVideoWebm, FPlainMp4};
            for (const QString &input : inputs)
                QTest::newRow(qPrintable(t.Title + QStringLiteral(" <- ") + QFileInfo(input).fileName())) << t << input;
        }
    }

    // Every active template through the real FFmpeg, expanded as the download chain does.
    void runTemplate()
    {
        QFETCH(TEncodingTemplate, tmpl);
        QFETCH(QString, input);
        // The space in the name tests that a path stays one argument. For template 7 and audio.m4a
        // with output .mp3 the file is "out 7_audio.m4a.mp3", so rows do not share an output.
        const QString output = FDir.path() + QStringLiteral("/out ") + QString::number(tmpl.Id) + QLatin1Char('_')
                               + QFileInfo(input).fileName() + tmpl.OutputExtension;
        const QStringList args = TEncodingCommandline::GenerateArgs(input, output, tmpl.Commandline, QString());
        // contains() compares whole list elements, so a path split at its space, or joined to
        // other text, fails here before FFmpeg starts.
        QVERIFY(args.contains(input) && args.contains(output));
        QByteArray log;
        const int code = Run(FFmpeg(), args, &log);
        QVERIFY2(code == 0, log.constData());
        // size() is 0 for a file that does not exist, so this covers both a missing and an empty
        // output.
        QVERIFY(QFileInfo(output).size() > 0);
        const QStringList streams = StreamTypes(output);
        QVERIFY2(streams.contains(QStringLiteral("audio")), qPrintable(streams.join(QLatin1Char(','))));
        if (IsAudioExtension(tmpl.OutputExtension)) {
            // The list must be exactly one audio stream; an added picture or second track fails.
            QCOMPARE(streams, QStringList{QStringLiteral("audio")});
        } else {
            // A converted video keeps its picture and the subtitle that was muxed in.
            QVERIFY2(streams.contains(QStringLiteral("video")), qPrintable(streams.join(QLatin1Char(','))));
            // Works both ways: a subtitle in the input must survive, and plain.mp4, which has
            // none, must not gain one.
            QCOMPARE(streams.contains(QStringLiteral("subtitle")), StreamTypes(input).contains(QStringLiteral("subtitle")));
        }
        // Reached only when the checks above passed, since a failing one returns early; such an
        // output stays until FDir is deleted.
        QFile::remove(output);
    }
};


// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it, as
// the last line does.
MVD_TEST_MAIN(TestShippedCatalogue)
#include "test_shipped_catalogue.moc"
