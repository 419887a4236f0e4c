#include "core/engine/FailureReason.h"

#include <QCoreApplication>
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
    // "[download] Got error: X. Giving up after 10 retries": X is what went wrong.
    if (t.startsWith(QLatin1String("Got error:")))
        t = t.mid(10).trimmed();
    for (const QLatin1String cut : {QLatin1String("; please report this issue"), QLatin1String(" (caused by "),
                                    QLatin1String(". Set --default-search"), QLatin1String(" Set --default-search"),
                                    QLatin1String("; see  https://"), QLatin1String("; see https://"),
                                    QLatin1String(". Use --"), QLatin1String("Confirm you are on the latest version"),
                                    QLatin1String("; Use --"), QLatin1String(". Retrying")}) {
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

// The sentence for a cause the table knows, or empty. Network failures are written in
// each engine's own words: the older engine wraps them as "<urlopen error [Errno 111]
// Connection refused>", the current one as "HTTPConnection(...): Failed to establish a new
// connection: [Errno 111] Connection refused"; FFmpeg as "Connection to tcp://... failed:
// Connection refused". The words that matter are the same in all of them.
QString KnownCause(const QString &t)
{
    if (t.isEmpty())
        return QString();

    if (Has(t, QLatin1String("No space left on device")) || Has(t, QLatin1String("ENOSPC"))
        || Has(t, QLatin1String("Disk quota exceeded")))
        return QCoreApplication::translate("TFailureReason", "No space left on the disk.");
    if (Has(t, QLatin1String("ffmpeg not found")) || Has(t, QLatin1String("ffmpeg is not installed"))
        || Has(t, QLatin1String("ffprobe and ffmpeg not found")) || Has(t, QLatin1String("ffmpeg could not be found"))
        || (Has(t, QLatin1String("Unable to start")) && Has(t, QLatin1String("ffmpeg"))))
        return QCoreApplication::translate("TFailureReason", "FFmpeg is missing: it is needed to join or convert the streams.");
    if (Has(t, QLatin1String("Unable to start")))
        return QCoreApplication::translate("TFailureReason", "The download engine is missing or cannot be run; choose it in the settings "
                              "(Program page) or install it again.");
    if (Has(t, QLatin1String("Requested format is not available")) || Has(t, QLatin1String("requested format not available"))
        || Has(t, QLatin1String("format is not available")))
        return QCoreApplication::translate("TFailureReason", "The chosen format is no longer offered by the site; choose another format.");
    // Before the status codes: the engine words a site's browser check as a 403.
    if (Has(t, QLatin1String("impersonat")))
        return QCoreApplication::translate("TFailureReason", "The site lets only browsers in, and this engine cannot pass for one (impersonation); "
                              "use an engine build that brings it (see \"Check engines\") and turn on \"Pass for a "
                              "browser\" on the General page of the settings.");
    if (HasStatus(t, 429) || Has(t, QLatin1String("Too Many Requests")))
        return QCoreApplication::translate("TFailureReason", "Too many requests (429): the site limits requests; try later or fewer at once.");
    if (HasStatus(t, 403) || Has(t, QLatin1String("403: Forbidden")) || Has(t, QLatin1String("403 Forbidden")))
        return QCoreApplication::translate("TFailureReason", "The site refused the download (403).");
    if (HasStatus(t, 404) || Has(t, QLatin1String("404: Not Found")) || Has(t, QLatin1String("404 Not Found")))
        return QCoreApplication::translate("TFailureReason", "Not found (404): the video is gone or the link is wrong.");
    if (HasStatus(t, 410) || Has(t, QLatin1String("410: Gone")))
        return QCoreApplication::translate("TFailureReason", "Not found (410): the video was removed.");
    if (Has(t, QLatin1String("Name or service not known")) || Has(t, QLatin1String("Temporary failure in name resolution"))
        || Has(t, QLatin1String("nodename nor servname")) || Has(t, QLatin1String("getaddrinfo failed"))
        || Has(t, QLatin1String("Failed to resolve")) || Has(t, QLatin1String("Could not resolve host"))
        || Has(t, QLatin1String("No address associated with hostname")) || Has(t, QLatin1String("Network is unreachable"))
        || Has(t, QLatin1String("No route to host")))
        return QCoreApplication::translate("TFailureReason", "No network, or the site's host name is unknown.");
    if (Has(t, QLatin1String("Connection refused")))
        return QCoreApplication::translate("TFailureReason", "The site refused the connection: nothing answers at its address (connection refused).");
    if (Has(t, QLatin1String("timed out")) || Has(t, QLatin1String("Timeout was reached")))
        return QCoreApplication::translate("TFailureReason", "The site did not answer in time (timed out); try again later.");
    if (Has(t, QLatin1String("no such option")) || Has(t, QLatin1String("option requires an argument"))
        || Has(t, QLatin1String("unrecognized arguments")) || Has(t, QLatin1String("invalid choice")))
        return QCoreApplication::translate("TFailureReason", "The engine does not know an option it was given (%1); check the extra engine "
                              "arguments on the General page of the settings.")
            .arg(Cleaned(t.mid(t.indexOf(QLatin1String("error:"), 0, Qt::CaseInsensitive) + 6)));
    for (const QLatin1String sign :
         {QLatin1String("Sign in to confirm"), QLatin1String("not a bot"), QLatin1String("--cookies-from-browser"),
          QLatin1String("use --cookies"), QLatin1String("login required"),
          QLatin1String("account authentication is required"), QLatin1String("available for registered users"),
          QLatin1String("requires authentication")})
        if (Has(t, sign))
            return QCoreApplication::translate("TFailureReason", "The site wants a sign-in or a check that you are not a bot; choose \"Cookies from a "
                                  "browser\" or a cookies file on the Account page of the settings.");
    if (Has(t, QLatin1String("Connection reset")) || Has(t, QLatin1String("Connection aborted"))
        || Has(t, QLatin1String("Remote end closed connection")) || Has(t, QLatin1String("IncompleteRead"))
        || Has(t, QLatin1String("Broken pipe")) || Has(t, QLatin1String("Connection closed")))
        return QCoreApplication::translate("TFailureReason", "The connection dropped; try again.");
    const QString input = QuotedInput(t);
    if (!input.isEmpty() || Has(t, QLatin1String("is not a valid URL")))
        return QCoreApplication::translate("TFailureReason", "Not a link: ") + (input.isEmpty() ? Cleaned(t) : input);
    if (Has(t, QLatin1String("DRM protected")) || Has(t, QLatin1String("protected by DRM")))
        return QCoreApplication::translate("TFailureReason", "This video is protected (DRM) and cannot be downloaded");
    if (Has(t, QLatin1String("Unsupported URL")))
        return QCoreApplication::translate("TFailureReason", "This site is not supported.");
    if (Has(t, QLatin1String("Video unavailable")) || Has(t, QLatin1String("Private video"))
        || Has(t, QLatin1String("This video is not available")))
        return QCoreApplication::translate("TFailureReason", "The video is not available.");
    return QString();
}

} // namespace

