# SPDX-License-Identifier: GPL-3.0-or-later
"""The PC keyboard table of tests/golden/keys.txt, which every edition's key
tests read: what the program reads for each key alone and with Shift, Ctrl
and Alt (the bytes a terminal sends are the key decoder's test's)."""

import os

SOURCE_DIR = os.environ.get("COAXLEAK_SOURCE_DIR") or os.path.dirname(
    os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MODS = ("alone", "shift", "ctrl", "alt")


def load():
    """{key name: {modifier: cell}}, a cell as written: "s59" (a scan code),
    "c97" (a character), "brk", "none" or "." (not in the table)."""
    table = {}
    with open(os.path.join(SOURCE_DIR, "tests", "golden", "keys.txt"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 6:
                raise ValueError("keys.txt:%d: expected six fields separated by tabs" % n)
            table[fields[0]] = dict(zip(MODS, fields[1:5]))
    return table


# tmux's names of the keys whose name in the table differs.
TMUX_NAMES = {"PgUp": "PPage", "PgDn": "NPage", "Ins": "IC", "Del": "DC", "Backspace": "BSpace",
              "Esc": "Escape"}
TMUX_MODS = {"S-": "shift", "C-": "ctrl", "M-": "alt"}


def echoed(cell):
    """A cell as keyecho shows the key: "0 59" for a scan code, "97" for a
    character."""
    if cell[0] == "s":
        return "0 " + cell[1:]
    if cell[0] == "c":
        return cell[1:]
    raise ValueError("no key to echo: " + cell)


def tmux_key(table, name):
    """What keyecho shows for tmux's key `name` (e.g. "C-F5", "M-a", "BTab",
    "PPage"), from the table."""
    if name == "BTab":
        return echoed(table["Tab"]["shift"])
    mod = "alone"
    while name[:2] in TMUX_MODS and len(name) > 2:
        mod = TMUX_MODS[name[:2]]
        name = name[2:]
    by_tmux = {v: k for k, v in TMUX_NAMES.items()}
    key = by_tmux.get(name, name)
    if len(key) == 1 and key.isalpha():
        if key.isupper() and mod == "alone":
            mod = "shift"
        key = key.upper()
    return echoed(table[key][mod])
