#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What `coaxleak-cli nec --run` adds to nec2c's own time for one frequency.

    bench/nec_overhead.py CLI [RUNS]

Writes the worked example's deck once, then times RUNS whole runs (default
200) of nec2c alone on it and of `coaxleak-cli nec --run` on the same case,
interleaved so that a change of load hits both alike, and prints the
median and the lower quartile of each and their difference: the program's
start, the model, the deck, the private directory, the start of nec2c, the
wait for it and the reading of its output.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CASE = ["--length-m", "20", "--wire-mm", "2", "--coax-m", "10", "--braid-mm", "6.4",
        "--ground-ohm", "10", "--freq-mhz", "7.1"]


def timed(argv, cwd):
    t0 = time.perf_counter()
    subprocess.run(argv, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t0


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    cli = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 200
    nec2c = shutil.which("nec2c")
    if nec2c is None:
        sys.exit("nec_overhead: nec2c is not on PATH (scripts/install-deps validate)")
    with tempfile.TemporaryDirectory(prefix="coaxleak-necbench-") as tmp:
        deck = subprocess.run([cli, "nec"] + CASE, check=True, capture_output=True).stdout
        with open(os.path.join(tmp, "case.nec"), "wb") as f:
            f.write(deck)
        alone, ours = [], []
        for _ in range(runs):
            alone.append(timed([nec2c, "-icase.nec", "-ocase.out"], tmp))
            ours.append(timed([cli, "nec"] + CASE + ["--run"], tmp))
    for name, xs in (("nec2c alone", alone), ("nec --run", ours)):
        q = statistics.quantiles(xs, n=4)
        print("%-12s median %6.2f ms, lower quartile %6.2f ms" % (name, 1e3 * statistics.median(xs), 1e3 * q[0]))
    print("overhead     median %6.2f ms, lower quartile %6.2f ms (%d runs each, load %s)" % (
        1e3 * (statistics.median(ours) - statistics.median(alone)),
        1e3 * (statistics.quantiles(ours, n=4)[0] - statistics.quantiles(alone, n=4)[0]), runs,
        " ".join(open("/proc/loadavg").read().split()[:3])))


if __name__ == "__main__":
    main()
