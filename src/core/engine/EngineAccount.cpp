#include "core/engine/EngineAccount.h"

#include "core/log/FileLogger.h"

QString AppendEngineAccount(const TSettings &settings, QStringList &args)
{
    const QString user = settings.UserName.trimmed();
    const QString password = settings.Password.trimmed();
    // Every engine run passes here: the logs hide the account and proxy passwords.
    RememberSecret(password);
    RememberProxySecret(settings.Proxy);
    if (!settings.UseUserName || user.isEmpty() || password.isEmpty())
        return QString();
    args << QStringLiteral("-u") << user << QStringLiteral("-p") << password;
    return QStringLiteral(" -u ") + user + QStringLiteral(" -p \"") + password + QStringLiteral("\" ");
}
