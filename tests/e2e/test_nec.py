#!/usr/bin/env python3
"""coaxleak-cli nec, end to end: the deck on stdout and in a file, the --run
table and CSV, a missing solver, refused input, and the validation script on
one case. The parts that need nec2c are left out when it is not installed."""

import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile

BINARY_DIR = os.environ["COAXLEAK_BINARY_DIR"]
SOURCE_DIR = os.environ["COAXLEAK_SOURCE_DIR"]
CLI = os.path.join(BINARY_DIR, "src", "cli", "coaxleak-cli")
VALIDATE = os.path.join(SOURCE_DIR, "scripts", "validate-nec")

EXAMPLE1 = ["--length-m", "20", "--wire-mm", "2", "--coax-m", "10", "--braid-mm", "6.4", "--ground-ohm", "10"]

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run(args, env=None):
    return subprocess.run([CLI, "nec"] + args, capture_output=True, text=True, timeout=300, env=env)


def deck_and_file(tmp):
    p = run(EXAMPLE1 + ["--freq-mhz", "7.1"])
    check(p.returncode == 0, "deck: exit 0, got %d (%s)" % (p.returncode, p.stderr))
    cards = [line.split()[0] for line in p.stdout.splitlines() if line.strip()]
    check(cards.count("GW") == 3, "deck: three GW cards in %r" % cards)
    check(cards[-1] == "EN" and "XQ" in cards and "GN" in cards, "deck: ground, run and end cards")
    check(cards.index("CE") < cards.index("GW"), "deck: comments before the geometry")

    out = os.path.join(tmp, "case.nec")
    q = run(EXAMPLE1 + ["--freq-mhz", "7.1", "-o", out])
    check(q.returncode == 0 and q.stdout == "", "deck -o: nothing on stdout")
    with open(out) as f:
        check(f.read() == p.stdout, "deck -o: the file holds the same deck")

    # A single frequency below 1 MHz is raised, with a notice.
    r = run(EXAMPLE1 + ["--freq-mhz", "0.5"])
    check(r.returncode == 0 and "FR 0 1 0 0 1 0" in r.stdout, "raised frequency: FR at 1 MHz")
    check("raised to 1" in r.stderr, "raised frequency: a notice, got %r" % r.stderr)


def refused():
    cases = [
        (EXAMPLE1 + ["--freq-mhz", "0.5:3:0.5"], "at or above"),
        (EXAMPLE1 + ["--freq-mhz", "7.1", "--csv"], "--csv"),
        (EXAMPLE1 + ["--freq-mhz", "1:30:0.01"], "frequencies"),
        (["--length-m", "300", "--wire-mm", "2", "--coax-m", "60", "--braid-mm", "7", "--ground-ohm", "10",
          "--freq-mhz", "29"], "segments"),
        (EXAMPLE1 + ["--freq-mhz", "seven"], "--freq-mhz"),
    ]
    for args, word in cases:
        p = run(args)
        check(p.returncode == 2, "refused %r: exit 2, got %d" % (args[-1], p.returncode))
        check(p.stdout == "", "refused %r: nothing on stdout" % args[-1])
        lines = p.stderr.strip().splitlines()
        check(len(lines) == 1 and word in lines[0], "refused %r: one line naming %r, got %r" % (args[-1], word, lines))


def missing_solver(tmp):
    empty = os.path.join(tmp, "empty-bin")
    os.mkdir(empty)
    env = dict(os.environ, PATH=empty)
    p = run(EXAMPLE1 + ["--freq-mhz", "7.1", "--run"], env=env)
    check(p.returncode in (2, 3), "no solver: exit 2 or 3, got %d" % p.returncode)
    check(p.stdout == "", "no solver: nothing on stdout")
    lines = p.stderr.strip().splitlines()
    check(len(lines) == 1 and "nec2c is not installed" in lines[0], "no solver: one clear line, got %r" % lines)


ROW = re.compile(r"^\s*(\d+\.\d+)\s+(-?\d+\.\d+)\s+([+-]\d+\.\d+)j\s+(-?\d+\.\d+)\s+([+-]\d+\.\d+)j"
                 r"\s+(\d+\.\d+)\s+(\d+\.\d+)\s+(\d+\.\d+)\s+(\d+\.\d+)\s+(\d+\.\d+)\s+(\d+\.\d+)\s+(\d+\.\d+)\s*$")


