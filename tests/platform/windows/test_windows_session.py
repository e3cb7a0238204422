#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""coaxleak.exe under wine, in tmux (own socket, 80x25).

Every script of tests/golden/scripts.txt, the key scripts of the golden
screens that every edition's session tests read, typed into a fresh program:
the screen's text must then be the golden one, or the program must have
ended with 0. Then a whole session as the terminal edition's session test
has it, with P: wine has no printer here, so the copy is appended to
coaxleak.prn in the working directory; Ctrl-C during an entry ends the
program with 255; and --version and the program without a console.

Only the text is compared: wine's terminal output drops some background
colours, so the colours of the cells are checked by the backend's self-test,
which reads them back from the console itself.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winelib import START_TIMEOUT, exe, wine, wine_env  # noqa: E402
from tmuxlib import Tmux, TmuxError, have_tmux  # noqa: E402
from test_session import (EXAMPLE1, EXAMPLE2, INTRO_MENU, PROMPTS,  # noqa: E402
                          enter_values, golden_scripts, load_golden, type_keys, wait_row)


SETTLE = 0.2  # seconds; wine hands a typed key on within a few milliseconds
# Typed in one burst on a busy machine, a script sometimes lost the Enter
# that followed the first command key and a number (E, 2, 0, Enter: the
# keys around it arrived) while the new screen was being drawn; short pauses
# after command keys and after each Enter keep the keys apart.
ENTER_PAUSE = 0.03
COMMAND_PAUSE = 0.05


def every_golden_script(workdir):
    failures = []
    for name, ending, keys in golden_scripts():
        with Tmux(remain_on_exit=True, alternate_screen=False) as t:
            t.start([wine(), exe("COAXLEAK_BIN")], env=wine_env(), cwd=workdir)
            check_text(t, "intro", START_TIMEOUT)
            type_keys(t, keys, enter_pause=ENTER_PAUSE, command_pause=COMMAND_PAUSE)
            # Some scripts end on a screen they passed on the way (the
            # introduction, a P that changes nothing): give the program time
            # to read every key before the screen is compared.
            time.sleep(SETTLE)
            try:
                if ending == "waits":
                    check_text(t, name)
                else:
                    status = t.wait_dead(timeout=10)
                    if status != 0:
                        raise TmuxError("exit status %r, expected 0" % status)
            except TmuxError as e:
                failures.append("%s after %r: %s" % (name, keys, e))
    if failures:
        raise TmuxError("\n\n".join(failures))


def check_text(t, name, timeout=5.0):
    text = load_golden(name).text
    t.wait_for(lambda ls: [l.ljust(80) for l in ls] == text, timeout, what="golden screen " + name)


def whole_session(workdir):
    prn = os.path.join(workdir, "coaxleak.prn")
    with Tmux(remain_on_exit=True, alternate_screen=False) as t:
        t.start([wine(), exe("COAXLEAK_BIN")], env=wine_env(), cwd=workdir)
        check_text(t, "intro", START_TIMEOUT)
        t.send_keys("f")
        check_text(t, "notes")
        t.send_keys("b")
        check_text(t, "intro")
        t.send_keys("e")
        check_text(t, "entry_a")
        enter_values(t, EXAMPLE1)
        check_text(t, "example1")

        t.send_keys("2")
        check_text(t, "vary_2")
        t.send_keys("1")
        wait_row(t, 1, lambda r: r[33:41] == "   20.00", "L back at 20.00")
        t.send_keys("=")
        wait_row(t, 3, lambda r: r[71:79] == "   7.171", "F stepped to 7.171")
        t.send_keys("-", "+", "F1")
        wait_row(t, 3, lambda r: r[71:79] == "   7.100", "F back at 7.100")
        check_text(t, "example1")

        # P without a printer: the copy of the screen as it stands, CR LF
        # line ends and a form feed, appended to coaxleak.prn.
        before = t.capture()
        t.send_keys("p")
        want = "".join(l.rstrip() + "\r\n" for l in before) + "\f\r\n"
        deadline = time.monotonic() + 10
        while not (os.path.exists(prn) and os.path.getsize(prn) >= len(want)):
            if time.monotonic() > deadline:
                raise TmuxError("no copy in coaxleak.prn; screen:\n" + t.screen_dump())
            time.sleep(0.05)
        with open(prn, "rb") as f:
            copy = f.read().decode("latin-1")
        if copy != want:
            raise TmuxError("coaxleak.prn differs from the screen:\n--- file\n%r\n--- screen\n%r" % (copy, want))
        time.sleep(0.3)
        if t.capture() != before:
            raise TmuxError("P changed the screen:\n" + t.screen_dump())

        t.send_keys("s")
        check_text(t, "intro")
        t.send_keys("e")
        check_text(t, "entry_a")
        enter_values(t, EXAMPLE2)
        check_text(t, "example2")

        t.send_keys("q")
        status = t.wait_dead(timeout=10)
        if status != 0:
            raise TmuxError("exit status %r after Q, expected 0" % status)


def ctrl_c_in_entry(workdir):
    with Tmux(remain_on_exit=True, alternate_screen=False) as t:
        t.start([wine(), exe("COAXLEAK_BIN")], env=wine_env(), cwd=workdir)
        t.wait_for_text(INTRO_MENU.strip(), timeout=START_TIMEOUT)
        t.send_keys("e")
        wait_row(t, 25, lambda r: r.startswith(PROMPTS[0]), "prompt A")
        t.send_text("12")
        wait_row(t, 25, lambda r: r.startswith(PROMPTS[0] + "  12"), "12 typed")
        t.send_keys("C-c")
        status = t.wait_dead(timeout=10)
        if status != 255:
            raise TmuxError("exit status %r after Ctrl-C, expected 255" % status)


def without_a_console():
    """--version answers before the console is touched; with no console
    (standard input a file, as wine gives it outside a terminal) the program
    says so in one line and ends with 1."""
    env = dict(os.environ, WINEDEBUG="-all")
    r = subprocess.run([wine(), exe("COAXLEAK_BIN"), "--version"], env=env, capture_output=True, text=True,
                       stdin=subprocess.DEVNULL, timeout=60)
    if r.returncode != 0 or not r.stdout.startswith("coaxleak "):
        raise TmuxError("--version: exit %d, %r" % (r.returncode, r.stdout))
    r = subprocess.run([wine(), exe("COAXLEAK_BIN")], env=env, capture_output=True, text=True,
                       stdin=subprocess.DEVNULL, timeout=60)
    if r.returncode != 1 or r.stderr.strip() != "coaxleak: standard input is not a console":
        raise TmuxError("without a console: exit %d, %r" % (r.returncode, r.stderr))


def main():
    without_a_console()
    if not have_tmux():
        print("SKIP: tmux is not installed")
        return 0
    with tempfile.TemporaryDirectory(prefix="coaxleak-wine-scripts-") as workdir:
        every_golden_script(workdir)
    with tempfile.TemporaryDirectory(prefix="coaxleak-wine-session-") as workdir:
        whole_session(workdir)
    with tempfile.TemporaryDirectory(prefix="coaxleak-wine-ctrlc-") as workdir:
        ctrl_c_in_entry(workdir)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
