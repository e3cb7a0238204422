# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on a bare 80x25 pseudo-terminal, as a child of the test:
for what it writes byte by byte, and for what it does when the keyboard goes
away. Standard library only."""

import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import termios
import time

from tmuxlib import PATIENCE, coaxleak_bin, waiting_for_input


class Pty:
    """The program on a fresh 80x25 pseudo-terminal. The terminal is not made
    its controlling terminal, so closing our side is an end of file, not a
    SIGHUP."""

    def __init__(self, term="tmux-256color", keep_slave=False, command=None, size=(25, 80)):
        """``keep_slave``: the test keeps a descriptor of the program's side,
        so that modes() can read the terminal's modes after the program, and
        unread() what it has not read yet. ``command``: another program than
        coaxleak (a list of arguments). ``size``: rows and columns."""
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", size[0], size[1], 0, 0))
        self.modes_before = termios.tcgetattr(slave)
        self._slave = os.dup(slave) if keep_slave else -1
        env = dict(os.environ, TERM=term)
        env.pop("TMUX", None)
        self.started = time.monotonic()
        self.proc = subprocess.Popen(command or [coaxleak_bin()], stdin=slave, stdout=slave, stderr=slave,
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

    def settle(self, limit=PATIENCE):
        """Everything the program writes until it has read every byte sent
        (needs keep_slave), waits for the next and has nothing more to say:
        what a key made it write, however slowly the machine runs it; also
        the time the last byte came."""
        out = b""
        last = time.monotonic()
        deadline = time.monotonic() + limit
        calm = 0
        while calm < 3:
            if time.monotonic() > deadline:
                raise AssertionError("the program did not settle in %.1f s; last output %r"
                                     % (limit, out[-300:]))
            r, _, _ = select.select([self.master], [], [], 0.02)
            if r:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    chunk = b""
                if chunk:
                    out += chunk
                    last = time.monotonic()
                    calm = 0
                    continue
            calm = calm + 1 if self.unread() == 0 and waiting_for_input(self.proc.pid) else 0
        return out, last

    def read_until(self, needle, limit=PATIENCE):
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

    def resize(self, rows, columns):
        """A new size, and SIGWINCH as the terminal would send it to its
        foreground (the program is not in one: it has no controlling terminal)."""
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.proc.send_signal(signal.SIGWINCH)

    def send(self, data):
        os.write(self.master, data)

    def unread(self):
        """Bytes sent that the program has not read yet (needs keep_slave)."""
        buf = fcntl.ioctl(self._slave, termios.FIONREAD, struct.pack("i", 0))
        return struct.unpack("i", buf)[0]

    def modes(self):
        """The terminal's modes now (needs keep_slave)."""
        return termios.tcgetattr(self._slave)

    def close(self):
        if self.master >= 0:
            os.close(self.master)
            self.master = -1

    def wait_exit(self, limit=PATIENCE):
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
