#!/usr/bin/env python3
"""Benchmarks of Morvane Video Downloader against the bare engines.

Makes its own media with FFmpeg, serves it from 127.0.0.1 (media_server.py), runs every case
several times in a throw-away HOME and prints medians, ratios and the targets. Needs a build
configured with -DMVD_BUILD_BENCH=ON (for bench/mvd_bench), ideally Release.

  python3 bench/bench.py --build build-bench            # all cases
  python3 bench/bench.py --build build-bench --smoke    # tiny sizes, one run each
  python3 bench/bench.py --build build-bench --only info,start --runs 7
  python3 bench/bench.py ... --results out.md           # also write the table as Markdown
  python3 bench/bench.py ... --before OLD/app/morvane    # add, add100, bigchunk, full, mp3, podcast also run an
                                                         # older headless program, alternating with this one
  python3 bench/bench.py ... --engine ../shared/engines/yt-dlp-2026.08.19   # another engine (default: yt-dlp)

Media is made once per build folder (<build>/bench-media) and reused.
"""
import argparse
import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = ["info", "single", "parallel", "project", "window", "start", "parsers", "bigdoc", "bigchunk", "add", "add100",
         "full", "mp3", "pipeline", "clistart", "projectwrite", "realdoc", "feed", "latency", "collections", "writecpu", "importcpu",
         "podcast", "sync", "warm", "biglist"]
REAL_DOC = os.path.join(HERE, "..", "..", "shared", "fixtures", "ytdlp-2023-06_tubesync_metadata_2023-06-29.info.json")
MiB = 1024 * 1024


def log(text):
    print(text, file=sys.stderr, flush=True)


# ------------------------------------------------------------------ processes

class Run:
    """One finished child: wall seconds, own CPU seconds (the process alone), CPU seconds of
    the children it waited for, peak resident memory in KiB, exit status, output."""

    def __init__(self, wall, own_cpu, child_cpu, peak_kb, status, out, err):
        self.wall, self.own_cpu, self.child_cpu = wall, own_cpu, child_cpu
        self.peak_kb, self.status, self.out, self.err = peak_kb, status, out, err


def lowest_priority():
    # As the program starts its engines: a session of their own (which is also a scheduling
    # group of its own where the kernel groups by session) at nice 19.
    os.setsid()
    os.nice(19)


def run(args, env, cwd=None, timeout=900, check=True, idle=False):
    """Runs args and measures it. The child is waited for without being reaped first so its
    own CPU time can still be read from /proc (a zombie keeps its counters). idle=True runs
    it at the lowest priority, as the program runs its engines."""
    out_f = tempfile.TemporaryFile()
    err_f = tempfile.TemporaryFile()
    start = time.monotonic()
    p = subprocess.Popen(args, env=env, cwd=cwd, stdout=out_f, stderr=err_f, stdin=subprocess.DEVNULL,
                         preexec_fn=lowest_priority if idle else None)
    deadline = start + timeout
    while True:
        info = os.waitid(os.P_PID, p.pid, os.WEXITED | os.WNOWAIT | os.WNOHANG)
        if info is not None:
            break
        if time.monotonic() > deadline:
            p.kill()
        time.sleep(0.002)
    wall = time.monotonic() - start
    tick = os.sysconf("SC_CLK_TCK")
    own = child = 0.0
    try:
        with open("/proc/%d/stat" % p.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        # fields[0] is the state (field 3); utime..cstime are fields 14..17
        own = (int(fields[11]) + int(fields[12])) / tick
        child = (int(fields[13]) + int(fields[14])) / tick
    except OSError:
        pass
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    out_f.seek(0)
    err_f.seek(0)
    r = Run(wall, own, child, usage.ru_maxrss, p.returncode, out_f.read().decode("utf-8", "replace"),
            err_f.read().decode("utf-8", "replace"))
    if check and r.status != 0:
        raise SystemExit("command failed (%d): %s\n%s\n%s" % (r.status, " ".join(args), r.out[-2000:], r.err[-2000:]))
    return r


def critical_path(args, env, engine_prefix):
    """Runs args under strace (only execve and exit are stopped, through seccomp) and returns
    (wall, engine, own) in seconds: the program's whole run, the time in which at least one of
    its engines (programs started from engine_prefix) ran, and the rest, which is the time the
    program itself adds on the critical path."""
    trace = tempfile.NamedTemporaryFile(suffix=".strace", delete=False)
    trace.close()
    try:
        run(["strace", "-f", "--seccomp-bpf", "-ttt", "-e", "trace=execve,exit_group", "-o", trace.name] + args, env)
        with open(trace.name) as f:
            lines = [l.split(None, 2) for l in f.read().splitlines()]
    finally:
        os.remove(trace.name)
    main_pid = lines[0][0]
    start = float(lines[0][1])
    end = start
    begun, spans = {}, []
    for pid, t, rest in (l for l in lines if len(l) == 3):
        t = float(t)
        if rest.startswith('execve("' + engine_prefix) and "= 0" in rest:
            begun[pid] = t
        elif rest.startswith("exit_group") or rest.startswith("+++ exited"):
            if pid in begun:
                spans.append((begun.pop(pid), t))
            if pid == main_pid:
                end = t
    spans.sort()
    busy, last = 0.0, start
    for a, b in spans:
        a = max(a, last)
        if b > a:
            busy += b - a
            last = b
    return end - start, busy, (end - start) - busy


class MediaServer:
    def __init__(self, root, rate=0, log=None, latency_ms=0):
        args = [sys.executable, os.path.join(HERE, "media_server.py"), root]
        if rate:
            args += ["--rate", str(rate)]
        if latency_ms:
            args += ["--latency", str(latency_ms)]
        self.log = log
        if log:
            args += ["--log", log]
            open(log, "w").close()
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().split()
        if len(line) != 2 or line[0] != "PORT":
            raise SystemExit("media server did not start")
        self.base = "http://127.0.0.1:%s/" % line[1]

    def url(self, name):
        return self.base + name

    def requests(self):
        """(path, status, bytes) of every request answered since the last clear."""
        if not self.log:
            return []
        with open(self.log) as f:
            return [(p, int(st), int(n)) for p, st, n in (l.split() for l in f if l.strip())]

    def clear(self):
        if self.log:
            open(self.log, "w").close()

    def count(self, suffix):
        return sum(1 for p, _, _ in self.requests() if p.endswith(suffix))

    def bytes_of(self, name):
        return sum(n for p, _, n in self.requests() if p == "/" + name)

    def close(self):
        self.proc.send_signal(signal.SIGINT)
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


# ------------------------------------------------------------------ media

def ffmpeg(args):
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y"] + args, check=True)


def make_clip(path, kind, seconds=2):
    video = "testsrc=size=320x180:rate=25:duration=%d" % seconds
    if kind == "137":
        ffmpeg(["-f", "lavfi", "-i", video, "-an", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                "-movflags", "+faststart", path])
    elif kind == "248":
        ffmpeg(["-f", "lavfi", "-i", video, "-an", "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                "-b:v", "150k", path])
    elif kind == "140":
        ffmpeg(["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=%d" % seconds, "-vn", "-c:a",
                "aac", "-b:a", "64k", path])
    elif kind == "251":
        ffmpeg(["-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000:duration=%d" % seconds, "-vn", "-c:a",
                "libopus", "-b:a", "48k", path])


def make_big(path, size):
    """An MP4 with video and audio of about `size` bytes. Noise keeps the video from
    compressing, so the size is reached in seconds of encoding."""
    ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25,noise=alls=60:allf=t", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100", "-t", "600", "-fs", str(size), "-c:v", "mpeg4", "-q:v", "3",
            "-c:a", "aac", "-b:a", "96k", "-movflags", "+faststart", path])


def manifest(reps, seconds, subtitles=()):
    """A DASH manifest that yt-dlp's generic extractor reads; each Representation id becomes
    a format_id. reps: (id, file, mime, codecs, kind) with kind video/audio/both."""
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" type="static" mediaPresentationDuration="PT%dS" '
            'minBufferTime="PT1S" profiles="urn:mpeg:dash:profile:isoff-on-demand:2011">\n'
            '  <Period id="0" start="PT0S" duration="PT%dS">\n' % (seconds, seconds))
    for rid, path, mime, codecs, kind, width, height in reps:
        bandwidth = max(1000, os.path.getsize(path) * 8 // max(1, seconds))
        name = os.path.basename(path)
        if kind == "audio":
            text += ('    <AdaptationSet mimeType="%s" contentType="audio">\n'
                     '      <Representation id="%s" codecs="%s" audioSamplingRate="44100" bandwidth="%d">'
                     '<BaseURL>%s</BaseURL></Representation>\n    </AdaptationSet>\n'
                     % (mime, rid, codecs, bandwidth, name))
        else:
            text += ('    <AdaptationSet mimeType="%s" contentType="video">\n'
                     '      <Representation id="%s" codecs="%s" width="%d" height="%d" frameRate="25" '
                     'bandwidth="%d"><BaseURL>%s</BaseURL></Representation>\n    </AdaptationSet>\n'
                     % (mime, rid, codecs, width, height, bandwidth, name))
    for lang in subtitles:
        text += ('    <AdaptationSet mimeType="text/vtt" contentType="text" lang="%s">\n'
                 '      <Representation id="sub-%s" bandwidth="256"><BaseURL>%s.vtt</BaseURL></Representation>\n'
                 '    </AdaptationSet>\n' % (lang, lang, lang))
    return text + "  </Period>\n</MPD>\n"


def duration_of(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True).stdout.strip()
    return max(1, int(float(out or "1")))


def prepare_media(folder, smoke):
    """info.mpd (four DASH streams and a subtitle), big.mpd (one stream of video with audio,
    200 MB), par.mpd (one smaller stream for the throttled parallel case)."""
    os.makedirs(folder, exist_ok=True)
    tag = "smoke" if smoke else "full"
    stamp = os.path.join(folder, "ready3-" + tag)
    if os.path.exists(stamp):
        return
    log("making media in %s (once)..." % folder)
    clips = {"137": ("137.mp4", "video/mp4", "avc1.4d400d", "video"),
             "248": ("248.webm", "video/webm", "vp9", "video"),
             "140": ("140.m4a", "audio/mp4", "mp4a.40.2", "audio"),
             "251": ("251.webm", "audio/webm", "opus", "audio")}
    reps = []
    for rid, (name, mime, codecs, kind) in clips.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            make_clip(path, rid)
        # announced as the catalogue's 1080p, which names another site's stream only where it agrees
        reps.append((rid, path, mime, codecs, kind, 1920, 1080))
    with open(os.path.join(folder, "en.vtt"), "w") as f:
        f.write("WEBVTT\nKind: captions\nLanguage: en\n\n00:00:00.000 --> 00:00:01.000\nLine 1\n\n"
                "00:00:01.000 --> 00:00:02.000\nLine 2\n\n")
    with open(os.path.join(folder, "info.mpd"), "w") as f:
        f.write(manifest(reps, 2, ["en"]))

    for name, size in (("big", (2 if smoke else 200) * MiB), ("par", (MiB // 2) if smoke else 16 * MiB)):
        path = os.path.join(folder, "%s-%s.mp4" % (name, tag))
        if not os.path.exists(path) or os.path.getsize(path) < size * 0.9:
            make_big(path, size)
        rep = ("18", path, "video/mp4", "avc1.42001E,mp4a.40.2", "both", 640, 360)
        with open(os.path.join(folder, "%s-%s.mpd" % (name, tag)), "w") as f:
            f.write(manifest([rep], duration_of(path)))
    open(stamp, "w").close()


# ------------------------------------------------------------------ sandbox

def sandbox_env(root):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "MVD_"))}
    for sub in ("home", "data", "config", "cache", "runtime", "docs"):
        os.makedirs(os.path.join(root, sub), mode=0o700, exist_ok=True)
    env.update(HOME=os.path.join(root, "home"), XDG_DATA_HOME=os.path.join(root, "data"),
               XDG_CONFIG_HOME=os.path.join(root, "config"), XDG_CACHE_HOME=os.path.join(root, "cache"),
               XDG_RUNTIME_DIR=os.path.join(root, "runtime"), TMPDIR=os.path.join(root, "runtime"),
               LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen", NO_PROXY="127.0.0.1", no_proxy="127.0.0.1")
    settings = os.path.join(root, "data", "MorvaneVideoDownloader")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, "settings.ini"), "w") as f:
        f.write("[General]\nUseOnlineCache=0\nOverwrite=1\nCheckUpdateAtStart=0\nCheckBackendAtStart=0\n"
                "RestoreSession=0\n")
    return env


