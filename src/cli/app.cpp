#include "cli/app.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <new>
#include <ostream>
#include <sstream>

#include "cli/cmd_nec.h"
#include "cli/format.h"
#include "cli/options.h"
#include "cli/reports.h"

#ifndef COAXLEAK_VERSION
#define COAXLEAK_VERSION "unknown"
#endif

namespace coaxleak {

const char* case_example() { return "--length-m 20 --wire-mm 2 --coax-m 10 --braid-mm 6.4 --ground-ohm 10"; }

std::string example(const std::string& sub, const std::string& rest) {
    return "\nExample:\n  coaxleak-cli " + sub + " " + case_example() + rest + "\n";
}

void note(std::ostream& err, const std::string& text) { err << "coaxleak-cli: note: " << text << '\n'; }

void add_number_option(CLI::App* sub, const std::string& name, double& target, const std::string& desc) {
    sub->add_option_function<std::string>(
           name, [&target, name](const std::string& t) { target = parse_cli_number(name, t); }, desc)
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
    sub->add_option("--bands", bands, "bands in metres, comma-separated: 160 80 60 40 30 20 17 15 12 10 6, or all")
        ->delimiter(',')
        ->type_name("LIST")
        ->default_str("all");
    add_region_option(sub, region);
}

namespace {

std::string one_line(std::string s) {
    for (char& c : s) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, Output& out, std::ostream& err, const RunControl& control) {
    CLI::App app{"coaxleak-cli: how much of a dipole's radiated power comes from the outside of its coax braid.\n"
                 "Currents and powers are per 1 A source current; the SWR is on a 75 - j2 ohm feedline."};
    app.name("coaxleak-cli");
    app.set_version_flag("--version", "coaxleak-cli " COAXLEAK_VERSION);
    app.require_subcommand(1);
    app.footer("\nRun coaxleak-cli SUBCOMMAND --help for the options and an example of each.");

    std::ostringstream notices;
    RunContext ctx{out, notices, err, control};
    // The subcommand table, in the order --help lists them.
    add_calc_command(app, ctx);
    add_sweep_command(app, ctx);
    add_bands_command(app, ctx);
    add_advise_command(app, ctx);
    add_choke_command(app, ctx);
    add_nec_command(app, ctx);

    const auto fail = [&](const std::string& message) {
        out.discard();
        err << "coaxleak-cli: error: " << one_line(message) << '\n';
        return EXIT_BAD_INPUT;
    };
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
        return fail(e.what());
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

}  // namespace coaxleak
