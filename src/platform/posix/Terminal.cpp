// The ncurses terminal backend.
//
// Output: whenever the program is about to wait for a key, the cells that
// changed since the last frame are copied into stdscr at the terminal's
// top-left corner, and ncurses sends what changed in one write. Keys already
// decoded are handed out without drawing.
// Input: the terminal is in raw mode, so Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z
// arrive as bytes; ncurses turns escape sequences into key codes, and the
// xterm forms of the cursor, editing and function keys are bound here
// explicitly because terminfo entries disagree about them.
// Signals: the handlers only set flags and wake the key wait through a pipe,
// except for the ones that end the program, which give the terminal back
// with async-signal-safe calls and then re-raise.
#include "platform/posix/Terminal.h"

// The console first: term.h defines a macro for every capability name.
#include "console/Console.h"

#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#undef lines
#undef columns

namespace coaxleak {

namespace {

// ---------------------------------------------------------------------------
// State shared with the signal handlers. Written before the handlers are
// installed, read by them; the flags are the only thing they write.

constexpr std::size_t EXIT_SEQ_MAX = 256;

struct SignalShared {
    termios saved{};             // the terminal's modes as we found them
    volatile sig_atomic_t have_saved = 0;
    char exit_seq[EXIT_SEQ_MAX]{};  // sgr0, cnorm, rmkx, rmcup
    std::size_t exit_len = 0;
    int wake_read = -1, wake_write = -1;  // self-pipe that ends the key wait
    volatile sig_atomic_t brk = 0;        // SIGINT
    volatile sig_atomic_t stop = 0;       // SIGTSTP from outside
    volatile sig_atomic_t cont = 0;       // SIGCONT
    volatile sig_atomic_t winch = 0;      // SIGWINCH
};
SignalShared g_sig;

void wake() {
    if (g_sig.wake_write >= 0) {
        const char b = 0;
        const ssize_t n = ::write(g_sig.wake_write, &b, 1);
        (void)n;  // a full pipe already wakes the wait
    }
}

// Async-signal-safe: the exit strings, then the saved modes.
void give_back_tty_raw() {
    std::size_t off = 0;
    while (off < g_sig.exit_len) {
        const ssize_t n = ::write(STDOUT_FILENO, g_sig.exit_seq + off, g_sig.exit_len - off);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        off += static_cast<std::size_t>(n);
    }
    if (g_sig.have_saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_sig.saved);
}

void reraise(int sig) {
    struct sigaction sa{};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

extern "C" void on_fatal(int sig) {
    const int saved_errno = errno;
    give_back_tty_raw();
    reraise(sig);
    errno = saved_errno;  // only reached for signals whose default is to ignore
}

extern "C" void on_interrupt(int) {
    const int saved_errno = errno;
    if (g_sig.brk) {
        // A second interrupt while the first is still unanswered: the
        // program is not reading keys or writing, so end it here.
        give_back_tty_raw();
        ::_exit(255);
    }
    g_sig.brk = 1;
    wake();
    errno = saved_errno;
}

extern "C" void on_flag(int sig) {
    const int saved_errno = errno;
    if (sig == SIGTSTP) g_sig.stop = 1;
    if (sig == SIGCONT) g_sig.cont = 1;
    if (sig == SIGWINCH) g_sig.winch = 1;
    wake();
    errno = saved_errno;
}

constexpr std::array FATAL_SIGNALS{SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::array FLAG_SIGNALS{SIGTSTP, SIGCONT, SIGWINCH};

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    ::sigaction(sig, &sa, nullptr);
}

void install_handlers() {
    // SA_RESETHAND: a fault inside the handler itself ends the program at once.
    for (int s : FATAL_SIGNALS) install(s, on_fatal, static_cast<int>(SA_NODEFER | SA_RESETHAND));
    // SA_RESTART keeps ncurses' own writes going; the key wait uses poll(),
    // which a signal always interrupts.
    for (int s : FLAG_SIGNALS) install(s, on_flag, SA_RESTART);
    install(SIGINT, on_interrupt, SA_RESTART);
}

void remove_handlers() {
    for (int s : FATAL_SIGNALS) install(s, SIG_DFL, 0);
    for (int s : FLAG_SIGNALS) install(s, SIG_DFL, 0);
    install(SIGINT, SIG_DFL, 0);
}

// ---------------------------------------------------------------------------
// Keys.

// The keys without a character, by identity; each has a PC scan code alone
// and with Shift, Ctrl and Alt (0 where the PC keyboard gives none of its own).
enum KeyId : int {
    K_F1, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12,
    K_HOME, K_UP, K_PGUP, K_LEFT, K_RIGHT, K_END, K_DOWN, K_PGDN, K_INS, K_DEL,
    K_COUNT
};

struct ScanCodes {
    unsigned char plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, K_COUNT> SCAN{{
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106}, {62, 87, 97, 107},
    {63, 88, 98, 108}, {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 0, 119, 151},  // Home
    {72, 0, 141, 152},  // Up
    {73, 0, 132, 153},  // PgUp
    {75, 0, 115, 155},  // Left
    {77, 0, 116, 157},  // Right
    {79, 0, 117, 159},  // End
    {80, 0, 145, 160},  // Down
    {81, 0, 118, 161},  // PgDn
    {82, 0, 146, 162},  // Ins
    {83, 0, 147, 163},  // Del
}};

// Modifier bits as xterm numbers them (parameter m - 1).
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;

// Alt wins over Ctrl, Ctrl over Shift; a combination the PC keyboard has no
// code for gives the key's plain code.
unsigned char scan_for(int id, int mods) {
    const ScanCodes& s = SCAN[static_cast<std::size_t>(id)];
    unsigned char code = s.plain;
    if ((mods & MOD_ALT) != 0) code = s.alt;
    else if ((mods & MOD_CTRL) != 0) code = s.ctrl;
    else if ((mods & MOD_SHIFT) != 0) code = s.shift;
    return code != 0 ? code : s.plain;
}

// Key codes of our own bindings: BOUND_BASE + id * 8 + modifiers.
constexpr int BOUND_BASE = 0x4000;
constexpr int BOUND_BACKTAB = BOUND_BASE + K_COUNT * 8;
constexpr int bound_code(int id, int mods) { return BOUND_BASE + id * 8 + mods; }

constexpr unsigned char SCAN_BACKTAB = 15;
constexpr int ESC_WAIT_MS = 25;  // how long a lone Esc waits for the rest of a sequence
constexpr unsigned char SCAN_CTRL_2 = 3;  // Ctrl-2 / Ctrl-@: character 0 on a PC

// Alt with a letter, a digit, "-" or "=".
unsigned char alt_scan(int c) {
    static constexpr const char* ROWS[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr unsigned char FIRST[] = {16, 30, 44};
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t i = 0; ROWS[r][i] != '\0'; ++i)
            if (ROWS[r][i] == c) return static_cast<unsigned char>(FIRST[r] + i);
    if (c >= '1' && c <= '9') return static_cast<unsigned char>(120 + (c - '1'));
    if (c == '0') return 129;
    if (c == '-') return 130;
    if (c == '=') return 131;
    return 0;
}

// xterm's sequences: "CSI 1 ; m X" / "CSI n ; m ~" for the modified keys.
struct SeqKey {
    int id;
    char final_byte;  // for CSI 1;m X forms, or 0
    int tilde;        // for CSI n;m ~ forms, or 0
};

constexpr std::array<SeqKey, K_COUNT> SEQ{{
    {K_F1, 'P', 11}, {K_F2, 'Q', 12}, {K_F3, 'R', 13}, {K_F4, 'S', 14},
    {K_F5, 0, 15}, {K_F6, 0, 17}, {K_F7, 0, 18}, {K_F8, 0, 19}, {K_F9, 0, 20},
    {K_F10, 0, 21}, {K_F11, 0, 23}, {K_F12, 0, 24},
    {K_HOME, 'H', 1}, {K_UP, 'A', 0}, {K_PGUP, 0, 5}, {K_LEFT, 'D', 0}, {K_RIGHT, 'C', 0},
    {K_END, 'F', 4}, {K_DOWN, 'B', 0}, {K_PGDN, 0, 6}, {K_INS, 0, 2}, {K_DEL, 0, 3},
}};

void bind(const char* seq, int code) { ::define_key(seq, code); }

void bind_xterm_keys() {
    char buf[32];
    for (const SeqKey& k : SEQ) {
        for (int m = 1; m <= 8; ++m) {
            const int mods = m - 1;
            const int code = bound_code(k.id, mods);
            if (k.final_byte != 0) {
                if (m == 1) {
                    std::snprintf(buf, sizeof buf, "\033[%c", k.final_byte);
                    bind(buf, code);
                    std::snprintf(buf, sizeof buf, "\033O%c", k.final_byte);
                    bind(buf, code);
                } else {
                    std::snprintf(buf, sizeof buf, "\033[1;%d%c", m, k.final_byte);
                    bind(buf, code);
                }
            }
            if (k.tilde != 0) {
                if (m == 1) std::snprintf(buf, sizeof buf, "\033[%d~", k.tilde);
                else std::snprintf(buf, sizeof buf, "\033[%d;%d~", k.tilde, m);
                bind(buf, code);
            }
        }
    }
    // rxvt's Home and End.
    bind("\033[7~", bound_code(K_HOME, 0));
    bind("\033[8~", bound_code(K_END, 0));
    bind("\033[Z", BOUND_BACKTAB);
}

// What one ncurses key code means: None when it is not a key at all.
struct Decoded {
    enum class What { None, Key, Ident } what = What::None;
    Key key{};
    int id = -1, mods = 0;  // for Ident
};

Decoded ident(int id, int mods) {
    Decoded d;
    d.what = Decoded::What::Ident;
    d.id = id;
    d.mods = mods;
    return d;
}

Decoded key(Key k) {
    Decoded d;
    d.what = Decoded::What::Key;
    d.key = k;
    return d;
}

// ncurses' own key codes (from terminfo) and ours (from bind_xterm_keys).
Decoded decode_code(int c) {
    if (c >= BOUND_BASE && c < BOUND_BACKTAB) {
        const int rel = c - BOUND_BASE;
        return ident(rel / 8, rel % 8);
    }
    if (c == BOUND_BACKTAB || c == KEY_BTAB) return key(Key::scan(SCAN_BACKTAB));
    if (c >= KEY_F(1) && c <= KEY_F(63)) {
        // xterm's terminfo numbers F13-F24 as Shift-F1..F12, then Ctrl,
        // Ctrl-Shift, Alt, Alt-Shift in blocks of twelve.
        static constexpr int BLOCK_MODS[] = {0, MOD_SHIFT, MOD_CTRL, MOD_CTRL | MOD_SHIFT, MOD_ALT,
                                             MOD_ALT | MOD_SHIFT};
        const int n = c - KEY_F(1);
        return ident(K_F1 + n % 12, BLOCK_MODS[n / 12]);
    }
    switch (c) {
        case KEY_HOME: case KEY_A1: return ident(K_HOME, 0);
        case KEY_UP: return ident(K_UP, 0);
        case KEY_PPAGE: case KEY_A3: return ident(K_PGUP, 0);
        case KEY_LEFT: return ident(K_LEFT, 0);
        case KEY_RIGHT: return ident(K_RIGHT, 0);
        case KEY_END: case KEY_C1: return ident(K_END, 0);
        case KEY_DOWN: return ident(K_DOWN, 0);
        case KEY_NPAGE: case KEY_C3: return ident(K_PGDN, 0);
        case KEY_IC: return ident(K_INS, 0);
        case KEY_DC: return ident(K_DEL, 0);
        case KEY_SHOME: return ident(K_HOME, MOD_SHIFT);
        case KEY_SR: return ident(K_UP, MOD_SHIFT);
        case KEY_SPREVIOUS: return ident(K_PGUP, MOD_SHIFT);
        case KEY_SLEFT: return ident(K_LEFT, MOD_SHIFT);
        case KEY_SRIGHT: return ident(K_RIGHT, MOD_SHIFT);
        case KEY_SEND: return ident(K_END, MOD_SHIFT);
        case KEY_SF: return ident(K_DOWN, MOD_SHIFT);
        case KEY_SNEXT: return ident(K_PGDN, MOD_SHIFT);
        case KEY_SIC: return ident(K_INS, MOD_SHIFT);
        case KEY_SDC: return ident(K_DEL, MOD_SHIFT);
        case KEY_B2: return key(Key::scan(76));  // keypad centre
        case KEY_ENTER: return key(Key::ch(13));
        case KEY_BACKSPACE: return key(Key::ch(8));
        default: break;
    }
    if (c == 127) return key(Key::ch(8));
    if (c == 3) return key(Key::brk());
    if (c == 0) return key(Key::scan(SCAN_CTRL_2));
    if (c > 0 && c < 256) return key(Key::ch(static_cast<unsigned char>(c)));
    return {};  // KEY_RESIZE, mouse and other codes the PC has no key for
}

// ---------------------------------------------------------------------------
// Output.

// PC colour numbers to the terminal's: bits 0 (blue) and 2 (red) swap.
constexpr short ansi_colour(int c) {
    return static_cast<short>((c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2));
}

// The PC character set's upper half, for terminals that can show it.
constexpr wchar_t CP437_HIGH[] =
    L"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    L"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    L"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
static_assert(sizeof CP437_HIGH / sizeof CP437_HIGH[0] == 129);

const char* cap(const char* name) {
    const char* s = ::tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1))) return nullptr;
    return s;
}

