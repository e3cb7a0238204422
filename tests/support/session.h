// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole sessions of the program run in-process, and golden screens.
//
// A Session plays a script of keys and typed lines into run_program (or any
// other body) on an in-memory console, with a printer that records every
// copy it is handed. The run ends when the program quits (ProgramExit) or
// when the script runs out (ScriptEnd); the screen then stays for
// inspection.
//
// A golden screen is tests/golden/<name>.txt: the cursor, then three layers
// of 25 rows each -- the characters (each row between bars, so trailing
// blanks survive editors), the text colour as one hex digit per cell and the
// background as one digit per cell. matches_golden() compares a console with
// it and names the first layer, row and column that differ. With the
// environment variable COAXLEAK_UPDATE_GOLDEN=1 it writes the file instead;
// a rewritten golden must be checked by eye before it is committed.
// (golden_difference() is the same comparison without GoogleTest, for the
// fuzz targets and the benchmarks.)
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "console/ScriptedKeys.h"
#include "model/CaseData.h"
#include "program/printer.h"
#include "support/examples.h"
#include "support/printer.h"
#include "support/working_screen.h"

namespace coaxleak::testing {

// The key scripts of the usual steps of a session.
struct Script {
    ScriptedKeys keys;
    Script& type(std::string_view text) {
        keys.type(text);
        return *this;
    }
    Script& line(std::string_view text) {
        keys.line(text);
        return *this;
    }
    Script& scan(unsigned char code) {
        keys.scan(code);
        return *this;
    }
    Script& key(Key k) {
        keys.key(k);
        return *this;
    }
    // The six values A to F, one typed line each.
    Script& six(std::string_view l, std::string_view dia, std::string_view h, std::string_view dia2,
                std::string_view rg, std::string_view f);
    Script& six(const WorkedCase& c) {
        return six(c.typed[0], c.typed[1], c.typed[2], c.typed[3], c.typed[4], c.typed[5]);
    }
    // The same with input `index` (0 for A .. 5 for F) typed as `value` instead.
    Script& six_with(const WorkedCase& c, std::size_t index, std::string_view value) {
        for (std::size_t i = 0; i < c.typed.size(); ++i) keys.line(i == index ? value : c.typed[i]);
        return *this;
    }
    Script& example1() { return six(EXAMPLE_1); }
    Script& example2() { return six(EXAMPLE_2); }
};

class Session {
public:
    explicit Session(Script script = {});

    // Runs the whole program until it quits or the script runs out.
    Session& run();
    // Runs `body` instead of the whole program, with the same endings.
    Session& run(const std::function<void(Console&, CaseData&, PrintService&)>& body);

    bool quit() const { return exit_code.has_value(); }

    ScriptedKeys keys;  // declared before `con`, which keeps a reference to it
    Console con;
    CaseData cd;
    RecordingPrinter printer;
    std::optional<int> exit_code;  // set when the program ended with ProgramExit
    bool script_ended = false;     // set when the keys ran out
};

// Fills the whole screen with marks in colours no screen uses, so that
// anything a screen fails to clear shows.
void litter(Console& con);

// The screen as the three layers of a golden file, with the cursor line.
std::string golden_dump(const Console& con);

// One script of tests/golden/scripts.txt: the keys from the start of the
// program to a golden screen, the table every edition's session tests read.
struct GoldenScript {
    std::string golden;   // tests/golden/<golden>.txt
    bool quits = false;   // the last key ends the program with exit code 0
    std::string written;  // the keys as the table writes them
    std::vector<Key> keys;
    int line = 0;  // in the table
};

// Every script of tests/golden/scripts.txt, in order. A line that does not
// parse gives a script with an empty `golden` and the reason in `written`.
std::vector<GoldenScript> golden_scripts();

// The 25 rows of characters, each 80 long, joined with '\n'.
std::string screen_rows(const Console& con);

// Compares the console with tests/golden/<name>.txt (or rewrites it, see
// above): "" when they match, else where they differ.
std::string golden_difference(const Console& con, std::string_view name);

// (support/golden.h holds matches_golden(), the same as a GoogleTest assertion.)

}  // namespace coaxleak::testing
