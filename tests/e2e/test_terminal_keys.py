# SPDX-License-Identifier: GPL-3.0-or-later
"""Key decoding through the real terminal backend, under several TERM values.

keyecho (built beside the tests) uses the real Terminal and Console and shows
every key as the program reads it: "key N: C" for a character, "key N: 0 S"
for a key without one (PC scan code S). Each key is sent with tmux and its
line waited for before the next, so no key can run into the next one.
"""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import Pty  # noqa: E402
from tmuxlib import Tmux, have_tmux  # noqa: E402
import keytable  # noqa: E402

# How long the terminal backend waits for the rest of a sequence
# (KeyDecoder::WAIT_MS), in seconds.
SEQUENCE_WAIT = 0.025

# tmux's key names, each with what the program reads for it from the PC
# table (tests/golden/keys.txt).
KEY_NAMES = [
    "F1", "F8", "F12",
    "S-F2",       # CSI 1;2 Q
    "C-F5",       # CSI 15;5 ~
    "M-F10",      # CSI 21;3 ~
    "C-F11", "M-F12",
    "Up", "Down", "Left", "Right",
    "Home",       # fails under xterm-256color inside tmux without our binding
    "End", "PPage", "NPage", "IC", "DC",
    "C-Left",     # CSI 1;5 D: byte by byte under screen without our binding
    "C-Right", "C-Up", "C-Down", "C-Home", "C-End", "C-PPage", "C-NPage", "C-DC",
    "M-Home", "M-Up", "M-DC",
    "BTab",
    "M-a",        # Alt: Esc, then the key
    "M-Q", "M-m", "M-1", "M-0", "M--", "M-=",
    "Escape",     # a lone Esc
    "Enter", "BSpace", "Tab",
    "C-a",
    "C-s",        # raw mode: no flow control
    "C-q",
    "x", "7",
]
_TABLE = keytable.load()
KEYS = [(name, keytable.tmux_key(_TABLE, name)) for name in KEY_NAMES]

TERMS = ["tmux-256color", "screen-256color", "xterm-256color"]


def keyecho_bin():
    return os.path.join(os.environ["COAXLEAK_BINARY_DIR"], "tests", "e2e", "keyecho")


def waits_for_the_rest(p):
    """True once the program on Pty ``p`` has read all that was sent and
    waits for the rest of a sequence: in poll(2) with the backend's short
    wait (x86-64, where /proc shows the call's arguments), else with nothing
    left unread."""
    try:
        with open("/proc/%d/syscall" % p.proc.pid) as f:
            call = f.read().split()
    except OSError:
        call = []
    if os.uname().machine == "x86_64" and call and call[0].isdigit():
        return p.unread() == 0 and call[0] == "7" and int(call[3], 16) == round(SEQUENCE_WAIT * 1000)
    return p.unread() == 0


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
                # CSI with an unbound final byte, an unbound SS3 and a
                # modified key form with a parameter nobody sends: none is a
                # key. (One cut in two: test_a_sequence_in_two_reads_is_one.)
                for seq in ("\x1b[99z", "\x1bOz", "\x1b[1;9X"):
                    k.send_raw(seq)
                    self.assertEqual(k.send("x"), "120", "after %r" % seq)

    def test_a_sequence_in_two_reads_is_one(self):
        """An unknown CSI sequence whose second half comes in a later read,
        within the backend's wait for the rest, is swallowed whole. On a bare
        pseudo-terminal, where the test writes the halves itself: the second
        once keyecho has read the first. (Through tmux, two send-keys can
        come further apart than the wait on a loaded machine, and then the
        halves are rightly two keys.) A try in which the second half was not
        written within the wait of the first write's start is not counted and
        made again."""
        for term in TERMS:
            with self.subTest(term=term):
                p = Pty(term, keep_slave=True, command=[keyecho_bin()])
                try:
                    p.read_until(b"keyecho ready", limit=30)
                    out, n, tried, timely = b"", 0, 0, 0
                    while timely < 3:
                        tried += 1
                        self.assertLess(tried, 50, "no try came within %.3f s" % SEQUENCE_WAIT)
                        began = time.monotonic()
                        p.send(b"\x1b[9")
                        while not waits_for_the_rest(p) and time.monotonic() - began < SEQUENCE_WAIT:
                            os.sched_yield()
                        read_alone = waits_for_the_rest(p)
                        p.send(b"9z")
                        in_time = read_alone and time.monotonic() - began < SEQUENCE_WAIT
                        p.send(b"x")
                        n += 1
                        # Up to the line of the "x": the keys read before it
                        # are on the lines between.
                        got = {}
                        deadline = time.monotonic() + 30
                        while "120" not in got.values():
                            self.assertLess(time.monotonic(), deadline, "no key line for x: %r" % out[-300:])
                            more, _ = p.read_for(quiet=0.05, limit=1.0)
                            out += more
                            got = {int(a): b.decode() for a, b in
                                   re.findall(rb"key (\d+): (\d+(?: \d+)?)", out) if int(a) >= n}
                        if in_time:
                            timely += 1
                            self.assertEqual(got, {n: "120"}, "keys read after the halves")
                        n = max(got)
                    print("TERM=%s: %d of %d tries within the wait" % (term, timely, tried))
                finally:
                    p.end()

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
            # ncurses' own default would hold it for a whole second, every
            # time. The time seen here also holds tmux's and this test's own
            # delays, which a loaded machine stretches: the best of a few.
            took = []
            while len(took) < 5 and min(took, default=1) >= 0.5:
                begin = time.monotonic()
                self.assertEqual(k.send("Escape"), "27")
                took.append(time.monotonic() - begin)
            print("Esc answered in %s s" % ", ".join("%.3f" % s for s in took))
            self.assertLess(min(took), 0.5, "Esc took %s s" % took)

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