void append_cap(const char* name) {
    const char* s = cap(name);
    if (s == nullptr) return;
    const std::size_t n = std::strlen(s);
    if (g_sig.exit_len + n >= EXIT_SEQ_MAX) return;
    std::memcpy(g_sig.exit_seq + g_sig.exit_len, s, n);
    g_sig.exit_len += n;
}

}  // namespace

// ---------------------------------------------------------------------------

struct Terminal::Impl {
    SCREEN* screen = nullptr;
    bool started = false;
    bool colour = false;      // any colours at all
    bool colours16 = false;   // the light colours as colours of their own
    bool utf8 = false;        // the locale can show the PC's upper half
    std::array<short, 16 * 8> pairs{};  // (fg, bg) to pair, 0 = not yet
    short next_pair = 1;

    // What the terminal shows, to skip idle repaints.
    bool painted = false;     // stdscr holds the console's current screen
    bool full_repaint = true; // the terminal's picture is unknown
    bool notice = false;      // the too-small notice is showing
    std::uint64_t generation = 0;
    int cursor_col = 0, cursor_row = 0;
    std::array<Cell, SCREEN_COLS * SCREEN_ROWS> shown{};  // what stdscr holds, while painted

    // Keys decoded but not handed out yet.
    static constexpr std::size_t QUEUE = 64;
    std::array<Key, QUEUE> queue{};
    std::size_t q_head = 0, q_size = 0;

