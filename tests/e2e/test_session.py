#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program in tmux (own socket, 80x25).

Every script of tests/golden/scripts.txt (the key scripts of the golden
screens, shared by the in-process session tests and the other editions')
typed into a fresh program: the screen's text, colours and cursor must then
be the golden screen's, or the program must have ended with 0 on the emptied
screen. Then a whole session in one program:
introduction -> notes -> back -> the six values of the first worked example
-> vary keys -> P with a stand-in `lp` first on PATH that records its
standard input -> S -> E -> the second worked example -> Q, checking the
screen's text and colours against the golden screens of the in-process
session tests at each step, and exit code 0. Then Ctrl-C during an entry:
exit code 255, and the terminal settings (stty -a) the same before and after.

The program is COAXLEAK_BIN, started through COAXLEAK_RUNNER where that is
set (a build for another CPU runs under its emulator: "qemu-aarch64").
"""

import os
import shlex
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import PATIENCE, ShRun, Tmux, TmuxError, have_tmux  # noqa: E402
from tmuxlib import coaxleak_command  # noqa: E402
import termlib  # noqa: E402  (bench/ is on the path through tmuxlib)
from test_terminal_keys import KEYS  # noqa: E402

# The tmux key that gives each PC scan code, from the key test's table.
SCAN_KEYS = {int(code.split()[1]): name for name, code in KEYS if code.startswith("0 ")}

SOURCE_DIR = os.environ.get("COAXLEAK_SOURCE_DIR",
                            os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
INTRO_MENU = " E(nter data now),  F(urther notes),  Q(uit program) ...."
NOTES_MENU = " E(nter data now),   B(egin again),   Q(uit program) ...."
PROMPTS = [
    " Enter overall length of dipole, metres ....",
    " Enter dipole wire diameter, millimetres ....",
    " Enter length of coaxial feedline, metres ....",
    " Enter diameter of coaxial braid, millimetres ....",
    " Enter loss resistance of ground connection, ohms ....",
    " Enter operating frequency, mega-hertz ....",
]
MENU = " Hit A..F to change input data."
EXAMPLE1 = ["20", "2", "10", "6.4", "10", "7.1"]
EXAMPLE2 = ["10.2", "1.65", "10.5", "9.5", "5", "14.15"]


def load_golden(name):
    """The golden screen tests/golden/<name>.txt (text, fg and bg layers)."""
    return termlib.load_golden(os.path.join(SOURCE_DIR, "tests", "golden", name + ".txt"))


def check_screen(t, name):
    """The terminal shows the golden screen `name`: every character, the
    background of every cell and the text colour of every non-blank one (a
    blank's text colour cannot be seen, and terminals erase with their own)."""
    g = load_golden(name)
    text, fg, bg = g.text, g.fg, g.bg
    t.wait_for(lambda ls: [l.ljust(80) for l in ls] == text, what="golden screen " + name)
    cells = t.cells()
    for r in range(25):
        for c in range(80):
            cell = cells[r][c]
            where = "golden %s, row %d, column %d (%r)" % (name, r + 1, c + 1, cell.ch)
            if cell.bg != bg[r][c]:
                raise TmuxError("%s: background %r, expected %d" % (where, cell.bg, bg[r][c]))
            if cell.ch != " " and cell.fg != fg[r][c]:
                raise TmuxError("%s: text colour %r, expected %d" % (where, cell.fg, fg[r][c]))


def golden_scripts():
    """(golden screen, "waits" or "quits", keys) for every script of the table."""
    scripts = []
    with open(os.path.join(SOURCE_DIR, "tests", "golden", "scripts.txt")) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            scripts.append((fields[0], fields[1], fields[2] if len(fields) > 2 else ""))
    return scripts


def type_keys(t, keys, enter_pause=0.0, command_pause=0.0):
    """Types a script's keys: runs of characters as text, \\r as Enter, \\\\
    as a backslash and \\sNNN as the key with that PC scan code. With
    COMMAND_PAUSE, a run is sent up to each letter (a command key, whose new
    screen is drawn while the next keys come) and followed by that pause;
    ENTER_PAUSE follows each Enter."""
    text, i = "", 0
    while i < len(keys):
        c = keys[i]
        if c != "\\":
            text += c
            i += 1
            if command_pause and c.isalpha():
                t.send_text(text)
                text = ""
                time.sleep(command_pause)
            continue
        if text:
            t.send_text(text)
            text = ""
        nxt = keys[i + 1]
        if nxt == "r":
            t.send_keys("Enter")
            if enter_pause:
                time.sleep(enter_pause)
            i += 2
        elif nxt == "s":
            t.send_keys(SCAN_KEYS[int(keys[i + 2:i + 5])])
            i += 5
        else:
            text += nxt
            i += 2
    if text:
        t.send_text(text)


def check_cursor(t, name):
    """The terminal's cursor stands where the golden screen `name` has it."""
    want = load_golden(name).cursor
    got = tuple(int(v) + 1 for v in t.pane_format("#{cursor_x},#{cursor_y}").split(","))
    if got != want:
        raise TmuxError("golden %s: cursor at column %d, row %d; expected column %d, row %d"
                        % ((name,) + got + want))


def check_emptied(t):
    """After Q: the whole screen blank, light grey on black; tmux writes its
    own "Pane is dead" line at the bottom once the program has ended."""
    cells = t.cells()
    for r in range(25):
        if "".join(cell.ch for cell in cells[r]).startswith("Pane is dead"):
            continue
        for c in range(80):
            if cells[r][c].ch != " " or cells[r][c].bg not in (0, None):
                raise TmuxError("screen not empty after Q at row %d, column %d:\n%s"
                                % (r + 1, c + 1, t.screen_dump()))


def every_golden_script(workdir):
    """Each script of the table in a fresh program; a list of the failures."""
    bindir = os.path.join(workdir, "bin")
    os.mkdir(bindir)
    with open(os.path.join(bindir, "lp"), "w") as f:
        f.write("#!/bin/sh\n# stand-in spooler: takes the copy, prints nothing\ncat > /dev/null\n")
    os.chmod(os.path.join(bindir, "lp"), 0o755)
    env = {"TERM": "tmux-256color", "PATH": bindir + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
    failures = []
    for name, ending, keys in golden_scripts():
        with Tmux(remain_on_exit=True, alternate_screen=False) as t:
            t.start(coaxleak_command(), env=env, cwd=workdir)
            try:
                check_screen(t, "intro")
                type_keys(t, keys)
                # Some scripts end on a screen they passed on the way (the
                # introduction again, a P that changes nothing): the program
                # has read every key before the screen is compared.
                if ending == "waits":
                    t.wait_keys_taken()
                    check_screen(t, name)
                    check_cursor(t, name)
                else:
                    status = t.wait_dead()
                    if status != 0:
                        raise TmuxError("exit status %r, expected 0" % status)
                    check_emptied(t)
            except TmuxError as e:
                failures.append("%s after %r: %s" % (name, keys, e))
    return failures


def row(t, n):
    return t.capture()[n - 1].ljust(80)


def wait_row(t, n, predicate, what):
    return t.wait_for(lambda ls: predicate(ls[n - 1].ljust(80)), what=what)


def enter_values(t, values):
    for prompt, value in zip(PROMPTS, values):
        wait_row(t, 25, lambda r, p=prompt: r.startswith(p), "prompt " + prompt.strip())
        t.send_text(value)
        t.send_keys("Enter")
    wait_row(t, 25, lambda r: r.startswith(MENU), "the menu line")


def whole_session(workdir):
    bindir = os.path.join(workdir, "bin")
    os.mkdir(bindir)
    printed = os.path.join(workdir, "printed.txt")
    lp = os.path.join(bindir, "lp")
    with open(lp, "w") as f:
        f.write("#!/bin/sh\n# stand-in spooler: keeps what it is given, then reports its arguments\n")
        f.write("cat > %s.part\n" % shlex.quote(printed))
        f.write("echo \"$#\" > %s.args\n" % shlex.quote(printed))
        f.write("mv %s.part %s\n" % (shlex.quote(printed), shlex.quote(printed)))
    os.chmod(lp, 0o755)

    env = {"TERM": "tmux-256color", "PATH": bindir + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
    with Tmux(remain_on_exit=True, alternate_screen=False) as t:
        t.start(coaxleak_command(), env=env, cwd=workdir)

        check_screen(t, "intro")
        t.send_keys("f")
        check_screen(t, "notes")
        t.send_keys("b")
        check_screen(t, "intro")
        t.send_keys("e")
        check_screen(t, "entry_a")

        enter_values(t, EXAMPLE1)
        check_screen(t, "example1")

        # vary keys, and a key outside the command set that changes nothing
        t.send_keys("2")
        wait_row(t, 1, lambda r: r[33:41] == "   20.10", "L stepped to 20.10")
        check_screen(t, "vary_2")
        t.send_keys("1")
        wait_row(t, 1, lambda r: r[33:41] == "   20.00", "L back at 20.00")
        t.send_keys("=")
        wait_row(t, 3, lambda r: r[71:79] == "   7.171", "F stepped to 7.171")
        t.send_keys("-", "+", "F1")
        wait_row(t, 3, lambda r: r[71:79] == "   7.100", "F back at 7.100")

        # print: the stand-in spooler receives the screen as it stands
        before = t.capture()
        t.send_keys("p")
        deadline = time.monotonic() + PATIENCE
        while not os.path.exists(printed):
            if time.monotonic() > deadline:
                raise TmuxError("the stand-in lp never received a copy; screen:\n" + t.screen_dump())
            time.sleep(0.05)
        with open(printed) as f:
            copy = f.read()
        want = "".join(l.rstrip() + "\n" for l in before)
        if copy != want:
            raise TmuxError("printed copy differs from the screen:\n--- copy\n%s--- screen\n%s" % (copy, want))
        with open(printed + ".args") as f:
            if f.read().strip() != "0":
                raise TmuxError("the spooler was given arguments")
        t.wait_keys_taken()
        if t.capture() != before:
            raise TmuxError("P changed the screen:\n" + t.screen_dump())
        if os.path.exists(os.path.join(workdir, "coaxleak.prn")):
            raise TmuxError("the copy went to coaxleak.prn although lp was on PATH")

        # start again: fresh working screen, all six asked again
        t.send_keys("s")
        check_screen(t, "intro")
        t.send_keys("e")
        check_screen(t, "entry_a")
        enter_values(t, EXAMPLE2)
        check_screen(t, "example2")

        t.send_keys("q")
        status = t.wait_dead()
        if status != 0:
            raise TmuxError("exit status %r after Q, expected 0" % status)
        check_emptied(t)


def ctrl_c_in_entry():
    with Tmux() as t:
        run = ShRun(t, shlex.join(coaxleak_command()), env={"TERM": "tmux-256color"})
        t.wait_for_text(INTRO_MENU.strip())
        t.send_keys("e")
        wait_row(t, 25, lambda r: r.startswith(PROMPTS[0]), "prompt A")
        t.send_text("12")
        wait_row(t, 25, lambda r: r.startswith(PROMPTS[0] + "  12"), "12 typed")
        t.send_keys("C-c")
        status = run.wait_finished(10)
        if status != 255:
            raise TmuxError("exit status %s after Ctrl-C, expected 255" % status)
        b, a = run.read("before"), run.read("after")
        if a != b:
            raise TmuxError("terminal settings changed:\n--- before\n%s--- after\n%s" % (b, a))


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class Session(unittest.TestCase):
    def test_every_golden_script_gives_its_golden_screen(self):
        with tempfile.TemporaryDirectory(prefix="coaxleak-scripts-") as workdir:
            failures = every_golden_script(workdir)
        self.assertEqual(failures, [], "\n\n".join(failures))

    def test_whole_session_against_the_golden_screens(self):
        with tempfile.TemporaryDirectory(prefix="coaxleak-session-") as workdir:
            whole_session(workdir)

    def test_ctrl_c_in_an_entry_ends_with_255_and_the_terminal_sane(self):
        ctrl_c_in_entry()


if __name__ == "__main__":
    unittest.main(verbosity=2)
