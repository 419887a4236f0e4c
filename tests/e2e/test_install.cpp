// "cmake --install" into a temporary prefix (and into a staging folder with DESTDIR): the
// program folder, the launchers, the desktop entry, the icon and the MIME type; then the
// installed program is started through its launcher to register the project file type.
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#ifndef MVD_CMAKE_COMMAND
// Checks what an installation leaves on disk and that the result can run. Install() runs the build
// tree's install step as a child process and returns the folder to look in, or an empty string on
// failure, which both cases test before they go on. layout() is run with a real prefix and with a
// staged one, and compares the tree with the build's program folder, so that optional parts are
// asked for when the build has them. installedProgramRunsFromItsFolder() installs again into a
// temporary folder of its own, so the cases share no files and do not depend on their order.
#define MVD_CMAKE_COMMAND "cmake"
#endif
#ifndef MVD_BINARY_DIR
// Adjacent string literals are joined by the compiler, so MVD_APP_DIR has to be a string literal;
// the fallback is then the parent of the program folder.
#define MVD_BINARY_DIR MVD_APP_DIR "/.."
#endif

namespace {
// An absent or unreadable file gives an empty string, not an error. The callers rely on that: a
// contains() check, the JSON parser and the XML reader each fail on empty text.
QString ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// QFileInfo follows symbolic links, so a link passes when its target is an executable file, and a
// dangling one fails at exists().
bool IsExecutableFile(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile() && fi.isExecutable();
}

// Relative to the prefix and without a slash at either end; callers put the slash before it.
const QString AppSub = QStringLiteral("lib/morvane-video-downloader");
} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    // Runs cmake --install; returns the folder the prefix's files landed in.
    QString Install(const QString &tempRoot, const QString &prefix, bool staged)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A DESTDIR inherited from the caller would move the files away from the prefix, so the
        // unstaged run removes it. When it is set, CMake puts it before the absolute prefix: /usr
        // lands in <temp>/stage/usr.
        if (staged)
            env.insert(QStringLiteral("DESTDIR"), tempRoot + QStringLiteral("/stage"));
        else
            env.remove(QStringLiteral("DESTDIR"));
        p.setProcessEnvironment(env);
        // The arguments go as a list with no shell between, so a prefix with a blank stays one
        // argument. --prefix overrides the prefix chosen when the build was configured.
        p.start(QStringLiteral(MVD_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(MVD_BINARY_DIR), QStringLiteral("--prefix"), prefix});
        // False after two minutes, and also when the program could not be started; both end in the
        // empty result. The second wait lets a killed child end before p goes out of scope.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return QString();
        }
        const QByteArray out = p.readAll();
        // The exit code means something only after a normal exit, so both are checked. The output
        // is printed here because the caller learns no more than that the step failed.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning("%s", out.constData());
            return QString();
        }
        // prefix starts with a slash, so plain joining gives a valid path.
        return staged ? tempRoot + QStringLiteral("/stage") + prefix : prefix;
    }

