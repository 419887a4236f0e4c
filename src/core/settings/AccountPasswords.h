#pragma once
#include <QHash>
#include <QString>

// The passwords of the settings (the site account's and the proxy's). They live in the
// desktop's keyring and, for this run, in memory; never in settings.ini. Where no keyring
// answers they are kept in memory only and asked for again at the next start.
class TAccountPasswords
{
public:
    // Whether passwords outlive this run (a Secret Service answers).
    bool KeyringAvailable() const;
    // Tests: behave as if no keyring answered.
    void SetKeyringDisabled(bool disabled) { FDisabled = disabled; }

    // The password known for the account's user: this run's, else the keyring's.
    QString AccountPassword(const QString &user);
    // Keeps Password for User: in the keyring when one answers, in memory in any case. An
    // empty password removes the keyring's entry. False (with Error) when the keyring
    // could not keep it.
    bool SetAccountPassword(const QString &user, const QString &password, QString *error = nullptr);
    QString ProxyPassword(const QString &host);
    bool SetProxyPassword(const QString &host, const QString &password, QString *error = nullptr);

private:
    QString Known(QHash<QString, QString> &known, const QString &attribute, const QString &value);
    bool Keep(QHash<QString, QString> &known, const QString &attribute, const QString &value, const QString &label,
              const QString &password, QString *error);

    bool FDisabled = false;
    // What this run knows, per user or host; a looked-up "no entry" is kept as "".
    QHash<QString, QString> FAccount;
    QHash<QString, QString> FProxy;
};

// A proxy address split around its password: "http://alice:pw@host:3128" has the
// password "pw", the host "host" and "http://alice@host:3128" without the password. The
// last "@" ends the user part, as the engines read it.
struct TProxyParts
{
    QString WithoutPassword;
    QString User;
    QString Password;
    QString Host;
    bool HasUser = false;

    static TProxyParts Split(const QString &proxy);
    // The address again, with Password (none when empty).
    QString With(const QString &password) const;
};
