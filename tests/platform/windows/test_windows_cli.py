# SPDX-License-Identifier: GPL-3.0-or-later
"""coaxleak-cli.exe under wine against the Linux coaxleak-cli: every
subcommand's output (calc, sweep, bands, advise, choke, profile and the NEC deck), as
CSV, JSON and tables, must be the Linux output byte for byte (LF line ends,
every digit), with the same exit status and messages. Without a
solver on PATH, nec --run says so in Windows words. The .exe needs no DLL
but the system's."""
import concurrent.futures
import os
import subprocess
import tempfile
import unittest

import winelib

CASE = ["--length-m", "20", "--wire-mm", "2", "--braid-mm", "6.4", "--ground-ohm", "10"]
TABLE = [
    ["calc", *CASE, "--coax-m", "10", "--freq-mhz", "7.1"],
    ["calc", *CASE, "--coax-m", "10", "--freq-mhz", "7.1", "--json"],
    ["calc", *CASE, "--freq-mhz", "7.1", "--coax-m", "25", "--height-m", "10", "--route", "ground"],
    ["sweep", *CASE, "--coax-m", "10", "--freq-mhz", "3:30:0.5"],
    ["sweep", *CASE, "--coax-m", "10", "--freq-mhz", "3:30:1.5", "--json"],
    ["sweep", *CASE, "--coax-m", "5:30:5", "--freq-mhz", "3.6,7.1,14.2"],
    ["bands", *CASE, "--coax-m", "10", "--bands", "40,17"],
    ["bands", *CASE, "--coax-m", "10", "--bands", "all", "--json"],
    ["advise", *CASE, "--coax-m", "5:30:0.5", "--bands", "40,20", "--top", "3"],
    ["advise", *CASE, "--coax-m", "5:30:0.5", "--bands", "40,20", "--top", "3", "--json"],
    ["choke", *CASE, "--coax-m", "10", "--freq-mhz", "7:7.2:0.1", "--target-u3", "1"],
    ["choke", *CASE, "--coax-m", "10", "--freq-mhz", "7:7.2:0.1", "--choke-r", "500", "--json"],
    ["calc", *CASE, "--coax-m", "15", "--freq-mhz", "7.1", "--height-m", "10", "--route", "ground",
     "--choke-at-m", "4", "--choke-r", "800", "--choke-x", "300", "--json"],
    ["profile", *CASE, "--coax-m", "15", "--freq-mhz", "7.1", "--height-m", "10", "--route", "ground",
     "--choke-at-m", "4", "--choke-r", "800", "--points", "41"],
    ["profile", *CASE, "--coax-m", "15", "--freq-mhz", "7.1", "--route", "slope", "--height-m", "9", "--plot", "-"],
    ["nec", *CASE, "--coax-m", "10", "--freq-mhz", "7.1"],
    ["nec", *CASE, "--coax-m", "10", "--freq-mhz", "3.6,7.1,14.2", "--route", "slope", "--height-m", "8"],
    ["calc", *CASE, "--coax-m", "ten", "--freq-mhz", "7"],
    ["sweep", *CASE, "--coax-m", "10", "--freq-mhz", "30:1:1"],
]
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "shell32.dll", "ws2_32.dll",
               "bcrypt.dll"}


def run_native(args):
    p = subprocess.run([winelib.exe("COAXLEAK_NATIVE_CLI"), *args], capture_output=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


def run_windows(args, **env):
    e = dict(os.environ, WINEDEBUG="-all", **env)
    p = subprocess.run([winelib.wine(), winelib.exe("COAXLEAK_CLI_EXE"), *args], capture_output=True, timeout=300,
                       env=e, stdin=subprocess.DEVNULL)
    return p.returncode, p.stdout, p.stderr


class WindowsCli(unittest.TestCase):
    def test_every_subcommand_writes_the_linux_output(self):
        # wine takes a second or two to start a program: four at a time.
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            windows = list(pool.map(run_windows, TABLE))
        for args, (wrc, wout, werr) in zip(TABLE, windows):
            where = " ".join(args)
            with self.subTest(args=where):
                rc, out, err = run_native(args)
                self.assertEqual(wrc, rc, where + ": " + werr.decode(errors="replace"))
                self.assertNotIn(b"\r", wout, where + ": CR in the output")
                self.assertNotIn(b"\r", werr, where + ": CR in the messages")
                self.assertEqual(werr.decode(), err.decode(), where)
                self.assertEqual(wout.decode(), out.decode(), where)

    def test_a_file_is_written_whole_with_lf_or_refused(self):
        deck = ["nec", *CASE, "--coax-m", "10", "--freq-mhz", "7.1"]
        _, want, _ = run_native(deck)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "case.nec")
            with open(path, "wb") as f:
                f.write(b"an older deck, longer than the new one " * 100)
            rc, out, err = run_windows([*deck, "-o", "Z:" + path])
            self.assertEqual((rc, out, err), (0, b"", b""))
            with open(path, "rb") as f:
                self.assertEqual(f.read(), want)
            self.assertEqual(os.listdir(d), ["case.nec"])  # no temporary file left
            rc, out, err = run_windows([*deck, "-o", "Z:" + d])
            self.assertEqual(rc, 2)
            self.assertIn(b"it is a directory", err)
            self.assertEqual(os.listdir(d), ["case.nec"])

    def test_one_exe_that_needs_only_the_system_dlls(self):
        # The C++ runtime and winpthreads are linked in.
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", winelib.exe("COAXLEAK_CLI_EXE")],
                              capture_output=True, text=True, check=True).stdout
        dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
        self.assertTrue(dlls, dump[:500])
        self.assertLessEqual(dlls, SYSTEM_DLLS)

    def test_a_missing_solver_is_named_in_windows_words(self):
        rc, out, err = run_windows(["nec", *CASE, "--coax-m", "10", "--freq-mhz", "7.1", "--run"])
        self.assertEqual(rc, 2)
        self.assertEqual(out, b"")
        self.assertEqual(err, b"coaxleak-cli: error: nec: nec2c is not installed (not found on PATH); "
                              b"put nec2c.exe in a folder on PATH\n")


if __name__ == "__main__":
    unittest.main()
