// SPDX-License-Identifier: GPL-3.0-or-later
#include "cmdline/usage.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <new>
#include <sstream>

#include "cmdline/error.h"

namespace coaxleak::cmdline {

namespace {

// An argument that reads as an option rather than a value ("-5", "-0.5:3:1"
// and "-" are values).
bool looks_like_option(const std::string& a) {
    if (a.size() < 2 || a[0] != '-') return false;
    // A letter after a single dash makes an option, so -inf counts as one while -5 and -.5 are
    // values. The cast is needed because isalpha is undefined for a negative char.
    return a[1] == '-' || std::isalpha(static_cast<unsigned char>(a[1])) != 0;
}

}  // namespace

std::string one_line(std::string s) {
    for (char& c : s) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The first fault of the command line's shape, or "": no subcommand, an
// unknown one, an unknown option, an option given twice.
std::string usage_fault(CLI::App& app, const std::vector<std::string>& args, const std::string& names) {
    const std::string try_help = "; try coaxleak-cli --help";
    if (args.empty()) return "a subcommand is required: " + names + try_help;
    const std::string& first = args[0];
    // No fault, so that the parser goes on to meet the help flag itself and run_command_line
    // prints its text.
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
        // Words here stand where an option belongs: the end of the loop steps over a separate
        // value, so in "--z0 50" the 50 is not reported as unexpected.
        if (!looks_like_option(a)) {
            return first + ": unexpected argument " + quote_arg(a) + " (every value follows its option)" + sub_help;
        }
        // Cut at the equals sign, so that --z0=50 and --z0 50 look up the same option.
        const std::string name = a.substr(0, a.find('='));
        const CLI::Option* opt = sub->get_option_no_throw(name);
        if (opt == nullptr) {
            if (name == "-h" || name == "--help") return "";
            return first + ": unknown option " + quote_arg(name) + sub_help;
        }
        // Compares the option objects, not the spellings, so two names of one option also count as
        // a repeat.
        if (std::find(seen.begin(), seen.end(), opt) != seen.end()) {
            return first + ": option " + name + " given more than once";
        }
        seen.push_back(opt);
        // The option's value, when it takes one and it is not in the same word.
        if (opt->get_type_size_max() > 0 && opt->get_expected_min() > 0 && a.find('=') == std::string::npos) ++i;
    }
    return "";
}

std::string run_command_line(CLI::App& app, const std::vector<std::string>& args, const std::string& names,
                             Output& out) {
    if (!args.empty() && args[0] == "help") {
        out.text() = app.help();
        return "";
    }
    // Must come before the parse, which runs the subcommand: a fault of shape is then reported
    // before any work starts.
    if (std::string m = usage_fault(app, args, names); !m.empty()) return m;
    try {
        // CLI11 takes a vector of arguments last one first, hence the reversed copy.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a request for help as a ParseError with exit code 0. Its exit() then
        // writes the help into the string streams, and that text replaces whatever was pending in
        // OUT.
        if (e.get_exit_code() != 0) return e.what();
        std::ostringstream o, eo;
        app.exit(e, o, eo);
        out.discard();
        out.text() = o.str() + eo.str();
    } catch (const CliError& e) {
        return e.message;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    }
    return "";
}

}  // namespace coaxleak::cmdline
