#include "FakeEngine.h"

#include <QDir>
#include <QCryptographicHash>
#include <QFile>

namespace mvdtest {

namespace {

// A POSIX shell program: it starts in milliseconds, so many calls stay cheap.
const char kScript[] = R"SH(#!/bin/sh
here=$(dirname "$0")
i=0
while [ -e "$here/calls/$i" ]; do i=$((i+1)); done
: > "$here/calls/$i.tmp"
for a in "$@"; do printf '%s\0' "$a" >> "$here/calls/$i.tmp"; done
mv "$here/calls/$i.tmp" "$here/calls/$i"
play() {
  if [ -f "$1.err" ]; then cat "$1.err" >&2; fi
  if [ -f "$1.out" ]; then cat "$1.out"; fi
  if [ -f "$1.sleep" ]; then sleep "$(cat "$1.sleep")"; fi
  code=0
  if [ -f "$1.exit" ]; then code=$(cat "$1.exit"); fi
  exit "$code"
}
seen=; havelink=; link=; listing=
for a in "$@"; do
  if [ -n "$seen" ]; then
    if [ -z "$havelink" ]; then link=$a; havelink=1; fi
  elif [ "$a" = "--" ]; then seen=1
  elif [ "$a" = "--flat-playlist" ]; then listing=1
  fi
done
if [ -n "$listing" ]; then play "$here/t/ids"; fi
key=$(printf '%s' "$link" | md5sum | cut -c1-32)
d="$here/t/$key"
if [ -z "$havelink" ] || [ ! -f "$d/count" ]; then
  printf 'ERROR: Unsupported URL: %s\n' "$link" >&2
  exit 1
fi
n=0
if [ -f "$d/calls" ]; then n=$(cat "$d/calls"); fi
echo $((n+1)) > "$d/calls"
count=$(cat "$d/count")
if [ "$n" -ge "$count" ]; then n=$((count-1)); fi
play "$d/$n"
)SH";

void WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

void WriteRun(const QString &prefix, const FakeRun &run)
{
    WriteFile(prefix + QStringLiteral(".out"), run.Out);
    WriteFile(prefix + QStringLiteral(".err"), run.Err);
    WriteFile(prefix + QStringLiteral(".exit"), QByteArray::number(run.Exit));
    if (run.SleepMs > 0)
        WriteFile(prefix + QStringLiteral(".sleep"), QByteArray::number(run.SleepMs / 1000.0, 'f', 3));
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
    QDir(FDir.filePath(QStringLiteral("t"))).removeRecursively();
    QDir(FDir.path()).mkpath(QStringLiteral("t"));
    QDir(FDir.path()).mkpath(QStringLiteral("calls"));
    for (const auto &entry : FRuns) {
        const QString key =
            QString::fromLatin1(QCryptographicHash::hash(entry.first.toUtf8(), QCryptographicHash::Md5).toHex());
        const QString dir = FDir.filePath(QStringLiteral("t/") + key);
        QDir().mkpath(dir);
        WriteFile(dir + QStringLiteral("/count"), QByteArray::number(entry.second.size()));
        for (int i = 0; i < entry.second.size(); ++i)
            WriteRun(dir + QLatin1Char('/') + QString::number(i), entry.second.at(i));
    }
    WriteRun(FDir.filePath(QStringLiteral("t/ids")), FIds);
}

void FakeEngine::SetRuns(const QString &link, const QList<FakeRun> &runs)
{
    bool found = false;
    for (auto &entry : FRuns) {
        if (entry.first == link) {
            entry.second = runs;
            found = true;
        }
    }
    if (!found)
        FRuns.append({link, runs});
    WriteTable();
}

void FakeEngine::SetIds(const QByteArray &out, int sleepMs, int exitCode, const QByteArray &err)
{
    FIds = FakeRun{out, err, exitCode, sleepMs};
    WriteTable();
}

QList<QStringList> FakeEngine::Calls() const
{
    QList<QStringList> calls;
    for (int i = 0;; ++i) {
        QFile f(FDir.filePath(QStringLiteral("calls/") + QString::number(i)));
        if (!f.open(QIODevice::ReadOnly))
            break;
        QList<QByteArray> parts = f.readAll().split('\0');
        parts.removeLast(); // every argument ends with a NUL
        QStringList args;
        for (const QByteArray &p : parts)
            args << QString::fromUtf8(p);
        calls << args;
    }
    return calls;
}

void FakeEngine::Reset()
{
    QDir(FDir.filePath(QStringLiteral("calls"))).removeRecursively();
    FRuns.clear();
    FIds = FakeRun();
    WriteTable();
}

} // namespace mvdtest
