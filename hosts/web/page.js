// The page side of the web host (run before the program): the command line from the page's
// address, the canvas size in device pixels, the data folder kept in IndexedDB, the browser's
// back button, links in new tabs, screenshots offered as downloads, the status line, the game's log
// on the console at its levels, and the service worker that keeps the page for playing offline.
//
// Address options: ?size=WxH (game size in pixels; default: the window's 9:16 part in device
// pixels), ?service=URL (default: this page's origin), ?offline, ?safe-top=N, ?no-worker (no
// service worker).
var Module = typeof Module !== "undefined" ? Module : {};
(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById("canvas");
  const statusLine = document.getElementById("status");
  const dpr = window.devicePixelRatio || 1;

  function fitSize() {
    const w = Math.max(64, window.innerWidth), h = Math.max(64, window.innerHeight);
    const cssW = Math.min(w, h * 9 / 16), cssH = cssW * 16 / 9;
    let pw = Math.round(cssW * dpr), ph = Math.round(cssH * dpr);
    const cap = Math.min(1, 1080 / pw, 1920 / ph);
    return [Math.max(64, Math.round(pw * cap)), Math.max(64, Math.round(ph * cap))];
  }
  let size = fitSize();
  const asked = /^(\d+)x(\d+)$/.exec(query.get("size") || "");
  if (asked) size = [Number(asked[1]), Number(asked[2])];

  // The canvas keeps the game's pixels; CSS scales it to the window, keeping its shape.
  function placeCanvas() {
    const s = Math.min(window.innerWidth / size[0], window.innerHeight / size[1]);
    canvas.style.width = Math.floor(size[0] * s) + "px";
    canvas.style.height = Math.floor(size[1] * s) + "px";
  }
  window.addEventListener("resize", placeCanvas);
  placeCanvas();
  // The canvas takes the keys (Escape is the back key): focused at once and on every press.
  canvas.focus();
  canvas.addEventListener("pointerdown", function () { canvas.focus(); });

  // Links open in a new tab: the page is the game's window.
  const args = ["--size", size[0] + "x" + size[1], "--data-dir", "/data", "--assets", "/assets",
                "--pictures-dir", "/pictures", "--open-links"];
  if (query.has("offline")) args.push("--offline");
  else if (query.get("service")) args.push("--service-url", query.get("service"));
  else if (/^https?:$/.test(location.protocol)) args.push("--service-url", location.origin);
  else args.push("--offline");
  if (/^\d+$/.test(query.get("safe-top") || "")) args.push("--safe-top", query.get("safe-top"));
  Module.arguments = args;
  Module.canvas = canvas;
  // (The program and the art packages are named by their contents: the page's own script, run before
  // this one and the package loader, sets Module.locateFile to find them.)
  // The service worker keeps the page's own files for playing without the network.
  if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol) && !query.has("no-worker")) {
    const register = function () {
      navigator.serviceWorker.register("sw.js").catch(function (err) {
        console.info("mivo: the page will not play without the network (" + err + ")");
      });
    };
    if (document.readyState === "complete") register();
    else window.addEventListener("load", register);
  }

  // The data folder lives in IndexedDB: loaded before the program starts, written back a second
  // after the last write check, and when the page is hidden or left.
  let syncing = false, again = false, lastSync = 0;
  function persist() {
    if (typeof IDBFS === "undefined") return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("mivo: saving the data folder failed", err);
      if (again) { again = false; persist(); }
    });
  }
  Module.preRun = (Module.preRun || []).concat([function () {
    FS.mkdir("/data");
    FS.mkdir("/pictures");
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("mivo-data");
    FS.syncfs(true, function (err) {
      if (err) console.warn("mivo: the saved data folder could not be read", err);
      removeRunDependency("mivo-data");
    });
  }]);
  // The later art packages (mivo.data, preloaded, holds what the screens up to the logo need):
  // fetched one after the other once the program runs. The page fetches each package's data
  // itself and hands it to the package's loader script through Module.getPreloadedPackage, so that
  // a failed download (the network gone, the server answering an error) is asked again after 1 s,
  // then 2, 4 ... up to 30 s (a fifth either way), with the status line saying so, instead of
  // leaving the game waiting on a loading cover for a package that never comes. The game holds a
  // scene whose package has not arrived on its loading cover.
  const laterPackages = ["mivo-front", "mivo-stages"];
  const fetchedData = {};  // the loader's name of a package's data -> its bytes, until it takes them
  let loaderRunning = false, failures = 0;
  function locate(name) { return Module.locateFile ? Module.locateFile(name, "") : name; }
  Module.getPreloadedPackage = function (name) {
    const data = fetchedData[name] || null;
    delete fetchedData[name];
    return data;
  };
  function retryLater(name, why, again) {
    const seconds = Math.min(30, Math.pow(2, failures)) * (0.8 + 0.4 * Math.random());
    failures++;
    console.warn("mivo: the art package " + name + " did not download (" + why + "); trying again in " +
                 seconds.toFixed(1) + " s");
    Module.mivoPage.status("Part of the game did not download. Trying again in " + Math.ceil(seconds) + " s…");
    statusLine.className = "notice";  // along the top: the game plays on meanwhile
    setTimeout(again, seconds * 1000);
  }
  function arrived() {
    if (failures) Module.mivoPage.status("");
    failures = 0;
  }
  function loadScript(base) {
    const script = document.createElement("script");
    script.src = locate(base + ".js");
    loaderRunning = true;
    script.onerror = function () {
      loaderRunning = false;
      script.remove();
      retryLater(base, "its loader did not load", function () { loadScript(base); });
    };
    script.onload = arrived;
    document.body.appendChild(script);
  }
  function fetchNextPackage() {
    const base = laterPackages[0];
    if (!base) return;
    const dataName = locate(base + ".data");
    fetch(dataName).then(function (answer) {
      if (!answer.ok) throw new Error("HTTP " + answer.status);
      return answer.arrayBuffer();
    }).then(function (data) {
      laterPackages.shift();
      fetchedData[dataName] = data;
      loadScript(base);
    }, function (err) {
      retryLater(base, String(err.message || err), fetchNextPackage);
    });
  }
  // A loader holds a run dependency until its files are in place; none left: the next one starts.
  Module.monitorRunDependencies = function (left) {
    if (left === 0 && loaderRunning && Module.calledRun) {
      loaderRunning = false;
      fetchNextPackage();
    }
  };
  Module.postRun = (Module.postRun || []).concat([fetchNextPackage]);
  document.addEventListener("visibilitychange", function () { if (document.hidden) persist(); });
  window.addEventListener("pagehide", persist);

  // The browser's back button is the game's back key; the page stays where it is.
  history.pushState({ mivo: true }, "");
  window.addEventListener("popstate", function () {
    history.pushState({ mivo: true }, "");
    if (Module._mivoBack) Module._mivoBack();
  });

  // The rate of the frames the game drew over the last second, for the page and its tests.
  let frames = 0, since = 0;
  Module.mivoPage = {
    fps: 0,
    frames: 0,
    status: function (text) {
      statusLine.className = "";
      statusLine.textContent = text;
      statusLine.style.display = text ? "block" : "none";
    },
    // Opens an http or https link in a new tab. Outside a tap (a link opened after a delay or from
    // a timer) the browser blocks the new tab: the status line then offers the link to click.
    openLink: function (link) {
      if (!/^https?:[/][/]/i.test(link)) return false;
      // An empty tab first, cut from this page, then sent to the link ("noopener" would make
      // window.open answer null whether or not the tab opened).
      const tab = window.open("", "_blank");
      if (!tab) {
        Module.mivoPage.offerLink(link);
        return false;
      }
      tab.opener = null;
      tab.location.href = link;
      return true;
    },
    offerLink: function (link) {
      statusLine.textContent = "";
      const a = document.createElement("a");
      a.href = link;
      a.target = "_blank";
      a.rel = "noopener noreferrer";
      a.id = "offered-link";
      a.textContent = "Open " + link;
      a.addEventListener("click", function () { setTimeout(function () { Module.mivoPage.status(""); }, 0); });
      const close = document.createElement("button");
      close.textContent = "\u00d7";
      close.title = "Close";
      close.style.marginLeft = "0.8em";
      close.addEventListener("click", function () { Module.mivoPage.status(""); canvas.focus(); });
      statusLine.appendChild(a);
      statusLine.appendChild(close);
      statusLine.className = "offer";
      statusLine.style.display = "block";
      console.info("mivo: the browser kept " + link + " from opening on its own; the status line offers it");
    },
    download: function (path) {
      const data = FS.readFile(path);
      const url = URL.createObjectURL(new Blob([data], { type: "image/png" }));
      const a = document.createElement("a");
      a.href = url;
      a.download = path.split("/").pop();
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    },
    // Called on every frame callback; `drawn` when the game drew a frame in it.
    frame: function (now, drawn) {
      if (drawn) { ++frames; ++Module.mivoPage.frames; }
      if (now - since >= 1) { Module.mivoPage.fps = frames / (now - since); frames = 0; since = now; }
      if (now - lastSync >= 1) { lastSync = now; persist(); }
    },
    size: size,
    // The centre of a visible node in canvas pixels from the top-left corner, or null.
    node: function (path) {
      if (!Module._mivoNodeCenter || !Module.calledRun) return null;
      const ptr = Module._malloc(lengthBytesUTF8(path) + 1);
      stringToUTF8(path, ptr, lengthBytesUTF8(path) + 1);
      const text = UTF8ToString(Module._mivoNodeCenter(ptr));
      Module._free(ptr);
      return text ? text.split(" ").map(Number) : null;
    },
    overlay: function () { return Module._mivoOverlay ? Module._mivoOverlay() : 0; },
    scene: function () { return Module._mivoScene ? UTF8ToString(Module._mivoScene()) : "SCENE_NONE"; },
  };
  // The game's log lines ("LEVEL tag: text") reach the console at their own level; other lines on
  // the error stream (the program's own complaints before the log runs) are errors.
  const levels = { DEBUG: console.debug, INFO: console.info, WARN: console.warn, ERROR: console.error };
  Module.printErr = function (text) {
    const m = /^(DEBUG|INFO|WARN|ERROR) /.exec(text);
    (m ? levels[m[1]] : console.error).call(console, text);
  };
  Module.print = function (text) { console.info(text); };
  Module.onAbort = function (what) { Module.mivoPage.status("The game stopped: " + what); };
})();
