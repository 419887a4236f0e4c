#pragma once
// Media made by the tests themselves and served from 127.0.0.1, for runs of the real
// engine and FFmpeg.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace mvdtest {

// "python3 -m http.server" on a free loopback port, serving one folder.
class PythonHttpServer
{
public:
    explicit PythonHttpServer(const QString &Folder);
    ~PythonHttpServer();
    PythonHttpServer(const PythonHttpServer &) = delete;
    PythonHttpServer &operator=(const PythonHttpServer &) = delete;

    // Starts the server and waits until it listens. False when it did not come up.
    bool Start(int TimeoutMs = 15000);
    quint16 Port() const { return FPort; }
    // "http://127.0.0.1:<port>/<Name>"
    QString Url(const QString &Name) const;

private:
    QString FFolder;
    std::unique_ptr<QProcess> FServer;
    quint16 FPort = 0;
};

// Writes a clip of the given length (testsrc video and a sine tone, H.264/AAC in MP4).
bool MakeTestClip(const QString &Path, int Seconds = 2);

// What ffprobe sees in a media file: "codec_type:codec_name" of every stream, sorted (a
// subtitle stream also gets ":<language tag>" when WithLanguage), and the container's
// duration in seconds. Empty when ffprobe could not read it.
struct TMediaProbe
{
    QStringList Streams;
    double Duration = 0;
};
TMediaProbe ProbeMedia(const QString &Path, bool WithLanguage = false);

// Runs a program to its end and returns the bytes it printed (standard output and
// standard error merged). ExitCode receives the exit code (-1 when it could not start,
// crashed or timed out).
QByteArray RunCaptured(const QString &Program, const QStringList &Arguments, int *ExitCode = nullptr,
                       int TimeoutMs = 60000);

} // namespace mvdtest