QString FailureReason::PlainWords(const QString &RawLine)
{
    const QString t = RawLine.trimmed();
    const QString known = KnownCause(t);
    return known.isEmpty() ? Cleaned(t) : known;
}

namespace {

constexpr QStringView GotError = u"[download] Got error: ";

// Where a transfer's fatal "Got error" line begins in Line, or -1. The engine writes it
// as "ERROR: \r[download] Got error: X. Giving up after 10 retries", so on the console the
// line no longer starts with its tag; the "Retrying (n/m)" lines before it are warnings.
qsizetype FatalGotError(QStringView Line)
{
    const qsizetype at = Line.lastIndexOf(GotError);
    if (at < 0 || Line.indexOf(u". Retrying", at) >= 0)
        return -1;
    return at;
}

// The fatal line without what a longer line before it left behind (progress text the
// engine's carriage return did not cover).
QString FatalGotErrorText(QStringView Line, qsizetype At)
{
    QString t = Line.mid(At).toString();
    static const QRegularExpression givingUp(QStringLiteral(R"(Giving up after \d+ retries)"));
    const QRegularExpressionMatch m = givingUp.match(t);
    if (m.hasMatch())
        t.truncate(m.capturedEnd());
    return t;
}

// An exception line that ends a Python traceback: "json.decoder.JSONDecodeError: ...".
bool IsExceptionLine(QStringView Line)
{
    static const QRegularExpression re(QStringLiteral(R"(^[A-Za-z_][\w.]*(?:Error|Exception)(?::|$))"));
    return re.match(Line).hasMatch();
}

// A line of FFmpeg inside an engine run (the engine lets FFmpeg fetch some streams):
// FFmpeg's own error lines, not the engine's tagged or warning lines.
bool IsFFmpegLineInEngineRun(QStringView Line)
{
    if (Line.startsWith(QLatin1String("ERROR:")) || Line.startsWith(QLatin1String("WARNING:")))
        return false;
    if (Line.startsWith(QLatin1Char('[')) && !Line.left(Line.indexOf(QLatin1Char(']')) + 1).contains(u" @ "))
        return false;
    return FailureReason::IsErrorLine(Line, bkffmpeg);
}

} // namespace

bool FailureReason::IsErrorLine(QStringView Line, TBackend Backend)
{
    const QStringView t = Line.trimmed();
    if (t.isEmpty())
        return false;
    if (Backend == bkyoutubedl) {
        // A bare tag is what is left when the text after it began with a carriage return.
        if (t.startsWith(QLatin1String("ERROR:")))
            return !t.mid(6).trimmed().isEmpty();
        if (FatalGotError(t) >= 0)
            return true;
        // "yt-dlp: error: no such option: --x" is how the engine refuses its command line.
        static const QRegularExpression usage(QStringLiteral(R"(^[\w.\-]+: error: )"));
        return t.contains(u": error: ") && usage.match(t).hasMatch();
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
          QLatin1String("Unknown encoder"), QLatin1String("does not contain any stream"), QLatin1String("Could not"),
          QLatin1String("matches no streams"), QLatin1String("Connection refused"), QLatin1String("Connection reset"),
          QLatin1String("timed out"), QLatin1String("Failed to resolve")})
        if (t.contains(hit, Qt::CaseInsensitive))
            return true;
    return false;
}

