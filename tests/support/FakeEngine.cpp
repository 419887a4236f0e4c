#include "FakeEngine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mvdtest {

namespace {

const char kScript[] = R"PY(#!/usr/bin/env python3
import hashlib, json, os, sys, time
here = os.path.dirname(os.path.abspath(__file__))
args = sys.argv[1:]
with open(os.path.join(here, 'calls.log'), 'a') as f:
    f.write(json.dumps(args) + '\n')
with open(os.path.join(here, 'table.json')) as f:
    table = json.load(f)
def play(run):
    if run.get('err'):
        sys.stderr.write(run['err']); sys.stderr.flush()
    if run.get('out'):
        sys.stdout.write(run['out']); sys.stdout.flush()
    if run.get('sleep'):
        time.sleep(run['sleep'] / 1000.0)
    sys.exit(run.get('exit', 0))
if '--get-id' in args:
    play(table.get('ids', {}))
link = args[args.index('--') + 1] if '--' in args and args.index('--') + 1 < len(args) else None
runs = table.get('runs', {}).get(link) if link is not None else None
if not runs:
    sys.stderr.write('ERROR: Unsupported URL: %s\n' % link)
    sys.exit(1)
counter = os.path.join(here, 'count-' + hashlib.md5(link.encode('utf-8')).hexdigest())
n = int(open(counter).read()) if os.path.exists(counter) else 0
with open(counter, 'w') as f:
    f.write(str(n + 1))
play(runs[min(n, len(runs) - 1)])
)PY";

QJsonObject RunToJson(const FakeRun &run)
{
    QJsonObject o;
    o.insert(QStringLiteral("out"), QString::fromUtf8(run.Out));
    o.insert(QStringLiteral("err"), QString::fromUtf8(run.Err));
    o.insert(QStringLiteral("exit"), run.Exit);
    o.insert(QStringLiteral("sleep"), run.SleepMs);
    return o;
}

} // namespace

FakeEngine::FakeEngine()
{
    WriteScript();
    WriteTable();
}

FakeEngine::~FakeEngine() = default;

QString FakeEngine::Path() const
{
    return FDir.filePath(QStringLiteral("fake-engine"));
}

void FakeEngine::WriteScript() const
{
    QFile f(Path());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(kScript);
        f.close();
    }
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void FakeEngine::WriteTable() const
{
    QJsonObject runs;
    for (const auto &entry : FRuns) {
        QJsonArray list;
        for (const FakeRun &run : entry.second)
            list.append(RunToJson(run));
        runs.insert(entry.first, list);
    }
    QJsonObject table;
    table.insert(QStringLiteral("runs"), runs);
    table.insert(QStringLiteral("ids"), RunToJson(FIds));
    QFile f(FDir.filePath(QStringLiteral("table.json")));
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(table).toJson(QJsonDocument::Compact));
}

void FakeEngine::SetRuns(const QString &link, const QList<FakeRun> &runs)
{
    for (auto &entry : FRuns) {
        if (entry.first == link) {
            entry.second = runs;
            WriteTable();
            return;
        }
    }
    FRuns.append({link, runs});
    WriteTable();
}

void FakeEngine::SetIds(const QByteArray &out, int sleepMs, int exitCode)
{
    FIds = FakeRun{out, QByteArray(), exitCode, sleepMs};
    WriteTable();
}

QList<QStringList> FakeEngine::Calls() const
{
    QList<QStringList> calls;
    QFile f(FDir.filePath(QStringLiteral("calls.log")));
    if (!f.open(QIODevice::ReadOnly))
        return calls;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        QStringList args;
        const QJsonArray arr = QJsonDocument::fromJson(line).array();
        for (const QJsonValue &v : arr)
            args << v.toString();
        calls << args;
    }
    return calls;
}

void FakeEngine::Reset()
{
    QFile::remove(FDir.filePath(QStringLiteral("calls.log")));
    const QStringList counters = QDir(FDir.path()).entryList({QStringLiteral("count-*")}, QDir::Files);
    for (const QString &c : counters)
        QFile::remove(FDir.filePath(c));
    FRuns.clear();
    FIds = FakeRun();
    WriteTable();
}

} // namespace mvdtest
