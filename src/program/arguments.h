// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive program's command line. It takes no argument but --help
// and --version, which every edition answers the same way before it touches
// the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace coaxleak {

struct ArgumentsAnswer {
    bool start = true;  // no argument: start the program
    int exit_code = 0;  // otherwise: end at once with this code,
    std::string out;    // after writing this on standard output
    std::string err;    // and this (one line) on standard error
};

// args: the arguments after the program's name.
ArgumentsAnswer read_arguments(const std::vector<std::string_view>& args, std::string_view version);

// What every edition's main does first: reads ARGV, writes the answer to
// --help, --version or a wrong argument on standard output or error, and
// returns true when there was no argument and the program is to start;
// otherwise EXIT_CODE is what the process ends with.
bool start_from_arguments(int argc, char** argv, std::string_view version, int& exit_code);

}  // namespace coaxleak
