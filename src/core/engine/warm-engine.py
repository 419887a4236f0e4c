# Keeps one download engine imported and warm, and runs each engine run the program asks
# for in a forked child, so that a run no longer pays the interpreter's start and the
# engine's imports.
#
# Started by the program with the interpreter the engine names itself:
#     python3 warm-engine.py CONTROL_FD PROGRAM_PID ENGINE_PATH PADDING
# (PADDING is blanks: room for the command line each child shows, see show_as)
# CONTROL_FD is one end of a socket pair the program made (SOCK_SEQPACKET); nothing else
# can reach it, there is no socket in the file system. Messages are JSON, one per packet.
#
# Program -> server:
#   {"id": N, "argv": [...], "cwd": "...", "nice": true} with three descriptors (the
#       child's standard input, output and error) passed along with SCM_RIGHTS
#   {"op": "retire"}: take no more runs, end when the last child has ended
# Server -> program:
#   {"ready": true, "python": "3.11.7"} once the engine is imported and warm
#   {"fail": "why"} when the engine does not import (the server then ends)
#   {"id": N, "pid": P} when the child runs; {"id": N, "code": C} when it exited with C,
#   {"id": N, "signal": S} when a signal ended it; {"id": N, "error": "why"} when it could
#   not be started
#
# Each child is a process of its own exactly as when the engine is started plainly: its own
# session and process group, the parent-death signal, a guard in its group that ends the
# group when the program is gone, the standard streams the program handed over, and the
# engine's own entry point run with the program's argument list as sys.argv.

import errno
import io
import json
import os
import runpy
import select
import signal
import socket
import sys

PR_SET_PDEATHSIG = 1
MAX_PACKET = 4 * 1024 * 1024
STATE = {"children": {}, "retiring": False}


def send(ctl, message):
    try:
        ctl.sendall(json.dumps(message).encode("utf-8"))
    except OSError:
        pass


def libc_prctl():
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    return libc.prctl


def engine_module_of(path):
    """The engine package a script imports; None when it imports neither."""
    import re
    with open(path, "rb") as f:
        head = f.read(64 * 1024).decode("utf-8", "replace")
    found = re.search(r"^\s*(?:import|from)\s+(yt_dlp|youtube_dl)\b", head, re.MULTILINE)
    return found.group(1) if found else None


def load(engine):
    import importlib
    import zipfile
    real = os.path.realpath(engine)
    if zipfile.is_zipfile(real):
        kind = "zip"
        sys.path[0] = engine
        names = zipfile.ZipFile(real).namelist()
        name = "yt_dlp" if "yt_dlp/__init__.py" in names else (
            "youtube_dl" if "youtube_dl/__init__.py" in names else None)
    else:
        kind = "script"
        # As the interpreter does for a script: its own folder first, links resolved.
        sys.path[0] = os.path.dirname(real)
        name = engine_module_of(real)
    if name is None:
        raise RuntimeError("the engine imports neither yt_dlp nor youtube_dl")
    module = importlib.import_module(name)
    return kind, name, module


def warm(name):
    """What nearly every run needs: the engine's main modules and the extractor patterns
    (every run matches its link against them, and a link no extractor claims compiles all)."""
    import importlib
    for part in ("options", "YoutubeDL", "networking", "downloader", "postprocessor", "cookies", "extractor",
                 "extractor.generic", "utils"):
        try:
            importlib.import_module(name + "." + part)
        except Exception:
            pass
    try:
        for ie in importlib.import_module(name + ".extractor").gen_extractor_classes():
            try:
                ie.suitable("https://127.0.0.1/")
            except Exception:
                pass
    except Exception:
        pass


def later_steps(name, module):
    """What only some runs need, done while the server has nothing to do: a program that
    makes one run and ends never waits for it."""
    import importlib

    def load(part):
        return lambda: importlib.import_module(name + "." + part)

    def parser():
        module.options.create_parser()

    return [load("extractor.youtube"), load("jsinterp"), load("update"), parser]


