// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The `nec` subcommand of coaxleak-cli.
namespace CLI {
class App;
}

namespace coaxleak::cli {

struct RunContext;

// Adds the `nec` subcommand to APP. Its callback does the whole job when the
// subcommand is chosen: bad input throws CliError (see options.h), which the
// caller turns into one stderr line and exit code 2. The deck or the report
// goes to CTX's output, which the caller writes only once the work has
// succeeded; notices go to CTX's notices. A solver run ended by Ctrl-C (the
// solver killed, its directory removed) sets CTX's interrupted.
void add_nec_command(CLI::App& app, RunContext& ctx);

}  // namespace coaxleak::cli
