/*
 * Reads one password line as raw bytes, from a given stream or the controlling terminal. Both
 * readers stop at a newline, end of input or MaxLength bytes, then hand over to TakeLine, which
 * drops line ends and decodes UTF-8.
 */
#include "cli/CliPassword.h"

#include <QByteArray>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
QString TakeLine(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const QString text = QString::fromUtf8(line);
    line.fill('\0');
    return text;
}
} // namespace

QString TCliPassword::ReadLine(FILE *in)
{
    QByteArray line;
    int c = 0;
    // The size is tested first, so at the limit no further byte leaves the stream.
    while (line.size() < MaxLength && (c = std::fgetc(in)) != EOF && c != '\n')
        line.append(char(c));
    return TakeLine(line);
}

QString TCliPassword::AskOnTerminal(const QString &prompt)
{
    // Reaches the terminal even when standard input is redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    const QByteArray text = prompt.toUtf8();
    if (::write(fd, text.constData(), size_t(text.size())) < 0) {
        ::close(fd);
        return QString();
    }
    termios saved{};
    const bool isTerminal = ::tcgetattr(fd, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // The Enter key still shows, so later output starts on a new line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    while (line.size() < MaxLength && ::read(fd, &c, 1) == 1 && c != '\n')
        line.append(c);
    if (isTerminal)
        ::tcsetattr(fd, TCSAFLUSH, &saved);
    ::close(fd);
    return TakeLine(line);
}
