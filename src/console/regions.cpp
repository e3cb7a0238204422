// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/regions.h"

namespace coaxleak {

namespace {
// The window is set first so that the clear stays inside the band, and the colours before it so
// that the cleared rows take the new background. Window and colours stay in force for whatever is
// written next.
void band(Console& con, int top, int bottom, int text, int back, bool clear) {
    con.WINDOW(1, top, SCREEN_COLS, bottom);
    con.TEXTCOLOR(text);
    con.TEXTBACKGROUND(back);
    if (clear) con.CLRSCR();
}
}  // namespace

void W7(Console& con) { band(con, 1, 1, YELLOW, RED, true); }
void W2(Console& con) { band(con, 2, 4, WHITE, BLACK, true); }
void W5(Console& con) { band(con, 5, 24, LIGHTCYAN, BLACK, true); }
void W6(Console& con) { band(con, 1, 24, LIGHTCYAN, BLACK, true); }
// Text already in the band stays; run_program calls CLRSCR itself after this.
void W3(Console& con) { band(con, 1, 3, LIGHTGREEN, BLUE, false); }
void W4(Console& con) { band(con, 4, 22, CYAN, BLACK, false); }
void W23(Console& con) { band(con, 23, 23, LIGHTGRAY, BLUE, true); }
void W24(Console& con) { band(con, 24, 24, LIGHTGRAY, BLUE, true); }
void W25(Console& con) { band(con, 25, 25, YELLOW, RED, true); }

void TC10(Console& con) { con.TEXTCOLOR(LIGHTGREEN); }
void TC11(Console& con) { con.TEXTCOLOR(LIGHTCYAN); }
void TC14(Console& con) { con.TEXTCOLOR(YELLOW); }

void QUITPROGRAM(Console& con) {
    // Must come before the throw, since nothing after it runs.
    band(con, 1, SCREEN_ROWS, LIGHTGRAY, BLACK, true);
    throw ProgramExit{0};
}

}  // namespace coaxleak
