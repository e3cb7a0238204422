// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the option parser words poorly or checks in an unhelpful order: the
// shape of a command line, named as given.
#include <string>
#include <vector>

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

}  // namespace coaxleak::cmdline
