// SPDX-License-Identifier: GPL-3.0-or-later
// The input panel and the six prompted entries.
#include "program/entry.h"

#include <initializer_list>

#include "console/numfield.h"
#include "console/regions.h"

namespace coaxleak {

namespace {

// What one entry shows and where its value goes.
struct EntryForm {
    const char* hint23;  // row 23, "" when the row stays blank
    const char* hint24;  // row 24
    const char* prompt;  // prompt bar; the typed number follows it
    double CaseData::*field;
    double minimum;
    int x, y;      // value field in the input panel
    int decimals;  // the field is 8 wide
};

constexpr EntryForm FORM_A{
    "", " 1 foot = 0.305 metres", " Enter overall length of dipole, metres ....  ", &CaseData::L, MIN_L, 34, 1, 2};
constexpr EntryForm FORM_B{"",
                           " #12 = 2.07mm,   #14 = 1.65mm,   #16 = 1.31mm,   #18 = 1.04mm,   #20 = 0.81",
                           " Enter dipole wire diameter, millimetres ....  ",
                           &CaseData::DIA,
                           MIN_DIA,
                           34,
                           2,
                           2};
constexpr EntryForm FORM_C{" 1 foot = 0.305 metres.",
                           " Antenna height may be considered to be of the same order as coax length.",
                           " Enter length of coaxial feedline, metres ....  ",
                           &CaseData::H,
                           MIN_H,
                           34,
                           3,
                           2};
constexpr EntryForm FORM_D{"",
                           " 1/4\" = 6.4 mm.    3/8\" = 9.5 mm.",
                           " Enter diameter of coaxial braid, millimetres ....  ",
                           &CaseData::DIA2,
                           MIN_DIA2,
                           72,
                           1,
                           1};
constexpr EntryForm FORM_E{" This is the resistance to ground the braid finds in the shack. It is the",
                           " station ground rather than any antenna ground. Typically 3 to 30 ohms.",
                           " Enter loss resistance of ground connection, ohms ....  ",
                           &CaseData::RG,
                           MIN_RG,
                           72,
                           2,
                           1};
constexpr EntryForm FORM_F{"", "", " Enter operating frequency, mega-hertz ....  ", &CaseData::F, MIN_F, 72, 3, 3};

// The steps every entry takes: hints, prompt, read until a number comes,
// raise to the minimum, show it in the input panel.
void enter_value(Console& con, CaseData& cd, const EntryForm& form) {
    W23(con);
    con.write(form.hint23);
    W24(con);
    con.write(form.hint24);
    W25(con);  // once: a refused number is asked for again on the same bar
    double& value = cd.*form.field;
    do {
        con.write(form.prompt);
        read_number(con, value);
    } while (con.IORESULT() != 0);
    W3(con);
    if (value < form.minimum) value = form.minimum;
    write_value_field(con, form.x, form.y, value, form.decimals);
}

}  // namespace

std::string value_field_text(double value, int decimals) { return fitted_field(value, VALUE_FIELD_WIDTH, decimals); }

void write_value_field(Console& con, int x, int y, double value, int decimals) {
    con.GOTOXY(x, y);
    con.write(value_field_text(value, decimals));
}

void echo_inputs(Console& con, const CaseData& cd) {
    W3(con);
    for (const EntryForm* form : {&FORM_F, &FORM_E, &FORM_D, &FORM_C, &FORM_A})
        write_value_field(con, form->x, form->y, cd.*form->field, form->decimals);
}

void INPUTSCREEN(Console& con) {
    W3(con);
    con.TEXTCOLOR(LIGHTGRAY);
    con.CLRSCR();
    con.writeln(" A. Overall dipole length, metres              D. Braid diameter, mm .. ");
    con.writeln(" B. Dipole wire diameter, mm ....              E. Ground loss, ohms ... ");
    // No line end after the last row: it would scroll the panel and lose row 1.
    con.write(" C. Length of coax line, metres .              F. Frequency, MHz ...... ");
}

void ENTERDIPOLELENGTH(Console& con, CaseData& cd) { enter_value(con, cd, FORM_A); }
void ENTERDIPOLEDIA(Console& con, CaseData& cd) { enter_value(con, cd, FORM_B); }
void ENTERHEIGHT(Console& con, CaseData& cd) { enter_value(con, cd, FORM_C); }
void ENTERBRAIDDIA(Console& con, CaseData& cd) { enter_value(con, cd, FORM_D); }
void ENTERRG(Console& con, CaseData& cd) { enter_value(con, cd, FORM_E); }
void ENTERF(Console& con, CaseData& cd) { enter_value(con, cd, FORM_F); }

}  // namespace coaxleak
