#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The number-field differential: a million pseudo-random doubles written
(format_field, fitted_field, and for every tenth the shortest text) and a million pseudo-random strings read
(parse_number) by the native build and by the WebAssembly build must give the
same text and the same bits, line for line.

    numfield_diff.py --native PROGRAM --wasm COMMAND...
"""
import argparse
import os
import subprocess
import sys
import tempfile

COUNT = 1_000_000
SEED = 20261224


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--native", required=True)
    ap.add_argument("--wasm", nargs=argparse.REMAINDER, required=True)
    a = ap.parse_args()
    expected = 3 * COUNT + COUNT // 10
    with tempfile.TemporaryDirectory() as tmp:
        out_n, out_w = os.path.join(tmp, "native.txt"), os.path.join(tmp, "wasm.txt")
        args = [str(COUNT), str(SEED)]
        # Both halves at once: the WebAssembly one takes the longer.
        pn = subprocess.Popen([a.native] + args + [out_n])
        pw = subprocess.Popen(a.wasm + args + [out_w])
        if pn.wait() != 0 or pw.wait() != 0:
            sys.exit("numfield_diff: a half failed")
        with open(out_n, "rb") as f:
            native = f.read().split(b"\n")
        with open(out_w, "rb") as f:
            wasm = f.read().split(b"\n")
    if len(native) != expected + 1 or len(wasm) != len(native):
        sys.exit("numfield_diff: %d native lines, %d WebAssembly lines, expected %d"
                 % (len(native) - 1, len(wasm) - 1, expected))
    diffs = [i for i, (n, w) in enumerate(zip(native, wasm)) if n != w]
    for i in diffs[:10]:
        print("line %d:\n  native %r\n  wasm   %r" % (i + 1, native[i], wasm[i]))
    kinds = {}
    for line in native[:-1]:
        kinds[line[:1]] = kinds.get(line[:1], 0) + 1
    bad = sum(1 for line in native if line.endswith(b" bad"))
    print("numfield_diff: %d values written, %d fitted, %d shortest texts, %d strings read (%d not numbers); "
          "%d differ" % (kinds.get(b"w", 0), kinds.get(b"f", 0), kinds.get(b"s", 0), kinds.get(b"r", 0), bad,
                          len(diffs)))
    sys.exit(1 if diffs else 0)


if __name__ == "__main__":
    main()
