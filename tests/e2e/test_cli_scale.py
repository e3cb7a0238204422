# SPDX-License-Identifier: GPL-3.0-or-later
"""coaxleak-cli at scale: a 10^7-point sweep in bounded memory (with and
without a plot, and under a virtual-memory limit far below what holding every
row needed), Ctrl-C in the middle of a run, and the progress line on a
terminal's stderr. Heavy runs are skipped in the sanitizer build, whose
memory and speed say nothing about the program's."""
import os
import pty
import resource
import select
import signal
import subprocess
import tempfile
import threading
import time
import unittest

BUILD = os.environ.get("COAXLEAK_BINARY_DIR", "build")
BIN = os.path.join(BUILD, "src", "cli", "coaxleak-cli")
CASE = ["--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10"]
# 1 to 30 MHz in steps of 2.9 Hz: 10,000,001 points.
TEN_MILLION = ["sweep", *CASE, "--coax-m", "10", "--freq-mhz", "1:30:2.9e-6"]
THREE_MILLION = ["sweep", *CASE, "--coax-m", "10", "--freq-mhz", "1:30:9.666666666666667e-6"]
ONE_MILLION = ["sweep", *CASE, "--coax-m", "10", "--freq-mhz", "1:30:2.9e-5"]


def sanitized():
    try:
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            return "COAXLEAK_SANITIZE:BOOL=ON" in f.read()
    except OSError:
        return False


def peak_rss_mb(args, **kw):
    """Runs the binary (stdout to /dev/null) and returns (exit code, stderr,
    its peak resident memory in MB, from getrusage of the child alone)."""
    with open(os.devnull, "wb") as null, tempfile.TemporaryFile() as err:
        p = subprocess.Popen([BIN, *args], stdout=null, stderr=err, **kw)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        return p.returncode, err.read().decode(), usage.ru_maxrss / 1024.0


