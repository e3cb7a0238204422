// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>
#include <sstream>

#include "cli/options.h"
#include "cli/reports.h"
#include "cli/subcommands.h"
#include "cmdline/usage.h"
#include "text/licence.h"

#ifndef COAXLEAK_VERSION
#define COAXLEAK_VERSION "unknown"
#endif

namespace coaxleak::cli {

namespace {

// The subcommands, in the order --help lists them.
const Subcommand SUBCOMMANDS[] = {
    {"calc", "Every figure of one case, as a table or JSON", setup_calc},
    {"sweep", "Sweep frequency and/or coax length; CSV, JSON lines, SVG plot", setup_sweep},
    {"bands", "Worst and mean U3 per amateur band, and braid resonances near each", setup_bands},
    {"advise", "The coax lengths that keep the worst U3 over chosen bands smallest", setup_advise},
    {"choke", "A common-mode choke R + jX in series with the braid, at its top or further down", setup_choke},
    {"profile", "The current along the braid, feed point to shack end; CSV, JSON, SVG", setup_profile},
    {"nec", "Write the case as a NEC-2 card deck, or run nec2c on it and set its figures beside the model's",
     setup_nec},
    {"types", "The coax types that --coax-type knows, with the braid diameter each sets", setup_types},
};

}  // namespace

std::span<const Subcommand> subcommands() { return SUBCOMMANDS; }

std::string subcommand_list() {
    std::string s;
    const std::size_t n = std::size(SUBCOMMANDS);
    for (std::size_t k = 0; k < n; ++k) {
        if (k != 0) s += k + 1 == n ? " or " : ", ";
        s += SUBCOMMANDS[k].name;
    }
    return s;
}

std::string example(const CLI::App& sub, const std::string& rest) {
    return "\nExample:\n  coaxleak-cli " + sub.get_name() +
           " --length-m 20 --wire-mm 2 --coax-m 10 --braid-mm 6.4 --ground-ohm 10" + rest + "\n";
}

void note(std::ostream& err, const std::string& text) { err << "coaxleak-cli: note: " << text << '\n'; }

void add_region_option(CLI::App* sub, int& region) {
    add_choice_option(
        *sub, "--region", {"1", "2", "3"}, [&region](std::size_t k) { region = static_cast<int>(k) + 1; },
        "an IARU region (1, 2 or 3)", "IARU region for the band edges: 1, 2 or 3 (default 1)");
}

void add_bands_option(CLI::App* sub, std::vector<std::string>& bands, int& region) {
    sub->add_option_function<std::string>(
           "--bands",
           [&bands](const std::string& t) {
               bands.clear();
               for (const std::string_view b : split_at(t, ',')) bands.emplace_back(b);
           },
           "bands in metres, comma-separated: 160 80 60 40 30 20 17 15 12 10 6, or all (the default)")
        ->type_name("LIST");
    add_region_option(sub, region);
}

void add_plot_option(CLI::App& sub, std::optional<std::string>& plot, const std::string& desc, const char* type) {
    sub.add_option_function<std::string>(
           "--plot", [&plot](const std::string& p) { plot = p; }, desc)
        ->type_name(type);
}

std::optional<OutputTarget> open_plot(const std::optional<std::string>& plot) {
    std::optional<OutputTarget> target;
    if (!plot) return target;
    target.emplace(*plot, "--plot: cannot write");
    if (target->names_stdout()) {
        throw CliError{"--plot: " + quote_arg(*plot) +
                       " is standard output, where the rows go (--plot - writes the picture alone there)"};
    }
    return target;
}

void note_z0(std::ostream& err, Impedance z0) { note(err, "SWR_Z0 is the SWR against a " + z0_line(z0) + " feedline"); }

int run_cli(const std::vector<std::string>& args, Output& out, std::ostream& err, const RunControl& control,
            Schema* record) {
    CLI::App app{
        "coaxleak-cli: how much of a dipole's radiated power comes from the outside of its coax braid.\n"
        "Currents and powers are per 1 A source current; the SWR is on a 75 - j2 ohm feedline."};
    app.name("coaxleak-cli");
    app.set_version_flag("--version", "coaxleak-cli " COAXLEAK_VERSION);
    app.require_subcommand(1);
    app.footer("\nRun coaxleak-cli SUBCOMMAND --help for the options and an example of each.");

    std::ostringstream notices;
    RunContext ctx{out, notices, err, control};
    ctx.record = record;
    // A command line that starts with a subcommand's name needs that one's
    // options alone (every other word is an option of it or a value); the
    // others are set up only for the list of them, an unknown name or help.
    const auto named = std::find_if(subcommands().begin(), subcommands().end(),
                                    [&args](const Subcommand& s) { return !args.empty() && args[0] == s.name; });
    for (const Subcommand& s : subcommands()) {
        if (named != subcommands().end() && &s != &*named) continue;
        CLI::App* sub = app.add_subcommand(s.name, s.summary);
        s.setup(*sub, ctx);
        // Every subcommand of a case shows its lengths in metres or feet.
        if (sub->get_option_no_throw("--length-m") != nullptr) add_units_option(*sub, ctx.feet);
    }

    // --version anywhere, as the option parser does not.
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        out.text() = std::string("coaxleak-cli " COAXLEAK_VERSION "\n") + LICENCE_NOTICE;
        return 0;
    }
    if (std::string m = run_command_line(app, args, subcommand_list(), out); !m.empty()) {
        // Either gives the braid's diameter.
        if (m == "--braid-mm is required") m += " (or --coax-type TYPE; coaxleak-cli types lists the types)";
        out.discard();
        // Whatever the message holds (the option parser's own texts quote
        // arguments raw), no control character reaches the terminal.
        err << "coaxleak-cli: error: " << text::escape_text(one_line(m), 400, false) << '\n';
        return EXIT_BAD_INPUT;
    }
    err << notices.str();
    if (ctx.interrupted) {
        note(err, "interrupted");
        return EXIT_INTERRUPTED;
    }
    return 0;
}

}  // namespace coaxleak::cli
