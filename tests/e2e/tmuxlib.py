# SPDX-License-Identifier: GPL-3.0-or-later
"""A small helper for end-to-end tests that drive a real binary inside tmux.

Standard library only. Every Tmux object runs its own tmux server on its own
socket (``tmux -L <unique name>``), with escape-time 10, the status line off
and an 80x25 window, and it kills only that server when it is closed.

Typical use::

    from tmuxlib import Tmux, coaxleak_bin

    with Tmux(remain_on_exit=True, alternate_screen=False) as t:
        t.start([coaxleak_bin()], env={"TERM": "xterm-256color"})
        t.wait_for_text("Hit E")
        t.send_keys("q")
        assert t.wait_dead() == 0
        cells = t.cells()          # 25 rows of 80 Cell(ch, fg, bg, bold)
        assert cells[0][0].bg == 1  # PC colour numbers: 1 is blue

API
---
Tmux(width=80, height=25, alternate_screen=True, remain_on_exit=False,
     term="tmux-256color", name=None)
    The server is started lazily by start(). ``term`` is tmux's own
    default-terminal; the program's TERM can differ (pass it in ``env``).
start(command, env=None, cwd=None)
    Runs ``command`` (a list of arguments, or one shell string) in the pane.
    ``env`` entries are set for the command only (via ``env K=V ...``).
send_keys(*keys)          tmux key names: "F8", "C-Left", "Escape", "Enter" ...
send_text(text)           literal text (send-keys -l)
capture(final=False)      the screen's text: a list of ``height`` strings
capture_escapes(final=False)   capture-pane -p -e -N output, raw
cells(final=False)        the screen as rows of Cell, colours in PC numbering
    final=True reads the last frame of a program whose pane is dead: tmux
    scrolls it up one row to write its "Pane is dead" notice, so the frame is
    read from history line -1 on. Use it after wait_dead().
screen_dump()             text of the screen with row numbers, for failures
wait_for(predicate, timeout=PATIENCE, what=...)
    Polls capture() until predicate(lines) is true; fails with a dump.
wait_for_text(text, timeout=PATIENCE)   text anywhere on the screen
wait_dead(timeout=PATIENCE)   waits until the pane's program ended (needs
                          remain_on_exit) and returns its exit status, or
                          -signal when it died of a signal
wait_keys_taken(pid=None, timeout=PATIENCE)
                          waits until the program (default: the pane's
                          process) has read every key sent so far, acted on
                          it and waits for the next, and tmux has read all it
                          wrote: in place of a sleep before a screen is
                          compared or the terminal changed under it
pane_dead_status()        (dead: bool, status: int|None, signal: int|None)
pane_pid()                pid of the pane's process
pane_format(fmt)          one tmux format of the pane, e.g. "#{alternate_on}"
child_pids(pid), wait_child(pid)   the children of a process (to signal a
                          program started by a shell in the pane)
pane_tty()                the pane's terminal device
resize(width, height)     resizes the window
scratch_dir(prefix)       a new scratch directory, removed with the server
kill()                    kills this object's own server (also on __exit__)
                          and removes its scratch directories

ShRun(t, words, env=None) runs a program under sh in the pane of ``t``: sh
records ``stty -a`` before and after it (files "before", "after"), its
standard error ("err") and its exit status; wait_finished() returns that
status once sh is done, read(name) one of the files.

Colours: tmux reports what the program sent. Cell.fg / Cell.bg give PC colour
numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
7 light grey, 8-15 the light ones); a bold 0-7 foreground counts as 8-15, as
on a terminal with only eight colours. None means the terminal's default.
Cell.ansi_fg / Cell.ansi_bg keep the terminal's own numbers. Cell.known is
False for cells tmux left out of the capture (see Cell).

Deadlines: every wait polls for its condition and returns as soon as it
holds, so its deadline only says how long a test waits before it calls the
condition failed. PATIENCE (30 s) is that default: long enough for a loaded
two-core machine running a sanitizer build, where a program's start or a
tmux round trip can take seconds, and still short beside ctest's timeout.
Nothing here measures how fast the program is; tests that do so time it
themselves (best of several tries, or processor time).
"""

import fcntl
import os
import re
import shlex
import shutil
import subprocess
import sys
import struct
import tempfile
import termios
import time
import uuid

# The SGR parameters and the PC colour numbering, shared with the benchmark.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "bench"))
from termlib import Attrs, apply_sgr, pc_colour  # noqa: E402

__all__ = ["Tmux", "ShRun", "Cell", "TmuxError", "coaxleak_bin", "coaxleak_command", "have_tmux",
           "pc_from_ansi", "parse_sgr_screen", "child_pids", "wait_child", "waiting_for_input", "PATIENCE"]

# The default deadline of every wait, in seconds (see the module's notes).
PATIENCE = 30.0


