# SPDX-License-Identifier: GPL-3.0-or-later
"""bench/termlib on its own: byte strings into the terminal model give the
screens a terminal shows; frames counted by hand give the least bytes; the
golden reader against a real golden screen; a pty round trip."""

import os
import sys
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from termlib import (COLS, ROWS, Attrs, Screen, apply_sgr, cup_cost, full_repaint_bytes,  # noqa: E402
                     golden_mismatch, least_bytes, load_golden, move_cost, pc_colour, read_some,
                     sgr_cost, spawn)

ESC = "\x1b"


def screen_of(*pieces):
    s = Screen()
    for p in pieces:
        s.feed(p.encode("utf-8") if isinstance(p, str) else p)
    return s


def row_text(s, r):
    return s.text(r).rstrip()


class TerminalModel(unittest.TestCase):
    def test_cursor_moves_and_text(self):
        # (bytes, row 0-based, its text, the cursor after)
        cases = [
            (ESC + "[3;10Hab", 2, " " * 9 + "ab", (2, 11)),
            ("ab\rc", 0, "cb", (0, 1)),
            ("abc\bX", 0, "abX", (0, 3)),
            ("a\nb", 1, " b", (1, 2)),                       # LF keeps the column
            (ESC + "[5d" + ESC + "[7Gx", 4, " " * 6 + "x", (4, 7)),  # VPA, HPA
            (ESC + "[2;3H" + ESC + "[2Cx" + ESC + "[3Dy", 1, "  y x", (1, 3)),
            ("x" + ESC + "[4b", 0, "xxxxx", (0, 5)),          # REP
        ]
        for data, r, text, cursor in cases:
            with self.subTest(data=data):
                s = screen_of(data)
                self.assertEqual(row_text(s, r), text)
                self.assertEqual((s.row, s.col), cursor)

    def test_pending_wrap_at_the_last_column(self):
        s = screen_of(ESC + "[1;80Hz")
        self.assertEqual((s.row, s.col), (0, 79), "the cursor stays on the last column")
        s.feed(b"w")
        self.assertEqual(s.text(0)[79], "z")
        self.assertEqual(s.text(1)[0], "w", "the next character wraps")
        s = screen_of(ESC + "[1;80Hz" + ESC + "[1;1Hq")
        self.assertEqual(s.text(1).strip(), "", "a move cancels the pending wrap")

    def test_erasing_uses_the_current_background(self):
        s = screen_of("abcdef", ESC + "[1;3H" + ESC + "[44m" + ESC + "[K")
        snap = s.snapshot()
        self.assertEqual(row_text(s, 0), "ab")
        self.assertEqual(snap[0][1], ("b", 7, 0))
        self.assertEqual(snap[0][2], (" ", None, 4), "erased in blue")
        self.assertEqual(snap[0][79], (" ", None, 4))
        s = screen_of("abcdef", ESC + "[1;3H" + ESC + "[2X")
        self.assertEqual(row_text(s, 0), "ab  ef")

    def test_insert_and_delete_characters_and_lines(self):
        s = screen_of("abcdef", ESC + "[1;2H" + ESC + "[2@")
        self.assertEqual(row_text(s, 0), "a  bcdef")
        s = screen_of("abcdef", ESC + "[1;2H" + ESC + "[2P")
        self.assertEqual(row_text(s, 0), "adef")
        s = screen_of("one\r\ntwo\r\nthree", ESC + "[2;1H" + ESC + "[M")
        self.assertEqual([row_text(s, r) for r in range(3)], ["one", "three", ""])
        s = screen_of("one\r\ntwo", ESC + "[1;1H" + ESC + "[L")
        self.assertEqual([row_text(s, r) for r in range(3)], ["", "one", "two"])

    def test_scroll_region(self):
        s = screen_of(ESC + "[2;3r", ESC + "[2;1Hb\r\nc\r\nd")
        self.assertEqual([row_text(s, r) for r in range(4)], ["", "c", "d", ""],
                         "a line feed at the region's foot scrolls only the region")

    def test_colours_bold_and_reverse(self):
        s = screen_of(ESC + "[93m" + ESC + "[41mA" + ESC + "[1;34mB" + ESC + "[0;7mC" + ESC + "[27;38;5;200mD")
        snap = s.snapshot()
        self.assertEqual(snap[0][0], ("A", 11, 1))
        self.assertEqual(snap[0][1], ("B", 12, 1), "bold 4 shows as 12")
        self.assertEqual(snap[0][2], ("C", 0, 7), "reverse of the defaults")
        self.assertEqual(snap[0][3], ("D", 200, 0))

    def test_utf8_cut_across_reads_and_escapes_that_draw_nothing(self):
        s = screen_of(b"\xe2\x96", b"\x91x", ESC + "]0;title\x07", ESC + "(B", ESC + "[?1h" + ESC + "=y")
        self.assertEqual(row_text(s, 0), "\u2591xy")

    def test_alternate_screen_clears(self):
        s = screen_of("shell", ESC + "[?1049h")
        self.assertEqual(row_text(s, 0), "")


