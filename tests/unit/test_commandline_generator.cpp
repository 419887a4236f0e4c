/*
 * Checks the chain of download, mux and convert steps that a generator builds for a chosen format,
 * by comparing argument lists, captions and file paths. The helpers at the top supply a small
 * format catalogue, an MP3 conversion and a shorthand for paths, in which the data tables write
 * what they expect. Since each generator has a random name stub, a test generates first, then asks
 * the generator for its stub and expands the shorthand with it before comparing. Further tests
 * cover a run shared by two streams, live streams, failures, passwords in texts and logs, and the
 * removal of temporary files.
 */
#include "TestEnv.h"
#include "core/download/EncodingCommandline.h"
#include "core/download/CommandLineGenerator.h"
#include "core/download/CommandLine.h"
#include "core/log/FileLogger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The blanks in this folder and the next show that a path stays one argument: the expected lists
// hold it unquoted and unsplit.
const QString kTemp = QStringLiteral("/tmp/mvd temp");
const QString kOut = QStringLiteral("/home/u/Out Folder");
const QString kUrl = QStringLiteral("https://www.youtube.com/watch?v=abc-123");
// Holds three characters that may not reach the file name. Slash, colon and question mark each
// become an underscore while the blank stays, so the rows expect "A_B_ C_".
const QString kTitle = QStringLiteral("A/B: C?");
// The leading blank and the unused %SUBTITLE% must leave no empty argument behind: the rows expect
// -y, -i, the input, -b:a, 192k and the output, with nothing between.
const QString kConvPattern = QStringLiteral(" -y -i %INPUT% %SUBTITLE% -b:a 192k %OUTPUT%");
// A conversion that keeps only the sound.
const QString kAudioOnlyPattern = QStringLiteral("-y -i %INPUT% -vn -c:a libmp3lame %OUTPUT%");

// Builds a format with just the three properties the recipes are chosen by. The code goes through
// QLatin1String, so it has to be plain Latin-1 text.
TFormatPtr Fmt(const char *code, TFormatFileType ft, TTempOutputFormat tof)
{
    auto f = std::make_shared<TFormat>();
    f->FormatCode = QLatin1String(code);
    f->FileType = ft;
    f->TempOutputFormat = tof;
    return f;
}

// The order of the entries is part of the tests. Video-only mp4 is expected to be joined with 140
// and video-only webm with 251, so a new audio entry here may change the expected chains. Codes
// 999 and 555 exist for the failure rows: one has an unknown file type, the other a pair of type
// and container that gives no chain.
TInterfaceFormatList Catalogue()
{
    auto audio = std::make_shared<TInterfaceFormat>();
    audio->AvailableFormats()->append({Fmt("140", ftAudio, tofM4a), Fmt("171", ftAudio, tofWebm),
                                       Fmt("251", ftAudio, tofOpus), Fmt("555", ftAudio, tofMp4),
                                       Fmt("999", ftUnknown, tofMp4)});
    auto video = std::make_shared<TInterfaceFormat>();
    video->AvailableFormats()->append({Fmt("17", ftVideoWithAudio, tof3gp), Fmt("18", ftVideoWithAudio, tofMp4),
                                       Fmt("43", ftVideoWithAudio, tofWebm), Fmt("137", ftVideoOnly, tofMp4),
                                       Fmt("248", ftVideoOnly, tofWebm)});
    // A later entry with a code seen before never wins: the first match in order counts.
    auto later = std::make_shared<TInterfaceFormat>();
    // Were this entry to win, code 140 would be a 3gp video and the rows for it would see
    // "Downloading" in place of "Downloading audio".
    later->AvailableFormats()->append(Fmt("140", ftVideoWithAudio, tof3gp));
    return {audio, video, later};
}

TEncodingTemplate Mp3Template()
{
    return TEncodingTemplate{7, 0, QStringLiteral("MP3"), kConvPattern, QStringLiteral(".mp3")};
}

// "$T" is the temp folder plus the chain's stub, "$O" the output folder, "$C" the
// converted file, "$U" the link.
QString Expand(QString s, const QString &t, const QString &c)
{
    // None of the inserted values contains a dollar marker itself, so the order of the four
    // replacements does not matter. "$T_muxed.mp4" becomes the temp folder, the stub and then
    // "_muxed.mp4".
    s.replace(QStringLiteral("$T"), t);
    s.replace(QStringLiteral("$O"), kOut);
    s.replace(QStringLiteral("$C"), c);
    s.replace(QStringLiteral("$U"), kUrl);
    return s;
}

