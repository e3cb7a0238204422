// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/session.h"

#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/posix/screen_size.h"
#include "platform/posix/signals.h"

namespace coaxleak {

namespace {

const char* cap(const char* name) {
    const char* s = ::tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1))) return nullptr;
    return s;
}

// The strings that undo the screen's set-up, for the fatal-signal handlers.
// An environment variable as it was found, put back when this goes.
class EnvValue {
public:
    explicit EnvValue(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
    }
    ~EnvValue() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

std::string exit_strings() {
    std::string seq;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"})
        if (const char* s = cap(name)) seq += s;
    return seq;
}

}  // namespace

bool TerminalSession::open(std::string& error) {
    if (open_) return true;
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
    // The size comes from the terminal only, bounded (screen_size.h):
    // LINES and COLUMNS in the environment could name any size, and so can
    // the terminal itself. ncurses is told the bounded size (below), never
    // left to ask the terminal itself.
    ::use_env(TRUE);
    ::use_tioctl(FALSE);

    // Check the terminal type before ncurses touches the screen.
    std::string exit_seq;
    ScreenSize size = terminal_size();  // else the description's, else 24x80 as ncurses would
    {
        int err = 0;
        if (::setupterm(term, STDOUT_FILENO, &err) != 0) {
            error = std::string("unknown terminal type TERM=") + term;
            return false;
        }
        const bool usable = cap("cup") != nullptr && cap("clear") != nullptr;
        exit_seq = exit_strings();
        if (size.rows == 0) size = bounded_size(::tigetnum("lines"), ::tigetnum("cols"));
        if (size.rows == 0) size = {24, 80};
        ::del_curterm(cur_term);
        if (!usable) {
            error = std::string("the terminal TERM=") + term + " cannot place the cursor";
            return false;
        }
    }

    // From here on every step pushes its inverse. First the handlers and
    // the modes as found, so that whatever happens next gives them back.
    term_signals::install();
    push(term_signals::remove);
    termios modes{};
    if (::tcgetattr(STDIN_FILENO, &modes) != 0) {
        error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        close();
        return false;
    }
    term_signals::keep_modes(modes);
    push([] {
        term_signals::restore_modes();
        term_signals::forget_modes();
    });

    int pipefd[2];
    if (::pipe(pipefd) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        close();
        return false;
    }
    for (int fd : pipefd) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    term_signals::set_wake_pipe(pipefd[0], pipefd[1]);
    push([r = pipefd[0], w = pipefd[1]] {
        term_signals::set_wake_pipe(-1, -1);
        ::close(r);
        ::close(w);
    });

    std::setlocale(LC_CTYPE, "");
    colours_.utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;

    // ncurses takes its size from LINES and COLUMNS, which hold the bounded
    // size while the session is open; what they held before comes back when
    // it closes.
    {
        auto rows_env = std::make_shared<EnvValue>("LINES");
        auto cols_env = std::make_shared<EnvValue>("COLUMNS");
        push([rows_env, cols_env]() mutable {
            rows_env.reset();
            cols_env.reset();
        });
    }
    tell_ncurses_size(size);
    SCREEN* screen = ::newterm(term, stdout, stdin);
    if (screen == nullptr) {
        error = std::string("cannot start the terminal TERM=") + term;
        close();
        return false;
    }
    push([screen] { ::delscreen(screen); });
    ::set_term(screen);
    term_signals::set_exit_strings(exit_seq);
    push([] { term_signals::set_exit_strings({}); });
    // Leaving the screen sends the exit strings and the shell's modes; it is
    // undone before the strings are disarmed, so a signal in between still
    // finds them.
    push([] { ::endwin(); });

    ::raw();
    ::noecho();
    ::nonl();
    // Keys are read and decoded here, not by ncurses; keypad mode still
    // puts the terminal's cursor keys in the mode the decoder expects.
    ::keypad(stdscr, TRUE);
    ::intrflush(stdscr, FALSE);
    ::meta(stdscr, TRUE);
    if (::has_colors()) {
        ::start_color();
        // Every cell is drawn with a pair of its own; pair 0 as the terminal's
        // default makes the attribute reset that ends each refresh 14 bytes
        // instead of 24 (sgr0 and op, without setting grey on black again).
        ::use_default_colors();
        colours_.colour = COLORS >= 8 && COLOR_PAIRS >= 2;
        colours_.sixteen = COLORS >= 16;
    }
    // Until its first endwin(), ncurses flushes after every cursor movement,
    // so a frame reached the terminal as five or six writes. Leaving and
    // taking the screen once, before anything is drawn, makes each refresh
    // a single write.
    ::endwin();
    ::wrefresh(stdscr);
    keypad_on_ = false;
    open_ = true;
    return true;
}

