/*
 * Writes a shell program and a folder of canned answers, then reads back the notes that the
 * program leaves on each run. The setters keep runs and listing in memory and rewrite the whole
 * "t" folder after each change; the program looks up a link there by its MD5 and plays the files
 * of the matching run. Each run claims the next number under "calls" and stores its arguments,
 * links and process id there, which Calls, Links and Pids turn back into lists. The two sides
 * share nothing but these files, so answers belong in place before the child process starts.
 */
#include "FakeEngine.h"

#include <QDir>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QFile>

namespace mvdtest {

namespace {

// A POSIX shell program: it starts in milliseconds, so many calls stay cheap.
const char kScript[] = R"SH(#!/bin/sh
here=$(dirname "$0")
# A version question is answered (when the test set a version) and not recorded as a call.
if [ "$#" = 1 ] && [ "$1" = "--version" ]; then
  if [ -f "$here/version" ]; then cat "$here/version"; exit 0; fi
  echo "ERROR: no version set" >&2
  exit 2
fi
i=0
# Calls may run side by side: each claims its number atomically.
while ! mkdir "$here/calls/$i.claim" 2>/dev/null; do i=$((i+1)); done
: > "$here/calls/$i.tmp"
for a in "$@"; do printf '%s\0' "$a" >> "$here/calls/$i.tmp"; done
echo $$ > "$here/calls/$i.pid"
mv "$here/calls/$i.tmp" "$here/calls/$i"
play() {
  if [ -f "$1.delay" ]; then sleep "$(cat "$1.delay")"; fi
  if [ -f "$1.err" ]; then cat "$1.err" >&2; fi
  if [ -f "$1.out" ]; then cat "$1.out"; fi
  if [ -f "$1.sleep" ]; then sleep "$(cat "$1.sleep")"; fi
  code=0
  if [ -f "$1.exit" ]; then code=$(cat "$1.exit"); fi
  return "$code"
}
seen=; listing=; batch=; prev=; items=
for a in "$@"; do
  if [ -n "$seen" ]; then break
  elif [ "$a" = "--" ]; then seen=1
  elif [ "$a" = "--flat-playlist" ]; then listing=1
  elif [ "$prev" = "-a" ]; then batch=$a
  elif [ "$prev" = "--playlist-items" ]; then items=$a
  fi
  prev=$a
done
if [ -n "$listing" ]; then play "$here/t/ids"; exit $?; fi
# The links as the engine reads them: the batch file's lines (blanks around them
# dropped, empty and comment lines skipped), then the arguments after "--".
links="$here/calls/$i.links"
: > "$links"
if [ -n "$batch" ]; then
  if [ ! -r "$batch" ]; then echo "ERROR: batch file $batch could not be read" >&2; exit 2; fi
  sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d' -e '/^[]#;]/d' "$batch" >> "$links"
  ls -l "$batch" | cut -c1-10 > "$here/calls/$i.mode"
fi
if [ -n "$items" ]; then
  # Entries of the listing at those places (1-based ranges "2,5-7"), as the program
  # names each entry's link.
  oldifs=$IFS; IFS=,
  for part in $items; do
    case "$part" in
      *-*) n=${part%-*}; last=${part#*-} ;;
      *) n=$part; last=$part ;;
    esac
    while [ "$n" -le "$last" ]; do sed -n "${n}p" "$here/t/entries" >> "$links"; n=$((n+1)); done
  done
  IFS=$oldifs
elif [ -n "$seen" ]; then
  seen=
  for a in "$@"; do
    if [ -n "$seen" ]; then printf '%s\n' "$a" >> "$links"; elif [ "$a" = "--" ]; then seen=1; fi
  done
fi
if [ ! -s "$links" ]; then
  printf 'ERROR: Unsupported URL: \n' >&2
  exit 1
fi
# Every link in turn, as the engine works through a list; the run fails when one of
# them did.
status=0
while IFS= read -r link; do
  key=$(printf '%s' "$link" | md5sum | cut -c1-32)
  d="$here/t/$key"
  if [ ! -f "$d/count" ]; then
    printf 'ERROR: Unsupported URL: %s\n' "$link" >&2
    status=1
    continue
  fi
  n=0
  if [ -f "$d/calls" ]; then n=$(cat "$d/calls"); fi
  echo $((n+1)) > "$d/calls"
  count=$(cat "$d/count")
  if [ "$n" -ge "$count" ]; then n=$((count-1)); fi
  play "$d/$n" < /dev/null || status=$?
done < "$links"
exit $status
)SH";

