/*
 * Writes log entries as lines of five fields parted by '|' and blanks out passwords on the way.
 * The logging functions end in Write, which masks the message, then queues it until Configure has
 * named the file, or appends it at once. Masking draws on a list that the Remember functions fill
 * and on the shape of addresses with credentials. A secret therefore has to be remembered before
 * the message holding it is logged: a queued entry is not masked again. The log state and the
 * secrets have a mutex each, and Write releases the second before it takes the first.
 */
#include "core/log/FileLogger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <algorithm>

#include <mutex>
#include <vector>

namespace {

struct LoggerState
{
    std::mutex lock;
    QString appId;
    QString directory;
    QString baseName;
    int attempts = 10;
    // Decides in Write between queue and file; nothing sets it back to false.
    bool configured = false;
    // Entries written before the log is configured (start-up steps run before the
    // app-data folder is known); written out at configuration, oldest first.
    struct Pending
    {
        // Taken when the entry is logged, so a queued line shows its own time and not that of
        // Configure.
        QDateTime time;
        TFileLogger::Level level;
        QString message;
    };
    // Holds at most MaxPending entries; once full, later ones are dropped and the earliest stay.
    std::vector<Pending> pending;
};

// Bounds the memory a program that never configures the log can spend on it.
constexpr size_t MaxPending = 500;

// Built at the first call, so logging from another file's static constructor does not depend on
// the order of initialization.
LoggerState &State()
{
    static LoggerState s;
    return s;
}

QString LevelWord(TFileLogger::Level level)
{
    switch (level) {
    case TFileLogger::Info: return QStringLiteral("info");
    case TFileLogger::Warning: return QStringLiteral("warn");
    case TFileLogger::Error: return QStringLiteral("error");
    case TFileLogger::Exception: return QStringLiteral("exception");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("info");
}

// Keeps the separator out of a field so that a line splits into the same columns: "a|b" becomes
// "a-b".
QString Field(QString s)
{
    return s.replace(QLatin1Char('|'), QLatin1Char('-'));
}

// The caller holds the state's lock. The file is opened anew for each line, and a line that fails
// every attempt is dropped without a report.
void WriteLocked(LoggerState &s, const QDateTime &time, TFileLogger::Level level, const QString &message)
{
    const QByteArray line = (TFileLogger::FormatLine(s.appId, time, level, message) + QStringLiteral("\r\n")).toUtf8();
    // Joined as they stand, so the directory has to bring its own trailing separator.
    const QString path = s.directory + s.baseName + QStringLiteral("_all.nxlog");
    // The pause comes only between attempts: ten attempts wait at most nine times 50 ms, 450 ms in
    // all, and other logging threads wait that long for the lock.
    for (int attempt = 0; attempt < s.attempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(50);
        if (!QDir().mkpath(s.directory))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            continue;
        if (f.write(line) == line.size()) {
            f.close();
            return;
        }
    }
}

} // namespace

TFileLogger &TFileLogger::Instance()
{
    static TFileLogger logger;
    return logger;
}

// Holds the lock until the queue is written, so no line from another thread can get ahead of the
// queued ones. A later call only redirects the lines that follow.
void TFileLogger::Configure(const QString &appId, const QString &directory, const QString &baseName, int writeAttempts)
{
    LoggerState &s = State();
    std::lock_guard guard(s.lock);
    s.appId = appId;
    s.directory = directory;
    s.baseName = baseName;
    s.attempts = writeAttempts < 1 ? 1 : writeAttempts;
    s.configured = true;
    std::vector<LoggerState::Pending> pending;
    pending.swap(s.pending);
    for (const LoggerState::Pending &p : pending)
        WriteLocked(s, p.time, p.level, p.message);
}

bool TFileLogger::IsConfigured() const
{
    LoggerState &s = State();
    std::lock_guard guard(s.lock);
    return s.configured;
}

// Before Configure this is just "_all.nxlog", as both other parts are still empty.
QString TFileLogger::FilePath() const
{
    LoggerState &s = State();
    std::lock_guard guard(s.lock);
    return s.directory + s.baseName + QStringLiteral("_all.nxlog");
}

QString TFileLogger::Directory() const
{
    LoggerState &s = State();
    std::lock_guard guard(s.lock);
    return s.directory;
}

// Gives, for example, "app|stamp|warn|text|1234". Level and thread need no Field, since neither
// can contain the separator.
QString TFileLogger::FormatLine(const QString &appId, const QDateTime &time, Level level, const QString &message)
{
    const QString stamp = time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
    const QString thread = QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    return Field(appId) + QLatin1Char('|') + Field(stamp) + QLatin1Char('|') + LevelWord(level) + QLatin1Char('|')
           + Field(message) + QLatin1Char('|') + thread;
}

void TFileLogger::Write(Level level, const QString &rawMessage)
{
    // Whatever a caller passes, a proxy or link password never reaches the file.
    const QString message = MaskSecrets(rawMessage);
    LoggerState &s = State();
    std::lock_guard guard(s.lock);
    if (!s.configured) {
        if (s.pending.size() < MaxPending)
            s.pending.push_back({QDateTime::currentDateTime(), level, message});
        return;
    }
    WriteLocked(s, QDateTime::currentDateTime(), level, message);
}

// The type is compared exactly, case included; any other text writes nothing.
void Log(const QString &message, const QString &type)
{
    if (type == QLatin1String("Info"))
        TFileLogger::Instance().Write(TFileLogger::Info, message);
    else if (type == QLatin1String("Error"))
        TFileLogger::Instance().Write(TFileLogger::Error, message);
    else if (type == QLatin1String("Warning"))
        TFileLogger::Instance().Write(TFileLogger::Warning, message);
}

void LogException(const QString &context, const QString &message)
{
    // No stack trace provider: the trace part stays empty.
    TFileLogger::Instance().Write(TFileLogger::Exception, context + QLatin1Char(' ') + message + QLatin1Char(' '));
}

void LogException(const QString &context, const std::exception &e)
{
    LogException(context, QString::fromUtf8(e.what()));
}

namespace {

// The same length for every secret, so the mask does not tell how long the password was.
const QString kMask = QStringLiteral("********");

bool IsSchemeChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '+' || u == '.'
           || u == '-';
}

// Position of the "@" that ends the credentials of an address whose host part starts at
// Start, or -1. In a quoted address (Quote set) blanks may belong to the password and a
// backslash escapes the next character; otherwise a blank ends the address.
qsizetype CredentialsEnd(const QString &text, qsizetype start, QChar quote, bool quoted)
{
    // The last "@" wins: in "u:p@ss@host" the first one belongs to the password.
    qsizetype at = -1;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            break;
        if (quoted) {
            if (c == quote)
                break;
            if (c == QLatin1Char('\\')) {
                // Steps over the escaped character, so an escaped quote does not end the address.
                ++i;
                continue;
            }
        } else if (c.isSpace()) {
            break;
        }
        if (c == QLatin1Char('@'))
            at = i;
    }
    return at;
}

