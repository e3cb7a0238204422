#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""coaxleak-cli nec, end to end: the deck on stdout and in a file, the --run
table and CSV, a missing solver, refused input, and the validation script on
one case; with stand-in solvers, the private directory the solver runs in and
its removal when the run is interrupted, and the solver's complaint shown
escaped; and a long printout read in little memory. The parts that need
nec2c are left out when it is not installed."""

import csv
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BINARY_DIR = os.environ["COAXLEAK_BINARY_DIR"]
SOURCE_DIR = os.environ["COAXLEAK_SOURCE_DIR"]
CLI = os.path.join(BINARY_DIR, "src", "cli", "coaxleak-cli")
VALIDATE = os.path.join(SOURCE_DIR, "scripts", "validate-nec")

EXAMPLE1 = ["--length-m", "20", "--wire-mm", "2", "--coax-m", "10", "--braid-mm", "6.4", "--ground-ohm", "10"]

def run(args, env=None):
    return subprocess.run([CLI, "nec"] + args, capture_output=True, text=True, timeout=300, env=env)


def stand_in(tmp, body):
    """A directory holding a stand-in nec2c running BODY under sh, and an
    environment with it first on PATH and TMPDIR a fresh directory."""
    base = tempfile.mkdtemp(dir=tmp)
    bindir, tmpdir = os.path.join(base, "bin"), os.path.join(base, "tmp")
    os.mkdir(bindir)
    os.mkdir(tmpdir)
    path = os.path.join(bindir, "nec2c")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)
    env = dict(os.environ, PATH=bindir + ":/usr/bin:/bin", TMPDIR=tmpdir)
    return base, tmpdir, env


def whole_line_in(path):
    try:
        with open(path) as f:
            return f.read().endswith("\n")
    except FileNotFoundError:
        return False


def wait_for_file(path, seconds=10):
    deadline = time.monotonic() + seconds
    while not whole_line_in(path):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def pid_gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (FileNotFoundError, ProcessLookupError):
        return True


# A row of the table of feed impedances and SWRs: F, the model's R + jX, NEC's, both SWRs.
ROW = re.compile(r"^\s*(\d+\.\d+)\s+(-?\d+\.\d+)\s+([+-]\d+\.\d+)j\s+(-?\d+\.\d+)\s+([+-]\d+\.\d+)j"
                 r"\s+(\d+\.\d+)\s+(\d+\.\d+)\s*$")


ROUTE_CASES = ["ground, 20 m, H 0.25 λ, C 2H", "slope, 40 m, H 0.25 λ, C 1.5H",
               "choke at 0.25 C, 40 m, H 0.25 λ, C 2H"]


class Nec(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(CLI):
            raise AssertionError("coaxleak-cli not built at " + CLI)

    def setUp(self):
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        self.tmp = d.name

    def test_deck_and_file(self):
        p = run(EXAMPLE1 + ["--freq-mhz", "7.1"])
        self.assertTrue(p.returncode == 0, "deck: exit 0, got %d (%s)" % (p.returncode, p.stderr))
        cards = [line.split()[0] for line in p.stdout.splitlines() if line.strip()]
        self.assertTrue(cards.count("GW") == 3, "deck: three GW cards in %r" % cards)
        self.assertTrue(cards[-1] == "EN" and "XQ" in cards and "GN" in cards, "deck: ground, run and end cards")
        self.assertTrue(cards.index("CE") < cards.index("GW"), "deck: comments before the geometry")

        out = os.path.join(self.tmp, "case.nec")
        q = run(EXAMPLE1 + ["--freq-mhz", "7.1", "-o", out])
        self.assertTrue(q.returncode == 0 and q.stdout == "", "deck -o: nothing on stdout")
        with open(out) as f:
            self.assertTrue(f.read() == p.stdout, "deck -o: the file holds the same deck")

        # A single frequency below 1 MHz is raised, with a notice.
        r = run(EXAMPLE1 + ["--freq-mhz", "0.5"])
        self.assertTrue(r.returncode == 0 and "FR 0 1 0 0 1 0" in r.stdout, "raised frequency: FR at 1 MHz")
        self.assertTrue("raised to 1" in r.stderr, "raised frequency: a notice, got %r" % r.stderr)

    def test_refused(self):
        cases = [
            (EXAMPLE1 + ["--freq-mhz", "0.5:3:0.5"], "at or above"),
            (EXAMPLE1 + ["--freq-mhz", "7.1", "--csv"], "--csv"),
            (EXAMPLE1 + ["--freq-mhz", "1:30:0.01"], "frequencies"),
            (["--length-m", "300", "--wire-mm", "2", "--coax-m", "60", "--braid-mm", "7", "--ground-ohm", "10",
              "--freq-mhz", "29", "--run"], "segments"),
            (EXAMPLE1 + ["--freq-mhz", "seven"], "--freq-mhz"),
            # Each half alone needs more than the limit: the count given is the
            # structure's own, not one capped at the limit.
            (["--length-m", "1000", "--wire-mm", "2", "--coax-m", "60", "--braid-mm", "7", "--ground-ohm", "10",
              "--freq-mhz", "29", "--run"], "needs 16396 segments"),
            (EXAMPLE1 + ["--freq-mhz", "7.1", "-o", ""], "an empty path"),
        ]
        # Without --run a deck of any size is written, with a warning.
        p = run(["--length-m", "1000", "--wire-mm", "2", "--coax-m", "60", "--braid-mm", "7", "--ground-ohm", "10",
                 "--freq-mhz", "29"])
        self.assertTrue(p.returncode == 0 and p.stdout.endswith("EN\n"),
                        "a large deck is written: exit %d" % p.returncode)
        self.assertTrue("the deck has 16396 segments, more than the 2400 that nec --run takes" in p.stderr,
                        "a large deck: the warning, got %r" % p.stderr)
        for args, word in cases:
            p = run(args)
            self.assertTrue(p.returncode == 2, "refused %r: exit 2, got %d" % (args[-1], p.returncode))
            self.assertTrue(p.stdout == "", "refused %r: nothing on stdout" % args[-1])
            lines = p.stderr.strip().splitlines()
            self.assertTrue(len(lines) == 1 and word in lines[0],
                            "refused %r: one line naming %r, got %r" % (args[-1], word, lines))

    def test_missing_solver(self):
        empty = os.path.join(self.tmp, "empty-bin")
        os.mkdir(empty)
        env = dict(os.environ, PATH=empty)
        p = run(EXAMPLE1 + ["--freq-mhz", "7.1", "--run"], env=env)
        self.assertTrue(p.returncode in (2, 3), "no solver: exit 2 or 3, got %d" % p.returncode)
        self.assertTrue(p.stdout == "", "no solver: nothing on stdout")
        lines = p.stderr.strip().splitlines()
        self.assertTrue(len(lines) == 1 and "nec2c is not installed" in lines[0],
                        "no solver: one clear line, got %r" % lines)

    def test_private_directory_and_escaped_complaint(self):
        # Notes where it runs and what it was given, then fails with a last line
        # that would retitle the window and clear the screen if it went out raw.
        body = ('pwd > "%s"; echo "$@" >> "%s"; ls >> "%s"\n'
                'printf \'solving\\n\\033]0;owned\\007\\033[2J\\233H\\302\\233J done\\n\' >&2\n'
                'exit 3\n' % ((os.path.join(self.tmp, "where"),) * 3))
        base, tmpdir, env = stand_in(self.tmp, body)
        p = subprocess.run([CLI, "nec"] + EXAMPLE1 + ["--freq-mhz", "7.1", "--run"], capture_output=True, timeout=300,
                           env=env)
        self.assertTrue(p.returncode == 2, "failing solver: exit 2, got %d" % p.returncode)
        self.assertTrue(p.stdout == b"", "failing solver: nothing on stdout")
        lines = p.stderr.splitlines()
        self.assertTrue(len(lines) == 1 and b"failed (exit status 3)" in lines[0],
                        "failing solver: one line, got %r" % lines)
        raw = [b for b in p.stderr.rstrip(b"\n") if b < 0x20 or b == 0x7f or b == 0x9b]
        self.assertTrue(raw == [], "failing solver: no control character reaches the terminal, got %r" % p.stderr)
        self.assertTrue(b"\\x1b]0;owned\\x07\\x1b[2J\\x9bH\\xc2\\x9bJ done" in p.stderr,
                        "failing solver: its last line shown escaped, got %r" % p.stderr)
        with open(os.path.join(self.tmp, "where")) as f:
            where, args, *files = f.read().splitlines()
        self.assertTrue(where.startswith(os.path.join(tmpdir, "coaxleak-nec-")),
                        "the solver runs in its own directory: %r" % where)
        self.assertTrue(args == "-icase.nec -ocase.out", "the solver's arguments name files there: %r" % args)
        self.assertTrue("case.nec" in files, "the deck is beside it: %r" % files)
        self.assertTrue(os.listdir(tmpdir) == [], "failing solver: the directory is removed: %r" % os.listdir(tmpdir))

    def test_hostile_printout(self):
        # A printout whose unreadable line carries escape sequences: the message
        # quotes it escaped, and cut to a sensible length.
        body = ('printf \'     TOTAL SEGMENTS USED: 114\\n'
                '    ---------- MULTIPLE WIRE JUNCTIONS ----------\\n'
                '       1        504 \\033]0;owned\\007\\033[2J%0300d\\n\' 0 > "${2#-o}"\n')
        base, tmpdir, env = stand_in(self.tmp, body)
        p = subprocess.run([CLI, "nec"] + EXAMPLE1 + ["--freq-mhz", "7.1", "--run"], capture_output=True, timeout=300,
                           env=env)
        lines = p.stderr.splitlines()
        self.assertTrue(p.returncode == 2 and len(lines) == 1 and b"junction line" in lines[0],
                        "hostile printout: exit 2, one line, got %d %r" % (p.returncode, lines))
        raw = [b for b in p.stderr.rstrip(b"\n") if b < 0x20 or b == 0x7f]
        self.assertTrue(raw == [] and b"\\x1b]0;owned\\x07\\x1b[2J" in p.stderr,
                        "hostile printout: the line shown escaped, got %r" % p.stderr)
        self.assertTrue(len(p.stderr) < 250, "hostile printout: the line cut short, got %d bytes" % len(p.stderr))
        self.assertTrue(os.listdir(tmpdir) == [], "hostile printout: the directory is removed")

    def test_interrupted(self):
        # The run ends by the signal as it would have (Ctrl-C as a stopped run),
        # but only once the solver is gone and its directory removed.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            pidfile = os.path.join(self.tmp, "solver-%d.pid" % sig)
            base, tmpdir, env = stand_in(self.tmp, ': > junk; mkdir own; : > own/file\n'
                                                   'echo $$ > "%s"\nexec sleep 60\n' % pidfile)
            p = subprocess.Popen([CLI, "nec"] + EXAMPLE1 + ["--freq-mhz", "7.1", "--run"], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            started = wait_for_file(pidfile)
            self.assertTrue(started, "signal %d: the stand-in solver started" % sig)
            self.assertTrue(len(os.listdir(tmpdir)) == 1, "signal %d: the run has its directory" % sig)
            p.send_signal(sig)
            try:
                out, err = p.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                out, err = p.communicate()
                self.fail("signal %d: the run did not end" % sig)
            if sig == signal.SIGINT:
                # Ctrl-C is the program's own request to stop: 130, as for a sweep.
                self.assertTrue(p.returncode == 130 and "interrupted" in err,
                                "Ctrl-C: exit 130 with a notice, got %r %r" % (p.returncode, err))
            else:
                self.assertTrue(p.returncode == -sig, "signal %d: ended by it, got %r" % (sig, p.returncode))
            self.assertTrue(out == "", "signal %d: nothing on stdout" % sig)
            self.assertTrue(os.listdir(tmpdir) == [],
                            "signal %d: the directory is removed: %r" % (sig, os.listdir(tmpdir)))
            if started:
                with open(pidfile) as f:
                    self.assertTrue(pid_gone(int(f.read())), "signal %d: the solver is ended" % sig)

    def test_time_limit(self):
        # A solver that never ends: stopped at the deck's time limit (half a
        # minute for a small one) with everything it started, with a message.
        pidfile = os.path.join(self.tmp, "sleeper.pid")
        base, tmpdir, env = stand_in(self.tmp, 'sleep 600 &\necho $$ $! > "%s"\nwait\n' % pidfile)
        started = time.monotonic()
        p = run(EXAMPLE1 + ["--freq-mhz", "7.1", "--run"], env=env)
        took = time.monotonic() - started
        print("a solver that never ends was stopped after %.1f s" % took)
        self.assertTrue(p.returncode == 2, "time limit: exit 2, got %d" % p.returncode)
        lines = p.stderr.splitlines()
        self.assertTrue(len(lines) == 1
                        and "was stopped after 31 s, the longest a deck of this size may take" in lines[0],
                        "time limit: one clear line, got %r" % lines)
        self.assertTrue(30 < took < 60, "time limit: stopped after about 31 s, took %.1f s" % took)
        self.assertTrue(os.listdir(tmpdir) == [], "time limit: the directory is removed")
        if wait_for_file(pidfile, 0):
            with open(pidfile) as f:
                pids = [int(w) for w in f.read().split()]
            deadline = time.monotonic() + 5
            while not all(pid_gone(pid) for pid in pids) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertTrue(all(pid_gone(pid) for pid in pids), "time limit: the solver and what it started are ended")

    @unittest.skipUnless(shutil.which("nec2c"), "nec2c is not installed")
    def test_long_printout(self):
        # The real solver's printout with 200 MB of lines the reader passes over:
        # read as a stream, the run stays small.
        nec2c = shutil.which("nec2c")
        body = ('"%s" "$@" || exit\n'
                'yes "  A LINE OF THE PRINTOUT THAT THE READER PASSES OVER, 64 BYTES LONG" '
                '| head -c 200000000 >> "${2#-o}"\n' % nec2c)
        base, tmpdir, env = stand_in(self.tmp, body)
        p = subprocess.Popen([CLI, "nec"] + EXAMPLE1 + ["--freq-mhz", "7.1", "--run", "--csv"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Its output is one short row, so the pipes cannot fill before it ends.
        timer = threading.Timer(280, p.kill)
        timer.start()
        _, status, usage = os.wait4(p.pid, 0)
        timer.cancel()
        out, err = p.stdout.read().decode(), p.stderr.read().decode()
        p.stdout.close()
        p.stderr.close()
        p.returncode = os.waitstatus_to_exitcode(status)
        self.assertTrue(p.returncode == 0, "long printout: exit 0, got %d (%s)" % (p.returncode, err))
        self.assertTrue(len(list(csv.DictReader(io.StringIO(out)))) == 1, "long printout: one row")
        peak_mb = usage.ru_maxrss / 1024
        print("long printout (200 MB): coaxleak-cli peaked at %.0f MB" % peak_mb)
        self.assertTrue(peak_mb < 120, "long printout: read in little memory, peaked at %.0f MB" % peak_mb)
        self.assertTrue(os.listdir(tmpdir) == [], "long printout: the directory is removed")

    @unittest.skipUnless(shutil.which("nec2c"), "nec2c is not installed")
    def test_solver_runs(self):
        p = run(EXAMPLE1 + ["--freq-mhz", "7:7.2:0.1", "--run"])
        self.assertTrue(p.returncode == 0, "--run: exit 0, got %d (%s)" % (p.returncode, p.stderr))
        rows = [ROW.match(line) for line in p.stdout.splitlines()]
        rows = [[float(g) for g in m.groups()] for m in rows if m]
        self.assertTrue([r[0] for r in rows] == [7.0, 7.1, 7.2], "--run: one row per frequency, got %r" % rows)
        self.assertTrue("segments" in p.stdout.splitlines()[0], "--run: the first line gives the segments")

        q = run(EXAMPLE1 + ["--freq-mhz", "7:7.2:0.1", "--run", "--csv"])
        self.assertTrue(q.returncode == 0, "--run --csv: exit 0")
        table = list(csv.DictReader(io.StringIO(q.stdout)))
        self.assertTrue(len(table) == 3, "--run --csv: three rows")
        if len(table) == 3 and len(rows) == 3:
            t = table[1]
            # The model's figures of the worked example 1 at 7.1 MHz.
            self.assertTrue(abs(float(t["MODEL_R5"]) - 60.7785928) < 1e-6, "csv: model R5 of the worked example")
            self.assertTrue(abs(float(t["MODEL_X5"]) + 93.6963497) < 1e-6, "csv: model X5 of the worked example")
            self.assertTrue(abs(float(t["MODEL_SWR"]) - 3.53114523) < 1e-6, "csv: model SWR of the worked example")
            # The table shows the same NEC figures, rounded.
            self.assertTrue(abs(float(t["NEC_R"]) - rows[1][3]) < 0.006 and abs(float(t["NEC_X"]) - rows[1][4]) < 0.006,
                            "table and csv agree on NEC's impedance")
            # A dipole just short of resonance over ground: resistive, slightly capacitive.
            self.assertTrue(50 < float(t["NEC_R"]) < 110 and -40 < float(t["NEC_X"]) < 0,
                            "NEC's feed impedance is plausible")
            self.assertTrue(0 < float(t["NEC_I3"]) < float(t["NEC_I3_FOOT"]) < 1,
                            "quarter-wave braid: current rises to the foot")

        # Against a 50-ohm line: both SWRs from their feed impedances by hand.
        z = run(EXAMPLE1 + ["--freq-mhz", "7.1", "--run", "--csv", "--z0", "50"])
        self.assertTrue(z.returncode == 0, "--z0 50: exit 0, got %d (%s)" % (z.returncode, z.stderr))
        zt = list(csv.DictReader(io.StringIO(z.stdout)))
        self.assertTrue(len(zt) == 1 and "MODEL_SWR_Z0" in zt[0] and "SWR" not in zt[0],
                        "--z0 50: the SWR columns renamed")
        if len(zt) == 1 and "MODEL_SWR_Z0" in zt[0]:
            for who, r, x in (("MODEL", zt[0]["MODEL_R5"], zt[0]["MODEL_X5"]), ("NEC", zt[0]["NEC_R"], zt[0]["NEC_X"])):
                zz = complex(float(r), float(x))
                y = abs(zz - 50) / abs(zz + 50)
                want = (1 + y) / (1 - y)
                got = float(zt[0][who + "_SWR_Z0"])
                self.assertTrue(abs(got - want) < 1e-9 * want, "--z0 50: %s SWR %r, by hand %r" % (who, got, want))
        self.assertTrue("SWR_Z0 is the SWR against a 50 ohm feedline" in z.stderr, "--z0 50: the notice")

    @unittest.skipUnless(shutil.which("nec2c"), "nec2c is not installed")
    def test_validation(self):
        env = dict(os.environ, COAXLEAK_CLI=CLI)
        p = subprocess.run([sys.executable, VALIDATE, "--only", "worked example 2"], capture_output=True, text=True,
                           timeout=300, env=env)
        self.assertTrue(p.returncode == 0, "validate-nec: exit 0, got %d (%s)" % (p.returncode, p.stderr))
        rows = [line for line in p.stdout.splitlines() if line.startswith("| worked example 2 |")]
        self.assertTrue(len(rows) == 1, "validate-nec: one table row for the case")
        self.assertTrue("## Reading" in p.stdout, "validate-nec: the reading follows the table")
        if rows:
            cells = [c.strip() for c in rows[0].strip("|").split("|")]
            self.assertTrue(len(cells) == 23, "validate-nec: 23 columns, got %d" % len(cells))
            self.assertTrue(cells[5] == "58.9 - j52.1", "validate-nec: the model's feed impedance, got %r" % cells[5])
            q = run(["--length-m", "10.2", "--wire-mm", "1.65", "--coax-m", "10.5", "--braid-mm", "9.5", "--ground-ohm",
                     "5", "--freq-mhz", "14.15", "--run", "--csv", "--junction", "field"])
            t = next(csv.DictReader(io.StringIO(q.stdout)))

            def cz(r, x):
                return "%.1f %s j%.1f" % (float(r), "+" if float(x) >= 0 else "-", abs(float(x)))
            self.assertTrue(cells[6] == cz(t["MODEL_R5"], t["MODEL_X5"]),
                            "validate-nec: the field junction's impedance as the CLI gives it (%r, %r)"
                            % (cells[6], cz(t["MODEL_R5"], t["MODEL_X5"])))
            self.assertTrue(cells[7] == cz(t["NEC_R"], t["NEC_X"]),
                            "validate-nec: NEC's impedance as the CLI gives it (%r, %r)" % (cells[7], cz(t["NEC_R"], t["NEC_X"])))
        bad = subprocess.run([sys.executable, VALIDATE, "--only", "no such case"], capture_output=True, text=True,
                             env=env)
        self.assertTrue(bad.returncode != 0 and "no case named" in bad.stderr,
                        "validate-nec: an unknown case is refused")

    @unittest.skipUnless(shutil.which("nec2c"), "nec2c is not installed")
    def test_route_validation(self):
        """The route and choke cases of docs/validation.md, solved again by the real solver: each row of the
        published table comes out the same, NEC's figures and the model's."""
        with open(os.path.join(SOURCE_DIR, "docs", "validation.md"), encoding="utf-8") as f:
            published = {line.split("|")[1].strip(): line for line in f.read().splitlines()
                         if line.startswith("| ") and line.split("|")[1].strip() in ROUTE_CASES}
        self.assertTrue(len(published) == len(ROUTE_CASES),
                        "validation.md has the route rows, got %r" % sorted(published))
        env = dict(os.environ, COAXLEAK_CLI=CLI)
        args = [sys.executable, VALIDATE]
        for name in ROUTE_CASES:
            args += ["--only", name]
        p = subprocess.run(args, capture_output=True, text=True, timeout=300, env=env)
        self.assertTrue(p.returncode == 0, "validate-nec route cases: exit 0, got %d (%s)" % (p.returncode, p.stderr))
        fresh = {line.split("|")[1].strip(): line for line in p.stdout.splitlines()
                 if line.startswith("| ") and line.split("|")[1].strip() in ROUTE_CASES}
        for name in ROUTE_CASES:
            self.assertTrue(fresh.get(name) == published.get(name),
                            "validate-nec %s: the published row %r, now %r"
                            % (name, published.get(name), fresh.get(name)))
        self.assertTrue("### Factors per route" in p.stdout and "Where it does not" in p.stdout,
                        "validate-nec route cases: the factors and the reading follow")


if __name__ == "__main__":
    unittest.main(verbosity=2)
