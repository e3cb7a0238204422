// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one table of coaxleak-cli's subcommands: the only place a subcommand
// is named. The application registers them from it, in its order (which
// --help and help keep), the messages about an unknown or a missing
// subcommand list them from it, and the output tests run every JSON and CSV
// form that each one names here.
#include <span>
#include <string>
#include <vector>

#include "text/record.h"

namespace CLI {
class App;
}

namespace coaxleak::cli {

struct RunContext;

// One machine-readable output of a subcommand: the arguments after the
// subcommand's name that give it, and the keys of the record it writes.
struct OutputForm {
    enum class Kind {
        json,        // one JSON object
        json_lines,  // one JSON object per line
        csv,         // a header line of the record's names, then rows
    };
    Kind kind;
    std::vector<std::string> args;
    Schema schema;                // csv: the header's names are schema.keys
    const char* needs = nullptr;  // a program the form runs, found on PATH (else the test is skipped)
};

struct Subcommand {
    const char* name;     // "calc"
    const char* summary;  // the line --help shows beside it
    // Registers the subcommand's options, footer and run on SUB, which the
    // table has added under NAME with SUMMARY.
    void (*setup)(CLI::App& sub, RunContext& ctx);
    // Its JSON and CSV outputs, each with arguments that give it.
    std::vector<OutputForm> (*outputs)();
};

// Every subcommand, in the order --help lists them.
std::span<const Subcommand> subcommands();

// "calc, sweep, bands, advise, choke or nec".
std::string subcommand_list();

}  // namespace coaxleak::cli
