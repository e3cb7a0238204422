// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal backend: the KeySource glue.
//
// Output: whenever the program is about to wait for a key, the cells that
// changed since the last frame (console/FrameDiff.h) are copied into ncurses' stdscr at
// the terminal's top-left corner, and ncurses sends what changed in one
// write. Keys already decoded are handed out without drawing.
// Input: the terminal is in raw mode, so Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z
// arrive as bytes. They are read here and decoded by the key decoder
// (keys.h), which waits for the rest of a sequence through this loop.
#include "platform/posix/Terminal.h"

// The console first: term.h defines a macro for every capability name.
#include "console/Console.h"
#include "console/FrameDiff.h"

#include <curses.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <optional>
#include <vector>

#include "platform/posix/keys.h"
#include "platform/posix/palette.h"
#include "platform/posix/screen_size.h"
#include "platform/posix/session.h"
#include "platform/posix/signals.h"

namespace coaxleak {

namespace {

constexpr unsigned char CTRL_Z = 26;
constexpr std::size_t READ_MAX = 64;  // bytes read at a time

bool too_small() { return LINES < SCREEN_ROWS || COLS < SCREEN_COLS; }

// Waits up to `ms` for standard input; true when it can be read.
bool input_within(int ms) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return ::poll(&fd, 1, ms) > 0;
}

}  // namespace

struct Terminal::Impl {
    TerminalSession session;
    std::optional<KeyDecoder> decoder;
    FrameDiff frame;
    bool notice = false;                // the too-small notice is showing
    std::array<short, 16 * 8> pairs{};  // (fg, bg) to pair, 0 = not yet
    short next_pair = 1;
    std::deque<Key> queue;  // keys decoded but not handed out yet

    short pair_for(short fg, short bg) {
        const std::size_t i = static_cast<std::size_t>(bg) * 16 + static_cast<std::size_t>(fg);
        if (pairs[i] == 0 && next_pair < COLOR_PAIRS) {
            ::init_pair(next_pair, fg, bg);
            pairs[i] = next_pair++;
        }
        return pairs[i];
    }

    void draw_cell(int row, int col, const Cell& cell) {
        const CellLook look = look_of(cell, session.colours());
        const wchar_t text[2] = {look.ch, L'\0'};
        attr_t attr = A_NORMAL;
        if (look.bold) attr |= A_BOLD;
        if (look.reverse) attr |= A_REVERSE;
        const short pair = look.paired ? pair_for(look.fg, look.bg) : 0;
        cchar_t cc;
        ::setcchar(&cc, text, attr, pair, nullptr);
        // The bottom-right cell reports ERR but is drawn without scrolling.
        (void)::mvwadd_wch(stdscr, row, col, &cc);
    }

    void sync_size() {
        const ScreenSize size = terminal_size();  // bounded
        if (size.rows > 0) {
            tell_ncurses_size(size);
            if (size.rows != LINES || size.cols != COLS) ::resize_term(size.rows, size.cols);
        }
        frame.forget();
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
        if (!session.is_open()) return;
        if (too_small()) {
            if (!notice || frame.unknown()) {
                if (frame.unknown()) ::clearok(curscr, TRUE);
                show_notice();
                ::wrefresh(stdscr);
                notice = true;
                frame.overdrawn();
            }
            return;
        }
        if (notice) {
            notice = false;
            frame.forget();
        }
        if (!frame.next(con, [this](int r, int c, const Cell& cell) { draw_cell(r, c, cell); })) return;
        ::wmove(stdscr, con.cursor_row() - 1, con.cursor_col() - 1);
        if (frame.unknown()) ::clearok(curscr, TRUE);
        frame.sent();
        ::wrefresh(stdscr);
    }

    // Ctrl-Z or SIGTSTP: give the terminal back, stop, take it again.
    void suspend() {
        session.suspend();
        sync_size();
    }

    // Hands the decoded keys to the queue; Ctrl-Z stops the program at the
    // point where it was typed. Reading goes on after it, so the keypad mode
    // is set again at once, before the repaint (as ncurses' key reading
    // did: the terminal gets the same bytes).
    void take(const std::vector<Key>& keys) {
        for (const Key& k : keys) {
            if (k == Key::ch(CTRL_Z)) {
                suspend();
                session.keypad_for_reading();
            } else {
                queue.push_back(k);
            }
        }
    }

    // One read of what standard input holds; false at end of file or on an
    // error that is not a passing interruption.
    bool read_some(std::vector<Key>& keys) {
        session.keypad_for_reading();
        char buf[READ_MAX];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            decoder->feed(std::string_view(buf, static_cast<std::size_t>(n)), keys);
            return true;
        }
        return n < 0 && (errno == EINTR || errno == EAGAIN);
    }

    // Reads and decodes what is ready; a sequence cut between two reads (a
    // slow link splits one) waits for its rest as long as the decoder says.
    // Throws ProgramExit{HANGUP_EXIT} when the keyboard is gone.
    void read_ready() {
        std::vector<Key> keys;
        if (!read_some(keys)) throw ProgramExit{HANGUP_EXIT};
        while (decoder->waiting()) {
            if (!input_within(KeyDecoder::WAIT_MS) || !read_some(keys)) decoder->timeout(keys);
        }
        take(keys);
    }
};

Terminal::Terminal() : impl_(std::make_unique<Impl>()) {}

Terminal::~Terminal() = default;

bool Terminal::start(std::string& error) {
    Impl& t = *impl_;
    if (t.session.is_open()) return true;
    if (!t.session.open(error)) return false;
    t.decoder.emplace(t.session.colours().utf8);
    for (const auto& [seq, meaning] : t.session.described_keys()) t.decoder->bind(seq, meaning);
    t.frame.forget();
    return true;
}

void Terminal::present(const Console& screen) { impl_->present(screen); }

void Terminal::repaint_all() { impl_->frame.forget(); }

Key Terminal::wait_key(const Console& screen) {
    Impl& t = *impl_;
    for (;;) {
        if (term_signals::break_pending()) return Key::brk();
        if (term_signals::take_stop()) t.suspend();
        if (term_signals::take_resize()) t.sync_size();
        while (!t.queue.empty()) {
            const Key k = t.queue.front();
            t.queue.pop_front();
            if (!too_small() || k.kind == Key::Kind::Break) return k;
        }
        t.present(screen);

        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {term_signals::wake_fd(), POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ProgramExit{HANGUP_EXIT};
        }
        if ((fds[1].revents & POLLIN) != 0) term_signals::drain_wake();
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) throw ProgramExit{HANGUP_EXIT};
        if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) t.read_ready();
    }
}

bool Terminal::break_pending() { return term_signals::break_pending(); }

void Terminal::finish(const Console& screen) {
    Impl& t = *impl_;
    if (!t.session.is_open()) return;
    // The last frame is drawn as it is (after Ctrl-Break the screen is left
    // with its "^C", after "Q" it is empty); leaving the alternate screen
    // then shows what the shell had.
    t.present(screen);
    t.session.close();
}

}  // namespace coaxleak
