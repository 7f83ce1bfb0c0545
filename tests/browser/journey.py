#!/usr/bin/env python3
"""The game in headless Chromium, served by `mivo-service --web` from build-web, in two browsers:

1. consent -> home -> map -> face care (a few tool drags) -> back to the map through
   chromium-driver, a reload that remembers the consent, and the screenshots compared with the
   native headless run of the same steps (same scene, mean difference per channel at most 8 at
   90 x 160);
2. the whole game as the native play-through scripts play it (face care, makeup, dress-up and the
   show, scaled to the page's 360 x 640, with the page's banner over the bottom), the screenshot
   offered as a download, a tap on an exit-wall app opening a tab, a link opened outside a tap
   offered in the status line, the web app manifest parsed without errors, and then, with the
   service stopped, a second load from what the service worker kept, and an offline load
   (?offline) from it that plays to the map, where the exit wall waits with its spinners.

After each normal game and the offline load the console holds no warning or error of the page (its script, its network
requests and its console calls; the browser's own notes on deprecated interfaces and its graphics
driver are not the page's).

usage: journey.py --service MIVO-SERVICE --web BUILD-WEB --mivo MIVO --script SCN --work DIR
                  --play-through SCN[,SCN...]
Exits 77 (skipped) when the page or the browser is missing."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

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

    def node(self, path, timeout=15, on_canvas=False):
        """The viewport position of the centre of a visible node; with `on_canvas`, once that
        centre lies on the canvas (a button still sliding in from outside it is waited for)."""
        return self.b.wait_for(
            "const c = Module.mivoPage.node(arguments[0]); const s = Module.mivoPage.size;"
            "if (!c || (arguments[1] && (c[0] < 0 || c[1] < 0 || c[0] >= s[0] || c[1] >= s[1]))) return null;"
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left + c[0] * r.width / Module.mivoPage.size[0],"
            "        r.top + c[1] * r.height / Module.mivoPage.size[1]];",
            timeout, "node " + path, path, on_canvas)

    def game_to_viewport(self, x, y):
        return self.b.run(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [r.left + arguments[0] * r.width / Module.mivoPage.size[0],"
            "        r.top + arguments[1] * r.height / Module.mivoPage.size[1]];", x, y)

    # Pointer steps slower than a frame of a slow software-rendered page, so no move is merged away.
    def tap(self, path):
        self.b.pointer([self.node(path, on_canvas=True)], step_ms=60)

    def drag(self, points, step_ms=50):
        self.b.pointer([self.game_to_viewport(x, y) for (x, y) in points], step_ms=step_ms)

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
        return fps, remembered, fetched, page_complaints(b)
    finally:
        b.close()


def page_complaints(browser, since=0):
    """The console's warnings and errors that come from the page (from the time `since` on, in ms
    since the epoch): its console calls, its script's exceptions and its failed requests (not the
    browser's notes on deprecated interfaces or its graphics driver)."""
    return ["%s %s: %s" % (e["level"], e.get("source", ""), e["message"]) for e in browser.console()
            if e["level"] in ("WARNING", "SEVERE") and e.get("timestamp", 0) >= since and
            e.get("source") in ("console-api", "javascript", "network")]


# The play-through scripts are written for 1080 x 1920 without a banner; the page plays at
# 360 x 640 with its banner, over which the game lifts its whole stage by the height the host
# reports plus 15 (50 + 15 pixels here): the scripts' points are scaled and lifted as much.
SCRIPT_SCALE = SIZE[0] / 1080.0
STAGE_LIFT = 65