    void push(Key k) {
        if (q_size == QUEUE) return;
        queue[(q_head + q_size) % QUEUE] = k;
        ++q_size;
    }
    Key pop() {
        const Key k = queue[q_head];
        q_head = (q_head + 1) % QUEUE;
        --q_size;
        return k;
    }

    short pair_for(short fg, short bg) {
        const std::size_t i = static_cast<std::size_t>(bg) * 16 + static_cast<std::size_t>(fg);
        if (pairs[i] == 0 && next_pair < COLOR_PAIRS) {
            ::init_pair(next_pair, fg, bg);
            pairs[i] = next_pair++;
        }
        return pairs[i];
    }

    void draw_cell(int row, int col, const Cell& cell) {
        const auto ch = static_cast<unsigned char>(cell.ch);
        wchar_t text[2] = {L' ', L'\0'};
        if (ch >= 32 && ch < 127) text[0] = static_cast<wchar_t>(ch);
        else if (ch >= 128) text[0] = utf8 ? CP437_HIGH[ch - 128] : L'?';
        attr_t attr = A_NORMAL;
        short pair = 0;
        if (colour) {
            int fg = cell.fg;
            if (!colours16 && fg >= 8) {
                attr |= A_BOLD;
                fg &= 7;
            }
            pair = pair_for(ansi_colour(fg), ansi_colour(cell.bg & 7));
        } else {
            if (cell.fg >= 8) attr |= A_BOLD;
            if (cell.bg != 0) attr |= A_REVERSE;
        }
        cchar_t cc;
        ::setcchar(&cc, text, attr, pair, nullptr);
        // The bottom-right cell reports ERR but is drawn without scrolling.
        (void)::mvwadd_wch(stdscr, row, col, &cc);
    }

