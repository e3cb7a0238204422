// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a console cell looks on a terminal: the PC colour numbers in the
// terminal's order, the light colours as bold where the terminal has only
// eight, and the PC character set's upper half (console/pc_charset.h) where
// the terminal can show it. Pure: no terminal of its own.
#include <cstdint>

#include "console/Console.h"

namespace coaxleak {

// PC colour numbers to the terminal's: bits 0 (blue) and 2 (red) swap, so
// blue 1 becomes 4, red 4 becomes 1 and brown 6 becomes 3.
constexpr short ansi_colour(int c) { return static_cast<short>((c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2)); }

// What the terminal can show.
struct TerminalColours {
    bool colour = false;   // any colours at all
    bool sixteen = false;  // the light colours as colours of their own
    bool utf8 = false;     // the PC's upper half as its own pictures
};

// One cell as the terminal is to draw it. Without colours, a light text
// colour is bold and any background other than black is reverse video.
struct CellLook {
    wchar_t ch = L' ';
    bool bold = false;
    bool reverse = false;
    bool paired = false;  // fg and bg name a colour pair (terminal numbers)
    short fg = 0, bg = 0;
};

CellLook look_of(const Cell& cell, const TerminalColours& term);

}  // namespace coaxleak
