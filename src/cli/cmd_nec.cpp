#include "cli/cmd_nec.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/options.h"

namespace coaxleak {

void add_nec_command(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("nec", "Cross-check a case with a method-of-moments model");
    sub->callback([] { throw CliError{"nec: not available yet"}; });
}

}  // namespace coaxleak
