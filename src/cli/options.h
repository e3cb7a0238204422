// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of every coaxleak-cli subcommand: the six case inputs as
// options, their minima, the CLI's strict number and range grammar, and the
// error type that ends a run with exit code 2.
#include <array>
#include <cstddef>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>

#include "analysis/range.h"
#include "cli/escape.h"
#include "model/CaseData.h"
#include "model/feed.h"

namespace CLI {
class App;
}

namespace coaxleak::cli {

// Bad input: the message is one line (no trailing newline); the run prints it
// on stderr, writes nothing to stdout and exits with code 2. Throw it from
// anywhere below a subcommand, option callbacks included.
struct CliError {
    std::string message;
};

inline constexpr int EXIT_BAD_INPUT = 2;

inline constexpr double INF = std::numeric_limits<double>::infinity();
inline constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// TEXT for a message: in single quotes, control characters and bytes that
// are not UTF-8 escaped (\n, \x1b), cut to 60 characters with "..." after.
std::string quote_arg(std::string_view text);

// One of the six inputs: its option, its letter in the interactive program,
// what it is, its unit, the CaseData field and its minimum.
struct InputOption {
    const char* option;   // "--length-m"
    char letter;          // 'A'
    const char* meaning;  // "overall dipole length"
    const char* unit;     // "m"
    double CaseData::*field;
    double minimum;
};

// The options of the inputs A to F, in order.
const std::array<InputOption, 6>& input_options();

// The option of FIELD.
const InputOption& input_option(double CaseData::*field);

// Registers --length-m --wire-mm --coax-m --braid-mm --ground-ohm --freq-mhz on
// SUB, each storing into CD when given. All are required, --freq-mhz only when
// FREQ_REQUIRED. A value that is not a finite decimal number is a CliError.
void add_case_options(CLI::App& sub, CaseData& cd, bool freq_required = true);

// Registers one of the six inputs by its option name (e.g. "--wire-mm"), as in
// add_case_options; for subcommands that take some of the inputs as ranges.
// "--braid-mm" comes with --coax-type TYPE, which sets the braid diameter
// from the table of coax types (analysis/coax_types.h) and makes --braid-mm
// optional; --braid-mm given as well wins. An unknown type is a CliError.
void add_case_option(CLI::App& sub, CaseData& cd, std::string_view option, bool required = true);

// Raises every input below its minimum to it, writing one notice line per
// raised value to ERR. Returns true when anything was raised.
bool apply_minima(CaseData& cd, std::ostream& err);

// More wavelengths than a dipole of any use is long, at the highest
// frequency of a run: above this, a frequency given in kHz is the likely
// cause, and a one-line notice says so (the figures are worked out as given).
inline constexpr double MANY_WAVES = 20;

// The notice, to ERR, when a dipole of length L (m) is more than MANY_WAVES
// wavelengths long at F (MHz): "7100 MHz: the dipole (20 m) is 473
// wavelengths long there; kHz? (7100 kHz is 7.1 MHz)".
void note_many_waves(double L, double F, std::ostream& err);

// A finite decimal number as the command line takes it (from_chars grammar,
// optional leading '+'); anything else, including nan, inf and numbers beyond
// the doubles, is a CliError naming OPTION. A number too small for a double
// (1e-400) reads as zero, as 1e-320 rounds to a tiny one: both are below
// every minimum.
double parse_cli_number(std::string_view option, std::string_view text);

// "start:stop:step" (a range), "a,b,c" (spot values, at least two), or a
// single number (one value, not swept); the values of a length option may
// carry units (cli/lengths.h). A zero step, a step whose sign goes away from
// stop, or more than MAX_RANGE_POINTS is a CliError naming OPTION. So is a
// list that reads as a decimal written with a comma: two whole numbers, the
// second of one digit ("7,1", "15,5"); such a list is written 7,1.0.
analysis::Range parse_range(std::string_view option, std::string_view text);

// "20.1" for TEXT "20,1" (two groups of digits, the last perhaps with a
// unit: a decimal written with a comma), else "".
std::string decimal_comma_hint(std::string_view text);

// --z0: "R", "R+jX" or "R-jX" (ohms, R above 0), e.g. "50", "75-j2".
Impedance parse_z0(std::string_view text);

// The feedline for a notice, a header or an axis title: "50 ohms", "75 - j2 ohms".
std::string z0_text(Impedance z0);
// The same as an adjective: "50 ohm", "75 - j2 ohm" (a 50 ohm feedline).
std::string z0_line(Impedance z0);

// A path for -o or --plot: empty is a CliError; "-" is standard output.
void refuse_empty_path(std::string_view option, const std::string& path);

// A range that reaches below MINIMUM is a CliError naming OPTION and the
// minimum; a single value below it is raised with a notice by apply_minima.
void refuse_below_minimum(const analysis::Range& r, double minimum, std::string_view option);

}  // namespace coaxleak::cli