@unittest.skipIf(sanitized(), "sanitizer build")
class BoundedMemory(unittest.TestCase):
    def test_ten_million_points_csv_and_plot_stay_under_64_mb(self):
        with tempfile.TemporaryDirectory() as d:
            for extra in ([], ["--plot", os.path.join(d, "p.svg")]):
                with self.subTest(extra=extra):
                    rc, err, mb = peak_rss_mb(TEN_MILLION + extra + ["--quiet"])
                    self.assertEqual(rc, 0, err)
                    print("peak resident %s: %.1f MB" % ("with plot" if extra else "csv", mb))
                    self.assertLessEqual(mb, 64.0)
            self.assertGreater(os.path.getsize(os.path.join(d, "p.svg")), 10000)

    def test_a_sweep_under_a_virtual_memory_limit_succeeds(self):
        # Holding every row took 290 bytes a point (2.9 GB for 10^7 points):
        # 3 * 10^6 points would need 870 MB, beyond the 600 MB of address
        # space (thread stacks and malloc arenas included) that are plenty
        # now.
        limit = 600 * 1024 * 1024

        def cap():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

        env = dict(os.environ, MALLOC_ARENA_MAX="2")
        # The rows are counted as they come, a block at a time: held in this
        # process, they would also swell the peak memory that later children
        # inherit at fork.
        p = subprocess.Popen([BIN, *THREE_MILLION, "--threads", "4", "--quiet"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, preexec_fn=cap, env=env)
        timer = threading.Timer(600, p.kill)
        timer.start()
        try:
            lines = 0
            for block in iter(lambda: p.stdout.read(1 << 20), b""):
                lines += block.count(b"\n")
            err = p.stderr.read().decode()
            p.wait()
        finally:
            timer.cancel()
            p.stdout.close()
            p.stderr.close()
        self.assertEqual(p.returncode, 0, err)
        self.assertEqual(lines, 3_000_002)

    def test_out_of_memory_is_one_line_and_exit_2_never_an_abort(self):
        # Address space from too little to start the workers to just enough:
        # each run either succeeds (with fewer threads) or fails with one
        # line and exit code 2.
        failed = 0
        for mb in (12, 16, 20, 24, 32):
            limit = mb * 1024 * 1024

            def cap(limit=limit):
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

            with self.subTest(mb=mb):
                p = subprocess.run([BIN, *ONE_MILLION, "--quiet"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, preexec_fn=cap, timeout=600)
                err = p.stderr.decode()
                self.assertIn(p.returncode, (0, 2), err)
                if p.returncode == 2:
                    failed += 1
                    self.assertEqual(err, "coaxleak-cli: error: out of memory\n")
        print("out of memory in %d of 5 runs" % failed)


@unittest.skipIf(sanitized(), "sanitizer build")
class Interrupt(unittest.TestCase):
    # The time from the signal to the end is the program's reaction plus
    # whatever else a loaded machine runs first: an interrupt that took longer
    # than its limit is sent again in a fresh run, at most TRIES runs in all.
    # A program that reacts late does so every time.
    TRIES = 3

    def test_ctrl_c_stops_within_a_fifth_of_a_second_on_a_complete_row(self):
        took = []
        while len(took) < self.TRIES and min(took, default=1) >= 0.2:
            with tempfile.TemporaryFile() as out:
                p = subprocess.Popen([BIN, *TEN_MILLION, "--quiet"], stdout=out, stderr=subprocess.PIPE)
                time.sleep(0.6)
                self.assertIsNone(p.poll(), "finished before the interrupt")
                sent = time.monotonic()
                p.send_signal(signal.SIGINT)
                p.wait(timeout=10)
                took.append(time.monotonic() - sent)
                err = p.stderr.read().decode()
                p.stderr.close()
                self.assertEqual(p.returncode, 130, err)
                print("stopped %.3f s after SIGINT" % took[-1])
                out.seek(0)
                text = out.read()
            self.assertTrue(text.endswith(b"\n"))
            lines = text.split(b"\n")[:-1]
            self.assertGreater(len(lines), 1000)
            self.assertLess(len(lines), 10_000_002)
            self.assertTrue(all(line.count(b",") == 19 for line in lines[1:]))
            self.assertIn("interrupted", err)
        self.assertLess(min(took), 0.2, "every run: %s s" % took)

    def test_ctrl_c_stops_bands_and_advise_with_nothing_half_written(self):
        # Long runs of a 3 km dipole: stopped, they write no table at all.
        for args in (["bands", "--length-m", "3000", "--wire-mm", "2", "--coax-m", "3000", "--braid-mm", "6.4",
                      "--ground-ohm", "10", "--bands", "all", "--threads", "2"],
                     ["advise", "--length-m", "3000", "--wire-mm", "2", "--coax-m", "2000:3000:10", "--braid-mm",
                      "6.4", "--ground-ohm", "10", "--bands", "20", "--threads", "2", "--max-seconds", "600"]):
            with self.subTest(sub=args[0]):
                took = []
                while len(took) < self.TRIES and min(took, default=1) >= 0.5:
                    p = subprocess.Popen([BIN, *args, "--quiet"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    time.sleep(0.8)
                    self.assertIsNone(p.poll(), "finished before the interrupt")
                    sent = time.monotonic()
                    p.send_signal(signal.SIGINT)
                    out, err = p.communicate(timeout=30)
                    took.append(time.monotonic() - sent)
                    self.assertEqual(p.returncode, 130, err)
                    self.assertEqual(out, b"")
                    print("%s stopped %.3f s after SIGINT" % (args[0], took[-1]))
                self.assertLess(min(took), 0.5, "every run: %s s" % took)


# Runs estimated at about 1.5 s on one thread on any machine (the estimate is
# fixed arithmetic: a progress line needs more than a second): a sweep, and a
# choke that searches each frequency's least resistance for a target.
LONG_SWEEP = ["sweep", *CASE, "--coax-m", "10", "--freq-mhz", "1:30:0.00003", "--threads", "1"]
LONG_CHOKE = ["choke", *CASE, "--coax-m", "10", "--freq-mhz", "1:30:0.0015", "--target-u3", "5", "--threads", "1"]


class Progress(unittest.TestCase):
    def run_on_pty(self, extra, command=LONG_SWEEP):
        """stdout to a file, stderr on a pseudo-terminal: (stdout, stderr)."""
        master, slave = pty.openpty()
        with tempfile.TemporaryFile() as out:
            p = subprocess.Popen([BIN, *command, *extra], stdout=out, stderr=slave, stdin=subprocess.DEVNULL)
            os.close(slave)
            seen = b""
            while True:
                r, _, _ = select.select([master], [], [], 0.2)
                if r:
                    try:
                        chunk = os.read(master, 4096)
                    except OSError:
                        break
                    if not chunk:
                        break
                    seen += chunk
                elif p.poll() is not None:
                    break
            p.wait(timeout=120)
            os.close(master)
            out.seek(0)
            return p.returncode, out.read(), seen

    def test_progress_line_on_a_terminal_stderr_only(self):
        for command, unit, header in ((LONG_SWEEP, b"points", b"F,R5,"), (LONG_CHOKE, b"frequencies", b"F,U3_NO_CHOKE,")):
            with self.subTest(sub=command[0]):
                rc, out, err = self.run_on_pty([], command)
                self.assertEqual(rc, 0)
                self.assertIn(unit, err)
                self.assertIn(b"s left", err)
                self.assertIn(b"\r", err)
                self.assertNotIn(b"coaxleak-cli", out)
                self.assertTrue(out.startswith(header))
                # Cleared at the end: the last thing on the line is blanks and a return.
                self.assertTrue(err.rstrip(b" ").endswith(b"\r"), err[-80:])

    def test_quiet_and_a_pipe_show_none(self):
        # Both runs are long enough to show the line (estimated above a
        # second: refused under --max-seconds 1), so its absence is telling.
        for command in (LONG_SWEEP, LONG_CHOKE):
            p = subprocess.run([BIN, *command, "--max-seconds", "1"], capture_output=True, text=True, timeout=60)
            self.assertEqual(p.returncode, 2, p.stderr)
            self.assertIn("more than --max-seconds 1;", p.stderr)
        for command, unit in ((LONG_SWEEP, b"points"), (LONG_CHOKE, b"frequencies")):
            with self.subTest(sub=command[0]):
                rc, _, err = self.run_on_pty(["--quiet"], command)
                self.assertEqual(rc, 0)
                self.assertNotIn(unit, err)
        for command in (LONG_SWEEP, LONG_CHOKE):
            with self.subTest(sub=command[0], to="pipe"):
                p = subprocess.run([BIN, *command], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
                self.assertEqual(p.stderr, b"")

    def test_a_run_estimated_beyond_max_seconds_is_refused_with_the_estimate(self):
        p = subprocess.run([BIN, "advise", *CASE, "--coax-m", "1:1000:0.01", "--bands", "all"],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 2)
        self.assertEqual(p.stdout, "")
        self.assertRegex(p.stderr, r"^coaxleak-cli: error: advise: this run would take about [0-9.e+]+ s .*"
                                   r"more than --max-seconds 60")
        p = subprocess.run([BIN, *TEN_MILLION, "--max-seconds", "0.001"], capture_output=True, text=True,
                           timeout=60)
        self.assertEqual(p.returncode, 2)
        self.assertIn("--max-seconds 0.001", p.stderr)
        # choke: the default limit, and a target's some fifty evaluations a
        # frequency: the same frequencies are refused with a target and run
        # without one.
        p = subprocess.run([BIN, "choke", *CASE, "--coax-m", "10", "--freq-mhz", "1:30:0.00003", "--threads", "1",
                            "--target-u3", "5"], capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 2)
        self.assertEqual(p.stdout, "")
        self.assertRegex(p.stderr, r"^coaxleak-cli: error: choke: this run would take about [0-9.e+]+ s "
                                   r"\([0-9.e+]+ evaluations, .*more than --max-seconds 60")
        freq = ["choke", *CASE, "--coax-m", "10", "--freq-mhz", "1:30:0.0003", "--threads", "1", "--max-seconds", "1"]
        p = subprocess.run([BIN, *freq, "--target-u3", "5"], capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 2)
        self.assertEqual(p.stdout, "")
        self.assertIn("choke: this run would take", p.stderr)
        self.assertIn("--max-seconds 1;", p.stderr)
        p = subprocess.run([BIN, *freq, "--choke-r", "500"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True, timeout=120)
        self.assertEqual((p.returncode, p.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
