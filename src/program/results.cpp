// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/results.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "console/numfield.h"
#include "console/regions.h"
#include "model/model.h"

namespace coaxleak {

namespace {

// The captions of the results panel, panel rows 1 to 17 (rows 18 and 19 stay
// blank). Every figure field of WRITERESULTS lies on blanks of its row.
constexpr std::string_view CAPTIONS[] = {
    "",
    "    Dipole length         waves.          Coax braid length         waves.",
    "",
    "             INPUT IMPEDANCE:  R Ohms   jX Ohms",
    "                              --------  --------",
    "          of each half-dipole                    as seen from dipole centre.   ",
    "             of coaxial braid                    as seen at top end of braid.  ",
    "    of braid plus half-dipole                    Braid connected to right half.",
    "",
    "       SWR on 75-ohm feedline        : 1 at the antenna end of the line.",
    "",
    "        POWER RADIATED ->  Left-half-dipole   Right-half-dipole   Coaxial Braid",
    "                           ----------------   -----------------   -------------",
    " % of total power radiated ->          %                  %                 % ",
    "",
    "                                     Braid notional transmitting loss       dB",
    "                               Braid notional receiving loss, S-units         ",
};
constexpr int CAPTION_ROWS = static_cast<int>(std::size(CAPTIONS));

// num / den with the IEEE result, but without ever dividing by zero: x / 0 is
// an infinity of the sign of x (and of the zero), 0 / 0 and NaN / 0 are NaN.
double quotient(double num, double den) {
    if (den != 0 || std::isnan(den)) return num / den;
    if (num == 0 || std::isnan(num)) return std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return (std::signbit(num) != std::signbit(den)) ? -inf : inf;
}

// A figure too wide for its field is written in the compact exponent form
// that fits (as the input values are), so it never covers the captions or
// the figure beside it, and the next figure written there replaces it whole.
void field_at(Console& con, int col, int row, double value, int width, int decimals) {
    con.GOTOXY(col, row);
    write_fitted_field(con, value, width, decimals);
}

void reactance_at(Console& con, int col, int row, double value) {
    field_at(con, col, row, value, 6, 0);
    con.write('j');
}

}  // namespace

void RESULTSSCREEN(Console& con) {
    W4(con);
    con.CLRSCR();
    for (int row = 1; row <= CAPTION_ROWS; ++row) {
        if (row == 2 || row == 12) TC10(con);
        if (row == 4) TC11(con);
        con.write(CAPTIONS[row - 1]);
        if (row < CAPTION_ROWS) con.writeln();
    }
}

void WRITERESULTS(Console& con, const CaseData& cd) {
    W4(con);
    TC14(con);
    field_at(con, 18, 2, quotient(cd.L, cd.LAMBDA), 8, 3);
    field_at(con, 60, 2, quotient(cd.H, cd.LAMBDA), 8, 3);
    field_at(con, 30, 6, cd.RIN1, 7, 0);
    reactance_at(con, 40, 6, cd.XIN1);
    field_at(con, 30, 7, cd.RCOAX, 7, 0);
    reactance_at(con, 40, 7, cd.XCOAX);
    field_at(con, 30, 8, cd.R4, 7, 0);
    reactance_at(con, 40, 8, cd.X4);
    field_at(con, 30, 10, cd.SWR, 7, 1);

    TC11(con);
    field_at(con, 33, 14, cd.U1, 6, 1);
    field_at(con, 52, 14, cd.U2, 6, 1);
    field_at(con, 70, 14, cd.U3, 6, 1);

    // The notional losses, worked out here and stored nowhere.
    const NotionalLosses losses = notional_losses(cd.U3);
    field_at(con, 71, 16, losses.tx_db, 5, 0);
    field_at(con, 71, 17, losses.rx_s, 5, 1);
}

}  // namespace coaxleak
