// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Frame diffing: which cells of the console changed since the last frame
// sent to the screen (a terminal, a Windows console), so that only those are
// handed to the output. Formatting all 2,000 cells again cost more than the
// rest of a key's work. Pure: it remembers what was drawn, the drawing is
// the caller's.
#include <array>
#include <cstdint>

#include "console/Console.h"

namespace coaxleak {

class FrameDiff {
public:
    // The screen's picture is unknown (start, resize, return from a stop):
    // the next frame clears it and is drawn whole.
    void forget() {
        unknown_ = true;
        held_ = false;
    }
    // Something else was drawn over the console's screen (the size notice),
    // on a picture that is now known again.
    void overdrawn() {
        unknown_ = false;
        held_ = false;
    }
    bool unknown() const { return unknown_; }

    // Calls draw(row, col, cell) (0-based) for every cell of `con` that
    // differs from the last frame, or for all of them when the last frame is
    // not what the output holds. False when there is nothing to send at all:
    // no cell changed, the cursor stayed and the picture is known.
    template <class Draw>
    bool next(const Console& con, Draw&& draw) {
        const bool cells_changed = !held_ || con.generation() != generation_;
        const bool cursor_moved = con.cursor_col() != cursor_col_ || con.cursor_row() != cursor_row_;
        if (!cells_changed && !cursor_moved && !unknown_) return false;
        if (cells_changed) {
            const bool all = !held_ || unknown_;
            for (int r = 1; r <= SCREEN_ROWS; ++r)
                for (int c = 1; c <= SCREEN_COLS; ++c) {
                    const Cell& cell = con.cell(c, r);
                    Cell& was = shown_[static_cast<std::size_t>((r - 1) * SCREEN_COLS + (c - 1))];
                    if (all || !(cell == was)) {
                        draw(r - 1, c - 1, cell);
                        was = cell;
                    }
                }
            generation_ = con.generation();
            held_ = true;
        }
        cursor_col_ = con.cursor_col();
        cursor_row_ = con.cursor_row();
        return true;
    }
    // The frame went out: the picture is known.
    void sent() { unknown_ = false; }

private:
    bool held_ = false;    // the output holds the console's screen as of generation_
    bool unknown_ = true;  // the screen's picture is unknown
    std::uint64_t generation_ = 0;
    int cursor_col_ = 0, cursor_row_ = 0;
    std::array<Cell, SCREEN_COLS * SCREEN_ROWS> shown_{};  // what the output holds, while held_
};

}  // namespace coaxleak
