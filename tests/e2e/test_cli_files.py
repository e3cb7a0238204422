# SPDX-License-Identifier: GPL-3.0-or-later
"""coaxleak-cli's output files (nec -o, sweep --plot) and standard output:
a file is replaced whole or left as it was, a link is replaced and its target
left alone, a FIFO, a device or a directory is refused at once, a signal
leaves no temporary file behind, and a write that fails leaves only whole
rows on standard output."""
import os
import resource
import signal
import stat
import subprocess
import tempfile
import time
import unittest

BIN = os.path.abspath(os.path.join(os.environ.get("COAXLEAK_BINARY_DIR", "build"), "src", "cli", "coaxleak-cli"))
CASE = ["--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10", "--coax-m", "10"]
SWEEP = ["sweep", *CASE, "--freq-mhz", "7:7.2:0.1"]
NOTHING_TO_DRAW = ["sweep", *CASE, "--freq-mhz", "1e300:1e300:1"]
# About ten seconds of points on one thread: stopped long before its end.
LONG_SWEEP = ["sweep", *CASE, "--freq-mhz", "1:30:0.000005", "--threads", "1", "--quiet", "--max-seconds", "1000"]


def run(args, cwd, stdout=subprocess.PIPE, **kw):
    p = subprocess.run([BIN, *args], cwd=cwd, stdout=stdout, stderr=subprocess.PIPE, text=True, timeout=20, **kw)
    return p.returncode, p.stdout, p.stderr


def listing(d):
    """Every name in D with what it is and holds, to see that nothing changed."""
    out = {}
    for n in sorted(os.listdir(d)):
        p = os.path.join(d, n)
        st = os.lstat(p)
        if stat.S_ISLNK(st.st_mode):
            out[n] = ("link", os.readlink(p))
        elif stat.S_ISREG(st.st_mode):
            with open(p, "rb") as f:
                out[n] = ("file", f.read())
        else:
            out[n] = (stat.S_IFMT(st.st_mode), None)
    return out


class OutputFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(BIN):
            raise AssertionError("coaxleak-cli not built at " + BIN)

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="coaxleak-files-")
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def put(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)

    def test_what_is_no_regular_file_is_refused_at_once_and_kept(self):
        os.mkfifo(self.path("fifo"))
        os.mkdir(self.path("dir"))
        os.symlink("fifo", self.path("to-fifo"))
        os.symlink("/dev/null", self.path("to-null"))
        before = listing(self.dir)
        for name, why in [("fifo", "it is a FIFO"), ("dir", "it is a directory"), ("to-fifo", "it is a FIFO"),
                          ("to-null", "it is a device"), ("/dev/null", "it is a device")]:
            for args in [[*SWEEP, "--plot", name], ["nec", *CASE, "--freq-mhz", "7", "-o", name]]:
                with self.subTest(name=name, command=args[0]):
                    start = time.monotonic()
                    rc, out, err = run(args, self.dir)
                    self.assertLess(time.monotonic() - start, 10, "waited on the name")
                    self.assertEqual((rc, out), (2, ""), err)
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertIn(why, err)
        self.assertEqual(listing(self.dir), before)
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))

    def test_a_link_is_replaced_and_its_target_left_alone(self):
        for args, name in [(SWEEP, "--plot"), (["nec", *CASE, "--freq-mhz", "7"], "-o")]:
            with self.subTest(option=name):
                self.put("target.txt", "keep me\n")
                link = self.path("link")
                if os.path.lexists(link):
                    os.remove(link)
                os.symlink("target.txt", link)
                rc, _, err = run([*args, name, "link"], self.dir)
                self.assertEqual(rc, 0, err)
                self.assertFalse(os.path.islink(link))
                with open(link) as f:
                    self.assertTrue(f.read().startswith("<?xml" if name == "--plot" else "CM"))
                self.assertEqual(listing(self.dir)["target.txt"], ("file", b"keep me\n"))
                self.assertEqual(sorted(os.listdir(self.dir)), ["link", "target.txt"])

    def test_nothing_to_draw_leaves_the_old_picture(self):
        self.put("old.svg", "old picture\n")
        os.symlink("old.svg", self.path("link.svg"))
        before = listing(self.dir)
        for name in ["old.svg", "link.svg"]:
            with self.subTest(name=name):
                rc, _, err = run([*NOTHING_TO_DRAW, "--plot", name], self.dir)
                self.assertEqual(rc, 2)
                self.assertIn("nothing to draw", err)
                self.assertEqual(listing(self.dir), before)

    def test_the_picture_and_the_rows_in_one_file_are_refused(self):
        with open(self.path("both"), "w") as rows:
            rc, _, err = run([*SWEEP, "--plot", "/dev/stdout"], self.dir, stdout=rows)
        self.assertEqual(rc, 2)
        self.assertIn("is standard output", err)
        self.assertEqual(listing(self.dir), {"both": ("file", b"")})
        # The deck alone may go there by any name of it.
        with open(self.path("deck"), "w") as deck:
            rc, _, err = run(["nec", *CASE, "--freq-mhz", "7", "-o", "/dev/stdout"], self.dir, stdout=deck)
        self.assertEqual(rc, 0, err)
        self.assertTrue(listing(self.dir)["deck"][1].startswith(b"CM"))

    def test_a_signal_during_the_run_leaves_the_old_file_and_no_other(self):
        # (signals sent, how the run ends)
        cases = [([signal.SIGINT], 130), ([signal.SIGTERM], -signal.SIGTERM), ([signal.SIGHUP], -signal.SIGHUP),
                 ([signal.SIGUSR1], -signal.SIGUSR1), ([signal.SIGALRM], -signal.SIGALRM)]
        for sigs, want in cases:
            with self.subTest(signals=[s.name for s in sigs]):
                self.put("old.svg", "old picture\n")
                p = subprocess.Popen([BIN, *LONG_SWEEP, "--plot", "old.svg"], cwd=self.dir,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                deadline = time.monotonic() + 10
                while len(os.listdir(self.dir)) < 2 and time.monotonic() < deadline:
                    time.sleep(0.02)  # the temporary file is there: the run has started
                self.assertEqual(len(os.listdir(self.dir)), 2, "no temporary file beside old.svg")
                for s in sigs:
                    p.send_signal(s)
                    time.sleep(0.05)
                p.communicate(timeout=20)
                self.assertEqual(p.returncode, want)
                self.assertEqual(listing(self.dir), {"old.svg": ("file", b"old picture\n")})

    def test_a_file_size_limit_gives_an_error_and_whole_rows(self):
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024 * 1024, resource.RLIM_INFINITY))

        with open(self.path("rows.csv"), "w") as rows:
            rc, _, err = run(["sweep", *CASE, "--freq-mhz", "1:30:0.001", "--quiet"], self.dir, stdout=rows,
                             preexec_fn=limit)
        self.assertEqual(rc, 1, err)
        self.assertEqual(err, "coaxleak-cli: error: cannot write the output: File too large\n")
        with open(self.path("rows.csv")) as f:
            text = f.read()
        self.assertLessEqual(len(text), 1024 * 1024)
        self.assertTrue(text.endswith("\n"), "the last row cut: %r" % text[-40:])
        lines = text.splitlines()
        self.assertGreater(len(lines), 10)
        self.assertTrue(all(line.count(",") == lines[0].count(",") for line in lines), "a row cut short")
        # The deck to a file under the same limit: the old deck stays.
        self.put("old.nec", "CM old\n")
        rc, _, err = run(["nec", *CASE, "--freq-mhz", "7", "-o", "old.nec"], self.dir,
                         preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (200, resource.RLIM_INFINITY)))
        self.assertEqual(rc, 2, err)
        self.assertIn("File too large", err)
        self.assertEqual(listing(self.dir)["old.nec"], ("file", b"CM old\n"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["old.nec", "rows.csv"])

    def test_a_closed_reader_ends_the_run_quietly(self):
        p = subprocess.Popen([BIN, *LONG_SWEEP], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        p.stdout.readline()
        p.stdout.close()
        _, err = p.communicate(timeout=20)
        self.assertEqual((p.returncode, err), (-signal.SIGPIPE, b""))


if __name__ == "__main__":
    unittest.main()
