#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the page around the WebAssembly build.

    build-site.py --page web/ --out SITE --js coaxleak.js --single coaxleak-single.js

SITE gets index.html, style.css, js/*.js, coaxleak.js and coaxleak.wasm for
hosting, and coaxleak.html: the same page with the style sheet, the scripts
and the program (WebAssembly inside its script) written into it, which opens
from file:// with no server.
"""
import argparse
import os
import re
import shutil


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--js", required=True)
    ap.add_argument("--single", required=True)
    a = ap.parse_args()
    os.makedirs(os.path.join(a.out, "js"), exist_ok=True)
    shutil.copyfile(os.path.join(a.page, "index.html"), os.path.join(a.out, "index.html"))
    shutil.copyfile(os.path.join(a.page, "style.css"), os.path.join(a.out, "style.css"))
    for name in sorted(os.listdir(os.path.join(a.page, "js"))):
        shutil.copyfile(os.path.join(a.page, "js", name), os.path.join(a.out, "js", name))
    shutil.copyfile(a.js, os.path.join(a.out, "coaxleak.js"))
    shutil.copyfile(os.path.splitext(a.js)[0] + ".wasm", os.path.join(a.out, "coaxleak.wasm"))

    with open(os.path.join(a.page, "index.html"), encoding="utf-8") as f:
        html = f.read()

    def read(path):
        with open(path, encoding="utf-8") as f:
            return f.read()

    scripts = []

    def script(m):
        src = m.group(1)
        scripts.append(src)
        body = read(a.single) if src == "coaxleak.js" else read(os.path.join(a.page, src))
        # Nothing in a script may close the element early.
        body = body.replace("</script", "<\\/script")
        return "<script>\n" + body + "\n</script>"

    def style(m):
        return "<style>\n" + read(os.path.join(a.page, m.group(1))) + "\n</style>"

    single, n_scripts = re.subn(r'<script src="([^"]+)"></script>', script, html)
    single, n_styles = re.subn(r'<link rel="stylesheet" href="([^"]+)">', style, single)
    if "coaxleak.js" not in scripts or n_styles != 1:
        raise SystemExit("build-site.py: index.html has %d style sheets and scripts %s, expected one style sheet"
                         " and coaxleak.js among the scripts" % (n_styles, scripts))
    with open(os.path.join(a.out, "coaxleak.html"), "w", encoding="utf-8") as f:
        f.write(single)


if __name__ == "__main__":
    main()
