# SPDX-License-Identifier: GPL-3.0-or-later
"""The print key of the real program when the printer is missing, failing,
hanging or cannot be written, and the print path's safety: the spooler is
started without a shell and without arguments whatever the screen and the
search path hold, the fallback file is never a followed link nor a FIFO that
would hang the program, and nothing else is ever written to disk.

Each case runs the program under sh in its own tmux server, in an empty
working directory, with its own PATH (only the stand-in spooler's directory,
or nothing), HOME and TMPDIR, all in a scratch directory of that server.
tmuxlib's ShRun records `stty -a` before and after and the exit status in a
directory of its own.
"""

import os
import shlex
import signal
import stat
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import PATIENCE, ShRun, Tmux, coaxleak_bin, have_tmux  # noqa: E402

INTRO_MENU = "Q(uit program) ....   "
PROMPT_A = " Enter overall length of dipole, metres ....  "
MENU_LINE = " Hit A..F to change input data.    S(tart again),   P(rint),   Q(uit) ...  "
SIX_VALUES = "20 2 10 6.4 10 7.1"
F_FIELD = (2, 71, 78)  # row index, first and last column index of the frequency field
HOSTILE_LINE = "; rm -rf x $(touch pwned) `touch pwned` | touch pwned"

STAND_INS = {
    # reads the copy, notes its arguments, fails
    "failing": "cat > \"$REC/lp.in\"; echo \"$#\" > \"$REC/lp.argc\"; exit 1\n",
    # never reads, never ends (until it is killed)
    "hanging": "echo $$ > \"$REC/lp.pid\"; exec sleep 60\n",
    # starts a child of its own that would outlive it, reads the copy, succeeds
    "leaving a child": "sleep 60 & echo $! > \"$REC/child.pid\"; cat > \"$REC/lp.in\"\n",
    # writes on the terminal (when it can reach it), reads the copy, succeeds
    "writing to the terminal": "echo SPOOLER-WAS-HERE > /dev/tty; cat > \"$REC/lp.in\"; echo done > \"$REC/lp.done\"\n",
    # reads the copy, notes its arguments, succeeds
    "working": "cat > \"$REC/lp.in\"; echo \"$#\" > \"$REC/lp.argc\"; printf '%s\\n' \"$@\" > \"$REC/lp.argv\"\n",
}


def write_script(path, body, rec):
    with open(path, "w") as f:
        f.write("#!/bin/sh\nPATH=/usr/bin:/bin\nREC=%s\n%s" % (shlex.quote(rec), body))
    os.chmod(path, 0o755)


def listing(d):
    """Every path under d, relative, sorted."""
    out = []
    for root, dirs, files in os.walk(d):
        for name in dirs + files:
            out.append(os.path.relpath(os.path.join(root, name), d))
    return sorted(out)


def visible(t):
    return [[(c.ch, c.bg, c.fg if c.ch != " " else None) for c in row] for row in t.cells()]