// Replaces the whole file. A failed open is silent and shows up only later, through what the
// script does without that file.
void WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// Writes one run as files sharing a prefix, the form that the script's play function reads:
// "t/<md5>/0.out", "0.err", "0.exit" and so on.
void WriteRun(const QString &prefix, const FakeRun &run)
{
    WriteFile(prefix + QStringLiteral(".out"), run.Out);
    WriteFile(prefix + QStringLiteral(".err"), run.Err);
    WriteFile(prefix + QStringLiteral(".exit"), QByteArray::number(run.Exit));
    // The script pauses if the file exists, so none is written for zero. Its sleep command takes
    // seconds: 1500 ms becomes "1.500".
    if (run.SleepMs > 0)
        WriteFile(prefix + QStringLiteral(".sleep"), QByteArray::number(run.SleepMs / 1000.0, 'f', 3));
    if (run.DelayMs > 0)
        WriteFile(prefix + QStringLiteral(".delay"), QByteArray::number(run.DelayMs / 1000.0, 'f', 3));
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

// The script finds its data through its own folder, so it has to sit beside "t" and "calls".
void FakeEngine::WriteScript() const
{
    QFile f(Path());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(kScript);
        f.close();
    }
    // Without the owner's execute bit the program could not be started as a child process.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Rebuilds "t" from memory. The per-link use counters live there too, so any setter that ends here
// makes every link start again at its first run; the recorded calls stay.
void FakeEngine::WriteTable() const
{
    QDir(FDir.filePath(QStringLiteral("t"))).removeRecursively();
    QDir(FDir.path()).mkpath(QStringLiteral("t"));
    // The script claims its number with mkdir inside "calls" and tries the next number on failure,
    // so without this folder it would never leave that loop.
    QDir(FDir.path()).mkpath(QStringLiteral("calls"));
    for (const auto &entry : FRuns) {
        // Must equal what the script computes with md5sum: the link's UTF-8 bytes without a
        // newline, as 32 lowercase hex digits.
        const QString key =
            QString::fromLatin1(QCryptographicHash::hash(entry.first.toUtf8(), QCryptographicHash::Md5).toHex());
        const QString dir = FDir.filePath(QStringLiteral("t/") + key);
        QDir().mkpath(dir);
        // This file marks the link as known and caps the run number: with a count of 3, the fourth
        // use has n=3 and plays run 2. A count of 0 gives run -1, which has no files, so the link
        // succeeds without output.
        WriteFile(dir + QStringLiteral("/count"), QByteArray::number(entry.second.size()));
        for (int i = 0; i < entry.second.size(); ++i)
            WriteRun(dir + QLatin1Char('/') + QString::number(i), entry.second.at(i));
    }
    WriteRun(FDir.filePath(QStringLiteral("t/ids")), FIds);
    // Each entry of the listing as the program names it: its own address, else its id's
    // watch page.
    QByteArray entries;
    for (const QByteArray &line : FIds.Out.split('\n')) {
        // A line that is not a JSON object, or is an empty one, gives no entry and takes no place
        // in the numbering of "--playlist-items".
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty())
            continue;
        QString link;
        // "url" goes before "webpage_url", and only a full http or https address counts; a bare id
        // in "url" is left for the fallback below.
        for (const char *key : {"url", "webpage_url"}) {
            const QString v = o.value(QLatin1String(key)).toString().trimmed();
            if (link.isEmpty() && (v.startsWith(QLatin1String("http://")) || v.startsWith(QLatin1String("https://"))))
                link = v;
        }
        if (link.isEmpty()) {
            QString id = o.value(QLatin1String("id")).toString().trimmed();
            if (id.isEmpty())
                id = o.value(QLatin1String("url")).toString().trimmed();
            // The id is percent-encoded so that it stays one query value: "a&b" becomes "a%26b".
            link = QStringLiteral("https://") + FWatchHost + QStringLiteral("/watch?v=")
                + QString::fromLatin1(QUrl::toPercentEncoding(id));
        }
        // Exactly one line per entry, since the script fetches entry N with sed as line N.
        entries += link.toUtf8() + '\n';
    }
    WriteFile(FDir.filePath(QStringLiteral("t/entries")), entries);
}

