// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/arguments.h"

#include <cstdio>

#include "text/licence.h"

namespace coaxleak {

namespace {

// Decides from the command line whether the interactive program starts or ends at once with an
// answer. read_arguments makes the decision without any input or output; start_from_arguments
// builds its argument list and writes out what it returns. The exit code is 0 for help or version,
// 2 for a wrong argument, and 1 when standard output cannot be flushed.
constexpr std::string_view HELP =
    "Usage: coaxleak [--help | --version]\n"
    "How much of a dipole's radiated power comes from the outside of its coax braid:\n"
    "a full-screen 80x25 calculator. Started without arguments in a terminal, it asks\n"
    "for the dipole, the coax, the ground loss and the frequency and shows every\n"
    "figure; it takes no other arguments. The keys (the command loop and the line\n"
    "editor) are described in coaxleak(1): man coaxleak. For scripts and plots of the\n"
    "same model: coaxleak-cli --help.\n"
    "\n"
    "Options:\n"
    "  --help      print this text and exit\n"
    "  --version   print the version and exit\n";

}  // namespace

ArgumentsAnswer read_arguments(const std::vector<std::string_view>& args, std::string_view version) {
    ArgumentsAnswer a;
    if (args.empty()) return a;
    a.start = false;
    if (args.size() == 1 && args[0] == "--help") {
        a.out = HELP;
    } else if (args.size() == 1 && args[0] == "--version") {
        a.out = "coaxleak " + std::string(version) + "\n" + LICENCE_NOTICE;
    } else {
        // The first argument that is not understood; a second one after
        // --help or --version is the one too many.
        const std::string_view bad = (args[0] == "--help" || args[0] == "--version") ? args[1] : args[0];
        a.exit_code = 2;
        a.err =
            "coaxleak: unexpected argument '" + std::string(bad) + "': it takes none, or --help or --version alone\n";
    }
    return a;
}

bool start_from_arguments(int argc, char** argv, std::string_view version, int& exit_code) {
    // argc can be 0, with no program name to skip; adding 1 even then would start the range past
    // its end.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ArgumentsAnswer answer = read_arguments(args, version);
    if (answer.start) return true;
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    // Flushing now lets a failed write, such as to a full disk, still reach the exit code, where
    // it replaces even 2.
    exit_code = std::fflush(stdout) != 0 ? 1 : answer.exit_code;
    return false;
}

}  // namespace coaxleak
