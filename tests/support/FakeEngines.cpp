/*
 * Writes two shell scripts that play the download engine and FFmpeg, then reads back what they
 * noted about their calls. Both scripts find their folder through $0 and keep calls.txt and pid
 * there, and Calls, LastPid and ClearCalls work on those two files. Tests steer the scripts
 * through MVD_FAKE_* variables, which a child process inherits from the test. The process checks
 * at the end ask the system instead and need no script.
 */
#include "FakeEngines.h"

#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace mvdtest {

namespace {

// A version query exits before anything is recorded. With -o "v.%(format_id)s.mp4" and -f 137,140
// the loop writes v.137.mp4 and v.140.mp4; --sub-lang en without a subtitle template adds
// v.137.en.vtt, named after the first code. The comma appended to rest lets the last code be cut
// off like the others. A code set to fail ends the script there, so files of earlier codes stay.
const char *kEngine = R"SH(#!/bin/sh
d=$(dirname "$0")
# The program asks for the version in the background; that is not a call worth recording.
if [ "$#" = 1 ] && [ "$1" = "--version" ]; then echo 2023.03.04; exit 0; fi
{ echo engine; for a in "$@"; do printf '%s\n' "$a"; done; echo '----'; } >> "$d/calls.txt"
echo $$ > "$d/pid"
out=""; subout=""; fmt=""; lang=""; prev=""
for a in "$@"; do
  case "$prev" in
    -o) case "$a" in subtitle:*) subout="${a#subtitle:}" ;; *) out="$a" ;; esac ;;
    -f) fmt="$a" ;;
    --sub-lang) lang="$a" ;;
  esac
  prev="$a"
done
echo "[debug] Command-line config: $*"
# Output templates: the format code fills "%(format_id)s", "%%" is a percent sign.
name() { printf '%s' "$1" | sed "s|%(format_id)s|$2|g; s|%%|%|g"; }
if [ -n "$lang" ] && [ -z "$MVD_FAKE_NO_SUBTITLE" ]; then
  if [ -n "$subout" ]; then sub="$(name "$subout" x).$lang.vtt"; else first=$(name "$out" "${fmt%%,*}"); sub="${first%.*}.$lang.vtt"; fi
  if [ -n "$MVD_FAKE_SUBTITLE_TEXT" ]; then printf '%s' "$MVD_FAKE_SUBTITLE_TEXT" > "$sub"
  else printf 'WEBVTT\nKind: captions\nLanguage: %s\n\n00:00:00.000 --> 00:00:01.000\nHello\n' "$lang" > "$sub"; fi
fi
# Several codes joined by "," are fetched one after the other, each into its own file.
rest="$fmt,"
while [ -n "$rest" ]; do
  f="${rest%%,*}"; rest="${rest#*,}"
  file=$(name "$out" "$f")
  if [ -n "$MVD_FAKE_FAIL_FORMAT" ] && [ "$f" = "$MVD_FAKE_FAIL_FORMAT" ]; then
    if [ -n "$MVD_FAKE_FAIL_OUTPUT" ]; then cat "$MVD_FAKE_FAIL_OUTPUT"; else echo "ERROR: requested format not available"; fi
    exit 1
  fi
  printf '[download] Destination: %s\n' "$file"
  printf 'partial' > "$file.part"
  printf '[download]  50.0%% of 1.00KiB at  2.00KiB/s ETA 00:01\r'
  if [ -n "$MVD_FAKE_HANG_FORMAT" ] && [ "$f" = "$MVD_FAKE_HANG_FORMAT" ]; then
    sleep 30
  fi
  printf '[download] 100.0%% of 1.00KiB at  2.00KiB/s ETA 00:00\n'
  rm -f "$file.part"
  printf 'format %s\n' "$f" > "$file"
done
exit 0
)SH";

