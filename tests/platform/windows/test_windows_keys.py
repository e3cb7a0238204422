#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keys through wine's console into the Windows backend.

keyecho.exe (the real WinConsole and Console) shows every key as the program
reads it. tmux types each key of the terminal edition's key table into
wine's console, which makes key records of them; the backend must give the
same PC codes as the terminal edition does.

wine 8's console reads keys from its terminal with a parser of its own.
Home and End as tmux sends them (CSI 1 ~ and CSI 4 ~) are lost there before
any Windows program sees a key record: they are typed in the xterm form
(CSI H, CSI F), which wine does read. A lone Esc arrives as a VK_ESCAPE
record without its character, which the key map takes as Esc.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winelib import START_TIMEOUT, exe, wine, wine_env  # noqa: E402
from tmuxlib import Tmux, have_tmux  # noqa: E402
from test_terminal_keys import KEYS, KeyEcho  # noqa: E402

# Keys whose tmux form wine's console does not read: the form it does read.
WINE_FORMS = {"Home": "\x1b[H", "End": "\x1b[F"}


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class WineKeys(unittest.TestCase):
    def start(self, t, **env):
        t.start([wine(), exe("COAXLEAK_KEYECHO")], env=wine_env(**env))
        t.wait_for_text("keyecho ready", timeout=START_TIMEOUT)
        return KeyEcho(t)

    def test_every_key_of_the_pc_table_and_ctrl_c(self):
        with Tmux(remain_on_exit=True, alternate_screen=False) as t:
            k = self.start(t, LC_ALL="C.UTF-8")
            wrong = []
            for name, want in KEYS:
                if name in WINE_FORMS:
                    t.send_text(WINE_FORMS[name])
                    k.n += 1
                    got = k.wait_line(k.n)
                else:
                    got = k.send(name)
                if got != want:
                    wrong.append("%s: read %s, want %s" % (name, got, want))
            # Characters of other layouts (and AltGr's) arrive as Unicode
            # and become PC characters; one the PC lacks is dropped.
            for text, want in (("\u00e9", "130"), ("\u00a3", "156"), ("\u2591", "176"),
                               ("\u00b2", "253"), ("\u20acx", "120")):
                t.send_text(text)
                k.n += 1
                got = k.wait_line(k.n)
                if got != want:
                    wrong.append("%r: read %s, want %s" % (text, got, want))
            self.assertEqual(wrong, [])
            t.send_keys("C-c")
            self.assertEqual(t.wait_dead(timeout=10), 255)


if __name__ == "__main__":
    unittest.main(verbosity=2)
