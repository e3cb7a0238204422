# SPDX-License-Identifier: GPL-3.0-or-later
"""Pseudo-terminals for the benchmark: a program on a fresh 80x25 pty, and
reads that give up after a time."""

import fcntl
import os
import pty
import select
import struct
import termios
import time
import tty

from .screen import COLS, ROWS

__all__ = ["spawn", "read_some"]


def spawn(argv, env, raw=False):
    """Starts argv on a new 80x25 pty; returns (pid, master fd). With
    ``raw`` it returns once the child has put the pty in raw mode, so that
    nothing written to it after is echoed or held for a line."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
            if raw:
                tty.setraw(0)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    if raw:
        # The master reports the modes the child set on its side.
        deadline = time.monotonic() + 30
        while termios.tcgetattr(fd)[3] & (termios.ECHO | termios.ICANON):
            if time.monotonic() > deadline:
                raise OSError("the pty of %s never went raw" % argv[0])
            time.sleep(0.001)
    return pid, fd


def read_some(fd, timeout):
    """One read, or b"" after `timeout` seconds without a byte; None at EOF."""
    ready, _, _ = select.select([fd], [], [], timeout)
    if not ready:
        return b""
    try:
        data = os.read(fd, 65536)
    except OSError:
        return None
    return data if data else None
