#!/usr/bin/env python3
"""The program in a real pseudo-terminal: bytes and time per key.

Runs the coaxleak binary in an 80x25 pty (TERM=xterm-256color), enters the
first worked example, then sends each vary key many times and reports, per
key, the bytes the program wrote and the time from writing the key to the
last byte of its frame (the end of a frame is found by quiescence). The
output is fed through a small model of the terminal, so the script also
knows the screen after every frame and can say how few bytes could have
carried it. Further figures: start to the first complete introduction
screen, a lone Esc in a line being typed, the same vary keys at the largest
practical inputs, and as a baseline the round trip of one byte through
`cat` in the same kind of pty.

Standard library only. `--json FILE` writes every figure for scripts/run-bench.
"""

import argparse
import codecs
import fcntl
import json
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time
import tty

COLS, ROWS = 80, 25
VARY_KEYS = "1234567890-="
EXAMPLE_1 = ["20", "2", "10", "6.4", "10", "7.1"]


# ---------------------------------------------------------------------------
# A model of the terminal, enough for what ncurses sends to xterm-256color:
# cursor moves, SGR colours, erasing (with the current background, as bce
# terminals do), insert/delete, repeat, scroll regions, pending wrap.

class Screen:
    def __init__(self):
        self.full_reset()

    def full_reset(self):
        blank = self.blank_cell(None)
        self.cells = [[blank] * COLS for _ in range(ROWS)]
        self.row = self.col = 0
        self.wrap_pending = False
        self.fg = self.bg = None          # None: the terminal's default colour
        self.bold = self.reverse = False
        self.top, self.bottom = 0, ROWS - 1
        self.insert = False
        self.saved = (0, 0, None, None, False, False)
        self.last_char = " "
        self.state = "text"
        self.seq = ""
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")

    @staticmethod
    def blank_cell(bg):
        return (" ", None, bg, False, False)

    # -- visible state -----------------------------------------------------

    def attrs(self):
        return (self.fg, self.bg, self.bold, self.reverse)

    @staticmethod
    def visible(cell):
        """What a cell looks like: its character, and the colours that show.
        The text colour of a blank does not show."""
        ch, fg, bg, bold, rev = cell
        if rev:
            fg, bg = (bg if bg is not None else 0), (fg if fg is not None else 7)
        fg = 7 if fg is None else fg
        bg = 0 if bg is None else bg
        if bold and fg < 8:
            fg += 8
        if ch == " ":
            return (" ", None, bg)
        return (ch, fg, bg)

    def snapshot(self):
        return [[self.visible(c) for c in row] for row in self.cells]

    def text(self, r):
        return "".join(c[0] for c in self.cells[r])

    # -- feeding -----------------------------------------------------------

    def feed(self, data):
        for ch in self.decoder.decode(data):
            self.step(ch)

    def step(self, ch):
        st = self.state
        if st == "text":
            if ch == "\x1b":
                self.state, self.seq = "esc", ""
            elif ch < " " or ch == "\x7f":
                self.control(ch)
            else:
                self.put(ch)
        elif st == "esc":
            self.escape(ch)
        elif st == "csi":
            self.seq += ch
            if "\x40" <= ch <= "\x7e":
                self.state = "text"
                self.csi(self.seq)
        elif st == "charset":
            self.state = "text"
        elif st == "osc":
            if ch == "\x07":
                self.state = "text"
            elif ch == "\x1b":
                self.state = "osc_esc"
        elif st == "osc_esc":
            self.state = "text" if ch == "\\" else "osc"

    def control(self, ch):
        if ch == "\r":
            self.col, self.wrap_pending = 0, False
        elif ch == "\n" or ch == "\x0b" or ch == "\x0c":
            self.linefeed()
        elif ch == "\b":
            self.col, self.wrap_pending = max(0, self.col - 1), False
        elif ch == "\t":
            self.col, self.wrap_pending = min(COLS - 1, (self.col // 8 + 1) * 8), False
        # BEL, SO, SI and the rest change nothing on the screen

    def escape(self, ch):
        self.state = "text"
        if ch == "[":
            self.state = "csi"
        elif ch in "()*+":
            self.state = "charset"
        elif ch == "]":
            self.state = "osc"
        elif ch == "7":
            self.saved = (self.row, self.col) + self.attrs()
        elif ch == "8":
            self.row, self.col, self.fg, self.bg, self.bold, self.reverse = self.saved
            self.wrap_pending = False
        elif ch == "M":
            if self.row == self.top:
                self.scroll(-1)
            elif self.row > 0:
                self.row -= 1
        elif ch == "D":
            self.linefeed()
        elif ch == "E":
            self.col = 0
            self.linefeed()
        elif ch == "c":
            self.full_reset()
        # ESC = and ESC > (keypad modes) change nothing on the screen

    def linefeed(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self.scroll(1)
        elif self.row < ROWS - 1:
            self.row += 1

    def scroll(self, n):
        """Scrolls the scroll region up by n rows (down when n < 0)."""
        blank = self.blank_cell(self.bg)
        region = self.cells[self.top:self.bottom + 1]
        height = len(region)
        n = max(-height, min(height, n))
        if n > 0:
            region = region[n:] + [[blank] * COLS for _ in range(n)]
        elif n < 0:
            region = [[blank] * COLS for _ in range(-n)] + region[:height + n]
        self.cells[self.top:self.bottom + 1] = region

    def put(self, ch):
        if self.wrap_pending:
            self.col = 0
            self.linefeed()
        row = self.cells[self.row]
        cell = (ch, self.fg, self.bg, self.bold, self.reverse)
        if self.insert:
            row.insert(self.col, cell)
            row.pop()
        else:
            row[self.col] = cell
        self.last_char = ch
        if self.col == COLS - 1:
            self.wrap_pending = True
        else:
            self.col += 1

    def erase(self, r, c1, c2):
        blank = self.blank_cell(self.bg)
        for c in range(max(0, c1), min(COLS, c2)):
            self.cells[r][c] = blank

    def csi(self, seq):
        final, body = seq[-1], seq[:-1]
        private = body[:1] in ("?", ">", "!", "=")
        if private:
            body = body[1:]
        params = []
        for p in body.split(";") if body else []:
            p = p.split(":")[0]
            params.append(int(p) if p.isdigit() else 0)

        def arg(i=0, default=1):
            v = params[i] if i < len(params) else 0
            return v if v != 0 else default

        if private:
            if final in "hl" and 1049 in params:
                if final == "h":
                    self.saved = (self.row, self.col) + self.attrs()
                    for r in range(ROWS):
                        self.erase(r, 0, COLS)
                else:
                    self.row, self.col = self.saved[0], self.saved[1]
            return
        self.wrap_pending = False if final not in "mhlrtn" else self.wrap_pending
        if final in "Hf":
            self.row = min(ROWS - 1, arg(0) - 1)
            self.col = min(COLS - 1, arg(1) - 1)
        elif final == "A":
            self.row = max(0, self.row - arg())
        elif final == "B":
            self.row = min(ROWS - 1, self.row + arg())
        elif final == "C":
            self.col = min(COLS - 1, self.col + arg())
        elif final == "D":
            self.col = max(0, self.col - arg())
        elif final == "E":
            self.row, self.col = min(ROWS - 1, self.row + arg()), 0
        elif final == "F":
            self.row, self.col = max(0, self.row - arg()), 0
        elif final == "G" or final == "`":
            self.col = min(COLS - 1, arg() - 1)
        elif final == "d":
            self.row = min(ROWS - 1, arg() - 1)
        elif final == "J":
            mode = arg(0, 0)
            if mode == 0:
                self.erase(self.row, self.col, COLS)
                for r in range(self.row + 1, ROWS):
                    self.erase(r, 0, COLS)
            elif mode == 1:
                for r in range(self.row):
                    self.erase(r, 0, COLS)
                self.erase(self.row, 0, self.col + 1)
            else:
                for r in range(ROWS):
                    self.erase(r, 0, COLS)
        elif final == "K":
            mode = arg(0, 0)
            if mode == 0:
                self.erase(self.row, self.col, COLS)
            elif mode == 1:
                self.erase(self.row, 0, self.col + 1)
            else:
                self.erase(self.row, 0, COLS)
        elif final == "X":
            self.erase(self.row, self.col, self.col + arg())
        elif final == "@":
            row = self.cells[self.row]
            n = min(arg(), COLS - self.col)
            self.cells[self.row] = row[:self.col] + [self.blank_cell(self.bg)] * n + row[self.col:COLS - n]
        elif final == "P":
            row = self.cells[self.row]
            n = min(arg(), COLS - self.col)
            self.cells[self.row] = row[:self.col] + row[self.col + n:] + [self.blank_cell(self.bg)] * n
        elif final in "LM":
            if self.top <= self.row <= self.bottom:
                top = self.top
                self.top = self.row
                self.scroll(-arg() if final == "L" else arg())
                self.top = top
                self.col = 0
        elif final == "S":
            self.scroll(arg())
        elif final == "T":
            self.scroll(-arg())
        elif final == "b":
            for _ in range(arg()):
                self.put(self.last_char)
        elif final == "r":
            self.top = arg(0) - 1
            self.bottom = min(ROWS, arg(1, ROWS)) - 1
            self.row = self.col = 0
            self.wrap_pending = False
        elif final == "m":
            self.sgr(params or [0])
        elif final in "hl":
            if 4 in params:
                self.insert = final == "h"
        # t (window operations), n (reports) and the rest change nothing here

    def sgr(self, params):
        i = 0
        while i < len(params):
            p = params[i]
            if p == 0:
                self.fg = self.bg = None
                self.bold = self.reverse = False
            elif p == 1:
                self.bold = True
            elif p == 22:
                self.bold = False
            elif p == 7:
                self.reverse = True
            elif p == 27:
                self.reverse = False
            elif 30 <= p <= 37:
                self.fg = p - 30
            elif 40 <= p <= 47:
                self.bg = p - 40
            elif 90 <= p <= 97:
                self.fg = p - 90 + 8
            elif 100 <= p <= 107:
                self.bg = p - 100 + 8
            elif p == 39:
                self.fg = None
            elif p == 49:
                self.bg = None
            elif p in (38, 48):
                if i + 2 < len(params) and params[i + 1] == 5:
                    if p == 38:
                        self.fg = params[i + 2]
                    else:
                        self.bg = params[i + 2]
                    i += 2
                elif i + 4 < len(params) and params[i + 1] == 2:
                    i += 4
            i += 1


# ---------------------------------------------------------------------------
# The least bytes that could carry a frame.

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


# ---------------------------------------------------------------------------
# Golden screens of the program's own tests, to check what the model shows.

def load_golden(path):
    """Reads a golden dump (cursor line, then text, fg and bg layers)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    text = [ln[1:-1] for ln in lines[2:2 + ROWS]]
    i = lines.index("fg")
    fg = lines[i + 1:i + 1 + ROWS]
    j = lines.index("bg")
    bg = lines[j + 1:j + 1 + ROWS]
    return text, fg, bg


def pc_colour(ansi):
    """Terminal colour numbers to the console's PC numbers (bits 0 and 2 swap)."""
    return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2)


def golden_mismatch(screen, golden):
    """The first cell where the modelled screen differs from a golden dump,
    as a message, or None when they agree."""
    text, fg, bg = golden
    snap = screen.snapshot()
    for r in range(ROWS):
        for c in range(COLS):
            ch, f, b = snap[r][c]
            if ch != text[r][c]:
                return "row %d col %d: %r, golden %r" % (r + 1, c + 1, ch, text[r][c])
            if pc_colour(b) != int(bg[r][c], 16):
                return "row %d col %d: background %d, golden %s" % (r + 1, c + 1, pc_colour(b), bg[r][c])
            if ch != " " and pc_colour(f) != int(fg[r][c], 16):
                return "row %d col %d: colour %d, golden %s" % (r + 1, c + 1, pc_colour(f), fg[r][c])
    return None


# ---------------------------------------------------------------------------
# Pseudo-terminals.

def spawn(argv, env, raw=False):
    """Starts argv on a new 80x25 pty; returns (pid, master fd)."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
            if raw:
                tty.setraw(0)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    return pid, fd


def read_some(fd, timeout):
    """One read, or b"" after `timeout` seconds without a byte; None at EOF."""
    ready, _, _ = select.select([fd], [], [], timeout)
    if not ready:
        return b""
    try:
        data = os.read(fd, 65536)
    except OSError:
        return None
    return data if data else None


class Program:
    def __init__(self, binary, quiet):
        env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "COLUMNS", "LINES")}
        env["TERM"] = "xterm-256color"
        env["LC_ALL"] = "C.UTF-8"
        self.quiet = quiet
        self.screen = Screen()
        self.t_spawn = time.perf_counter()
        self.pid, self.fd = spawn([binary], env)
        self.closed = False

    def frame(self, until=None, limit=5.0):
        """Reads until `quiet` seconds pass without a byte (or, with `until`,
        until it holds for the modelled screen). Returns (bytes, time of the
        last byte or of the byte that made `until` hold)."""
        count, t_last = 0, None
        deadline = time.perf_counter() + limit
        while time.perf_counter() < deadline:
            data = read_some(self.fd, self.quiet)
            now = time.perf_counter()
            if data is None:
                self.closed = True
                break
            if not data:
                if until is None and count > 0:
                    break
                continue
            count += len(data)
            t_last = now
            self.screen.feed(data)
            if until is not None and until(self.screen):
                break
        return count, t_last

    def send(self, text):
        t = time.perf_counter()
        os.write(self.fd, text.encode())
        return t

    def key(self, text):
        """Sends keys and reads their frame: (bytes, seconds to the last byte)."""
        t0 = self.send(text)
        n, t_last = self.frame()
        return n, (t_last - t0) if t_last is not None else None

    def finish(self):
        try:
            if not self.closed:
                os.write(self.fd, b"q")
                self.frame(limit=1.0)
        except OSError:
            pass
        for _ in range(100):
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                break
            time.sleep(0.01)
        else:
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def cat_round_trip(count):
    """Round trip of one byte through `cat` in a raw-mode pty, seconds."""
    pid, fd = spawn(["/bin/cat"], dict(os.environ), raw=True)
    times = []
    try:
        time.sleep(0.05)
        while read_some(fd, 0.01):
            pass
        for _ in range(count):
            t0 = time.perf_counter()
            os.write(fd, b"x")
            got = b""
            while not got:
                data = read_some(fd, 1.0)
                if data is None:
                    raise RuntimeError("cat ended")
                got = data
            times.append(time.perf_counter() - t0)
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(fd)
    return times


# ---------------------------------------------------------------------------

def pct(values, p):
    """The p-th percentile (nearest rank) of values."""
    if not values:
        return None
    s = sorted(values)
    k = max(0, min(len(s) - 1, int(round(p / 100.0 * len(s) + 0.5)) - 1))
    return s[k]


def summary(values):
    return {"median": statistics.median(values) if values else None, "p95": pct(values, 95),
            "min": min(values) if values else None, "max": max(values) if values else None, "n": len(values)}


def vary_keys(prog, repeats, out):
    """Each vary key `repeats` times, in turns (down, up, ...) so the case
    stays near where it started; per key the bytes, the least bytes (a CUP
    per run of changed cells, and the tighter count with the cheapest moves)
    and the time to the last byte."""
    per_key = {k: {"bytes": [], "least": [], "tight": [], "latency": []} for k in VARY_KEYS}
    screen = prog.screen
    for i in range(repeats):
        for k in VARY_KEYS:
            old = screen.snapshot()
            cur0 = (screen.row, screen.col)
            colours0 = (screen.fg, screen.bg)
            n, latency = prog.key(k)
            if latency is None:
                raise RuntimeError("no frame after key %r" % k)
            new = screen.snapshot()
            cur1 = (screen.row, screen.col)
            per_key[k]["bytes"].append(n)
            per_key[k]["least"].append(least_bytes(old, new, cur0, cur1, colours0, cheap=False))
            per_key[k]["tight"].append(least_bytes(old, new, cur0, cur1, colours0, cheap=True))
            per_key[k]["latency"].append(latency)
    out.update(per_key)
    return per_key


def ms(x):
    return "%.3f" % (x * 1e3) if x is not None else "-"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--bin", default=os.path.join(here, "..", "build", "src", "platform", "posix", "coaxleak"))
    ap.add_argument("--smoke", action="store_true", help="a few keys of each kind only")
    ap.add_argument("--repeats", type=int, help="presses of each vary key (default 200, smoke 5)")
    ap.add_argument("--quiet-ms", type=float, default=20.0, help="silence that ends a frame")
    ap.add_argument("--json", help="write every figure to this file")
    args = ap.parse_args()
    repeats = args.repeats or (5 if args.smoke else 200)
    large_repeats = max(1, repeats // 5) if not args.smoke else 2
    esc_repeats = 2 if args.smoke else 10
    cat_count = 50 if args.smoke else 500
    binary = os.path.abspath(args.bin)
    if not os.access(binary, os.X_OK):
        print("termbench: no program at %s" % binary, file=sys.stderr)
        return 2
    golden_dir = os.path.join(here, "..", "tests", "golden")
    goldens = {}
    for name in ("intro", "example1"):
        path = os.path.join(golden_dir, name + ".txt")
        if os.path.exists(path):
            goldens[name] = load_golden(path)

    result = {"repeats": repeats, "quiet_ms": args.quiet_ms, "checks": {}}
    cat = cat_round_trip(cat_count)
    result["cat_round_trip"] = summary(cat)

    prog = Program(binary, args.quiet_ms / 1e3)
    try:
        # Start to the first complete introduction screen.
        if "intro" in goldens:
            n, t = prog.frame(until=lambda s: golden_mismatch(s, goldens["intro"]) is None)
            bad = golden_mismatch(prog.screen, goldens["intro"])
            result["checks"]["intro_screen"] = bad or "ok"
            prog.frame()  # anything after it
        else:
            n, t = prog.frame()
        result["start_to_intro"] = (t - prog.t_spawn) if t is not None else None
        result["start_bytes"] = n

        # Worked example 1.
        prog.key("e")
        for line in EXAMPLE_1:
            prog.key(line + "\r")
        if "example1" in goldens:
            result["checks"]["example1_screen"] = golden_mismatch(prog.screen, goldens["example1"]) or "ok"

        per_key = vary_keys(prog, repeats, {})
        result["vary"] = {k: {m: summary(v[m]) for m in ("bytes", "least", "tight", "latency")}
                          for k, v in per_key.items()}

        def pooled(m):
            return [x for v in per_key.values() for x in v[m]]

        result["vary_all"] = {m: summary(pooled(m)) for m in ("bytes", "least", "tight", "latency")}
        for m in ("least", "tight"):
            result["vary_all"]["ratio_" + m] = summary(
                [b / l for v in per_key.values() for b, l in zip(v["bytes"], v[m]) if l > 0])
        result["full_repaint_bytes"] = full_repaint_bytes(prog.screen.snapshot(),
                                                          (prog.screen.row, prog.screen.col))

        # A lone Esc in a line being typed: "A", some digits, then Esc; the
        # time until the digits are gone from the prompt bar.
        esc_times = []
        for _ in range(esc_repeats):
            prog.key("a")
            before = prog.screen.text(ROWS - 1)
            prog.key("987")
            after = prog.screen.text(ROWS - 1)
            typed = [i for i in range(COLS) if before[i] != after[i]]
            if not typed:
                raise RuntimeError("the digits typed at the prompt did not show")
            t0 = prog.send("\x1b")
            _, t = prog.frame(until=lambda s: all(s.text(ROWS - 1)[i] == " " for i in typed))
            esc_times.append((t - t0) if t is not None else float("inf"))
            prog.key("20\r")
        result["lone_esc"] = summary(esc_times)
        if "example1" in goldens:
            result["checks"]["example1_after_esc"] = golden_mismatch(prog.screen, goldens["example1"]) or "ok"

        # The largest practical inputs: 1000 m at 1000 MHz.
        prog.key("a")
        prog.key("1000\r")
        prog.key("f")
        prog.key("1000\r")
        large = vary_keys(prog, large_repeats, {})
        large_lat = [x for v in large.values() for x in v["latency"]]
        result["large"] = {"latency": summary(large_lat),
                           "per_key_median": {k: statistics.median(v["latency"]) for k, v in large.items()}}
    finally:
        prog.finish()

    report(result)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(result, f, indent=1)
    bad_checks = [k for k, v in result["checks"].items() if v != "ok"]
    return 1 if bad_checks else 0


def report(r):
    print("termbench: the program in an 80x25 pty, TERM=xterm-256color, %d presses of each vary key"
          % r["repeats"])
    c = r["cat_round_trip"]
    print("  cat round trip (raw pty)        median %s ms   p95 %s ms" % (ms(c["median"]), ms(c["p95"])))
    print("  start to introduction screen    %s ms (%d bytes)" % (ms(r["start_to_intro"]), r["start_bytes"]))
    print("  key    bytes med/p95   least  ratio   tight  ratio   key to last byte med/p95 ms")

    def line(name, v):
        b, lc, lt = v["bytes"]["median"], v["least"]["median"], v["tight"]["median"]
        print("  %-4s %6d / %-6d %6d  %5.2f  %6d  %5.2f   %s / %s" % (
            name, b, v["bytes"]["p95"], lc, b / lc if lc else float("nan"), lt,
            b / lt if lt else float("nan"), ms(v["latency"]["median"]), ms(v["latency"]["p95"])))

    for k, v in r["vary"].items():
        line(k, v)
    line("all", r["vary_all"])
    print("  (least: a CUP per run of changed cells, the colour changes, the text, the final CUP;")
    print("   tight: the same with the cheapest moves and erases)")
    print("  full repaint of the 2,000 cells %d bytes" % r["full_repaint_bytes"])
    e = r["lone_esc"]
    print("  lone Esc to line erased         median %s ms   p95 %s ms" % (ms(e["median"]), ms(e["p95"])))
    g = r["large"]["latency"]
    print("  1000 m at 1000 MHz, vary keys   median %s ms   p95 %s ms" % (ms(g["median"]), ms(g["p95"])))
    for k, v in r["checks"].items():
        print("  check %-20s %s" % (k, v))


if __name__ == "__main__":
    sys.exit(main())