class Sgr(unittest.TestCase):
    def test_parameters(self):
        # (parameters, fg, bg, bold)
        cases = [
            ([], None, None, False),
            ([1, 31, 42], 1, 2, True),
            ([95, 104], 13, 12, False),
            ([38, 5, 17, 48, 5, 230], 17, 230, False),
            ([38, 2, 1, 2, 3], ("rgb", 1, 2, 3), None, False),
            ([31, 39, 42, 49], None, None, False),
            ([1, 22], None, None, False),
        ]
        for params, fg, bg, bold in cases:
            with self.subTest(params=params):
                a = Attrs()
                a.fg, a.bold = 3, True
                apply_sgr([0] + params, a)
                self.assertEqual((a.fg, a.bg, a.bold), (fg, bg, bold))

    def test_pc_colour_swaps_blue_and_red(self):
        self.assertEqual([pc_colour(n) for n in range(16)],
                         [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15])
        self.assertEqual(pc_colour(None), None)
        self.assertEqual(pc_colour(200), 200)


class LeastBytes(unittest.TestCase):
    def test_single_moves_counted_by_hand(self):
        # (from, to, the bytes of the cheapest move)
        cases = [
            ((3, 4), (3, 4), ""),
            ((0, 5), (0, 0), "\r"),
            ((0, 5), (0, 4), "\b"),
            ((2, 7), (3, 7), "\n"),
            ((2, 7), (3, 0), "\r\n"),
            ((0, 5), (0, 6), ESC + "[C"),
            ((0, 5), (0, 17), ESC + "[12C"),
            ((1, 40), (9, 40), ESC + "[8B"),
            ((9, 40), (8, 40), ESC + "[A"),
            ((4, 1), (20, 70), ESC + "[21;71H"),
        ]
        for a, b, want in cases:
            with self.subTest(frm=a, to=b):
                self.assertEqual(move_cost(*a, *b), len(want))
        self.assertEqual(cup_cost(0, 0), len(ESC + "[H"))
        self.assertEqual(cup_cost(4, 0), len(ESC + "[5H"))
        self.assertEqual(cup_cost(4, 9), len(ESC + "[5;10H"))

    def test_colour_changes(self):
        self.assertEqual(sgr_cost((None, None), (11, 4)), (len(ESC + "[93;44m"), (11, 4)))
        self.assertEqual(sgr_cost((11, 4), (11, 4)), (0, (11, 4)))
        self.assertEqual(sgr_cost((11, 4), (None, 4)), (0, (11, 4)), "a blank needs only its background")
        self.assertEqual(sgr_cost((11, 4), (2, 12)), (len(ESC + "[32;104m"), (2, 12)))

    def frame(self, before, data):
        """(old snapshot, new snapshot, cursor before, cursor after, colours before)."""
        s = screen_of(before)
        old, cur0, colours0 = s.snapshot(), (s.row, s.col), (s.fg, s.bg)
        s.feed(data.encode())
        return old, s.snapshot(), cur0, (s.row, s.col), colours0

    def test_frames_counted_by_hand(self):
        base = ESC + "[H" + "the quick brown fox" + ESC + "[5;1H" + "jumps"
        # (what changes, the bytes that carry it with a CUP per run, the
        # least with the cheapest moves). The base is in the terminal's
        # default colours, which the model counts as grey on black: the first
        # changed cell pays for setting them.
        cases = [
            # one run: a CUP, the colours, the text; the cursor ends after it
            (ESC + "[3;10H" + ESC + "[93;44m" + "ab",
             ESC + "[3;10H" + ESC + "[93;44m" + "ab", None),
            # two runs on one row: the two unchanged cells between them are
            # cheaper rewritten ("ui") than jumped over, in the tight count
            (ESC + "[1;5H" + "Q" + ESC + "[1;8H" + "C",
             ESC + "[1;5H" + ESC + "[37;40m" + "Q" + ESC + "[1;8H" + "C",
             ESC + "[1;5H" + ESC + "[37;40m" + "QuiC"),
            # a row end erased: blanks and the cursor put back, or (the
            # cursor already on that row) four columns back and EL
            (ESC + "[5;2H" + ESC + "[K",
             ESC + "[5;2H" + ESC + "[40m" + "    " + ESC + "[5;2H",
             ESC + "[4D" + ESC + "[40m" + ESC + "[K"),
        ]
        for data, by_cup, tight in cases:
            with self.subTest(data=data):
                old, new, cur0, cur1, colours0 = self.frame(base, data)
                self.assertEqual(screen_of(base, by_cup).snapshot(), new, "the counted bytes draw the frame")
                self.assertEqual(least_bytes(old, new, cur0, cur1, colours0, cheap=False), len(by_cup))
                if tight is not None:
                    self.assertEqual(screen_of(base, tight).snapshot(), new, "the tight bytes draw it too")
                    self.assertEqual(least_bytes(old, new, cur0, cur1, colours0, cheap=True), len(tight))

    def test_nothing_changed_costs_nothing_but_the_cursor(self):
        s = screen_of("abc")
        snap = s.snapshot()
        self.assertEqual(least_bytes(snap, snap, (0, 3), (0, 3), (None, None)), 0)
        self.assertEqual(least_bytes(snap, snap, (0, 3), (10, 3), (None, None), cheap=False), len(ESC + "[11;4H"))

    def test_full_repaint_of_a_blank_screen(self):
        blank = Screen().snapshot()
        # a CUP to each row and 80 blanks on it, the black background set
        # once, the final cursor at the top left
        want = sum(cup_cost(r, 0) for r in range(ROWS)) + ROWS * COLS + len(ESC + "[40m") + cup_cost(0, 0)
        self.assertEqual(full_repaint_bytes(blank, (0, 0)), want)


