/*
 * Adds the account name and password to an engine's arguments when the account is switched on and
 * both are filled in, and returns them as text.
 */
#include "commandline/EngineAccount.h"

QString AppendEngineAccount(const TSettings &settings, QStringList &args)
{
    const QString user = settings.UserName.trimmed();
    const QString password = settings.Password.trimmed();
    if (!settings.UseUserName || user.isEmpty() || password.isEmpty())
        return QString();
    args << QStringLiteral("-u") << user << QStringLiteral("-p") << password;
    return QStringLiteral(" -u ") + user + QStringLiteral(" -p \"") + password + QStringLiteral("\" ");
}