    void sync_size() {
        winsize ws{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            if (ws.ws_row != LINES || ws.ws_col != COLS) ::resize_term(ws.ws_row, ws.ws_col);
        }
        full_repaint = true;
        painted = false;
    }

    void show_notice() {
        ::wattr_set(stdscr, A_NORMAL, 0, nullptr);
        ::werase(stdscr);
        char msg[96];
        std::snprintf(msg, sizeof msg, "coaxleak needs an 80x25 terminal; this one is %dx%d", COLS, LINES);
        ::mvwaddnstr(stdscr, 0, 0, msg, -1);
        ::wmove(stdscr, 0, 0);
    }

    void present(const Console& con) {
        if (!started) return;
        if (LINES < SCREEN_ROWS || COLS < SCREEN_COLS) {
            if (!notice || full_repaint) {
                if (full_repaint) ::clearok(curscr, TRUE);
                show_notice();
                ::wrefresh(stdscr);
                notice = true;
                full_repaint = false;
                painted = false;
            }
            return;
        }
        if (notice) {
            notice = false;
            full_repaint = true;
            painted = false;
        }
        const bool cells_changed = !painted || con.generation() != generation;
        const bool cursor_moved = con.cursor_col() != cursor_col || con.cursor_row() != cursor_row;
        if (!cells_changed && !cursor_moved && !full_repaint) return;
        if (cells_changed) {
            // Only cells that differ from the last frame are handed to ncurses:
            // formatting all 2,000 of them cost more than the rest of a key's work.
            const bool all = !painted || full_repaint;
            for (int r = 1; r <= SCREEN_ROWS; ++r)
                for (int c = 1; c <= SCREEN_COLS; ++c) {
                    const Cell& cell = con.cell(c, r);
                    Cell& was = shown[static_cast<std::size_t>((r - 1) * SCREEN_COLS + (c - 1))];
                    if (all || !(cell == was)) {
                        draw_cell(r - 1, c - 1, cell);
                        was = cell;
                    }
                }
            generation = con.generation();
            painted = true;
        }
        cursor_col = con.cursor_col();
        cursor_row = con.cursor_row();
        ::wmove(stdscr, cursor_row - 1, cursor_col - 1);
        if (full_repaint) ::clearok(curscr, TRUE);
        full_repaint = false;
        ::wrefresh(stdscr);
    }

