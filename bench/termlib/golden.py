# SPDX-License-Identifier: GPL-3.0-or-later
"""The golden 80x25 screens of the program's own tests (tests/golden/*.txt):
a "cursor C,R" line, then the text layer between bars, then the text-colour
and background layers, one hexadecimal PC colour number per cell."""

from .colours import pc_colour
from .screen import COLS, ROWS

__all__ = ["Golden", "load_golden", "golden_mismatch"]


class Golden:
    """text: 25 strings of 80; fg, bg: 25 lists of 80 PC colour numbers;
    cursor: (column, row), 1-based."""

    def __init__(self, text, fg, bg, cursor):
        self.text, self.fg, self.bg, self.cursor = text, fg, bg, cursor


def load_golden(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    col, row = (int(x) for x in lines[0].split()[1].split(","))
    start = lines.index("text") + 1
    text = [ln[1:-1] for ln in lines[start:start + ROWS]]
    i = lines.index("fg") + 1
    fg = [[int(c, 16) for c in ln] for ln in lines[i:i + ROWS]]
    j = lines.index("bg") + 1
    bg = [[int(c, 16) for c in ln] for ln in lines[j:j + ROWS]]
    return Golden(text, fg, bg, (col, row))


def golden_mismatch(screen, golden):
    """The first cell where a modelled Screen differs from a Golden (its
    character, its background, and the text colour of a non-blank), as a
    message, or None when they agree."""
    snap = screen.snapshot()
    for r in range(ROWS):
        for c in range(COLS):
            ch, f, b = snap[r][c]
            if ch != golden.text[r][c]:
                return "row %d col %d: %r, golden %r" % (r + 1, c + 1, ch, golden.text[r][c])
            if pc_colour(b) != golden.bg[r][c]:
                return "row %d col %d: background %r, golden %d" % (r + 1, c + 1, pc_colour(b), golden.bg[r][c])
            if ch != " " and pc_colour(f) != golden.fg[r][c]:
                return "row %d col %d: colour %r, golden %d" % (r + 1, c + 1, pc_colour(f), golden.fg[r][c])
    return None
