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

}  // namespace coaxleak
