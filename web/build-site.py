#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the page around the WebAssembly build.

    build-site.py --page web/ --out SITE --js coaxleak.js

SITE gets, for hosting: index.html, style.css, js/*.js, coaxleak.js and
coaxleak.wasm; the web-app manifest with its two icons (drawn here, pixel by
pixel, into PNG files); and sw.js, the service worker that keeps those files
for use offline, in a cache named after a hash of them all, so that a new
build replaces the old cache. And coaxleak.html: the same page with the style
sheet, the scripts (without their comments and indentation), the program's
script and its WebAssembly (deflated, in base64; the page inflates it as it
starts) written into it, which opens from file:// with no server (no
manifest, no service worker; the pictures' worker is made from the program's
script in the page and given the inflated WebAssembly).
"""
import argparse
import base64
import hashlib
import json
import math
import os
import re
import shutil
import struct
import zlib

THEME = "#0000aa"


def png(width, height, pixel):
    """A PNG file of WIDTH x HEIGHT, the colour of each pixel PIXEL(x, y) as
    (r, g, b)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def icon(size):
    """The program's icon: a dipole (white) over the screen's blue, its coax
    (yellow) running down from the feed point, the current along the braid
    (red) beside it."""
    s = float(size)
    blue, white, yellow, red, ground = (0, 0, 170), (255, 255, 255), (255, 255, 85), (255, 85, 85), (170, 85, 0)
    wire = max(2.0, s * 0.035)

    def pixel(x, y):
        u, v = (x + 0.5) / s, (y + 0.5) / s
        if v > 0.86:
            return ground
        if abs(v - 0.24) * s < wire / 2 and 0.12 < u < 0.88:
            return white
        if abs(u - 0.5) * s < wire / 2 and 0.24 < v <= 0.86:
            return yellow
        # |I| along the braid: a standing wave beside the coax.
        if 0.26 < v < 0.84:
            amp = 0.08 + 0.14 * abs(math.sin(math.pi * (v - 0.26) / 0.58 * 1.5))
            if abs(u - (0.5 + amp)) * s < wire * 0.45:
                return red
        return blue

    return png(size, size, pixel)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--js", required=True)
    a = ap.parse_args()
    os.makedirs(os.path.join(a.out, "js"), exist_ok=True)
    shutil.copyfile(os.path.join(a.page, "index.html"), os.path.join(a.out, "index.html"))
    shutil.copyfile(os.path.join(a.page, "style.css"), os.path.join(a.out, "style.css"))
    js = sorted(os.listdir(os.path.join(a.page, "js")))
    for name in js:
        shutil.copyfile(os.path.join(a.page, "js", name), os.path.join(a.out, "js", name))
    shutil.copyfile(a.js, os.path.join(a.out, "coaxleak.js"))
    shutil.copyfile(os.path.splitext(a.js)[0] + ".wasm", os.path.join(a.out, "coaxleak.wasm"))

    # Installable: the manifest and its icons.
    icons = []
    for size in (192, 512):
        name = "icon-%d.png" % size
        with open(os.path.join(a.out, name), "wb") as f:
            f.write(icon(size))
        icons.append({"src": name, "sizes": "%dx%d" % (size, size), "type": "image/png", "purpose": "any"})
    manifest = {
        "name": "coaxleak: how much does the coax braid radiate?",
        "short_name": "coaxleak",
        "description": "How much of a dipole's power its coax feedline's braid radiates, and the current along it.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": "#202020",
        "theme_color": THEME,
        "icons": icons,
    }
    with open(os.path.join(a.out, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
        f.write("\n")

    # Offline: every file of the site in a cache named after all of them.
    files = (["index.html", "style.css"] + ["js/" + n for n in js] +
             ["coaxleak.js", "coaxleak.wasm", "manifest.webmanifest", "icon-192.png", "icon-512.png"])
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(a.out, name), "rb") as f:
            digest.update(f.read())
    with open(os.path.join(a.page, "sw.js.in"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@CACHE@", "coaxleak-" + digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + files))
    with open(os.path.join(a.out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)

    with open(os.path.join(a.page, "index.html"), encoding="utf-8") as f:
        html = f.read()

    def read(path):
        with open(path, encoding="utf-8") as f:
            return f.read()

    scripts = []
    with open(os.path.splitext(a.js)[0] + ".wasm", "rb") as f:
        wasm = base64.b64encode(zlib.compress(f.read(), 9)).decode("ascii")

    # The single file's own scripts without their comment lines (the
    # licence's line kept) and without the indentation, its style sheet
    # without its comments: the page's sources are written to be read, the
    # one file to be small. (Safe for these scripts: no string or template
    # runs over a line's end.)
    def compact_js(text):
        keep = [ln.strip() for ln in text.split("\n")
                if not re.match(r"\s*//", ln) or "SPDX-License-Identifier" in ln]
        return "\n".join(ln for ln in keep if ln)

    def compact_css(text):
        return re.sub(r"/\*(?!\s*SPDX)[\s\S]*?\*/\n?", "", text)

    def script(m):
        src = m.group(1)
        scripts.append(src)
        body = read(a.js) if src == "coaxleak.js" else compact_js(read(os.path.join(a.page, src)))
        # Nothing in a script may close the element early.
        body = body.replace("</script", "<\\/script")
        if src != "coaxleak.js":
            return "<script>\n" + body + "\n</script>"
        # The program's own script is also the pictures' worker's (its text);
        # before it, its WebAssembly, which page.js inflates (the browser's
        # DecompressionStream, "deflate": zlib's format, no time stamp in
        # it, so the file is the same for the same build).
        return ('<script type="application/octet-stream" id="coaxleak-wasm">\n' + wasm + "\n</script>\n"
                '<script id="coaxleak-program">\n' + body + "\n</script>")

    def style(m):
        return "<style>\n" + compact_css(read(os.path.join(a.page, m.group(1)))) + "\n</style>"

    single, n_scripts = re.subn(r'<script src="([^"]+)"></script>', script, html)
    single, n_styles = re.subn(r'<link rel="stylesheet" href="([^"]+)">', style, single)
    # One file: no manifest, icons or worker to fetch.
    single, n_links = re.subn(r'<link rel="(?:manifest|icon)"[^>]*>\n', "", single)
    single = single.replace("<body>\n", "<body>\n<script>window.coaxleakSingleFile = true;</script>\n", 1)
    if "coaxleak.js" not in scripts or n_styles != 1 or n_links != 2:
        raise SystemExit("build-site.py: index.html has %d style sheets, %d manifest and icon links and scripts %s,"
                         " expected one style sheet, the manifest and icon and coaxleak.js among the scripts"
                         % (n_styles, n_links, scripts))
    with open(os.path.join(a.out, "coaxleak.html"), "w", encoding="utf-8") as f:
        f.write(single)


if __name__ == "__main__":
    main()
