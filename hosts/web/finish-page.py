#!/usr/bin/env python3
"""Finishes the page in OUT from what the linker wrote in LINK: the program, its script and the art
packages get names that change with their contents (mivo.<hash>.js and so on), so that browsers and
web servers may keep them for good; the page (mivo.html) names the script and tells it where the
program and the packages are (Module.mivoFiles and Module.locateFile, set before the script runs). Beside them: the
page's icons (made from the art pack's girl), its web app manifest, the service worker (sw.js) with
the list of the page's own files and their hashes, and a gzip and a brotli copy of every file that
compresses, written once here so that no server compresses them again per request.

usage: finish-page.py --link LINK --out OUT --art ART_PACK [--brotli PROGRAM]
Files of an earlier build that the new page no longer names are removed from OUT."""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

# The files the linker writes; the html is the page, the rest is renamed by content.
PAGE = "mivo.html"
HASHED = re.compile(r"^mivo(-[a-z]+)?\.[0-9a-f]{16}\.(js|wasm|data)(\.gz|\.br)?$")
COMPRESSED_TYPES = (".html", ".js", ".wasm", ".data", ".webmanifest")
ICON_SOURCE = "home/girl.png"
ICON_CROP = (47, 8, 200)  # x, y and side of the square of the girl's head in the art pack's picture
ICON_BACKGROUND = (0xf7, 0xd6, 0xe6)
ICON_SIZES = (192, 512)
THEME = "#201826"


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:16]


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


# ---- the icons: the art pack's girl, cut to her head, on the page's pink, scaled ----

def read_rgba(path):
    """(width, height, bytearray of RGBA rows) of an 8-bit non-interlaced RGB or RGBA PNG."""
    data = open(path, "rb").read()
    pos, idat, w, h, color = 8, bytearray(), 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            w, h, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color not in (2, 6) or interlace:
                raise SystemExit("finish-page: %s is not an 8-bit RGB(A) PNG" % path)
        elif kind == b"IDAT":
            idat += body
    bpp = 4 if color == 6 else 3
    raw, stride = zlib.decompress(bytes(idat)), w * bpp
    out, prev = bytearray(), bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up, corner = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        prev = line
        if bpp == 4:
            out += line
        else:
            for x in range(w):
                out += line[x * 3:x * 3 + 3] + b"\xff"
    return w, h, out


