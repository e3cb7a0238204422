#pragma once
// coaxleak-cli's subcommands, callable in-process.
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/output.h"

namespace coaxleak {

// Runs coaxleak-cli with ARGS (without the program name). On success (exit
// code 0) the whole stdout text is in OUT; on bad input OUT is empty, one line
// went to ERR and the result is 2. Notices (inputs raised to their minima)
// go to ERR in either case.
int run_cli(const std::vector<std::string>& args, Output& out, std::ostream& err);

}  // namespace coaxleak