# ------------------------------------------------------------------ cases

def median(values):
    return statistics.median(values) if values else float("nan")


class Bench:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.morvane = os.path.join(self.build, "app", "morvane")
        # The window built with its timing probe (bench/probe); an older tree built before the
        # probe moved out of the program has it in the program itself.
        self.window = os.path.join(self.build, "app", "MorvaneVideoDownloaderBench")
        if not os.path.exists(self.window):
            self.window = os.path.join(self.build, "app", "MorvaneVideoDownloader")
        self.tool = os.path.join(self.build, "bench", "mvd_bench")
        self.before = os.path.abspath(args.before) if args.before else None
        self.ytdlp = os.path.abspath(args.engine) if args.engine else shutil.which("yt-dlp") or "/usr/bin/yt-dlp"
        self.runs = 1 if args.smoke else args.runs
        self.tag = "smoke" if args.smoke else "full"
        self.media = os.path.join(self.build, "bench-media")
        self.tmp = tempfile.mkdtemp(prefix="mvd-bench-")
        self.env = sandbox_env(os.path.join(self.tmp, "sandbox"))
        # The program runs the copies of the engines it keeps in its data folder.
        self.engine_prefix = os.path.join(self.env["XDG_DATA_HOME"], "MorvaneVideoDownloader") + "/"
        # That copy is a thin wrapper that counts its starts before it becomes the engine
        # (the program keeps a copy it finds there).
        self.starts_file = os.path.join(self.tmp, "engine-starts")
        wrapper = self.engine_prefix + "yt-dlp"
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\necho x >> "%s"\nexec "%s" "$@"\n' % (self.starts_file, self.ytdlp))
        os.chmod(wrapper, 0o755)
        self.rows = []  # (case, measure, value, target, ok)
        prepare_media(self.media, args.smoke)
        self.server = MediaServer(self.media, log=os.path.join(self.tmp, "requests.log"))

    def engine_starts(self):
        """Engine starts of the programs since the last call."""
        try:
            with open(self.starts_file) as f:
                n = len(f.read().split())
        except OSError:
            n = 0
        open(self.starts_file, "w").close()
        return n

    def close(self):
        self.server.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def row(self, case, measure, value, target, ok):
        self.rows.append((case, measure, value, target, ok))
        log("  %-9s %-44s %-14s target %-10s %s" % (case, measure, value, target,
                                                      "" if ok is None else ("ok" if ok else "MISSED")))

    def out_dir(self, name):
        path = os.path.join(self.tmp, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def project(self, name, manifest_name, count):
        """A project of `count` videos made from one exported video of `manifest_name`."""
        path = os.path.join(self.tmp, name)
        if os.path.exists(path):
            return path
        template = os.path.join(self.tmp, "template-" + manifest_name + ".mrq")
        if not os.path.exists(template):
            run([self.morvane, "export", template, self.server.url(manifest_name)], self.env)
        run([self.tool, "make-project", template, path, str(count)], self.env)
        return path

    # -- info
    def case_info(self):
        link = self.server.url("info.mpd")
        ours, engine, idle, same = [], [], [], []
        run([self.ytdlp, "-j", link], self.env)  # warms the page cache of the engine
        for _ in range(self.runs):
            engine.append(run([self.ytdlp, "-j", link], self.env).wall)
            idle.append(run([self.ytdlp, "-j", link], self.env, idle=True).wall)
            same.append(run([self.ytdlp, "--all-subs", "-j", "--no-playlist", "--playlist-start", "1",
                             "--playlist-end", "1", "--", link], self.env, idle=True).wall)
            ours.append(run([self.morvane, "info", link], self.env).wall)
        m, e, i, c = median(ours), median(engine), median(idle), median(same)
        self.row("info", "morvane info (s)", "%.3f" % m, "", None)
        self.row("info", "yt-dlp -j (s)", "%.3f" % e, "", None)
        self.row("info", "yt-dlp -j at the engines' priority, nice 19 (s)", "%.3f" % i, "", None)
        self.row("info", "ratio to yt-dlp -j", "%.3f" % (m / e), "<= 1.05", m / e <= 1.05)
        self.row("info", "ratio to yt-dlp -j at the same priority", "%.3f" % (m / i), "<= 1.05", m / i <= 1.05)
        # The program's own engine command (its engine log shows it), bare.
        self.row("info", "the program's engine command, bare, same priority (s)", "%.3f" % c, "", None)
        self.row("info", "ratio to its own engine command", "%.3f" % (m / c), "<= 1.05", m / c <= 1.05)
        if shutil.which("strace"):
            paths = [critical_path([self.morvane, "info", link], self.env, self.engine_prefix)
                     for _ in range(self.runs)]
            own = median([p[2] for p in paths])
            share = median([p[2] / p[1] for p in paths])
            self.row("info", "time the program adds to its engine run (ms)", "%.1f" % (own * 1000), "", None)
            self.row("info", "critical-path ratio (1 + added / engine)", "%.3f" % (1 + share), "<= 1.05",
                     1 + share <= 1.05)

    # -- single download
    def case_single(self):
        link = self.server.url("big-%s.mpd" % self.tag)
        ours, engine, steps, cpu, cpu_children = [], [], [], [], []
        one = ["--no-playlist", "--playlist-start", "1", "--playlist-end", "1"]
        for _ in range(self.runs):
            d = self.out_dir("single-engine")
            engine.append(run([self.ytdlp, "-f", "18", "-o", os.path.join(d, "%(title)s.%(ext)s"), "--", link],
                              self.env).wall)
            # The two engine runs the program makes for this (its engine log shows them), run
            # bare: what is left above their sum is the program's own cost.
            d = self.out_dir("single-steps")
            steps.append(run([self.ytdlp, "--all-subs", "-j"] + one + ["--", link], self.env, idle=True).wall
                         + run([self.ytdlp, "-o", os.path.join(d, "x.mp4"), "-i"] + one
                               + ["-f", "18", "-v", "-c", "-w", "--", link], self.env, idle=True).wall)
            d = self.out_dir("single-ours")
            r = run([self.morvane, "download", "--again", link, "--format", "360p MP4", "--output", d], self.env)
            ours.append(r.wall)
            cpu.append(r.own_cpu)
            cpu_children.append(r.child_cpu)
            got = [f for f in os.listdir(d) if os.path.isfile(os.path.join(d, f))]
            if not got:
                raise SystemExit("morvane download produced no file:\n" + r.err[-2000:])
        m, e = median(ours), median(engine)
        share = median([c / w for c, w in zip(cpu, ours)])
        self.row("single", "morvane download (s)", "%.3f" % m, "", None)
        self.row("single", "yt-dlp -f (s)", "%.3f" % e, "", None)
        self.row("single", "ratio", "%.3f" % (m / e), "<= 1.03", m / e <= 1.03)
        st = median(steps)
        self.row("single", "the program's two engine runs, bare, same priority (s)", "%.3f" % st, "", None)
        self.row("single", "ratio to its own engine runs", "%.3f" % (m / st), "<= 1.03", m / st <= 1.03)
        self.row("single", "morvane own CPU (s)", "%.3f" % median(cpu), "", None)
        self.row("single", "own CPU / wall", "%.1f%%" % (100 * share), "<= 3%", share <= 0.03)
        self.row("single", "engine+FFmpeg CPU under morvane (s)", "%.3f" % median(cpu_children), "", None)
        if shutil.which("strace"):
            paths = []
            for _ in range(self.runs):
                d = self.out_dir("single-traced")
                paths.append(critical_path([self.morvane, "download", "--again", link, "--format", "360p MP4", "--output", d],
                                           self.env, self.engine_prefix))
            own = median([p[2] for p in paths])
            share = median([p[2] / p[1] for p in paths])
            self.row("single", "time the program adds to its engine runs (ms)", "%.1f" % (own * 1000), "", None)
            self.row("single", "critical-path ratio (1 + added / engines)", "%.3f" % (1 + share), "<= 1.03",
                     1 + share <= 1.03)

    # -- adding many links
    def links(self, count):
        # One manifest under many addresses: the query makes every link its own video.
        return [self.server.url("info.mpd?v=%d" % i) for i in range(count)]

    def set_process_count(self, n):
        path = os.path.join(self.env["XDG_DATA_HOME"], "MorvaneVideoDownloader", "settings.ini")
        with open(path) as f:
            lines = [l for l in f.read().splitlines() if not l.startswith("ProcessCount=")]
        i = lines.index("[General]") + 1
        lines.insert(i, "ProcessCount=%d" % n)
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")

    def case_add(self):
        """morvane export of 10 links against one bare yt-dlp -j over the same links."""
        links = self.links(3 if self.args.smoke else 10)
        self.set_process_count(1)
        ours, engine, starts, old, old_starts = [], [], [], [], []
        run([self.ytdlp, "-j"] + links[:1], self.env)
        out = os.path.join(self.tmp, "add.mrq")
        for _ in range(self.runs):
            engine.append(run([self.ytdlp, "-j", "--"] + links, self.env).wall)
            self.server.clear()
            self.engine_starts()
            r = run([self.morvane, "export", out] + links, self.env)
            ours.append(r.wall)
            starts.append(self.engine_starts())
            os.remove(out)
            if self.before:
                old.append(run([self.before, "export", out] + links, self.env).wall)
                old_starts.append(self.engine_starts())
                os.remove(out)
        m, e = median(ours), median(engine)
        n = len(links)
        if old:
            self.row("add", "before: export of %d links (s)" % n, "%.3f" % median(old), "", None)
            self.row("add", "before: ratio", "%.3f" % (median(old) / e), "", None)
            self.row("add", "before: engine starts", "%d" % max(old_starts), "", None)
        self.row("add", "morvane export of %d links (s)" % n, "%.3f" % m, "", None)
        self.row("add", "yt-dlp -j over the %d links (s)" % n, "%.3f" % e, "", None)
        self.row("add", "ratio", "%.3f" % (m / e), "<= 1.3", m / e <= 1.3)
        self.row("add", "engine starts", "%d" % max(starts), "1", max(starts) == 1)

    def case_add100(self):
        """100 links with ProcessCount 4 against four bare chunked yt-dlp -j runs side by side."""
        links = self.links(8 if self.args.smoke else 100)
        self.set_process_count(4)
        ours, engine, old, starts = [], [], [], []
        out = os.path.join(self.tmp, "add100.mrq")
        try:
            for i in range(self.runs):
                start = time.monotonic()
                procs = [subprocess.Popen([self.ytdlp, "-j", "--"] + links[k::4], env=self.env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for k in range(4)]
                for p in procs:
                    p.wait()
                engine.append(time.monotonic() - start)
                self.engine_starts()
                ours.append(run([self.morvane, "export", out] + links, self.env).wall)
                starts.append(self.engine_starts())
                os.remove(out)
                if self.before and i == 0:  # one engine start per link: one run is plenty
                    old.append(run([self.before, "export", out] + links, self.env).wall)
                    os.remove(out)
        finally:
            self.set_process_count(1)
        m, e = median(ours), median(engine)
        if old:
            self.row("add100", "before: export of %d links (s)" % len(links), "%.2f" % median(old), "", None)
            self.row("add100", "before: ratio", "%.3f" % (median(old) / e), "", None)
        self.row("add100", "morvane export of %d links, ProcessCount 4 (s)" % len(links), "%.2f" % m, "", None)
        self.row("add100", "4 bare yt-dlp -j runs side by side (s)", "%.2f" % e, "", None)
        self.row("add100", "ratio", "%.3f" % (m / e), "<= 1.2", m / e <= 1.2)
        self.row("add100", "engine starts", "%d" % max(starts), "4", max(starts) == 4)

    def case_full(self):
        """One download of video, audio and subtitle against the bare engine doing the same job."""
        link = self.server.url("info.mpd")
        ours, engine, manifests, old, old_manifests = [], [], [], [], []
        for _ in range(self.runs):
            if self.before:
                d = self.out_dir("full-before")
                self.server.clear()
                self.engine_starts()
                old.append(run([self.before, "download", "--again", link, "--format", "1080p MP4", "--subtitle", "en",
                                "--output", d], self.env).wall)
                old_manifests.append((self.server.count(".mpd"), self.engine_starts()))
            d = self.out_dir("full-engine")
            # The program runs its engines at nice 19: the bare engine runs at the same priority.
            engine.append(run([self.ytdlp, "-f", "137+140", "--write-subs", "--sub-langs", "en", "--embed-subs",
                               "-o", os.path.join(d, "%(title)s.%(ext)s"), "--", link], self.env, idle=True).wall)
            d = self.out_dir("full-ours")
            self.server.clear()
            self.engine_starts()
            r = run([self.morvane, "download", "--again", link, "--format", "1080p MP4", "--subtitle", "en", "--output", d],
                    self.env)
            ours.append(r.wall)
            manifests.append((self.server.count(".mpd"), self.engine_starts()))
            if not os.listdir(d):
                raise SystemExit("morvane download produced no file:\n" + r.err[-2000:])
        m, e = median(ours), median(engine)
        if old:
            self.row("full", "before: download (s)", "%.3f" % median(old), "", None)
            self.row("full", "before: ratio", "%.3f" % (median(old) / e), "", None)
            self.row("full", "before: manifest requests / engine starts per download",
                     "%d / %d" % max(old_manifests), "", None)
        self.row("full", "morvane download 1080p MP4 + en subtitle (s)", "%.3f" % m, "", None)
        self.row("full", "yt-dlp -f 137+140 --write-subs --embed-subs (s)", "%.3f" % e, "", None)
        self.row("full", "ratio (same priority)", "%.3f" % (m / e), "<= 1.1", m / e <= 1.1)
        self.row("full", "manifest requests / engine starts per download", "%d / %d" % max(manifests), "1 / 1",
                 max(manifests) == (1, 1))

    def case_mp3(self):
        """MP3 from a video row: which streams the server had to send, and the time against
        the bare engine's own MP3 (yt-dlp -x --audio-format mp3) at the same priority."""
        link = self.server.url("info.mpd")
        ours, engine, old, starts = [], [], [], []
        for _ in range(self.runs):
            d = self.out_dir("mp3-engine")
            engine.append(run([self.ytdlp, "-x", "--audio-format", "mp3", "-o", os.path.join(d, "%(title)s.%(ext)s"),
                               "--", link], self.env, idle=True).wall)
            d = self.out_dir("mp3-timed")
            self.engine_starts()
            ours.append(run([self.morvane, "download", "--again", link, "--format", "1080p MP4", "--convert", "Audio only: MP3",
                             "--output", d], self.env).wall)
            starts.append(self.engine_starts())
            if self.before:
                old.append(run([self.before, "download", "--again", link, "--format", "1080p MP4", "--convert",
                                "Audio only: MP3", "--output", self.out_dir("mp3-before-timed")], self.env).wall)
                self.engine_starts()
        m, e = median(ours), median(engine)
        if old:
            self.row("mp3", "before: MP3 (s) / ratio", "%.3f / %.3f" % (median(old), median(old) / e), "", None)
        self.row("mp3", "morvane download --convert \"Audio only: MP3\" (s)", "%.3f" % m, "", None)
        self.row("mp3", "yt-dlp -x --audio-format mp3 (s)", "%.3f" % e, "", None)
        self.row("mp3", "ratio (same priority)", "%.3f" % (m / e), "<= 1.1", m / e <= 1.1)
        self.row("mp3", "engine starts", "%d" % max(starts), "1", max(starts) == 1)
        if self.before:
            self.server.clear()
            run([self.before, "download", "--again", link, "--format", "1080p MP4", "--convert", "Audio only: MP3",
                 "--output", self.out_dir("mp3-before")], self.env)
            self.row("mp3", "before: video stream bytes served",
                     "%d" % (self.server.bytes_of("137.mp4") + self.server.bytes_of("248.webm")), "", None)
        d = self.out_dir("mp3")
        self.server.clear()
        r = run([self.morvane, "download", "--again", link, "--format", "1080p MP4", "--convert", "Audio only: MP3",
                 "--output", d], self.env)
        if not [f for f in os.listdir(d) if f.endswith(".mp3")]:
            raise SystemExit("no MP3 was made:\n" + r.err[-2000:])
        video = self.server.bytes_of("137.mp4") + self.server.bytes_of("248.webm")
        audio = self.server.bytes_of("140.m4a") + self.server.bytes_of("251.webm")
        self.row("mp3", "video stream bytes served", "%d" % video, "0", video == 0)
        self.row("mp3", "audio stream bytes served", "%d" % audio, "", None)

    # -- pipeline
    def pipeline_media(self):
        """pipe-<tag>.mpd: a video-only stream (12 MB; 1 MB in smoke mode), the small audio
        stream and the English subtitle of info.mpd."""
        video = os.path.join(self.media, "pv-%s.mp4" % self.tag)
        size = (1 if self.args.smoke else 12) * MiB
        if not os.path.exists(video) or os.path.getsize(video) < size * 0.9:
            ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25,noise=alls=60:allf=t", "-t", "600", "-fs",
                    str(size), "-an", "-c:v", "mpeg4", "-q:v", "3", "-movflags", "+faststart", video])
        seconds = duration_of(video)
        reps = [("137", video, "video/mp4", "avc1.4d400d", "video", 1920, 1080),
                ("140", os.path.join(self.media, "140.m4a"), "audio/mp4", "mp4a.40.2", "audio", 1920, 1080)]
        name = "pipe-%s.mpd" % self.tag
        with open(os.path.join(self.media, name), "w") as f:
            f.write(manifest(reps, seconds, ["en"]))
        return name

    def case_pipeline(self):
        """8 videos (video, audio and subtitle joined into MP4), 4 at a time, every connection
        at 2 MB/s: morvane download --parallel 4 against four bare engines side by side with
        two of the links each, both at nice 19."""
        name = self.pipeline_media()
        throttled = MediaServer(self.media, rate=2 * MiB)
        try:
            links = [throttled.url("%s?v=%d" % (name, i)) for i in range(8)]
            ours, bare, starts, old = [], [], [], []
            for _ in range(self.runs):
                d = self.out_dir("pipe-bare")
                start = time.monotonic()
                procs = [subprocess.Popen([self.ytdlp, "-f", "137+140", "--write-subs", "--sub-langs", "en",
                                           "--embed-subs", "-o", os.path.join(d, "%d-%%(autonumber)s.%%(ext)s" % k),
                                           "--"] + links[k::4], env=self.env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL, preexec_fn=lowest_priority) for k in range(4)]
                for p in procs:
                    p.wait()
                bare.append(time.monotonic() - start)
                if len([f for f in os.listdir(d) if f.endswith(".mp4")]) != 8:
                    raise SystemExit("the bare engines did not download 8 videos: %s" % os.listdir(d))
                d = self.out_dir("pipe-ours")
                self.engine_starts()
                r = run([self.morvane, "download", "--again"] + links + ["--format", "1080p MP4", "--subtitle", "en",
                                                              "--parallel", "4", "--output", d], self.env)
                if "Successful downloads 8." not in r.out:
                    raise SystemExit("the pipeline did not download 8 videos:\n" + r.out + r.err[-2000:])
                ours.append(r.wall)
                starts.append(self.engine_starts())
                if self.before:
                    d = self.out_dir("pipe-before")
                    old.append(run([self.before, "download", "--again"] + links + ["--format", "1080p MP4", "--subtitle", "en",
                                                                       "--parallel", "4", "--output", d],
                                   self.env).wall)
                    self.engine_starts()
        finally:
            throttled.close()
        m, e = median(ours), median(bare)
        if old:
            self.row("pipeline", "before: 8 videos, --parallel 4 (s) / ratio", "%.2f / %.3f" % (median(old), median(old) / e),
                     "", None)
        self.row("pipeline", "8 videos, --parallel 4 (s)", "%.2f" % m, "", None)
        self.row("pipeline", "4 bare engines side by side, 2 links each (s)", "%.2f" % e, "", None)
        self.row("pipeline", "ratio (same priority)", "%.3f" % (m / e), "<= 1.05", m / e <= 1.05)
        self.row("pipeline", "engine starts", "%d" % max(starts), "8", None)

    # -- playlists
    def case_feed(self):
        """A feed of 200 episodes added and learned by the program (its listing, then the
        details in ranges, one per slot, 4 slots) against one bare yt-dlp -j FEED."""
        count = 20 if self.args.smoke else 200
        feed = self.server.url("feed-%d.xml" % count)
        self.set_process_count(4)
        ours, bare, starts, old = [], [], [], []
        out = os.path.join(self.tmp, "feed.mrq")
        try:
            run([self.ytdlp, "-j", feed], self.env, idle=True)  # warms the page cache of the engine
            for _ in range(self.runs):
                r = run([self.ytdlp, "-j", feed], self.env, idle=True)
                bare.append(r.wall)
                if len(r.out.splitlines()) != count:
                    raise SystemExit("the bare engine did not list %d entries" % count)
                self.engine_starts()
                r = run([self.morvane, "export", out, "--playlist", feed], self.env)
                ours.append(r.wall)
                starts.append(self.engine_starts())
                os.remove(out)
                if self.before:
                    old.append(run([self.before, "export", out, "--playlist", feed], self.env).wall)
                    self.engine_starts()
                    os.remove(out)
        finally:
            self.set_process_count(1)
        m, e = median(ours), median(bare)
        if old:
            self.row("feed", "before: export of the feed (s) / ratio", "%.2f / %.3f" % (median(old), median(old) / e),
                     "", None)
        self.row("feed", "morvane export --playlist, %d entries, 4 slots (s)" % count, "%.2f" % m, "", None)
        self.row("feed", "yt-dlp -j FEED, same priority (s)", "%.2f" % e, "", None)
        self.row("feed", "ratio", "%.3f" % (m / e), "<= 1.0", m / e <= 1.0)
        self.row("feed", "engine starts", "%d" % max(starts), "", None)

    def case_latency(self):
        """24 links on a site that answers every request after 250 ms: morvane export with 4
        slots against one bare sequential yt-dlp -j over the same links."""
        slow = MediaServer(self.media, latency_ms=250)
        self.set_process_count(4)
        ours, bare, starts, old = [], [], [], []
        out = os.path.join(self.tmp, "latency.mrq")
        try:
            links = [slow.url("info.mpd?v=%d" % i) for i in range(8 if self.args.smoke else 24)]
            for _ in range(self.runs):
                bare.append(run([self.ytdlp, "-j", "--"] + links, self.env, idle=True).wall)
                self.engine_starts()
                ours.append(run([self.morvane, "export", out] + links, self.env).wall)
                starts.append(self.engine_starts())
                os.remove(out)
                if self.before:
                    old.append(run([self.before, "export", out] + links, self.env).wall)
                    self.engine_starts()
                    os.remove(out)
        finally:
            self.set_process_count(1)
            slow.close()
        m, e = median(ours), median(bare)
        if old:
            self.row("latency", "before: export (s) / ratio", "%.2f / %.3f" % (median(old), median(old) / e), "", None)
        self.row("latency", "morvane export of %d links, 4 slots, 250 ms per answer (s)" % len(links), "%.2f" % m, "",
                 None)
        self.row("latency", "yt-dlp -j over the links, same priority (s)", "%.2f" % e, "", None)
        self.row("latency", "ratio", "%.3f" % (m / e), "<= 0.4", m / e <= 0.4)
        self.row("latency", "engine starts", "%d" % max(starts), "4", None)

    # -- parallel
    def case_parallel(self):
        rate = 2 * MiB
        throttled = MediaServer(self.media, rate=rate)
        try:
            saved, self.server = self.server, throttled
            project = self.project("par8-%s.mrq" % self.tag, "par-%s.mpd" % self.tag, 8)
            # The project holds the throttled server's address; rewrite nothing, use it as is.
        finally:
            self.server = saved
        try:
            times = {1: [], 4: []}
            for _ in range(self.runs):
                for n in (4, 1):
                    d = self.out_dir("par-%d" % n)
                    r = run([self.morvane, "batch", "--again", project, "--parallel", str(n), "--output", d], self.env)
                    if "Successful downloads 8." not in r.out:
                        raise SystemExit("parallel batch did not download 8 videos:\n" + r.out + r.err[-2000:])
                    times[n].append(r.wall)
            one, four = median(times[1]), median(times[4])
            self.row("parallel", "--parallel 1 (s)", "%.2f" % one, "", None)
            self.row("parallel", "--parallel 4 (s)", "%.2f" % four, "", None)
            self.row("parallel", "speed-up", "%.2f" % (one / four), ">= 3.5", one / four >= 3.5)
        finally:
            throttled.close()
            # The next project of this name must point at a live server.
            os.remove(project)

    # -- project
    def case_project(self):
        count = 50 if self.args.smoke else 1000
        project = self.project("list%d.mrq" % count, "info.mpd", count)
        self.row("project", "project file size (MB)", "%.1f" % (os.path.getsize(project) / 1e6), "", None)
        walls, peaks = [], []
        for _ in range(max(self.runs, 3) if not self.args.smoke else 1):
            r = run([self.morvane, "list", project], self.env)
            lines = [l for l in r.out.splitlines() if l]
            if len(lines) != count:
                raise SystemExit("morvane list printed %d rows, expected %d" % (len(lines), count))
            walls.append(r.wall)
            peaks.append(r.peak_kb / 1024)
        self.row("project", "morvane list of %d videos (s)" % count, "%.3f" % median(walls), "< 1 s",
                 median(walls) < 1)
        self.row("project", "peak memory (MB)", "%.1f" % max(peaks), "< 150 MB", max(peaks) < 150)

    def case_projectwrite(self):
        """The project writer alone: a 1,000-row project read once and written again."""
        count = 50 if self.args.smoke else 1000
        project = self.project("list%d.mrq" % count, "info.mpd", count)
        out = os.path.join(self.out_dir("projectwrite"), "again.mrq")
        r = run([self.tool, "write-project", project, out, "1" if self.args.smoke else str(max(self.runs, 7))], self.env)
        ms, rows = r.out.split()
        if int(rows) != count or subprocess.run(["unzip", "-tq", out], capture_output=True).returncode != 0:
            raise SystemExit("the written project does not hold %d rows or does not test clean" % count)
        self.row("projectwrite", "project writer, %d rows (ms, load %s)" % (count, open("/proc/loadavg").read().split()[0]),
                 ms, "< 200 ms", float(ms) < 200)

    def case_writecpu(self):
        """The project writer's CPU time per write of 1,000 rows: the process's CPU over 11
        writes less its CPU over one, divided by 10 (the read and the start drop out). CPU
        time stays readable when other programs load the machine; wall time does not."""
        count = 50 if self.args.smoke else 1000
        project = self.project("list%d.mrq" % count, "info.mpd", count)
        out = os.path.join(self.out_dir("writecpu"), "again.mrq")
        cpu = {}
        for writes in (1, 11):
            r = run([self.tool, "write-project", project, out, str(writes)], self.env)
            cpu[writes] = r.own_cpu
        per_write = (cpu[11] - cpu[1]) / 10 * 1000
        ok = subprocess.run(["unzip", "-tq", out], capture_output=True).returncode == 0
        self.row("writecpu", "project writer CPU per write, %d rows (ms, load %s)"
                 % (count, open("/proc/loadavg").read().split()[0]), "%.0f" % per_write, "< 200 ms",
                 per_write < 200 and ok)
        self.row("writecpu", "written file tests clean (unzip -t), size (MB)",
                 "%s, %.1f" % ("yes" if ok else "NO", os.path.getsize(out) / 1e6), "", ok)

    def case_importcpu(self):
        """The window's import of long lists with its CPU time beside the wall time, one run
        per size (--window-rows), the load given with every figure."""
        counts = [50] if self.args.smoke else [int(c) for c in self.args.window_rows.split(",")]
        for count in counts:
            project = self.project("list%d.mrq" % count, "info.mpd", count)
            load = open("/proc/loadavg").read().split()[0]
            v = self.probe({"MVD_BENCH_IMPORT": project}, timeout=self.args.window_timeout)
            if int(v.get("rows", 0)) != count:
                raise SystemExit("the window shows %d rows, expected %d" % (v.get("rows", 0), count))
            goal = {10000: 2000, 100000: 15000}.get(count)
            self.row("importcpu", "import of %d videos: wall / CPU (s, load %s)" % (count, load),
                     "%.2f / %.2f" % (v["import_ms"] / 1000, v.get("import_cpu_ms", float("nan")) / 1000),
                     "<= %d s" % (goal / 1000) if goal else "", v["import_ms"] <= goal if goal else None)
            self.row("importcpu", "peak memory / longest import stall, %d rows (MB / ms)" % count,
                     "%.0f / %.0f" % (v["peak_kb"] / 1024, v.get("import_stall_ms", float("nan"))),
                     "<= 200 MB / <= 100 ms" if count == 10000 else "<= 100 ms",
                     (v["peak_kb"] / 1024 <= 200 if count == 10000 else True) and v.get("import_stall_ms", 0) <= 100)

    # -- headless program start-up
    def case_clistart(self):
        libs = subprocess.run(["ldd", self.morvane], capture_output=True, text=True).stdout
        gui = sorted({l.split()[0] for l in libs.splitlines()
                      if any(n in l for n in ("libQt6Gui", "libX11", "libEGL", "libfontconfig", "libxcb"))})
        self.row("clistart", "GUI libraries loaded by morvane", ", ".join(gui) or "none", "none", not gui)
        self.row("clistart", "libraries loaded by morvane", str(len(libs.splitlines())), "", None)
        walls = []
        for _ in range(5 if self.args.smoke else 100):
            t = time.perf_counter()
            subprocess.run([self.morvane, "--version"], stdout=subprocess.DEVNULL, env=self.env, check=True)
            walls.append((time.perf_counter() - t) * 1000)
        self.row("clistart", "morvane --version, median of %d (ms, load %s)" % (len(walls), open("/proc/loadavg").read().split()[0]),
                 "%.1f" % median(walls), "< 15 ms", median(walls) < 15)

    # -- a large real engine document: memory per MB of document
    def case_realdoc(self):
        if not os.path.exists(REAL_DOC):
            log("realdoc: %s is not there, skipped" % REAL_DOC)
            return
        sizes = [1, 2] if self.args.smoke else [8, 24]
        peaks = []
        for mib in sizes:
            root = self.out_dir("realdoc-%d" % mib)
            env = sandbox_env(os.path.join(root, "sandbox"))
            doc_path = os.path.join(root, "doc.json")
            with open(doc_path, "w") as f:
                f.write(real_document(mib * MiB) + "\n")
            engine = os.path.join(env["XDG_DATA_HOME"], "MorvaneVideoDownloader", "yt-dlp")
            with open(engine, "w") as f:
                f.write("#!/bin/sh\nexec cat '%s'\n" % doc_path)
            os.chmod(engine, 0o755)
            r = run([self.morvane, "info", "http://127.0.0.1:9/realdoc"], env, check=False)
            if r.status != 0:
                raise SystemExit("morvane info of the %d MiB real document failed (%d):\n%s" % (mib, r.status, r.err[-2000:]))
            peaks.append((os.path.getsize(doc_path), r.peak_kb * 1024))
            self.row("realdoc", "morvane info, %.1f MB real document: peak memory (MB)" % (peaks[-1][0] / 1e6),
                     "%.0f" % (peaks[-1][1] / 1e6), "", None)
        (s0, p0), (s1, p1) = peaks
        per_mb = (p1 - p0) / (s1 - s0)
        self.row("realdoc", "peak memory growth per MB of document (MB, load %s)" % open("/proc/loadavg").read().split()[0],
                 "%.2f" % per_mb, "<= 3", per_mb <= 3)

    # -- window
    def probe(self, extra, window=None, timeout=300, env=None):
        env = dict(env or self.env, MVD_BENCH_PROBE="1", MVD_BENCH_T0=str(time.time_ns()), **extra)
        r = run([window or self.window], env, timeout=timeout, check=False)
        values = {}
        for line in r.err.splitlines():
            if line.startswith("MVD_BENCH "):
                key, _, value = line[10:].partition("=")
                values[key] = float(value)
        if "shown_ms" not in values:
            raise SystemExit("the window printed no timing:\n" + r.err[-3000:])
        values["wall_s"] = r.wall
        values["max_rss_kb"] = r.peak_kb
        return values

    def case_window(self):
        counts = [50] if self.args.smoke else [int(c) for c in self.args.window_rows.split(",")]
        # An older window program beside this one (--before-window), run alternately.
        sides = [("after", self.window)]
        if self.args.before_window:
            sides.insert(0, ("before", self.args.before_window))
        for count in counts:
            project = self.project("list%d.mrq" % count, "info.mpd", count)
            runs = 1 if self.args.smoke or count >= 10000 else 3
            found = {side: [] for side, _ in sides}
            for _ in range(runs):
                for side, program in sides:
                    log("window %s, %d rows (load %s)" % (side, count, open("/proc/loadavg").read().split()[0]))
                    v = self.probe({"MVD_BENCH_IMPORT": project}, program, timeout=self.args.window_timeout)
                    if "import_ms" not in v:
                        v = {"timeout": True, "wall_s": v["wall_s"]}
                    elif int(v.get("rows", 0)) != count:
                        raise SystemExit("the window shows %d rows, expected %d" % (v.get("rows", 0), count))
                    v["load"] = open("/proc/loadavg").read().split()[0]
                    found[side].append(v)
            for side, _ in sides:
                results = [v for v in found[side] if "import_ms" in v]
                label = "" if len(sides) == 1 else " (%s)" % side
                if not results:
                    self.row("window", "import of %d videos until shown%s (s)" % (count, label),
                             "not done in %d s" % self.args.window_timeout, "", False)
                    continue
                get = lambda k: median([v[k] for v in results if k in v]) if any(k in v for v in results) else float("nan")
                load = ", ".join(v["load"] for v in found[side])
                import_goal = {10000: 2000, 100000: 15000}.get(count)
                self.row("window", "import of %d videos until shown%s (s)" % (count, label),
                         "%.2f (load %s)" % (get("import_ms") / 1000, load),
                         "<= %d s" % (import_goal / 1000) if import_goal else "",
                         get("import_ms") <= import_goal if import_goal else None)
                mem_goal = 200 if count == 10000 else None
                self.row("window", "peak memory after import, %d rows%s (MB)" % (count, label),
                         "%.0f" % (get("peak_kb") / 1024), "<= 200 MB" if mem_goal else "",
                         get("peak_kb") / 1024 <= mem_goal if mem_goal else None)
                if any("longest_stall_ms" in v for v in results):
                    self.row("window", "longest event-loop stall, import / 1,000 rows' progress, %d rows%s (ms)"
                             % (count, label),
                             "%.0f / %.0f" % (get("import_stall_ms"), get("progress_stall_ms")), "<= 100 ms",
                             get("longest_stall_ms") <= 100)
                self.row("window", "wheel step + repaint, p95 / max, %d rows%s (ms)" % (count, label),
                         "%.2f / %.2f" % (get("scroll_p95_ms"), get("scroll_max_ms")), "p95 < 16 ms",
                         get("scroll_p95_ms") < 16)

    # -- a list of any size: import, the list kept as it changes, export, the save on
    # quitting, the return at the next start, Clear List, and `morvane list` of the export
    def case_biglist(self):
        count = 200 if self.args.smoke else self.args.list_rows
        project = self.project("list%d.mrq" % count, "info.mpd", count)
        load = lambda: open("/proc/loadavg").read().split()[0]
        exported = os.path.join(self.out_dir("biglist"), "exported.mrq")
        timeout = max(self.args.window_timeout, 600)
        # A sandbox of its own in which the list is kept between runs.
        root = os.path.join(self.tmp, "biglist-sandbox")
        shutil.rmtree(root, ignore_errors=True)
        env = sandbox_env(root)
        ini = os.path.join(root, "data", "MorvaneVideoDownloader", "settings.ini")
        with open(ini) as f:
            text = f.read().replace("RestoreSession=0", "RestoreSession=1")
        with open(ini, "w") as f:
            f.write(text)
        log("biglist: import, keep, export, quit, %d rows (load %s)" % (count, load()))
        a = self.probe({"MVD_BENCH_IMPORT": project, "MVD_BENCH_EXPORT": exported}, timeout=timeout, env=env)
        if int(a.get("rows", 0)) != count:
            raise SystemExit("the window shows %d rows, expected %d" % (a.get("rows", 0), count))
        log("biglist: restore at the start and Clear List (load %s)" % load())
        b = self.probe({"MVD_BENCH_RESTORE": "1"}, timeout=timeout, env=env)
        if int(b.get("rows", 0)) != count:
            raise SystemExit("the next start shows %d rows, expected %d" % (b.get("rows", 0), count))
        stall = lambda v, k: v.get(k, float("nan"))
        gb = lambda kb: kb / 1024 / 1024
        self.row("biglist", "%d rows with 320x180 previews: import until shown (s, load %s)" % (count, load()),
                 "%.2f" % (a["import_ms"] / 1000), "<= 5 s", a["import_ms"] <= 5000)
        self.row("biglist", "the next start: until every row is back and shown (s)",
                 "%.2f" % (b["restore_ms"] / 1000), "<= 5 s", b["restore_ms"] <= 5000)
        peak = max(a.get("peak_kb", 0), a.get("export_peak_kb", 0), b.get("peak_kb", 0))
        self.row("biglist", "peak memory: import run / restore run (GB)",
                 "%.2f / %.2f" % (gb(max(a.get("peak_kb", 0), a.get("export_peak_kb", 0))), gb(b.get("peak_kb", 0))),
                 "<= 1 GB", gb(peak) <= 1.0)
        stalls = [("import", a, "import_stall_ms"), ("1,000 rows' progress", a, "progress_stall_ms"),
                  ("keeping the list", a, "kept_stall_ms"), ("export", a, "export_stall_ms"),
                  ("quitting, every row changed", a, "quit_stall_ms"), ("restore", b, "restore_stall_ms"),
                  ("Clear List, the command itself", b, "clear_call_stall_ms"),
                  ("Clear List, the 2 s after it (rows let go in blocks, memory handed back)", b, "clear_after_stall_ms")]
        for name, v, key in stalls:
            self.row("biglist", "longest event-loop stall: %s (ms)" % name, "%.0f" % stall(v, key), "<= 100 ms",
                     stall(v, key) <= 100)
        self.row("biglist", "kept list written (s after the import began) / its size (MB)",
                 "%.2f / %.0f" % (a["kept_ms"] / 1000, a.get("kept_file_kb", 0) / 1024), "", None)
        self.row("biglist", "export: time (s) / file (MB) / written whole",
                 "%.2f / %.0f / %s" % (a["export_ms"] / 1000, os.path.getsize(exported) / 1e6,
                                       "yes" if a.get("export_ok") == 1 else "NO"), "", a.get("export_ok") == 1)
        self.row("biglist", "save on quitting, every row changed (s)", "%.2f" % (a["quit_ms"] / 1000), "", None)
        self.row("biglist", "Clear List (ms) / rows left / resident after (MB)",
                 "%.0f / %d / %.0f" % (b["clear_ms"], b.get("rows_after_clear", -1), b.get("rss_after_clear_kb", 0) / 1024),
                 "", b.get("rows_after_clear", -1) == 0)
        r = run([self.morvane, "list", exported], self.env)
        lines = [l for l in r.out.splitlines() if l]
        if len(lines) != count:
            raise SystemExit("morvane list printed %d rows, expected %d" % (len(lines), count))
        self.row("biglist", "morvane list of the exported %d rows: time (s) / peak memory (MB)" % count,
                 "%.2f / %.0f" % (r.wall, r.peak_kb / 1024), "", None)
        ok = subprocess.run(["unzip", "-tq", exported], capture_output=True).returncode == 0
        self.row("biglist", "exported file tests clean (unzip -t)", "yes" if ok else "NO", "", ok)

    # -- collections: a feed of many episodes
    def feed(self, count):
        """An RSS feed of `count` episodes in the media folder, each its own address (a link
        to one small clip), so that every request names its entry."""
        name = "feed-%d.xml" % count
        path = os.path.join(self.media, name)
        folder = os.path.join(self.media, "feed")
        clip = os.path.join(self.media, "feedclip.mp4")
        if not os.path.exists(clip):
            make_clip(clip, "137", 1)
        os.makedirs(folder, exist_ok=True)
        items = []
        for n in range(1, count + 1):
            entry = os.path.join(folder, "%d.mp4" % n)
            if not os.path.lexists(entry):
                os.symlink("../feedclip.mp4", entry)
            items.append('<item><title>Episode %d</title><guid>bench-ep%d</guid><enclosure url="%s" '
                         'type="video/mp4" length="1000"/></item>' % (n, n, self.server.url("feed/%d.mp4" % n)))
        with open(path, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0"><channel><title>Big feed</title>'
                    '<link>%s</link><description>Episodes</description>\n%s\n</channel></rss>\n'
                    % (self.server.base, "\n".join(items)))
        return self.server.url(name)

    def case_collections(self):
        count = 50 if self.args.smoke else 1000
        feed = self.feed(count)
        probe = os.path.join(self.build, "bench", "mvd_bench_playlist")
        window = os.path.join(self.build, "app")
        seconds = 10 if self.args.smoke else 60
        shown, p95, worst, learned = [], [], [], []
        for _ in range(1 if self.args.smoke else 3):
            uptime = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
            log("collections window run (%s)" % uptime)
            r = run([probe, window, feed, str(seconds)], self.env, timeout=900, check=False)
            v = {}
            for line in r.err.splitlines():
                if line.startswith("MVD_BENCH "):
                    key, _, value = line[10:].partition("=")
                    v[key] = float(value)
            if int(v.get("rows", 0)) != count:
                raise SystemExit("the window shows %s rows of %d:\n%s" % (v.get("rows"), count, r.err[-3000:]))
            shown.append((v["rows_ms"], uptime.split("load average:")[-1].strip()))
            p95.append(v["loop_p95_ms"])
            worst.append(v["loop_max_ms"])
            learned.append("%d in %.0f s" % (v["learned"], v["details_ms"] / 1000))
        rows_ms = median([m for m, _ in shown])
        loads = "; ".join(l for _, l in shown)
        self.row("collections", "rows of a %d-entry feed shown after the listing ends (s)" % count,
                 "%.2f (load %s)" % (rows_ms / 1000, loads), "<= 2 s", rows_ms <= 2000)
        self.row("collections", "event-loop lateness while details arrive, p95 / max (ms)",
                 "%.1f / %.0f" % (median(p95), median(worst)), "p95 < 50 ms", median(p95) < 50)
        self.row("collections", "details learned while measured (%d s at most)" % seconds, ", ".join(learned), "", None)

        # --items: the server sees the listing and the picked entries' media only.
        picked = [2, 5, 6]
        d = self.out_dir("collections-items")
        self.server.clear()
        self.engine_starts()
        run([self.morvane, "download", "--playlist", feed, "--items", "2,5-6", "--playlist-folder", "--output", d],
            self.env)
        requests = self.server.requests()
        media = [p for p, _, _ in requests if p.startswith("/feed/")]
        other = sorted({p for p in media if p not in ["/feed/%d.mp4" % n for n in picked]})
        feeds = len([p for p, _, _ in requests if p.endswith(".xml")])
        self.row("collections", "--items 2,5-6 of %d: media requests per picked entry" % count,
                 "%.1f" % (len(media) / len(picked)), "", None)
        self.row("collections", "requests for entries not picked; feed fetches; engine starts",
                 "%d; %d; %d" % (len(other), feeds, self.engine_starts()), "0 not picked", not other)

    # -- a podcast's feed, exported
    def podcast(self, count, covers):
        """podcast-<count>.xml in the media folder: an RSS feed as a real show writes it, newest
        episode first, each with a guid, a date, a duration, an episode number, long show notes
        and the show's cover (3000x3000, as podcast directories want it, on the server
        `covers`), and an enclosure of its own (podcast/<n>.mp3, one small MP3 behind all of
        them). Written anew for every server, whose port is in it."""
        folder = os.path.join(self.media, "podcast")
        mp3 = os.path.join(self.media, "episode.mp3")
        cover = os.path.join(self.media, "cover-3000.jpg")
        if not os.path.exists(mp3):
            ffmpeg(["-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame", "-b:a", "64k", mp3])
        if not os.path.exists(cover):
            ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=3000x3000:rate=1", "-frames:v", "1", "-q:v", "4", cover])
        os.makedirs(folder, exist_ok=True)
        notes = ("<p>This week: caf\u00e9s, na\u00efve questions and \u201cquotes\u201d &amp; more.</p>"
                 + "<p>A long paragraph of the show notes, as shows write them, with links and names.</p>" * 40)
        items = []
        for n in range(count, 0, -1):
            entry = os.path.join(folder, "%d.mp3" % n)
            if not os.path.lexists(entry):
                os.symlink("../episode.mp3", entry)
            date = time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime(1262588400 + 7 * 86400 * (n - 1)))
            items.append('<item><title>%d: Episode title \u2013 part %d</title><link>%sepisodes/%d</link>'
                         '<guid isPermaLink="false">bench-show-%08d</guid><pubDate>%s</pubDate>'
                         '<description><![CDATA[%s]]></description><itunes:duration>01:%02d:%02d</itunes:duration>'
                         '<itunes:episode>%d</itunes:episode><itunes:explicit>no</itunes:explicit>'
                         '<itunes:image href="%s"/><enclosure url="%s" length="%d" type="audio/mpeg"/></item>'
                         % (n, n, self.server.base, n, n, date, notes, n % 60, n % 60, n,
                            covers.url("cover-3000.jpg"), self.server.url("podcast/%d.mp3" % n), 30000000 + n))
        name = "podcast-%d.xml" % count
        with open(os.path.join(self.media, name), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0" '
                    'xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"><channel><title>Weekly show</title>'
                    '<link>%s</link><description>A weekly show</description><itunes:image href="%s"/>\n%s\n'
                    '</channel></rss>\n' % (self.server.base, covers.url("cover-3000.jpg"), "\n".join(items)))
        return self.server.url(name)

    def export_feed(self, program, args, out, count, covers):
        """One export of the feed: wall time, exit status, last line, episodes in the project,
        engine starts and the requests the servers saw (feed, episodes, cover, all)."""
        if os.path.exists(out):
            os.remove(out)
        self.server.clear()
        covers.clear()
        self.engine_starts()
        r = run([program, "export", out] + args, self.env, check=False)
        starts = self.engine_starts()
        requests = self.server.requests() + (covers.requests() if covers is not self.server else [])
        lines = [l for l in r.err.splitlines() if l.strip()]
        rows = 0
        if os.path.exists(out):
            rows = len([l for l in run([self.morvane, "list", out], self.env).out.splitlines() if l.strip()])
        return {"wall": r.wall, "status": r.status, "last": lines[-1] if lines else "", "rows": rows, "starts": starts,
                "feed": len([p for p, _, _ in requests if p.endswith(".xml")]),
                "episodes": len([p for p, _, _ in requests if p.startswith("/podcast/")]),
                "cover": len([p for p, _, _ in requests if p == "/cover-3000.jpg"]), "all": len(requests)}

    def case_podcast(self):
        """A podcast's feed of 730 episodes exported as a project, `morvane export out.mrq FEED`
        and `--playlist FEED`, with 2 and with 4 engine slots, each run beside one bare
        `yt-dlp -j FEED` at the same priority (alternately, so both see the same load).
        Beside the times: engine starts, the servers' requests, the episodes in the project,
        the exit status and the last line. The show's cover comes from the same server, and
        once more from one that answers after 150 ms, as a distant picture host does."""
        count = 30 if self.args.smoke else 730
        far = MediaServer(self.media, log=os.path.join(self.tmp, "covers.log"), latency_ms=150)
        try:
            configs = [(2, False, False), (2, True, False)]
            if not self.args.smoke:
                configs += [(4, False, False), (4, True, False), (2, True, True)]
            for slots, listed, distant in configs:
                self.podcast_config(count, slots, listed, far if distant else self.server)
        finally:
            far.close()
            self.set_process_count(1)

    def podcast_config(self, count, slots, listed, covers):
        feed = self.podcast(count, covers)
        out = os.path.join(self.tmp, "podcast.mrq")
        args = ["--playlist", feed] if listed else [feed]
        label = "export %s, %d slots%s" % ("--playlist FEED" if listed else "FEED", slots,
                                           ", cover 150 ms away" if covers is not self.server else "")
        self.set_process_count(slots)
        run([self.ytdlp, "-j", feed], self.env, idle=True)  # warms the page cache of the engine
        load = os.getloadavg()[0]
        log("podcast: %s (%s)" % (label, subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()))
        bare, got = [], []
        for _ in range(self.runs):
            r = run([self.ytdlp, "-j", feed], self.env, idle=True)
            if len(r.out.splitlines()) != count:
                raise SystemExit("the bare engine did not give %d documents" % count)
            bare.append(r.wall)
            got.append(self.export_feed(self.morvane, args, out, count, covers))
        m, e = median([g["wall"] for g in got]), median(bare)
        self.row("podcast", "%s / yt-dlp -j FEED (s) (load %.1f -> %.1f)" % (label, load, os.getloadavg()[0]),
                 "%.2f / %.2f" % (m, e), "", None)
        self.row("podcast", "%s: ratio to yt-dlp -j" % label, "%.3f" % (m / e), "<= 1.0 (ideally 0.5)", m / e <= 1.0)
        g = got[-1]
        self.row("podcast", "%s: engine starts; requests feed / episodes / cover / all" % label,
                 "%d; %d / %d / %d / %d" % (g["starts"], g["feed"], g["episodes"], g["cover"], g["all"]), "", None)
        kept = all(x["rows"] == count and x["status"] == 0 and x["last"].startswith("Success") for x in got)
        self.row("podcast", "%s: episodes in the project; exit status; last line" % label,
                 "%s; %s; %s" % ("/".join(str(x["rows"]) for x in got), "/".join(str(x["status"]) for x in got),
                                 g["last"][:60]), "%d; 0; Success" % count, kept)
        if self.before:
            # The older program takes long here: one run, beside one more bare run.
            e1 = run([self.ytdlp, "-j", feed], self.env, idle=True).wall
            b = self.export_feed(self.before, args, out, count, covers)
            self.row("podcast", "before: %s / yt-dlp -j FEED (s); ratio" % label,
                     "%.2f / %.2f; %.3f" % (b["wall"], e1, b["wall"] / e1), "", None)
            self.row("podcast", "before: %s: engine starts; requests feed / episodes / cover / all" % label,
                     "%d; %d / %d / %d / %d" % (b["starts"], b["feed"], b["episodes"], b["cover"], b["all"]), "", None)
            self.row("podcast", "before: %s: episodes in the project; exit status; last line" % label,
                     "%d; %d; %s" % (b["rows"], b["status"], b["last"][:60]), "", None)

    # -- start
    # -- the warm engine server
    def real_engine_copy(self):
        """Puts the engine itself (not the counting wrapper) in the data folder: a wrapper
        is a shell script, which runs plainly. Returns the wrapper's text to put back."""
        wrapper = self.engine_prefix + "yt-dlp"
        with open(wrapper) as f:
            text = f.read()
        os.remove(wrapper)
        shutil.copy2(os.path.realpath(self.ytdlp), wrapper)
        return text

    def put_back_wrapper(self, text):
        wrapper = self.engine_prefix + "yt-dlp"
        os.remove(wrapper)
        with open(wrapper, "w") as f:
            f.write(text)
        os.chmod(wrapper, 0o755)

    def both(self, name, bare_args, ours_args, goal, goal_text, check_ours=None, count=None, env_plain=None):
        """Runs the bare engine, the program with its warm engine and the program starting
        every engine plainly, alternating, all at nice 19; rows with wall and CPU (the
        whole tree: the process and every child it waited for, servers included)."""
        plain_env = dict(self.env, MVD_NO_WARM_ENGINE="1")
        bare, warm, plain = [], [], []
        for i in range(self.runs):
            for side, dest in (("bare", bare), ("warm", warm), ("plain", plain)):
                args = bare_args(i) if side == "bare" else ours_args(i)
                r = run(args, plain_env if side == "plain" else self.env, idle=True)
                if side != "bare" and check_ours:
                    check_ours(r)
                dest.append((r.wall, r.own_cpu + r.child_cpu))
        bw, bc = median([w for w, _ in bare]), median([c for _, c in bare])
        ww, wc = median([w for w, _ in warm]), median([c for _, c in warm])
        pw, pc = median([w for w, _ in plain]), median([c for _, c in plain])
        self.row("warm", name + ": bare engine, wall / CPU (s)", "%.3f / %.3f" % (bw, bc), "", None)
        self.row("warm", name + ": plain starts, wall / CPU (s)", "%.3f / %.3f" % (pw, pc), "", None)
        self.row("warm", name + ": warm engine, wall / CPU (s)", "%.3f / %.3f" % (ww, wc), "", None)
        self.row("warm", name + ": ratio warm / bare, wall / CPU", "%.3f / %.3f" % (ww / bw, wc / bc), goal_text,
                 ww / bw <= goal)

    def case_warm(self):
        """The engine's warm server: the cases whose engine starts it saves, each against the
        bare engine doing the same job and against the program with plain starts."""
        tools = os.path.join(self.build, "app", "Tools")
        link = self.server.url("info.mpd")
        # One link's information as the window asks it, its server started ahead.
        r = run([os.path.join(self.build, "bench", "mvd_bench_warm"), tools, self.ytdlp, str(max(3, self.runs)),
                 "--all-subs", "-j", "--no-playlist", "--playlist-start", "1", "--playlist-end", "1", "--", link],
                self.env, idle=True)
        lines = [json.loads(l) for l in r.out.splitlines() if l.startswith("{")]
        head, rest = lines[0], lines[1:]
        pw = median([l["wall_s"] for l in rest if not l["warm"]])
        pc = median([l["cpu_s"] for l in rest if not l["warm"]])
        ww = median([l["wall_s"] for l in rest if l["warm"]])
        wc = median([l["cpu_s"] for l in rest if l["warm"]])
        self.row("warm", "server ready after (s) / its CPU (s)", "%.3f / %.3f" % (head["ready_s"], head["server_cpu_s"]),
                 "", None)
        self.row("warm", "one link's information: plain, wall / CPU (s)", "%.3f / %.3f" % (pw, pc), "", None)
        self.row("warm", "one link's information: warm, wall / CPU (s)", "%.3f / %.3f" % (ww, wc), "", None)
        self.row("warm", "one link's information: ratio, wall / CPU", "%.3f / %.3f" % (ww / pw, wc / pc),
                 "<= 0.5 (0.3)", ww / pw <= 0.5)
        saved = self.real_engine_copy()
        try:
            self.set_process_count(4)
            links = self.links(3 if self.args.smoke else 10)
            out = os.path.join(self.tmp, "warm-add.mrq")
            self.both("10 links", lambda i: [self.ytdlp, "-j", "--"] + links,
                      lambda i: [self.morvane, "export", out] + links, 0.5, "<= 0.5")
            count = 20 if self.args.smoke else 200
            feed = self.feed(count)
            out = os.path.join(self.tmp, "warm-feed.mrq")
            self.both("%d-entry feed export" % count, lambda i: [self.ytdlp, "-j", feed],
                      lambda i: [self.morvane, "export", out, "--playlist", feed], 0.8, "<= 0.8 (0.5)")
            self.set_process_count(1)
            full = lambda i: [self.ytdlp, "-f", "137+140", "--write-subs", "--sub-langs", "en", "--embed-subs",
                              "-o", os.path.join(self.out_dir("warm-full-bare-%d" % i), "%(title)s.%(ext)s"), "--", link]
            self.both("full download (video+audio+subtitle)", full,
                      lambda i: [self.morvane, "download", "--again", link, "--format", "1080p MP4", "--subtitle", "en",
                                 "--output", self.out_dir("warm-full-ours-%d" % i)], 1.0, "<= 1.0 (0.9)")
            # Picked entries are learned beside the listing and downloaded side by side.
            self.set_process_count(4)
            big = self.feed(50 if self.args.smoke else 1000)
            self.both("--items of 3 entries, %s-entry feed" % ("50" if self.args.smoke else "1,000"),
                      lambda i: [self.ytdlp, "--playlist-items", "2,5-6", "-o",
                                 os.path.join(self.out_dir("warm-items-bare-%d" % i), "%(title)s.%(ext)s"), big],
                      lambda i: [self.morvane, "download", "--again", "--playlist", big, "--items", "2,5-6", "--output",
                                 self.out_dir("warm-items-ours-%d" % i)], 1.1, "<= 1.1")
            name = self.pipeline_media()
            throttled = MediaServer(self.media, rate=2 * MiB)
            try:
                plinks = [throttled.url("%s?v=%d" % (name, k)) for k in range(8)]
                bare, warm, plain = [], [], []
                for i in range(self.runs):
                    d = self.out_dir("warm-pipe-bare")
                    start = time.monotonic()
                    procs = [subprocess.Popen([self.ytdlp, "-f", "137+140", "--write-subs", "--sub-langs", "en",
                                               "--embed-subs", "-o", os.path.join(d, "%d-%%(autonumber)s.%%(ext)s" % k),
                                               "--"] + plinks[k::4], env=self.env, stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL, preexec_fn=lowest_priority) for k in range(4)]
                    for p in procs:
                        p.wait()
                    bare.append(time.monotonic() - start)
                    for env, dest in ((self.env, warm), (dict(self.env, MVD_NO_WARM_ENGINE="1"), plain)):
                        d = self.out_dir("warm-pipe-ours")
                        r = run([self.morvane, "download", "--again"] + plinks + ["--format", "1080p MP4", "--subtitle", "en",
                                                                       "--parallel", "4", "--output", d], env, idle=True)
                        if "Successful downloads 8." not in r.out:
                            raise SystemExit("the pipeline did not download 8 videos:\n" + r.out + r.err[-2000:])
                        dest.append((r.wall, r.own_cpu + r.child_cpu))
            finally:
                throttled.close()
            b = median(bare)
            ww, wc = median([w for w, _ in warm]), median([c for _, c in warm])
            pw, pc = median([w for w, _ in plain]), median([c for _, c in plain])
            self.row("warm", "pipeline of 8, 4 at a time: 4 bare engines (s)", "%.2f" % b, "", None)
            self.row("warm", "pipeline of 8: plain starts, wall / CPU (s)", "%.2f / %.2f" % (pw, pc), "", None)
            self.row("warm", "pipeline of 8: warm engine, wall / CPU (s)", "%.2f / %.2f" % (ww, wc), "", None)
            self.row("warm", "pipeline of 8: ratio warm / bare", "%.3f" % (ww / b), "<= 1.0", ww / b <= 1.0)
        finally:
            self.set_process_count(1)
            self.put_back_wrapper(saved)

    def case_start(self):
        self.probe({})  # first start makes the data folder and the working catalogue
        shown = [self.probe({})["shown_ms"] for _ in range(1 if self.args.smoke else max(self.runs, 7))]
        self.row("start", "start until the window is shown (ms)", "%.0f" % median(shown), "< 400 ms",
                 median(shown) < 400)
        self.row("start", "min / max (ms)", "%.0f / %.0f" % (min(shown), max(shown)), "", None)

    # -- one huge engine document
    def bigdoc_run(self, mib):
        """morvane info with a stand-in engine that prints a one-line document of `mib` MiB."""
        root = self.out_dir("bigdoc-%d" % mib)
        env = sandbox_env(os.path.join(root, "sandbox"))
        doc_path = os.path.join(root, "doc.json")
        with open(doc_path, "w") as f:
            f.write(big_document(mib * MiB) + "\n")
        # The program runs the engine copy in its data folder; the stand-in takes its place.
        engine = os.path.join(env["XDG_DATA_HOME"], "MorvaneVideoDownloader", "yt-dlp")
        with open(engine, "w") as f:
            f.write("#!/bin/sh\nexec cat '%s'\n" % doc_path)
        os.chmod(engine, 0o755)
        return os.path.getsize(doc_path), run([self.morvane, "info", "http://127.0.0.1:9/bigdoc"], env, check=False)

    def case_bigdoc(self):
        for mib in ([1] if self.args.smoke else [10, 20]):
            size, r = self.bigdoc_run(mib)
            if r.status != 0 or "Big document" not in r.out:
                raise SystemExit("morvane info of the %d MiB document failed (%d):\n%s" % (mib, r.status, r.err[-2000:]))
            peak = r.peak_kb / 1024
            target = "<= 200 MB" if mib == 20 else ""
            self.row("bigdoc", "morvane info, %.1f MB document on one line: peak memory (MB)" % (size / 1e6),
                     "%.0f" % peak, target, (peak <= 200) if mib == 20 else None)
            self.row("bigdoc", "  wall time (s)", "%.2f" % r.wall, "", None)
        if not self.args.smoke:
            size, r = self.bigdoc_run(70)
            refused = r.status == 1 and "larger than 64 MB" in r.err
            self.row("bigdoc", "%.1f MB document: refused, peak memory (MB)" % (size / 1e6),
                     "%s, %.0f" % ("yes" if refused else "NO", r.peak_kb / 1024), "refused", refused)

    # -- two huge engine documents learned in one run (a chunk of links)
    def bigchunk_run(self, program, mib, tag):
        """morvane export of two links with a stand-in engine that prints a one-line document
        of `mib` MiB for each (matched to its link by original_url)."""
        root = self.out_dir("bigchunk-%d-%s" % (mib, tag))
        env = sandbox_env(os.path.join(root, "sandbox"))
        links = ["http://127.0.0.1:9/bigchunk/%d" % n for n in (1, 2)]
        docs = []
        for n, link in enumerate(links):
            doc = json.loads(big_document(mib * MiB))
            doc["original_url"] = doc["webpage_url"] = link
            doc["title"] = doc["fulltitle"] = "Big document %d" % (n + 1)
            path = os.path.join(root, "doc%d.json" % n)
            with open(path, "w") as f:
                f.write(json.dumps(doc, separators=(",", ":")) + "\n")
            docs.append(path)
        engine = os.path.join(env["XDG_DATA_HOME"], "MorvaneVideoDownloader", "yt-dlp")
        with open(engine, "w") as f:
            f.write("#!/bin/sh\nexec cat %s\n" % " ".join("'%s'" % d for d in docs))
        os.chmod(engine, 0o755)
        out = os.path.join(root, "out.mrq")
        r = run([program, "export", out] + links, env, check=False)
        return sum(os.path.getsize(d) for d in docs), r

    def case_bigchunk(self):
        mib = 1 if self.args.smoke else 20
        programs = [("after", self.morvane)] + ([("before", self.before)] if self.before else [])
        for tag, program in programs:
            size, r = self.bigchunk_run(program, mib, tag)
            if r.status != 0:
                raise SystemExit("morvane export of two %d MiB documents failed (%d):\n%s" % (mib, r.status,
                                                                                            r.err[-2000:]))
            label = "" if tag == "after" else "before: "
            self.row("bigchunk", "%sexport of 2 links, %.1f MB of documents in one run: wall (s)" % (label, size / 1e6),
                     "%.2f" % r.wall, "", None)
            self.row("bigchunk", "%s  own CPU (s) / peak memory (MB)" % label,
                     "%.2f / %.0f" % (r.own_cpu, r.peak_kb / 1024), "", None)

    # -- parsers
    def case_parsers(self):
        r = run([self.tool, "parsers", "0.2" if self.args.smoke else "1.5"], self.env)
        for line in r.out.splitlines():
            name, value = line.split()
            rate = float(value)
            self.row("parsers", "%s output parser (million lines/s)" % name, "%.2f" % (rate / 1e6), ">= 5",
                     rate >= 5e6)


    # -- subscriptions checked: the program's sync against Debian's ytcc on the same feeds
    def sub_feed(self, k, entries, extra=0):
        """sub-<k>.xml: a feed of `entries` episodes (and `extra` newer ones) of its own; every
        episode has an id and an address of its own (one small clip behind all)."""
        clip = os.path.join(self.media, "feedclip.mp4")
        if not os.path.exists(clip):
            make_clip(clip, "137", 1)
        # Files of their own names (the clip behind each), so no download is another's.
        folder = os.path.join(self.media, "subclip")
        os.makedirs(folder, exist_ok=True)
        items = []
        for j in range(entries + extra, 0, -1):
            name = os.path.join(folder, "s%d-e%d.mp4" % (k, j))
            if not os.path.lexists(name):
                os.symlink("../feedclip.mp4", name)
            items.append('<item><title>Show %d episode %d</title><guid>sub%d-e%d</guid>'
                         '<pubDate>Mon, %02d Jan 2024 06:00:00 +0000</pubDate><enclosure url="%s" '
                         'type="video/mp4" length="1000"/></item>'
                         % (k, j, k, j, 1 + j % 28, self.server.url("subclip/s%d-e%d.mp4" % (k, j))))
        with open(os.path.join(self.media, "sub-%d.xml" % k), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0"><channel><title>Show %d</title>'
                    '<link>%s</link><description>Episodes</description>\n%s\n</channel></rss>\n'
                    % (k, self.server.base, "\n".join(items)))
        return self.server.url("sub-%d.xml" % k)

    def ytcc_env(self, root):
        env = dict(self.env)
        conf = os.path.join(root, "ytcc.conf")
        with open(conf, "w") as f:
            f.write("[ytcc]\ndb_path = %s\ndownload_dir = %s\n\n[youtube_dl]\nformat = best\nthumbnail = off\n"
                    "subtitles = off\n" % (os.path.join(root, "ytcc.db"), os.path.join(root, "downloads")))
        os.makedirs(os.path.join(root, "downloads"), exist_ok=True)
        return env, conf

    def forget_history(self):
        for suffix in ("", "-wal", "-shm"):
            try:
                os.remove(os.path.join(self.engine_prefix, "history.db" + suffix))
            except OSError:
                pass

    def case_sync(self):
        ytcc = shutil.which("ytcc")
        if not ytcc:
            self.row("sync", "compared with Debian's ytcc", "not run: no ytcc (scripts/install-bench-deps)", "", None)
            return
        count = 10 if self.args.smoke else 50
        entries = 5
        slots = 4
        fresh = min(count, 20)
        self.set_process_count(slots)
        feeds = [self.sub_feed(k, entries) for k in range(1, count + 1)]
        out = self.out_dir("sync-out")
        self.forget_history()
        # Both sides know every entry of today before the measured runs.
        for url in feeds:
            run([self.morvane, "subscribe", url, "--output", out, "--from-now"], self.env)
        root = self.out_dir("sync-ytcc")
        yenv, conf = self.ytcc_env(root)
        for k, url in enumerate(feeds, 1):
            run([ytcc, "-c", conf, "subscribe", "show%d" % k, url], yenv)
        run([ytcc, "-c", conf, "update"], yenv)
        ids = run([ytcc, "-c", conf, "ls"], yenv).out.split()
        if ids:
            run([ytcc, "-c", conf, "mark"] + ids, yenv)
        self.engine_starts()

        # Nothing new: one check of every subscription, alternating the two programs.
        ours, peer, starts = [], [], []
        for _ in range(self.runs):
            r = run([self.morvane, "sync", "--parallel", str(slots)], self.env)
            if "No new entries" not in r.err or "Successful downloads 0." not in r.out:
                raise SystemExit("sync found something new:\n" + r.err[-2000:])
            ours.append(r)
            starts.append(self.engine_starts())
            peer.append(run([ytcc, "-c", conf, "update"], yenv))
        w_ours, w_peer = median([r.wall for r in ours]), median([r.wall for r in peer])
        c_ours = median([r.own_cpu + r.child_cpu for r in ours])
        c_peer = median([r.own_cpu + r.child_cpu for r in peer])
        self.row("sync", "%d subscriptions, nothing new: sync / ytcc update, wall (s)" % count,
                 "%.2f / %.2f = %.2fx" % (w_ours, w_peer, w_ours / w_peer), "<= 1.0x (goal 0.5x)", w_ours <= w_peer)
        self.row("sync", "  the same, CPU of the process trees (s)", "%.2f / %.2f = %.2fx" % (c_ours, c_peer, c_ours / c_peer),
                 "", None)
        self.row("sync", "  engine starts of one check (%d slots)" % slots, "%d" % median(starts), "<= %d" % slots,
                 median(starts) <= slots)

        # 20 subscriptions against 20 bare listings, by CPU.
        few = feeds[:fresh]
        listing = []
        for _ in range(self.runs):
            total = 0.0
            for url in few:
                r = run([self.ytdlp, "-i", "-s", "--skip-download", "--flat-playlist", "-j", "--", url], self.env, idle=True)
                total += r.own_cpu + r.child_cpu
            listing.append(total)
        # Only the first twenty subscribed: a second folder of the program's own.
        few_env = dict(self.env)
        few_root = self.out_dir("sync-few")
        few_env.update(XDG_DATA_HOME=os.path.join(few_root, "data"))
        os.makedirs(os.path.join(few_root, "data", "MorvaneVideoDownloader"), exist_ok=True)
        for name in ("settings.ini", "yt-dlp"):
            shutil.copy(os.path.join(self.engine_prefix, name), os.path.join(few_root, "data", "MorvaneVideoDownloader", name))
        for url in few:
            run([self.morvane, "subscribe", url, "--output", out, "--from-now"], few_env)
        few_runs = [run([self.morvane, "sync", "--parallel", str(slots)], few_env) for _ in range(self.runs)]
        c_few = median([r.own_cpu + r.child_cpu for r in few_runs])
        c_bare = median(listing)
        self.row("sync", "%d subscriptions, nothing new: CPU of sync / of %d bare listings (s)" % (fresh, fresh),
                 "%.2f / %.2f = %.2fx" % (c_few, c_bare, c_few / c_bare), "<= 0.5x (goal 0.25x)", c_few <= 0.5 * c_bare)

        # Twenty new entries, one in each of twenty feeds, each run: downloaded by both.
        ours, peer, got, starts = [], [], [], []
        self.engine_starts()
        for i in range(self.runs):
            for k in range(1, fresh + 1):
                self.sub_feed(k, entries, extra=i + 1)
            r = run([self.morvane, "sync", "--parallel", str(slots)], self.env)
            if "Successful downloads %d." % fresh not in r.out:
                raise SystemExit("sync did not download %d:\n%s\n%s" % (fresh, r.out, r.err[-3000:]))
            ours.append(r)
            starts.append(self.engine_starts())
            # The peer's new entries appear once its update has seen the feeds.
            u = run([ytcc, "-c", conf, "update"], yenv)
            d = run([ytcc, "-c", conf, "download"], yenv)
            got.append(len([n for n in os.listdir(os.path.join(root, "downloads")) if not n.endswith(".part")]))
            peer.append((u, d))
        w_ours = median([r.wall for r in ours])
        w_peer = median([u.wall + d.wall for u, d in peer])
        c_ours = median([r.own_cpu + r.child_cpu for r in ours])
        c_peer = median([u.own_cpu + u.child_cpu + d.own_cpu + d.child_cpu for u, d in peer])
        self.row("sync", "%d new entries: sync / ytcc update + download, wall (s)" % fresh,
                 "%.2f / %.2f = %.2fx" % (w_ours, w_peer, w_ours / w_peer), "<= 1.0x", w_ours <= w_peer)
        self.row("sync", "  the same, CPU of the process trees (s)", "%.2f / %.2f = %.2fx" % (c_ours, c_peer, c_ours / c_peer),
                 "", None)
        self.row("sync", "  engine starts of the program's check", "%d" % median(starts), "", None)
        self.row("sync", "  files the peer holds after each run", ", ".join(str(n) for n in got), "", None)