    // Ctrl-Z or SIGTSTP: give the terminal back, stop, take it again.
    void suspend() {
        ::endwin();
        if (g_sig.have_saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_sig.saved);
        install(SIGTSTP, SIG_DFL, 0);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTSTP);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(SIGTSTP);  // stops here until SIGCONT (not at all when orphaned)
        install(SIGTSTP, on_flag, SA_RESTART);
        g_sig.stop = 0;
        g_sig.cont = 0;
        // The first refresh after endwin() takes the terminal's modes back.
        ::reset_prog_mode();
        sync_size();
    }

    // Decodes every key that is ready, without blocking, into the queue.
    void read_ready() {
        while (q_size + 1 < QUEUE) {
            const int c = ::wgetch(stdscr);
            if (c == ERR) return;
            if (c == KEY_RESIZE) {
                sync_size();
                continue;
            }
            if (c == 26) {  // Ctrl-Z
                suspend();
                continue;
            }
            if (c == 27) {
                escape();
                continue;
            }
            if (utf8 && c >= 0xC2 && c <= 0xF4) {
                utf8_char(c);
                continue;
            }
            const Decoded d = decode_code(c);
            if (d.what == Decoded::What::Key) push(d.key);
            else if (d.what == Decoded::What::Ident) push(Key::scan(scan_for(d.id, d.mods)));
        }
    }

    // A character typed in UTF-8: the PC character of the same picture, or
    // nothing when the PC character set has none.
    void utf8_char(int lead) {
        const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        auto cp = static_cast<char32_t>(lead & (0x3F >> more));
        for (int i = 0; i < more; ++i) {
            const int b = next_byte_soon();
            if (b == ERR || (b & 0xC0) != 0x80) {
                if (b != ERR) ::ungetch(b);
                return;
            }
            cp = (cp << 6) | static_cast<char32_t>(b & 0x3F);
        }
        for (std::size_t i = 0; i < 128; ++i) {
            if (static_cast<char32_t>(CP437_HIGH[i]) == cp) {
                push(Key::ch(static_cast<unsigned char>(128 + i)));
                return;
            }
        }
    }

    // The next byte of a sequence that may still be on its way (a slow
    // link can split one): waits as long as ncurses does for an Esc.
    static int next_byte_soon() {
        int c = ::wgetch(stdscr);
        if (c != ERR) return c;
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (::poll(&fd, 1, ESC_WAIT_MS) > 0) c = ::wgetch(stdscr);
        return c;
    }

    // An Esc that ncurses could not match: a lone Esc, Alt with the next key,
    // or an unknown escape sequence.
    void escape() {
        const int n = ::wgetch(stdscr);
        if (n == ERR) {
            push(Key::ch(27));
            return;
        }
        if (n == '[' || n == 'O') {
            // An unknown control sequence: swallowed up to its final byte.
            if (n == 'O') {
                (void)next_byte_soon();
                return;
            }
            for (int i = 0; i < 32; ++i) {
                const int b = next_byte_soon();
                if (b == ERR || (b >= 0x40 && b <= 0x7E)) return;
            }
            return;
        }
        if (n == 27) {
            // Esc, Esc: the first is a key; the second starts afresh.
            push(Key::ch(27));
            ::ungetch(n);
            return;
        }
        const Decoded d = decode_code(n);
        if (d.what == Decoded::What::Ident) {
            push(Key::scan(scan_for(d.id, d.mods | MOD_ALT)));
        } else if (d.what == Decoded::What::Key && d.key.kind == Key::Kind::Char) {
            const unsigned char a = alt_scan(d.key.code);
            if (a != 0) push(Key::scan(a));
            // Alt with any other character has no PC code: dropped.
        }
    }
};

