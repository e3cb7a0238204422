# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on a bare pseudo-terminal: what it writes and when, and
what it does when the keyboard goes away.

Prints its measurements (time to the first complete screen, bytes written
per key) so that `ctest -V` shows them.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import Pty  # noqa: E402

INTRO_MENU = b"Q(uit program)"


# The first complete screen must come within this, in seconds. A start
# timed longer is tried again, at most STARTS times in all: a loaded machine
# can hold any one start up, never a program that is slow every time.
FIRST_SCREEN_WITHIN = 2.0
STARTS = 3


def started(term):
    """The program on a fresh terminal, its first screen read: (Pty, bytes of
    the first screen, seconds to its last byte, the times of every start)."""
    times = []
    while True:
        p = Pty(term, keep_slave=True)
        try:
            first, _ = p.read_until(INTRO_MENU)
            rest, at = p.settle()
            first += rest
        except BaseException:
            p.end()
            raise
        times.append(at - p.started)
        if times[-1] < FIRST_SCREEN_WITHIN or len(times) == STARTS:
            return p, first, times[-1], times
        p.end()


class Output(unittest.TestCase):
    def test_first_screen_and_bytes_per_key(self):
        for term in ("tmux-256color", "xterm-256color"):
            with self.subTest(term=term):
                p, first, startup, starts = started(term)
                try:
                    # Each key's output is all it writes until it has read the
                    # key and waits for the next (Pty.settle).
                    # A key the introduction ignores: the screen stays as it is.
                    p.send(b"x")
                    idle, _ = p.settle()
                    p.send(b"e")
                    p.read_until(b"nter overall length")  # the "E" is on screen already
                    p.settle()
                    # The first entry asks on; a key with no character is ignored.
                    p.send(b"\x1b[A")
                    ignored, _ = p.settle()
                    for value in (b"20", b"2", b"10", b"5", b"10"):
                        p.send(value + b"\r")
                        p.settle()
                    p.send(b"14\r")
                    p.read_until(b"Q(uit)")
                    p.settle()
                    # A vary key: the frequency and every figure change.
                    p.send(b"0")
                    nudge, _ = p.settle()
                    print("\nTERM=%s: first complete screen after %.0f ms (starts: %s), %d bytes; "
                          "ignored key on the introduction: %d bytes; cursor key at a "
                          "prompt: %d bytes; frequency nudge in the command loop: %d bytes"
                          % (term, startup * 1000, ", ".join("%.0f ms" % (s * 1000) for s in starts),
                             len(first), len(idle), len(ignored), len(nudge)))
                    self.assertLess(startup, FIRST_SCREEN_WITHIN, "every start: %s" % starts)
                    self.assertLessEqual(len(idle), 16, idle)
                    self.assertLessEqual(len(ignored), 16, ignored)
                    self.assertGreater(len(nudge), 0)
                    self.assertLess(len(nudge), len(first) // 2, "only what changed is sent")
                    p.send(b"q")
                finally:
                    p.end()

    def test_keyboard_gone_ends_the_program_without_spinning(self):
        p = Pty()
        try:
            p.read_until(INTRO_MENU)
            p.close()
            code, cpu = p.wait_exit()
            self.assertEqual(code, 129)
            self.assertLess(cpu, 1.0, "CPU time used")
        finally:
            p.end()


if __name__ == "__main__":
    unittest.main(verbosity=2)
