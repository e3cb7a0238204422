// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/Console.h"

namespace coaxleak {

namespace {
// Keeps a character screen in memory and turns keys into typed lines. Written text goes through
// put, which stores each cell in the current colours and wraps or scrolls inside the window. The
// public writes poll for a break first, and a break from the key stream or from outside ends in
// ctrl_break, which throws. read_line echoes through the same path and leaves its result as the
// pending input.
constexpr char ENTER = 13;
constexpr char BACKSPACE = 8;
constexpr char CTRL_S = 19;
constexpr char ESC = 27;
constexpr char CTRL_A = 1;
constexpr char CTRL_D = 4;
constexpr char CTRL_F = 6;
constexpr char LINE_END = '\r';  // kept after a typed line in the pending input

// Bytes from 128 up count as printable; the unsigned parameter keeps them from comparing as
// negative.
bool printable(unsigned char c) { return c >= 32 && c != 127; }
}  // namespace

Console::Console(KeySource& keys) : keys_(keys) {}

void Console::WINDOW(int x1, int y1, int x2, int y2) {
    // A rectangle off the screen or inverted is ignored whole, so the window bounds remain valid
    // positions for at().
    if (x1 < 1 || y1 < 1 || x2 > SCREEN_COLS || y2 > SCREEN_ROWS || x1 > x2 || y1 > y2) return;
    win_x1_ = x1;
    win_y1_ = y1;
    win_x2_ = x2;
    win_y2_ = y2;
    cx_ = x1;
    cy_ = y1;
}

void Console::CLRSCR() {
    const Cell blank{' ', fg_, bg_};
    for (int r = win_y1_; r <= win_y2_; ++r)
        for (int c = win_x1_; c <= win_x2_; ++c) at(c, r) = blank;
    ++generation_;
    cx_ = win_x1_;
    cy_ = win_y1_;
}

void Console::GOTOXY(int x, int y) {
    // Compared with the window's size first, so that no coordinate can
    // overflow when it is turned into a screen position.
    if (x < 1 || y < 1 || x > win_x2_ - win_x1_ + 1 || y > win_y2_ - win_y1_ + 1) return;
    cx_ = win_x1_ + x - 1;
    cy_ = win_y1_ + y - 1;
}

// Only the low bits count: 17 gives text colour 1, and a background of 12 gives 4.
void Console::TEXTCOLOR(int colour) { fg_ = static_cast<std::uint8_t>(colour & 15); }
void Console::TEXTBACKGROUND(int colour) { bg_ = static_cast<std::uint8_t>(colour & 7); }

void Console::scroll_up() {
    // Top to bottom, so that each row is read before it is overwritten; a one-row window is only
    // blanked.
    for (int r = win_y1_; r < win_y2_; ++r)
        for (int c = win_x1_; c <= win_x2_; ++c) at(c, r) = at(c, r + 1);
    const Cell blank{' ', fg_, bg_};
    for (int c = win_x1_; c <= win_x2_; ++c) at(c, win_y2_) = blank;
    ++generation_;
}

void Console::newline() {
    cx_ = win_x1_;
    if (cy_ < win_y2_) {
        ++cy_;
    } else {
        scroll_up();
    }
}

void Console::put(char c) {
    at(cx_, cy_) = Cell{c, fg_, bg_};
    ++generation_;
    // The wrap comes at once, not with the next character: in the full window, a character put at
    // column 80 of row 25 scrolls and leaves the cursor at column 1.
    if (cx_ < win_x2_) {
        ++cx_;
    } else {
        newline();
    }
}

void Console::check_break() {
    if (keys_.break_pending()) ctrl_break();
}

void Console::write(std::string_view text) {
    check_break();
    for (char c : text) put(c);
}

void Console::write(char c) {
    check_break();
    put(c);
}

void Console::writeln(std::string_view text) {
    write(text);
    newline();
}

void Console::ctrl_break() {
    // Uses put, not write, which would poll the break again and could recurse without end.
    put('^');
    put('C');
    newline();
    throw ProgramExit{255};
}

char Console::READKEY() {
    if (pending_scan_ >= 0) {
        const char s = static_cast<char>(pending_scan_);
        pending_scan_ = -1;
        return s;
    }
    check_break();  // a break that came from outside while no key was awaited
    const Key k = keys_.wait_key(*this);
    switch (k.kind) {
        case Key::Kind::Break: ctrl_break();
        case Key::Kind::Scan: pending_scan_ = k.code; return 0;
        case Key::Kind::Char: break;
    }
    return static_cast<char>(k.code);
}

void Console::backspace_echo() {
    // Like a PC console, the echo steps back only within the cursor's row.
    if (cx_ > win_x1_) {
        --cx_;
        at(cx_, cy_) = Cell{' ', fg_, bg_};
        ++generation_;
    }
}

void Console::read_line() {
    std::string line;
    auto append = [&](char c) {
        // A character beyond the limit is neither stored nor echoed, keeping line and screen in
        // step.
        if (line.size() < static_cast<std::size_t>(MAX_LINE)) {
            line.push_back(c);
            write(c);
        }
    };
    for (;;) {
        check_break();
        const Key k = keys_.wait_key(*this);
        if (k.kind == Key::Kind::Break) ctrl_break();
        if (k.kind == Key::Kind::Scan) continue;  // keys without a character are ignored
        const char c = static_cast<char>(k.code);
        if (c == ENTER) break;
        if (c == BACKSPACE || c == CTRL_S) {
            if (!line.empty()) {
                // The character leaves the line even where the echo cannot step back, as after a
                // wrap.
                line.pop_back();
                backspace_echo();
            }
        } else if (c == ESC || c == CTRL_A) {
            while (!line.empty()) {
                line.pop_back();
                backspace_echo();
            }
        } else if (c == CTRL_D) {
            // Copies the character at the same position: after "12.5", with "3" typed, it adds
            // "2".
            if (line.size() < previous_line_.size()) append(previous_line_[line.size()]);
        } else if (c == CTRL_F) {
            while (line.size() < previous_line_.size() && line.size() < static_cast<std::size_t>(MAX_LINE))
                append(previous_line_[line.size()]);
        } else if (printable(k.code)) {
            append(c);
        }
    }
    check_break();
    newline();
    // Reached only after Enter; a break throws earlier and leaves the previous line and pending
    // input untouched.
    previous_line_ = line;
    pending_ = line;
    pending_.push_back(LINE_END);
    pending_pos_ = 0;
}

std::string Console::row_text(int row) const {
    std::string s(SCREEN_COLS, ' ');
    for (int c = 1; c <= SCREEN_COLS; ++c) s[static_cast<std::size_t>(c - 1)] = cell(c, row).ch;
    return s;
}

}  // namespace coaxleak