void TFailureReason::Clear()
{
    *this = TFailureReason();
}

void TFailureReason::TLine::Set(const QString &Raw, const QString &Known)
{
    this->Raw = Raw;
    Plain = Known.isEmpty() ? FailureReason::PlainWords(Raw) : Known;
}

void TFailureReason::Feed(QStringView Line, TBackend Backend)
{
    const QStringView t = Line.trimmed();
    if (t.isEmpty())
        return;
    if (Backend == bkffmpeg && (t.startsWith(QLatin1String("frame=")) || t.startsWith(QLatin1String("size=")))) {
        FProgressLine = t.toString();
        return;
    }
    if (Backend == bkyoutubedl)
        FeedEngineChatter(t);
    if (!FailureReason::IsErrorLine(t, Backend))
        return;

    // What the table knows is decided on the whole line; a cut may have split its words.
    QString whole = t.toString();
    QString line;
    if (Backend == bkyoutubedl) {
        const qsizetype fatal = t.startsWith(QLatin1String("ERROR:")) ? -1 : FatalGotError(t);
        line = fatal >= 0 ? FatalGotErrorText(t, fatal) : whole;
        // The engine let FFmpeg fetch the stream: what FFmpeg said is the reason.
        if (line.contains(QLatin1String("ffmpeg exited with code")) && !FFFmpegLine.isEmpty())
            line = whole = FFFmpegLine;
    } else {
        line = WithoutProgressLeftover(t);
        // FFmpeg ends with a summary that says less than the error before it.
        if (!FLastError.Raw.isEmpty() && line.startsWith(QLatin1String("Conversion failed")))
            return;
    }
    const QString known = KnownCause(whole);
    FLastError.Set(line, known);
    if (!known.isEmpty())
        FLastKnown.Set(line, known);
    Choose();
}

void TFailureReason::FeedEngineChatter(QStringView Line)
{
    if (Line.startsWith(QLatin1String("Traceback (most recent call last)"))) {
        FInTraceback = true;
        return;
    }
    if (FInTraceback && IsExceptionLine(Line)) {
        FCrash.Set(Line.toString(), QString());
        Choose();
        return;
    }
    const qsizetype got = Line.lastIndexOf(GotError);
    if (got >= 0 && Line.indexOf(u". Retrying", got) >= 0) {
        FRetry.Set(Line.mid(got).toString(), QString());
        Choose();
        return;
    }
    if (IsFFmpegLineInEngineRun(Line))
        FFFmpegLine = Line.toString();
}

QString TFailureReason::WithoutProgressLeftover(QStringView Line) const
{
    // A message FFmpeg writes over its progress line keeps that line's tail when it is
    // shorter: the console shows "<message><rest of the progress line>".
    const qsizetype n = Line.size();
    if (FProgressLine.size() == n) {
        // The progress line was the last one read: the leftover is exactly its tail.
        qsizetype k = n;
        while (k > 0 && Line.at(k - 1) == FProgressLine.at(k - 1))
            --k;
        if (k > 0 && Line.mid(k).contains(QLatin1Char('=')))
            return Line.left(k).trimmed().toString();
    }
    // Both came in one read: the leftover is whole progress fields up to "speed=", after
    // what is left of the field the message ended in (mostly digits).
    static const QRegularExpression fields(QStringLiteral(
        R"((?: +(?:frame|fps|q|L?size|time|bitrate|dup|drop|speed)= *[^ =]+)+$)"));
    const QRegularExpressionMatch m = fields.match(Line);
    if (!m.hasMatch() || m.capturedStart() == 0 || !m.captured().contains(QLatin1String(" speed=")))
        return Line.toString();
    QStringView message = Line.left(m.capturedStart());
    while (!message.isEmpty() && (message.back().isDigit() || message.back() == QLatin1Char('.')
                                  || message.back() == QLatin1Char(':')))
        message.chop(1);
    return message.trimmed().toString();
}

void TFailureReason::Choose()
{
    // A cause the table knows, else the last error line, else what the engine said when
    // it crashed or while it retried.
    for (const TLine *l : {&FLastKnown, &FLastError, &FCrash, &FRetry})
        if (!l->Raw.isEmpty()) {
            FRawLine = l->Raw;
            FPlain = l->Plain;
            return;
        }
}

void TFailureReason::SetRawLine(const QString &Line)
{
    FRawLine = Line.trimmed();
    FPlain = FailureReason::PlainWords(FRawLine);
}

void TFailureReason::StartFailed(TBackend Backend, const QString &ErrorMsg)
{
    SetRawLine(Backend == bkffmpeg && !ErrorMsg.contains(QLatin1String("ffmpeg"), Qt::CaseInsensitive)
                   ? QCoreApplication::translate("TFailureReason", "Unable to start ffmpeg: ") + ErrorMsg
                   : ErrorMsg);
}