class Case:
    """One program run: work (the working directory), bin (its PATH), home,
    tmp and rec (what the stand-ins record); sh (the ShRun that started it)."""

    def __init__(self, t, spooler=None, path_words=None):
        self.t = t
        base = t.scratch_dir("coaxleak-print-")
        self.work, self.bin, self.home, self.tmp, self.rec = (
            os.path.join(base, n) for n in ("work", "bin", "home", "tmp", "rec"))
        for d in (self.work, self.bin, self.home, self.tmp, self.rec):
            os.mkdir(d)
        if spooler:
            write_script(os.path.join(self.bin, "lp"), STAND_INS[spooler], self.rec)
        path = self.bin if path_words is None else path_words(self)
        # A subshell, so that its standard error goes to ShRun's file while
        # the program runs in the working directory.
        self.sh = ShRun(t, "(cd %s && exec env PATH=%s HOME=%s TMPDIR=%s %s)"
                        % (shlex.quote(self.work), shlex.quote(path), shlex.quote(self.home),
                           shlex.quote(self.tmp), shlex.quote(coaxleak_bin())))

    def rec_file(self, name):
        with open(os.path.join(self.rec, name)) as f:
            return f.read()

    def to_command_loop(self, first_line=None):
        t = self.t
        t.wait_for_text(INTRO_MENU)
        t.send_keys("e")
        t.wait_for(lambda ls: ls[24].startswith(PROMPT_A), what="the prompt of entry A")
        if first_line is not None:
            # Every word of it is refused and the prompt asked again; the
            # numbers typed next are read after them, in order.
            t.send_text(first_line)
            t.send_keys("Enter")
        t.send_text(SIX_VALUES)
        t.send_keys("Enter")
        t.wait_for(lambda ls: ls[24].rstrip() == MENU_LINE.rstrip() and "7.100" in ls[2],
                   what="the command loop")

    def f_field(self):
        row, a, b = F_FIELD
        return self.t.capture()[row][a:b + 1]

    def print_then_check_responsive(self, test, wait_on_disk=None, within=5.0):
        """P; then "=" must answer within `within` seconds and "-" bring the
        screen back as it was before P. Returns the screen text before P."""
        t = self.t
        before = visible(t)
        text = t.capture()
        t.send_keys("p")
        if wait_on_disk:
            deadline = time.monotonic() + PATIENCE
            while not os.path.exists(os.path.join(self.rec, wait_on_disk)):
                test.assertLess(time.monotonic(), deadline, "the spooler never started")
                time.sleep(0.02)
        sent = time.monotonic()
        t.send_keys("=")
        t.wait_for(lambda ls: ls[F_FIELD[0]][F_FIELD[1]:F_FIELD[2] + 1] == "   7.171", timeout=within + PATIENCE,
                   what="the next key answered after P")
        answered = time.monotonic() - sent
        test.assertLess(answered, within, "the key after P took %.2f s" % answered)
        t.send_keys("-")
        deadline = time.monotonic() + PATIENCE
        while visible(t) != before:
            test.assertLess(time.monotonic(), deadline, "the screen is not as it was before P:\n" + t.screen_dump())
            time.sleep(0.05)
        return text, answered

    def quit_and_check(self, test):
        self.t.send_keys("q")
        test.assertEqual(self.sh.wait_finished(), 0)
        test.assertEqual(self.sh.read("before"), self.sh.read("after"), "stty -a changed")
        test.assertEqual(listing(self.home), [], "written to HOME")
        test.assertEqual(listing(self.tmp), [], "written to TMPDIR")


def program_pid(t):
    """The program under the pane's sh (its subshell execs it)."""
    from tmuxlib import wait_child
    pid = wait_child(t.pane_pid())
    for _ in range(100):
        with open("/proc/%d/comm" % pid) as f:
            if f.read().strip() == "coaxleak":
                return pid
        time.sleep(0.02)
    return pid


