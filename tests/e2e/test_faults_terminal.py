# SPDX-License-Identifier: GPL-3.0-or-later
"""Faults from outside while the real program is in the middle of its work:
signals and Ctrl-C during an entry and in the command loop, Ctrl-Z then fg
there, the terminal resized to 60x20 and back in every screen, and the
terminal taken away under the program.

The introduction screen's own cases (every way out from it, Ctrl-Z on it,
closing its terminal, its keyboard at end of file) are in test_terminal_*.py;
these are the other states. Each program runs in its own tmux server (own
socket, escape-time 10), or on a bare pseudo-terminal where the test needs
the program as its own child.
"""

import os
import shlex
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptylib import Pty  # noqa: E402
from tmuxlib import PATIENCE, ShRun, Tmux, coaxleak_bin, have_tmux, wait_child  # noqa: E402

INTRO_MENU = " E(nter data now),  F(urther notes),  Q(uit program) ....   "
NOTES_MENU = " E(nter data now),   B(egin again),   Q(uit program) ....   "
PROMPT_A = " Enter overall length of dipole, metres ....  "
MENU_LINE = " Hit A..F to change input data.    S(tart again),   P(rint),   Q(uit) ...  "
SIX_VALUES = "20 2 10 6.4 10 7.1"  # the first worked example on one line
NOTICE = "coaxleak needs an 80x25 terminal; this one is 60x20"


def cpu_seconds(pid):
    """User plus system CPU time of a live process, from /proc/<pid>/stat."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def program_pid(t):
    """Pid of the program in the pane: the pane's process, or its child when
    tmux's shell did not exec it."""
    pid = t.pane_pid()
    with open("/proc/%d/comm" % pid) as f:
        if f.read().strip() == "coaxleak":
            return pid
    return wait_child(pid)


