// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An in-memory 80x25 colour text console: cells, a current window, a cursor,
// text and background colours, writing with wrap and scroll inside the
// window, key reading with the zero-then-scan-code rule, echoed line input
// with editing keys, the pending input and the I/O result. It knows nothing
// of terminals; a KeySource supplies the keys.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/KeySource.h"

namespace coaxleak {

inline constexpr int SCREEN_COLS = 80;
inline constexpr int SCREEN_ROWS = 25;
inline constexpr int MAX_LINE = 126;  // longest typed line

// Colour numbers in the PC order.
enum Colour : std::uint8_t {
    BLACK = 0,
    BLUE = 1,
    GREEN = 2,
    CYAN = 3,
    RED = 4,
    MAGENTA = 5,
    BROWN = 6,
    LIGHTGRAY = 7,
    DARKGRAY = 8,
    LIGHTBLUE = 9,
    LIGHTGREEN = 10,
    LIGHTCYAN = 11,
    LIGHTRED = 12,
    LIGHTMAGENTA = 13,
    YELLOW = 14,
    WHITE = 15,
};

struct Cell {
    char ch = ' ';
    std::uint8_t fg = LIGHTGRAY;  // 0..15
    std::uint8_t bg = BLACK;      // 0..7
    friend bool operator==(const Cell&, const Cell&) = default;
};

// "a".."z" become "A".."Z"; every other character stays.
constexpr char upcase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

class Console {
public:
    explicit Console(KeySource& keys);

    // --- window, cursor and colours (coordinates 1-based, window-relative) ---
    void WINDOW(int x1, int y1, int x2, int y2);
    void CLRSCR();
    void GOTOXY(int x, int y);
    void TEXTCOLOR(int colour);
    void TEXTBACKGROUND(int colour);
    int WHEREX() const { return cx_ - win_x1_ + 1; }
    int WHEREY() const { return cy_ - win_y1_ + 1; }

    // --- writing ---
    void write(std::string_view text);
    void write(char c);
    void writeln(std::string_view text = {});  // text, then a line end

    // --- keys ---
    // One key without echo; a key without a character gives 0, then its scan
    // code on the next call.
    char READKEY();

    // --- pending input and the I/O result ---
    // True when every character of the pending input has been read.
    bool pending_empty() const { return pending_pos_ >= pending_.size(); }
    char pending_peek() const { return pending_[pending_pos_]; }
    void pending_advance() { ++pending_pos_; }
    std::string_view pending_rest() const { return std::string_view(pending_).substr(pending_pos_); }
    // Collects a typed line at the cursor (echoed, with the editing keys) and
    // makes it, followed by a line-end character, the pending input.
    void read_line();
    // The last line closed with Enter, as the line editor collected it.
    std::string_view last_line() const { return previous_line_; }
    void set_ioresult(int code) { ioresult_ = code; }
    // Returns the I/O result of the last read and resets it to 0.
    int IORESULT() {
        const int r = ioresult_;
        ioresult_ = 0;
        return r;
    }

    // --- the screen, for a terminal, a printer or a test ---
    const Cell& cell(int col, int row) const {
        return cells_[static_cast<std::size_t>((row - 1) * SCREEN_COLS + (col - 1))];
    }
    // Absolute screen position of the cursor, 1-based.
    int cursor_col() const { return cx_; }
    int cursor_row() const { return cy_; }
    std::uint8_t text_colour() const { return fg_; }
    std::uint8_t background() const { return bg_; }
    // Text of one screen row, 80 characters.
    std::string row_text(int row) const;
    // Bumped on every change of a cell, so a terminal can skip idle repaints.
    std::uint64_t generation() const { return generation_; }

    // Ctrl-Break: "^C" and a line end at the cursor, then the program ends
    // with exit code 255 and the screen as it is.
    [[noreturn]] void ctrl_break();

private:
    void put(char c);
    void newline();
    void scroll_up();
    void check_break();
    Cell& at(int col, int row) { return cells_[static_cast<std::size_t>((row - 1) * SCREEN_COLS + (col - 1))]; }
    void backspace_echo();

    KeySource& keys_;
    std::array<Cell, SCREEN_COLS * SCREEN_ROWS> cells_{};
    int win_x1_ = 1, win_y1_ = 1, win_x2_ = SCREEN_COLS, win_y2_ = SCREEN_ROWS;
    int cx_ = 1, cy_ = 1;  // absolute
    std::uint8_t fg_ = LIGHTGRAY, bg_ = BLACK;
    int pending_scan_ = -1;  // scan code owed by READKEY, or -1
    std::string pending_;    // the unread rest of the last typed line
    std::size_t pending_pos_ = 0;
    std::string previous_line_;  // the last line closed with Enter, for Ctrl-D / Ctrl-F
    int ioresult_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace coaxleak
