#include "LocalMedia.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace mvdtest {

PythonHttpServer::PythonHttpServer(const QString &Folder)
    : FFolder(Folder)
{
}

PythonHttpServer::~PythonHttpServer()
{
    if (FServer && FServer->state() != QProcess::NotRunning) {
        FServer->terminate();
        if (!FServer->waitForFinished(3000)) {
            FServer->kill();
            FServer->waitForFinished(3000);
        }
    }
}

bool PythonHttpServer::Start(int TimeoutMs)
{
    FServer = std::make_unique<QProcess>();
    FServer->setProcessChannelMode(QProcess::MergedChannels);
    FServer->start(QStringLiteral("python3"),
                   {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                    QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), FFolder});
    if (!FServer->waitForStarted(TimeoutMs))
        return false;
    static const QRegularExpression re(QStringLiteral("port (\\d+)"));
    QByteArray seen;
    const QDeadlineTimer deadline(TimeoutMs);
    while (!deadline.hasExpired() && FServer->state() == QProcess::Running) {
        FServer->waitForReadyRead(100);
        seen += FServer->readAll();
        const auto m = re.match(QString::fromUtf8(seen));
        if (m.hasMatch()) {
            FPort = static_cast<quint16>(m.captured(1).toUInt());
            return FPort != 0;
        }
    }
    return false;
}

QString PythonHttpServer::Url(const QString &Name) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(FPort).arg(Name);
}

bool MakeTestClip(const QString &Path, int Seconds)
{
    int code = -1;
    const QString d = QString::number(Seconds);
    RunCaptured(QStringLiteral("ffmpeg"),
                {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("testsrc=duration=%1:size=160x120:rate=25").arg(d), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=%1").arg(d),
                 // A keyframe every second, as streaming sites cut their video, so a part
                 // of the clip can be taken without re-encoding.
                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("25"),
                 QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), Path},
                &code);
    return code == 0;
}

QByteArray RunCaptured(const QString &Program, const QStringList &Arguments, int *ExitCode, int TimeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(Program, Arguments);
    bool ok = p.waitForStarted(TimeoutMs) && p.waitForFinished(TimeoutMs);
    if (!ok && p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(3000);
    }
    if (ExitCode)
        *ExitCode = ok && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

TMediaProbe ProbeMedia(const QString &Path, bool WithLanguage)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                        QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), Path});
    TMediaProbe r;
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return r;
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const QJsonValue &v : doc.value(QLatin1String("streams")).toArray()) {
        const QJsonObject s = v.toObject();
        const QString type = s.value(QLatin1String("codec_type")).toString();
        QString text = type + QLatin1Char(':') + s.value(QLatin1String("codec_name")).toString();
        if (WithLanguage && type == QLatin1String("subtitle"))
            text += QLatin1Char(':') + s.value(QLatin1String("tags")).toObject().value(QLatin1String("language")).toString();
        r.Streams << text;
    }
    r.Streams.sort();
    r.Duration = doc.value(QLatin1String("format")).toObject().value(QLatin1String("duration")).toString().toDouble();
    return r;
}

} // namespace mvdtest