class TmuxError(AssertionError):
    pass


def have_tmux():
    return shutil.which("tmux") is not None


def coaxleak_bin():
    """Path of the built program, from COAXLEAK_BIN (set by ctest)."""
    path = os.environ.get("COAXLEAK_BIN")
    if not path:
        raise TmuxError("COAXLEAK_BIN is not set")
    return path


def coaxleak_command():
    """The words that start the built program: COAXLEAK_RUNNER's, if set (the
    emulator of a build for another CPU, e.g. "qemu-aarch64"), then the
    program's absolute path."""
    return shlex.split(os.environ.get("COAXLEAK_RUNNER", "")) + [os.path.abspath(coaxleak_bin())]


def child_pids(pid):
    """Pids of the direct children of process ``pid`` (Linux /proc)."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(x) for x in f.read().split()]
    except OSError:
        return []


def wait_child(pid, timeout=PATIENCE):
    """Waits until process ``pid`` has a child and returns its pid."""
    deadline = time.monotonic() + timeout
    while True:
        kids = child_pids(pid)
        if kids:
            return kids[0]
        if time.monotonic() > deadline:
            raise TmuxError("process %d started no child in %.1fs" % (pid, timeout))
        time.sleep(0.02)


# The system calls a program waits for a key in: poll, select, pselect6 and
# ppoll on x86-64, then pselect6 and ppoll on arm64.
_KEY_WAIT_CALLS = {"7", "23", "270", "271"} if os.uname().machine == "x86_64" else {"72", "73"}


def waiting_for_input(pid):
    """True while process ``pid`` sleeps in a wait for input (poll and the
    like). Where the kernel does not show another user's process's system
    call (/proc/PID/syscall needs the right to trace it), a sleeping
    process counts."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            call = f.read().split()[0]
    except (OSError, IndexError):
        call = None
    if call is not None and call.isdigit():
        return call in _KEY_WAIT_CALLS
    if call == "running":
        return False
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "S"
    except (OSError, IndexError):
        return False


def _tty_queues(path):
    """(bytes typed but not yet read, bytes written but not yet read by the
    other side) of terminal ``path``, or None when it cannot be opened."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        return None
    try:
        buf = struct.pack("i", 0)
        typed = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, buf))[0]
        written = struct.unpack("i", fcntl.ioctl(fd, termios.TIOCOUTQ, buf))[0]
        return typed, written
    finally:
        os.close(fd)


# Terminal colour number 0-15 to PC colour number (bits 0 and 2 swap).
pc_from_ansi = pc_colour


def _zombie_status(pid):
    """Exit status of an unreaped process (-N for signal N), or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    # fields[0] is field 3 (state); field 52 is the exit code as waitpid gives it.
    if fields[0] != "Z" or len(fields) < 50:
        return None
    code = int(fields[49])
    if code & 0x7F:
        return -(code & 0x7F)
    return (code >> 8) & 0xFF


class Cell:
    __slots__ = ("ch", "ansi_fg", "ansi_bg", "bold", "known")

    def __init__(self, ch, ansi_fg, ansi_bg, bold, known=True):
        self.ch = ch
        # False for a cell tmux did not report: past the end of what was
        # written on the line. Cells a program cleared with a colour by
        # back-colour-erase (terminals with "bce", e.g. xterm-256color) read
        # like that: tmux shows their colour but capture-pane leaves them out.
        self.known = known
        self.ansi_fg = ansi_fg  # 0-255, ("rgb", r, g, b) or None (default)
        self.ansi_bg = ansi_bg
        self.bold = bold

    @property
    def fg(self):
        c = self.ansi_fg
        if isinstance(c, int) and c < 8 and self.bold:
            c += 8
        return pc_from_ansi(c)

    @property
    def bg(self):
        return pc_from_ansi(self.ansi_bg)

    def __repr__(self):
        return "Cell(%r, fg=%r, bg=%r%s)" % (self.ch, self.fg, self.bg,
                                              ", bold" if self.bold else "")


_CSI = re.compile(r"\x1b\[([0-9;:?]*)([@-~])")
_OSC = re.compile(r"\x1b\].*?(?:\x07|\x1b\\)")


def _apply_sgr(params, attrs):
    """Updates ``attrs`` with one SGR parameter string ("1;38:5:12")."""
    apply_sgr([int(p) if p.isdigit() else 0 for p in re.split(r"[;:]", params)] if params else [], attrs)


