#!/usr/bin/env python3
"""The page's first screen over a slow network: headless Chromium with its network emulation
(10 Mbit/s down and up, 20 ms latency, no browser cache, no service worker) loads the page from
`mivo-service --web BUILD-WEB` and waits for the consent dialog's agree button; it reports the time
from the start of the load and the bytes the page had received by then (script, program, art), and
how long the later packages took. Several runs give a range.

usage: first_screen.py --service MIVO-SERVICE --web BUILD-WEB [--runs N] [--mbit 10]"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "browser"))
import journey  # noqa: E402
import webdriver  # noqa: E402

SHOWN = """return Module.mivoPage && Module.mivoPage.frames > 0 && Module.mivoPage.node("di/agree") ?
  performance.now() : 0;"""
BYTES = """return performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
  .filter(e => e.responseEnd > 0 && e.responseEnd <= arguments[0])
  .map(e => [e.name.split("/").pop(), e.transferSize || e.encodedBodySize, e.responseEnd]);"""


def one_run(url, mbit):
    b = webdriver.Browser()
    try:
        b.cdp("Network.enable")
        b.cdp("Network.setCacheDisabled", {"cacheDisabled": True})
        rate = mbit * 1e6 / 8
        b.cdp("Network.emulateNetworkConditions", {"offline": False, "latency": 20,
                                                   "downloadThroughput": rate, "uploadThroughput": rate})
        b.open(url + "/mivo.html?no-worker&offline")
        deadline = time.time() + 60
        shown = 0
        while not shown and time.time() < deadline:
            shown = b.run(SHOWN) or 0
            time.sleep(0.02)
        files = b.run(BYTES, shown)
        b.wait_for("return FS.analyzePath('/assets/packages/mivo-stages').exists;", 60, "the last package")
        later = b.run("return performance.now();")
        return shown, files, later
    finally:
        b.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--service", required=True)
    ap.add_argument("--web", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--mbit", type=float, default=10)
    o = ap.parse_args()
    proc, url = journey.start_service(o.service, o.web)
    try:
        for i in range(o.runs):
            shown, files, later = one_run(url, o.mbit)
            total = sum(f[1] for f in files)
            print("run %d: consent dialog at %.2f s after %d bytes (%s); all packages at %.2f s" % (
                i + 1, shown / 1000, total, ", ".join("%s %d" % (f[0], f[1]) for f in files), later / 1000))
    finally:
        proc.terminate()
        proc.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
