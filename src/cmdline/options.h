// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Options of the kinds every subcommand takes, registered on a CLI11 app:
// a number (with units where its name says a length), a whole number in a
// range, one word of a few, the feedline impedance, lengths in feet, and
// the cost of a run. Each reads its text with cmdline/values.h and throws a
// CliError for what it refuses.
#include <functional>
#include <string>
#include <vector>

#include "model/feed.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace coaxleak::cmdline {

// NAME into TARGET by parse_cli_value (NUM).
CLI::Option* add_number_option(CLI::App* sub, const std::string& name, double& target, const std::string& desc);

// NAME, a number not below 0 (of UNIT) into TARGET; below is "NAME: 'TEXT'
// is below 0 (UNIT)".
CLI::Option* add_not_negative_option(CLI::App* sub, const std::string& name, double& target, const std::string& unit,
                                     const std::string& desc);

// NAME, a whole number from LO to HI, handed to SET (N); anything else is
// "NAME: 'TEXT' is not a whole number from LO to HI".
CLI::Option* add_whole_option(CLI::App* sub, const std::string& name, int lo, int hi, std::function<void(double)> set,
                              const std::string& desc);

// NAME, one of WORDS, handed to SET as its index (type WORD|WORD|...);
// anything else is "NAME: 'TEXT' is not WHAT".
CLI::Option* add_choice_option(CLI::App& sub, const std::string& name, const std::vector<std::string>& words,
                               std::function<void(std::size_t)> set, const std::string& what, const std::string& desc);

// --threads N: worker threads, 1 to 1024 (default: every core).
void add_threads_option(CLI::App* sub, unsigned& threads);

// --z0 on SUB: sets Z0 and GIVEN; DESC, when given, is its --help text.
void add_z0_option(CLI::App* sub, Impedance& z0, bool& given, const char* desc = nullptr);

// --units m|ft on SUB: with ft (FEET set), the lengths of tables and CSV
// are in feet; JSON keeps metres.
void add_units_option(CLI::App& sub, bool& feet);

// The longest a run may be estimated to take unless --max-seconds says otherwise.
inline constexpr double DEFAULT_MAX_SECONDS = 60;

// --quiet and --max-seconds on SUB.
void add_cost_options(CLI::App* sub, bool& quiet, double& max_seconds);

}  // namespace coaxleak::cmdline
