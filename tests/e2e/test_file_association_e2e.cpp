// "/fileasc" as the user runs it: the built program registers the project file type for
// the (sandboxed) user and ends; the desktop's own tools then know the type and its program.
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Runs the built window program once with /fileasc and then judges it by what it left under
// XDG_DATA_HOME: a MIME package and a desktop entry. initTestCase settles the program path and the
// data folder, and lets nothing run unless the XDG folders lie inside the sandbox home. The
// registration case reads both files as text first and only then turns to whichever desktop tools
// are installed, so a machine without them still checks the files.
QString ReadText(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty text, so a missing file fails at the caller's
    // content check.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs a program to its end; returns its standard output, or a null string on failure.
QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        // The second wait lets the kill take effect before the process object goes away.
        p.waitForFinished();
        return QString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestFileAssociationE2E : public QObject
{
    Q_OBJECT

    QString FProgram;
    QString FDataHome;

private Q_SLOTS:
    void initTestCase()
    {
        FProgram = mvdtest::AppDir() + QStringLiteral("/MorvaneVideoDownloader");
        if (!QFileInfo(FProgram).isExecutable())
            QSKIP("the window program was not built");
        FDataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        // Every string starts with the empty string, so with an empty sandbox home the next two
        // checks would pass for any folder, the user's real one included.
        QVERIFY(!mvdtest::SandboxHome().isEmpty());
        QVERIFY(FDataHome.startsWith(mvdtest::SandboxHome()));
        QVERIFY(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")).startsWith(mvdtest::SandboxHome()));
    }

    void fileascRegistersTheProjectType()
    {
        QProcess p;
        // With both channels merged, the failure message below shows error output as well as
        // normal output.
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets a window program start where there is no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(FProgram, {QStringLiteral("/fileasc")});
        QVERIFY(p.waitForStarted(10000));
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            QFAIL("the program did not end after /fileasc");
        }
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAll().constData());

        // The MIME type: *.mrq is application/x-morvane-project.
        const QString mime = ReadText(FDataHome + QStringLiteral("/mime/packages/morvane-mrq.xml"));
        QVERIFY2(mime.contains(QStringLiteral("<mime-type type=\"application/x-morvane-project\">")), qPrintable(mime));
        QVERIFY(mime.contains(QStringLiteral("<glob pattern=\"*.mrq\"/>")));
        // The file per type is generated from the package by update-mime-database, so it can be
        // expected only where that tool exists.
        if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            QVERIFY(QFile::exists(FDataHome + QStringLiteral("/mime/application/x-morvane-project.xml")));

        // The desktop entry starts this very program with the file.
        const QString desktopPath = FDataHome + QStringLiteral("/applications/morvane-video-downloader.desktop");
        const QStringList lines = ReadText(desktopPath).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        // The entry must hold the path with symbolic links resolved, so the expected line is built
        // from the same form.
        const QString exe = QFileInfo(FProgram).canonicalFilePath();
        // Whole lines are compared. The quotes keep a path with spaces together, and the launcher
        // puts the opened file in place of %f.
        QVERIFY2(lines.contains(QStringLiteral("Exec=\"") + exe + QStringLiteral("\" %f")), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-morvane-project;")));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty())
            QVERIFY(!RunTool(validator, {desktopPath}).isNull());

        // The desktop's own query names our entry as the type's default program.
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty())
            QSKIP("xdg-mime is not installed; the files above are checked");
        const QString answer = RunTool(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                                                 QStringLiteral("application/x-morvane-project")});
        // The tool ends its answer with a newline, which has to go before the comparison.
        QCOMPARE(answer.trimmed(), QStringLiteral("morvane-video-downloader.desktop"));
    }
};

MVD_TEST_MAIN(TestFileAssociationE2E)
#include "test_file_association_e2e.moc"
