#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows build's slowest key under wine beside this machine's build.

    bench/windows_keys.py [--rounds N] [--presses N] [--cpu N] [--json FILE]
                          NATIVE_BUILD WINDOWS_BUILD

Runs bench/keytime of both builds (NATIVE_BUILD/bench/keytime and
WINDOWS_BUILD/bench/keytime.exe under wine) in turns, ROUNDS times each
(default 5), every run PRESSES presses of each of the twelve vary keys
(default 40), on the long-conductor case: A 31830.98 m, C 15915.49 m, both
conductors just below the length from which the radiation integral takes
its closed form at 300 MHz, at 150 MHz and at 300 MHz. Each key is timed
in-process by the wall clock (QueryPerformanceCounter under wine,
CLOCK_MONOTONIC on Linux), both programs pinned to the same processor (--cpu,
else the one that was idle the longest a moment before).

Prints, for each build and case, the slowest key (by its median over every
press of every round), its median and largest time, the ratio of the Windows
build's slowest key to this machine's, and that ratio for the slowest key of
either case: the figure that must stay within 1.5. Both builds must end on
the same figures, bit for bit.

wine is COAXLEAK_WINE, else /usr/lib/wine/wine64, wine64 or wine; its prefix
WINEPREFIX, else WINDOWS_BUILD/wineprefix (the one the Windows tests use).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys

import figures
from pinning import quietest_cpu


# The exit status when what this needs is missing (scripts/run-bench: a SKIP).


def wine():
    if os.environ.get("COAXLEAK_WINE"):
        return os.environ["COAXLEAK_WINE"]
    for path in ("/usr/lib/wine/wine64", shutil.which("wine64"), shutil.which("wine")):
        if path and os.access(path, os.X_OK):
            return path
    return None


def run_keytime(cmd, env, presses, inputs):
    out = subprocess.run(cmd + [str(presses)] + inputs, env=env, check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=600).stdout
    return json.loads(out.decode().strip().splitlines()[-1])


def summarise(runs):
    """Per key every press's median across the runs; the slowest key."""
    keys = runs[0]["keys"].keys()
    per_key = {k: statistics.median(r["keys"][k]["median_ms"] for r in runs) for k in keys}
    worst_max = {k: max(r["keys"][k]["max_ms"] for r in runs) for k in keys}
    slowest = max(per_key, key=per_key.get)
    return {"slowest_key": slowest, "slowest_median_ms": per_key[slowest],
            "all_keys_median_ms": statistics.median(per_key.values()),
            "max_ms": max(worst_max.values()), "per_key_median_ms": per_key,
            "resolution_ms": max(r["resolution_ms"] for r in runs), "last": runs[-1]["last"]}


# A (m), DIA (mm), H (m), DIA2 (mm), RG (ohm) and F (MHz): the conductors just
# below the length from which the radiation integral takes its closed form at
# 300 MHz, at that frequency (the terminal's slowest keys) and at 150 MHz.
CASES = {f: ["31830.98", "2", "15915.49", "6.4", "10", f] for f in ("150", "300")}


def measure(native_build, windows_build, rounds, presses, cpu):
    native = os.path.join(native_build, "bench", "keytime")
    exe = os.path.join(windows_build, "bench", "keytime.exe")
    for p in (native, exe):
        if not os.path.isfile(p):
            raise FileNotFoundError("%s is not built" % p)
    w = wine()
    if w is None:
        raise FileNotFoundError("wine is not installed (scripts/install-deps test)")
    env = dict(os.environ)
    env.setdefault("WINEPREFIX", os.path.join(os.path.abspath(windows_build), "wineprefix"))
    env.setdefault("WINEDEBUG", "-all")
    cpu = quietest_cpu(cpu)
    pin = ["taskset", "-c", str(cpu)] if shutil.which("taskset") else []
    # A first start of wine sets up its prefix and its server: not timed, and
    # its status not looked at (in a new prefix wine64 alone sometimes fails
    # at the end of setting it up, though the prefix is made).
    subprocess.run(pin + [w, exe, "1"] + CASES["150"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    result = {"cpu": cpu if pin else None, "rounds": rounds, "presses": presses, "cases": {}}
    for f, inputs in CASES.items():
        linux, windows = [], []
        for _ in range(rounds):
            linux.append(run_keytime(pin + [native], env, presses, inputs))
            windows.append(run_keytime(pin + [w, exe], env, presses, inputs))
        c = {"inputs": inputs, "linux": summarise(linux), "windows": summarise(windows)}
        c["ratio"] = c["windows"]["slowest_median_ms"] / c["linux"]["slowest_median_ms"]
        c["same_figures"] = all(r["last"] == linux[0]["last"] for r in linux + windows)
        result["cases"][f] = c
    server = os.path.join(os.path.dirname(w), "wineserver")
    if os.access(server, os.X_OK):
        subprocess.call([server, "-w"], env=env)
    # The slowest key of each build over both cases, and their ratio.
    for name in ("linux", "windows"):
        f = max(result["cases"], key=lambda k: result["cases"][k][name]["slowest_median_ms"])
        result[name] = dict(result["cases"][f][name], case_mhz=f)
    result["ratio"] = result["windows"]["slowest_median_ms"] / result["linux"]["slowest_median_ms"]
    result["same_figures"] = all(c["same_figures"] for c in result["cases"].values())
    return result


def report(r):
    print("windows_keys: every vary key, %d rounds of %d presses each, both builds pinned to CPU %s" % (
        r["rounds"], r["presses"], r["cpu"]))
    for f, c in r["cases"].items():
        i = c["inputs"]
        print("  A %s m, C %s m at %s MHz:" % (i[0], i[2], i[5]))
        for name, label in (("linux", "Linux build"), ("windows", "Windows build (wine)")):
            s = c[name]
            print("    %-21s slowest key %r median %7.3f ms, all keys median %7.3f ms, max %7.3f ms "
                  "(clock step %.2g us)" % (label, s["slowest_key"], s["slowest_median_ms"],
                                            s["all_keys_median_ms"], s["max_ms"], s["resolution_ms"] * 1e3))
        print("    slowest key, Windows against Linux: %.2f x%s" % (
            c["ratio"], "" if c["same_figures"] else "   (the two builds ended on DIFFERENT figures)"))
    print("  slowest key of all, Windows against Linux: %.2f x (%.3f ms at %s MHz against %.3f ms at %s MHz)" % (
        r["ratio"], r["windows"]["slowest_median_ms"], r["windows"]["case_mhz"], r["linux"]["slowest_median_ms"],
        r["linux"]["case_mhz"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("native_build")
    ap.add_argument("windows_build")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--presses", type=int, default=40)
    ap.add_argument("--cpu", type=int, help="the processor both run on (default: the idlest one a moment before)")
    ap.add_argument("--json", help="also write the figures to this file")
    args = ap.parse_args()
    status, r = figures.measure_and_report(
        "windows_keys", lambda: measure(args.native_build, args.windows_build, args.rounds, args.presses, args.cpu),
        report, args.json)
    if status:
        return status
    return 0 if r["same_figures"] else 1


if __name__ == "__main__":
    sys.exit(main())