def solver_runs():
    p = run(EXAMPLE1 + ["--freq-mhz", "7:7.2:0.1", "--run"])
    check(p.returncode == 0, "--run: exit 0, got %d (%s)" % (p.returncode, p.stderr))
    rows = [ROW.match(line) for line in p.stdout.splitlines()]
    rows = [[float(g) for g in m.groups()] for m in rows if m]
    check([r[0] for r in rows] == [7.0, 7.1, 7.2], "--run: one row per frequency, got %r" % rows)
    check("segments" in p.stdout.splitlines()[0], "--run: the first line gives the segments")

    q = run(EXAMPLE1 + ["--freq-mhz", "7:7.2:0.1", "--run", "--csv"])
    check(q.returncode == 0, "--run --csv: exit 0")
    table = list(csv.DictReader(io.StringIO(q.stdout)))
    check(len(table) == 3, "--run --csv: three rows")
    if len(table) == 3 and len(rows) == 3:
        t = table[1]
        # The model's figures of the worked example 1 at 7.1 MHz.
        check(abs(float(t["MODEL_R5"]) - 60.7785928) < 1e-6, "csv: model R5 of the worked example")
        check(abs(float(t["MODEL_X5"]) + 93.6963497) < 1e-6, "csv: model X5 of the worked example")
        check(abs(float(t["MODEL_SWR"]) - 3.53114523) < 1e-6, "csv: model SWR of the worked example")
        # The table shows the same NEC figures, rounded.
        check(abs(float(t["NEC_R"]) - rows[1][3]) < 0.006 and abs(float(t["NEC_X"]) - rows[1][4]) < 0.006,
              "table and csv agree on NEC's impedance")
        # A dipole just short of resonance over ground: resistive, slightly capacitive.
        check(50 < float(t["NEC_R"]) < 110 and -40 < float(t["NEC_X"]) < 0, "NEC's feed impedance is plausible")
        check(0 < float(t["NEC_I3"]) < float(t["NEC_I3_FOOT"]) < 1, "quarter-wave braid: current rises to the foot")


def validation(tmp):
    env = dict(os.environ, COAXLEAK_CLI=CLI)
    p = subprocess.run([sys.executable, VALIDATE, "--only", "worked example 2"], capture_output=True, text=True,
                       timeout=300, env=env)
    check(p.returncode == 0, "validate-nec: exit 0, got %d (%s)" % (p.returncode, p.stderr))
    rows = [line for line in p.stdout.splitlines() if line.startswith("| worked example 2 |")]
    check(len(rows) == 1, "validate-nec: one table row for the case")
    check("## Reading" in p.stdout, "validate-nec: the reading follows the table")
    if rows:
        cells = [c.strip() for c in rows[0].strip("|").split("|")]
        check(len(cells) == 17, "validate-nec: 17 columns, got %d" % len(cells))
        check(cells[5] == "58.9 - j52.1", "validate-nec: the model's feed impedance, got %r" % cells[5])
        q = run(["--length-m", "10.2", "--wire-mm", "1.65", "--coax-m", "10.5", "--braid-mm", "9.5", "--ground-ohm",
                 "5", "--freq-mhz", "14.15", "--run", "--csv"])
        t = next(csv.DictReader(io.StringIO(q.stdout)))
        nec = "%.1f %s j%.1f" % (float(t["NEC_R"]), "+" if float(t["NEC_X"]) >= 0 else "-", abs(float(t["NEC_X"])))
        check(cells[6] == nec, "validate-nec: NEC's impedance as the CLI gives it (%r, %r)" % (cells[6], nec))
    bad = subprocess.run([sys.executable, VALIDATE, "--only", "no such case"], capture_output=True, text=True,
                         env=env)
    check(bad.returncode != 0 and "no case named" in bad.stderr, "validate-nec: an unknown case is refused")


def main():
    if not os.path.exists(CLI):
        print("coaxleak-cli not built at", CLI)
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        deck_and_file(tmp)
        refused()
        missing_solver(tmp)
        if shutil.which("nec2c"):
            solver_runs()
            validation(tmp)
        else:
            print("nec2c not installed: the solver runs and the validation script are left out")
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