private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<bool>("staged");
        QTest::newRow("prefix with a blank") << false;
        QTest::newRow("DESTDIR staging for /usr") << true;
    }

    void layout()
    {
        QFETCH(bool, staged);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // prefix is the path the installed files are meant for, root is where they lie now.
        // Unstaged they are equal; staged they are /usr and <temp>/stage/usr. Look up files with
        // root, and expect prefix in paths written inside them.
        const QString prefix = staged ? QStringLiteral("/usr") : temp.path() + QStringLiteral("/my prefix");
        const QString root = Install(temp.path(), prefix, staged);
        QVERIFY2(!root.isEmpty(), "cmake --install failed");
        const QString app = root + QLatin1Char('/') + AppSub;

        // The program folder, laid out like the build's.
        QVERIFY(IsExecutableFile(app + QStringLiteral("/MorvaneVideoDownloader")));
        QVERIFY(IsExecutableFile(app + QStringLiteral("/Tools/webp2jpeg")));
        // size() is 0 for a missing file, so this catches both an absent and an empty database.
        QVERIFY(QFileInfo(app + QStringLiteral("/Data/data.db")).size() > 0);
        for (const char *img : {"0.png", "1.png", "2.png", "3.png"})
            QVERIFY2(QFileInfo::exists(app + QStringLiteral("/Data/") + QLatin1String(img)), img);
        QVERIFY(ReadText(app + QStringLiteral("/langs.txt")).contains(QStringLiteral("en,English")));
        QVERIFY(QFileInfo::exists(app + QStringLiteral("/changelog.txt")));
        // Compares two booleans: the headless program must be installed exactly when it was built,
        // so a build without it passes as well.
        QCOMPARE(QFileInfo::exists(app + QStringLiteral("/morvane")),
                 QFileInfo::exists(QStringLiteral(MVD_APP_DIR "/morvane")));
        // Engines are links to the system's copies, as in the build folder.
        for (const char *engine : {"yt-dlp", "ffmpeg", "youtube-dl"}) {
            const QFileInfo built(QStringLiteral(MVD_APP_DIR "/Tools/") + QLatin1String(engine));
            const QFileInfo installed(app + QStringLiteral("/Tools/") + QLatin1String(engine));
            // isSymLink() looks at the link itself, so it holds even if the target is gone. An
            // engine the build lacks gives false here, and the installed side must then not be a
            // link either.
            QCOMPARE(installed.isSymLink(), built.isSymLink());
            if (built.isSymLink())
                QCOMPARE(installed.symLinkTarget(), built.symLinkTarget());
        }

        // Launchers: relative links, so they also hold inside a staging folder.
        const QFileInfo launcher(root + QStringLiteral("/bin/morvane-video-downloader"));
        QVERIFY(launcher.isSymLink());
        QVERIFY(!QFile::symLinkTarget(launcher.filePath()).isEmpty());
        // Both sides are resolved to the real file. The program was found above, so its path is
        // not empty and a dangling launcher, which resolves to an empty string, cannot match it.
        QCOMPARE(launcher.canonicalFilePath(), QFileInfo(app + QStringLiteral("/MorvaneVideoDownloader")).canonicalFilePath());
        if (QFileInfo::exists(app + QStringLiteral("/morvane")))
            QCOMPARE(QFileInfo(root + QStringLiteral("/bin/morvane")).canonicalFilePath(),
                     QFileInfo(app + QStringLiteral("/morvane")).canonicalFilePath());

        // Desktop entry: starts the launcher at its final place, our icon, our MIME type.
        const QString desktopPath = root + QStringLiteral("/share/applications/morvane-video-downloader.desktop");
        const QString desktop = ReadText(desktopPath);
        const QString exec = prefix + QStringLiteral("/bin/morvane-video-downloader");
        // A desktop entry needs quotes around a program path with a blank. The unstaged path
        // contains "my prefix" and is expected in double quotes, /usr/bin/morvane-video-downloader
        // without them.
        const QString expectedExec = staged ? exec : QLatin1Char('"') + exec + QLatin1Char('"');
        // The line breaks at both ends pin the whole line: a key such as TryExec= or further text
        // after %U does not match.
        QVERIFY2(desktop.contains(QStringLiteral("\nExec=") + expectedExec + QStringLiteral(" %U\n")), qPrintable(desktop));
        QVERIFY(desktop.contains(QStringLiteral("\nIcon=morvane-video-downloader\n")));
        QVERIFY(desktop.contains(QStringLiteral("\nMimeType=application/x-morvane-project;x-scheme-handler/morvane;\n")));
        // The validator is optional; where it is not on the PATH, the text checks above have to
        // do.
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty()) {
            QProcess v;
            v.setProcessChannelMode(QProcess::MergedChannels);
            v.start(validator, {desktopPath});
            QVERIFY(v.waitForFinished(30000));
            QVERIFY2(v.exitCode() == 0, v.readAll().constData());
        }

        // The browsers' native messaging host beside the headless program, and its manifests
        // naming it by its final path: Chromium and Chrome read /etc (a /usr install),
        // Firefox <prefix>/lib/mozilla.
        if (QFileInfo::exists(QStringLiteral(MVD_APP_DIR "/morvane-native-host"))) {
            QVERIFY(IsExecutableFile(app + QStringLiteral("/morvane-native-host")));
            // For /usr the manifests belong in /etc, which in the staging folder lies beside usr
            // and not below it. Another prefix has an etc of its own.
            const QString etc = staged ? temp.path() + QStringLiteral("/stage/etc") : root + QStringLiteral("/etc");
            // Built from prefix, not root: a manifest that named the staging folder would point
            // nowhere once the files are moved to their final place.
            const QString host = prefix + QLatin1Char('/') + AppSub + QStringLiteral("/morvane-native-host");
            // The key of the allow list differs by browser family, so it travels with the folder:
            // origins for Chromium and Chrome, extension ids for Firefox.
            const QList<QPair<QString, QString>> manifests{
                {etc + QStringLiteral("/chromium/native-messaging-hosts"), QStringLiteral("allowed_origins")},
                {etc + QStringLiteral("/opt/chrome/native-messaging-hosts"), QStringLiteral("allowed_origins")},
                {root + QStringLiteral("/lib/mozilla/native-messaging-hosts"), QStringLiteral("allowed_extensions")},
            };
            for (const auto &[dir, allowed] : manifests) {
                const QString path = dir + QStringLiteral("/org.morvane.videodownloader.json");
                QJsonParseError error;
                // A missing manifest is read as empty text, which is a parse error, so the next
                // check reports its path.
                const QJsonObject m = QJsonDocument::fromJson(ReadText(path).toUtf8(), &error).object();
                QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(path));
                QCOMPARE(m.value(QStringLiteral("name")).toString(), QStringLiteral("org.morvane.videodownloader"));
                QCOMPARE(m.value(QStringLiteral("type")).toString(), QStringLiteral("stdio"));
                QCOMPARE(m.value(QStringLiteral("path")).toString(), host);
                QCOMPARE(m.value(allowed).toArray().size(), 1);
            }
        }

        // Icons of the hicolor theme.
        QVERIFY(ReadText(root + QStringLiteral("/share/icons/hicolor/scalable/apps/morvane-video-downloader.svg"))
                    .contains(QStringLiteral("<svg")));
        // One arg() fills both places of %1, so 48 gives 48x48. An image that cannot be loaded has
        // the size 0x0 and fails the comparison.
        for (int size : {48, 128, 256}) {
            const QImage icon(root + QStringLiteral("/share/icons/hicolor/%1x%1/apps/morvane-video-downloader.png").arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
        }

        // MIME type of the project files: well-formed, *.mrq.
        QXmlStreamReader xml(ReadText(root + QStringLiteral("/share/mime/packages/morvane-video-downloader.xml")));
        QString type, glob;
        // Broken or empty XML makes atEnd() true as well, so the loop ends and hasError() below
        // tells the difference. With several elements of one kind the last one's value is
        // compared.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("mime-type"))
                type = xml.attributes().value(QLatin1String("type")).toString();
            else if (xml.name() == QLatin1String("glob"))
                glob = xml.attributes().value(QLatin1String("pattern")).toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(type, QStringLiteral("application/x-morvane-project"));
        QCOMPARE(glob, QStringLiteral("*.mrq"));
    }

    void installedProgramRunsFromItsFolder()
    {
        QTemporaryDir temp;
        const QString prefix = temp.path() + QStringLiteral("/inst");
        QVERIFY(!Install(temp.path(), prefix, false).isEmpty());
        // "/fileasc" through the launcher: the program finds its folder behind the link,
        // registers *.mrq for the (sandboxed) user and ends by itself.
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets a GUI program start on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(prefix + QStringLiteral("/bin/morvane-video-downloader"), {QStringLiteral("/fileasc")});
        // Waiting for the start by itself tells a launcher that cannot be run from a program that
        // runs but does not end.
        QVERIFY(p.waitForStarted(10000));
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            QFAIL("the installed program did not end after /fileasc");
        }
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAll().constData());
        // The child inherits this environment, so it used the same XDG_DATA_HOME. The entry read
        // below must come from the sandbox and not from the real user's folder.
        const QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        QVERIFY(dataHome.startsWith(mvdtest::SandboxHome()));
        const QString userEntry = ReadText(dataHome + QStringLiteral("/applications/morvane-video-downloader.desktop"));
        // The entry must name the real program file, not the launcher. The path is made canonical
        // because the temporary folder may itself be reached through a link.
        const QString realExe = QFileInfo(prefix + QLatin1Char('/') + AppSub + QStringLiteral("/MorvaneVideoDownloader"))
                                    .canonicalFilePath();
        QVERIFY2(userEntry.contains(realExe), qPrintable(userEntry));
        QVERIFY(userEntry.contains(QStringLiteral("MimeType=application/x-morvane-project;")));
    }
};

MVD_TEST_MAIN(TestInstall)
#include "test_install.moc"
