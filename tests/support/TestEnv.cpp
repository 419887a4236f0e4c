#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace mvdtest {

namespace {
QTemporaryDir *sandbox = nullptr;
}

bool WriteExecutable(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void IsolateUserFolders()
{
    if (sandbox)
        return;
    sandbox = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/mvd-test-XXXXXX"));
    const QByteArray home = sandbox->path().toUtf8();
    qputenv("HOME", home);
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DOCUMENTS_DIR", home + "/Documents");
    qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
    QDir(sandbox->path()).mkpath(QStringLiteral(".runtime"));
    QFile::setPermissions(sandbox->path() + QStringLiteral("/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Tests never reach out to the network by accident through a proxy of the caller.
    qunsetenv("http_proxy");
    qunsetenv("https_proxy");
    qunsetenv("HTTP_PROXY");
    qunsetenv("HTTPS_PROXY");
    qunsetenv("all_proxy");
    qunsetenv("ALL_PROXY");
    std::atexit([] { delete sandbox; sandbox = nullptr; });
}

QString SandboxHome()
{
    return sandbox ? sandbox->path() : QString();
}

QString SharedFixturesDir()
{
    const QString dir = QStringLiteral(MVD_SHARED_FIXTURES);
    return QFileInfo(dir + QStringLiteral("/README.md")).exists() ? QDir(dir).absolutePath() : QString();
}

QString AppDir()
{
    return QStringLiteral(MVD_APP_DIR);
}

QString TestFixturesDir()
{
    return QStringLiteral(MVD_TEST_FIXTURES);
}

} // namespace mvdtest
