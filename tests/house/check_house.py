#!/usr/bin/env python3
"""The house rules of the source tree, checked on every test run.

- every header has a name of its own (no two headers share a name);
- includes of the program's own files are written from src/ ("core/video/VideoInfo.h");
- a file is named after what it holds: a header of classes X.h declares TX or IX; X.cpp has
  its X.h beside it, or is a part of a class whose header is beside it (XPart.cpp with X.h),
  or implements a platform header (platform/<os>/X.cpp for platform/X.h), or is a main.cpp;
- no circle between folders (src/core/<feature>, src/platform, src/gui, src/cli);
- the core includes no widget header;
- no file over 600 lines unless a comment at its top says why (a line starting with
  "// Long file:");
- no event loop of its own in the core (processEvents, a local exec, QEventLoop).
"""
import collections
import os
import re
import sys

# The event loops of the core's own that are still to go, each with the reason it is here.
# A file leaves this list when its wait becomes a task; a new one is never added.
STILL_WAITING = set()

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
src = os.path.join(root, "src")
problems = []


def files(ext=(".cpp", ".h")):
    for dp, dn, fn in os.walk(src):
        for f in sorted(fn):
            if f.endswith(ext):
                yield os.path.relpath(os.path.join(dp, f), src)


def read(rel):
    with open(os.path.join(src, rel), encoding="utf-8") as f:
        return f.read()


def folder(rel):
    parts = rel.split("/")
    return "core/" + parts[1] if parts[0] == "core" and len(parts) > 2 else parts[0]


include_re = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
all_files = list(files())
existing = set(all_files)

names = collections.defaultdict(list)
for rel in all_files:
    if rel.endswith(".h"):
        names[os.path.basename(rel)].append(rel)
for name, where in sorted(names.items()):
    if len(where) > 1:
        problems.append("header name used more than once: %s (%s)" % (name, ", ".join(where)))

edges = collections.defaultdict(set)
why = {}
for rel in all_files:
    text = read(rel)
    for inc in include_re.findall(text):
        if inc.endswith(".moc"):
            continue
        if inc not in existing:
            problems.append("%s: include not written from src/: \"%s\"" % (rel, inc))
            continue
        a, b = folder(rel), folder(inc)
        if a != b:
            edges[a].add(b)
            why.setdefault((a, b), rel)
    if rel.startswith("core/"):
        if re.search(r"#\s*include\s*<Q(Widget|Application|MainWindow|Dialog|MessageBox|PushButton|Label)\b", text) or \
                re.search(r"#\s*include\s*<QtWidgets", text):
            problems.append("%s: the core includes a widget header" % rel)
        if re.search(r"\bprocessEvents\s*\(|\bQEventLoop\b|\.exec\s*\(\s*\)|(?<![\w])WaitWhile\s*\(|ProcessPendingEvents\s*\(",
                     text) and rel not in STILL_WAITING:
            problems.append("%s: the core runs an event loop of its own" % rel)
    lines = text.count("\n")
    if lines > 600 and not re.search(r"^// Long file:", "\n".join(text.splitlines()[:15]), re.M):
        problems.append("%s: %d lines, and no comment at its top says why" % (rel, lines))
    base, ext = os.path.splitext(os.path.basename(rel))
    here = os.path.dirname(rel)
    if ext == ".h":
        # A header of classes is named after one of them; a header of routines (with the
        # records they take and give) after its topic.
        declared = re.findall(r"^\s*class\s+(?:\[\[\w+\]\]\s+)?([A-Za-z_]\w*)\s*(?:final\s*)?[:{]", text, re.M)
        if declared and not any(re.fullmatch(r"(T|I)?%s" % re.escape(base), c) for c in declared):
            problems.append("%s: declares %s, none named after the file" % (rel, ", ".join(declared)))
    else:
        if base == "main":
            continue
        if os.path.join(here, base + ".h") in existing:
            continue
        if here.startswith("platform/") and (os.path.join("platform", base + ".h") in existing or
                                             os.path.join("platform", re.sub(r"Linux$", "", base) + ".h") in existing):
            continue
        owners = [h for h in existing if os.path.dirname(h) == here and h.endswith(".h")
                  and base.startswith(os.path.basename(h)[:-2])]
        if not owners:
            problems.append("%s: no header of its own beside it" % rel)

# Circles: strongly connected folders.
index, low, stack, on, comps, counter = {}, {}, [], set(), [], [0]


def visit(v):
    index[v] = low[v] = counter[0]
    counter[0] += 1
    stack.append(v)
    on.add(v)
    for w in edges.get(v, ()):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        comp = []
        while True:
            w = stack.pop()
            on.discard(w)
            comp.append(w)
            if w == v:
                break
        comps.append(comp)


for v in sorted(edges):
    if v not in index:
        visit(v)
for comp in comps:
    if len(comp) > 1:
        links = ["%s -> %s (%s)" % (a, b, why[(a, b)]) for a in sorted(comp) for b in sorted(edges[a]) if b in comp]
        problems.append("folders in a circle: " + "; ".join(links))

for p in problems:
    print(p)
print("%d problem(s) in %d files" % (len(problems), len(all_files)))
sys.exit(1 if problems else 0)
