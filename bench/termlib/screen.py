# SPDX-License-Identifier: GPL-3.0-or-later
"""A model of the terminal, enough for what ncurses sends to xterm-256color:
cursor moves, SGR colours, erasing (with the current background, as bce
terminals do), insert/delete, repeat, scroll regions, pending wrap, the
alternate screen. Bytes in (UTF-8, in pieces of any size), the screen out."""

import codecs

from .colours import Attrs, apply_sgr

__all__ = ["COLS", "ROWS", "Screen"]

COLS, ROWS = 80, 25


class Screen:
    def __init__(self):
        self.full_reset()

    def full_reset(self):
        blank = self.blank_cell(None)
        self.cells = [[blank] * COLS for _ in range(ROWS)]
        self.row = self.col = 0
        self.wrap_pending = False
        self.attr = Attrs()               # colours (None: the terminal's default), bold, reverse
        self.top, self.bottom = 0, ROWS - 1
        self.insert = False
        self.saved = (0, 0, None, None, False, False)
        self.last_char = " "
        self.state = "text"
        self.seq = ""
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")

    @staticmethod
    def blank_cell(bg):
        return (" ", None, bg, False, False)

    # -- visible state -----------------------------------------------------

    # The current rendition, as the cells and the cost model read it.
    fg = property(lambda self: self.attr.fg)
    bg = property(lambda self: self.attr.bg)

    def attrs(self):
        a = self.attr
        return (a.fg, a.bg, a.bold, a.reverse)

    @staticmethod
    def visible(cell):
        """What a cell looks like: its character, and the colours that show.
        The text colour of a blank does not show."""
        ch, fg, bg, bold, rev = cell
        if rev:
            fg, bg = (bg if bg is not None else 0), (fg if fg is not None else 7)
        fg = 7 if fg is None else fg
        bg = 0 if bg is None else bg
        if bold and isinstance(fg, int) and fg < 8:
            fg += 8
        if ch == " ":
            return (" ", None, bg)
        return (ch, fg, bg)

    def snapshot(self):
        return [[self.visible(c) for c in row] for row in self.cells]

    def text(self, r):
        return "".join(c[0] for c in self.cells[r])

    # -- feeding -----------------------------------------------------------

    def feed(self, data):
        for ch in self.decoder.decode(data):
            self.step(ch)

    def step(self, ch):
        st = self.state
        if st == "text":
            if ch == "\x1b":
                self.state, self.seq = "esc", ""
            elif ch < " " or ch == "\x7f":
                self.control(ch)
            else:
                self.put(ch)
        elif st == "esc":
            self.escape(ch)
        elif st == "csi":
            self.seq += ch
            if "\x40" <= ch <= "\x7e":
                self.state = "text"
                self.csi(self.seq)
        elif st == "charset":
            self.state = "text"
        elif st == "osc":
            if ch == "\x07":
                self.state = "text"
            elif ch == "\x1b":
                self.state = "osc_esc"
        elif st == "osc_esc":
            self.state = "text" if ch == "\\" else "osc"

    def control(self, ch):
        if ch == "\r":
            self.col, self.wrap_pending = 0, False
        elif ch == "\n" or ch == "\x0b" or ch == "\x0c":
            self.linefeed()
        elif ch == "\b":
            self.col, self.wrap_pending = max(0, self.col - 1), False
        elif ch == "\t":
            self.col, self.wrap_pending = min(COLS - 1, (self.col // 8 + 1) * 8), False
        # BEL, SO, SI and the rest change nothing on the screen

    def escape(self, ch):
        self.state = "text"
        if ch == "[":
            self.state = "csi"
        elif ch in "()*+":
            self.state = "charset"
        elif ch == "]":
            self.state = "osc"
        elif ch == "7":
            self.saved = (self.row, self.col) + self.attrs()
        elif ch == "8":
            self.row, self.col = self.saved[0], self.saved[1]
            a = self.attr
            a.fg, a.bg, a.bold, a.reverse = self.saved[2:]
            self.wrap_pending = False
        elif ch == "M":
            if self.row == self.top:
                self.scroll(-1)
            elif self.row > 0:
                self.row -= 1
        elif ch == "D":
            self.linefeed()
        elif ch == "E":
            self.col = 0
            self.linefeed()
        elif ch == "c":
            self.full_reset()
        # ESC = and ESC > (keypad modes) change nothing on the screen

    def linefeed(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self.scroll(1)
        elif self.row < ROWS - 1:
            self.row += 1

    def scroll(self, n):
        """Scrolls the scroll region up by n rows (down when n < 0)."""
        blank = self.blank_cell(self.bg)
        region = self.cells[self.top:self.bottom + 1]
        height = len(region)
        n = max(-height, min(height, n))
        if n > 0:
            region = region[n:] + [[blank] * COLS for _ in range(n)]
        elif n < 0:
            region = [[blank] * COLS for _ in range(-n)] + region[:height + n]
        self.cells[self.top:self.bottom + 1] = region

    def put(self, ch):
        if self.wrap_pending:
            self.col = 0
            self.linefeed()
        row = self.cells[self.row]
        cell = (ch,) + self.attrs()
        if self.insert:
            row.insert(self.col, cell)
            row.pop()
        else:
            row[self.col] = cell
        self.last_char = ch
        if self.col == COLS - 1:
            self.wrap_pending = True
        else:
            self.col += 1

    def erase(self, r, c1, c2):
        blank = self.blank_cell(self.bg)
        for c in range(max(0, c1), min(COLS, c2)):
            self.cells[r][c] = blank

    def csi(self, seq):
        final, body = seq[-1], seq[:-1]
        private = body[:1] in ("?", ">", "!", "=")
        if private:
            body = body[1:]
        params = []
        for p in body.split(";") if body else []:
            p = p.split(":")[0]
            params.append(int(p) if p.isdigit() else 0)

        def arg(i=0, default=1):
            v = params[i] if i < len(params) else 0
            return v if v != 0 else default

        if private:
            if final in "hl" and 1049 in params:
                if final == "h":
                    self.saved = (self.row, self.col) + self.attrs()
                    for r in range(ROWS):
                        self.erase(r, 0, COLS)
                else:
                    self.row, self.col = self.saved[0], self.saved[1]
            return
        self.wrap_pending = False if final not in "mhlrtn" else self.wrap_pending
        if final in "Hf":
            self.row = min(ROWS - 1, arg(0) - 1)
            self.col = min(COLS - 1, arg(1) - 1)
        elif final == "A":
            self.row = max(0, self.row - arg())
        elif final == "B":
            self.row = min(ROWS - 1, self.row + arg())
        elif final == "C":
            self.col = min(COLS - 1, self.col + arg())
        elif final == "D":
            self.col = max(0, self.col - arg())
        elif final == "E":
            self.row, self.col = min(ROWS - 1, self.row + arg()), 0
        elif final == "F":
            self.row, self.col = max(0, self.row - arg()), 0
        elif final == "G" or final == "`":
            self.col = min(COLS - 1, arg() - 1)
        elif final == "d":
            self.row = min(ROWS - 1, arg() - 1)
        elif final == "J":
            mode = arg(0, 0)
            if mode == 0:
                self.erase(self.row, self.col, COLS)
                for r in range(self.row + 1, ROWS):
                    self.erase(r, 0, COLS)
            elif mode == 1:
                for r in range(self.row):
                    self.erase(r, 0, COLS)
                self.erase(self.row, 0, self.col + 1)
            else:
                for r in range(ROWS):
                    self.erase(r, 0, COLS)
        elif final == "K":
            mode = arg(0, 0)
            if mode == 0:
                self.erase(self.row, self.col, COLS)
            elif mode == 1:
                self.erase(self.row, 0, self.col + 1)
            else:
                self.erase(self.row, 0, COLS)
        elif final == "X":
            self.erase(self.row, self.col, self.col + arg())
        elif final == "@":
            row = self.cells[self.row]
            n = min(arg(), COLS - self.col)
            self.cells[self.row] = row[:self.col] + [self.blank_cell(self.bg)] * n + row[self.col:COLS - n]
        elif final == "P":
            row = self.cells[self.row]
            n = min(arg(), COLS - self.col)
            self.cells[self.row] = row[:self.col] + row[self.col + n:] + [self.blank_cell(self.bg)] * n
        elif final in "LM":
            if self.top <= self.row <= self.bottom:
                top = self.top
                self.top = self.row
                self.scroll(-arg() if final == "L" else arg())
                self.top = top
                self.col = 0
        elif final == "S":
            self.scroll(arg())
        elif final == "T":
            self.scroll(-arg())
        elif final == "b":
            for _ in range(arg()):
                self.put(self.last_char)
        elif final == "r":
            self.top = arg(0) - 1
            self.bottom = min(ROWS, arg(1, ROWS)) - 1
            self.row = self.col = 0
            self.wrap_pending = False
        elif final == "m":
            apply_sgr(params, self.attr)
        elif final in "hl":
            if 4 in params:
                self.insert = final == "h"
        # t (window operations), n (reports) and the rest change nothing here
