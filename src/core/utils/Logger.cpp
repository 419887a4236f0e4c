#include "utils/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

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
    bool configured = false;
    // Entries written before the log is configured (start-up steps run before the
    // app-data folder is known); written out at configuration, oldest first.
    struct Pending
    {
        QDateTime time;
        TFileLogger::Level level;
        QString message;
    };
    std::vector<Pending> pending;
};

// Bounds the memory a program that never configures the log can spend on it.
constexpr size_t MaxPending = 500;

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
    return QStringLiteral("info");
}

QString Field(QString s)
{
    return s.replace(QLatin1Char('|'), QLatin1Char('-'));
}

void WriteLocked(LoggerState &s, const QDateTime &time, TFileLogger::Level level, const QString &message)
{
    const QByteArray line = (TFileLogger::FormatLine(s.appId, time, level, message) + QStringLiteral("\r\n")).toUtf8();
    const QString path = s.directory + s.baseName + QStringLiteral("_all.nxlog");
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
    const QString message = MaskUrlCredentials(rawMessage);
    LoggerState &s = State();
    std::lock_guard guard(s.lock);
    if (!s.configured) {
        if (s.pending.size() < MaxPending)
            s.pending.push_back({QDateTime::currentDateTime(), level, message});
        return;
    }
    WriteLocked(s, QDateTime::currentDateTime(), level, message);
}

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

QString MaskUrlCredentials(const QString &text)
{
    // Cheap test first: nearly no log line holds an address with credentials.
    if (!text.contains(QLatin1String("://")) || !text.contains(QLatin1Char('@')))
        return text;
    // scheme://user:password@host -> scheme://user:********@host
    static const QRegularExpression re(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://[^\s/?#@:'"]*):([^\s/?#'"]*)@)"));
    QString out = text;
    out.replace(re, QStringLiteral("\\1:********@"));
    return out;
}

QString MaskPassword(const QString &commandText, const QString &password)
{
    static const QString mask = QStringLiteral("********");
    QString out = MaskUrlCredentials(commandText);
    if (!password.isEmpty())
        out.replace(password, mask);
    // The value after --password / -p, quoted or not.
    static const QRegularExpression re(
        QStringLiteral(R"((^|\s)(--password|-p)(\s+|=)("[^"]*"|\S+))"));
    out.replace(re, QStringLiteral("\\1\\2\\3") + mask);
    return out;
}
