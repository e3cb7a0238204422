// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// coaxleak-cli's subcommands, callable in-process.
#include <iosfwd>
#include <string>
#include <vector>

#include "cmdline/output.h"
#include "cmdline/run_control.h"
#include "text/record.h"

namespace coaxleak::cli {

using cmdline::Output;
using cmdline::RunControl;

// Runs coaxleak-cli with ARGS (without the program name). On success (exit
// code 0) the output has gone to OUT and the notices of the run (inputs
// raised to their minima and the like) to ERR; on bad input nothing has gone
// to OUT, the error line is all that went to ERR and the result is 2. A run
// stopped by CONTROL's interruption ends with complete rows and returns 130.
// With RECORD, it is set to the keys of what the JSON or CSV rows were
// written by.
int run_cli(const std::vector<std::string>& args, Output& out, std::ostream& err,
            const RunControl& control = RunControl{}, Schema* record = nullptr);

}  // namespace coaxleak::cli