def process_state(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


# ---------------------------------------------------------------- the states

def to_intro(t):
    t.wait_for(lambda ls: ls[24].rstrip() == INTRO_MENU.rstrip(), what="the introduction")


def to_notes(t):
    to_intro(t)
    t.send_keys("f")
    t.wait_for(lambda ls: ls[24].rstrip() == NOTES_MENU.rstrip(), what="the notes screen")


def to_entry(t):
    """Entry A with "12" typed and not yet closed by Enter."""
    to_intro(t)
    t.send_keys("e")
    t.wait_for(lambda ls: ls[24].startswith(PROMPT_A), what="the prompt of entry A")
    t.send_text("12")
    t.wait_for(lambda ls: ls[24].rstrip() == PROMPT_A + "12", what="12 typed after the prompt")


def to_command_loop(t):
    to_intro(t)
    t.send_keys("e")
    t.wait_for(lambda ls: ls[24].startswith(PROMPT_A), what="the prompt of entry A")
    t.send_text(SIX_VALUES)
    t.send_keys("Enter")
    t.wait_for(lambda ls: ls[24].rstrip() == MENU_LINE.rstrip() and "7.100" in ls[2],
               what="the command loop")


STATES = [("entry", to_entry), ("command loop", to_command_loop)]


def visible(t):
    """The screen as (character, background, text colour of a non-blank)."""
    return [[(c.ch, c.bg, c.fg if c.ch != " " else None) for c in row] for row in t.cells()]


def wait_same_screen(test, t, before, what, timeout=PATIENCE):
    deadline = time.monotonic() + timeout
    while True:
        now = visible(t)
        if now == before:
            return
        if time.monotonic() > deadline:
            for r, (a, b) in enumerate(zip(before, now)):
                if a != b:
                    col = next(i for i, (x, y) in enumerate(zip(a, b)) if x != y)
                    test.fail("%s: row %d column %d is %r, was %r\n%s"
                              % (what, r + 1, col + 1, b[col], a[col], t.screen_dump()))
            test.fail(what)
        time.sleep(0.05)


def sh_run(t, env=None):
    """The program under sh in the pane, with `stty -a` recorded around it."""
    return ShRun(t, shlex.quote(coaxleak_bin()), env)


# (name, how, the status sh reports)
ENDINGS = [
    ("Ctrl-C key", ("keys", "C-c"), 255),
    ("SIGINT", ("signal", signal.SIGINT), 255),
    ("SIGTERM", ("signal", signal.SIGTERM), 128 + signal.SIGTERM),
    ("SIGHUP", ("signal", signal.SIGHUP), 128 + signal.SIGHUP),
]


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class EndingsInEveryState(unittest.TestCase):
    def test_each_ending_in_each_state_restores_the_terminal(self):
        for state, reach in STATES:
            for name, (how, what), want in ENDINGS:
                with self.subTest(state=state, ending=name), Tmux() as t:
                    run = sh_run(t)
                    reach(t)
                    if how == "keys":
                        t.send_keys(what)
                    else:
                        os.kill(wait_child(t.pane_pid()), what)
                    self.assertEqual(run.wait_finished(), want, t.screen_dump())
                    self.assertEqual(run.read("before"), run.read("after"),
                                     "stty -a changed after %s in the %s" % (name, state))
                    self.assertEqual(t.pane_format("#{alternate_on} #{cursor_flag}"), "0 1")


# Every other signal whose default action ends the process (SIGINT, SIGTERM
# and SIGHUP are above; the crash signals have their own test).
OTHER_ENDING_SIGNALS = [
    signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGVTALRM,
    signal.SIGPROF, signal.SIGPIPE, signal.SIGTRAP, signal.SIGSYS, signal.SIGIO, signal.SIGPWR,
    getattr(signal, "SIGSTKFLT", signal.SIGPWR), signal.SIGRTMIN, signal.SIGRTMIN + 5, signal.SIGRTMAX,
]


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class EverySignalInTheCommandLoop(unittest.TestCase):
    def test_each_ending_signal_restores_the_terminal_and_ends_by_it(self):
        for sig in dict.fromkeys(OTHER_ENDING_SIGNALS):
            with self.subTest(signal=signal.Signals(sig).name if sig in signal.Signals._value2member_map_
                              else int(sig)), Tmux() as t:
                run = sh_run(t)
                to_command_loop(t)
                os.kill(wait_child(t.pane_pid()), sig)
                self.assertEqual(run.wait_finished(), 128 + sig, t.screen_dump())
                self.assertEqual(run.read("before"), run.read("after"), "stty -a changed")
                self.assertEqual(t.pane_format("#{alternate_on} #{cursor_flag}"), "0 1")

    def test_a_file_size_limit_does_not_end_the_program(self):
        # SIGXFSZ is ignored: the limit makes a write fail, it does not end
        # the program (no printer: P appends to coaxleak.prn, which the
        # limit stops at once).
        with Tmux() as t:
            run = ShRun(t, "sh -c " + shlex.quote("ulimit -f 0; PATH=/nonexistent exec " + shlex.quote(coaxleak_bin())))
            to_command_loop(t)
            t.send_keys("p")
            t.send_keys("=")
            t.wait_for(lambda ls: "7.171" in ls[2], what="the command loop answering after P")
            t.send_keys("q")
            self.assertEqual(run.wait_finished(), 0, t.screen_dump())
            self.assertEqual(run.read("before"), run.read("after"), "stty -a changed")
            self.assertFalse(os.path.exists(run.path("coaxleak.prn")) and os.path.getsize(run.path("coaxleak.prn")))


def peak_memory_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


class HugeTerminal(unittest.TestCase):
    """A terminal that reports an enormous size, at the start or later, is
    taken as the largest the program uses (1000 columns, 500 rows): the
    screen appears, memory stays small, and the program answers its keys."""

    SIZES = [(40000, 40000), (32768, 100), (100, 32768), (65535, 65535), (10000, 10000)]

    def check_answers(self, p):
        p.send(b"f")
        p.read_until(b"B(egin again)")
        p.send(b"q")
        self.assertEqual(p.wait_exit()[0], 0)

    def test_reported_at_the_start(self):
        for rows, cols in self.SIZES:
            with self.subTest(size="%dx%d" % (cols, rows)):
                p = Pty("xterm-256color", size=(rows, cols))
                try:
                    p.read_until(b"F(urther notes)")
                    self.assertLess(peak_memory_mb(p.proc.pid), 100)
                    self.check_answers(p)
                finally:
                    p.end()

    def test_reported_by_a_resize(self):
        for rows, cols in self.SIZES:
            with self.subTest(size="%dx%d" % (cols, rows)):
                p = Pty("xterm-256color")
                try:
                    p.read_until(b"F(urther notes)")
                    p.resize(rows, cols)
                    p.read_for()
                    p.resize(25, 80)
                    p.read_for()
                    self.assertLess(peak_memory_mb(p.proc.pid), 100)
                    self.check_answers(p)
                finally:
                    p.end()


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class ResizeInEveryScreen(unittest.TestCase):
    """60x20 shows the notice; back at 80x25 the screen is as it was, and the
    program goes on where it stood."""

    def check(self, reach, then_keys, then_check, under_notice=None):
        with Tmux() as t:
            t.start([coaxleak_bin()])
            reach(t)
            before = visible(t)
            t.resize(60, 20)
            t.wait_for_text(NOTICE)
            if under_notice:
                under_notice(t)
            t.resize(80, 25)
            wait_same_screen(self, t, before, "the screen after the terminal came back to 80x25")
            then_keys(t)
            t.wait_for(then_check, what="the program going on after the resize")

    def test_introduction(self):
        self.check(to_intro, lambda t: t.send_keys("f"),
                   lambda ls: ls[24].rstrip() == NOTES_MENU.rstrip())

    def test_notes(self):
        self.check(to_notes, lambda t: t.send_keys("b"),
                   lambda ls: ls[24].rstrip() == INTRO_MENU.rstrip())

    def test_entry_keeps_the_line_being_typed(self):
        def finish(t):
            t.send_text("3")
            t.send_keys("Enter")
        # 123 went to A: its field shows it, and B asks next.
        self.check(to_entry, finish, lambda ls: ls[0][33:41] == "  123.00" and "wire diameter" in ls[24])

    def test_command_loop(self):
        self.check(to_command_loop, lambda t: t.send_keys("2"), lambda ls: ls[0][33:41] == "   20.10")

    def test_command_loop_drops_a_key_typed_under_the_notice(self):
        def two_unseen(t):
            t.send_keys("2")  # would take A from 20.00 to 20.10 unseen
            # A second small size: once its notice shows and the program
            # waits for a key again, the "2" sent before it has been read.
            t.resize(70, 25)
            t.wait_for_text("this one is 70x25")
            t.wait_keys_taken()
        # The screen as before, and the next "2" takes A to 20.10, not 20.20.
        self.check(to_command_loop, lambda t: t.send_keys("2"), lambda ls: ls[0][33:41] == "   20.10",
                   under_notice=two_unseen)


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class KeysUnderTheSizeNotice(unittest.TestCase):
    """While the notice shows, every key is dropped (ResizeInEveryScreen) but
    Ctrl-C, which ends the program, and Ctrl-Z."""

    def test_ctrl_c_ends_the_program(self):
        with Tmux() as t:
            run = sh_run(t)
            to_command_loop(t)
            t.resize(60, 20)
            t.wait_for_text(NOTICE)
            t.send_keys("C-c")
            self.assertEqual(run.wait_finished(), 255)
            # The modes as before; the size is the smaller one now.
            def modes(name):
                return [l for l in run.read(name).splitlines() if "rows" not in l]
            self.assertEqual(modes("before"), modes("after"))

    def test_ctrl_z_stops_the_program(self):
        with Tmux() as t:
            t.start(["bash", "--norc", "--noprofile", "-i"], env={"PS1": "READY$ ", "HISTFILE": "/dev/null"})
            t.wait_for_text("READY$")
            t.send_text(shlex.quote(coaxleak_bin()))
            t.send_keys("Enter")
            to_intro(t)
            t.resize(60, 20)
            t.wait_for_text(NOTICE)
            t.send_keys("C-z")
            t.wait_for_text("Stopped")
            t.resize(80, 25)
            t.send_text("fg")
            t.send_keys("Enter")
            to_intro(t)


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class SuspendInEveryState(unittest.TestCase):
    """Ctrl-Z under an interactive shell with job control, then fg: the
    terminal sane while stopped, the screen as it was after fg, and the
    program going on where it stood."""

    def check(self, reach, then_keys, then_check):
        with Tmux() as t:
            d = t.scratch_dir("coaxleak-suspend-")
            t.start(["bash", "--norc", "--noprofile", "-i"], env={"PS1": "READY$ ", "HISTFILE": "/dev/null"})
            t.wait_for_text("READY$")
            t.send_text("cd %s && stty -a > before && %s" % (shlex.quote(d), shlex.quote(coaxleak_bin())))
            t.send_keys("Enter")
            reach(t)
            before = visible(t)
            t.send_keys("C-z")
            t.wait_for_text("Stopped")
            t.send_text("stty -a > after; echo sa''ved")
            t.send_keys("Enter")
            t.wait_for_text("saved")
            with open(os.path.join(d, "before")) as a, open(os.path.join(d, "after")) as b:
                self.assertEqual(a.read(), b.read(), "stty -a while the program is stopped")
            t.send_text("fg")
            t.send_keys("Enter")
            wait_same_screen(self, t, before, "the screen after fg")
            then_keys(t)
            t.wait_for(then_check, what="the program going on after fg")

    def test_entry(self):
        def finish(t):
            t.send_text("3")
            t.send_keys("Enter")
        self.check(to_entry, finish, lambda ls: ls[0][33:41] == "  123.00")

    def test_command_loop(self):
        self.check(to_command_loop, lambda t: t.send_keys("4"), lambda ls: ls[2][33:41] == "   10.10")


class TerminalThatStopsReading(unittest.TestCase):
    """Nobody reads the program's terminal: the screens it writes fill the
    pseudo-terminal's buffer and its write waits. A signal that ends it must
    still end it at once and give the modes back."""

    ENDINGS = [
        ("SIGTERM", [signal.SIGTERM], -signal.SIGTERM),
        ("SIGHUP", [signal.SIGHUP], -signal.SIGHUP),
        ("SIGINT twice", [signal.SIGINT, signal.SIGINT], 255),
    ]

    def test_ending_signals_do_not_wait_for_the_terminal(self):
        for name, signals, want in self.ENDINGS:
            with self.subTest(name):
                p = Pty("xterm-256color", keep_slave=True)
                try:
                    p.read_until(b"Q(uit program)")
                    # F and B: most of a screen each, written to nobody, one
                    # at a time so that each is drawn.
                    deadline = time.monotonic() + PATIENCE
                    while not blocked_in_write(p.proc.pid):
                        self.assertLess(time.monotonic(), deadline, "the program's output is not stuck")
                        p.send(b"f")
                        time.sleep(0.005)
                        p.send(b"b")
                        time.sleep(0.005)
                    for sig in signals:
                        os.kill(p.proc.pid, sig)
                        time.sleep(0.1)
                    # Its write waits for ever, so any end at all is one
                    # that did not wait for the terminal.
                    code, _ = p.wait_exit()
                    self.assertEqual(code, want)
                    self.assertEqual(p.modes(), p.modes_before, "the terminal's modes after " + name)
                finally:
                    p.end()


def blocked_in_write(pid):
    """True when the process has waited in write(2) (x86-64 and arm64
    numbers) for a while, or when that cannot be seen."""
    for _ in range(10):
        try:
            with open("/proc/%d/syscall" % pid) as f:
                nr = f.read().split()[0]
        except (OSError, IndexError):
            return True
        if not nr.isdigit():
            return True
        if nr not in ("1", "64"):
            return False
        time.sleep(0.02)
    return True


@unittest.skipUnless(have_tmux(), "tmux is not installed")
class StartUp(unittest.TestCase):
    def test_lines_and_columns_in_the_environment_are_ignored(self):
        """The size is the terminal's: LINES=10 COLUMNS=40 in an 80x25 pane
        must not bring up the size notice (nor LINES=20000 gigabytes)."""
        with Tmux() as t:
            t.start([coaxleak_bin()], env={"LINES": "10", "COLUMNS": "40"})
            to_intro(t)
            self.assertNotIn("needs an 80x25", "".join(t.capture()))

    def test_a_crash_during_start_up_leaves_the_terminal_sane(self):
        """The program made to crash inside the terminal's set-up (a stand-in
        for one ncurses call, preloaded): just after the modes were changed,
        and in start_color, where a corrupted terminal description crashes."""
        shim = os.path.join(os.environ["COAXLEAK_BINARY_DIR"], "tests", "e2e", "libcrashshim.so")
        for where in ("raw", "start_color"):
            with self.subTest(where), Tmux() as t:
                run = sh_run(t, env={"LD_PRELOAD": shim, "COAXLEAK_CRASH_IN": where,
                                     "ASAN_OPTIONS": "verify_asan_link_order=0"})
                self.assertEqual(run.wait_finished(), 128 + signal.SIGSEGV, run.read("err"))
                self.assertEqual(run.read("before"), run.read("after"), "stty -a after a crash in " + where)


class TerminalTakenAway(unittest.TestCase):
    def test_keyboard_at_end_of_file_in_each_state(self):
        """The pseudo-terminal closed under an entry and under the command
        loop: the program ends with the hang-up status, having used almost
        no CPU time (it must not spin on the dead keyboard)."""
        for state, keys in [("entry", b"e12"), ("command loop", b"e" + SIX_VALUES.encode() + b"\r")]:
            with self.subTest(state):
                p = Pty("xterm-256color")
                try:
                    p.read_until(b"Q(uit program)")
                    p.send(keys)
                    out, _ = p.read_until(b"12" if state == "entry" else b"Hit A..F")
                    p.close()
                    code, cpu = p.wait_exit()
                    self.assertEqual(code, 129)
                    print("%s: CPU time of the whole run %.3f s" % (state, cpu))
                    self.assertLess(cpu, 0.5, "CPU time used")
                finally:
                    p.end()

    @unittest.skipUnless(have_tmux(), "tmux is not installed")
    def test_terminal_closed_under_the_command_loop(self):
        """The whole tmux server killed while the program waits in the
        command loop: it ends within a few seconds and its CPU time stays
        small until then."""
        t = Tmux()
        try:
            t.start([coaxleak_bin()])
            to_command_loop(t)
            pid = program_pid(t)
            cpu = cpu_seconds(pid)
            t.kill()
            deadline = time.monotonic() + PATIENCE
            while process_state(pid) not in (None, "Z"):
                cpu = cpu_seconds(pid) if process_state(pid) not in (None, "Z") else cpu
                self.assertLess(time.monotonic(), deadline, "still running after its terminal closed")
                time.sleep(0.02)
            print("command loop, terminal closed: CPU time %.3f s" % cpu)
            self.assertLess(cpu, 0.5)
        finally:
            t.kill()


if __name__ == "__main__":
    unittest.main(verbosity=2)