// The entries file holds finished links, so a new host needs the table written again.
void FakeEngine::SetWatchHost(const QString &host)
{
    FWatchHost = host;
    WriteTable();
}

// A link that is already known gets its run list replaced, not extended.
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

// Stored beside "t" and "calls", so neither a table rewrite nor Reset removes it.
void FakeEngine::SetVersion(const QByteArray &version)
{
    if (version.isEmpty())
        QFile::remove(FDir.filePath(QStringLiteral("version")));
    else
        WriteFile(FDir.filePath(QStringLiteral("version")), version + '\n');
}

// The aggregate follows FakeRun's field order (Out, Err, Exit, SleepMs), which differs from the
// parameter order here; DelayMs stays 0.
void FakeEngine::SetIds(const QByteArray &out, int sleepMs, int exitCode, const QByteArray &err)
{
    FIds = FakeRun{out, err, exitCode, sleepMs};
    WriteTable();
}

// A playlist listing leaves no ".links" file but still gets an empty list, so index i means the
// same call here and in Calls.
QList<QStringList> FakeEngine::Links() const
{
    QList<QStringList> all;
    for (int i = 0; QFile::exists(FDir.filePath(QStringLiteral("calls/") + QString::number(i))); ++i) {
        QFile f(FDir.filePath(QStringLiteral("calls/") + QString::number(i) + QStringLiteral(".links")));
        QStringList links;
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    links << QString::fromUtf8(line);
        }
        all << links;
    }
    return all;
}

QString FakeEngine::BatchFileMode(int call) const
{
    QFile f(FDir.filePath(QStringLiteral("calls/") + QString::number(call) + QStringLiteral(".mode")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QString();
}

// Stops at the first missing number. The script writes the pid before it moves the argument file
// into place, so a call that is just starting can appear here before it does in Calls.
QList<qint64> FakeEngine::Pids() const
{
    QList<qint64> pids;
    for (int i = 0;; ++i) {
        QFile f(FDir.filePath(QStringLiteral("calls/") + QString::number(i) + QStringLiteral(".pid")));
        if (!f.open(QIODevice::ReadOnly))
            break;
        pids << f.readAll().trimmed().toLongLong();
    }
    return pids;
}

// The script fills a ".tmp" file and renames it, so a numbered file is complete as soon as it
// exists. With parallel calls, a later one stays unseen until every lower number is there.
QList<QStringList> FakeEngine::Calls() const
{
    QList<QStringList> calls;
    for (int i = 0;; ++i) {
        QFile f(FDir.filePath(QStringLiteral("calls/") + QString::number(i)));
        if (!f.open(QIODevice::ReadOnly))
            break;
        // NUL keeps arguments with spaces or newlines whole. "-a\0x\0" splits into "-a", "x" and
        // an empty tail; a call without arguments yields just that tail.
        QList<QByteArray> parts = f.readAll().split('\0');
        parts.removeLast(); // every argument ends with a NUL
        QStringList args;
        for (const QByteArray &p : parts)
            args << QString::fromUtf8(p);
        calls << args;
    }
    return calls;
}

// Numbering starts again at 0 because the claims go with the folder, which WriteTable creates
// anew. The version and the watch host are kept.
void FakeEngine::Reset()
{
    QDir(FDir.filePath(QStringLiteral("calls"))).removeRecursively();
    FRuns.clear();
    FIds = FakeRun();
    WriteTable();
}

} // namespace mvdtest