class Replay:
    """Plays the input of a native scenario script in the page, scaled to its size: taps, drags and
    the back key as the browser's touches and back button, waits in real time, the expectations
    polled with a timeout (the page runs in real time, not frame by frame). Screenshots and host
    events of the script are left out (the page's host shows its own banner and interstitials).
    When an expectation fails, the canvas is saved as FAILED_SHOT."""

    def __init__(self, page, failed_shot):
        self.p, self.b, self.failed_shot = page, page.b, failed_shot
        self.stroke = []

    def play(self, path):
        for line in open(path).read().splitlines():
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            try:
                self.line(line.split())
            except webdriver.WebDriverError as e:
                self.p.shot(self.failed_shot)
                raise webdriver.WebDriverError("%s: %s: %s (the page shows %s; its canvas: %s)" % (
                    os.path.basename(path), line, e, self.p.scene(), self.failed_shot))

    @staticmethod
    def point(x, y):
        return (float(x) * SCRIPT_SCALE, float(y) * SCRIPT_SCALE - STAGE_LIFT)

    def no_overlay(self):
        self.b.wait_for("return Module.mivoPage.overlay() === 0;", 12, "the host's overlay to close")

    def line(self, words):
        p, b = self.p, self.b
        cmd, args = words[0], words[1:]
        if cmd == "wait":
            time.sleep(float(args[0]))
        elif cmd == "tap":
            self.no_overlay()
            b.pointer([p.game_to_viewport(*self.point(*args))], step_ms=60)
        elif cmd == "tap-node":
            self.no_overlay()
            p.tap(args[0])
        elif cmd == "down":
            self.stroke = [self.point(*args)]
        elif cmd == "move":
            self.stroke.append(self.point(*args))
        elif cmd == "up":
            stroke = self.stroke + [self.point(*args)]
            # One point every 8 pixels or more of the page, 30 ms apart: the scripts move one
            # point a frame, as no browser driver can.
            kept = [stroke[0]]
            for q in stroke[1:-1]:
                if abs(q[0] - kept[-1][0]) + abs(q[1] - kept[-1][1]) >= 8:
                    kept.append(q)
            kept.append(stroke[-1])
            self.no_overlay()
            p.drag(kept, step_ms=30)
        elif cmd == "drag":
            x1, y1, x2, y2 = (float(v) for v in args[:4])
            self.no_overlay()
            p.drag([self.point(x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8) for i in range(9)])
        elif cmd == "key" and args == ["back"]:
            self.no_overlay()
            b.back()
        elif cmd == "expect-scene":
            p.wait_scene(args[0], 12)
        elif cmd == "expect-visible":
            p.node(args[0], 12)
        elif cmd == "expect-hidden":
            b.wait_for("return !Module.mivoPage.node(arguments[0]);", 12, "it to hide", args[0])
        elif cmd not in ("screenshot", "host", "expect-picture"):
            raise SystemExit("the page cannot play the script line %r" % " ".join(words))


def exit_wall_apps(base):
    """The names of the exit wall's apps, as the service lists them."""
    with urllib.request.urlopen(base + "/port/api/appList?type=1", timeout=10) as r:
        return [a["app_name"] for a in json.load(r)["data"]["apps"]]