// The last argument is the output file. It receives the bytes of the inputs in order, so a test
// can see what was merged. The failure cases exit before the output is emptied, which leaves an
// existing file as it was.
const char *kFFmpeg = R"SH(#!/bin/sh
d=$(dirname "$0")
{ echo ffmpeg; for a in "$@"; do printf '%s\n' "$a"; done; echo '----'; } >> "$d/calls.txt"
echo $$ > "$d/pid"
prev=""; last=""; inputs=""
for a in "$@"; do
  if [ "$prev" = "-i" ]; then
    if [ ! -f "$a" ]; then echo "$a: No such file or directory"; exit 1; fi
    inputs="$inputs
$a"
  fi
  prev="$a"; last="$a"
done
if [ "$MVD_FAKE_FFMPEG_FAIL" = 1 ]; then
  if [ -n "$MVD_FAKE_FAIL_OUTPUT" ]; then cat "$MVD_FAKE_FAIL_OUTPUT" >&2; else echo "Conversion failed!"; fi
  exit 1
fi
if [ "$MVD_FAKE_FFMPEG_FAIL" = subtitle ]; then
  case "$inputs" in *.srt*|*.vtt*) echo "Invalid data found when processing input"; exit 1 ;; esac
fi
echo "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'x':"
printf 'frame=   25 fps=0.0 q=-1.0 size=       1kB time=00:00:01.00 bitrate=   8.0kbits/s speed=10x\r'
printf 'frame=   50 fps=0.0 q=-1.0 Lsize=       2kB time=00:00:02.00 bitrate=   8.0kbits/s speed=10x\n'
: > "$last"
echo "$inputs" | while IFS= read -r f; do [ -n "$f" ] && cat "$f" >> "$last"; done
exit 0
)SH";

bool WriteScript(const QString &path, const char *text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text);
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

FakeEngines::FakeEngines()
{
    WriteScript(EnginePath(), kEngine);
    WriteScript(FFmpegPath(), kFFmpeg);
}

QList<QStringList> FakeEngines::Calls() const
{
    QList<QStringList> calls;
    QFile f(FDir.filePath(QStringLiteral("calls.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return calls;
    QStringList current;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // The dashes end one call. An empty argument is kept because current already holds the
        // program name, while the empty piece after the final newline is dropped.
        if (line == QLatin1String("----")) {
            calls.append(current);
            current.clear();
        } else if (!raw.isEmpty() || !current.isEmpty()) {
            current.append(line);
        }
    }
    return calls;
}

void FakeEngines::ClearCalls() const
{
    // With pid gone too, LastPid returns 0 until the next recorded call.
    QFile::remove(FDir.filePath(QStringLiteral("calls.txt")));
    QFile::remove(FDir.filePath(QStringLiteral("pid")));
}

qint64 FakeEngines::LastPid() const
{
    QFile f(FDir.filePath(QStringLiteral("pid")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toLongLong();
}

void FakeEngines::ResetBehaviour()
{
    qunsetenv("MVD_FAKE_FAIL_FORMAT");
    qunsetenv("MVD_FAKE_HANG_FORMAT");
    qunsetenv("MVD_FAKE_NO_SUBTITLE");
    qunsetenv("MVD_FAKE_FFMPEG_FAIL");
    qunsetenv("MVD_FAKE_SUBTITLE_TEXT");
    qunsetenv("MVD_FAKE_FAIL_OUTPUT");
}

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // Field 3 is the state; a zombie has ended and only waits to be reaped.
    const QByteArray s = stat.readAll();
    // The command name in field 2 may itself hold spaces or brackets, so the search runs from the
    // end: in "12 (a b) Z 1" close is 7 and position 9 holds the state.
    const int close = s.lastIndexOf(')');
    return close < 0 || s.mid(close + 2, 1) != "Z";
}

bool ProcessGroupAlive(qint64 pgid)
{
    if (pgid <= 0)
        return false;
    // Signal 0 delivers nothing and only tests for existence. An error other than ESRCH, such as a
    // missing permission, still means the group is there.
    return ::kill(-pid_t(pgid), 0) == 0 || errno != ESRCH;
}

} // namespace mvdtest
