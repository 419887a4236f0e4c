// Plain words for failed steps, and the compact status a row shows while a step runs.
#include "TestEnv.h"
#include "core/engine/FailureReason.h"
#include "core/download/StatusText.h"
#include "core/engine/ConsoleLineAssembler.h"

#include <limits>
#include "core/download/YoutubedlOutputParser.h"

#include <QFile>

namespace {

// Expected sentences shared by the rows below. The early rows of plainWords_data() spell out the
// same refused, dropped, timed-out, no-network and no-space texts as literals, so a change of
// wording must be made in both places or one group of rows fails.
const QString kRefused =
    QStringLiteral("The site refused the connection: nothing answers at its address (connection refused).");
// A reset, an aborted connection and a transfer broken half-way are expected to end in this one
// sentence; the user's next step is the same for each.
const QString kDropped = QStringLiteral("The connection dropped; try again.");
const QString kTimedOut = QStringLiteral("The site did not answer in time (timed out); try again later.");
const QString kNoNetwork = QStringLiteral("No network, or the site's host name is unknown.");
const QString kNoSpace = QStringLiteral("No space left on the disk.");

} // namespace

// Three stages are tested apart and together: choosing the line that explains a failure
// (TFailureReason), turning that line into a sentence (PlainWords), and shortening a running
// step's progress (StatusText). Qt Test runs each private slot as a test and pairs it with the
// slot of the same name plus "_data", calling the test once for each row. The pairing goes by name
// alone, so the two must be renamed together. The slots share no members, so their order does not
// matter.
class TestFailureReason : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one raw line and the exact sentence expected for it. Values are streamed in
    // the order the columns were added; plain literals are read as UTF-8 and stored as QString,
    // which is the type both columns need.
    void plainWords_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("plain");
        // The status code stands twice in this line, before and inside the "caused by" part, and a
        // request to report the issue follows. The expected sentence keeps the code and drops the
        // rest.
        QTest::newRow("403") << "ERROR: [generic] abc: Unable to download webpage: HTTP Error 403: Forbidden (caused by "
                                "<HTTPError 403: 'Forbidden'>); please report this issue on  https://github.com/x"
                             << "The site refused the download (403).";
        QTest::newRow("404 captured")
            << "ERROR: [generic] None: Unable to download webpage: HTTP Error 404: Not Found (caused by <HTTPError 404: "
               "'Not Found'>); please report this issue on  https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the "
               "appropriate issue template. Confirm you are on the latest version using  yt-dlp -U"
            << "Not found (404): the video is gone or the link is wrong.";
        // 404 and 410 both start with "Not found" but end differently: 404 leaves open that the
        // link is wrong, while 410 says that the video was removed. One shared sentence for both
        // codes would fail here.
        QTest::newRow("410") << "ERROR: unable to download video data: HTTP Error 410: Gone"
                             << "Not found (410): the video was removed.";
        QTest::newRow("429") << "ERROR: [youtube] abc: HTTP Error 429: Too Many Requests"
                             << "Too many requests (429): the site limits requests; try later or fewer at once.";
        // This row and the next carry different resolver errors, -2 and -3, with different texts,
        // and must give the same sentence. Matching on just one of the numbers or phrases would
        // miss the other.
        QTest::newRow("no host") << "ERROR: [generic] Unable to download webpage: <urlopen error [Errno -2] Name or "
                                    "service not known> (caused by URLError(...))"
                                 << "No network, or the site's host name is unknown.";
        QTest::newRow("dns") << "ERROR: Unable to download webpage: [Errno -3] Temporary failure in name resolution"
                             << "No network, or the site's host name is unknown.";
        QTest::newRow("refused") << "ERROR: [Errno 111] Connection refused"
                                 << "The site refused the connection: nothing answers at its address (connection "
                                    "refused).";
        // The timeout sits inside a "urlopen error", the same wrapper that the "no host" row has
        // around a name failure. The wrapper therefore cannot decide the sentence; the words
        // "timed out" must.
        QTest::newRow("never answers")
            << "ERROR: [generic] Unable to download webpage: <urlopen error _ssl.c:980: The handshake operation timed "
               "out> (caused by URLError(...))"
            << "The site did not answer in time (timed out); try again later.";
        QTest::newRow("read timeout") << "ERROR: unable to download video data: The read operation timed out"
                                      << "The site did not answer in time (timed out); try again later.";
        // The program's prefix "yt-dlp: error: " is cut off and what remains goes into the
        // brackets, so the user sees which option was refused.
        QTest::newRow("unknown option") << "yt-dlp: error: no such option: --bogus-option"
                                        << "The engine does not know an option it was given (no such option: "
                                           "--bogus-option); check the extra engine arguments on the General page of "
                                           "the settings.";
        // The same sentence as above for another word order: here the option comes first and the
        // complaint after it. The whole remainder is quoted, not just an option name picked from a
        // fixed place.
        QTest::newRow("option without value") << "yt-dlp: error: --sleep-interval option requires an argument"
                                              << "The engine does not know an option it was given (--sleep-interval "
                                                 "option requires an argument); check the extra engine arguments on "
                                                 "the General page of the settings.";
        // The raw text has a typographic apostrophe in "you’re", so a match written with the plain
        // ASCII one would miss it. The file must stay UTF-8 for this row to keep its meaning.
        QTest::newRow("bot check")
            << "ERROR: [youtube] abc: Sign in to confirm you’re not a bot. Use --cookies-from-browser or --cookies for "
               "the authentication."
            << "The site wants a sign-in or a check that you are not a bot; choose \"Cookies from a browser\" or a "
               "cookies file on the Account page of the settings.";
        // The byte counts are not told here, because "Connection broken" makes it a dropped
        // connection. Compare the "cut short" rows at the end, which also speak of missing bytes
        // but have no such words and keep the engine's text.
        QTest::newRow("dropped") << "ERROR: unable to download video data: ('Connection broken: IncompleteRead(10 bytes "
                                    "read, 90 more expected)')"
                                 << "The connection dropped; try again.";
        QTest::newRow("reset") << "ERROR: [Errno 104] Connection reset by peer" << "The connection dropped; try again.";
        QTest::newRow("no space") << "ERROR: unable to write data: [Errno 28] No space left on device"
                                  << "No space left on the disk.";
        // FFmpeg's line has neither an "ERROR:" tag nor an error number, so the phrase itself has
        // to be enough for the match.
        QTest::newRow("ffmpeg no space") << "av_interleaved_write_frame(): No space left on device"
                                         << "No space left on the disk.";
        QTest::newRow("ffmpeg missing (engine)")
            << "ERROR: You have requested merging of multiple formats but ffmpeg is not installed. Aborting due to "
               "--abort-on-error"
            << "FFmpeg is missing: it is needed to join or convert the streams.";
        // This row and the next differ only in the program at the end of the path; the folder and
        // "No such file or directory" are equal. The file name alone decides whether FFmpeg or the
        // engine is reported missing.
        QTest::newRow("ffmpeg missing (start)") << "Unable to start \"/opt/x/Tools/ffmpeg\": No such file or directory"
                                                << "FFmpeg is missing: it is needed to join or convert the streams.";
        QTest::newRow("engine missing (start)") << "Unable to start \"/opt/x/Tools/yt-dlp\": No such file or directory"
                                                << "The download engine is missing or cannot be run; choose it in the "
                                                   "settings (Program page) or install it again.";
        QTest::newRow("format gone") << "ERROR: [youtube] abc: Requested format is not available. Use --list-formats "
                                        "for a list of available formats"
                                     << "The chosen format is no longer offered by the site; choose another format.";
        // Differs from the row above in the capital letter and in the missing word "is", so a
        // match on the exact phrase "Requested format is not available" would not cover both.
        QTest::newRow("fake engine format") << "ERROR: requested format not available"
                                            << "The chosen format is no longer offered by the site; choose another format.";
        // The words shown come from the first pair of single quotes. The same words return later
        // in the line behind "ytsearch:", and that part must not reach the result.
        QTest::newRow("not a link") << "ERROR: 'hello world' is not a valid URL. Set --default-search \"ytsearch\" (or run "
                                       " yt-dlp \"ytsearch:hello world\" ) to search YouTube"
                                    << "Not a link: hello world";
        // The address after "Unsupported URL:" is left out of the sentence, unlike the "not a
        // link" row, which repeats what was typed.
        QTest::newRow("unsupported") << "ERROR: Unsupported URL: https://127.0.0.1/x" << "This site is not supported.";
        // Anything else: the engine's line without its decorations and hints.
        QTest::newRow("other") << "ERROR: [vimeo] 123: Something odd happened; please report this issue on https://x"
                               << "Something odd happened";
        // A line without a tag or hint comes back unchanged, with its full stop. The trimming done
        // for the row above must not touch ordinary sentences.
        QTest::newRow("own words") << "Unable to extract formats." << "Unable to extract formats.";
        // Blank input gives an empty string and not a general failure sentence, so a caller can
        // tell that there is nothing to show.
        QTest::newRow("empty") << "  " << "";

        // Network failures as each engine words them: Debian's 2023.03.04 ("old") and the
        // current release ("new"), while learning a video (-j) and while fetching its
        // streams, where the last retry's line is the error; then FFmpeg's own words.
        QTest::newRow("refused, learning, old")
            << "ERROR: [generic] None: Unable to download webpage: <urlopen error [Errno 111] Connection refused> "
               "(caused by URLError(ConnectionRefusedError(111, 'Connection refused')))"
            << kRefused;
        // The newer wording names host and port and repeats the whole message inside "caused by".
        // The part it has in common with the older one is "[Errno 111] Connection refused", and
        // the result must not depend on how often that occurs.
        QTest::newRow("refused, learning, new")
            << "ERROR: [generic] clip: Unable to download webpage: HTTPConnection(host='127.0.0.1', port=18770): "
               "Failed to establish a new connection: [Errno 111] Connection refused (caused by "
               "TransportError(\"HTTPConnection(host='127.0.0.1', port=18770): Failed to establish a new connection: "
               "[Errno 111] Connection refused\"))"
            << kRefused;
        // No "ERROR:" tag here: the line starts with "[download] Got error:". The closing "Giving
        // up after 10 retries" must not show up in the sentence, although the "cut short" rows do
        // keep it.
        QTest::newRow("refused, stream, old")
            << "[download] Got error: <urlopen error [Errno 111] Connection refused>. Giving up after 10 retries"
            << kRefused;
        QTest::newRow("refused, stream, new")
            << "[download] Got error: HTTPConnection(host='127.0.0.1', port=18798): Failed to establish a new "
               "connection: [Errno 111] Connection refused. Giving up after 10 retries"
            << kRefused;
        QTest::newRow("refused, playlist, old")
            << "ERROR: unable to download video data: <urlopen error [Errno 111] Connection refused>" << kRefused;
        QTest::newRow("refused, playlist, new")
            << "ERROR: unable to download video data: HTTPConnection(host='127.0.0.1', port=18801): Failed to "
               "establish a new connection: [Errno 111] Connection refused"
            << kRefused;
        // FFmpeg puts its component and a memory address in front. The address changes from run to
        // run, so only the text behind it can be matched.
        QTest::newRow("refused, FFmpeg")
            << "[tcp @ 0x558ae370fe80] Connection to tcp://127.0.0.1:18801 failed: Connection refused" << kRefused;
        QTest::newRow("refused, FFmpeg input") << "http://127.0.0.1:18801/index.m3u8: Connection refused" << kRefused;
        QTest::newRow("reset, learning, old")
            << "ERROR: [generic] None: Unable to download webpage: [Errno 104] Connection reset by peer (caused by "
               "ConnectionResetError(104, 'Connection reset by peer')); please report this issue on  "
               "https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue template. Confirm you "
               "are on the latest version using  yt-dlp -U"
            << kDropped;
        // Two phrases for a lost connection meet in this line, "Connection aborted." and
        // "Connection reset by peer", each of them twice. The result is still a single sentence.
        QTest::newRow("reset, learning, new")
            << "ERROR: [generic] clip: Unable to download webpage: ('Connection aborted.', ConnectionResetError(104, "
               "'Connection reset by peer')) (caused by TransportError(\"('Connection aborted.', "
               "ConnectionResetError(104, 'Connection reset by peer'))\"))"
            << kDropped;
        QTest::newRow("reset, stream, old")
            << "[download] Got error: [Errno 104] Connection reset by peer. Giving up after 10 retries" << kDropped;
        QTest::newRow("reset, stream, new")
            << "[download] Got error: ('Connection aborted.', ConnectionResetError(104, 'Connection reset by peer')). "
               "Giving up after 10 retries"
            << kDropped;
        // "Connection broken" also appears in the earlier "dropped" row, there with an incomplete
        // read and here with a reset as the cause. Both lead to the same sentence.
        QTest::newRow("reset half-way, new")
            << "[download] Got error: (\"Connection broken: ConnectionResetError(104, 'Connection reset by peer')\", "
               "ConnectionResetError(104, 'Connection reset by peer')). Giving up after 10 retries"
            << kDropped;
        QTest::newRow("reset, FFmpeg") << "http://127.0.0.1:18971/clip.mp4: Connection reset by peer" << kDropped;
        QTest::newRow("timed out, learning, old")
            << "ERROR: [generic] None: Unable to download webpage: timed out (caused by TimeoutError('timed out')); "
               "please report this issue on  https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate "
               "issue template. Confirm you are on the latest version using  yt-dlp -U"
            << kTimedOut;
        QTest::newRow("timed out, learning, new")
            << "ERROR: [generic] clip: Unable to download webpage: HTTPConnectionPool(host='127.0.0.1', port=18772): "
               "Read timed out. (read timeout=2.0) (caused by TransportError(\"HTTPConnectionPool(host='127.0.0.1', "
               "port=18772): Read timed out. (read timeout=2.0)\"))"
            << kTimedOut;
        // The shortest form of a timeout: no error number and no host, just "timed out". A rule
        // that asked for "Read timed out" or "Connection timed out" would miss it.
        QTest::newRow("timed out, stream, old") << "[download] Got error: timed out. Giving up after 10 retries"
                                                << kTimedOut;
        QTest::newRow("timed out, stream, new")
            << "[download] Got error: HTTPConnectionPool(host='127.0.0.1', port=18796): Read timed out. (read "
               "timeout=1.0). Giving up after 10 retries"
            << kTimedOut;
        // The line speaks of the connection but belongs to the timeouts, not to the dropped
        // connections, so the word "Connection" alone must not choose the sentence.
        QTest::newRow("timed out, FFmpeg") << "http://127.0.0.1:18970/clip.mp4: Connection timed out" << kTimedOut;
        QTest::newRow("no name, learning, old")
            << "ERROR: [generic] None: Unable to download webpage: <urlopen error [Errno -3] Temporary failure in name "
               "resolution> (caused by URLError(gaierror(-3, 'Temporary failure in name resolution')))"
            << kNoNetwork;
        // The reserved ending ".invalid" never resolves, which makes it a fitting host for this
        // failure. The expected sentence does not repeat the host name, though the raw line has it
        // several times.
        QTest::newRow("no name, learning, new")
            << "ERROR: [generic] clip: Unable to download webpage: HTTPConnection(host='media.example.invalid', "
               "port=80): Failed to resolve 'media.example.invalid' ([Errno -3] Temporary failure in name resolution) "
               "(caused by TransportError(\"HTTPConnection(host='media.example.invalid', port=80): Failed to resolve "
               "'media.example.invalid' ([Errno -3] Temporary failure in name resolution)\"))"
            << kNoNetwork;
        QTest::newRow("no name, stream, old")
            << "[download] Got error: <urlopen error [Errno -3] Temporary failure in name resolution>. Giving up after "
               "10 retries"
            << kNoNetwork;
        QTest::newRow("no name, stream, new")
            << "[download] Got error: HTTPConnection(host='media.example.invalid', port=80): Failed to resolve "
               "'media.example.invalid' ([Errno -3] Temporary failure in name resolution). Giving up after 10 retries"
            << kNoNetwork;
        // FFmpeg gives no error number with this failure, so "[Errno -3]" from the rows above
        // cannot be what the match rests on.
        QTest::newRow("no name, FFmpeg")
            << "[tcp @ 0x55f74c58fb80] Failed to resolve hostname media.example.invalid: Temporary failure in name "
               "resolution"
            << kNoNetwork;
        // A stream cut short is told in the engine's words, without its tag.
        QTest::newRow("cut short, old")
            << "[download] Got error: Downloaded 5000 bytes, expected 32538 bytes. Giving up after 10 retries"
            << "Downloaded 5000 bytes, expected 32538 bytes. Giving up after 10 retries";
        // The same cut as in the row above, counted differently: 5000 bytes read plus 27538 still
        // expected make the 32538 bytes named there. Both lines lose just the "[download] Got
        // error: " in front.
        QTest::newRow("cut short, new") << "[download] Got error: 5000 bytes read, 27538 more expected. Giving up after "
                                           "10 retries"
                                        << "5000 bytes read, 27538 more expected. Giving up after 10 retries";
    }

    // Calls PlainWords() directly, without a TFailureReason object, so a failing row points to the
    // wording and not to the choice of the line. QFETCH finds a column by its name and type; both
    // must match what the data slot added.
    void plainWords()
    {
        QFETCH(QString, raw);
        QFETCH(QString, plain);
        QCOMPARE(FailureReason::PlainWords(raw), plain);
    }

    // What the programs wrote when a run failed, byte for byte, read as the runner reads
    // it: the console's lines (a carriage return rewrites the line) go to the failure one
    // by one. The output comes cut after every carriage return and line feed, as a child
    // that writes line by line may deliver it, and in one piece, as a busy pipe delivers it.
    void failedRunsAsTheConsoleShowsThem_data()
    {
        // The backend is stored as int and cast back to TBackend in the test, so the enum itself
        // need not be a column type. The "raw" column holds the line that must be picked out of
        // the output, "plain" the sentence made from it.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("plain");
        // The engine writes its last retry as "ERROR: \r[download] Got error: ...": on the
        // console the tag is gone.
        QTest::newRow("refused at download, old")
            << int(bkyoutubedl)
            << QByteArray("[info] clip: Downloading 1 format(s): mp4\n"
                          "[download] Got error: <urlopen error [Errno 111] Connection refused>. Retrying (10/10)...\n"
                          "ERROR: \r[download] Got error: <urlopen error [Errno 111] Connection refused>. Giving up "
                          "after 10 retries\n")
            << "[download] Got error: <urlopen error [Errno 111] Connection refused>. Giving up after 10 retries"
            << kRefused;
        // The retry line and the final line would give the same sentence, so only the "raw" column
        // proves that the later one, "Giving up after 10 retries", was chosen.
        QTest::newRow("refused at download, new")
            << int(bkyoutubedl)
            << QByteArray("[download] Got error: HTTPConnection(host='127.0.0.1', port=18847): Failed to establish a "
                          "new connection: [Errno 111] Connection refused. Retrying (10/10)...\n"
                          "ERROR: \r[download] Got error: HTTPConnection(host='127.0.0.1', port=18847): Failed to "
                          "establish a new connection: [Errno 111] Connection refused. Giving up after 10 retries\n")
            << "[download] Got error: HTTPConnection(host='127.0.0.1', port=18847): Failed to establish a new "
               "connection: [Errno 111] Connection refused. Giving up after 10 retries"
            << kRefused;
        // Written over a longer progress line, the error keeps that line's tail on the console.
        QTest::newRow("timed out half-way, old")
            << int(bkyoutubedl)
            << QByteArray("[download] Destination: o.mp4\n\r[download]   3.1% of   31.78KiB at  Unknown B/s ETA Unknown"
                          "\r[download]   9.4% of   31.78KiB at  Unknown B/s ETA UnknownERROR: \r[download] Got error: "
                          "timed out. Giving up after 10 retries\n\n")
            << "[download] Got error: timed out. Giving up after 10 retries" << kTimedOut;
        // This error is longer than the progress line and covers it fully. In the row above it is
        // shorter: the progress text has 59 characters, the tag "ERROR: " behind it makes 66, and
        // the error written from the start covers 59. A console would still show the last 7, that
        // is the tag, yet the expected raw line is without them.
        QTest::newRow("timed out half-way, new")
            << int(bkyoutubedl)
            << QByteArray("\r[download]   3.1% of   31.78KiB at  Unknown B/s ETA Unknown\r[download]   9.4% of   "
                          "31.78KiB at  Unknown B/s ETA UnknownERROR: \r[download] Got error: "
                          "HTTPConnectionPool(host='127.0.0.1', port=18951): Read timed out.. Giving up after 10 "
                          "retries\n\n")
            << "[download] Got error: HTTPConnectionPool(host='127.0.0.1', port=18951): Read timed out.. Giving up "
               "after 10 retries"
            << kTimedOut;
        // The engine's last word says less than the refused fragment before it.
        QTest::newRow("fragments reset, new")
            << int(bkyoutubedl)
            << QByteArray("[download] Got error: ('Connection aborted.', ConnectionResetError(104, 'Connection reset by "
                          "peer')). Retrying (10/10)...\n"
                          "ERROR: \r[download] Got error: ('Connection aborted.', ConnectionResetError(104, "
                          "'Connection reset by peer')). Giving up after 10 retries\n"
                          "[download] fragment not found; Skipping fragment 1 ...\n"
                          "ERROR: The downloaded file is empty\n")
            << "[download] Got error: ('Connection aborted.', ConnectionResetError(104, 'Connection reset by peer')). "
               "Giving up after 10 retries"
            << kDropped;
        // Three lines could be the reason: the retry, the giving up and the final "ERROR: The
        // downloaded file is empty". The middle one must win although the last carries the tag, so
        // the rule that the last error line wins has an exception for this closing message.
        QTest::newRow("fragments reset, old")
            << int(bkyoutubedl)
            << QByteArray("[download] Got error: [Errno 104] Connection reset by peer. Retrying (10/10)...\n"
                          "ERROR: \r[download] Got error: [Errno 104] Connection reset by peer. Giving up after 10 "
                          "retries\n[download] fragment not found; Skipping fragment 1 ...\n"
                          "ERROR: The downloaded file is empty\n")
            << "[download] Got error: [Errno 104] Connection reset by peer. Giving up after 10 retries" << kDropped;
        // The engine let FFmpeg fetch the stream and only says that FFmpeg failed.
        QTest::newRow("FFmpeg inside the engine")
            << int(bkyoutubedl)
            << QByteArray("[info] index: Downloading 1 format(s): 0\n[download] Destination: hff.mp4\n"
                          "[tcp @ 0x558ae370fe80] Connection to tcp://127.0.0.1:18801 failed: Connection refused\n"
                          "http://127.0.0.1:18801/index.m3u8: Connection refused\n\n\nERROR: ffmpeg exited with code 1\n")
            << "http://127.0.0.1:18801/index.m3u8: Connection refused" << kRefused;
        // No error line: the exception that ended the engine.
        QTest::newRow("engine crash")
            << int(bkyoutubedl)
            << QByteArray("Traceback (most recent call last):\n"
                          "  File \"/usr/lib/python3.11/json/decoder.py\", line 355, in raw_decode\n"
                          "    raise JSONDecodeError(\"Expecting value\", s, err.value) from None\n"
                          "json.decoder.JSONDecodeError: Expecting value: line 1 column 1 (char 0)\n")
            << "json.decoder.JSONDecodeError: Expecting value: line 1 column 1 (char 0)"
            << "json.decoder.JSONDecodeError: Expecting value: line 1 column 1 (char 0)";
        // Stopped while it retried: its retries said why.
        QTest::newRow("only retries")
            << int(bkyoutubedl)
            << QByteArray("[download] Got error: [Errno 104] Connection reset by peer. Retrying (1/10)...\n")
            << "[download] Got error: [Errno 104] Connection reset by peer. Retrying (1/10)..." << kDropped;
        // FFmpeg writes its error over its progress line, then a summary.
        QTest::newRow("FFmpeg input reset")
            << int(bkffmpeg)
            << QByteArray("frame=    2 fps=0.0 q=0.0 size=       0kB time=00:00:00.58 bitrate=   0.7kbits/s dup=1 "
                          "drop=0 speed=30.8x    \rframe=  243 fps=0.0 q=15.0 size=     256kB time=00:00:10.00 "
                          "bitrate= 209.6kbits/s dup=1 drop=0 speed=18.4x    \rhttp://127.0.0.1:18982/long.ts: "
                          "Connection reset by peer\n[aac @ 0x55bfdc116600] Qavg: 141.673\n"
                          "[aac @ 0x55bfdc116600] 2 frames left in the queue on closing\nConversion failed!\n")
            << "http://127.0.0.1:18982/long.ts: Connection reset by peer" << kDropped;
        // A full disk: FFmpeg's later lines only repeat it, its very last one says nothing.
        QTest::newRow("FFmpeg disk full")
            << int(bkffmpeg)
            << QByteArray("frame=    1 fps=0.0 q=0.0 size=       0kB time=00:00:00.55 bitrate=   0.0kbits/s speed=  "
                          "43x    \rframe=  337 fps=0.0 q=28.0 size=     235kB time=00:00:14.02 bitrate= "
                          "137.5kbits/s speed=27.3x    \rav_interleaved_write_frame(): No space left on device\n"
                          "Could not write header for output file #0 (incorrect codec parameters ?): No space left "
                          "on device\nError initializing output stream 0:1 -- \n")
            << "Could not write header for output file #0 (incorrect codec parameters ?): No space left on device"
            << kNoSpace;
        // The first line is the reason and the second merely advice, so the last line must not win
        // here. No plain sentence exists for it, which is why both columns hold the same text.
        QTest::newRow("FFmpeg stream map")
            << int(bkffmpeg)
            << QByteArray("Stream map '0:s:0' matches no streams.\nTo ignore this, add a trailing '?' to the map.\n")
            << "Stream map '0:s:0' matches no streams." << "Stream map '0:s:0' matches no streams.";
    }

    // Runs each output through the whole chain: bytes go into the assembler, its events into the
    // reason, and the result is compared as raw line and as sentence. All rows end with a line
    // feed, and no call here closes an unfinished line, so output that stops in the middle of a
    // line is not covered.
    void failedRunsAsTheConsoleShowsThem()
    {
        QFETCH(int, backend);
        QFETCH(QByteArray, output);
        QFETCH(QString, raw);
        QFETCH(QString, plain);
        // The first pass delivers the output in pieces, the second in one block, against the same
        // expected values: how the pipe cuts the data must not change the reason.
        for (const bool linePieces : {true, false}) {
            // Assembler, reason and events are created anew in each pass. A line remembered from
            // the first pass could otherwise make the second one succeed without having read
            // anything.
            TConsoleLineAssembler console;
            TFailureReason reason;
            std::vector<TConsoleLineEvent> events;
            qsizetype from = 0;
            while (from < output.size()) {
                qsizetype end = from;
                // Looks for the next carriage return or line feed, or the end of the data. For the
                // pass in one block the condition is false at once and "end" stays where it is.
                while (linePieces && end < output.size() && output.at(end) != '\r' && output.at(end) != '\n')
                    ++end;
                // The piece includes its terminator, hence end + 1; the minimum keeps a last piece
                // without one from reaching past the data. For "ab\rc\n" the pieces are 3 bytes
                // ("ab\r") and then 2 ("c\n"). In one block the length is the full size, which is
                // right because "from" is still 0 and the loop runs once.
                const qsizetype length = linePieces ? std::min(end + 1, output.size()) - from : output.size();
                // The view points into "output" and copies nothing. The same vector is handed to
                // each call and read after the loop, so the test relies on Feed() adding events
                // and not replacing the earlier ones.
                console.Feed(QByteArrayView(output.constData() + from, length), events);
                from += length;
            }
            // The reason sees the events in the order in which they arose, which matters because
            // later lines can replace earlier ones. Trimming removes padding such as the blanks
            // FFmpeg writes behind its progress.
            for (const TConsoleLineEvent &e : events)
                reason.Feed(e.Text.trimmed(), TBackend(backend));
            // The raw line is compared first: if this fails, the wrong line was chosen; if just
            // the next comparison fails, the line was right and its wording is not. QCOMPARE
            // leaves the function on a failure, so the second pass then does not run.
            QCOMPARE(reason.RawLine(), raw);
            QCOMPARE(reason.Plain(), plain);
        }
    }

    // The engine refuses a wrong extra argument on its usage line, not with "ERROR:".
    void usageErrorIsTheReason()
    {
        TFailureReason reason;
        // The usage line and the empty line belong to the real output and are fed as well; neither
        // may be taken for the reason.
        for (const char *line : {"Usage: yt-dlp [OPTIONS] URL [URL...]", "", "yt-dlp: error: no such option: --bogus"})
            reason.Feed(QString::fromUtf8(line), bkyoutubedl);
        QCOMPARE(reason.RawLine(), QStringLiteral("yt-dlp: error: no such option: --bogus"));
        // Checks a part of the sentence only, enough to show that the usage error was recognised.
        // The full wording is held by the "unknown option" row of plainWords_data().
        QVERIFY(reason.Plain().contains(QStringLiteral("extra engine arguments")));
    }

    // The captured engine output of a 404: the error line on its error channel.
    void capturedEngineOutputGivesTheReason()
    {
        MVD_REQUIRE_SHARED_FIXTURES();
        QFile f(mvdtest::SharedFixturesDir() + QStringLiteral("/console_captured_ytdlp-2023.03.04_http404.stderr.txt"));
        // QVERIFY leaves the function if the file cannot be opened; otherwise the loop would read
        // nothing and the checks further down would fail with a misleading message.
        QVERIFY(f.open(QIODevice::ReadOnly));
        TFailureReason reason;
        // Splitting at line feeds yields an empty last item when the file ends with one, and the
        // lines are not trimmed here as they are in the console test. An empty line after the
        // error must not wipe out the reason.
        for (const QByteArray &line : f.readAll().split('\n'))
            reason.Feed(QString::fromUtf8(line), bkyoutubedl);
        // Only the start is compared, because the engine's line goes on with the cause and its
        // hints.
        QVERIFY(reason.RawLine().startsWith(QStringLiteral("ERROR: [generic] None: Unable to download webpage")));
        QCOMPARE(reason.Plain(), QStringLiteral("Not found (404): the video is gone or the link is wrong."));
    }

    // Feeds lines straight to TFailureReason, without the assembler, to test its choice for each
    // backend: what counts as an error, which error replaces another, and what remains when there
    // is only a weak one.
    void lastErrorLineWins()
    {
        TFailureReason engine;
        QVERIFY(engine.IsEmpty());
        // The two errors belong to different sentences, a reset and a 403, so keeping the first
        // would show. The warning and the progress line between them must neither count as errors
        // nor clear the one already found.
        for (const char *line : {"[generic] Extracting URL: http://127.0.0.1/v", "WARNING: falling back",
                                 "ERROR: [Errno 104] Connection reset by peer", "[download]  10.0% of 1.00MiB",
                                 "ERROR: HTTP Error 403: Forbidden"})
            engine.Feed(QString::fromLatin1(line), bkyoutubedl);
        QCOMPARE(engine.RawLine(), QStringLiteral("ERROR: HTTP Error 403: Forbidden"));
        // Clear() must bring the object back to the state of a new one, so that the reason of an
        // earlier run is not shown for the next.
        engine.Clear();
        QVERIFY(engine.IsEmpty());

        // FFmpeg: its closing summary says less than the error before it; progress,
        // banner and stream lines are no errors.
        TFailureReason ffmpeg;
        for (const char *line : {"ffmpeg version 5.1.9 Copyright (c) 2000-2023", "  libavutil      57. 28.100",
                                 "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'in.mp4':", "  Stream #0:0: Video: h264",
                                 "frame=   57 fps=0.0 q=28.0 size=     256kB time=00:00:02.00 bitrate=1048.6kbits/s",
                                 "[mp4 @ 0x55] Invalid data found when processing input", "Conversion failed!"})
            ffmpeg.Feed(QString::fromLatin1(line), bkffmpeg);
        QCOMPARE(ffmpeg.RawLine(), QStringLiteral("[mp4 @ 0x55] Invalid data found when processing input"));
        // Alone, the summary is still better than nothing.
        TFailureReason summary;
        summary.Feed(u"Conversion failed!", bkffmpeg);
        QCOMPARE(summary.RawLine(), QStringLiteral("Conversion failed!"));

        TFailureReason start;
        // The path "/x/y" does not name a program, so the sentence can come only from the backend
        // passed in. In the "ffmpeg missing (start)" row it is the other way round: there
        // PlainWords() has the path and no backend.
        start.StartFailed(bkffmpeg, QStringLiteral("Unable to start \"/x/y\": No such file or directory"));
        QCOMPARE(start.Plain(), QStringLiteral("FFmpeg is missing: it is needed to join or convert the streams."));
    }

    // The status bar's total speed reads like the rows' speeds (binary units).
    void speedText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The casts to qint64 are needed because Qt Test requires a value's type to be exactly
        // that of its column; a plain 0 would be an int.
        QTest::newRow("nothing") << qint64(0) << "0 B/s";
        // The last value below the step to the next unit: 1023 is still given in bytes, since the
        // units change at 1024 and not at 1000.
        QTest::newRow("bytes") << qint64(1023) << "1023 B/s";
        QTest::newRow("kibibytes") << qint64(512 * 1024) << "512 KiB/s";
        // 2.3 * 1024 * 1024 is 2411724.8, and the cast cuts it to 2411724, slightly less than 2.3
        // MiB. The text must therefore be rounded to one decimal; cutting off the digits would
        // give 2.2.
        QTest::newRow("mebibytes") << qint64(2.3 * 1024 * 1024) << "2.3 MiB/s";
        // 1536 MiB are 1.5 GiB. MiB and GiB are shown with one decimal, KiB in the row "kibibytes"
        // without any.
        QTest::newRow("gibibytes") << qint64(1536) * 1024 * 1024 << "1.5 GiB/s";
    }
    void speedText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(StatusText::Speed(bytes), text);
    }

    // "info" is the step's own text with its number in square brackets, "line" what the engine
    // printed, "compact" the result of both. The parts are joined by " - ", and a part that is not
    // known disappears together with its separator.
    void compactStatus_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("compact");
        // Traced: "[2/3]" loses its brackets, 18.4% becomes 18%, 2.30 becomes 2.3 with a space
        // before the unit, and 00:12 loses one leading zero. The total size is not shown.
        QTest::newRow("engine") << "Downloading video [2/3]"
                                << "[download]  18.4% of  689.93KiB at    2.30MiB/s ETA 00:12"
                                << "Downloading video 2/3 - 18% - 2.3 MiB/s - 0:12 left";
        QTest::newRow("kib speed") << "Downloading [1/2]" << "[download]  50.0% of 1.00MiB at 512.00KiB/s ETA 00:01"
                                   << "Downloading 1/2 - 50% - 512 KiB/s - 0:01 left";
        // Speed and time left are both "Unknown" and are left out, while 0% stays: zero is a known
        // value, not a missing one.
        QTest::newRow("unknown speed") << "Downloading audio [1/3]"
                                       << "[download]   0.0% of    2.82MiB at  Unknown B/s ETA Unknown"
                                       << "Downloading audio 1/3 - 0%";
        // The "~" marks an estimated size and must not disturb the reading of the line. The
        // fragment count "0/3" at the end is not to be confused with the step number, and 0.1% is
        // shown as 0%.
        QTest::newRow("hls estimate") << "Downloading [1/1]"
                                      << "[download]   0.1% of ~   2.82MiB at    1.04MiB/s ETA 00:02 (frag 0/3)"
                                      << "Downloading 1/1 - 0% - 1.0 MiB/s - 0:02 left";
        // With hours, too, just the first zero is dropped: 01:20:29 becomes 1:20:29. The "~"
        // stands here directly before the number, without the blanks of the row above.
        QTest::newRow("hours") << "Downloading [1/1]" << "[download]   0.0% of ~31.83MiB at  2.02MiB/s ETA 01:20:29"
                               << "Downloading 1/1 - 0% - 2.0 MiB/s - 1:20:29 left";
        // The finished line has "in 00:00:03" in place of an ETA; that is time spent and must not
        // appear as time left. 774.50 KiB/s becomes 775, so a half is rounded up.
        QTest::newRow("finished") << "Downloading video [2/3]" << "[download] 100% of    2.82MiB in 00:00:03 at 774.50KiB/s"
                                  << "Downloading video 2/3 - 100% - 775 KiB/s";
        // The percentage is the largest signed 64-bit number and must be capped at 100, not wrap
        // round to something negative. The time left is far too long for an integer but comes out
        // unchanged, so it is handled as text.
        QTest::newRow("absurd percent and time left")
            << "Downloading [1/1]" << "[download] 9223372036854775807% of 1.00MiB at 1.00MiB/s ETA 99999999999999999999999:00"
            << "Downloading 1/1 - 100% - 1.0 MiB/s - 99999999999999999999999:00 left";
    }

    void compactStatus()
    {
        QFETCH(QString, info);
        QFETCH(QString, line);
        QFETCH(QString, compact);
        // A new parser for each row, so no speed or time left from an earlier line can slip into
        // the result. The real parser fills the progress data, which means a failing row may lie
        // in the parser as well as in StatusText.
        TYoutubedlOutputParser parser;
        parser.Parse(line);
        QCOMPARE(StatusText::Compact(info, parser.ProgressData(), bkyoutubedl), compact);
    }

    // Fills TProgressData by hand and leaves the parser out, so that the percentage can be tested
    // with chosen values of Progress and Total.
    void compactStatusOfFFmpegSteps()
    {
        TProgressData pd;
        pd.ConsoleOutput = QStringLiteral("frame=   57 fps=0.0 q=28.0 Size: 256kB Position: 00:00:27 Bitrate: 1 Speed: 2x");
        pd.Progress = 27;
        pd.Total = 60;
        // 27 of 60 is 45%. The console text also holds a size, a bitrate and a speed, and none of
        // them may appear for an FFmpeg step.
        QCOMPARE(StatusText::Compact(QStringLiteral("Muxing [3/3]"), pd, bkffmpeg), QStringLiteral("Muxing 3/3 - 45%"));
        // Without a known duration only the step is shown, never raw FFmpeg text.
        pd.Total = 0;
        // A total of 0 would be a division by zero if the percentage were still worked out; the
        // whole part is left out and Progress, still 27, is ignored.
        QCOMPARE(StatusText::Compact(QStringLiteral("Converting [4/4]"), pd, bkffmpeg), QStringLiteral("Converting 4/4"));
        pd.Total = 60;
        pd.Progress = 90; // FFmpeg may write a little past the duration
        // 90 of 60 would be 150%, so the value is capped at 100.
        QCOMPARE(StatusText::Compact(QStringLiteral("Converting [4/4]"), pd, bkffmpeg),
                 QStringLiteral("Converting 4/4 - 100%"));
        // A value near the integer's end is no overflow.
        pd.ConsoleOutput.clear();
        pd.Progress = std::numeric_limits<int>::max();
        pd.Total = 1000;
        // 2147483647 times 100 does not fit into 32 bits, so the percentage needs a wider type
        // before the cap applies. The backend is now the download engine with empty console text:
        // the percentage comes from Progress and Total alone, and no speed or time is shown.
        QCOMPARE(StatusText::Compact(QStringLiteral("Downloading [1/1]"), pd, bkyoutubedl),
                 QStringLiteral("Downloading 1/1 - 100%"));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its generated moc code has to be
// included here, after the class. Without that include the program would not link.
MVD_TEST_MAIN(TestFailureReason)
#include "test_failure_reason.moc"
