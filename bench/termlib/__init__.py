# SPDX-License-Identifier: GPL-3.0-or-later
"""termlib: what the terminal benchmark and the end-to-end tests share.

- screen: a model of the terminal (bytes in, an 80x25 screen out);
- cost: the least bytes that could carry a frame (the bytes target's yardstick);
- golden: the golden screens of tests/golden and a check of a screen against one;
- colours: SGR parameters and the PC colour numbering;
- ptys: a program on a fresh 80x25 pseudo-terminal.

Standard library only. Import with bench/ on sys.path: ``from termlib import Screen``.
"""

from .colours import Attrs, apply_sgr, pc_colour
from .cost import cup_cost, full_repaint_bytes, least_bytes, move_cost, sgr_cost
from .golden import Golden, golden_mismatch, load_golden
from .ptys import read_some, spawn
from .screen import COLS, ROWS, Screen

__all__ = ["Attrs", "apply_sgr", "pc_colour", "cup_cost", "full_repaint_bytes", "least_bytes", "move_cost",
           "sgr_cost", "Golden", "golden_mismatch", "load_golden", "read_some", "spawn", "COLS", "ROWS", "Screen"]
