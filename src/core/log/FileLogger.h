#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>

// The process-wide file log: one daily file "<dir><base>_all.nxlog", written line by line
// under a lock, from any thread.
class TFileLogger
{
public:
    enum Level { Info, Warning, Error, Exception };

    static TFileLogger &Instance();

    // Directory must end with a separator. Entries written before the first configuration
    // are kept in memory (a bounded number) and written out when it happens.
    void Configure(const QString &appId, const QString &directory, const QString &baseName, int writeAttempts = 10);
    bool IsConfigured() const;
    QString FilePath() const;
    QString Directory() const;

    void Write(Level level, const QString &message);

    // Builds the line (without line end) exactly as it is stored; exposed for tests.
    static QString FormatLine(const QString &appId, const QDateTime &time, Level level, const QString &message);

private:
    TFileLogger() = default;
};

// Writes a developer trace to the file log. Type is "Info", "Error" or "Warning"
// (exactly); any other word writes nothing.
void Log(const QString &message, const QString &type = QStringLiteral("Info"));

// Writes "<context> <message> <trace>" at the "exception" level.
void LogException(const QString &context, const std::exception &e);
void LogException(const QString &context, const QString &message);

// Hides the value that follows a "--password"/"-p" argument or an "-password" style
// option in a command text, so a secret never reaches a log. MaskSecrets is applied too.
QString MaskPassword(const QString &commandText, const QString &password = QString());

// Hides the password of every "scheme://user:password@host" address in Text (a proxy, a
// link), keeping the user name. A quoted address may hold blanks in its password; an
// "@" in the password is taken as the engines take it (the last "@" before the host
// ends it).
QString MaskUrlCredentials(const QString &text);

// Everything a text written to a log, an engine output file or the log package goes
// through: MaskUrlCredentials, a proxy given without scheme ("user:pw@host:port"), and
// every secret remembered below, wherever it stands and however an engine quotes it.
QString MaskSecrets(const QString &text);

// Remembers a secret for MaskSecrets (process-wide, from any thread). Secrets of fewer
// than three characters are left to the patterns: masking them everywhere would garble
// the log.
void RememberSecret(const QString &secret);
// The password part of a proxy setting, with or without scheme.
void RememberProxySecret(const QString &proxy);
// The secrets an engine run's arguments carry: the values of password and proxy options
// and the passwords of addresses with credentials.
void RememberSecretsOf(const QStringList &arguments);
