#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a program under wine with a console of its own: in a tmux pane (own
socket, 80x25), its standard output and errors in a file that is printed
afterwards; the exit status is the program's.

  run_in_console.py WINE PROGRAM [ARGUMENTS...]

wine gives a program a console only when it runs in a terminal. script(1)
would lend it one too, but when its own standard input is at end of file (as
under ctest) it types that into the console, and the backend's self-test
would read it as a key.
"""

import os
import shlex
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winelib  # noqa: E402  (puts tests/e2e on the path)
from tmuxlib import Tmux  # noqa: E402

assert winelib.__file__  # imported for the path alone


def main():
    command = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="coaxleak-console-") as tmp:
        out = os.path.join(tmp, "output")
        env = {"WINEDEBUG": "-all"}
        if "WINEPREFIX" in os.environ:
            env["WINEPREFIX"] = os.environ["WINEPREFIX"]
        with Tmux(remain_on_exit=True) as t:
            t.start(["sh", "-c", "exec %s > %s 2>&1" % (shlex.join(command), shlex.quote(out))], env=env)
            status = t.wait_dead(timeout=120)
        with open(out, errors="replace") as f:
            sys.stdout.write(f.read())
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
