// SPDX-License-Identifier: GPL-3.0-or-later
// The main program's flow: the outer loop, data entry and the command loop.
#include "program/driver.h"

#include <string_view>

#include "console/regions.h"
#include "program/dumpscreen.h"
#include "program/entry.h"
#include "model/model.h"
#include "program/results.h"
#include "program/screens.h"

namespace coaxleak {

namespace {

// The keys the command loop acts on; every other key is dropped.
constexpr std::string_view COMMAND_SET = "-0123456789=ABCDEFPQS";

constexpr std::string_view VARY_LINE_1 = " Vary length of dipole: 1,2       Coax length: 3,4       Braid diameter: 5,6";
constexpr std::string_view VARY_LINE_2 = " Vary ground loss ohms: 7,8        Slow Freq: 9,0           Fast Freq: -,=";
constexpr std::string_view MENU_LINE = " Hit A..F to change input data.    S(tart again),   P(rint),   Q(uit) ...  ";

constexpr double SLOW_STEP = 1.0002;  // frequency, 0.02 %
constexpr double FAST_STEP = 1.01;    // frequency, 1 %

// Raises each input that is below its limit to the limit itself.
void raise_to(double& value, double limit) {
    if (value < limit) value = limit;
}

// DIA is left out because no key steps it and its own entry already raises it to the minimum.
void apply_limits(CaseData& cd) {
    raise_to(cd.F, MIN_F);
    raise_to(cd.L, MIN_L);
    raise_to(cd.H, MIN_H);
    raise_to(cd.RG, MIN_RG);
    raise_to(cd.DIA2, MIN_DIA2);
}

void help_lines(Console& con) {
    W23(con);
    con.write(VARY_LINE_1);
    W24(con);
    con.write(VARY_LINE_2);
    W25(con);
    con.write(MENU_LINE);
}

// The key is upcased before the lookup, so lower-case letters work too. The accepted key stays in
// cd.CHOICE, where do_command and the loop's end test read it.
void read_command(Console& con, CaseData& cd) {
    do {
        cd.CHOICE = upcase(con.READKEY());
    } while (COMMAND_SET.find(cd.CHOICE) == std::string_view::npos);
}

// The steps are not limited here: a value taken below its minimum is raised by apply_limits at the
// start of the next pass.
void do_command(Console& con, CaseData& cd, PrintService& printer) {
    switch (cd.CHOICE) {
        case '1': cd.L -= 0.1; break;
        case '2': cd.L += 0.1; break;
        case '3': cd.H -= 0.1; break;
        case '4': cd.H += 0.1; break;
        case '5': cd.DIA2 -= 0.1; break;
        case '6': cd.DIA2 += 0.1; break;
        case '7': cd.RG -= 0.5; break;
        case '8': cd.RG += 0.5; break;
        // Frequency steps are ratios, so a key and its opposite cancel apart from rounding. At 14
        // MHz a slow step up adds 0.0028 MHz and a fast one 0.14 MHz.
        case '9': cd.F /= SLOW_STEP; break;
        case '0': cd.F *= SLOW_STEP; break;
        case '-': cd.F /= FAST_STEP; break;
        case '=': cd.F *= FAST_STEP; break;
        case 'P': DUMPSCREEN(con, printer); break;
        case 'A': ENTERDIPOLELENGTH(con, cd); break;
        case 'B': ENTERDIPOLEDIA(con, cd); break;
        case 'C': ENTERHEIGHT(con, cd); break;
        case 'D': ENTERBRAIDDIA(con, cd); break;
        case 'E': ENTERRG(con, cd); break;
        case 'F': ENTERF(con, cd); break;
        // Needs no break, since QUITPROGRAM leaves by throwing ProgramExit.
        case 'Q': QUITPROGRAM(con);
        default: break;  // "S": the loop ends
    }
}

// One pass per accepted key, until "S".
void command_loop(Console& con, CaseData& cd, PrintService& printer) {
    do {
        // Limits come before the echo and the calculation, so that the inputs shown are the ones
        // the results were computed from.
        apply_limits(cd);
        echo_inputs(con, cd);
        CALCULATE(cd);
        WRITERESULTS(con, cd);
        help_lines(con);
        read_command(con, cd);
        do_command(con, cd, printer);
    } while (cd.CHOICE != 'S');
}

}  // namespace

void run_program(Console& con, CaseData& cd, PrintService& printer) {
    for (;;) {
        // cd.CHOICE is shared with the command loop; the introduction repeats until it leaves 'E'
        // there.
        do {
            INTRODUCTION(con, cd);
        } while (cd.CHOICE != 'E');
        // The panels are drawn before the entries because INPUTSCREEN clears its window and would
        // wipe values already written into the fields.
        INPUTSCREEN(con);
        RESULTSSCREEN(con);
        ENTERDIPOLELENGTH(con, cd);
        ENTERDIPOLEDIA(con, cd);
        ENTERHEIGHT(con, cd);
        ENTERBRAIDDIA(con, cd);
        ENTERRG(con, cd);
        ENTERF(con, cd);
        command_loop(con, cd, printer);
    }
}

// Turns the ProgramExit that ends run_program into a return code. The Console is declared outside
// the try block so that it still exists when finish needs it after the unwinding.
int run_edition(ConsoleBackend& backend, CaseData& cd, PrintService& printer) {
    Console con(backend);
    int code = 0;
    try {
        run_program(con, cd, printer);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    backend.finish(con);
    return code;
}

}  // namespace coaxleak
