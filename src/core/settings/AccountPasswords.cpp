/*
 * Looks up and keeps the account and proxy passwords, and takes a proxy address apart so that its
 * password can be kept separately. The account and the proxy share two helpers, which turn to a
 * hash in memory first and call the keyring only when memory does not settle the matter. Split
 * yields the host that serves as the key of a proxy password, and With puts the password back into
 * the address.
 */
#include "core/settings/AccountPasswords.h"
#include "platform/SecretStore.h"

#include <QStringList>

bool TAccountPasswords::KeyringAvailable() const
{
    return !FDisabled && TSecretStore::Available();
}

QString TAccountPasswords::Known(QHash<QString, QString> &known, const QString &attribute, const QString &value)
{
    // Memory comes first, so a password set in this run wins over the keyring's entry, and a name
    // costs at most one answered lookup.
    const auto it = known.constFind(value);
    if (it != known.constEnd())
        return *it;
    if (value.isEmpty() || !KeyringAvailable())
        return QString();
    const TSecretStore::TResult r = TSecretStore::Lookup(attribute, value);
    // A keyring that did not answer now may answer later: only its answers are kept.
    if (r.Ok)
        known.insert(value, r.Secret);
    return r.Secret;
}

bool TAccountPasswords::Keep(QHash<QString, QString> &known, const QString &attribute, const QString &value,
                             const QString &label, const QString &password, QString *error)
{
    // Compared before the insert below overwrites the old entry. An unchanged password, such as
    // one saved again along with other settings, costs no keyring call.
    const auto it = known.constFind(value);
    const bool same = it != known.constEnd() && *it == password;
    known.insert(value, password);
    // With no name or no keyring, memory alone holds the password. That counts as success, so
    // error stays untouched.
    if (same || value.isEmpty() || !KeyringAvailable())
        return true;
    const TSecretStore::TResult r = password.isEmpty() ? TSecretStore::Clear(attribute, value)
                                                       : TSecretStore::Store(attribute, value, label, password);
    if (!r.Ok && error)
        *error = r.Error;
    return r.Ok;
}

QString TAccountPasswords::AccountPassword(const QString &user)
{
    return Known(FAccount, QStringLiteral("user"), user);
}

bool TAccountPasswords::SetAccountPassword(const QString &user, const QString &password, QString *error)
{
    return Keep(FAccount, QStringLiteral("user"), user,
                QStringLiteral("Morvane Video Downloader account %1").arg(user), password, error);
}

QString TAccountPasswords::ProxyPassword(const QString &host)
{
    return Known(FProxy, QStringLiteral("proxy"), host);
}

bool TAccountPasswords::SetProxyPassword(const QString &host, const QString &password, QString *error)
{
    return Keep(FProxy, QStringLiteral("proxy"), host, QStringLiteral("Morvane Video Downloader proxy %1").arg(host),
                password, error);
}

TProxyParts TProxyParts::Split(const QString &proxy)
{
    TProxyParts p;
    p.WithoutPassword = proxy;
    const qsizetype scheme = proxy.indexOf(QLatin1String("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = proxy.size();
    for (qsizetype i = start; i < proxy.size(); ++i) {
        const QChar c = proxy.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            end = i;
            break;
        }
    }
    // A password may hold "@" and "/": the last "@" of the address ends the user part.
    const qsizetype at = proxy.lastIndexOf(QLatin1Char('@'), scheme < 0 ? -1 : end - 1);
    const qsizetype hostStart = at < start ? start : at + 1;
    qsizetype hostEnd = proxy.size();
    for (qsizetype i = hostStart; i < proxy.size(); ++i) {
        const QChar c = proxy.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            hostEnd = i;
            break;
        }
    }
    QString host = proxy.mid(hostStart, hostEnd - hostStart);
    // An IPv6 host keeps its brackets: "[::1]:3128" gives "[::1]". Cutting at the last colon would
    // break the address when no port follows.
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        host = close < 0 ? host : host.left(close + 1);
    } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        host = host.left(colon);
    }
    p.Host = host.toLower();
    if (at < start)
        return p;
    p.HasUser = true;
    const QString userInfo = proxy.mid(start, at - start);
    // The first colon ends the user, so "alice:a:b" gives the password "a:b".
    const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
    p.User = colon < 0 ? userInfo : userInfo.left(colon);
    p.Password = colon < 0 ? QString() : userInfo.mid(colon + 1);
    p.WithoutPassword = proxy.left(start) + p.User + proxy.mid(at);
    return p;
}

QString TProxyParts::With(const QString &password) const
{
    if (!HasUser || password.isEmpty())
        return WithoutPassword;
    const qsizetype scheme = WithoutPassword.indexOf(QLatin1String("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    return WithoutPassword.left(start) + User + QLatin1Char(':') + password + WithoutPassword.mid(start + User.size());
}
