#pragma once
// coaxleak-cli's subcommands, callable in-process.
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/output.h"

namespace coaxleak {

// Runs coaxleak-cli with ARGS (without the program name). On success (exit
// code 0) the whole stdout text is in OUT and the notices of the run (inputs
// raised to their minima and the like) have gone to ERR; on bad input OUT is
// empty, the error line is all that went to ERR and the result is 2.
int run_cli(const std::vector<std::string>& args, Output& out, std::ostream& err);

}  // namespace coaxleak
