#!/usr/bin/env python3
"""A later art package that does not download at first: the page asks for it again.

The page is opened with the stages' package blocked (the browser answers its request with a network
error), played to the map and into face care: the game holds the switch on its loading cover, the
status line says the download is tried again and the page asks for it more than once. Then the
package is let through: face care opens by itself (its tools show) and the status line goes away.

usage: package_retry.py --service MIVO-SERVICE --web BUILD-WEB --work DIR
Exits 77 (skipped) when the page or the browser is missing."""
import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journey  # noqa: E402
import webdriver  # noqa: E402

BLOCKED = "*mivo-stages.*.data*"


def status_line(b):
    return b.run("const s = document.getElementById('status');"
                 "return s.style.display === 'none' ? '' : s.textContent;")


def stages_requests(b):
    return b.run("return performance.getEntriesByType('resource')"
                 ".filter(e => /mivo-stages\\.[0-9a-f]+\\.data/.test(e.name)).length;")


def check(url, log_dir):
    failures = []
    b = webdriver.Browser(log_dir=log_dir)
    p = journey.Page(b)
    try:
        b.open("about:blank")
        b.cdp("Network.enable")
        b.cdp("Network.setBlockedURLs", {"urls": [BLOCKED]})
        b.open(url)
        b.wait_for("return window.Module && Module.mivoPage && Module.mivoPage.frames > 10;", 60, "the first frames")
        p.node("di/agree")
        time.sleep(0.6)  # the dialog slides in
        p.tap("di/agree")
        p.wait_scene("SCENE_HOME", 20)
        p.node("start")
        time.sleep(3.0)  # the home screen's buttons come in
        p.tap("start")
        p.wait_scene("SCENE_MAP")
        time.sleep(3.0)
        p.tap("mask")
        time.sleep(4.0)
        # The switch is made (the scene is face care) but held on its cover: no face-care tool shows.
        if p.scene() != "SCENE_MASK" or b.run("return !!Module.mivoPage.node('yantie1');"):
            failures.append("face care did not wait for its package (scene %s)" % p.scene())
        said = status_line(b)
        if "did not download" not in said:
            failures.append("while the package is blocked the status line says %r" % said)
        asked = stages_requests(b)
        if asked < 2:
            failures.append("the blocked package was asked for %d time(s), not again" % asked)
        b.cdp("Network.setBlockedURLs", {"urls": []})
        # The next try comes within the back-off's longest wait so far (the waits double from 1 s).
        p.node("yantie1", 40)
        b.wait_for("return document.getElementById('status').style.display === 'none';", 5,
                   "the status line to go away")
        print("package_retry: %d requests for the stages' package before it came through" % stages_requests(b))
    except webdriver.WebDriverError as e:
        failures.append(str(e))
    finally:
        b.close()
    return failures


def main():
    ap = argparse.ArgumentParser()
    for a in ("--service", "--web", "--work"):
        ap.add_argument(a, required=True)
    o = ap.parse_args()
    for need in (os.path.join(o.web, "mivo.html"), "/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.path.exists(need):
            print("browser test skipped: %s is missing (./scripts/test --browser builds the page)" % need)
            return 77
    shutil.rmtree(o.work, ignore_errors=True)
    os.makedirs(o.work)
    service, base = journey.start_service(o.service, o.web)
    try:
        # No service worker: its install would fetch the package on its own.
        failures = check("%s/?size=%dx%d&no-worker" % (base, journey.SIZE[0], journey.SIZE[1]), o.work)
    finally:
        service.terminate()
        service.wait(10)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
