// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The working screen as the user must see it, written out here and not taken
// from the program's own tables: the input panel's labels and value fields,
// the results panel's captions and its fourteen figure places, the help
// lines and the menus. working_screen_faults() checks the whole screen while
// the command loop waits for a key; the session tests, the extreme-input
// tests and the fuzz target all use it.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "model/CaseData.h"

namespace coaxleak::testing {

// `text` with blanks after it up to the screen's width: a whole screen row.
std::string padded(std::string_view text);

inline constexpr std::string_view MENU_LINE =
    " Hit A..F to change input data.    S(tart again),   P(rint),   Q(uit) ...  ";
inline constexpr std::string_view VARY_1 =
    " Vary length of dipole: 1,2       Coax length: 3,4       Braid diameter: 5,6";
inline constexpr std::string_view VARY_2 = " Vary ground loss ohms: 7,8        Slow Freq: 9,0           Fast Freq: -,=";
inline constexpr std::string_view INTRO_MENU = " E(nter data now),  F(urther notes),  Q(uit program) ....   ";
inline constexpr std::string_view NOTES_MENU = " E(nter data now),   B(egin again),   Q(uit program) ....   ";

// The input panel, screen rows 1 to 3, light grey on blue.
inline constexpr std::string_view INPUT_LABELS[3] = {
    " A. Overall dipole length, metres              D. Braid diameter, mm .. ",
    " B. Dipole wire diameter, mm ....              E. Ground loss, ohms ... ",
    " C. Length of coax line, metres .              F. Frequency, MHz ...... ",
};

// The six prompts of the entries, A to F, in the prompt bar.
inline constexpr std::string_view PROMPTS[6] = {
    " Enter overall length of dipole, metres ....  ",           " Enter dipole wire diameter, millimetres ....  ",
    " Enter length of coaxial feedline, metres ....  ",         " Enter diameter of coaxial braid, millimetres ....  ",
    " Enter loss resistance of ground connection, ohms ....  ", " Enter operating frequency, mega-hertz ....  ",
};

// An input's value field: 8 columns of the input panel, light green.
struct ValueField {
    std::string_view name;
    double CaseData::*value;
    int col, row, decimals;
};
inline constexpr ValueField VALUE_FIELDS[6] = {
    {"L", &CaseData::L, 34, 1, 2},       {"DIA", &CaseData::DIA, 34, 2, 2}, {"H", &CaseData::H, 34, 3, 2},
    {"DIA2", &CaseData::DIA2, 72, 1, 1}, {"RG", &CaseData::RG, 72, 2, 1},   {"F", &CaseData::F, 72, 3, 3},
};
inline constexpr int VALUE_FIELD_COLUMNS = 8;

// The results panel, screen rows 4 to 22 (panel rows 1 to 19) on black.
inline constexpr int PANEL_TOP = 4, PANEL_ROWS = 19;
struct Caption {
    std::string_view text;
    int colour;  // of its characters; the cleared rest of the row stays cyan
};
inline constexpr Caption CAPTIONS[PANEL_ROWS] = {
    {"", CYAN},
    {"    Dipole length         waves.          Coax braid length         waves.", LIGHTGREEN},
    {"", LIGHTGREEN},
    {"             INPUT IMPEDANCE:  R Ohms   jX Ohms", LIGHTCYAN},
    {"                              --------  --------", LIGHTCYAN},
    {"          of each half-dipole                    as seen from dipole centre.   ", LIGHTCYAN},
    {"             of coaxial braid                    as seen at top end of braid.  ", LIGHTCYAN},
    {"    of braid plus half-dipole                    Braid connected to right half.", LIGHTCYAN},
    {"", LIGHTCYAN},
    {"       SWR on 75-ohm feedline        : 1 at the antenna end of the line.", LIGHTCYAN},
    {"", LIGHTCYAN},
    {"        POWER RADIATED ->  Left-half-dipole   Right-half-dipole   Coaxial Braid", LIGHTGREEN},
    {"                           ----------------   -----------------   -------------", LIGHTGREEN},
    {" % of total power radiated ->          %                  %                 % ", LIGHTGREEN},
    {"", LIGHTGREEN},
    {"                                     Braid notional transmitting loss       dB", LIGHTGREEN},
    {"                               Braid notional receiving loss, S-units         ", LIGHTGREEN},
    {"", CYAN},
    {"", CYAN},
};

// The fourteen figures of the results panel, in the order they are written.
enum Figure { DIPOLE_WAVES, BRAID_WAVES, RIN1, XIN1, RCOAX, XCOAX, R4, X4, SWR, U1, U2, U3, TX_LOSS, RX_LOSS };
inline constexpr int FIGURES = 14;
struct FigurePlace {
    std::string_view name;
    int row, col, width, decimals;  // panel row, screen column
    bool j;                         // a reactance: "j" follows the field
    int colour;
};
inline constexpr FigurePlace FIGURE_PLACES[FIGURES] = {
    {"L/LAMBDA", 2, 18, 8, 3, false, YELLOW},
    {"H/LAMBDA", 2, 60, 8, 3, false, YELLOW},
    {"RIN1", 6, 30, 7, 0, false, YELLOW},
    {"XIN1", 6, 40, 6, 0, true, YELLOW},
    {"RCOAX", 7, 30, 7, 0, false, YELLOW},
    {"XCOAX", 7, 40, 6, 0, true, YELLOW},
    {"R4", 8, 30, 7, 0, false, YELLOW},
    {"X4", 8, 40, 6, 0, true, YELLOW},
    {"SWR", 10, 30, 7, 1, false, YELLOW},
    {"U1", 14, 33, 6, 1, false, LIGHTCYAN},
    {"U2", 14, 52, 6, 1, false, LIGHTCYAN},
    {"U3", 14, 70, 6, 1, false, LIGHTCYAN},
    {"tx loss dB", 16, 71, 5, 0, false, LIGHTCYAN},
    {"rx loss S", 17, 71, 5, 1, false, LIGHTCYAN},
};

// What each figure shows for `cd`: the wavelengths divided and the notional
// losses worked out here, 4.343 and 0.721 times ln(100 / U3).
std::array<double, FIGURES> figure_values(const CaseData& cd);

// The characters of a figure's field as the screen shows them (its width,
// without the "j").
std::string figure_text(const Console& con, Figure f);

// "" when `text`, the whole of a field `width` wide, shows `value` with
// `decimals` decimals as a number field must: right-aligned, the fixed form
// with exactly `decimals` decimals rounded half away from zero when that
// fits, else an exponent form that reads as the value to the digits it
// shows, INF / -INF / NAN for a value that is not finite. Otherwise what is
// wrong.
std::string field_fault(std::string_view text, double value, int width, int decimals);

// Every fault of the working screen while the command loop waits for a key:
// the three help rows, the input panel (labels, colours, each value in its
// field), the results panel (captions, colours, each figure in its field and
// nothing of it beyond), the cursor after the menu line and every input at or
// above its minimum. Empty when the screen is right.
std::vector<std::string> working_screen_faults(const Console& con, const CaseData& cd);

// The 25 rows as the cells hold them, trailing blanks cut, each ended by
// '\n': what a printed copy of the screen must be. Read cell by cell, apart
// from the program's own screen copy.
std::string cells_as_text(const Console& con);

}  // namespace coaxleak::testing
