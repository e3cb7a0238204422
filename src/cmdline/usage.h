// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the option parser words poorly or checks in an unhelpful order: the
// shape of a command line, named as given.
#include <string>
#include <vector>

#include "cmdline/output.h"

namespace CLI {
class App;
}

namespace coaxleak::cmdline {

// S on one line: line ends made blanks, trailing blanks dropped.
std::string one_line(std::string s);

// The first fault of the command line's shape ARGS for APP, or "": no
// subcommand, an unknown one, an unknown option, an option given twice.
// NAMES lists the subcommands for the message ("calc, sweep or bands").
std::string usage_fault(CLI::App& app, const std::vector<std::string>& args, const std::string& names);

// Parses ARGS with APP, which runs the subcommand they name: "" when it ran
// or when the help asked for (help, --help) went to OUT; else the message
// of the fault: the command line's shape (usage_fault), then the parser's,
// a CliError's or running out of memory.
std::string run_command_line(CLI::App& app, const std::vector<std::string>& args, const std::string& names,
                             Output& out);

}  // namespace coaxleak::cmdline