def icon_png(source, side):
    """The icon at side x side pixels (RGB): each pixel the mean of the source pixels it covers
    (or the nearest one when scaling up), laid over the background colour."""
    w, _, px = source
    cx, cy, cs = ICON_CROP
    rows = []
    for ty in range(side):
        y0 = cy + ty * cs // side
        y1 = max(y0 + 1, cy + (ty + 1) * cs // side)
        row = bytearray()
        for tx in range(side):
            x0 = cx + tx * cs // side
            x1 = max(x0 + 1, cx + (tx + 1) * cs // side)
            acc, n = [0.0, 0.0, 0.0], 0
            for y in range(y0, y1):
                for x in range(x0, x1):
                    i = (y * w + x) * 4
                    a = px[i + 3] / 255.0
                    for c in range(3):
                        acc[c] += px[i + c] * a + ICON_BACKGROUND[c] * (1 - a)
                    n += 1
            row += bytes(int(v / n + 0.5) for v in acc)
        rows.append(b"\0" + bytes(row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def icons(art, out):
    path = os.path.join(art, ICON_SOURCE)
    names = {}
    stamp = content_hash(open(path, "rb").read() + repr((ICON_CROP, ICON_BACKGROUND)).encode())
    source = None
    for side in ICON_SIZES:
        name = "mivo-icon-%d.png" % side
        target = os.path.join(out, name)
        stamp_file = target + ".source"
        if not (os.path.exists(target) and os.path.exists(stamp_file) and open(stamp_file).read() == stamp):
            source = source or read_rgba(path)
            write_if_changed(target, icon_png(source, side))
            with open(stamp_file, "w") as f:
                f.write(stamp)
        names[side] = name
    return names


# ---- compression ----

def compress(path, brotli, fresh):
    """Writes PATH.gz and PATH.br when they save at least a twentieth of the size; `fresh` when the
    copies of an earlier build (of the same contents) may be kept."""
    data = open(path, "rb").read()
    for ext in (".gz", ".br"):
        target = path + ext
        if fresh and os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(path):
            continue
        if ext == ".gz":
            packed = gzip.compress(data, 9, mtime=0)
        else:
            packed = subprocess.run([brotli, "-c", "-q", "11", path], check=True, capture_output=True).stdout
        if len(packed) <= len(data) * 0.95:
            write_if_changed(target, packed)
        elif os.path.exists(target):
            os.remove(target)


def service_worker(files, page_hash):
    """The service worker: the page's own files (the list and hashes written here) are kept in a
    cache named after the list, the page itself is asked of the network first; any other request
    goes to the network untouched."""
    listing = json.dumps(files, indent=1, sort_keys=True)
    version = content_hash((listing + page_hash).encode())
    return ("""// Written by hosts/web/finish-page.py for one build of the page: do not edit.
// Keeps the page's own files (named below with their content hashes) so that the page plays
// without the network; every other request (the service's lists, icons and policy) goes to the
// network untouched. A new build names other files: its worker keeps those and drops these.
"use strict";
const CACHE = "mivo-%s";
const FILES = %s;
const PAGE = "%s";
const scope = new URL(self.registration.scope);
const kept = new Set(Object.keys(FILES).map(function (name) { return new URL(name, scope).href; }));
const pageUrls = new Set([scope.href, new URL(PAGE, scope).href]);

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Through the browser's cache: the files the page has just loaded are not fetched again.
    return cache.addAll(Object.keys(FILES).map(function (name) { return new URL(name, scope).href; }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith("mivo-") && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const bare = url.origin + url.pathname;
  if (pageUrls.has(bare) && request.mode === "navigate") {
    // The page from the network when it answers (a new build shows at once), else the kept one.
    event.respondWith(fetch(request).then(function (answer) {
      return answer.ok ? answer : caches.match(PAGE, { cacheName: CACHE }).then(function (kept) {
        return kept || answer;
      });
    }, function (error) {
      return caches.match(new URL(PAGE, scope).href, { cacheName: CACHE }).then(function (kept) {
        if (kept) return kept;
        throw error;
      });
    }));
    return;
  }
  if (!kept.has(bare) || url.search) return;
  event.respondWith(caches.match(bare, { cacheName: CACHE }).then(function (hit) {
    return hit || fetch(request);
  }));
});
""" % (version, listing, PAGE)).encode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--link", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--art", required=True)
    ap.add_argument("--brotli", default=shutil.which("brotli") or "/usr/bin/brotli")
    o = ap.parse_args()
    if not os.path.exists(o.brotli):
        raise SystemExit("finish-page: no brotli program (./scripts/deps scripts/packages-web.txt installs it)")
    os.makedirs(o.out, exist_ok=True)

    renamed = {}  # the linker's name -> the served name
    hashes = {}   # the served name -> its content hash
    for name in sorted(os.listdir(o.link)):
        m = re.match(r"^(mivo(?:-[a-z]+)?)\.(js|wasm|data)$", name)
        if not m:
            continue
        data = open(os.path.join(o.link, name), "rb").read()
        h = content_hash(data)
        served = "%s.%s.%s" % (m.group(1), h, m.group(2))
        target = os.path.join(o.out, served)
        fresh = os.path.exists(target)
        write_if_changed(target, data)
        compress(target, o.brotli, fresh)
        renamed[name], hashes[served] = served, h

    icon_names = icons(o.art, o.out)
    manifest = {
        "name": "Mivo",
        "short_name": "Mivo",
        "description": "A makeover game: face care, makeup, dress-up and the show.",
        "lang": "zh",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": THEME,
        "theme_color": THEME,
        "icons": [{"src": icon_names[s], "sizes": "%dx%d" % (s, s), "type": "image/png", "purpose": "any"}
                  for s in ICON_SIZES],
    }
    manifest_data = (json.dumps(manifest, indent=1, ensure_ascii=False) + "\n").encode()
    write_if_changed(os.path.join(o.out, "mivo.webmanifest"), manifest_data)
    compress(os.path.join(o.out, "mivo.webmanifest"), o.brotli, False)

    page = open(os.path.join(o.link, PAGE), encoding="utf-8").read()
    script = 'src="mivo.js"'
    if script not in page:
        raise SystemExit("finish-page: the linked page names no mivo.js")
    page = page.replace(script, 'src="%s"' % renamed["mivo.js"])
    files = {k: v for k, v in renamed.items() if k != "mivo.js"}
    head = ('<link rel="icon" type="image/png" sizes="192x192" href="%s">\n'
            '<link rel="manifest" href="mivo.webmanifest">\n'
            '<meta name="theme-color" content="%s">\n'
            '<script>\n'
            '// The program and the art packages by the names of their contents.\n'
            'var Module = { mivoFiles: %s };\n'
            'Module.locateFile = function (path, prefix) {\n'
            '  return (prefix || "") + (Module.mivoFiles[path] || path);\n'
            '};\n'
            '</script>\n' % (icon_names[192], THEME, json.dumps(files)))
    page = page.replace("</head>", head + "</head>", 1)
    page_data = page.encode()
    write_if_changed(os.path.join(o.out, PAGE), page_data)
    compress(os.path.join(o.out, PAGE), o.brotli, False)

    kept = dict(hashes)
    for extra in [PAGE, "mivo.webmanifest"] + list(icon_names.values()):
        kept[extra] = content_hash(open(os.path.join(o.out, extra), "rb").read())
    write_if_changed(os.path.join(o.out, "sw.js"), service_worker(kept, kept[PAGE]))
    compress(os.path.join(o.out, "sw.js"), o.brotli, False)

    # What an earlier build left: other hashed files, and the linker's plain names of old layouts.
    for name in os.listdir(o.out):
        base = re.sub(r"\.(gz|br)$", "", name)
        stale = (HASHED.match(name) and base not in hashes) or name in ("mivo.js", "mivo.wasm", "mivo.data")
        if stale:
            os.remove(os.path.join(o.out, name))
    total = sum(os.path.getsize(os.path.join(o.out, n)) for n in kept)
    print("finish-page: %s with %d files (%.1f MB)" % (os.path.join(o.out, PAGE), len(kept), total / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main())
