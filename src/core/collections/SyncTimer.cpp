/*
 * Installs and removes a systemd user timer that runs the program's sync daily. Install checks the
 * program's path, writes the service and then the timer, and asks systemctl to load and start
 * them; Remove goes the other way and disables the timer before deleting the files. When there is
 * no user bus or systemctl fails, both still do their work on the files and put the commands left
 * to run into the message.
 */
#include "core/collections/SyncTimer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace SyncTimer {

namespace {

// The two names must stay alike up to the suffix: the timer's text names no unit, so systemd
// starts the service of the same name. Units installed under an earlier name would not be found by
// Remove.
const QString kService = QStringLiteral("morvane-sync.service");
const QString kTimer = QStringLiteral("morvane-sync.timer");

// One word of a unit's command line: quoted, with the characters systemd reads
// specially ("%" specifiers, "$" variables, quotes and backslashes) taken literally.
QString UnitWord(const QString &Text)
{
    // The path /opt/my apps/50%/x becomes "/opt/my apps/50%%/x" with its quotes: they keep the
    // blank inside one word, and the doubled sign is read as a single one.
    QString out;
    for (const QChar c : Text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        if (c == QLatin1Char('$'))
            out += QLatin1Char('$');
        out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// A line break in a unit file starts a line of its own (a second ExecStart=); systemd has
// no way to carry one, nor another control character, inside a word: such a path is
// refused, never written.
bool UnitWordAllowed(const QString &Text)
{
    // Besides the ASCII control characters this refuses the Unicode next-line character and the
    // line and paragraph separators. An empty text passes; Install stops it with the check for an
    // absolute path.
    for (const QChar c : Text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x85 || c.unicode() == 0x2028
            || c.unicode() == 0x2029)
            return false;
    return true;
}

// The path as a message can show it: each such character as its code.
QString Visible(const QString &Text)
{
    QString out;
    for (const QChar c : Text)
        out += UnitWordAllowed(QString(c)) ? QString(c) : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return out;
}

// An address in the environment is enough; otherwise the bus socket must exist in the runtime
// folder. A session without either, such as a cron job, has no user manager to ask.
bool HasUserBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Runs systemctl --user with the arguments; false when it cannot run or fails.
bool Systemctl(const QStringList &Arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setProgram(program);
    p.setArguments(QStringList{QStringLiteral("--user")} + Arguments);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    // A command that did not start or still runs after 30 seconds counts as failed; the QProcess
    // destructor ends one that is still running.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool WriteUnit(const QString &Path, const QString &Text, QString &ErrorMsg)
{
    // QSaveFile would follow the link and replace the file it points to.
    if (QFileInfo(Path).isSymLink()) {
        ErrorMsg = QStringLiteral("refusing to write through a symbolic link: ") + Path;
        return false;
    }
    // The text goes to a temporary file that takes the unit's name on commit, so a failed write
    // leaves an earlier unit whole.
    QSaveFile file(Path);
    const QByteArray data = Text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        ErrorMsg = QStringLiteral("Unable to write ") + Path;
        return false;
    }
    return true;
}

} // namespace

QString UnitFolder()
{
    // GenericConfigLocation follows XDG_CONFIG_HOME.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user");
}

// Does not check the path itself: the caller must have passed it through UnitWordAllowed, as
// Install does.
QString ServiceText(const QString &Program)
{
    return QStringLiteral("[Unit]\n"
                          "Description=Morvane Video Downloader: download new entries of subscriptions\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=%1 sync\n")
        .arg(UnitWord(Program));
}

// The [Install] section is what "enable" acts on; without it the timer could not be set to come
// back at the next start.
QString TimerText()
{
    return QStringLiteral("[Unit]\n"
                          "Description=Morvane Video Downloader: check subscriptions daily\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=daily\n"
                          "Persistent=true\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n");
}

bool Install(const QString &Program, QString &Message, QString &ErrorMsg)
{
    // Comes before the next check because that one's message shows the path as it is, control
    // characters included.
    if (!UnitWordAllowed(Program)) {
        ErrorMsg = QStringLiteral("The program's path holds a line break or another control character, which a unit "
                                  "file cannot hold; move the program to another folder: ")
                   + Visible(Program);
        return false;
    }
    if (!QDir::isAbsolutePath(Program)) {
        ErrorMsg = QStringLiteral("The program's path is not absolute: ") + Program;
        return false;
    }
    const QString folder = UnitFolder();
    if (!QDir().mkpath(folder)) {
        ErrorMsg = QStringLiteral("Unable to create ") + folder;
        return false;
    }
    // The service goes first, so a failure between the two writes does not leave a new timer
    // without its service.
    if (!WriteUnit(folder + QLatin1Char('/') + kService, ServiceText(Program), ErrorMsg)
        || !WriteUnit(folder + QLatin1Char('/') + kTimer, TimerText(), ErrorMsg))
        return false;
    Message = QStringLiteral("Wrote %1 and %2 in %3.").arg(kService, kTimer, folder);
    // The reload must come first, so that systemd reads the new files before it enables the timer.
    // A failure here is no error of Install: the units are written, and the message says how to
    // start them.
    if (HasUserBus() && Systemctl({QStringLiteral("daemon-reload")})
        && Systemctl({QStringLiteral("enable"), QStringLiteral("--now"), kTimer})) {
        Message += QStringLiteral("\nThe timer is on: subscriptions are checked daily.");
    } else {
        Message += QStringLiteral("\nTo start it, run: systemctl --user daemon-reload && systemctl --user enable --now ")
                   + kTimer;
    }
    return true;
}

bool Remove(QString &Message, QString &ErrorMsg)
{
    const QString folder = UnitFolder();
    const bool bus = HasUserBus();
    // Done while the files still exist, because systemctl reads the timer's [Install] section to
    // undo the enabling.
    const bool stopped = bus && Systemctl({QStringLiteral("disable"), QStringLiteral("--now"), kTimer});
    bool any = false;
    for (const QString &name : {kTimer, kService}) {
        const QString path = folder + QLatin1Char('/') + name;
        // exists() follows links and is false for one whose target is gone; isSymLink finds that
        // one, so it is removed as well.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            continue;
        any = true;
        if (!QFile::remove(path)) {
            ErrorMsg = QStringLiteral("Unable to remove ") + path;
            return false;
        }
    }
    if (!any) {
        Message = QStringLiteral("No sync timer was installed.");
        return true;
    }
    Message = QStringLiteral("Removed %1 and %2 from %3.").arg(kService, kTimer, folder);
    // Without a successful disable the timer may still be loaded, so the user gets both commands.
    if (bus && stopped)
        Systemctl({QStringLiteral("daemon-reload")});
    else
        Message += QStringLiteral("\nIf the timer was running, also run: systemctl --user disable --now ") + kTimer
                   + QStringLiteral(" ; systemctl --user daemon-reload");
    return true;
}

} // namespace SyncTimer
