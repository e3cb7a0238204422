# SPDX-License-Identifier: GPL-3.0-or-later
"""The terminal is given back sane on every way out of the program.

The program runs under `sh` in a tmux pane: sh records `stty -a` before and
after, and the program's exit status. After each way out the terminal's modes
must read as before, and tmux must report the alternate screen left, the
cursor visible and the keypad back in its normal mode.
"""

import os
import shlex
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import PATIENCE, ShRun, Tmux, coaxleak_bin, have_tmux, wait_child  # noqa: E402

INTRO_MENU = "Q(uit program)"

# (name, how the program is ended, the status sh reports)
ENDINGS = [
    ("Q key", ("keys", "q"), 0),
    ("Ctrl-C key", ("keys", "C-c"), 255),
    ("SIGINT from outside", ("signal", signal.SIGINT), 255),
    ("SIGTERM", ("signal", signal.SIGTERM), 128 + signal.SIGTERM),
    ("SIGHUP", ("signal", signal.SIGHUP), 128 + signal.SIGHUP),
    ("SIGQUIT", ("signal", signal.SIGQUIT), 128 + signal.SIGQUIT),
    ("crash: SIGSEGV", ("signal", signal.SIGSEGV), 128 + signal.SIGSEGV),
    ("crash: SIGABRT", ("signal", signal.SIGABRT), 128 + signal.SIGABRT),
]

# (name, shell words put around the program, TERM) for a start that must fail.
FAILED_STARTS = [
    ("TERM=dumb", "", "dumb"),
    ("unknown TERM", "", "no-such-terminal-x"),
    ("empty TERM", "", ""),
    ("stdin not a terminal", "< /dev/null", "tmux-256color"),
    ("stdout not a terminal", "> out", "tmux-256color"),
    # A TERM of escape sequences, 5,000 characters long: quoted, not obeyed.
    ("a TERM that sets the title and clears the screen", "", "\x1b]0;PWNED\x07\x1b[2Jx" + "y" * 5000),
]


def start_run(t, words, term="tmux-256color"):
    """One program run under sh in its own tmux server."""
    return ShRun(t, words, env={"TERM": term})


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class TerminalGivenBack(unittest.TestCase):
    def check_sane(self, t, run, what):
        self.assertEqual(run.read("before"), run.read("after"), "stty -a changed after " + what)
        flags = t.pane_format("#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}")
        self.assertEqual(flags, "0 1 0 0",
                         "after %s: alternate screen, cursor, keypad, cursor keys" % what)

    def test_every_way_out_restores_the_terminal(self):
        for name, (how, what), want in ENDINGS:
            with self.subTest(name), Tmux(remain_on_exit=True) as t:
                run = start_run(t, shlex.quote(coaxleak_bin()))
                t.wait_for_text(INTRO_MENU)
                if how == "keys":
                    t.send_keys(what)
                else:
                    os.kill(wait_child(t.pane_pid()), what)
                self.assertEqual(run.wait_finished(), want, t.screen_dump())
                self.check_sane(t, run, name)

    def test_failed_start_says_why_and_leaves_nothing(self):
        for name, redirect, term in FAILED_STARTS:
            with self.subTest(name), Tmux(remain_on_exit=True) as t:
                run = start_run(t, shlex.quote(coaxleak_bin()) + " " + redirect, term)
                self.assertEqual(run.wait_finished(), 1)
                err = run.read("err")
                self.assertEqual(err.count("\n"), 1, "one line on stderr: %r" % err)
                self.assertTrue(err.startswith("coaxleak: "), err)
                self.assertFalse(any(ord(c) < 32 for c in err[:-1]), "a control character in %r" % err)
                self.assertLess(len(err), 500, "the message is not cut")
                # Nothing but sh's own word is on the screen.
                lines = [l.rstrip() for l in t.capture() if l.strip()]
                self.assertEqual(lines, ["finished"], t.screen_dump())
                if os.path.exists(run.path("out")):
                    self.assertEqual(run.read("out"), "", "output written to a non-terminal")
                self.check_sane(t, run, name)

    def test_closing_the_terminal_ends_the_program(self):
        with Tmux() as t:
            t.start([coaxleak_bin()])
            t.wait_for_text(INTRO_MENU)
            pid = t.pane_pid()
            t.tmux("kill-pane", "-t", t.target)
            deadline = time.monotonic() + PATIENCE
            while os.path.exists("/proc/%d" % pid) and time.monotonic() < deadline:
                with open("/proc/%d/stat" % pid) as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        break
                time.sleep(0.02)
            alive = os.path.exists("/proc/%d" % pid)
            if alive:
                with open("/proc/%d/stat" % pid) as f:
                    alive = f.read().rsplit(")", 1)[1].split()[0] != "Z"
            self.assertFalse(alive, "still running after the terminal closed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
