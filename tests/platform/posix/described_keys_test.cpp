// SPDX-License-Identifier: GPL-3.0-or-later
// The key decoder as the terminal sets it up: its own table, then every key
// string of the terminal's description bound on top (TerminalSession::
// described_keys), for each TERM the tmux key test runs under. The bytes are
// what tmux sends for each key of that test (recorded from a tmux pane in
// keypad mode; the same under all three TERMs), so this covers in-process,
// without a terminal, what tests/e2e/test_terminal_keys.py checks through one.
// Only the terminfo database is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/keys.h"
#include "platform/posix/session.h"

#include <fcntl.h>
#include <unistd.h>

#define NCURSES_NOMACROS  // timeout() is the decoder's here, not a curses macro
#include <curses.h>
#include <term.h>

namespace coaxleak {
namespace {

Key scan(int s) { return Key::scan(static_cast<unsigned char>(s)); }
Key ch(int c) { return Key::ch(static_cast<unsigned char>(c)); }

struct Sent {
    const char* key;    // tmux's name of the key
    const char* bytes;  // what tmux writes for it
    Key want;
};

const Sent TMUX_KEYS[] = {
    {"F1", "\033OP", scan(59)},
    {"F8", "\033[19~", scan(66)},
    {"F12", "\033[24~", scan(134)},
    {"S-F2", "\033[1;2Q", scan(85)},
    {"C-F5", "\033[15;5~", scan(98)},
    {"M-F10", "\033[21;3~", scan(113)},
    {"C-F11", "\033[23;5~", scan(137)},
    {"M-F12", "\033[24;3~", scan(140)},
    {"Up", "\033OA", scan(72)},
    {"Down", "\033OB", scan(80)},
    {"Left", "\033OD", scan(75)},
    {"Right", "\033OC", scan(77)},
    {"Home", "\033[1~", scan(71)},
    {"End", "\033[4~", scan(79)},
    {"PPage", "\033[5~", scan(73)},
    {"NPage", "\033[6~", scan(81)},
    {"IC", "\033[2~", scan(82)},
    {"DC", "\033[3~", scan(83)},
    {"C-Left", "\033[1;5D", scan(115)},
    {"C-Right", "\033[1;5C", scan(116)},
    {"C-Up", "\033[1;5A", scan(141)},
    {"C-Down", "\033[1;5B", scan(145)},
    {"C-Home", "\033[1;5H", scan(119)},
    {"C-End", "\033[1;5F", scan(117)},
    {"C-PPage", "\033[5;5~", scan(132)},
    {"C-NPage", "\033[6;5~", scan(118)},
    {"C-DC", "\033[3;5~", scan(147)},
    {"M-Home", "\033[1;3H", scan(151)},
    {"M-Up", "\033[1;3A", scan(152)},
    {"M-DC", "\033[3;3~", scan(163)},
    {"BTab", "\033[Z", scan(15)},
    {"M-a", "\033a", scan(30)},
    {"M-Q", "\033Q", scan(16)},
    {"M-m", "\033m", scan(50)},
    {"M-1", "\0331", scan(120)},
    {"M-0", "\0330", scan(129)},
    {"M--", "\033-", scan(130)},
    {"M-=", "\033=", scan(131)},
    {"Escape", "\033", ch(27)},
    {"Enter", "\r", ch(13)},
    {"BSpace", "\x7f", ch(8)},
    {"Tab", "\t", ch(9)},
    {"C-a", "\x01", ch(1)},
    {"C-s", "\x13", ch(19)},
    {"C-q", "\x11", ch(17)},
    {"x", "x", ch(120)},
    {"7", "7", ch(55)},
};

// The description's key strings of TERM, read from the terminfo database.
std::vector<std::pair<std::string, KeyMeaning>> keys_of(const char* term) {
    const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int err = 0;
    const bool found = ::setupterm(term, fd, &err) == OK && err == 1;
    std::vector<std::pair<std::string, KeyMeaning>> keys;
    if (found) {
        keys = TerminalSession().described_keys();
        ::del_curterm(cur_term);
    }
    ::close(fd);
    EXPECT_TRUE(found) << "no terminfo entry for " << term;
    return keys;
}

TEST(DescribedKeys, EveryKeyOfTheTmuxTestUnderEachTermItRunsUnder) {
    for (const char* term : {"tmux-256color", "screen-256color", "xterm-256color"}) {
        SCOPED_TRACE(term);
        const auto described = keys_of(term);
        EXPECT_GT(described.size(), 20u);  // the description was read
        for (const Sent& s : TMUX_KEYS) {
            SCOPED_TRACE(s.key);
            const std::string bytes = s.bytes;
            // In one read, and one byte per read; then the wait runs out.
            for (const bool one_by_one : {false, true}) {
                KeyDecoder d(true);
                for (const auto& [seq, meaning] : described) d.bind(seq, meaning);
                std::vector<Key> out;
                if (one_by_one) {
                    for (const char c : bytes) d.feed(std::string(1, c), out);
                } else {
                    d.feed(bytes, out);
                }
                d.timeout(out);
                ASSERT_EQ(out.size(), 1u) << (one_by_one ? "byte by byte" : "in one read");
                EXPECT_EQ(out[0].kind, s.want.kind);
                EXPECT_EQ(out[0].code, s.want.code);
            }
        }
    }
}

}  // namespace
}  // namespace coaxleak