def parse_sgr_screen(text, width=80, height=25):
    """Turns capture-pane -p -e -N output into rows of Cell.

    tmux carries the colour state from one line to the next, so the state is
    kept across lines. Rows are padded to ``width`` with default blanks.
    """
    text = _OSC.sub("", text)
    state = Attrs()
    rows = []
    for line in text.split("\n")[:height]:
        row = []
        pos = 0
        while pos < len(line):
            if line[pos] == "\x1b":
                m = _CSI.match(line, pos)
                if m:
                    if m.group(2) == "m":
                        _apply_sgr(m.group(1), state)
                    pos = m.end()
                    continue
                pos += 1
                continue
            row.append(Cell(line[pos], state.fg, state.bg, state.bold))
            pos += 1
        while len(row) < width:
            row.append(Cell(" ", None, None, False, known=False))
        rows.append(row[:width])
    while len(rows) < height:
        rows.append([Cell(" ", None, None, False, known=False) for _ in range(width)])
    return rows


class Tmux:
    def __init__(self, width=80, height=25, alternate_screen=True, remain_on_exit=False,
                 term="tmux-256color", name=None):
        self.width = width
        self.height = height
        self.alternate_screen = alternate_screen
        self.remain_on_exit = remain_on_exit
        self.term = term
        self.name = name or "coaxleak-e2e-%d-%s" % (os.getpid(), uuid.uuid4().hex[:8])
        self.target = "main"
        self._started = False
        self._tmpdir = tempfile.mkdtemp(prefix="coaxleak-tmux-")
        self._scratch = [self._tmpdir]
        self.conf = os.path.join(self._tmpdir, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -s escape-time 10\n")
            f.write("set -g status off\n")
            # The size a detached session starts with, so that the program
            # never sees another size first.
            f.write("set -g default-size %dx%d\n" % (width, height))
            f.write("set -g default-terminal %s\n" % term)
            f.write("set -g remain-on-exit %s\n" % ("on" if remain_on_exit else "off"))
            f.write("setw -g alternate-screen %s\n" % ("on" if alternate_screen else "off"))

    # --- plumbing ---
    def tmux(self, *args, check=True):
        """Runs one tmux command on this server and returns its stdout."""
        cmd = ["tmux", "-L", self.name, "-f", self.conf] + [str(a) for a in args]
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           errors="replace")
        if check and r.returncode != 0:
            raise TmuxError("tmux %s failed: %s" % (" ".join(cmd[3:]), r.stderr.strip()))
        return r.stdout

    def start(self, command, env=None, cwd=None):
        if isinstance(command, (list, tuple)):
            command = shlex.join(command)
        if env:
            command = "env " + " ".join(shlex.quote("%s=%s" % kv) for kv in env.items()) \
                + " " + command
        args = ["new-session", "-d", "-s", self.target, "-x", self.width, "-y", self.height]
        if cwd:
            args += ["-c", cwd]
        args.append(command)
        self.tmux(*args)
        self._started = True
        # The config file sets these already; repeat them for servers that were
        # started without it.
        self.tmux("set", "-s", "escape-time", "10")

    def kill(self):
        if self._started:
            self.tmux("kill-server", check=False)
            self._started = False
            # tmux leaves the socket file of a killed server behind; it is ours.
            sock = os.path.join(os.environ.get("TMUX_TMPDIR") or "/tmp", "tmux-%d" % os.getuid(), self.name)
            try:
                os.unlink(sock)
            except OSError:
                pass
        for d in self._scratch:
            shutil.rmtree(d, ignore_errors=True)
        self._scratch = []

    def scratch_dir(self, prefix="coaxleak-scratch-"):
        """A new directory for the test's files, removed with the server."""
        d = tempfile.mkdtemp(prefix=prefix)
        self._scratch.append(d)
        return d

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False

    # --- input ---
    def send_keys(self, *keys):
        self.tmux("send-keys", "-t", self.target, *keys)

    def send_text(self, text):
        self.tmux("send-keys", "-t", self.target, "-l", text)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", self.target, "-x", width, "-y", height)
        self.width, self.height = width, height

    # --- output ---
    def _range(self, final):
        if not final:
            return []
        # When a pane dies with remain-on-exit, tmux writes its notice on a
        # new line at the bottom, which scrolls the last frame up one row:
        # that frame is then history line -1 and screen rows 0..height-2.
        return ["-S", "-1", "-E", str(self.height - 2)]

    def capture(self, final=False):
        """Screen text, ``height`` lines. ``final``: the last frame of a
        program whose pane is dead (remain_on_exit)."""
        out = self.tmux("capture-pane", "-p", "-N", "-t", self.target, *self._range(final))
        lines = out.split("\n")[:self.height]
        lines += [""] * (self.height - len(lines))
        return lines

    def capture_escapes(self, final=False):
        return self.tmux("capture-pane", "-p", "-e", "-N", "-t", self.target,
                         *self._range(final))

    def cells(self, final=False):
        return parse_sgr_screen(self.capture_escapes(final), self.width, self.height)

    def screen_dump(self, lines=None):
        lines = self.capture() if lines is None else lines
        return "\n".join("%2d|%s|" % (i + 1, l) for i, l in enumerate(lines))

    def wait_for(self, predicate, timeout=PATIENCE, what="the expected screen"):
        deadline = time.monotonic() + timeout
        while True:
            lines = self.capture()
            if predicate(lines):
                return lines
            if time.monotonic() > deadline:
                raise TmuxError("timed out after %.1fs waiting for %s; screen:\n%s"
                                % (timeout, what, self.screen_dump(lines)))
            time.sleep(0.02)

    def wait_for_text(self, text, timeout=PATIENCE):
        return self.wait_for(lambda ls: any(text in l for l in ls), timeout, repr(text))

    # --- the pane's process ---
    def pane_dead_status(self):
        out = self.tmux("display-message", "-p", "-t", self.target,
                        "#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}").strip()
        dead, status, sig = (out.split("|") + ["", "", ""])[:3]
        return (dead == "1",
                int(status) if status.lstrip("-").isdigit() else None,
                int(sig) if sig.isdigit() else None)

    def wait_dead(self, timeout=PATIENCE):
        """Exit status of the pane's program; -N when it died of signal N."""
        deadline = time.monotonic() + timeout
        try:
            pid = self.pane_pid()
        except (TmuxError, ValueError):
            pid = None
        dead_since = None
        while True:
            dead, status, sig = self.pane_dead_status()
            if dead and (status is not None or sig):
                return -sig if sig else status
            # tmux can see the pane's end of file before it has reaped the
            # process (dead, no status yet); and tmux 3.3a now and then misses
            # the exit altogether (about one run in thirty, even for
            # `sh -c 'exit 3'`), leaving a zombie whose status is in /proc.
            if dead and pid is not None:
                now = time.monotonic()
                dead_since = dead_since or now
                if now - dead_since > 0.3:
                    zombie = _zombie_status(pid)
                    if zombie is not None:
                        return zombie
            if time.monotonic() > deadline:
                raise TmuxError("program still running after %.1fs (dead=%s, process %s); "
                                "screen:\n%s" % (timeout, dead, self._process_state(),
                                                   self.screen_dump()))
            time.sleep(0.02)

    def wait_keys_taken(self, pid=None, timeout=PATIENCE):
        """Waits until the program ``pid`` (default: the pane's process) has
        read every key sent to it, acted on them and waits for the next one,
        and tmux has read everything it wrote. Seen three times in a row with a
        tmux command between, so that keys tmux still held when send-keys
        returned have reached the terminal."""
        pid = self.pane_pid() if pid is None else pid
        deadline = time.monotonic() + timeout
        seen = 0
        while True:
            # A tmux round trip each time: it also lets the server write out
            # what it holds for the pane.
            queues = _tty_queues(self.pane_tty())
            idle = waiting_for_input(pid) and queues in (None, (0, 0))
            seen = seen + 1 if idle else 0
            if seen >= 3:
                return
            if time.monotonic() > deadline:
                raise TmuxError("the program has not taken its keys after %.1fs (terminal queues %s, "
                                "process %s); screen:\n%s" % (timeout, queues, self._process_state(),
                                                              self.screen_dump()))
            time.sleep(0.02)

    def _process_state(self):
        try:
            pid = self.pane_pid()
            with open("/proc/%d/stat" % pid) as f:
                return "%d state %s" % (pid, f.read().rsplit(")", 1)[1].split()[0])
        except (OSError, ValueError, TmuxError):
            return "gone"

    def pane_format(self, fmt):
        return self.tmux("display-message", "-p", "-t", self.target, fmt).strip()

    def pane_tty(self):
        return self.pane_format("#{pane_tty}")

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "-t", self.target, "#{pane_pid}").strip())


class ShRun:
    """A program under sh in the pane of ``t``: sh records ``stty -a`` before
    and after it, its standard error and its exit status, then waits (so that
    tmux still reports on a live pane). ``words`` is the program's command
    line as shell words (redirections allowed); ``env`` entries are set for
    the program only. The files live in a scratch directory of ``t``."""

    def __init__(self, t, words, env=None):
        self.t = t
        self.dir = t.scratch_dir("coaxleak-sh-")
        assigns = "".join("%s=%s " % (k, shlex.quote(v)) for k, v in (env or {}).items())
        script = ("ulimit -c 0; cd %s; stty -a > before; %s%s 2> err; echo $? > rc; "
                  "stty -a > after; echo finished; exec sleep 60"
                  % (shlex.quote(self.dir), assigns, words))
        t.start(["sh", "-c", script])

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name)) as f:
            return f.read()

    def wait_finished(self, timeout=PATIENCE):
        """The program's exit status, once sh has recorded everything."""
        self.t.wait_for_text("finished", timeout)
        return int(self.read("rc"))
