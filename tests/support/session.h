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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/Console.h"
#include "console/ScriptedKeys.h"
#include "program/printer.h"
#include "model/CaseData.h"

namespace coaxleak::testing {

// A print service that keeps every copy.
class RecordingPrinter : public PrintService {
public:
    void print(const std::string& text) override { copies.push_back(text); }
    std::vector<std::string> copies;
};

// The key scripts of the usual steps of a session.
struct Script {
    ScriptedKeys keys;
    Script& type(std::string_view text) { keys.type(text); return *this; }
    Script& line(std::string_view text) { keys.line(text); return *this; }
    Script& scan(unsigned char code) { keys.scan(code); return *this; }
    Script& key(Key k) { keys.key(k); return *this; }
    // The six values A to F, one typed line each.
    Script& six(std::string_view l, std::string_view dia, std::string_view h, std::string_view dia2,
                std::string_view rg, std::string_view f);
    Script& example1() { return six("20", "2", "10", "6.4", "10", "7.1"); }
    Script& example2() { return six("10.2", "1.65", "10.5", "9.5", "5", "14.15"); }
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

// `text` with blanks after it up to the screen's width: a whole screen row.
std::string padded(std::string_view text);

// Fills the whole screen with marks in colours no screen uses, so that
// anything a screen fails to clear shows.
void litter(Console& con);

// The screen as the three layers of a golden file, with the cursor line.
std::string golden_dump(const Console& con);

// The 25 rows of characters, each 80 long, joined with '\n'.
std::string screen_rows(const Console& con);

// Compares the console with tests/golden/<name>.txt (or rewrites it, see above).
::testing::AssertionResult matches_golden(const Console& con, std::string_view name);

}  // namespace coaxleak::testing
