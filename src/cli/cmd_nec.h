#pragma once
// The `nec` subcommand of coaxleak-cli.
namespace CLI {
class App;
}

namespace coaxleak {

// Adds the `nec` subcommand to APP. Its callback does the whole job when the
// subcommand is chosen: bad input throws CliError (see options.h), which the
// caller turns into one stderr line and exit code 2; the output goes to
// std::cout only once the work has succeeded.
void add_nec_command(CLI::App& app);

}  // namespace coaxleak
