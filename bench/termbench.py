#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The program in a real pseudo-terminal: bytes and time per key.

Runs the coaxleak binary in an 80x25 pty (TERM=xterm-256color), enters the
first worked example, then sends each vary key many times and reports, per
key, the bytes the program wrote and the time from writing the key to the
last byte of its frame (the end of a frame is found by quiescence). The
output is fed through a small model of the terminal, so the script also
knows the screen after every frame and can say how few bytes could have
carried it. Further figures: start to the first complete introduction
screen, a lone Esc in a line being typed, the same vary keys at the largest
practical inputs, and as a baseline the round trip of one byte through
`cat` in the same kind of pty.

Standard library only; the terminal model, the cost model, the golden
reader and the pty plumbing are in bench/termlib. `--json FILE` writes every
figure for scripts/run-bench.
"""

import argparse
import os
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import figures  # noqa: E402
from termlib import (COLS, ROWS, Screen, full_repaint_bytes, golden_mismatch, least_bytes,  # noqa: E402
                     load_golden, read_some, spawn)

VARY_KEYS = "1234567890-="
EXAMPLE_1 = ["20", "2", "10", "6.4", "10", "7.1"]


class Program:
    def __init__(self, binary, quiet):
        env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "COLUMNS", "LINES")}
        env["TERM"] = "xterm-256color"
        env["LC_ALL"] = "C.UTF-8"
        self.quiet = quiet
        self.screen = Screen()
        self.t_spawn = time.perf_counter()
        self.pid, self.fd = spawn([binary], env)
        self.closed = False

    def frame(self, until=None, limit=5.0):
        """Reads until `quiet` seconds pass without a byte (or, with `until`,
        until it holds for the modelled screen). Returns (bytes, time of the
        last byte or of the byte that made `until` hold)."""
        count, t_last = 0, None
        deadline = time.perf_counter() + limit
        while time.perf_counter() < deadline:
            data = read_some(self.fd, self.quiet)
            now = time.perf_counter()
            if data is None:
                self.closed = True
                break
            if not data:
                if until is None and count > 0:
                    break
                continue
            count += len(data)
            t_last = now
            self.screen.feed(data)
            if until is not None and until(self.screen):
                break
        return count, t_last

    def send(self, text):
        t = time.perf_counter()
        os.write(self.fd, text.encode())
        return t

    def key(self, text):
        """Sends keys and reads their frame: (bytes, seconds to the last byte)."""
        t0 = self.send(text)
        n, t_last = self.frame()
        return n, (t_last - t0) if t_last is not None else None

    def finish(self):
        try:
            if not self.closed:
                os.write(self.fd, b"q")
                self.frame(limit=1.0)
        except OSError:
            pass
        for _ in range(100):
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                break
            time.sleep(0.01)
        else:
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def cat_round_trip(count):
    """Round trip of one byte through `cat` in a raw-mode pty, seconds."""
    pid, fd = spawn(["/bin/cat"], dict(os.environ), raw=True)
    times = []
    try:
        time.sleep(0.05)
        while read_some(fd, 0.01):
            pass
        for _ in range(count):
            t0 = time.perf_counter()
            os.write(fd, b"x")
            got = b""
            while not got:
                data = read_some(fd, 1.0)
                if data is None:
                    raise RuntimeError("cat ended")
                got = data
            times.append(time.perf_counter() - t0)
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(fd)
    return times


# ---------------------------------------------------------------------------

def pct(values, p):
    """The p-th percentile (nearest rank) of values."""
    if not values:
        return None
    s = sorted(values)
    k = max(0, min(len(s) - 1, int(round(p / 100.0 * len(s) + 0.5)) - 1))
    return s[k]


def summary(values):
    return {"median": statistics.median(values) if values else None, "p95": pct(values, 95),
            "min": min(values) if values else None, "max": max(values) if values else None, "n": len(values)}


def vary_keys(prog, repeats, out):
    """Each vary key `repeats` times, in turns (down, up, ...) so the case
    stays near where it started; per key the bytes, the least bytes (a CUP
    per run of changed cells, and the tighter count with the cheapest moves)
    and the time to the last byte."""
    per_key = {k: {"bytes": [], "least": [], "tight": [], "latency": []} for k in VARY_KEYS}
    screen = prog.screen
    for i in range(repeats):
        for k in VARY_KEYS:
            old = screen.snapshot()
            cur0 = (screen.row, screen.col)
            colours0 = (screen.fg, screen.bg)
            n, latency = prog.key(k)
            if latency is None:
                raise RuntimeError("no frame after key %r" % k)
            new = screen.snapshot()
            cur1 = (screen.row, screen.col)
            per_key[k]["bytes"].append(n)
            per_key[k]["least"].append(least_bytes(old, new, cur0, cur1, colours0, cheap=False))
            per_key[k]["tight"].append(least_bytes(old, new, cur0, cur1, colours0, cheap=True))
            per_key[k]["latency"].append(latency)
    out.update(per_key)
    return per_key


def ms(x):
    return "%.3f" % (x * 1e3) if x is not None else "-"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--bin", default=os.path.join(here, "..", "build", "src", "platform", "posix", "coaxleak"))
    ap.add_argument("--smoke", action="store_true", help="a few keys of each kind only")
    ap.add_argument("--repeats", type=int, help="presses of each vary key (default 200, smoke 5)")
    ap.add_argument("--quiet-ms", type=float, default=20.0, help="silence that ends a frame")
    ap.add_argument("--json", help="write every figure to this file")
    args = ap.parse_args()
    repeats = args.repeats or (5 if args.smoke else 200)
    large_repeats = max(1, repeats // 5) if not args.smoke else 2
    esc_repeats = 2 if args.smoke else 10
    cat_count = 50 if args.smoke else 500
    binary = os.path.abspath(args.bin)
    if not os.access(binary, os.X_OK):
        print("termbench: no program at %s" % binary, file=sys.stderr)
        return 2
    golden_dir = os.path.join(here, "..", "tests", "golden")
    goldens = {}
    for name in ("intro", "example1"):
        path = os.path.join(golden_dir, name + ".txt")
        if os.path.exists(path):
            goldens[name] = load_golden(path)

    result = {"repeats": repeats, "quiet_ms": args.quiet_ms, "checks": {}}
    cat = cat_round_trip(cat_count)
    result["cat_round_trip"] = summary(cat)

    prog = Program(binary, args.quiet_ms / 1e3)
    try:
        # Start to the first complete introduction screen.
        if "intro" in goldens:
            n, t = prog.frame(until=lambda s: golden_mismatch(s, goldens["intro"]) is None)
            bad = golden_mismatch(prog.screen, goldens["intro"])
            result["checks"]["intro_screen"] = bad or "ok"
            prog.frame()  # anything after it
        else:
            n, t = prog.frame()
        result["start_to_intro"] = (t - prog.t_spawn) if t is not None else None
        result["start_bytes"] = n

        # Worked example 1.
        prog.key("e")
        for line in EXAMPLE_1:
            prog.key(line + "\r")
        if "example1" in goldens:
            result["checks"]["example1_screen"] = golden_mismatch(prog.screen, goldens["example1"]) or "ok"

        per_key = vary_keys(prog, repeats, {})
        result["vary"] = {k: {m: summary(v[m]) for m in ("bytes", "least", "tight", "latency")}
                          for k, v in per_key.items()}

        def pooled(m):
            return [x for v in per_key.values() for x in v[m]]

        result["vary_all"] = {m: summary(pooled(m)) for m in ("bytes", "least", "tight", "latency")}
        for m in ("least", "tight"):
            result["vary_all"]["ratio_" + m] = summary(
                [b / l for v in per_key.values() for b, l in zip(v["bytes"], v[m]) if l > 0])
        result["full_repaint_bytes"] = full_repaint_bytes(prog.screen.snapshot(),
                                                          (prog.screen.row, prog.screen.col))

        # A lone Esc in a line being typed: "A", some digits, then Esc; the
        # time until the digits are gone from the prompt bar.
        esc_times = []
        for _ in range(esc_repeats):
            prog.key("a")
            before = prog.screen.text(ROWS - 1)
            prog.key("987")
            after = prog.screen.text(ROWS - 1)
            typed = [i for i in range(COLS) if before[i] != after[i]]
            if not typed:
                raise RuntimeError("the digits typed at the prompt did not show")
            t0 = prog.send("\x1b")
            _, t = prog.frame(until=lambda s: all(s.text(ROWS - 1)[i] == " " for i in typed))
            esc_times.append((t - t0) if t is not None else float("inf"))
            prog.key("20\r")
        result["lone_esc"] = summary(esc_times)
        if "example1" in goldens:
            result["checks"]["example1_after_esc"] = golden_mismatch(prog.screen, goldens["example1"]) or "ok"

        # The largest practical inputs: 1000 m at 1000 MHz.
        prog.key("a")
        prog.key("1000\r")
        prog.key("f")
        prog.key("1000\r")
        large = vary_keys(prog, large_repeats, {})
        large_lat = [x for v in large.values() for x in v["latency"]]
        result["large"] = {"latency": summary(large_lat),
                           "per_key_median": {k: statistics.median(v["latency"]) for k, v in large.items()}}

        # The most a key can ask of the radiation integral's strip sum: the
        # dipole and the braid just short of the length from which it takes
        # its closed form (at 300 MHz), and the same case at 150 MHz.
        prog.key("a")
        prog.key("31830.98\r")
        prog.key("c")
        prog.key("15915.49\r")
        for f in ("150", "300"):
            prog.key("f")
            prog.key(f + "\r")
            longest = vary_keys(prog, large_repeats, {})
            result["long_%s" % f] = {"latency": summary([x for v in longest.values() for x in v["latency"]])}
    finally:
        prog.finish()

    report(result)
    if args.json:
        figures.write_json(args.json, result)
    bad_checks = [k for k, v in result["checks"].items() if v != "ok"]
    return 1 if bad_checks else 0


def report(r):
    print("termbench: the program in an 80x25 pty, TERM=xterm-256color, %d presses of each vary key"
          % r["repeats"])
    c = r["cat_round_trip"]
    print("  cat round trip (raw pty)        median %s ms   p95 %s ms" % (ms(c["median"]), ms(c["p95"])))
    print("  start to introduction screen    %s ms (%d bytes)" % (ms(r["start_to_intro"]), r["start_bytes"]))
    print("  key    bytes med/p95   least  ratio   tight  ratio   key to last byte med/p95 ms")

    def line(name, v):
        b, lc, lt = v["bytes"]["median"], v["least"]["median"], v["tight"]["median"]
        print("  %-4s %6d / %-6d %6d  %5.2f  %6d  %5.2f   %s / %s" % (
            name, b, v["bytes"]["p95"], lc, b / lc if lc else float("nan"), lt,
            b / lt if lt else float("nan"), ms(v["latency"]["median"]), ms(v["latency"]["p95"])))

    for k, v in r["vary"].items():
        line(k, v)
    line("all", r["vary_all"])
    print("  (least: a CUP per run of changed cells, the colour changes, the text, the final CUP;")
    print("   tight: the same with the cheapest moves and erases)")
    print("  full repaint of the 2,000 cells %d bytes" % r["full_repaint_bytes"])
    e = r["lone_esc"]
    print("  lone Esc to line erased         median %s ms   p95 %s ms" % (ms(e["median"]), ms(e["p95"])))
    g = r["large"]["latency"]
    print("  1000 m at 1000 MHz, vary keys   median %s ms   p95 %s ms" % (ms(g["median"]), ms(g["p95"])))
    for f in ("150", "300"):
        g = r["long_%s" % f]["latency"]
        print("  31830.98 m, 15915.49 m at %s MHz median %s ms   p95 %s ms   max %s ms" % (
            f, ms(g["median"]), ms(g["p95"]), ms(g["max"])))
    for k, v in r["checks"].items():
        print("  check %-20s %s" % (k, v))


if __name__ == "__main__":
    sys.exit(main())
