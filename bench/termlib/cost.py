# SPDX-License-Identifier: GPL-3.0-or-later
"""The least bytes that could carry a frame: the yardstick of the terminal
benchmark's bytes-per-key target. Screens are Screen.snapshot() grids of
(character, fg, bg) with terminal colour numbers; positions are 0-based
(row, column)."""

from .screen import COLS, ROWS

__all__ = ["cup_cost", "move_cost", "sgr_cost", "least_bytes", "full_repaint_bytes"]


def digits(n):
    return len(str(n))


def cup_cost(r1, c1):
    """Bytes of the shortest CUP to (r1, c1), 0-based: ESC [ r ; c H, without
    the column when it is the first, ESC [ H for the top-left corner."""
    if (r1, c1) == (0, 0):
        return 3
    return 3 + digits(r1 + 1) + (1 + digits(c1 + 1) if c1 > 0 else 0)


def move_cost(r0, c0, r1, c1):
    """Bytes of the cheapest cursor movement from (r0, c0) to (r1, c1), 0-based."""
    if (r0, c0) == (r1, c1):
        return 0
    best = cup_cost(r1, c1)
    if r0 == r1:
        n = abs(c1 - c0)
        best = min(best, 3 + (digits(n) if n > 1 else 0))        # CUF / CUB
        best = min(best, 3 + (digits(c1 + 1) if c1 > 0 else 0))  # HPA
        if c1 == 0 or c1 == c0 - 1:
            best = 1                                             # CR / BS
    elif c0 == c1:
        if r1 == r0 + 1:
            best = 1                                             # LF
        n = abs(r1 - r0)
        best = min(best, 3 + (digits(n) if n > 1 else 0))        # CUD / CUU
        best = min(best, 3 + (digits(r1 + 1) if r1 > 0 else 0))  # VPA
    elif c1 == 0 and r1 == r0 + 1:
        best = 2                                                 # CR LF
    return best


def sgr_cost(cur, want):
    """Bytes to change the colours from cur to want, (fg, bg) each: one SGR
    with the parameters that change, 3x/9x and 4x/10x. A blank (want fg None)
    needs only its background. Returns (bytes, colours afterwards)."""
    fg0, bg0 = cur
    fg1, bg1 = want
    parts = []
    if fg1 is not None and fg1 != fg0:
        parts.append(2)
    if bg1 != bg0:
        parts.append(2 if bg1 is not None and bg1 < 8 else 3)
    if not parts:
        return 0, cur
    return 2 + sum(parts) + len(parts), (fg1 if fg1 is not None else fg0, bg1)


def cell_bytes(cell):
    return len(cell[0].encode("utf-8"))


def least_bytes(old, new, cursor0, cursor1, colours0, cheap=True):
    """The bytes that turn the screen `old` into `new` (both from
    Screen.snapshot), starting with the cursor at cursor0 and the colours
    colours0, and leave the cursor at cursor1.

    cheap=False: a CUP to the start of each run of changed cells, an SGR
    where the colours change, the characters, and a CUP to the final cursor.
    cheap=True, closer to the least: the cheapest move (CR, LF, BS, CUF,
    HPA, VPA, CUP) or rewriting the unchanged cells in between when that is
    shorter, and EL for a changed row end that is all blanks of one colour.
    Greedy, left to right and top to bottom."""
    total = 0
    r, c = cursor0
    colours = colours0
    for row in range(ROWS):
        changed = [col for col in range(COLS) if old[row][col] != new[row][col]]
        for col in changed:
            if (r, c) != (row, col):
                if not cheap:
                    total += cup_cost(row, col)
                else:
                    move = move_cost(r, c, row, col)
                    if r == row and c < col:
                        rewrite, cols2 = 0, colours
                        for k in range(c, col):
                            cost, cols2 = sgr_cost(cols2, new[row][k][1:])
                            rewrite += cost + cell_bytes(new[row][k])
                        if rewrite < move:
                            move, colours = rewrite, cols2
                    total += move
            r, c = row, col
            cell = new[row][col]
            if cheap and cell[0] == " " and COLS - col > 3 and \
                    all(x == (" ", None, cell[2]) for x in new[row][col:]):
                cost, colours = sgr_cost(colours, (None, cell[2]))
                total += cost + 3                                # EL
                break
            cost, colours = sgr_cost(colours, cell[1:])
            total += cost + cell_bytes(cell)
            c = col + 1
            if c == COLS:
                r, c = -5, -5        # a pending wrap: the next cell needs a move
    if (r, c) != tuple(cursor1):
        total += move_cost(r, c, *cursor1) if cheap else cup_cost(*cursor1)
    return total


def full_repaint_bytes(new, cursor1):
    """The bytes of writing every one of the 2,000 cells, a CUP to each row,
    and the colour changes."""
    unknown = [[("\0", None, None)] * COLS for _ in range(ROWS)]
    return least_bytes(unknown, new, (-5, -5), cursor1, (None, None), cheap=False)