// Keeps the order and the number of entries, since the results are compared as whole lists.
QStringList ExpandList(const QStringList &l, const QString &t, const QString &c)
{
    QStringList r;
    for (const QString &s : l)
        r << Expand(s, t, c);
    return r;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// its namesake, which then runs once per row and reads the columns by name with QFETCH.
class TestCommandLineGenerator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a choice of format, subtitle, conversion and settings, then the complete
    // chain expected for it. The values must be streamed in the order of the columns below. The
    // lists for steps, arguments and subtitles need one entry per step, because the test reads
    // them with the same index.
    void recipes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("useUser");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("proxy");
        // One entry per step: "backend|tof|caption" and the '|'-joined argument list.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("subtitles"); // per step "tempSub|sub" or ""
        QTest::addColumn<QStringList>("toDelete");
        QTest::addColumn<QString>("finalTemp");
        QTest::addColumn<QString>("finalOut");

        const QString noSub;
        // The simplest chain. The downloaded file is itself the result, so it is the final
        // temporary file and the list of files to delete stays empty.
        QTest::newRow("m4a audio") << "140" << noSub << false << 0 << false << "" << "" << ""
            << QStringList{"0|2|Downloading audio [1/1]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.m4a" << "$O/A_B_ C_.m4a";

        // An audio file takes no subtitle, so "en" adds no --write-sub and no mux step. With a
        // conversion behind it the download is no longer the result and moves to the list of files
        // to delete.
        QTest::newRow("m4a audio, subtitle ignored, converted") << "140" << "en" << true << 0 << false << "" << "" << ""
            << QStringList{"0|2|Downloading audio [1/2]", "1|1|Converting [2/2]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-v|-c|-w|--|$U",
                           "-y|-i|$T.m4a|-b:a|192k|$C"}
            << QStringList{"", ""} << QStringList{"$T.m4a"} << "$C" << "$O/A_B_ C_.mp3";

        // The step carries the same output format number, 3, as the opus row below, though the
        // catalogue gives the two formats different containers. The file name still ends in .webm.
        QTest::newRow("webm audio") << "171" << noSub << false << 0 << false << "" << "" << ""
            << QStringList{"0|3|Downloading audio [1/1]"}
            << QStringList{"-o|$T.webm|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|171|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.webm" << "$O/A_B_ C_.webm";

        QTest::newRow("opus audio") << "251" << noSub << false << 0 << false << "" << "" << ""
            << QStringList{"0|3|Downloading audio [1/1]"}
            << QStringList{"-o|$T.opus|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|251|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.opus" << "$O/A_B_ C_.opus";

        // The chosen subtitle changes nothing for 3gp: one download, no subtitle options and no
        // mux step.
        QTest::newRow("3gp, subtitle ignored") << "17" << "en" << false << 0 << false << "" << "" << ""
            << QStringList{"0|4|Downloading [1/1]"}
            << QStringList{"-o|$T.3gp|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|17|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.3gp" << "$O/A_B_ C_.3gp";

        QTest::newRow("mp4 with audio") << "18" << noSub << false << 0 << false << "" << "" << ""
            << QStringList{"0|0|Downloading [1/1]"}
            << QStringList{"-o|$T.mp4|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|18|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.mp4" << "$O/A_B_ C_.mp4";

        // The longest chain from a single stream. The engine is told to deliver vtt, while the mp4
        // mux reads an srt file, so the download step names both paths as its subtitle pair. The
        // mux turns the code "en" into the three-letter "eng". The converter then reads the muxed
        // file, and four files are left to delete: both subtitles, the download and the muxed
        // file.
        QTest::newRow("mp4 with audio, subtitle, converted") << "18" << "en" << true << 0 << false << "" << "" << ""
            << QStringList{"0|0|Downloading [1/3]", "1|0|Muxing [2/3]", "1|1|Converting [3/3]"}
            << QStringList{"-o|$T.mp4|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|18|-v|-c|-w|--write-sub|--sub-lang|en|--sub-format|vtt/srt/ttml/dfxp/tt/ass/lrc|--convert-subs|vtt|--|$U",
                           "-y|-i|$T.mp4|-i|$T.srt|-c:v|copy|-c:a|copy|-c:s|mov_text|-metadata:s:s:0|language=eng|-f|mp4|$T_muxed.mp4",
                           "-y|-i|$T_muxed.mp4|-b:a|192k|$C"}
            << QStringList{"$T.en.vtt|$T.srt", "", ""}
            << QStringList{"$T.en.vtt", "$T.srt", "$T.mp4", "$T_muxed.mp4"} << "$C" << "$O/A_B_ C_.mp3";

        // Unlike mp4, webm takes the vtt file into the mux directly, with the webvtt codec. The
        // srt path is still named in the pair and in the list of files to delete.
        QTest::newRow("webm with audio, subtitle") << "43" << "en" << false << 0 << false << "" << "" << ""
            << QStringList{"0|1|Downloading [1/2]", "1|1|Muxing [2/2]"}
            << QStringList{"-o|$T.webm|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|43|-v|-c|-w|--write-sub|--sub-lang|en|--sub-format|vtt/srt/ttml/dfxp/tt/ass/lrc|--convert-subs|vtt|--|$U",
                           "-y|-i|$T.webm|-i|$T.en.vtt|-c:v|copy|-c:a|copy|-c:s|webvtt|-metadata:s:s:0|language=eng|-f|webm|$T_muxed.webm"}
            << QStringList{"$T.en.vtt|$T.srt", ""}
            << QStringList{"$T.en.vtt", "$T.srt", "$T.webm"} << "$T_muxed.webm" << "$O/A_B_ C_.webm";

        // A video-only format needs a sound stream, here 140. The audio is fetched first, yet the
        // mux lists the video as its first input, then the audio, then the subtitle. The subtitle
        // options belong to the video's run, so the audio step has an empty pair.
        QTest::newRow("mp4 video only, subtitle") << "137" << "en" << false << 0 << false << "" << "" << ""
            << QStringList{"0|2|Downloading audio [1/3]", "0|0|Downloading video [2/3]", "1|0|Muxing [3/3]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-v|-c|-w|--|$U",
                           "-o|$T.mp4|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|137|-v|-c|-w|--write-sub|--sub-lang|en|--sub-format|vtt/srt/ttml/dfxp/tt/ass/lrc|--convert-subs|vtt|--|$U",
                           "-y|-i|$T.mp4|-i|$T.m4a|-i|$T.srt|-c:v|copy|-c:a|copy|-c:s|mov_text|-metadata:s:s:0|language=eng|-f|mp4|$T_muxed.mp4"}
            << QStringList{"", "$T.en.vtt|$T.srt", ""}
            << QStringList{"$T.en.vtt", "$T.srt", "$T.m4a", "$T.mp4"} << "$T_muxed.mp4" << "$O/A_B_ C_.mp4";

        // Without a subtitle the mux loses its third input together with the -c:s codec and the
        // language tag; the rest of its arguments stay the same.
        QTest::newRow("mp4 video only") << "137" << noSub << false << 0 << false << "" << "" << ""
            << QStringList{"0|2|Downloading audio [1/3]", "0|0|Downloading video [2/3]", "1|0|Muxing [3/3]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-v|-c|-w|--|$U",
                           "-o|$T.mp4|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|137|-v|-c|-w|--|$U",
                           "-y|-i|$T.mp4|-i|$T.m4a|-c:v|copy|-c:a|copy|-f|mp4|$T_muxed.mp4"}
            << QStringList{"", "", ""}
            << QStringList{"$T.m4a", "$T.mp4"} << "$T_muxed.mp4" << "$O/A_B_ C_.mp4";

        // The sound for webm is 251, although the webm audio 171 stands before it in the
        // catalogue. Its file ends in .opus and is joined into a webm container.
        QTest::newRow("webm video only, subtitle") << "248" << "en" << false << 0 << false << "" << "" << ""
            << QStringList{"0|3|Downloading audio [1/3]", "0|1|Downloading video [2/3]", "1|1|Muxing [3/3]"}
            << QStringList{"-o|$T.opus|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|251|-v|-c|-w|--|$U",
                           "-o|$T.webm|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|248|-v|-c|-w|--write-sub|--sub-lang|en|--sub-format|vtt/srt/ttml/dfxp/tt/ass/lrc|--convert-subs|vtt|--|$U",
                           "-y|-i|$T.webm|-i|$T.opus|-i|$T.en.vtt|-c:v|copy|-c:a|copy|-c:s|webvtt|-metadata:s:s:0|language=eng|-f|webm|$T_muxed.webm"}
            << QStringList{"", "$T.en.vtt|$T.srt", ""}
            << QStringList{"$T.en.vtt", "$T.srt", "$T.opus", "$T.webm"} << "$T_muxed.webm" << "$O/A_B_ C_.webm";

        // Four steps, because the two streams have to be joined before they can be converted. The
        // muxed file is only a stage here, so it is deleted along with the streams, while without
        // a conversion it would be the result.
        QTest::newRow("webm video only, converted") << "248" << noSub << true << 0 << false << "" << "" << ""
            << QStringList{"0|3|Downloading audio [1/4]", "0|1|Downloading video [2/4]", "1|1|Muxing [3/4]",
                           "1|1|Converting [4/4]"}
            << QStringList{"-o|$T.opus|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|251|-v|-c|-w|--|$U",
                           "-o|$T.webm|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|248|-v|-c|-w|--|$U",
                           "-y|-i|$T.webm|-i|$T.opus|-c:v|copy|-c:a|copy|-f|webm|$T_muxed.webm",
                           "-y|-i|$T_muxed.webm|-b:a|192k|$C"}
            << QStringList{"", "", "", ""}
            << QStringList{"$T.opus", "$T.webm", "$T_muxed.webm"} << "$C" << "$O/A_B_ C_.mp3";

        // The number 500 becomes "500k" for the engine's -r option and stands between the format
        // and the fixed switches.
        QTest::newRow("speed limit") << "140" << noSub << false << 500 << false << "" << "" << ""
            << QStringList{"0|2|Downloading audio [1/1]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-r|500k|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.m4a" << "$O/A_B_ C_.m4a";

        // A limit below zero counts as no limit, just as 0 does in the other rows: -r is left out
        // altogether.
        QTest::newRow("negative speed limit") << "140" << noSub << false << -5 << false << "" << "" << ""
            << QStringList{"0|2|Downloading audio [1/1]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.m4a" << "$O/A_B_ C_.m4a";

        // Blanks around the name and the password are cut off, those inside are kept. The quote
        // stays as it is, since each value is an argument of its own and needs no escaping.
        QTest::newRow("credentials with blanks") << "140" << noSub << false << 0 << true << "  bob smith " << " p@ss \"word " << ""
            << QStringList{"0|2|Downloading audio [1/1]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-u|bob smith|-p|p@ss \"word|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.m4a" << "$O/A_B_ C_.m4a";

        // After trimming no name is left, and then the password is not passed either: -p appears
        // only together with -u.
        QTest::newRow("user name of blanks") << "140" << noSub << false << 0 << true << "   " << "secret" << ""
            << QStringList{"0|2|Downloading audio [1/1]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.m4a" << "$O/A_B_ C_.m4a";

        // The switch decides, not the contents: a filled name and password are left out while it
        // is off.
        QTest::newRow("credentials switched off") << "140" << noSub << false << 0 << false << "bob" << "secret" << ""
            << QStringList{"0|2|Downloading audio [1/1]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.m4a" << "$O/A_B_ C_.m4a";

        // The proxy is passed on exactly as entered, with its leading blank, unlike the trimmed
        // credentials above.
        QTest::newRow("proxy") << "140" << noSub << false << 0 << false << "" << "" << " socks5://u:p@127.0.0.1:1080"
            << QStringList{"0|2|Downloading audio [1/1]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|--proxy| socks5://u:p@127.0.0.1:1080|-v|-c|-w|--|$U"}
            << QStringList{""} << QStringList{} << "$T.m4a" << "$O/A_B_ C_.m4a";

        // Fixes the order of the optional settings: speed, user, password, proxy. Both engine runs
        // carry them, the ffmpeg step has none. The subtitle "de" is tagged "deu" in the mux.
        QTest::newRow("everything") << "137" << "de" << false << 64 << true << "bob" << "pw" << "http://127.0.0.1:3128"
            << QStringList{"0|2|Downloading audio [1/3]", "0|0|Downloading video [2/3]", "1|0|Muxing [3/3]"}
            << QStringList{"-o|$T.m4a|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|140|-r|64k|-u|bob|-p|pw|--proxy|http://127.0.0.1:3128|-v|-c|-w|--|$U",
                           "-o|$T.mp4|-i|--no-playlist|--playlist-start|1|--playlist-end|1|-f|137|-r|64k|-u|bob|-p|pw|--proxy|http://127.0.0.1:3128|-v|-c|-w|--write-sub|--sub-lang|de|--sub-format|vtt/srt/ttml/dfxp/tt/ass/lrc|--convert-subs|vtt|--|$U",
                           "-y|-i|$T.mp4|-i|$T.m4a|-i|$T.srt|-c:v|copy|-c:a|copy|-c:s|mov_text|-metadata:s:s:0|language=deu|-f|mp4|$T_muxed.mp4"}
            << QStringList{"", "$T.de.vtt|$T.srt", ""}
            << QStringList{"$T.de.vtt", "$T.srt", "$T.m4a", "$T.mp4"} << "$T_muxed.mp4" << "$O/A_B_ C_.mp4";
    }

    // Generates one chain and compares it step by step with the row. What depends on chance, the
    // stub and the name of the converted file, is read from the result first and put into the
    // expected texts.
    void recipes()
    {
        QFETCH(QString, code);
        QFETCH(QString, sub);
        QFETCH(bool, convert);
        QFETCH(int, speed);
        QFETCH(bool, useUser);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, proxy);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, args);
        QFETCH(QStringList, subtitles);
        QFETCH(QStringList, toDelete);
        QFETCH(QString, finalTemp);
        QFETCH(QString, finalOut);

        TSettings settings;
        settings.OutputFolderPath = kOut;
        settings.SpeedLimit = speed;
        settings.UseUserName = useUser;
        settings.UserName = user;
        settings.Password = password;
        settings.Proxy = proxy;
        // Runs of their own for every stream, as youtube-dl needs them; the one-run form of
        // yt-dlp is checked below.
        settings.UseYoutubeDl = true;
        TCommandLineGenerator gen(settings, TEngineFacts(), kTemp, convert ? Mp3Template() : DoNotConvertTemplate(),
                                  Catalogue());
        TCommandLine cl;
        // Starts with old text on purpose: a successful call has to clear the message, not merely
        // leave it alone.
        QString error = QStringLiteral("stale");
        QVERIFY(gen.GenerateCommandLine({kUrl, code, sub, kTitle}, cl, error));
        QVERIFY(error.isEmpty());
        QCOMPARE(cl.DoEncoding(), convert);
        // Generating only prepares the chain; -1 says that no step has been started.
        QCOMPARE(cl.CommandLineItemIndex(), -1);

        // The stub is a GUID with its braces and capital letters. The name of each temporary file
        // of the chain begins with it, except that of the converted file.
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(gen.FileNameStub())
                    .hasMatch());
        const QString t = kTemp + QLatin1Char('/') + gen.FileNameStub();
        QString c;
        if (convert) {
            // The converted file: a further GUID beside the conversion's input, template extension.
            c = cl.FinalTempFilePath();
            // The path is taken from the result, so comparing it with "$C" later proves little.
            // This pattern and the check after it are what test it: right folder, a GUID, the
            // template's extension, and a name apart from the stub.
            QVERIFY2(QRegularExpression(QStringLiteral("^/tmp/mvd temp/\\{[0-9A-F-]{36}\\}\\.mp3$")).match(c).hasMatch(),
                     qPrintable(c));
            QVERIFY(!c.contains(gen.FileNameStub()));
        }

        // Must come before the loop: QCOMPARE leaves the test on a difference, so the loop does
        // not ask for a step that is not there.
        QCOMPARE(cl.Count(), steps.size());
        for (int i = 0; i < steps.size(); ++i) {
            const TCommandLineItem item = cl.Item(i);
            const QStringList s = steps.at(i).split(QLatin1Char('|'));
            // The rows write the backend and the output format as the numbers behind the
            // enumerators, so a change in the order of either enum shows up here.
            QCOMPARE(int(item.Backend), s.at(0).toInt());
            QCOMPARE(int(item.TempOutputFormat), s.at(1).toInt());
            QCOMPARE(item.InfoStr, s.at(2));
            // The expected list is split at '|', so no expected argument may contain that
            // character. Blanks and quotes need no care: "bob smith" remains one argument.
            QCOMPARE(item.Args, ExpandList(args.at(i).split(QLatin1Char('|')), t, c));
            // These chains delete nothing between the steps; their temporary files are collected
            // in the list of the whole chain.
            QVERIFY(item.FileToDeleteAfter.isEmpty());
            if (subtitles.at(i).isEmpty()) {
                QVERIFY(item.TempSubtitleFilePath.isEmpty());
                QVERIFY(item.SubtitleFilePath.isEmpty());
            } else {
                // The first part is the file the engine writes, the second the srt made for the
                // mux.
                const QStringList p = subtitles.at(i).split(QLatin1Char('|'));
                QCOMPARE(item.TempSubtitleFilePath, Expand(p.at(0), t, c));
                QCOMPARE(item.SubtitleFilePath, Expand(p.at(1), t, c));
            }
        }
        // Compared with its order: the subtitle files come first, then audio, video and the muxed
        // file, as far as the chain has them.
        QCOMPARE(cl.TempFilesToDelete(), ExpandList(toDelete, t, c));
        QCOMPARE(cl.FinalTempFilePath(), Expand(finalTemp, t, c));
        QCOMPARE(cl.FinalOutputFilePath(), Expand(finalOut, t, c));
    }

    // The text of a step is its argument list as the child gets it: one word per
    // argument, quoted where a blank or a quote would blur where it ends, and a password
    // never shown.
    void commandTextIsTheArgumentList_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text");
        // One blank goes in front of each word, so the text begins with one as well.
        QTest::newRow("plain") << QStringList{"-f", "140", "--", "https://x/v"} << " -f 140 -- https://x/v";
        // Quotes inside a quoted word get a backslash, and an empty argument shows as a pair of
        // quotes; otherwise it would vanish from the text.
        QTest::newRow("blank and quote") << QStringList{"-o", "/tmp/a b/\"c\".mp4", ""}
                                         << " -o \"/tmp/a b/\\\"c\\\".mp4\" \"\"";
        // The mask has a fixed length of eight, so it does not give away how long the password is,
        // and no quotes hint at the blank in it.
        QTest::newRow("password") << QStringList{"-u", "bob", "-p", "s3cr3t pw", "-v"} << " -u bob -p ******** -v";
        QTest::newRow("long forms") << QStringList{"--password", "x", "--video-password", "y"}
                                    << " --password ******** --video-password ********";
        // Behind "--" nothing is an option any more. The "-p" there is plain text, and the word
        // after it is shown instead of masked.
        QTest::newRow("a link that looks like the option") << QStringList{"--", "-p", "next"} << " -- -p next";
    }
    void commandTextIsTheArgumentList()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        // Checked through the free function and again through the step, so the two cannot drift
        // apart.
        QCOMPARE(CommandText(args), text);
        TCommandLineItem item;
        item.Args = args;
        QCOMPARE(item.Cmd(), text);
    }

    // With youtube-dl switched off, audio, video and subtitle come from one engine run, yet the
    // chain still shows three steps to the user. The run can start from a saved information
    // document or from the link, and the step holds both argument lists. The second half builds
    // the same download for youtube-dl and expects separate runs again.
    void oneRunAndSavedDocument()
    {
        TSettings settings;
        settings.OutputFolderPath = kOut;
        const QString doc = QStringLiteral("/tmp/mvd temp/{D}.info.json");
        TCommandLineGenerator gen(settings, TEngineFacts(), kTemp, DoNotConvertTemplate(), Catalogue());
        TCommandLine cl;
        QString error;
        TCommandLineParameters params{kUrl, QStringLiteral("137"), QStringLiteral("en"), kTitle};
        params.InfoJsonPath = doc;
        QVERIFY(gen.GenerateCommandLine(params, cl, error));
        const QString t = kTemp + QLatin1Char('/') + gen.FileNameStub();
        // One engine run and one ffmpeg run, but three steps: the video keeps a step of its own
        // for its caption.
        QCOMPARE(cl.Count(), 3);

        // Step 1 fetches audio, video and subtitle in one run, from the saved document.
        const TCommandLineItem fetch = cl.Item(0);
        QCOMPARE(fetch.InfoStr, QStringLiteral("Downloading audio [1/3]"));
        // The comma in "140,137" asks for two separate files in one run. The engine fills in the
        // format code, so they end in .f140 and .f137 and cannot overwrite each other. The second
        // -o applies to subtitles alone and leaves that part out, which gives the .en.vtt name
        // expected below.
        const QString options = Expand(QStringLiteral("-o|$T.f%(format_id)s|-o|subtitle:$T|-i|--no-playlist|--playlist-start|1|"
                                                      "--playlist-end|1|-f|140,137|--no-update|-v|-c|-w|--write-sub|--sub-lang|en|--sub-format|vtt/srt/ttml/dfxp/tt/ass/lrc|--convert-subs|vtt"),
                                       t, QString());
        // The saved document takes the place of "--" and the link at the end; everything before
        // that is the same in both lists.
        QCOMPARE(fetch.Args, options.split(QLatin1Char('|')) << QStringLiteral("--load-info-json") << doc);
        // What the log shows is that very list.
        QCOMPARE(fetch.Cmd(), CommandText(fetch.Args));
        QCOMPARE(fetch.InfoJsonPath, doc);
        // The same run from the link, for a document that is gone or out of date.
        QCOMPARE(fetch.LinkArgs, options.split(QLatin1Char('|')) << QStringLiteral("--") << kUrl);
        // The link's text form ends with the link after "--", so the log shows which of the two
        // runs was made.
        QVERIFY(fetch.LinkCmd().endsWith(QStringLiteral(" --convert-subs vtt -- ") + kUrl));

        // Step 2 has no child of its own; its caption follows the video file's start.
        const TCommandLineItem video = cl.Item(1);
        // Marks the step as done by the run before it. Its argument list is empty, so there is
        // nothing to start for it.
        QVERIFY(video.SharedRun);
        QVERIFY(video.Args.isEmpty());
        QCOMPARE(video.InfoStr, QStringLiteral("Downloading video [2/3]"));
        // The text to look for in the engine's output. The line naming the .f137 file as
        // destination tells that the audio is over and the video begins.
        QCOMPARE(video.StartMarker, QStringLiteral("Destination: ") + t + QStringLiteral(".f137"));
        // The subtitle pair stays with the video step even though the shared run fetches it.
        QCOMPARE(video.TempSubtitleFilePath, t + QStringLiteral(".en.vtt"));
        // The inputs have no usual extension here, only the format code, so the video is .f137 and
        // the audio .f140.
        QCOMPARE(cl.Item(2).Args, Expand(QStringLiteral("-y|-i|$T.f137|-i|$T.f140|-i|$T.srt|-c:v|copy|-c:a|copy|-c:s|"
                                                         "mov_text|-metadata:s:s:0|language=eng|-f|mp4|$T_muxed.mp4"),
                                          t, QString())
                                       .split(QLatin1Char('|')));
        QCOMPARE(cl.TempFilesToDelete(), ExpandList({"$T.en.vtt", "$T.srt", "$T.f140", "$T.f137"}, t, QString()));
        QCOMPARE(cl.FinalOutputFilePath(), kOut + QStringLiteral("/A_B_ C_.mp4"));

        // youtube-dl has no output template by type: a run per stream, each from the document.
        settings.UseYoutubeDl = true;
        TCommandLineGenerator gen2(settings, TEngineFacts(), kTemp, DoNotConvertTemplate(), Catalogue());
        TCommandLine cl2;
        QVERIFY(gen2.GenerateCommandLine(params, cl2, error));
        QCOMPARE(cl2.Count(), 3);
        // Covers the two download steps; the third is the mux, which has neither a document nor a
        // link.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!cl2.Item(i).SharedRun);
            // The last two arguments are the option and the document, while the list for the link
            // ends with the link itself.
            QCOMPARE(cl2.Item(i).Args.mid(cl2.Item(i).Args.size() - 2),
                     (QStringList{QStringLiteral("--load-info-json"), doc}));
            QCOMPARE(cl2.Item(i).LinkArgs.last(), kUrl);
        }
    }

    // An empty status means an ordinary video. The options column holds just what being live adds
    // to the run, not the full argument list.
    void liveStreams_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<bool>("youtubeDl");
        QTest::addColumn<QStringList>("options"); // what the engine run gets for it
        QTest::addColumn<bool>("finishesOnStop");
        // The choice is written out in both cases: without a kept start the run gets the negative
        // form of the option.
        QTest::newRow("live, from now") << "is_live" << false << false << QStringList{"--no-live-from-start"} << true;
        QTest::newRow("live, the site keeps the start") << "is_live" << true << false << QStringList{"--live-from-start"} << true;
        // The second word is the value of the option and has to follow it directly. A stream that
        // has not begun is not yet a recording to be finished on stop.
        QTest::newRow("coming") << "is_upcoming" << false << false << QStringList{"--wait-for-video", "15-60"} << false;
        QTest::newRow("an ordinary video") << "" << false << false << QStringList{} << false;
        // For youtube-dl a live stream gets none of these options, and the chain does not count as
        // a live recording either.
        QTest::newRow("youtube-dl knows neither") << "is_live" << true << true << QStringList{} << false;
    }
    // Uses the constructor that takes a whole plan, where the media description carries the live
    // status and the saved document along with the other choices.
    void liveStreams()
    {
        QFETCH(QString, status);
        QFETCH(bool, fromStart);
        QFETCH(bool, youtubeDl);
        QFETCH(QStringList, options);
        QFETCH(bool, finishesOnStop);
        TDownloadPlan plan;
        plan.Settings.OutputFolderPath = kOut;
        plan.Settings.UseYoutubeDl = youtubeDl;
        plan.TempFolder = kTemp;
        plan.Conversion = DoNotConvertTemplate();
        plan.Catalogue = Catalogue();
        plan.Media = TCommandLineParameters{kUrl, QStringLiteral("18"), QString(), kTitle};
        plan.Media.InfoJsonPath = QStringLiteral("/tmp/doc.info.json");
        plan.Media.LiveStatus = status;
        plan.Media.LiveFromStart = fromStart;
        TCommandLineGenerator gen(plan);
        TCommandLine cl;
        QString error;
        QVERIFY2(gen.Generate(cl, error), qPrintable(error));
        const QStringList args = cl.Item(0).Args;
        // Collecting these three and ignoring other arguments keeps the test independent of the
        // rest of the command.
        const QStringList live{QStringLiteral("--live-from-start"), QStringLiteral("--no-live-from-start"),
                               QStringLiteral("--wait-for-video")};
        QStringList got;
        for (int i = 0; i < args.size(); ++i)
            if (live.contains(args.at(i))) {
                got << args.at(i);
                // The waiting time is taken along as well. The value() call gives an empty text
                // when the option is the last argument, so a missing time fails the comparison
                // instead of stopping the program.
                if (args.at(i) == QLatin1String("--wait-for-video"))
                    got << args.value(i + 1);
            }
        QCOMPARE(got, options);
        // A stream's saved document is out of date the moment it is saved: the link is asked.
        QCOMPARE(args.contains(QStringLiteral("--load-info-json")), status.isEmpty());
        // True for a running stream in the two rows without youtube-dl, false for a coming one and
        // for an ordinary video.
        QCOMPARE(cl.LiveRecording(), finishesOnStop);
    }

    // The conversion throws the picture away, so it need not be fetched at all, whichever format
    // was chosen. The extension follows the chosen format: .m4a for the two mp4 formats, .webm for
    // the webm one.
    void audioOnlyConversionFetchesOnlyAudio_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("ext");
        QTest::newRow("mp4 video only") << "137" << ".m4a";
        QTest::newRow("mp4 with audio") << "18" << ".m4a";
        QTest::newRow("webm video only") << "248" << ".webm";
    }

    void audioOnlyConversionFetchesOnlyAudio()
    {
        QFETCH(QString, code);
        QFETCH(QString, ext);
        TSettings settings;
        settings.OutputFolderPath = kOut;
        const TEncodingTemplate mp3{8, 1, QStringLiteral("Audio only: MP3"), kAudioOnlyPattern, QStringLiteral(".mp3")};
        TCommandLineGenerator gen(settings, TEngineFacts(), kTemp, mp3, Catalogue());
        TCommandLine cl;
        QString error;
        // A subtitle is asked for on purpose; a result with sound alone has no place for it.
        QVERIFY(gen.GenerateCommandLine({kUrl, code, QStringLiteral("en"), kTitle}, cl, error));
        const QString t = kTemp + QLatin1Char('/') + gen.FileNameStub();
        QCOMPARE(cl.Count(), 2);
        QCOMPARE(cl.Item(0).InfoStr, QStringLiteral("Downloading audio [1/2]"));
        QCOMPARE(cl.Item(1).InfoStr, QStringLiteral("Converting [2/2]"));
        const QStringList a = cl.Item(0).Args;
        // The engine picks the sound itself, with "best" as the fallback for a site without
        // separate audio. This holds for code 18 too, which already contains sound.
        QCOMPARE(a.at(a.indexOf(QStringLiteral("-f")) + 1), QStringLiteral("bestaudio/best"));
        QVERIFY(!a.contains(QStringLiteral("--write-sub")));
        // The download's output and the converter's input must be the same path, or the second
        // step would not find its file.
        QCOMPARE(a.at(a.indexOf(QStringLiteral("-o")) + 1), t + ext);
        QCOMPARE(cl.Item(1).Args.at(cl.Item(1).Args.indexOf(QStringLiteral("-i")) + 1), t + ext);
        // One file to delete, the fetched sound; there is no subtitle and no muxed file.
        QCOMPARE(cl.TempFilesToDelete(), QStringList{t + ext});
        QCOMPARE(cl.FinalOutputFilePath(), kOut + QStringLiteral("/A_B_ C_.mp3"));
    }

    // Covers codes that the catalogue does not know. The chain is then chosen from the format's
    // own description: file type, container, extension and the code of a matching audio stream.
    void formatsFromStreamProperties_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("tof");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("sub");
        // Per step: caption, then the engine's -f value, "ffmpeg", or "shared" (a step done by
        // the run of the step before it), then the file it writes.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("finalOut");
        // The audio code comes from the format, "audio-en", not from the catalogue's 140. Codes
        // with a dash go into the file names unchanged, as in "$T.fvideo-720p".
        QTest::newRow("video stream joined with the site's own audio")
            << "video-720p" << int(ftVideoOnly) << int(tofMp4) << "mp4" << "audio-en" << "de"
            << QStringList{"Downloading audio [1/3]|audio-en,video-720p|$T.f%(format_id)s",
                           "Downloading video [2/3]|shared|$T.fvideo-720p",
                           "Muxing [3/3]|ffmpeg|$T_muxed.mp4"}
            << "$O/A_B_ C_.mp4";
        QTest::newRow("webm video stream with opus audio")
            << "dash-v" << int(ftVideoOnly) << int(tofWebm) << "webm" << "dash-a" << ""
            << QStringList{"Downloading audio [1/3]|dash-a,dash-v|$T.f%(format_id)s",
                           "Downloading video [2/3]|shared|$T.fdash-v",
                           "Muxing [3/3]|ffmpeg|$T_muxed.webm"}
            << "$O/A_B_ C_.webm";
        // With sound and picture in one file, no audio code and no subtitle, a single download is
        // enough.
        QTest::newRow("plain file with both") << "mp4" << int(ftVideoWithAudio) << int(tofMp4) << "mp4" << "" << ""
            << QStringList{"Downloading [1/1]|mp4|$T.mp4"} << "$O/A_B_ C_.mp4";
        // The code "0" is a valid code like others and must not be taken for a missing one. The
        // subtitle adds the mux step.
        QTest::newRow("hls stream") << "0" << int(ftVideoWithAudio) << int(tofMp4) << "mp4" << "" << "en"
            << QStringList{"Downloading [1/2]|0|$T.mp4", "Muxing [2/2]|ffmpeg|$T_muxed.mp4"} << "$O/A_B_ C_.mp4";
        // With no known container the file takes its extension from the format's description, both
        // for the temporary file and for the result.
        QTest::newRow("audio in a container without a recipe")
            << "mpeg" << int(ftAudio) << int(tofNone) << "mp3" << "" << "" << QStringList{"Downloading audio [1/1]|mpeg|$T.mp3"}
            << "$O/A_B_ C_.mp3";
        // The extension is put into small letters, "FLV" giving .flv. Since this container has no
        // mux recipe, the subtitle adds no step and is reported instead.
        QTest::newRow("video in a container without a recipe, subtitle left out")
            << "flv-1" << int(ftVideoWithAudio) << int(tofNone) << "FLV" << "" << "en"
            << QStringList{"Downloading [1/1]|flv-1|$T.flv"} << "$O/A_B_ C_.flv";
    }

    void formatsFromStreamProperties()
    {
        QFETCH(QString, code);
        QFETCH(int, fileType);
        QFETCH(int, tof);
        QFETCH(QString, ext);
        QFETCH(QString, audio);
        QFETCH(QString, sub);
        QFETCH(QStringList, steps);
        QFETCH(QString, finalOut);
        // The byte array behind the pointer lives until the end of this statement, so Fmt must
        // have taken the code over by then. The two numbers go back to the enumerators they were
        // stored from.
        auto format = Fmt(code.toUtf8().constData(), TFormatFileType(fileType), TTempOutputFormat(tof));
        format->Format = ext;
        format->AudioFormatCode = audio;
        TSettings settings;
        settings.OutputFolderPath = kOut;
        TCommandLineGenerator gen(settings, TEngineFacts(), kTemp, DoNotConvertTemplate(), Catalogue());
        TCommandLine cl;
        QString error;
        // The description travels as the fifth value, beside the code. It counts here because the
        // catalogue has none of these codes.
        QVERIFY2(gen.GenerateCommandLine({kUrl, code, sub, kTitle, format}, cl, error), qPrintable(error));
        const QString t = kTemp + QLatin1Char('/') + gen.FileNameStub();
        QCOMPARE(cl.Count(), steps.size());
        for (int i = 0; i < steps.size(); ++i) {
            const QStringList e = steps.at(i).split(QLatin1Char('|'));
            const TCommandLineItem item = cl.Item(i);
            QCOMPARE(item.InfoStr, e.at(0));
            // An ffmpeg step is checked by its last argument, the file it writes; the complete
            // argument lists are compared in the recipes test.
            if (e.at(1) == QLatin1String("ffmpeg")) {
                QCOMPARE(item.Backend, bkffmpeg);
                QCOMPARE(item.Args.last(), Expand(e.at(2), t, QString()));
                // The subtitle stream carries the chosen language.
                if (!sub.isEmpty())
                    QVERIFY(item.Args.contains(QStringLiteral("language=")
                                               + QLatin1String(sub == QLatin1String("de") ? "deu" : "eng")));
            } else if (e.at(1) == QLatin1String("shared")) {
                QVERIFY(item.SharedRun);
                QVERIFY(item.Args.isEmpty());
                // In a shared step the third part of the row is the file whose "Destination: "
                // line announces the start of the second stream.
                QCOMPARE(item.StartMarker, QStringLiteral("Destination: ") + Expand(e.at(2), t, QString()));
            } else {
                QCOMPARE(item.Backend, bkyoutubedl);
                // Each value is found as the argument right after its option. For a shared run
                // this is the first -o, the one for the streams.
                QCOMPARE(item.Args.at(item.Args.indexOf(QStringLiteral("-f")) + 1), e.at(1));
                QCOMPARE(item.Args.at(item.Args.indexOf(QStringLiteral("-o")) + 1), Expand(e.at(2), t, QString()));
            }
        }
        QCOMPARE(cl.FinalOutputFilePath(), Expand(finalOut, t, QString()));
        // A chosen subtitle that the result cannot hold is said, not dropped quietly.
        const bool leftOut = tof == tofNone && fileType != ftAudio && !sub.isEmpty();
        // The text names the container, so a further row with another container would need its own
        // expected message.
        QCOMPARE(cl.SubtitleLeftOut(),
                 leftOut ? QStringLiteral("A FLV file cannot hold the subtitle; the video is downloaded without it.")
                         : QString());
    }

    void formatsFromStreamPropertiesNeverTakeOutsideExtensions()
    {
        // A catalogue code wins over the video's own description; an extension that is not
        // one of the program's own gives no chain.
        TSettings settings;
        settings.OutputFolderPath = kOut;
        // Describes code 140 as an mp4 video, against the catalogue, which lists it as m4a audio.
        // The caption "Downloading audio" shows that the catalogue was followed.
        auto own = Fmt("140", ftVideoWithAudio, tofNone);
        own->Format = QStringLiteral("mp4");
        TCommandLineGenerator gen(settings, TEngineFacts(), kTemp, DoNotConvertTemplate(), Catalogue());
        TCommandLine cl;
        QString error;
        QVERIFY(gen.GenerateCommandLine({kUrl, QStringLiteral("140"), {}, kTitle, own}, cl, error));
        QCOMPARE(cl.Item(0).InfoStr, QStringLiteral("Downloading audio [1/1]"));
        // The extension becomes part of a file name. A type of program, a path leading out of the
        // folder and an empty text all have to be refused.
        for (const char *bad : {"exe", "sh", "../x", ""}) {
            auto f = Fmt("odd", ftAudio, tofNone);
            f->Format = QLatin1String(bad);
            TCommandLineGenerator g(settings, TEngineFacts(), kTemp, DoNotConvertTemplate(), Catalogue());
            TCommandLine c;
            QVERIFY(!g.GenerateCommandLine({kUrl, QStringLiteral("odd"), {}, kTitle, f}, c, error));
            // A refused format leaves the chain empty, so no half-built command can be started.
            QCOMPARE(c.Count(), 0);
        }
    }

    // A link that looks like an option must not become one. The engine stops reading options at
    // "--", so whatever follows is taken as the link.
    void linkBeginningWithDashStaysTheLink()
    {
        TSettings settings;
        settings.OutputFolderPath = kOut;
        TCommandLineGenerator gen(settings, TEngineFacts(), kTemp, DoNotConvertTemplate(), Catalogue());
        TCommandLine cl;
        QString error;
        QVERIFY(gen.GenerateCommandLine({QStringLiteral("--exec=rm -rf ~"), QStringLiteral("140"), {}, kTitle}, cl, error));
        const QStringList a = cl.Item(0).Args;
        // The two must be the last arguments and in this order; an option placed after "--" would
        // be read as another link.
        QCOMPARE(a.mid(a.size() - 2), (QStringList{QStringLiteral("--"), QStringLiteral("--exec=rm -rf ~")}));
    }

    // The number in the message tells two cases apart: (1) the code was found but its file type is
    // unknown, (2) the code is not in the catalogue and no description came with it.
    void failures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown file type") << "999" << "(1) Unkown format selected 999";
        QTest::newRow("not in catalogue") << "22" << "(2) Unkown format selected 22";
        // The message repeats the code as it was given, with its capital letter.
        QTest::newRow("code is case-sensitive") << "hls-A" << "(2) Unkown format selected hls-A";
        // Code 555 is audio in an mp4 container, for which there is no chain. The call fails with
        // an empty message, so a caller has to go by the return value and not by the text.
        QTest::newRow("no recipe for the pair") << "555" << "";
    }

    void failures()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        TSettings settings;
        settings.OutputFolderPath = kOut;
        // Uses a conversion on purpose: a chain that failed at the download must not be left with
        // a lone convert step.
        TCommandLineGenerator gen(settings, TEngineFacts(), kTemp, Mp3Template(), Catalogue());
        TCommandLine cl;
        QString msg = QStringLiteral("stale");
        QVERIFY(!gen.GenerateCommandLine({kUrl, code, QStringLiteral("en"), kTitle}, cl, msg));
        QCOMPARE(msg, error);
        QCOMPARE(cl.Count(), 0); // no conversion step either
    }

    // The stub exists from construction on, before anything is generated. Two generators with the
    // same settings share the temp folder, so only the stub keeps their files apart.
    void stubsDifferPerGeneration()
    {
        TSettings settings;
        TCommandLineGenerator a(settings, TEngineFacts(), kTemp, DoNotConvertTemplate(), Catalogue());
        TCommandLineGenerator b(settings, TEngineFacts(), kTemp, DoNotConvertTemplate(), Catalogue());
        QVERIFY(a.FileNameStub() != b.FileNameStub());
    }

    void conversionTemplateArguments_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");
        // The input has a blank and quotes, the output a placeholder in its own name. Both paths
        // are repeated in the test itself and must be the same there.
        const QString in = QStringLiteral("/t/in put \"x\".mp4");
        const QString out = QStringLiteral("/t/%INPUT% out.mp3");
        // Shows the two forms side by side. In the text the paths are wrapped in quotes and the
        // quotes inside stay as they are; in the list each path is one exact argument.
        QTest::newRow("plain") << " -y -i %INPUT% -vn %OUTPUT%"
                               << " -y -i \"/t/in put \"x\".mp4\" -vn \"/t/%INPUT% out.mp3\""
                               << QStringList{"-y", "-i", in, "-vn", out};
        // Quotes in the template hold a group together and are then dropped from the argument. An
        // empty %SUBTITLE% gives no argument at all, while the text form keeps both blanks around
        // it.
        QTest::newRow("quoted group in the template")
            << " -i %INPUT% -vf \"scale=640:-2, fps=25\" %SUBTITLE% %OUTPUT%"
            << " -i \"/t/in put \"x\".mp4\" -vf \"scale=640:-2, fps=25\"  \"/t/%INPUT% out.mp3\""
            << QStringList{"-i", in, "-vf", "scale=640:-2, fps=25", out};
        // The path is inserted into the word it stands in, so "comment=from:" and the path remain
        // one argument despite the blank.
        QTest::newRow("placeholder inside an argument")
            << " -i %INPUT% -metadata comment=from:%INPUT% %OUTPUT%"
            << " -i \"/t/in put \"x\".mp4\" -metadata comment=from:\"/t/in put \"x\".mp4\" \"/t/%INPUT% out.mp3\""
            << QStringList{"-i", in, "-metadata", "comment=from:" + in, out};
    }

    void conversionTemplateArguments()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        const QString in = QStringLiteral("/t/in put \"x\".mp4");
        const QString out = QStringLiteral("/t/%INPUT% out.mp3");
        // The list form too must leave "%INPUT%" in the output path alone: an inserted path is not
        // searched for placeholders again.
        QCOMPARE(TEncodingCommandline::GenerateArgs(in, out, pattern, QString()), args);
        // The text form replaces INPUT first, so an output path holding "%INPUT%" is left alone.
        QCOMPARE(TEncodingCommandline::Generate(in, out, pattern, QString()), text);
    }

    // Generating writes the commands to the log, so the test sends the log to a folder of its own,
    // builds a chain with credentials and reads the file back.
    void fileLogNeverHoldsThePassword()
    {
        QTemporaryDir logDir;
        TFileLogger::Instance().Configure(QStringLiteral("mvd"), logDir.path() + QLatin1Char('/'), QStringLiteral("gen"));
        TSettings settings;
        settings.OutputFolderPath = kOut;
        settings.UseUserName = true;
        settings.UserName = QStringLiteral("bob");
        // Has a blank, a quote and an ampersand in it. Masking that stopped at the blank would
        // leave the rest readable, so the parts before and after it are looked for separately
        // below.
        settings.Password = QStringLiteral("Tr0ub4dor \"&3");
        TCommandLineGenerator gen(settings, TEngineFacts(), kTemp, DoNotConvertTemplate(), Catalogue());
        TCommandLine cl;
        QString error;
        QVERIFY(gen.GenerateCommandLine({kUrl, QStringLiteral("137"), QStringLiteral("en"), kTitle}, cl, error));
        // Read while the logger is still set up, so the lines must have reached the file by the
        // time generating returns.
        QFile f(TFileLogger::Instance().FilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(f.readAll());
        // These checks come first for a reason: an empty log would also contain no password, and
        // the test would pass without having tested anything.
        QVERIFY(log.contains(QStringLiteral("CreateMp4VideoAudioDownloadCmd cmd 1: ")));
        QVERIFY(log.contains(QStringLiteral("CreateMuxCmd invoked.")));
        // The user name may appear; it also shows that the credentials were part of the logged
        // command.
        QVERIFY(log.contains(QStringLiteral("-u bob")));
        QVERIFY(!log.contains(QStringLiteral("Tr0ub4dor")));
        QVERIFY(!log.contains(QStringLiteral("&3")));
    }

    // A chain that was stopped early has not written each of its files, so clearing must pass over
    // those that are not there.
    void clearTempFilesSkipsMissing()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing.m4a"));
        const QString present = dir.filePath(QStringLiteral("present.mp4"));
        QFile f(present);
        // Opening for writing creates the file, empty; it is closed again before it is to be
        // deleted.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        TCommandLine cl;
        // The missing file stands first, so that giving up at it would leave the present one
        // behind and be noticed.
        cl.TempFilesToDelete() << missing << present;
        cl.ClearTempFiles();
        QVERIFY(!QFile::exists(present));
        QCOMPARE(cl.TempFilesToDelete().size(), 2); // the list itself is kept
    }
};

MVD_TEST_MAIN(TestCommandLineGenerator)
#include "test_commandline_generator.moc"