Terminal::Terminal() : impl_(std::make_unique<Impl>()) {}

Terminal::~Terminal() {
    if (impl_->started) {
        ::endwin();
        if (g_sig.have_saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_sig.saved);
        remove_handlers();
    }
}

bool Terminal::start(std::string& error) {
    if (impl_->started) return true;
    if (::isatty(STDIN_FILENO) == 0) {
        error = "standard input is not a terminal";
        return false;
    }
    if (::isatty(STDOUT_FILENO) == 0) {
        error = "standard output is not a terminal";
        return false;
    }
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        error = "TERM is not set";
        return false;
    }
    // Check the terminal type before ncurses touches the screen.
    {
        int err = 0;
        if (::setupterm(term, STDOUT_FILENO, &err) != 0) {
            error = std::string("unknown terminal type TERM=") + term;
            return false;
        }
        const bool usable = cap("cup") != nullptr && cap("clear") != nullptr;
        g_sig.exit_len = 0;
        append_cap("sgr0");
        append_cap("cnorm");
        append_cap("rmkx");
        append_cap("rmcup");
        ::del_curterm(cur_term);
        if (!usable) {
            error = std::string("the terminal TERM=") + term + " cannot place the cursor";
            return false;
        }
    }
    if (::tcgetattr(STDIN_FILENO, &g_sig.saved) != 0) {
        error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return false;
    }
    g_sig.have_saved = 1;

    std::setlocale(LC_CTYPE, "");
    impl_->utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;

    int pipefd[2];
    if (::pipe(pipefd) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        g_sig.have_saved = 0;
        return false;
    }
    for (int fd : pipefd) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    g_sig.wake_read = pipefd[0];
    g_sig.wake_write = pipefd[1];

    ::set_escdelay(ESC_WAIT_MS);
    impl_->screen = ::newterm(term, stdout, stdin);
    if (impl_->screen == nullptr) {
        error = std::string("cannot start the terminal TERM=") + term;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_sig.saved);
        g_sig.have_saved = 0;
        return false;
    }
    ::set_term(impl_->screen);
    ::raw();
    ::noecho();
    ::nonl();
    ::keypad(stdscr, TRUE);
    ::nodelay(stdscr, TRUE);
    ::intrflush(stdscr, FALSE);
    ::meta(stdscr, TRUE);
    ::set_escdelay(ESC_WAIT_MS);
    if (::has_colors()) {
        ::start_color();
        // Every cell is drawn with a pair of its own; pair 0 as the terminal's
        // default makes the attribute reset that ends each refresh 14 bytes
        // instead of 24 (sgr0 and op, without setting grey on black again).
        ::use_default_colors();
        impl_->colour = COLORS >= 8 && COLOR_PAIRS >= 2;
        impl_->colours16 = COLORS >= 16;
    }
    bind_xterm_keys();
    // Until its first endwin(), ncurses flushes after every cursor movement,
    // so a frame reached the terminal as five or six writes. Leaving and
    // taking the screen once, before anything is drawn, makes each refresh
    // a single write.
    ::endwin();
    ::wrefresh(stdscr);
    install_handlers();
    impl_->started = true;
    impl_->full_repaint = true;
    return true;
}

