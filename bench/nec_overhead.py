#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What `coaxleak-cli nec --run` adds to nec2c's own time for one frequency.

    bench/nec_overhead.py [--runs N] [--cpu N] [--json FILE] CLI

Writes the worked example's deck once, then times RUNS whole runs (default
300) of each of these, in turns so that a change of load hits all alike,
every one pinned to the same processor (--cpu, else the one that was idle
the longest a moment before):

  nec2c alone          nec2c on the deck, started directly
  nec --run            coaxleak-cli nec CASE --run: the program's start, the
                       model, the deck, the private directory, the start of
                       nec2c, the wait for it and the reading of its output
  nec (deck only)      coaxleak-cli nec CASE: the program's start, the model
                       and the deck, written to /dev/null
  a program that does  /bin/true: what starting any process costs here
  nothing

Prints the median and the lower quartile of each, the overhead (nec --run
less nec2c alone, medians) and the ratio of the two medians.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import figures
from pinning import quietest_cpu

CASE = ["--length-m", "20", "--wire-mm", "2", "--coax-m", "10", "--braid-mm", "6.4",
        "--ground-ohm", "10", "--freq-mhz", "7.1"]


# The exit status when what this needs is missing (scripts/run-bench: a SKIP).


def timed(argv, devnull):
    """One run's wall time, started by posix_spawn in the working directory
    (no shell, and no Python between the clock and the program but the
    spawn itself)."""
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
    t0 = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    t = time.perf_counter() - t0
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("%s exited with %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return t


def summary(xs):
    q = statistics.quantiles(xs, n=4)
    return {"median_ms": 1e3 * statistics.median(xs), "lower_quartile_ms": 1e3 * q[0]}


def measure(cli, runs, cpu):
    cli = os.path.abspath(cli)
    if not os.access(cli, os.X_OK):
        raise FileNotFoundError("%s is not built" % cli)
    nec2c = shutil.which("nec2c")
    if nec2c is None:
        raise FileNotFoundError("nec2c is not on PATH (scripts/install-deps validate)")
    true = shutil.which("true") or "/bin/true"
    cpu = quietest_cpu(cpu)
    old_affinity = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {cpu})  # the children inherit it
    try:
        with tempfile.TemporaryDirectory(prefix="coaxleak-necbench-") as tmp:
            deck = subprocess.run([cli, "nec"] + CASE, check=True, capture_output=True).stdout
            with open(os.path.join(tmp, "case.nec"), "wb") as f:
                f.write(deck)
            kinds = {
                "nec2c alone": [nec2c, "-icase.nec", "-ocase.out"],
                "nec --run": [cli, "nec"] + CASE + ["--run"],
                "nec (deck only)": [cli, "nec"] + CASE,
                "a program that does nothing": [true],
            }
            times = {k: [] for k in kinds}
            devnull = os.open(os.devnull, os.O_WRONLY)
            here = os.getcwd()
            os.chdir(tmp)
            try:
                for _ in range(runs):
                    for k, argv in kinds.items():
                        times[k].append(timed(argv, devnull))
            finally:
                os.chdir(here)
                os.close(devnull)
    finally:
        os.sched_setaffinity(0, old_affinity)
    result = {"runs": runs, "cpu": cpu, "load": " ".join(open("/proc/loadavg").read().split()[:3])}
    result["times"] = {k: summary(v) for k, v in times.items()}
    alone, ours = result["times"]["nec2c alone"], result["times"]["nec --run"]
    result["overhead_ms"] = ours["median_ms"] - alone["median_ms"]
    result["overhead_lower_quartile_ms"] = ours["lower_quartile_ms"] - alone["lower_quartile_ms"]
    result["ratio"] = ours["median_ms"] / alone["median_ms"]
    return result


def report(r):
    print("nec_overhead: %d runs of each, in turns, pinned to CPU %d (load %s)" % (r["runs"], r["cpu"], r["load"]))
    for k, s in r["times"].items():
        print("  %-28s median %6.2f ms, lower quartile %6.2f ms" % (k, s["median_ms"], s["lower_quartile_ms"]))
    print("  overhead of nec --run       median %6.2f ms, lower quartile %6.2f ms; %.3f x nec2c alone" % (
        r["overhead_ms"], r["overhead_lower_quartile_ms"], r["ratio"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("cli", help="coaxleak-cli, e.g. build/src/cli/coaxleak-cli")
    ap.add_argument("--runs", type=int, default=300)
    ap.add_argument("--cpu", type=int, help="the processor every run is pinned to (default: the idlest one a moment before)")
    ap.add_argument("--json", help="also write the figures to this file")
    args = ap.parse_args()
    status, _ = figures.measure_and_report(
        "nec_overhead", lambda: measure(args.cli, max(4, args.runs), args.cpu), report, args.json)
    return status


if __name__ == "__main__":
    sys.exit(main())