def real_document(size):
    """A real engine document (a YouTube video's) grown to about `size` bytes the way large
    ones grow: more automatic-caption languages and more formats, each a copy with a new name."""
    with open(REAL_DOC) as f:
        doc = json.load(f)
    captions = dict(doc["automatic_captions"])
    formats = list(doc["formats"])
    n = 0
    while len(json.dumps(doc, separators=(",", ":"))) < size:
        n += 1
        for lang, tracks in captions.items():
            doc["automatic_captions"]["%s-x%d" % (lang, n)] = tracks
        doc["formats"] += [dict(f, format_id="%s-x%d" % (f["format_id"], n)) for f in formats]
    return json.dumps(doc, separators=(",", ":"))


def big_document(size):
    """A video information document of about `size` bytes on one line, shaped like the big
    ones engines print: a few formats and a long tail of automatic captions with long links."""
    formats = [{"format_id": fid, "ext": ext, "url": "http://127.0.0.1:9/%s.%s" % (fid, ext), "protocol": "https",
                "vcodec": "avc1.4d401f", "acodec": "none", "filesize": 1000000 + i, "width": 640, "height": 360}
               for i, (fid, ext) in enumerate([("18", "mp4"), ("137", "mp4"), ("140", "m4a"), ("248", "webm"),
                                               ("251", "webm"), ("22", "mp4")])]
    doc = {"id": "bigdoc", "title": "Big document", "fulltitle": "Big document", "uploader": "Bench",
           "duration": 60, "webpage_url": "http://127.0.0.1:9/bigdoc", "formats": formats,
           "subtitles": {"en": [{"ext": "vtt", "url": "http://127.0.0.1:9/en.vtt"}]}, "automatic_captions": {}}
    base = len(json.dumps(doc))
    caption = {"ext": "json3", "url": "http://127.0.0.1:9/api/timedtext?v=bigdoc&ei=" + "x" * 600 + "&lang=",
               "name": "Automatic"}
    one = len(json.dumps(caption)) + 8
    per_lang = 5
    langs = max(1, (size - base) // (one * per_lang))
    for n in range(langs):
        doc["automatic_captions"]["a%05d" % n] = [dict(caption, ext=e) for e in ("json3", "srv1", "srv2", "srv3", "vtt")]
    return json.dumps(doc, separators=(",", ":"))


def machine(engine=None):
    cpu = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2 ** 30
    ytdlp = subprocess.run([engine or "yt-dlp", "--version"], capture_output=True, text=True).stdout.strip()
    ff = subprocess.run(["ffmpeg", "-version"], capture_output=True, text=True).stdout.split("\n")[0]
    return ("%s, %d cores, %.0f GiB RAM; %s %s; yt-dlp %s; %s; load average before: %s"
            % (cpu, os.cpu_count(), mem, platform.system(), platform.release(), ytdlp, ff,
               " ".join("%.2f" % x for x in os.getloadavg())))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build-bench"))
    ap.add_argument("--smoke", action="store_true", help="tiny sizes, one run per case")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--only", default=",".join(CASES))
    ap.add_argument("--results", help="also write the table as Markdown to this file")
    ap.add_argument("--window-rows", default="1000", help="row counts of the window case, e.g. 1000,10000,100000")
    ap.add_argument("--before-window", help="an older window program to run beside this one (window case)")
    ap.add_argument("--window-timeout", type=int, default=300, help="seconds one window run may take")
    ap.add_argument("--list-rows", type=int, default=100000, help="rows of the biglist case")
    ap.add_argument("--before", help="an older headless program to run beside this one (add, full, mp3, podcast)")
    ap.add_argument("--engine", help="the engine the programs and the bare runs use (default: yt-dlp on the PATH)")
    args = ap.parse_args()
    wanted = [c for c in args.only.split(",") if c]
    unknown = [c for c in wanted if c not in CASES]
    if unknown:
        ap.error("unknown case: " + ", ".join(unknown))
    about = machine(os.path.abspath(args.engine) if args.engine else None)
    log(about)
    bench = Bench(args)
    started = time.monotonic()
    try:
        for case in wanted:
            log("[%s]" % case)
            getattr(bench, "case_" + case)()
    finally:
        bench.close()
    elapsed = time.monotonic() - started
    table = ["| case | measure | value | target | |", "|---|---|---|---|---|"]
    for case, measure, value, target, ok in bench.rows:
        table.append("| %s | %s | %s | %s | %s |" % (case, measure, value, target,
                                                      "" if ok is None else ("ok" if ok else "**missed**")))
    text = "\n".join(table)
    print(text)
    footer = "Machine: %s; load average after: %s; runs per case: %d; bench time %.0f s" % (
        about, " ".join("%.2f" % x for x in os.getloadavg()), bench.runs, elapsed)
    print(footer)
    if args.results:
        with open(args.results, "w") as f:
            f.write(text + "\n\n" + footer + "\n")
    missed = [r for r in bench.rows if r[4] is False]
    # The smoke mode checks that every case runs, not the figures.
    return 0 if args.smoke or not missed else 1


if __name__ == "__main__":
    sys.exit(main())
