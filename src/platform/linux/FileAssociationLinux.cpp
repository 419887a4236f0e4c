#include "platform/FileAssociation.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace mvdplatform {

namespace {

const QString DesktopFileName = QStringLiteral("morvane-video-downloader.desktop");

QString MimeTypeFor(const QString &ext)
{
    if (ext.compare(QLatin1String("mrq"), Qt::CaseInsensitive) == 0)
        return ProjectMimeType();
    return QStringLiteral("application/x-morvane-") + ext.toLower();
}

bool WriteFile(const QString &path, const QByteArray &data)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    return f.commit();
}

// One argument of an Exec line: double-quoted with the reserved characters escaped,
// then the string-level escaping of desktop entry values (backslash doubled) and %%.
QString DesktopExecArgument(const QString &arg)
{
    QString quoted;
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Single-line desktop entry value.
QString DesktopValue(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return value;
}

bool Run(const QString &program, const QStringList &args)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, args);
    if (!p.waitForStarted(10000))
        return false;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void SetDefaultInMimeAppsList(const QString &mimeType)
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (configHome.isEmpty())
        return;
    const QString path = configHome + QStringLiteral("/mimeapps.list");
    TIniFile ini;
    ini.LoadFromFile(path);
    ini.SetValue(QStringLiteral("Default Applications"), mimeType, DesktopFileName);
    WriteFile(path, ini.ToText().toUtf8());
}

} // namespace

QString ProjectMimeType()
{
    return QStringLiteral("application/x-morvane-project");
}

void RegisterFileType(const QString &ext, const QString &progId, const QString &exePath, const QString &description)
{
    Q_UNUSED(progId); // the desktop file and the MIME type name stand in for it here
    // The extension becomes part of a file name and a glob; only plain names are used.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!plain.match(ext).hasMatch())
        return;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return;
    const QString mimeType = MimeTypeFor(ext);

    // MIME type: *.<ext> -> mimeType, described by the description.
    const QString mimeDir = dataHome + QStringLiteral("/mime");
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                       "  <mime-type type=\"%1\">\n"
                                       "    <comment>%2</comment>\n"
                                       "    <glob pattern=\"*.%3\"/>\n"
                                       "  </mime-type>\n"
                                       "</mime-info>\n")
                            .arg(mimeType, description.toHtmlEscaped(), ext.toLower());
    WriteFile(mimeDir + QStringLiteral("/packages/morvane-") + ext.toLower() + QStringLiteral(".xml"), xml.toUtf8());

    // Application entry that opens such files with the executable.
    const QString appsDir = dataHome + QStringLiteral("/applications");
    const QString desktop = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=Morvane Video Downloader\n"
                                           "Comment=%1\n"
                                           "Exec=%2 %f\n"
                                           "MimeType=%3;\n"
                                           "Icon=morvane-video-downloader\n"
                                           "Terminal=false\n"
                                           "Categories=AudioVideo;Network;\n")
                                .arg(DesktopValue(description), DesktopExecArgument(exePath), mimeType);
    WriteFile(appsDir + QLatin1Char('/') + DesktopFileName, desktop.toUtf8());

    // Default application for the type; written by hand when xdg-mime is missing or fails.
    if (!Run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), DesktopFileName, mimeType}))
        SetDefaultInMimeAppsList(mimeType);

    // Let the desktop see the new type and entry now rather than at the next login.
    Run(QStringLiteral("update-mime-database"), {mimeDir});
    Run(QStringLiteral("update-desktop-database"), {appsDir});
}

} // namespace mvdplatform
