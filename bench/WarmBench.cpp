// One engine run as the window makes it when a link is pasted, with the engine's warm
// server started ahead (as the window does at its start) against the same run started
// plainly: wall time and the CPU of the whole tree, alternating, both at the engines'
// priority. Prints one JSON line per run.
//
//   mvd_bench_warm TOOLS_FOLDER ENGINE RUNS ARG...
#include "core/engine/ProcessRunner.h"
#include "core/engine/WarmEngines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

double ChildrenCpu()
{
    rusage u = {};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// The server's own CPU and that of the children it reaped.
double TreeCpuOf(qint64 Pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    double sum = 0;
    for (int i = 11; i <= 14; ++i)
        sum += fields.value(i).toDouble();
    return sum / tick;
}

bool RunOnce(const QString &Engine, const QStringList &Args, quint32 &Exit)
{
    TProcessRunner runner;
    bool ended = false;
    runner.OnTerminate = [&](quint32 Code) {
        Exit = Code;
        ended = true;
    };
    runner.SetProgram(Engine);
    runner.SetArguments(Args);
    runner.Run();
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return ended;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: mvd_bench_warm TOOLS_FOLDER ENGINE RUNS ARG...\n");
        return 2;
    }
    const QString engine = args.at(1);
    const int runs = args.at(2).toInt();
    const QStringList engineArgs = args.mid(3);
    TWarmEngines warm(TWarmEngines::ServerScriptIn(args.at(0)));
    warm.MakeCurrent();
    QElapsedTimer ready;
    ready.start();
    warm.Prepare(engine);
    while (warm.ServerPid(engine) == 0 && ready.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const qint64 server = warm.ServerPid(engine);
    std::printf("%s\n", QJsonDocument(QJsonObject{{QStringLiteral("ready_s"), ready.elapsed() / 1000.0},
                                                  {QStringLiteral("server_cpu_s"), TreeCpuOf(server)},
                                                  {QStringLiteral("warm"), warm.Describe(engine)}})
                            .toJson(QJsonDocument::Compact)
                            .constData());
    std::fflush(stdout);
    for (int i = 0; i < runs; ++i) {
        for (const bool warmRun : {false, true}) {
            warm.Enabled = warmRun;
            const double cpu0 = ChildrenCpu() + (warmRun ? TreeCpuOf(server) : 0);
            QElapsedTimer clock;
            clock.start();
            quint32 exit = 0;
            const bool ended = RunOnce(engine, engineArgs, exit);
            const double wall = clock.nsecsElapsed() / 1e9;
            // The server reaps its child a moment after it reported the end.
            if (warmRun)
                QThread::msleep(20);
            const double cpu = ChildrenCpu() + (warmRun ? TreeCpuOf(server) : 0) - cpu0;
            std::printf("%s\n", QJsonDocument(QJsonObject{{QStringLiteral("warm"), warmRun},
                                                          {QStringLiteral("wall_s"), wall},
                                                          {QStringLiteral("cpu_s"), cpu},
                                                          {QStringLiteral("exit"), ended ? static_cast<int>(exit) : -1}})
                                    .toJson(QJsonDocument::Compact)
                                    .constData());
            std::fflush(stdout);
        }
    }
    return 0;
}