// The password of an address with credentials that makes up the whole of Text.
QString UrlPassword(const QString &text)
{
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = text.size();
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            end = i;
            break;
        }
    }
    // Without a scheme a path may follow the host; with "@" in the password the last
    // "@" of the whole text is the one the engines split at.
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), scheme < 0 ? -1 : end - 1);
    if (at < start)
        return QString();
    const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
    if (colon < 0 || colon > at)
        return QString();
    return text.mid(colon + 1, at - colon - 1);
}

struct TSecrets
{
    std::mutex Lock;
    // Longest first, so a secret holding another is masked whole.
    QStringList Known;
};

TSecrets &Secrets()
{
    static TSecrets s;
    return s;
}

// A link password is remembered for every run; the list stays small all the same.
constexpr qsizetype MaxSecrets = 200;

// The caller holds the lock. Texts under three characters are refused, as masking them wherever
// they occur would garble ordinary words.
void AddKnown(TSecrets &s, const QString &text)
{
    if (text.size() < 3 || s.Known.contains(text))
        return;
    // The list is sorted by length, so a full one gives up its shortest entry, not its oldest.
    if (s.Known.size() >= MaxSecrets)
        s.Known.removeLast();
    s.Known.append(text);
    std::stable_sort(s.Known.begin(), s.Known.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

} // namespace

QString MaskUrlCredentials(const QString &text)
{
    // Cheap test first: nearly no log line holds an address with credentials.
    if (!text.contains(QLatin1String("://")) || !text.contains(QLatin1Char('@')))
        return text;
    QString out = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = out.indexOf(QLatin1String("://"), from);
        if (pos < 0)
            break;
        // Walks back over the scheme, then forward to its first letter, as a scheme cannot start
        // with a digit or sign.
        qsizetype s = pos;
        while (s > 0 && IsSchemeChar(out.at(s - 1)))
            --s;
        while (s < pos && !out.at(s).isLetter())
            ++s;
        const qsizetype start = pos + 3;
        from = start;
        if (s == pos)
            continue;
        const QChar before = s > 0 ? out.at(s - 1) : QChar();
        const bool quoted = before == QLatin1Char('"') || before == QLatin1Char('\'');
        // The quoted reading comes first. If it finds no "@", as when the password holds the same
        // quote unescaped, the plain reading tries again.
        qsizetype at = quoted ? CredentialsEnd(out, start, before, true) : -1;
        if (at < 0)
            at = CredentialsEnd(out, start, QChar(), false);
        if (at < 0)
            continue;
        const qsizetype colon = out.indexOf(QLatin1Char(':'), start);
        if (colon < 0 || colon > at)
            continue;
        out.replace(colon + 1, at - colon - 1, kMask);
        from = colon + 1 + kMask.size() + 1;
    }
    return out;
}

