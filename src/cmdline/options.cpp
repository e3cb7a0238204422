// SPDX-License-Identifier: GPL-3.0-or-later
#include "cmdline/options.h"

#include <CLI/CLI.hpp>
#include <cmath>

#include "cmdline/values.h"

namespace coaxleak::cmdline {

// Wraps CLI11 so that options arrive as text and are converted and checked by the program's own
// parsers, with refusals raised as CliError. Each function registers a callback that runs during
// parsing, after the function itself has returned. Names, limits and word lists are therefore
// copied into the callbacks, while targets are held by reference and must outlive the parse. A
// target whose option is absent keeps the value its caller gave it.
CLI::Option* add_number_option(CLI::App* sub, const std::string& name, double& target, const std::string& desc) {
    return sub
        ->add_option_function<std::string>(
            name, [&target, name](const std::string& t) { target = parse_cli_value(name, t); }, desc)
        ->type_name("NUM");
}

CLI::Option* add_not_negative_option(CLI::App* sub, const std::string& name, double& target, const std::string& unit,
                                     const std::string& desc) {
    const auto read = [&target, name, unit](const std::string& t) {
        const double v = parse_cli_number(name, t);
        // Written as a negated comparison so that NaN is refused along with negative numbers; zero
        // passes.
        if (!(v >= 0)) throw CliError{name + ": " + quote_arg(t) + " is below 0 (" + unit + ")"};
        // Assigned only after the check, so a refused value never reaches the target.
        target = v;
    };
    return sub->add_option_function<std::string>(name, read, desc);
}

CLI::Option* add_whole_option(CLI::App* sub, const std::string& name, int lo, int hi, std::function<void(double)> set,
                              const std::string& desc) {
    const auto read = [name, lo, hi, set = std::move(set)](const std::string& t) {
        const double v = parse_cli_number(name, t);
        // Both limits are included and the floor test rejects fractions: for 1 to 1024, 1024
        // passes while 0, 2.5 and NaN do not.
        if (!(v >= lo && v <= hi && v == std::floor(v))) {
            throw CliError{name + ": " + quote_arg(t) + " is not a whole number from " + std::to_string(lo) + " to " +
                           std::to_string(hi)};
        }
        set(v);
    };
    return sub->add_option_function<std::string>(name, read, desc)->type_name("N");
}

CLI::Option* add_choice_option(CLI::App& sub, const std::string& name, const std::vector<std::string>& words,
                               std::function<void(std::size_t)> set, const std::string& what, const std::string& desc) {
    std::string type;
    // Builds the type shown in the help: the words m and ft become "m|ft".
    for (const std::string& w : words) type += (type.empty() ? "" : "|") + w;
    const auto read = [name, words, what, set = std::move(set)](const std::string& t) {
        for (std::size_t k = 0; k < words.size(); ++k) {
            // Words must match exactly, case included. The callback gets the position in the list,
            // so reordering the words changes what each caller's k means.
            if (t == words[k]) return set(k);
        }
        throw CliError{name + ": " + quote_arg(t) + " is not " + what};
    };
    return sub.add_option_function<std::string>(name, read, desc)->type_name(type);
}

void add_threads_option(CLI::App* sub, unsigned& threads) {
    // The range check makes the cast to unsigned exact. Zero cannot be typed, so it stays free to
    // mean every core.
    add_whole_option(
        sub, "--threads", 1, 1024, [&threads](double v) { threads = static_cast<unsigned>(v); },
        "worker threads (default: every core)");
}

void add_z0_option(CLI::App* sub, Impedance& z0, bool& given, const char* desc) {
    const auto read = [&z0, &given](const std::string& t) {
        z0 = parse_z0(t);
        // Set after parsing succeeds; it lets callers tell a typed default from an omitted option.
        given = true;
    };
    sub->add_option_function<std::string>(
           "--z0", read,
           desc != nullptr ? desc
                           : "the feedline of the SWR figures, R, R+jX or R-jX ohms (default 75-j2, the interactive "
                             "program's); the column is then SWR_Z0")
        ->type_name("R[+jX]");
}

void add_units_option(CLI::App& sub, bool& feet) {
    // k is 1 for "ft", the second word, so giving "m" sets the flag back to false.
    add_choice_option(
        sub, "--units", {"m", "ft"}, [&feet](std::size_t k) { feet = k == 1; }, "m or ft",
        "lengths of tables and CSV in m (the default) or ft (CSV names then end in _FT or _ft); JSON keeps m");
}

void add_cost_options(CLI::App* sub, bool& quiet, double& max_seconds) {
    sub->add_flag("--quiet", quiet, "no progress line on stderr");
    sub->add_option_function<std::string>(
           "--max-seconds",
           [&max_seconds](const std::string& t) {
               const double v = parse_cli_number("--max-seconds", t);
               // Zero, negative numbers and NaN are all refused, so a limit that was given is
               // always positive.
               if (!(v > 0)) throw CliError{"--max-seconds: " + quote_arg(t) + " is not above 0"};
               max_seconds = v;
           },
           "refuse a run estimated to take longer than this (default 60)")
        ->type_name("S");
}

}  // namespace coaxleak::cmdline
