#pragma once
// The `nec` subcommand of coaxleak-cli.
#include <ostream>

namespace CLI {
class App;
}

namespace coaxleak {

struct Output;

// Adds the `nec` subcommand to APP. Its callback does the whole job when the
// subcommand is chosen: bad input throws CliError (see options.h), which the
// caller turns into one stderr line and exit code 2. The deck or the report
// goes to OUT, which the caller writes only once the work has succeeded;
// notices go to ERR.
void add_nec_command(CLI::App& app, Output& out, std::ostream& err);

}  // namespace coaxleak