def reopen_stdio(saved):
    # The streams the interpreter would have made for these descriptors: the same encoding
    # and error handling, standard error line-buffered, the others only on a terminal.
    streams = []
    for fd, old in ((0, saved[0]), (1, saved[1]), (2, saved[2])):
        mode = "rb" if fd == 0 else "wb"
        raw = open(fd, mode, buffering=-1, closefd=False)
        tty = os.isatty(fd)
        stream = io.TextIOWrapper(raw, encoding=old[0], errors=old[1], newline="\n",
                                  line_buffering=tty or fd == 2, write_through=False)
        streams.append(stream)
    sys.stdin, sys.stdout, sys.stderr = streams
    sys.__stdin__, sys.__stdout__, sys.__stderr__ = streams


def guard(program, engine):
    """Stays in the child's group and ends the whole group once the program is gone."""
    for sig in range(1, signal.NSIG):
        try:
            signal.signal(sig, signal.SIG_DFL)
        except (OSError, ValueError):
            pass
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE):
        signal.signal(sig, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_SETMASK, [])
    libc_prctl()(PR_SET_PDEATHSIG, signal.SIGKILL)
    if os.getppid() != engine:
        os._exit(0)
    os.closerange(0, 1 << 16)
    try:
        fd = os.pidfd_open(program)
    except OSError as e:
        if e.errno == errno.ESRCH:
            os.kill(0, signal.SIGKILL)
        fd = -1
    while True:
        if fd >= 0:
            p = select.poll()
            p.register(fd, select.POLLIN)
            if p.poll():
                os.kill(0, signal.SIGKILL)
        else:
            try:
                os.kill(program, 0)
            except ProcessLookupError:
                os.kill(0, signal.SIGKILL)
            except OSError:
                pass
            select.select([], [], [], 0.5)


def exit_code_of(exc):
    code = exc.code
    if code is None:
        return 0
    if isinstance(code, int):
        return code & 0xFF
    try:
        sys.stderr.write(str(code) + "\n")
    except Exception:
        pass
    return 1


def fresh_per_run(name):
    # What the engine picks at random when it is imported (the browser it names in its
    # requests) is picked again, as a plain start would.
    try:
        utils = sys.modules[name + ".utils"]
        utils.std_headers["User-Agent"] = utils.random_user_agent()
    except Exception:
        pass


def show_as(engine, argv):
    """Makes the child look like the engine it is to ps and /proc (its name and command line).

    The command line lives in the memory of the original arguments, which the program made
    long enough with a padding argument at our start; what does not fit is cut."""
    try:
        import ctypes
        name = os.path.basename(engine).encode("utf-8", "surrogateescape")[:15]
        libc_prctl()(15, ctypes.c_char_p(name), 0, 0, 0)  # PR_SET_NAME
        with open("/proc/self/stat", "rb") as f:
            fields = f.read().rsplit(b")", 1)[1].split()
        start, end = int(fields[45]), int(fields[46])
        if start <= 0 or end <= start:
            return
        text = b"\0".join(a.encode("utf-8", "surrogateescape") for a in [engine] + list(argv)) + b"\0"
        size = end - start
        text = text[:size - 1] + b"\0" if len(text) > size else text
        ctypes.memmove(start, text + b"\0" * (size - len(text)), size)
    except Exception:
        pass


def run_child(request, fds, ctl, wake, program, server, engine, kind, saved, name):
    prctl = libc_prctl()
    os.setsid()
    prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    if os.getppid() != server:
        os._exit(127)
    if request.get("nice"):
        os.setpriority(os.PRIO_PROCESS, 0, 19)
    me = os.getpid()
    if os.fork() == 0:
        guard(program, me)
    for sig in (signal.SIGCHLD, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2):
        signal.signal(sig, signal.SIG_DFL)
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.set_wakeup_fd(-1)
    for i, fd in enumerate(fds):
        os.dup2(fd, i)
    keep = {0, 1, 2}
    for fd in list(fds) + [ctl.fileno()] + list(wake):
        if fd not in keep:
            try:
                os.close(fd)
            except OSError:
                pass
    cwd = request.get("cwd")
    if cwd:
        os.chdir(cwd)
    reopen_stdio(saved)
    show_as(engine, request.get("argv", []))
    fresh_per_run(name)
    sys.argv = [engine] + list(request.get("argv", []))
    if kind == "zip":
        # The interpreter puts the archive first on the path; running it does the same.
        del sys.path[0]
    code = 0
    try:
        runpy.run_path(engine, run_name="__main__")
    except SystemExit as e:
        code = exit_code_of(e)
    except KeyboardInterrupt:
        sys.stdout.flush()
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGINT)
        code = 130
    except BaseException as e:
        # The traceback the interpreter would print: without the frames of this server.
        tb = e.__traceback__
        ours = (os.path.abspath(__file__), os.path.abspath(runpy.__file__))
        while tb is not None and os.path.abspath(tb.tb_frame.f_code.co_filename) in ours:
            tb = tb.tb_next
        sys.excepthook(type(e), e, tb)
        code = 1
    # What the interpreter does at its end: wait for the engine's threads, the exit
    # handlers, then the streams (a failed flush of standard output is status 120).
    try:
        import threading
        threading._shutdown()
    except Exception:
        pass
    try:
        import atexit
        atexit._run_exitfuncs()
    except Exception:
        pass
    try:
        sys.stdout.flush()
    except Exception:
        if code == 0:
            code = 120
    try:
        sys.stderr.flush()
    except Exception:
        pass
    os._exit(code)