void Terminal::present(const Console& screen) { impl_->present(screen); }

Key Terminal::wait_key(const Console& screen) {
    Impl& t = *impl_;
    for (;;) {
        if (g_sig.brk) return Key::brk();
        if (g_sig.stop) {
            g_sig.stop = 0;
            t.suspend();
        }
        if (g_sig.winch || g_sig.cont) {
            g_sig.winch = 0;
            g_sig.cont = 0;
            t.sync_size();
        }
        if (t.q_size > 0) return t.pop();
        t.present(screen);

        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_sig.wake_read, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ProgramExit{HANGUP_EXIT};
        }
        if ((fds[1].revents & POLLIN) != 0) {
            char buf[64];
            while (::read(g_sig.wake_read, buf, sizeof buf) > 0) {
            }
        }
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) throw ProgramExit{HANGUP_EXIT};
        if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
            int avail = 0;
            if (::ioctl(STDIN_FILENO, FIONREAD, &avail) != 0 || avail == 0) {
                // Readable with nothing to read: end of file or hang-up.
                throw ProgramExit{HANGUP_EXIT};
            }
            t.read_ready();
        }
    }
}

bool Terminal::break_pending() { return g_sig.brk != 0; }

void Terminal::finish(const Console& screen, int /*exit_code*/) {
    Impl& t = *impl_;
    if (!t.started) return;
    // The last frame is drawn as it is (after Ctrl-Break the screen is left
    // with its "^C", after "Q" it is empty); leaving the alternate screen
    // then shows what the shell had.
    t.present(screen);
    ::endwin();
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_sig.saved);
    remove_handlers();
    ::delscreen(t.screen);
    t.screen = nullptr;
    t.started = false;
    g_sig.have_saved = 0;
    g_sig.brk = 0;
    ::close(g_sig.wake_read);
    ::close(g_sig.wake_write);
    g_sig.wake_read = g_sig.wake_write = -1;
}

}  // namespace coaxleak
