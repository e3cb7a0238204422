# SPDX-License-Identifier: GPL-3.0-or-later
"""Colours as terminals write them: the SGR parameters, and the PC numbering
the console uses (bits 0 and 2 swapped against the terminal's)."""

__all__ = ["pc_colour", "Attrs", "apply_sgr"]


def pc_colour(n):
    """Terminal colour number 0-15 to the PC's, and back (bits 0 and 2 swap:
    blue 1 <-> 4, brown 6 <-> cyan 3). Anything else (None, 16-255, an RGB
    triple) is returned as it is."""
    if not isinstance(n, int) or n > 15:
        return n
    return (n & 8) | ((n & 1) << 2) | (n & 2) | ((n & 4) >> 2)


class Attrs:
    """The rendition an SGR sequence changes. fg and bg are terminal colour
    numbers 0-255, ("rgb", r, g, b), or None for the terminal's default."""

    __slots__ = ("fg", "bg", "bold", "reverse")

    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = self.bg = None
        self.bold = self.reverse = False


def apply_sgr(params, a):
    """Applies one SGR parameter list (integers; an empty list is a reset)
    to the Attrs ``a``."""
    params = params or [0]
    i = 0
    while i < len(params):
        p = params[i]
        if p == 0:
            a.reset()
        elif p == 1:
            a.bold = True
        elif p == 22:
            a.bold = False
        elif p == 7:
            a.reverse = True
        elif p == 27:
            a.reverse = False
        elif 30 <= p <= 37:
            a.fg = p - 30
        elif 40 <= p <= 47:
            a.bg = p - 40
        elif 90 <= p <= 97:
            a.fg = p - 90 + 8
        elif 100 <= p <= 107:
            a.bg = p - 100 + 8
        elif p == 39:
            a.fg = None
        elif p == 49:
            a.bg = None
        elif p in (38, 48):
            colour = None
            if i + 2 < len(params) and params[i + 1] == 5:
                colour = params[i + 2]
                i += 2
            elif i + 4 < len(params) and params[i + 1] == 2:
                colour = ("rgb", params[i + 2], params[i + 3], params[i + 4])
                i += 4
            if colour is not None:
                if p == 38:
                    a.fg = colour
                else:
                    a.bg = colour
        i += 1
