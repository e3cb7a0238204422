// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/dumpscreen.h"

namespace coaxleak {

// Joins the screen's rows into one string for the printer; a row of nothing but blanks becomes an
// empty line, so the rows below it keep their place on paper.
std::string screen_copy(const Console& con) {
    std::string out;
    out.reserve(SCREEN_ROWS * (SCREEN_COLS + 1));
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        std::string row = con.row_text(r);
        const auto last = row.find_last_not_of(' ');
        row.erase(last == std::string::npos ? 0 : last + 1);
        out += row;
        out.push_back('\n');
    }
    return out;
}

void DUMPSCREEN(const Console& con, PrintService& printer) { printer.print(screen_copy(con)); }

}  // namespace coaxleak