def reap(ctl):
    children = STATE["children"]
    while children:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            break
        if pid == 0:
            break
        ident = children.pop(pid, None)
        if ident is None:
            continue
        if os.WIFSIGNALED(status):
            send(ctl, {"id": ident, "signal": os.WTERMSIG(status)})
        else:
            send(ctl, {"id": ident, "code": os.WEXITSTATUS(status)})


def end_all():
    for pid in list(STATE["children"]):
        try:
            os.killpg(pid, signal.SIGKILL)
        except OSError:
            pass
    os._exit(0)


def main():
    ctl_fd, program, engine = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    ctl = socket.socket(fileno=ctl_fd)
    ctl.set_inheritable(False)
    try:
        kind, name, module = load(engine)
        warm(name)
        later = later_steps(name, module)
    except BaseException as e:
        send(ctl, {"fail": "%s: %s" % (type(e).__name__, e)})
        return 3
    server = os.getpid()
    saved = [(s.encoding, s.errors) for s in (sys.stdin, sys.stdout, sys.stderr)]
    wake_r, wake_w = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
    signal.set_wakeup_fd(wake_w)
    signal.signal(signal.SIGCHLD, lambda *_: None)
    # A polite stop of the program's groups never reaches this one, but be plain about it.
    signal.signal(signal.SIGTERM, lambda *_: end_all())
    send(ctl, {"ready": True, "python": sys.version.split()[0], "kind": kind, "module": name})
    while True:
        if STATE["retiring"] and not STATE["children"]:
            return 0
        idle = later and not STATE["children"]
        readable, _, _ = select.select([ctl, wake_r], [], [], 0 if idle else None)
        if not readable:
            try:
                later.pop(0)()
            except Exception:
                pass
            continue
        if wake_r in readable:
            try:
                while os.read(wake_r, 512):
                    pass
            except (BlockingIOError, InterruptedError):
                pass
            reap(ctl)
        if ctl not in readable:
            continue
        try:
            data, fds, _, _ = socket.recv_fds(ctl, MAX_PACKET, 3)
        except OSError:
            end_all()
        if not data:
            # The program is gone or let go of us: nothing may outlive it.
            end_all()
        try:
            request = json.loads(data.decode("utf-8"))
        except ValueError:
            request = {}
        if request.get("op") == "retire":
            STATE["retiring"] = True
        elif "id" in request:
            ident = request["id"]
            if len(fds) != 3 or STATE["retiring"]:
                send(ctl, {"id": ident, "error": "the run came without its standard streams"
                           if len(fds) != 3 else "the server takes no more runs"})
            else:
                try:
                    pid = os.fork()
                except OSError as e:
                    send(ctl, {"id": ident, "error": str(e)})
                    pid = -1
                if pid == 0:
                    try:
                        run_child(request, fds, ctl, (wake_r, wake_w), program, server, engine, kind, saved, name)
                    finally:
                        os._exit(127)
                if pid > 0:
                    STATE["children"][pid] = ident
                    send(ctl, {"id": ident, "pid": pid})
        for fd in fds:
            os.close(fd)
        reap(ctl)


if __name__ == "__main__":
    sys.exit(main())
