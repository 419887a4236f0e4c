#include "core/engine/FailureReason.h"

#include <QRegularExpression>

namespace {

bool Has(const QString &Text, QLatin1String Needle)
{
    return Text.contains(Needle, Qt::CaseInsensitive);
}

// "HTTP Error 403", "403: Forbidden", "status 403", "Server returned 403 Forbidden" ...
bool HasStatus(const QString &Text, int Code)
{
    static const QRegularExpression re(QStringLiteral(
        R"((?:HTTP Error|HTTP error|status(?: code)?|Server returned|returned error:?)\s*(\d{3}))"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto it = re.globalMatch(Text);
    while (it.hasNext())
        if (it.next().captured(1).toInt() == Code)
            return true;
    return false;
}

// The engine's own decorations: the "ERROR:" tag, the "[extractor] id:" prefix and the
// hints at its command-line options and issue tracker, which mean nothing to a user.
QString Cleaned(const QString &RawLine)
{
    QString t = RawLine.trimmed();
    if (t.startsWith(QLatin1String("ERROR:"), Qt::CaseInsensitive))
        t = t.mid(6).trimmed();
    static const QRegularExpression extractor(QStringLiteral(R"(^\[[^\]\s]+\]\s*(?:[^\s:]+:\s+)?)"));
    t.remove(extractor);
    for (const QLatin1String cut : {QLatin1String("; please report this issue"), QLatin1String(" (caused by "),
                                    QLatin1String(". Set --default-search"), QLatin1String(" Set --default-search"),
                                    QLatin1String("; see  https://"), QLatin1String("; see https://"),
                                    QLatin1String(". Use --"), QLatin1String("Confirm you are on the latest version"),
                                    QLatin1String("; Use --")}) {
        const qsizetype at = t.indexOf(cut, 0, Qt::CaseInsensitive);
        if (at > 0)
            t.truncate(at);
    }
    t = t.trimmed();
    while (t.endsWith(QLatin1Char(';')) || t.endsWith(QLatin1Char(',')))
        t.chop(1);
    return t;
}

// The text between the first pair of quotes the engine put around the user's input.
QString QuotedInput(const QString &Text)
{
    static const QRegularExpression re(QStringLiteral(R"(['"](.*?)['"]\s+is not a valid URL)"));
    const QRegularExpressionMatch m = re.match(Text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString FailureReason::PlainWords(const QString &RawLine)
{
    const QString t = RawLine.trimmed();
    if (t.isEmpty())
        return QString();

    if (Has(t, QLatin1String("No space left on device")) || Has(t, QLatin1String("ENOSPC"))
        || Has(t, QLatin1String("Disk quota exceeded")))
        return QStringLiteral("No space left on the disk.");
    if (Has(t, QLatin1String("ffmpeg not found")) || Has(t, QLatin1String("ffmpeg is not installed"))
        || Has(t, QLatin1String("ffprobe and ffmpeg not found")) || Has(t, QLatin1String("ffmpeg could not be found"))
        || (Has(t, QLatin1String("Unable to start")) && Has(t, QLatin1String("ffmpeg"))))
        return QStringLiteral("FFmpeg is missing: it is needed to join or convert the streams.");
    if (Has(t, QLatin1String("Requested format is not available")) || Has(t, QLatin1String("requested format not available"))
        || Has(t, QLatin1String("format is not available")))
        return QStringLiteral("The chosen format is no longer offered by the site; choose another format.");
    if (HasStatus(t, 429) || Has(t, QLatin1String("Too Many Requests")))
        return QStringLiteral("Too many requests (429): the site limits requests; try later or fewer at once.");
    if (HasStatus(t, 403) || Has(t, QLatin1String("403: Forbidden")) || Has(t, QLatin1String("403 Forbidden")))
        return QStringLiteral("The site refused the download (403).");
    if (HasStatus(t, 404) || Has(t, QLatin1String("404: Not Found")) || Has(t, QLatin1String("404 Not Found")))
        return QStringLiteral("Not found (404): the video is gone or the link is wrong.");
    if (HasStatus(t, 410) || Has(t, QLatin1String("410: Gone")))
        return QStringLiteral("Not found (410): the video was removed.");
    if (Has(t, QLatin1String("Name or service not known")) || Has(t, QLatin1String("Temporary failure in name resolution"))
        || Has(t, QLatin1String("nodename nor servname")) || Has(t, QLatin1String("getaddrinfo failed"))
        || Has(t, QLatin1String("Failed to resolve")) || Has(t, QLatin1String("Could not resolve host"))
        || Has(t, QLatin1String("No address associated with hostname")) || Has(t, QLatin1String("Network is unreachable"))
        || Has(t, QLatin1String("No route to host")))
        return QStringLiteral("No network, or the site's host name is unknown.");
    if (Has(t, QLatin1String("Connection refused")))
        return QStringLiteral("The site refused the connection: nothing answers at its address (connection refused).");
    if (Has(t, QLatin1String("timed out")) || Has(t, QLatin1String("Timeout was reached")))
        return QStringLiteral("The site did not answer in time (timed out); try again later.");
    if (Has(t, QLatin1String("no such option")) || Has(t, QLatin1String("option requires an argument"))
        || Has(t, QLatin1String("unrecognized arguments")) || Has(t, QLatin1String("invalid choice")))
        return QStringLiteral("The engine does not know an option it was given (%1); check the extra engine "
                              "arguments on the General page of the settings.")
            .arg(Cleaned(t.mid(t.indexOf(QLatin1String("error:"), 0, Qt::CaseInsensitive) + 6)));
    for (const QLatin1String sign :
         {QLatin1String("Sign in to confirm"), QLatin1String("not a bot"), QLatin1String("--cookies-from-browser"),
          QLatin1String("use --cookies"), QLatin1String("login required"),
          QLatin1String("account authentication is required"), QLatin1String("available for registered users"),
          QLatin1String("requires authentication")})
        if (Has(t, sign))
            return QStringLiteral("The site wants a sign-in or a check that you are not a bot; choose \"Cookies from a "
                                  "browser\" or a cookies file on the Account page of the settings.");
    if (Has(t, QLatin1String("Connection reset")) || Has(t, QLatin1String("Connection aborted"))
        || Has(t, QLatin1String("Remote end closed connection")) || Has(t, QLatin1String("IncompleteRead"))
        || Has(t, QLatin1String("Broken pipe")) || Has(t, QLatin1String("Connection closed")))
        return QStringLiteral("The connection dropped; try again.");
    const QString input = QuotedInput(t);
    if (!input.isEmpty() || Has(t, QLatin1String("is not a valid URL")))
        return QStringLiteral("Not a link: ") + (input.isEmpty() ? Cleaned(t) : input);
    if (Has(t, QLatin1String("Unsupported URL")))
        return QStringLiteral("This site is not supported.");
    if (Has(t, QLatin1String("Video unavailable")) || Has(t, QLatin1String("Private video"))
        || Has(t, QLatin1String("This video is not available")))
        return QStringLiteral("The video is not available.");
    return Cleaned(t);
}

bool FailureReason::IsErrorLine(QStringView Line, TBackend Backend)
{
    const QStringView t = Line.trimmed();
    if (t.isEmpty())
        return false;
    if (Backend == bkyoutubedl) {
        // "yt-dlp: error: no such option: --x" is how the engine refuses its command line.
        static const QRegularExpression usage(QStringLiteral(R"(^[\w.\-]+: error: )"));
        return t.startsWith(QLatin1String("ERROR:")) || usage.match(t.toString()).hasMatch();
    }
    // FFmpeg: its progress lines, stream listings and banner are no errors.
    for (const QLatin1String skip : {QLatin1String("frame="), QLatin1String("size="), QLatin1String("Stream #"),
                                     QLatin1String("Input #"), QLatin1String("Output #"), QLatin1String("Duration:"),
                                     QLatin1String("Metadata:"), QLatin1String("configuration:"), QLatin1String("lib"),
                                     QLatin1String("built with"), QLatin1String("ffmpeg version")})
        if (t.startsWith(skip))
            return false;
    for (const QLatin1String hit :
         {QLatin1String("error"), QLatin1String("Invalid"), QLatin1String("No such file"), QLatin1String("not found"),
          QLatin1String("No space left"), QLatin1String("failed"), QLatin1String("Permission denied"),
          QLatin1String("Unknown encoder"), QLatin1String("does not contain any stream"), QLatin1String("Could not")})
        if (t.contains(hit, Qt::CaseInsensitive))
            return true;
    return false;
}

void TFailureReason::Clear()
{
    FRawLine.clear();
}

void TFailureReason::Feed(QStringView Line, TBackend Backend)
{
    if (!FailureReason::IsErrorLine(Line, Backend))
        return;
    const QString line = Line.trimmed().toString();
    // FFmpeg ends with a summary that says less than the error before it.
    if (Backend == bkffmpeg && !FRawLine.isEmpty() && line.startsWith(QLatin1String("Conversion failed")))
        return;
    FRawLine = line;
}

void TFailureReason::StartFailed(TBackend Backend, const QString &ErrorMsg)
{
    FRawLine = Backend == bkffmpeg && !ErrorMsg.contains(QLatin1String("ffmpeg"), Qt::CaseInsensitive)
                   ? QStringLiteral("Unable to start ffmpeg: ") + ErrorMsg
                   : ErrorMsg;
}
