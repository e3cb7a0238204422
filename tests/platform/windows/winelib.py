# SPDX-License-Identifier: GPL-3.0-or-later
"""What the Windows edition's end-to-end tests share: the wine to run the
.exe files with, and the environment for it (the build's own wine prefix,
set by ctest)."""

import os
import sys

E2E = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "e2e")
sys.path.insert(0, E2E)


def wine():
    return os.environ.get("COAXLEAK_WINE", "/usr/lib/wine/wine64")


def wine_env(**extra):
    """The environment of a program under wine in a tmux pane."""
    env = {"TERM": "tmux-256color", "WINEDEBUG": "-all"}
    if "WINEPREFIX" in os.environ:
        env["WINEPREFIX"] = os.environ["WINEPREFIX"]
    env.update(extra)
    return env


def exe(var):
    path = os.environ.get(var)
    if not path:
        raise AssertionError(var + " is not set (run by ctest)")
    return os.path.abspath(path)


# wine takes a second or more to start a program: the first screen of each
# may take that long.
START_TIMEOUT = 30
