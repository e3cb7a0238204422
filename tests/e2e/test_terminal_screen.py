# SPDX-License-Identifier: GPL-3.0-or-later
"""What the real program shows through the terminal backend: the bands'
colours under terminals with 256, 8 and no colours, the cursor, a terminal
that is too small, and Ctrl-Z with the shell's job control.
"""

import os
import shlex
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import Tmux, coaxleak_bin, have_tmux, wait_child  # noqa: E402

INTRO_MENU = "Q(uit program)"
INPUT_LABEL = "A. Overall dipole length"

# Working screen bands: (first row, last row, background) in PC colours.
WORKING_BANDS = [(1, 3, 1), (4, 22, 0), (23, 24, 1), (25, 25, 4)]

# (TERM, how the terminal is told yellow: ansi colour number and bold, whether
# it clears by back-colour-erase, which leaves blank cells out of tmux's capture)
COLOUR_TERMS = [
    ("tmux-256color", 11, False, False),  # sixteen colours or more: a colour of its own
    ("xterm-256color", 11, False, True),
    ("screen", 3, True, False),           # eight colours: bold brown
]


def start_program(t, term="tmux-256color"):
    t.start([coaxleak_bin()], env={"TERM": term})
    t.wait_for_text(INTRO_MENU)


def to_working_screen(t):
    t.send_keys("e")
    t.wait_for(lambda ls: ls[0].startswith(" " + INPUT_LABEL) and ls[24].strip(),
               what="the working screen with a prompt")


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class Screen(unittest.TestCase):
    def test_band_colours(self):
        for term, yellow_ansi, yellow_bold, bce in COLOUR_TERMS:
            with self.subTest(term=term), Tmux() as t:
                start_program(t, term)
                to_working_screen(t)
                cells = t.cells()
                wrong = []
                for first, last, bg in WORKING_BANDS:
                    for row in range(first, last + 1):
                        seen = sorted({c.bg for c in cells[row - 1] if c.known}, key=str)
                        if seen != [bg] and not (bce and not seen):
                            wrong.append("row %d: backgrounds %s, want %d" % (row, seen, bg))
                prompt = cells[24]
                text_fg = {c.fg for c in prompt if c.ch != " "}
                if text_fg != {14}:
                    wrong.append("row 25: text colours %s, want 14" % text_fg)
                letter = next(c for c in prompt if c.ch != " ")
                if (letter.ansi_fg, letter.bold) != (yellow_ansi, yellow_bold):
                    wrong.append("yellow sent as ansi %r, bold %r" % (letter.ansi_fg, letter.bold))
                self.assertEqual(wrong, [], "TERM=%s\n%s" % (term, t.screen_dump()))

    def test_without_colours_every_character_shows(self):
        screens = {}
        def text(t):
            return [l.rstrip() for l in t.capture()]
        for term in ("tmux-256color", "vt100"):
            with Tmux() as t:
                start_program(t, term)
                screens[term] = [text(t)]
                to_working_screen(t)
                screens[term].append(text(t))
        self.assertEqual(screens["vt100"], screens["tmux-256color"])

    def test_terminal_cursor_follows_the_console(self):
        with Tmux() as t:
            start_program(t)
            to_working_screen(t)
            x0, y0 = map(int, t.pane_format("#{cursor_x} #{cursor_y}").split())
            self.assertEqual(y0, 24, "the prompt is on the last row")
            t.send_text("12")
            t.wait_for(lambda ls: ls[24][x0:x0 + 2] == "12", what="the typed digits")
            self.assertEqual(t.pane_format("#{cursor_x} #{cursor_y}"), "%d 24" % (x0 + 2))

    def test_pc_characters_show_in_a_utf8_locale(self):
        with Tmux() as t:
            t.start([coaxleak_bin()], env={"TERM": "tmux-256color", "LC_ALL": "C.UTF-8"})
            t.wait_for_text(INTRO_MENU)
            to_working_screen(t)
            t.send_text("\u00e9\u00b0")
            t.wait_for(lambda ls: "\u00e9\u00b0" in ls[24], what="the typed characters echoed")

    def test_larger_terminal_shows_the_screen_at_the_top_left(self):
        with Tmux(width=100, height=30) as t:
            start_program(t)
            lines = t.capture()
            self.assertTrue(lines[24].startswith(" E(nter data now)"), t.screen_dump(lines))
            self.assertEqual([l[80:].strip() for l in lines], [""] * 30)
            self.assertEqual([l.strip() for l in lines[25:]], [""] * 5)

    def test_too_small_terminal_shows_a_notice_and_comes_back(self):
        with Tmux() as t:
            start_program(t)
            t.resize(60, 20)
            t.wait_for_text("coaxleak needs an 80x25 terminal; this one is 60x20")
            # A key while the notice shows is dropped: "E" would leave the
            # introduction unseen.
            t.send_keys("e")
            t.resize(70, 25)
            t.wait_for_text("this one is 70x25")
            t.wait_keys_taken()  # the "E" read under the notice
            t.resize(80, 25)
            t.wait_for_text(INTRO_MENU)
            self.assertNotIn("needs an 80x25", "".join(t.capture()))
            # Back at full size keys act again.
            t.send_keys("e")
            t.wait_for(lambda ls: ls[0].startswith(" " + INPUT_LABEL),
                       what="the working screen after E")
            self.assertEqual(t.cells()[24][0].bg, 4, "colours are back too")


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class Suspend(unittest.TestCase):
    """Ctrl-Z under an interactive shell (a shell without job control would
    leave the program's process group orphaned, and the stop dropped)."""

    def setUp(self):
        self.t = Tmux()
        self.dir = self.t.scratch_dir("coaxleak-suspend-")
        self.t.start(["bash", "--norc", "--noprofile", "-i"],
                     env={"PS1": "READY$ ", "HISTFILE": "/dev/null"})
        self.t.wait_for_text("READY$")
        self.shell("cd %s && stty -a > before" % shlex.quote(self.dir))

    def tearDown(self):
        self.t.kill()

    def shell(self, line):
        self.t.send_text(line)
        self.t.send_keys("Enter")

    def read(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def check_stopped_and_back(self, stop):
        self.shell(shlex.quote(coaxleak_bin()))
        self.t.wait_for_text(INTRO_MENU)
        stop()
        self.t.wait_for_text("Stopped")
        self.t.wait_for(lambda ls: any(l.startswith("READY$") for l in ls), what="the prompt back")
        # The quotes keep the typed line itself from reading as the answer.
        self.shell("stty -a > after; echo sa''ved")
        self.t.wait_for_text("saved")
        self.assertEqual(self.read("before"), self.read("after"))
        self.shell("fg")
        self.t.wait_for_text(INTRO_MENU)
        self.t.send_keys("q")
        self.t.wait_for(lambda ls: sum(l.startswith("READY$") for l in ls) >= 1 and
                        not any(INTRO_MENU in l for l in ls), what="the program ended")

    def test_ctrl_z_then_fg(self):
        self.check_stopped_and_back(lambda: self.t.send_keys("C-z"))

    def test_sigtstp_from_outside_then_fg(self):
        def stop():
            os.kill(wait_child(self.t.pane_pid()), signal.SIGTSTP)
        self.check_stopped_and_back(stop)


if __name__ == "__main__":
    unittest.main(verbosity=2)
