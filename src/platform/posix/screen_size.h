// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size of the terminal as the program takes it: what the terminal
// reports, bounded. The program needs 80x25 and draws at the top-left, so a
// larger terminal is taken as it is up to the limit below and as the limit
// beyond it; ncurses never gets a size that would take gigabytes to hold
// (or overflow its own counts: 32,768 rows or columns crashed it).
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace coaxleak {

inline constexpr int MAX_TERMINAL_ROWS = 500;
inline constexpr int MAX_TERMINAL_COLS = 1000;

struct ScreenSize {
    int rows = 0, cols = 0;  // 0: unknown
};

inline ScreenSize bounded_size(int rows, int cols) {
    if (rows <= 0 || cols <= 0) return {};
    return {std::min(rows, MAX_TERMINAL_ROWS), std::min(cols, MAX_TERMINAL_COLS)};
}

// The terminal on standard output, bounded; {0, 0} when it says nothing.
inline ScreenSize terminal_size() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return {};
    return bounded_size(ws.ws_row, ws.ws_col);
}

// ncurses reads LINES and COLUMNS whenever it takes the screen again (after
// the start, after a stop) and would otherwise ask the terminal itself: they
// hold the bounded size for as long as the session is open.
inline void tell_ncurses_size(ScreenSize size) {
    ::setenv("LINES", std::to_string(size.rows).c_str(), 1);
    ::setenv("COLUMNS", std::to_string(size.cols).c_str(), 1);
}

}  // namespace coaxleak
