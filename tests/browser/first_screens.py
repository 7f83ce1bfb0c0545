#!/usr/bin/env python3
"""The page's first art packages hold what its first screens open: the native headless program is
run under strace through the consent dialog and the logo to home's loading cover (every art file it opens must be in the
preloaded package, [mivo] of hosts/web/packages.txt), and on to home, the map and its settings
column (every file in [mivo] or [mivo-front]). A headless run plays no sound: the sounds the
front screens' code names (game/app, front, layers, promo) must be in [mivo] or [mivo-front]. A screen that starts to open a file of the later
packages shows here, and the list is to be mended with it.

usage: first_screens.py --mivo MIVO --list PACKAGES.TXT --assets ART_PACK --work DIR
Exits 77 (skipped) without strace."""
import argparse
import os
import re
import runpy
import shutil
import subprocess
import sys

TO_LOGO = """# service: offline
wait 0.6
tap-node di/agree
wait 0.25
expect-scene SCENE_LOGO
# On home's loading cover, before the home view is built: where the page holds until home's package.
wait 1.2
expect-scene SCENE_HOME
"""
TO_MAP = TO_LOGO + """wait 2.5
expect-visible start
tap-node start
wait 0.3
expect-scene SCENE_MAP
wait 3
expect-visible mask
tap-node setOnBtn
wait 1
"""


def packages(path):
    split_pack = runpy.run_path(os.path.join(os.path.dirname(path), "split-pack.py"))
    return split_pack["read_list"](path)


def held(entries, f):
    return any(f == e or (e.endswith("/") and f.startswith(e)) for e in entries)


def opened(mivo, script, assets, work, name):
    os.makedirs(work, exist_ok=True)
    scn = os.path.join(work, name + ".scn")
    with open(scn, "w") as f:
        f.write(script)
    data = os.path.join(work, name + "-data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    trace = os.path.join(work, name + ".trace")
    run = subprocess.run(["strace", "-f", "-e", "trace=open,openat", "-o", trace, mivo, "--headless",
                          "--data-dir", data, "--assets", assets, "--offline", "--script", scn,
                          "--out", os.path.join(work, name + "-out")], capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit("the native run %s failed:\n%s" % (name, run.stdout[-2000:] + run.stderr[-2000:]))
    root = re.escape(os.path.abspath(assets).rstrip("/") + "/")
    files = set()
    for line in open(trace, encoding="utf-8", errors="replace"):
        m = re.search(r'"%s([^"]+)"' % root, line)
        if m and "ENOENT" not in line and not line.rstrip().endswith("ENOTDIR"):
            files.add(m.group(1))
    return files


def front_sounds(game, assets):
    """The sound files the front screens' code names that the art pack holds (a bare name is in sound/)."""
    names = set()
    for folder in ("app", "front", "layers", "promo"):
        for root, _, files in os.walk(os.path.join(game, folder)):
            for n in files:
                text = open(os.path.join(root, n), encoding="utf-8", errors="replace").read()
                names.update(re.findall(r'"([A-Za-z0-9_/]+\.mp3)"', text))
    paths = {n if "/" in n else "sound/" + n for n in names}
    return {p for p in paths if os.path.isfile(os.path.join(assets, p))}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mivo", required=True)
    ap.add_argument("--list", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--game", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "game"))
    o = ap.parse_args()
    if not shutil.which("strace"):
        print("no strace: skipped")
        return 77
    lists = dict(packages(o.list))
    first, front = lists["mivo"], lists["mivo"] + lists["mivo-front"]
    failures = []
    for name, script, entries, where in (("logo", TO_LOGO, first, "[mivo]"),
                                         ("map", TO_MAP, front, "[mivo] or [mivo-front]")):
        files = opened(o.mivo, script, o.assets, o.work, name)
        if not files:
            failures.append("the run to the %s opened no art file under %s" % (name, o.assets))
        for f in sorted(files):
            if not held(entries, f):
                failures.append("on the way to the %s the game opens %s, which %s does not list" % (name, f, where))
        print("to the %s: %d art files opened" % (name, len(files)))
    sounds = front_sounds(o.game, o.assets)
    if not sounds:
        failures.append("the front screens' code names no sound the art pack holds")
    for f in sorted(sounds):
        if not held(front, f):
            failures.append("the front screens play %s, which [mivo] or [mivo-front] does not list" % f)
    print("front screens' sounds: %d" % len(sounds))
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