void TerminalSession::close() {
    undo_.undo_all();
    open_ = false;
}

std::vector<std::pair<std::string, KeyMeaning>> TerminalSession::described_keys() const {
    std::vector<std::pair<std::string, KeyMeaning>> keys;
    auto add = [&keys](const char* name, KeyMeaning m) {
        if (const char* s = cap(name)) keys.emplace_back(s, m);
    };
    // kf13 and up: xterm numbers F13-F24 as Shift-F1..F12, then Ctrl,
    // Ctrl-Shift, Alt, Alt-Shift in blocks of twelve.
    static constexpr int BLOCK_MODS[] = {0, MOD_SHIFT, MOD_CTRL, MOD_CTRL | MOD_SHIFT, MOD_ALT, MOD_ALT | MOD_SHIFT};
    char name[8];
    for (int n = 0; n < 63; ++n) {
        std::snprintf(name, sizeof name, "kf%d", n + 1);
        add(name, KeyMeaning::of(static_cast<NamedKey>(n % 12), BLOCK_MODS[n / 12]));
    }
    struct Named {
        const char* cap;
        NamedKey id;
        int mods;
    };
    static constexpr Named NAMED[] = {
        {"khome", NamedKey::Home, 0},         {"ka1", NamedKey::Home, 0},          {"kcuu1", NamedKey::Up, 0},
        {"kpp", NamedKey::PgUp, 0},           {"ka3", NamedKey::PgUp, 0},          {"kcub1", NamedKey::Left, 0},
        {"kcuf1", NamedKey::Right, 0},        {"kend", NamedKey::End, 0},          {"kc1", NamedKey::End, 0},
        {"kcud1", NamedKey::Down, 0},         {"knp", NamedKey::PgDn, 0},          {"kc3", NamedKey::PgDn, 0},
        {"kich1", NamedKey::Ins, 0},          {"kdch1", NamedKey::Del, 0},         {"kHOM", NamedKey::Home, MOD_SHIFT},
        {"kri", NamedKey::Up, MOD_SHIFT},     {"kPRV", NamedKey::PgUp, MOD_SHIFT}, {"kLFT", NamedKey::Left, MOD_SHIFT},
        {"kRIT", NamedKey::Right, MOD_SHIFT}, {"kEND", NamedKey::End, MOD_SHIFT},  {"kind", NamedKey::Down, MOD_SHIFT},
        {"kNXT", NamedKey::PgDn, MOD_SHIFT},  {"kIC", NamedKey::Ins, MOD_SHIFT},   {"kDC", NamedKey::Del, MOD_SHIFT},
    };
    for (const Named& k : NAMED) add(k.cap, KeyMeaning::of(k.id, k.mods));
    add("kcbt", KeyMeaning::fixed(Key::scan(15)));  // Shift-Tab
    add("kb2", KeyMeaning::fixed(Key::scan(76)));   // the keypad's centre
    add("kent", KeyMeaning::fixed(Key::ch(13)));    // the keypad's Enter
    add("kbs", KeyMeaning::fixed(Key::ch(8)));
    return keys;
}

void TerminalSession::suspend() {
    ::endwin();
    term_signals::restore_modes();
    term_signals::stop_self();
    // The first refresh after endwin() takes the terminal's modes back.
    ::reset_prog_mode();
    keypad_on_ = false;
}

void TerminalSession::keypad_for_reading() {
    if (keypad_on_) return;
    ::keypad(stdscr, TRUE);
    keypad_on_ = true;
}

}  // namespace coaxleak
