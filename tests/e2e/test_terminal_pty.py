"""The real program on a bare pseudo-terminal: what it writes and when, and
what it does when the keyboard goes away.

Prints its measurements (time to the first complete screen, bytes written
per key) so that `ctest -V` shows them.
"""

import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import coaxleak_bin  # noqa: E402

INTRO_MENU = b"Q(uit program)"


class Pty:
    """The program on a fresh 80x25 pseudo-terminal. The terminal is not made
    its controlling terminal, so closing our side is an end of file, not a
    SIGHUP."""

    def __init__(self, term="tmux-256color"):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM=term)
        env.pop("TMUX", None)
        self.started = time.monotonic()
        self.proc = subprocess.Popen([coaxleak_bin()], stdin=slave, stdout=slave, stderr=slave,
                                     env=env, start_new_session=True, close_fds=True)
        os.close(slave)

    def read_for(self, quiet=0.15, limit=5.0):
        """Everything written until nothing more comes for `quiet` seconds;
        also the time the last byte came."""
        out = b""
        last = time.monotonic()
        deadline = last + limit
        while time.monotonic() < deadline:
            r, _, _ = select.select([self.master], [], [], quiet)
            if not r:
                break
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
            last = time.monotonic()
        return out, last

    def read_until(self, needle, limit=5.0):
        out = b""
        deadline = time.monotonic() + limit
        while needle not in out:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r in %r" % (needle, out[-300:]))
            r, _, _ = select.select([self.master], [], [], left)
            if r:
                out += os.read(self.master, 65536)
        rest, last = self.read_for()
        return out + rest, last

    def send(self, data):
        os.write(self.master, data)

    def close(self):
        if self.master >= 0:
            os.close(self.master)
            self.master = -1

    def end(self):
        self.close()
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


class Output(unittest.TestCase):
    def test_first_screen_and_bytes_per_key(self):
        for term in ("tmux-256color", "xterm-256color"):
            with self.subTest(term=term):
                p = Pty(term)
                try:
                    first, at = p.read_until(INTRO_MENU)
                    startup = at - p.started
                    # A key the introduction ignores: the screen stays as it is.
                    p.send(b"x")
                    idle, _ = p.read_for()
                    p.send(b"e")
                    p.read_until(b"nter overall length")  # the "E" is on screen already
                    # The first entry asks on; a key with no character is ignored.
                    p.send(b"\x1b[A")
                    ignored, _ = p.read_for()
                    for value in (b"20", b"2", b"10", b"5", b"10"):
                        p.send(value + b"\r")
                        p.read_for()
                    p.send(b"14\r")
                    p.read_until(b"Q(uit)")
                    # A vary key: the frequency and every figure change.
                    p.send(b"0")
                    nudge, _ = p.read_for()
                    print("\nTERM=%s: first complete screen after %.0f ms, %d bytes; "
                          "ignored key on the introduction: %d bytes; cursor key at a "
                          "prompt: %d bytes; frequency nudge in the command loop: %d bytes"
                          % (term, startup * 1000, len(first), len(idle), len(ignored),
                             len(nudge)))
                    self.assertLess(startup, 2.0)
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
            deadline = time.monotonic() + 3.0
            while True:
                pid, status, usage = os.wait4(p.proc.pid, os.WNOHANG)
                if pid:
                    break
                self.assertLess(time.monotonic(), deadline, "still running without a keyboard")
                time.sleep(0.02)
            p.proc.returncode = os.waitstatus_to_exitcode(status)
            self.assertEqual(p.proc.returncode, 129)
            self.assertLess(usage.ru_utime + usage.ru_stime, 1.0, "CPU time used")
        finally:
            p.end()


if __name__ == "__main__":
    unittest.main(verbosity=2)
