// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The subcommands of coaxleak-cli: each report file registers its options on
// the application and runs its work when its subcommand is chosen.
#include <ostream>
#include <string>
#include <vector>

#include "model/feed.h"
#include "plot/bandplan.h"

#include "cli/output.h"
#include "cli/run_control.h"

namespace CLI {
class App;
}

namespace coaxleak::cli {

// What a subcommand writes to and reads from while it runs.
struct RunContext {
    Output& out;            // standard output
    std::ostream& notices;  // notices, written to stderr after a successful run
    std::ostream& live;     // stderr at once: the progress line
    const RunControl& control;
    bool interrupted = false;  // set by a run that stopped on Ctrl-C
};

// Each adds its subcommand to APP; the subcommand's callback does the whole
// job, throwing CliError (cli/options.h) on bad input.
void add_calc_command(CLI::App& app, RunContext& ctx);
void add_sweep_command(CLI::App& app, RunContext& ctx);
void add_bands_command(CLI::App& app, RunContext& ctx);
void add_advise_command(CLI::App& app, RunContext& ctx);
void add_choke_command(CLI::App& app, RunContext& ctx);

// Shared by the reports.
const char* case_example();                                            // the six inputs of worked example 1, less F
std::string example(const std::string& sub, const std::string& rest);  // an "Example:" footer
void note(std::ostream& err, const std::string& text);                 // "coaxleak-cli: note: TEXT"
void add_number_option(CLI::App* sub, const std::string& name, double& target, const std::string& desc);
void add_threads_option(CLI::App* sub, unsigned& threads);
void add_region_option(CLI::App* sub, int& region);
void add_bands_option(CLI::App* sub, std::vector<std::string>& bands, int& region);
// --z0 on SUB: sets Z0 and GIVEN.
void add_z0_option(CLI::App* sub, Impedance& z0, bool& given);
// The one-line notice of a run with --z0.
void note_z0(std::ostream& err, Impedance z0);
// The bands of --bands; an unknown name or none at all is a CliError.
std::vector<Band> chosen_bands(const std::vector<std::string>& names, int region);

}  // namespace coaxleak::cli
