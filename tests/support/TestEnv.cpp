#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace mvdtest {

namespace {
// Null until IsolateUserFolders has run; a set pointer also makes a second call return at once.
QTemporaryDir *sandbox = nullptr;
// Found before HOME moves into the sandbox.
QString denoPath;
// Set only after the copy has succeeded. It holds the path of the original file, not of the copy
// in the sandbox.
QString otherEngine;

QString FindDeno()
{
    // A given path is final: if it is not executable the result is empty, with no search
    // elsewhere.
    const QString given = qEnvironmentVariable("MVD_TEST_DENO");
    if (!given.isEmpty())
        return QFileInfo(given).isExecutable() ? QFileInfo(given).absoluteFilePath() : QString();
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QFileInfo installed(cache + QStringLiteral("/morvane-test-tools/node_modules/.bin/deno"));
    if (installed.isExecutable())
        return installed.canonicalFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("deno"));
}

// Puts the chosen engine where a core started in the sandbox takes its working copy.
void PlaceOtherEngine(const QString &home)
{
    const QString engine = qEnvironmentVariable("MVD_TEST_ENGINE");
    if (engine.isEmpty())
        return;
    // A wrong name only gives a warning; otherEngine stays empty and TestEnginePath returns the
    // build's engine.
    if (!QFileInfo(engine).isFile()) {
        qWarning("MVD_TEST_ENGINE names no file: %s", qPrintable(engine));
        return;
    }
    const QString folder = home + QStringLiteral("/.local/share/MorvaneVideoDownloader");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/yt-dlp");
    QFile::remove(target);
    if (!QFile::copy(engine, target)) {
        qWarning("cannot copy %s", qPrintable(engine));
        return;
    }
    // QFile::copy takes over the permissions of the source, which may lack the execute bit.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    otherEngine = QFileInfo(engine).absoluteFilePath();
}
} // namespace

QString TestEnginePath()
{
    return otherEngine.isEmpty() ? AppDir() + QStringLiteral("/Tools/yt-dlp") : otherEngine;
}

bool UsingOtherEngine()
{
    return !otherEngine.isEmpty();
}

QString CurrentEnginePath()
{
    const QString path = QStringLiteral(MVD_SHARED_ENGINE);
    return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath() : QString();
}

QString DenoPath()
{
    return denoPath;
}

bool WriteExecutable(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return false;
    // Closing writes out the buffer, and Linux refuses to run a file that is still open for
    // writing.
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void IsolateUserFolders()
{
    if (sandbox)
        return;
    denoPath = FindDeno();
    sandbox = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/mvd-test-XXXXXX"));
    const QByteArray home = sandbox->path().toUtf8();
    PlaceOtherEngine(sandbox->path());
    qputenv("HOME", home);
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DOCUMENTS_DIR", home + "/Documents");
    qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
    QDir(sandbox->path()).mkpath(QStringLiteral(".runtime"));
    QFile::setPermissions(sandbox->path() + QStringLiteral("/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No test reaches the caller's keyring: no session bus, unless the test runs on a
    // private bus with a keyring of its own (tests/unit/keyring-session.sh).
    if (qEnvironmentVariable("MVD_TEST_KEYRING") != QLatin1String("real"))
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The program's texts in English, as the tests expect them, unless a test asks for a
    // language (MVD_TEST_LANGUAGE) whatever the caller's LANGUAGE is.
    if (qEnvironmentVariableIsEmpty("MVD_TEST_LANGUAGE"))
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", qgetenv("MVD_TEST_LANGUAGE"));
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
