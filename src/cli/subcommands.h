// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one table of coaxleak-cli's subcommands: the only place a subcommand
// is named. The application registers them from it, in its order (which
// --help and help keep), the messages about an unknown or a missing
// subcommand list them from it, and the output tests run a JSON and CSV
// form of each one.
#include <span>
#include <string>

namespace CLI {
class App;
}

namespace coaxleak::cli {

struct RunContext;

struct Subcommand {
    const char* name;     // "calc"
    const char* summary;  // the line --help shows beside it
    // Registers the subcommand's options, footer and run on SUB, which the
    // table has added under NAME with SUMMARY.
    void (*setup)(CLI::App& sub, RunContext& ctx);
};

// Every subcommand, in the order --help lists them.
std::span<const Subcommand> subcommands();

// The subcommands' names in that order, the last after "or": "calc, sweep,
// ..., nec or types".
std::string subcommand_list();

}  // namespace coaxleak::cli