// Known secrets go first: a password with "/" in it would end the address scan early, and only the
// list can catch it.
QString MaskSecrets(const QString &text)
{
    QString out = text;
    {
        TSecrets &s = Secrets();
        std::lock_guard guard(s.Lock);
        for (const QString &secret : std::as_const(s.Known))
            out.replace(secret, kMask);
    }
    out = MaskUrlCredentials(out);
    if (out.contains(QLatin1Char('@'))) {
        // A proxy without scheme: user:password@host:port (the port tells it from an
        // e-mail address).
        static const QRegularExpression bare(QStringLiteral(
            R"((^|[\s'"=,(\[{])([^\s:@/'"\\]+):(?!//)(\S*?)@((?:[A-Za-z0-9\-]+\.)*[A-Za-z0-9\-]+|\[[0-9A-Fa-f:.]+\]):(\d{1,5})(?=$|[\s'",)\]}/\\]))"));
        // Puts back the character before the user name, the host and the port: "u:pw@host:8080"
        // becomes "u:********@host:8080".
        out.replace(bare, QStringLiteral("\\1\\2:") + kMask + QStringLiteral("@\\4:\\5"));
    }
    return out;
}

void RememberSecret(const QString &secret)
{
    // Tested before the variants are made, because encoding lengthens: "/" alone would become
    // "%2F" and pass the limit in AddKnown.
    if (secret.size() < 3)
        return;
    TSecrets &s = Secrets();
    std::lock_guard guard(s.Lock);
    AddKnown(s, secret);
    // As engines and logs may show it: quoted by Python, percent-encoded or decoded.
    QString python = secret;
    // Backslashes are doubled first; the other way round, the one added before a quote would be
    // doubled too.
    python.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    AddKnown(s, python);
    QString json = secret;
    json.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    AddKnown(s, json);
    AddKnown(s, QString::fromUtf8(QUrl::toPercentEncoding(secret)));
    // Covers a secret taken from an address in encoded form: "p%40ss" is also stored as "p@ss".
    AddKnown(s, QUrl::fromPercentEncoding(secret.toUtf8()));
}

void RememberProxySecret(const QString &proxy)
{
    const QString value = proxy.trimmed();
    if (value.contains(QLatin1Char('@')))
        RememberSecret(UrlPassword(value));
}

// Finds secrets as the value after an option, inside any address with credentials, and in the
// "--option=value" form.
void RememberSecretsOf(const QStringList &arguments)
{
    static const QStringList passwordOptions{QStringLiteral("-p"), QStringLiteral("--password"),
                                             QStringLiteral("--video-password"), QStringLiteral("--ap-password"),
                                             QStringLiteral("--twofactor")};
    static const QStringList proxyOptions{QStringLiteral("--proxy"), QStringLiteral("--geo-verification-proxy")};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const QString previous = i > 0 ? arguments.at(i - 1) : QString();
        // Everything after "--" is a link, never an option's value.
        const bool afterLinks = arguments.indexOf(QStringLiteral("--")) >= 0
                                && i > arguments.indexOf(QStringLiteral("--"));
        if (!afterLinks && passwordOptions.contains(previous))
            RememberSecret(arg);
        else if (!afterLinks && proxyOptions.contains(previous))
            RememberProxySecret(arg);
        else if (arg.contains(QLatin1String("://")) && arg.contains(QLatin1Char('@')))
            RememberSecret(UrlPassword(arg));
        for (const QString &option : passwordOptions + proxyOptions)
            if (option.startsWith(QLatin1String("--")) && arg.startsWith(option + QLatin1Char('='))) {
                // Cuts at the first "=" only, so "--password=a=b" yields "a=b".
                const QString value = arg.mid(option.size() + 1);
                if (proxyOptions.contains(option))
                    RememberProxySecret(value);
                else
                    RememberSecret(value);
            }
    }
}

QString MaskPassword(const QString &commandText, const QString &password)
{
    QString out = MaskSecrets(commandText);
    // Replacing an empty text would insert the mask between all characters.
    if (!password.isEmpty())
        out.replace(password, kMask);
    // The value after --password / -p, quoted or not.
    static const QRegularExpression re(
        QStringLiteral(R"((^|\s)(--password|-p)(\s+|=)("[^"]*"|\S+))"));
    // Also catches a value that differs from the given password. The separator is kept: -p "a b"
    // becomes -p ********.
    out.replace(re, QStringLiteral("\\1\\2\\3") + kMask);
    return out;
}