class GoldenReader(unittest.TestCase):
    def test_a_screen_drawn_from_a_golden_matches_it_and_a_changed_cell_is_named(self):
        g = load_golden(os.path.join(ROOT, "tests", "golden", "intro.txt"))
        self.assertEqual(len(g.text), ROWS)
        self.assertTrue(all(len(t) == COLS for t in g.text))
        self.assertEqual(g.cursor, (61, 25))
        data = ""
        for r in range(ROWS):
            data += ESC + "[%d;1H" % (r + 1)
            for c in range(COLS):
                fg, bg = pc_colour(g.fg[r][c]), pc_colour(g.bg[r][c])
                data += ESC + "[%d;%dm" % (30 + fg if fg < 8 else 90 + fg - 8, 40 + bg) + g.text[r][c]
        s = screen_of(data)
        self.assertIsNone(golden_mismatch(s, g))
        s.feed((ESC + "[3;5H" + ESC + "[%dmX" % (30 + pc_colour(g.fg[2][4] & 7))).encode())
        self.assertEqual(golden_mismatch(s, g), "row 3 col 5: 'X', golden %r" % g.text[2][4])


class Ptys(unittest.TestCase):
    def test_a_byte_through_cat_on_a_raw_pty(self):
        pid, fd = spawn(["/bin/cat"], dict(os.environ), raw=True)
        try:
            os.write(fd, b"x")
            got = b""
            deadline = time.monotonic() + 5
            while got != b"x" and time.monotonic() < deadline:
                got += read_some(fd, 1.0) or b""
            self.assertEqual(got, b"x", "raw mode: no echo of its own, no line discipline")
        finally:
            os.kill(pid, 15)
            os.waitpid(pid, 0)
            os.close(fd)


if __name__ == "__main__":
    unittest.main(verbosity=2)