def copy_of(screen_text):
    """The printed copy of a screen: rows without trailing blanks, one line each."""
    return "".join(line.rstrip() + "\n" for line in screen_text)


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class Printer(unittest.TestCase):
    def test_missing_printer_appends_to_the_file_in_the_working_directory(self):
        with Tmux() as t:
            c = Case(t)
            c.to_command_loop()
            first, _ = c.print_then_check_responsive(self)
            second, _ = c.print_then_check_responsive(self)
            with open(os.path.join(c.work, "coaxleak.prn")) as f:
                self.assertEqual(f.read(), copy_of(first) + "\f\n" + copy_of(second) + "\f\n")
            c.quit_and_check(self)
            self.assertEqual(listing(c.work), ["coaxleak.prn"])

    def test_no_print_writes_nothing_at_all(self):
        with Tmux() as t:
            c = Case(t)
            c.to_command_loop()
            t.send_keys("=")
            t.wait_for(lambda ls: "7.171" in ls[2], what="a vary key")
            c.quit_and_check(self)
            self.assertEqual(listing(c.work), [])

    def test_failing_spooler_is_not_reported_and_gets_the_copy(self):
        with Tmux() as t:
            c = Case(t, "failing")
            c.to_command_loop()
            text, _ = c.print_then_check_responsive(self, wait_on_disk="lp.argc")
            self.assertEqual(c.rec_file("lp.in"), copy_of(text))
            self.assertEqual(c.rec_file("lp.argc"), "0\n")
            c.quit_and_check(self)
            self.assertEqual(listing(c.work), [], "a spooler that started is not replaced by the file")

    def test_hanging_spooler_is_ended_and_the_program_answers(self):
        with Tmux() as t:
            c = Case(t, "hanging")
            c.to_command_loop()
            _, answered = c.print_then_check_responsive(self, wait_on_disk="lp.pid")
            print("key after P with a hanging spooler answered in %.2f s" % answered)
            pid = int(c.rec_file("lp.pid"))
            self.assertFalse(os.path.exists("/proc/%d" % pid), "the hanging spooler is still there")
            c.quit_and_check(self)
            self.assertEqual(listing(c.work), [])

    def test_a_spooler_leaves_nothing_running_and_nothing_on_the_screen(self):
        for spooler, left in [("leaving a child", "child.pid"), ("writing to the terminal", "lp.done")]:
            with self.subTest(spooler=spooler), Tmux() as t:
                c = Case(t, spooler)
                c.to_command_loop()
                c.print_then_check_responsive(self, wait_on_disk=left)
                self.assertNotIn("SPOOLER-WAS-HERE", "".join(t.capture()))
                if spooler == "leaving a child":
                    pid = int(c.rec_file("child.pid"))
                    deadline = time.monotonic() + PATIENCE
                    while os.path.exists("/proc/%d" % pid) and time.monotonic() < deadline:
                        time.sleep(0.02)  # (reaped by init once killed)
                    self.assertFalse(os.path.exists("/proc/%d" % pid), "the spooler's child outlived it")
                c.quit_and_check(self)

    def test_a_signal_while_the_spooler_runs_ends_it_first(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGINT):
            with self.subTest(signal=sig.name), Tmux() as t:
                c = Case(t, "hanging")
                c.to_command_loop()
                t.send_keys("p")
                deadline = time.monotonic() + PATIENCE
                while not os.path.exists(os.path.join(c.rec, "lp.pid")):
                    self.assertLess(time.monotonic(), deadline, "the spooler never started")
                    time.sleep(0.02)
                pid = int(c.rec_file("lp.pid"))
                os.kill(program_pid(t), sig)
                want = 255 if sig == signal.SIGINT else 128 + sig
                self.assertEqual(c.sh.wait_finished(), want, t.screen_dump())
                self.assertFalse(os.path.exists("/proc/%d" % pid), "the spooler outlived the program")
                self.assertEqual(c.sh.read("before"), c.sh.read("after"), "stty -a changed")

    def test_unwritable_fallback_is_given_up_quietly(self):
        # coaxleak.prn is a directory: the open really fails (also for root,
        # for whom a read-only mode would not).
        with Tmux() as t:
            c = Case(t)
            os.mkdir(os.path.join(c.work, "coaxleak.prn"))
            c.to_command_loop()
            c.print_then_check_responsive(self)
            c.quit_and_check(self)
            self.assertEqual(listing(c.work), ["coaxleak.prn"])
            self.assertTrue(os.path.isdir(os.path.join(c.work, "coaxleak.prn")))

    def test_fallback_fifo_does_not_hang_the_program(self):
        # Anyone who can write the working directory can plant a FIFO there;
        # with no reader, opening it to write would wait for ever.
        with Tmux() as t:
            c = Case(t)
            fifo = os.path.join(c.work, "coaxleak.prn")
            os.mkfifo(fifo, 0o600)
            c.to_command_loop()
            c.print_then_check_responsive(self)
            c.print_then_check_responsive(self)
            c.quit_and_check(self)
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
            self.assertEqual(listing(c.work), ["coaxleak.prn"])

    def test_fallback_file_as_a_link_is_not_followed(self):
        with Tmux() as t:
            c = Case(t)
            target = os.path.join(c.rec, "elsewhere")
            with open(target, "w") as f:
                f.write("keep\n")
            os.symlink(target, os.path.join(c.work, "coaxleak.prn"))
            c.to_command_loop()
            c.print_then_check_responsive(self)
            c.quit_and_check(self)
            self.assertTrue(os.path.islink(os.path.join(c.work, "coaxleak.prn")))
            self.assertEqual(c.rec_file("elsewhere"), "keep\n")
            self.assertEqual(listing(c.work), ["coaxleak.prn"])

    def test_spooler_runs_without_a_shell_or_arguments_whatever_is_typed_or_searched(self):
        # PATH starts with relative entries (the working directory, where a
        # planted lp would leave a trace), and a line of shell syntax is typed
        # at a prompt before the numbers.
        def path_words(c):
            planted = os.path.join(c.work, "lp")
            write_script(planted, "touch \"$REC/planted-lp-ran\"\n", c.rec)
            return ".::%s" % c.bin
        with Tmux() as t:
            c = Case(t, "working", path_words)
            with open(os.path.join(c.work, "x"), "w") as f:
                f.write("still here\n")
            c.to_command_loop(first_line=HOSTILE_LINE)
            text, _ = c.print_then_check_responsive(self, wait_on_disk="lp.argc")
            self.assertEqual(c.rec_file("lp.argc"), "0\n")
            self.assertEqual(c.rec_file("lp.argv"), "\n")
            self.assertEqual(c.rec_file("lp.in"), copy_of(text))
            c.quit_and_check(self)
            self.assertEqual(listing(c.work), ["lp", "x"], "nothing created, nothing removed")
            self.assertNotIn("planted-lp-ran", listing(c.rec))
            for d in (c.work, c.rec, c.home, c.tmp):
                self.assertNotIn("pwned", listing(d))


if __name__ == "__main__":
    unittest.main(verbosity=2)
