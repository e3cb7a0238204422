"""Key decoding through the real terminal backend, under several TERM values.

keyecho (built beside the tests) uses the real Terminal and Console and shows
every key as the program reads it: "key N: C" for a character, "key N: 0 S"
for a key without one (PC scan code S). Each key is sent with tmux and its
line waited for before the next, so no key can run into the next one.
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import Tmux, have_tmux  # noqa: E402

# (tmux key name, what the program reads). Scan codes are the PC's.
KEYS = [
    ("F1", "0 59"),
    ("F8", "0 66"),
    ("F12", "0 134"),
    ("S-F2", "0 85"),       # CSI 1;2 Q
    ("C-F5", "0 98"),       # CSI 15;5 ~
    ("M-F10", "0 113"),     # CSI 21;3 ~
    ("C-F11", "0 137"),
    ("M-F12", "0 140"),
    ("Up", "0 72"),
    ("Down", "0 80"),
    ("Left", "0 75"),
    ("Right", "0 77"),
    ("Home", "0 71"),       # fails under xterm-256color inside tmux without our binding
    ("End", "0 79"),
    ("PPage", "0 73"),
    ("NPage", "0 81"),
    ("IC", "0 82"),
    ("DC", "0 83"),
    ("C-Left", "0 115"),    # CSI 1;5 D: byte by byte under screen without our binding
    ("C-Right", "0 116"),
    ("C-Up", "0 141"),
    ("C-Down", "0 145"),
    ("C-Home", "0 119"),
    ("C-End", "0 117"),
    ("C-PPage", "0 132"),
    ("C-NPage", "0 118"),
    ("C-DC", "0 147"),
    ("M-Home", "0 151"),
    ("M-Up", "0 152"),
    ("M-DC", "0 163"),
    ("BTab", "0 15"),
    ("M-a", "0 30"),        # Alt: Esc, then the key
    ("M-Q", "0 16"),
    ("M-m", "0 50"),
    ("M-1", "0 120"),
    ("M-0", "0 129"),
    ("M--", "0 130"),
    ("M-=", "0 131"),
    ("Escape", "27"),       # a lone Esc
    ("Enter", "13"),
    ("BSpace", "8"),
    ("Tab", "9"),
    ("C-a", "1"),
    ("C-s", "19"),          # raw mode: no flow control
    ("C-q", "17"),
    ("x", "120"),
    ("7", "55"),
]

TERMS = ["tmux-256color", "screen-256color", "xterm-256color"]


def keyecho_bin():
    return os.path.join(os.environ["COAXLEAK_BINARY_DIR"], "tests", "e2e", "keyecho")


class KeyEcho:
    """keyecho in a tmux pane; send() returns what the program read."""

    def __init__(self, t):
        self.t = t
        self.n = 0

    def wait_line(self, n, timeout=3.0):
        prefix = "key %d: " % n
        lines = self.t.wait_for(lambda ls: any(l.startswith(prefix) for l in ls), timeout,
                                "key line %d" % n)
        line = next(l for l in lines if l.startswith(prefix))
        return line[len(prefix):].strip()

    def send(self, *keys):
        self.t.send_keys(*keys)
        self.n += 1
        return self.wait_line(self.n)

    def send_raw(self, text):
        self.t.send_text(text)


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class KeyDecoding(unittest.TestCase):
    def start(self, t, term):
        t.start([keyecho_bin()], env={"TERM": term})
        t.wait_for_text("keyecho ready")
        return KeyEcho(t)

    def test_keys_decode_to_pc_codes(self):
        for term in TERMS:
            with self.subTest(term=term), Tmux(remain_on_exit=True) as t:
                k = self.start(t, term)
                wrong = []
                for name, want in KEYS:
                    got = k.send(name)
                    if got != want:
                        wrong.append("%s: read %s, want %s" % (name, got, want))
                self.assertEqual(wrong, [], "TERM=%s" % term)
                t.send_keys("q")
                self.assertEqual(t.wait_dead(), 0)

    def test_unknown_sequences_are_swallowed_not_read_as_esc(self):
        for term in TERMS:
            with self.subTest(term=term), Tmux(remain_on_exit=True) as t:
                k = self.start(t, term)
                # CSI with an unbound final byte, an unbound SS3, a modified
                # key form with a parameter nobody sends, and one that comes
                # in two writes: none is a key.
                for parts in (["\x1b[99z"], ["\x1bOz"], ["\x1b[1;9X"], ["\x1b[9", "9z"]):
                    for part in parts:
                        k.send_raw(part)
                    self.assertEqual(k.send("x"), "120", "after %r" % parts)

    def test_utf8_characters_become_pc_characters(self):
        with Tmux(remain_on_exit=True) as t:
            t.start([keyecho_bin()], env={"TERM": "tmux-256color", "LC_ALL": "C.UTF-8"})
            t.wait_for_text("keyecho ready")
            k = KeyEcho(t)
            for text, want in (("\u00e9", "130"), ("\u00a3", "156"), ("\u2591", "176"),
                               ("\u00b2", "253")):
                t.send_text(text)
                self.assertEqual(k.wait_line(k.n + 1), want, repr(text))
                k.n += 1
            # A character the PC set lacks is dropped, not split into bytes.
            t.send_text("\u20ac")
            self.assertEqual(k.send("x"), "120")

    def test_lone_esc_is_taken_quickly(self):
        with Tmux(remain_on_exit=True) as t:
            k = self.start(t, "tmux-256color")
            begin = time.monotonic()
            self.assertEqual(k.send("Escape"), "27")
            elapsed = time.monotonic() - begin
            # ncurses' own default would hold it for a whole second.
            self.assertLess(elapsed, 0.5, "Esc took %.3f s" % elapsed)

    def test_ctrl_c_is_break(self):
        with Tmux(remain_on_exit=True, alternate_screen=False) as t:
            k = self.start(t, "tmux-256color")
            self.assertEqual(k.send("a"), "97")
            t.send_keys("C-c")
            self.assertEqual(t.wait_dead(), 255)
            # The last frame stays: the console's "^C" under the last key line.
            lines = t.capture()
            self.assertIn("^C", "".join(lines), t.screen_dump(lines))


if __name__ == "__main__":
    unittest.main(verbosity=2)
