"""The real program on a bare 80x25 pseudo-terminal, as a child of the test:
for what it writes byte by byte, and for what it does when the keyboard goes
away. Standard library only."""

import fcntl
import os
import pty
import select
import struct
import subprocess
import termios
import time

from tmuxlib import coaxleak_bin


class Pty:
    """The program on a fresh 80x25 pseudo-terminal. The terminal is not made
    its controlling terminal, so closing our side is an end of file, not a
    SIGHUP."""

    def __init__(self, term="tmux-256color", keep_slave=False):
        """``keep_slave``: the test keeps a descriptor of the program's side,
        so that modes() can read the terminal's modes after the program."""
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.modes_before = termios.tcgetattr(slave)
        self._slave = os.dup(slave) if keep_slave else -1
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

    def modes(self):
        """The terminal's modes now (needs keep_slave)."""
        return termios.tcgetattr(self._slave)

    def close(self):
        if self.master >= 0:
            os.close(self.master)
            self.master = -1

    def wait_exit(self, limit=3.0):
        """Waits at most `limit` seconds for the program to end; returns its
        exit code and the CPU time (user + system) of its whole run, or
        raises AssertionError while it still runs."""
        deadline = time.monotonic() + limit
        while True:
            pid, status, usage = os.wait4(self.proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() >= deadline:
                raise AssertionError("still running after %.1f s" % limit)
            time.sleep(0.02)
        self.proc.returncode = os.waitstatus_to_exitcode(status)
        return self.proc.returncode, usage.ru_utime + usage.ru_stime

    def end(self):
        self.close()
        if self._slave >= 0:
            os.close(self._slave)
            self._slave = -1
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
