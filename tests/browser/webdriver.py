"""A small WebDriver client (the W3C protocol over HTTP, standard library only) for the browser
test: start chromedriver, open a headless Chromium session, run scripts, send pointer actions and
take screenshots."""
import base64
import json
import os
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(Exception):
    pass


class Browser:
    """One headless Chromium driven through chromedriver; close() ends both."""

    def __init__(self, driver="/usr/bin/chromedriver", binary="/usr/bin/chromium", width=420, height=800,
                 log_dir=None):
        self.port = free_port()
        self.profile = tempfile.mkdtemp(prefix="mivo-chromium-")
        log = open(os.path.join(log_dir or self.profile, "chromedriver.log"), "w")
        self.proc = subprocess.Popen([driver, "--port=%d" % self.port], stdout=log, stderr=subprocess.STDOUT)
        self.base = "http://127.0.0.1:%d" % self.port
        self.session = None
        deadline = time.time() + 20
        while True:
            try:
                self._call("GET", "/status")
                break
            except (OSError, WebDriverError):
                if time.time() > deadline or self.proc.poll() is not None:
                    raise WebDriverError("chromedriver did not start")
                time.sleep(0.1)
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
                "--autoplay-policy=no-user-gesture-required", "--use-gl=swiftshader",
                "--enable-unsafe-swiftshader"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        self.downloads = os.path.join(self.profile, "downloads")
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:loggingPrefs": {"browser": "ALL"},
            # chromedriver turns the popup blocker off by default; the page must meet it as users do.
            "goog:chromeOptions": {"binary": binary, "args": args, "excludeSwitches": ["disable-popup-blocking"],
                                   "prefs": {"download.default_directory": self.downloads,
                                             "download.prompt_for_download": False}},
        }}}
        self.session = self._call("POST", "/session", caps)["sessionId"]

    def _call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                answer = json.loads(r.read() or b"{}")
        except urllib.error.HTTPError as e:
            answer = json.loads(e.read() or b"{}")
            value = answer.get("value", {})
            raise WebDriverError("%s %s: %s" % (method, path, value.get("message", value)))
        return answer.get("value", answer)

    def _s(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self.session, path), body)

    def open(self, url):
        self._s("POST", "/url", {"url": url})

    def back(self):
        self._s("POST", "/back", {})

    def refresh(self):
        self._s("POST", "/refresh", {})

    def run(self, script, *args):
        return self._s("POST", "/execute/sync", {"script": script, "args": list(args)})

    def wait_for(self, script, timeout, what, *args):
        deadline = time.time() + timeout
        while True:
            value = self.run(script, *args)
            if value:
                return value
            if time.time() > deadline:
                raise WebDriverError("timed out after %g s waiting for %s" % (timeout, what))
            time.sleep(0.05)

    def pointer(self, points, kind=os.environ.get("MIVO_POINTER", "touch"), step_ms=16):
        """Presses at the first of `points` (viewport pixels), moves through the rest and lifts."""
        x, y = points[0]
        acts = [{"type": "pointerMove", "duration": 0, "x": int(x), "y": int(y), "origin": "viewport"},
                {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": step_ms}]
        for (x, y) in points[1:]:
            acts.append({"type": "pointerMove", "duration": step_ms, "x": int(x), "y": int(y), "origin": "viewport"})
        acts.append({"type": "pause", "duration": step_ms})
        acts.append({"type": "pointerUp", "button": 0})
        self._s("POST", "/actions", {"actions": [
            {"type": "pointer", "id": "finger", "parameters": {"pointerType": kind}, "actions": acts}]})
        self._s("DELETE", "/actions")

    def console(self):
        """The browser's console and network log entries since the last call (level, source, message)."""
        return self._s("POST", "/se/log", {"type": "browser"})

    def cdp(self, command, params=None):
        """A DevTools protocol command on the page."""
        return self._s("POST", "/goog/cdp/execute", {"cmd": command, "params": params or {}})

    def windows(self):
        return self._s("GET", "/window/handles")

    def window(self):
        return self._s("GET", "/window")

    def switch_to(self, handle):
        self._s("POST", "/window", {"handle": handle})

    def close_window(self):
        return self._s("DELETE", "/window")

    def element_png(self, css):
        element = self._s("POST", "/element", {"using": "css selector", "value": css})
        eid = list(element.values())[0]
        return base64.b64decode(self._s("GET", "/element/%s/screenshot" % eid))

    def close(self):
        try:
            if self.session:
                self._s("DELETE", "")
        except (OSError, WebDriverError):
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
