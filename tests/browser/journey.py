#!/usr/bin/env python3
"""The game in headless Chromium: serves build-web with `mivo-service --web`, plays consent ->
home -> map -> face care (a few tool drags) -> back to the map through chromium-driver, reloads the
page and checks that the consent is remembered, and compares the screenshots with the native
headless run of the same steps (same scene, mean difference per channel at most 8 at 90 x 160).

usage: journey.py --service MIVO-SERVICE --web BUILD-WEB --mivo MIVO --script SCN --work DIR
Exits 77 (skipped) when the page or the browser is missing."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402
import webdriver  # noqa: E402

SIZE = (360, 640)
LIMIT = 8.0
# The screenshots the native script writes, in the order the browser takes its own, and whether the
# page's host shows its banner strip there (50 pixels of a 360-wide window at the bottom, which the
# headless run does not draw: those rows are left out of the comparison).
SHOTS = [("web_0_consent.png", False), ("web_1_home.png", False), ("web_2_map.png", True),
         ("web_3_facecare.png", True), ("web_4_map_again.png", True)]
BANNER_ROWS = 13  # of 160: 50 / 640, rounded up


def start_service(binary, web):
    proc = subprocess.Popen([binary, "--web", web, "--port", "0"], stdout=subprocess.PIPE, text=True)
    line = proc.stdout.readline()
    m = re.search(r"listening on (http://127\.0\.0\.1:\d+)", line)
    if not m:
        proc.kill()
        raise SystemExit("mivo-service did not start: %r" % line)
    return proc, m.group(1)


class Page:
    def __init__(self, browser):
        self.b = browser

    def scene(self):
        return self.b.run("return window.Module && Module.mivoPage ? Module.mivoPage.scene() : 'SCENE_NONE';")

    def wait_scene(self, name, timeout=20):
        self.b.wait_for("return window.Module && Module.mivoPage && Module.mivoPage.scene() === arguments[0];",
                        timeout, "scene " + name, name)

    def node(self, path, timeout=15):
        """The viewport position of the centre of a visible node."""
        return self.b.wait_for(
            "const c = Module.mivoPage.node(arguments[0]); if (!c) return null;"
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left + c[0] * r.width / Module.mivoPage.size[0],"
            "        r.top + c[1] * r.height / Module.mivoPage.size[1]];",
            timeout, "node " + path, path)

    def game_to_viewport(self, x, y):
        return self.b.run(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left + arguments[0] * r.width / Module.mivoPage.size[0],"
            "        r.top + arguments[1] * r.height / Module.mivoPage.size[1]];", x, y)

    # Pointer steps slower than a frame of a slow software-rendered page, so no move is merged away.
    def tap(self, path):
        self.b.pointer([self.node(path)], step_ms=60)

    def drag(self, points):
        self.b.pointer([self.game_to_viewport(x, y) for (x, y) in points], step_ms=50)

    def shot(self, path):
        with open(path, "wb") as f:
            f.write(self.b.element_png("#canvas"))


# The face-care drags, polylines in game pixels of a 360 x 640 window: the sprayer over the
# forehead and cheeks, the towel across the face, the bowl's mask over the chin. Both runs move
# through the same points, one a frame.
DRAGS = [[(61, 535), (61, 500), (110, 190), (250, 190), (250, 330), (110, 330)],
         [(155, 525), (150, 450), (110, 240), (250, 240), (250, 360)],
         [(265, 530), (260, 450), (140, 380), (220, 380)]]


def dense(polyline, step=20.0):
    """The polyline's points every `step` pixels or less."""
    out = [polyline[0]]
    for (x1, y1), (x2, y2) in zip(polyline, polyline[1:]):
        n = max(1, int(((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5 // step))
        out += [(round(x1 + (x2 - x1) * i / n), round(y1 + (y2 - y1) * i / n)) for i in range(1, n + 1)]
    return out


def native_script(template, out):
    """The native script: the template with the drags written in at its "# DRAGS" line."""
    lines = []
    for line in open(template).read().splitlines():
        if line.startswith("# DRAGS"):
            for d in DRAGS:
                pts = dense(d)
                lines.append("down %d %d" % pts[0])
                lines += ["move %d %d" % p for p in pts[1:]]
                lines.append("up %d %d" % pts[-1])
                lines.append("wait 0.3")
        lines.append(line)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def play_in_browser(url, out, log_dir):
    b = webdriver.Browser(log_dir=log_dir)
    p = Page(b)
    try:
        b.open(url)
        b.wait_for("return window.Module && Module.mivoPage && Module.mivoPage.frames > 10;", 60, "the first frames")
        p.node("di/agree")
        time.sleep(0.6)
        p.shot(os.path.join(out, SHOTS[0][0]))
        p.tap("di/agree")
        p.wait_scene("SCENE_HOME", 20)
        p.node("start")
        time.sleep(3.0)
        p.shot(os.path.join(out, SHOTS[1][0]))
        p.tap("start")
        p.wait_scene("SCENE_MAP")
        time.sleep(3.0)
        fps = b.run("return Module.mivoPage.fps;")
        # The app lists and their icons came from the service at the page's origin through fetch.
        fetched = b.run("return performance.getEntriesByType('resource').map(e => e.name);")
        p.shot(os.path.join(out, SHOTS[2][0]))
        p.tap("mask")
        p.wait_scene("SCENE_MASK")
        b.wait_for("return Module.mivoPage.overlay() === 1;", 5, "the interstitial on the way into face care")
        b.wait_for("return Module.mivoPage.overlay() === 0;", 10, "the interstitial to close by itself")
        time.sleep(0.3)
        p.tap("yantie1")
        time.sleep(0.8)
        p.tap("yantie2")
        time.sleep(0.6)
        for d in DRAGS:
            p.drag(dense(d))
            time.sleep(0.3)
        time.sleep(1.0)
        p.shot(os.path.join(out, SHOTS[3][0]))
        p.tap("nextBtn")
        p.wait_scene("SCENE_MAP")
        time.sleep(3.0)
        p.shot(os.path.join(out, SHOTS[4][0]))
        # The browser's back button is the back key: on the map it opens the exit wall.
        b.back()
        p.node("tuichu_view", 10)
        # The data folder is written back to IndexedDB within a second; then the page is reloaded.
        time.sleep(1.5)
        b.refresh()
        b.wait_for("return window.Module && Module.mivoPage && Module.mivoPage.frames > 10;", 60,
                   "the first frames after the reload")
        if b.run("return location.href;") != url:
            raise webdriver.WebDriverError("the back button left the page")
        p.wait_scene("SCENE_HOME", 20)
        remembered = not b.run("return !!Module.mivoPage.node('di/agree');")
        return fps, remembered, fetched
    finally:
        b.close()


def main():
    ap = argparse.ArgumentParser()
    for a in ("--service", "--web", "--mivo", "--script", "--work"):
        ap.add_argument(a, required=True)
    ap.add_argument("--keep", action="store_true")
    o = ap.parse_args()
    for need in (os.path.join(o.web, "mivo.html"), "/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.path.exists(need):
            print("browser test skipped: %s is missing (./scripts/test --browser builds the page)" % need)
            return 77
    shutil.rmtree(o.work, ignore_errors=True)
    native, web = os.path.join(o.work, "native"), os.path.join(o.work, "web")
    os.makedirs(native)
    os.makedirs(web)
    service, base = start_service(o.service, o.web)
    try:
        data = tempfile.mkdtemp(prefix="mivo-native-data-")
        script = os.path.join(o.work, "journey.scn")
        native_script(o.script, script)
        run = subprocess.run([o.mivo, "--headless", "--size", "%dx%d" % SIZE, "--data-dir", data,
                              "--script", script, "--out", native, "--service-url", base],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            raise SystemExit("the native run of the same steps failed")
        start = time.time()
        fps, remembered, fetched = play_in_browser("%s/?size=%dx%d" % (base, SIZE[0], SIZE[1]), web, o.work)
        print("browser journey: %.1f s, %.1f frames/s on the map" % (time.time() - start, fps))
    finally:
        service.terminate()
        service.wait(10)
    failures = []
    for what in ("/port/api/appList?type=", "/icons/"):
        if not any(u.startswith(base + what) for u in fetched):
            failures.append("the page fetched nothing under %s%s from its own origin" % (base, what))
    if not remembered:
        failures.append("after the reload the consent dialog showed again (the data folder was not kept)")
    for name, banner in SHOTS:
        a = pictures.scaled(pictures.read_png(open(os.path.join(native, name), "rb").read()))
        b = pictures.scaled(pictures.read_png(open(os.path.join(web, name), "rb").read()))
        if banner:
            a, b = a[:-BANNER_ROWS], b[:-BANNER_ROWS]
        diff = pictures.mean_difference(a, b)
        print("%-24s mean difference R %.2f G %.2f B %.2f" % (name, *diff))
        if max(diff) > LIMIT:
            failures.append("%s differs from the native run by %.2f (limit %g)" % (name, max(diff), LIMIT))
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