def play_through(url, scripts, service, log_dir):
    """The second browser: the whole game, the download, the links, the manifest, the console and
    the second load with the service stopped. Returns the failures."""
    failures = []
    b = webdriver.Browser(log_dir=log_dir)
    p = Page(b)
    try:
        b.open(url)
        b.wait_for("return window.Module && Module.mivoPage && Module.mivoPage.frames > 10;", 60, "the first frames")
        b.wait_for("return navigator.serviceWorker && navigator.serviceWorker.controller !== null;", 20,
                   "the service worker to take the page")
        manifest = b.cdp("Page.getAppManifest")
        if manifest.get("errors"):
            failures.append("the web app manifest has errors: %s" % manifest["errors"])
        elif json.loads(manifest.get("data") or "{}").get("display") != "standalone":
            failures.append("the page names no standalone web app manifest: %s" % manifest)
        replay = Replay(p, os.path.join(log_dir, "play-through-failed.png"))
        for path in scripts:
            start = time.time()
            replay.play(path)
            print("the page played %s in %.1f s" % (os.path.basename(path), time.time() - start))
        # The screenshot the show's photo button saved was offered as a download.
        deadline = time.time() + 10
        while not any(f.endswith(".png") for f in (os.listdir(b.downloads) if os.path.isdir(b.downloads) else [])):
            if time.time() > deadline:
                failures.append("the screenshot of the show was not downloaded")
                break
            time.sleep(0.2)
        # An exit-wall app: its link opens in a new tab.
        apps = exit_wall_apps(url.split("/?")[0])
        b.back()
        p.node("tuichu_view", 10)
        time.sleep(1.0)  # the wall slides in
        slot = b.wait_for("for (const n of arguments[0]) if (Module.mivoPage.node('gengduo/' + n)) return n;"
                          "return null;", 15, "an exit-wall app with its icon", apps)
        before = set(b.windows())
        p.tap("gengduo/" + slot)
        deadline = time.time() + 10
        while set(b.windows()) == before and time.time() < deadline:
            time.sleep(0.1)
        opened = set(b.windows()) - before
        if not opened:
            failures.append("the exit-wall app %r opened no tab" % slot)
        home = b.window()
        for handle in opened:
            b.switch_to(handle)
            b.close_window()
        b.switch_to(home)
        # A link opened outside a tap: the browser blocks the tab, the status line offers it.
        late = "https://apps.example.com/details?id=late"
        b.run("setTimeout(function () { Module.mivoPage.openLink(arguments[0]); }, 50);".replace(
            "arguments[0]", json.dumps(late)))
        try:
            href = b.wait_for("const a = document.getElementById('offered-link'); return a && a.href;", 5,
                              "the status line to offer the link")
            if href != late:
                failures.append("the status line offers %s instead of %s" % (href, late))
        except webdriver.WebDriverError as e:
            failures.append(str(e))
        failures += ["after the whole game the console holds: " + c for c in page_complaints(b)]
        # The second load with the service stopped: the page comes from what the service worker kept.
        service.terminate()
        service.wait(10)
        b.refresh()
        b.wait_for("return window.Module && Module.mivoPage && Module.mivoPage.frames > 10;", 60,
                   "the first frames of the load without the service")
        p.wait_scene("SCENE_HOME", 20)
        # Then offline (?offline): the page sends nothing, so its console stays quiet although no
        # service answers.
        b.open(url + "&offline")
        b.wait_for("return window.Module && Module.mivoPage && Module.mivoPage.frames > 10;", 60,
                   "the first frames of the offline load")
        offline_since = b.run("return performance.timeOrigin;")
        p.wait_scene("SCENE_HOME", 20)
        replay.no_overlay()
        time.sleep(1.0)
        p.tap("start")
        p.wait_scene("SCENE_MAP")
        b.back()
        p.node("tuichu_view", 10)
        p.node("loading_node", 5)
        if b.run("return !!Module.mivoPage.node('loading_node');") is not True:
            failures.append("without the service the exit wall shows no spinners")
        time.sleep(1.0)
        failures += ["offline the console holds: " + c for c in page_complaints(b, offline_since)]
    finally:
        b.close()
    return failures


def main():
    ap = argparse.ArgumentParser()
    for a in ("--service", "--web", "--mivo", "--script", "--work", "--play-through"):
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
        url = "%s/?size=%dx%d" % (base, SIZE[0], SIZE[1])
        fps, remembered, fetched, complaints = play_in_browser(url, web, o.work)
        print("browser journey: %.1f s, %.1f frames drawn a second on the map" % (time.time() - start, fps))
        start = time.time()
        failures = play_through(url, o.play_through.split(","), service, o.work)
        print("browser play-through: %.1f s" % (time.time() - start))
    finally:
        if service.poll() is None:
            service.terminate()
        service.wait(10)
    failures += ["after the journey the console holds: " + c for c in complaints]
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
