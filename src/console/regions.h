// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed horizontal bands of the screen. Each region procedure makes its
// band the window, sets the band's two colours and, for most bands, clears it.
#include "console/Console.h"

namespace coaxleak {

void W7(Console& con);   // row 1, title bar: yellow on red, cleared
void W2(Console& con);   // rows 2-4, heading band: white on black, cleared
void W5(Console& con);   // rows 5-24, introduction text: light cyan on black, cleared
void W6(Console& con);   // rows 1-24, notes text: light cyan on black, cleared
void W3(Console& con);   // rows 1-3, input panel: light green on blue, not cleared
void W4(Console& con);   // rows 4-22, results panel: cyan on black, not cleared
void W23(Console& con);  // row 23, first hint row: light grey on blue, cleared
void W24(Console& con);  // row 24, second hint row: light grey on blue, cleared
void W25(Console& con);  // row 25, prompt bar: yellow on red, cleared

void TC10(Console& con);  // text colour light green
void TC11(Console& con);  // text colour light cyan
void TC14(Console& con);  // text colour yellow

// Empties the whole screen, light grey on black, and ends the program with
// exit code 0 (by unwinding to main).
[[noreturn]] void QUITPROGRAM(Console& con);

}  // namespace coaxleak
