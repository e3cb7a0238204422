// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <new>
#include <ostream>
#include <sstream>

#include "text/record.h"
#include "cli/lengths.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/reports.h"
#include "cli/subcommands.h"
#include "text/licence.h"

#ifndef COAXLEAK_VERSION
#define COAXLEAK_VERSION "unknown"
#endif

namespace coaxleak::cli {

namespace {

// The subcommands, in the order --help lists them.
const Subcommand SUBCOMMANDS[] = {
    {"calc", "Every figure of one case, as a table or JSON", setup_calc, calc_outputs},
    {"sweep", "Sweep frequency and/or coax length; CSV, JSON lines, SVG plot", setup_sweep, sweep_outputs},
    {"bands", "Worst and mean U3 per amateur band, and braid resonances near each", setup_bands, bands_outputs},
    {"advise", "The coax lengths that keep the worst U3 over chosen bands smallest", setup_advise, advise_outputs},
    {"choke", "A common-mode choke R + jX in series with the braid, at its top or further down", setup_choke,
     choke_outputs},
    {"profile", "The current along the braid, feed point to shack end; CSV, JSON, SVG", setup_profile, profile_outputs},
    {"nec", "Write the case as a NEC-2 card deck, or run nec2c on it and set its figures beside the model's", setup_nec,
     nec_outputs},
    {"types", "The coax types that --coax-type knows, with the braid diameter each sets", setup_types, types_outputs},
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

const char* case_example() { return "--length-m 20 --wire-mm 2 --coax-m 10 --braid-mm 6.4 --ground-ohm 10"; }

std::vector<std::string> case_args() {
    return {"--length-m", "20", "--wire-mm", "2", "--coax-m", "10", "--braid-mm", "6.4", "--ground-ohm", "10"};
}

std::string example(const CLI::App& sub, const std::string& rest) {
    return "\nExample:\n  coaxleak-cli " + sub.get_name() + " " + case_example() + rest + "\n";
}

void note(std::ostream& err, const std::string& text) { err << "coaxleak-cli: note: " << text << '\n'; }

void add_number_option(CLI::App* sub, const std::string& name, double& target, const std::string& desc) {
    sub->add_option_function<std::string>(
           name, [&target, name](const std::string& t) { target = parse_cli_value(name, t); }, desc)
        ->type_name("NUM");
}

void add_threads_option(CLI::App* sub, unsigned& threads) {
    sub->add_option_function<std::string>(
           "--threads",
           [&threads](const std::string& t) {
               const double v = parse_cli_number("--threads", t);
               if (!(v >= 1 && v <= 1024 && v == std::floor(v))) {
                   throw CliError{"--threads: " + quote_arg(t) + " is not a whole number from 1 to 1024"};
               }
               threads = static_cast<unsigned>(v);
           },
           "worker threads (default: every core)")
        ->type_name("N");
}

void add_region_option(CLI::App* sub, int& region) {
    sub->add_option_function<std::string>(
           "--region",
           [&region](const std::string& t) {
               if (t != "1" && t != "2" && t != "3") {
                   throw CliError{"--region: " + quote_arg(t) + " is not an IARU region (1, 2 or 3)"};
               }
               region = t[0] - '0';
           },
           "IARU region for the band edges: 1, 2 or 3 (default 1)")
        ->type_name("1|2|3");
}

void add_bands_option(CLI::App* sub, std::vector<std::string>& bands, int& region) {
    sub->add_option_function<std::string>(
           "--bands",
           [&bands](const std::string& t) {
               bands.clear();
               std::size_t from = 0;
               for (std::size_t comma; (comma = t.find(',', from)) != std::string::npos; from = comma + 1) {
                   bands.push_back(t.substr(from, comma - from));
               }
               bands.push_back(t.substr(from));
           },
           "bands in metres, comma-separated: 160 80 60 40 30 20 17 15 12 10 6, or all (the default)")
        ->type_name("LIST");
    add_region_option(sub, region);
}

void add_z0_option(CLI::App* sub, Impedance& z0, bool& given) {
    sub->add_option_function<std::string>(
           "--z0",
           [&z0, &given](const std::string& t) {
               z0 = parse_z0(t);
               given = true;
           },
           "the feedline of the SWR figures, R, R+jX or R-jX ohms (default 75-j2, the interactive program's); "
           "the column is then SWR_Z0")
        ->type_name("R[+jX]");
}

void note_z0(std::ostream& err, Impedance z0) { note(err, "SWR_Z0 is the SWR against a " + z0_line(z0) + " feedline"); }

void add_cost_options(CLI::App* sub, bool& quiet, double& max_seconds) {
    sub->add_flag("--quiet", quiet, "no progress line on stderr");
    sub->add_option_function<std::string>(
           "--max-seconds",
           [&max_seconds](const std::string& t) {
               const double v = parse_cli_number("--max-seconds", t);
               if (!(v > 0)) throw CliError{"--max-seconds: " + quote_arg(t) + " is not above 0"};
               max_seconds = v;
           },
           "refuse a run estimated to take longer than this (default 60)")
        ->type_name("S");
}

namespace {

std::string one_line(std::string s) {
    for (char& c : s) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// An argument that reads as an option rather than a value ("-5", "-0.5:3:1"
// and "-" are values).
bool looks_like_option(const std::string& a) {
    if (a.size() < 2 || a[0] != '-') return false;
    return a[1] == '-' || std::isalpha(static_cast<unsigned char>(a[1])) != 0;
}

// The first fault of the command line's shape, or "": no subcommand, an
// unknown one, an unknown option, an option given twice.
std::string usage_fault(CLI::App& app, const std::vector<std::string>& args) {
    const std::string try_help = "; try coaxleak-cli --help";
    const std::string names = subcommand_list();
    if (args.empty()) return "a subcommand is required: " + names + try_help;
    const std::string& first = args[0];
    if (first == "-h" || first == "--help") return "";
    if (looks_like_option(first)) {
        return "unknown option " + quote_arg(first) + " (a subcommand comes first: " + names + ")" + try_help;
    }
    CLI::App* sub = nullptr;
    try {
        sub = app.get_subcommand(first);
    } catch (const CLI::OptionNotFound&) {
        return "unknown subcommand " + quote_arg(first) + " (known: " + names + ")" + try_help;
    }
    const std::string sub_help = "; try coaxleak-cli " + first + " --help";
    std::vector<const CLI::Option*> seen;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!looks_like_option(a)) {
            return first + ": unexpected argument " + quote_arg(a) + " (every value follows its option)" + sub_help;
        }
        const std::string name = a.substr(0, a.find('='));
        const CLI::Option* opt = sub->get_option_no_throw(name);
        if (opt == nullptr) {
            if (name == "-h" || name == "--help") return "";
            return first + ": unknown option " + quote_arg(name) + sub_help;
        }
        if (std::find(seen.begin(), seen.end(), opt) != seen.end()) {
            return first + ": option " + name + " given more than once";
        }
        seen.push_back(opt);
        // The option's value, when it takes one and it is not in the same word.
        if (opt->get_type_size_max() > 0 && opt->get_expected_min() > 0 && a.find('=') == std::string::npos) ++i;
    }
    return "";
}

}  // namespace

int run_cli(const std::vector<std::string>& args, Output& out, std::ostream& err, const RunControl& control) {
    CLI::App app{
        "coaxleak-cli: how much of a dipole's radiated power comes from the outside of its coax braid.\n"
        "Currents and powers are per 1 A source current; the SWR is on a 75 - j2 ohm feedline."};
    app.name("coaxleak-cli");
    app.set_version_flag("--version", "coaxleak-cli " COAXLEAK_VERSION);
    app.require_subcommand(1);
    app.footer("\nRun coaxleak-cli SUBCOMMAND --help for the options and an example of each.");

    std::ostringstream notices;
    RunContext ctx{out, notices, err, control};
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

    const auto fail = [&](const std::string& message) {
        out.discard();
        // Whatever the message holds (the option parser's own texts quote
        // arguments raw), no control character reaches the terminal.
        err << "coaxleak-cli: error: " << escape_text(one_line(message), 400, false) << '\n';
        return EXIT_BAD_INPUT;
    };
    // What the option parser words poorly or checks in an unhelpful order:
    // the subcommand and the options named as given, --version anywhere.
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        out.text() = std::string("coaxleak-cli " COAXLEAK_VERSION "\n") + LICENCE_NOTICE;
        return 0;
    }
    if (!args.empty() && args[0] == "help") {
        out.text() = app.help();
        return 0;
    }
    if (const std::string m = usage_fault(app, args); !m.empty()) return fail(m);
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            std::ostringstream o, eo;
            app.exit(e, o, eo);
            out.discard();
            out.text() = o.str() + eo.str();
            return 0;
        }
        std::string m = e.what();
        // Either gives the braid's diameter.
        if (m == "--braid-mm is required") m += " (or --coax-type TYPE; coaxleak-cli types lists the types)";
        return fail(m);
    } catch (const CliError& e) {
        return fail(e.message);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    err << notices.str();
    if (ctx.interrupted) {
        note(err, "interrupted");
        return EXIT_INTERRUPTED;
    }
    return 0;
}

}  // namespace coaxleak::cli
