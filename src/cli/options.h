#pragma once
// Shared pieces of every coaxleak-cli subcommand: the six case inputs as
// options, their minima, strict number and range parsing, and the error type
// that ends a run with exit code 2.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "model/CaseData.h"

namespace CLI {
class App;
}

namespace coaxleak {

// Bad input: the message is one line (no trailing newline); the run prints it
// on stderr, writes nothing to stdout and exits with code 2. Throw it from
// anywhere below a subcommand, option callbacks included.
struct CliError {
    std::string message;
};

inline constexpr int EXIT_BAD_INPUT = 2;

// One of the six inputs: its option, its letter in the interactive program,
// what it is, its unit, the CaseData field and its minimum.
struct InputInfo {
    const char* option;  // "--length-m"
    char letter;         // 'A'
    const char* meaning; // "overall dipole length"
    const char* unit;    // "m"
    double CaseData::*field;
    double minimum;
};

// A to F, in order.
const std::array<InputInfo, 6>& case_inputs();

// Registers --length-m --wire-mm --coax-m --braid-mm --ground-ohm --freq-mhz on
// SUB, each storing into CD when given. All are required, --freq-mhz only when
// FREQ_REQUIRED. A value that is not a finite decimal number is a CliError.
void add_case_options(CLI::App& sub, CaseData& cd, bool freq_required = true);

// Registers one of the six inputs by its option name (e.g. "--wire-mm"), as in
// add_case_options; for subcommands that take some of the inputs as ranges.
void add_case_option(CLI::App& sub, CaseData& cd, std::string_view option, bool required = true);

// Raises every input below its minimum to it, writing one notice line per
// raised value to ERR. Returns true when anything was raised.
bool apply_minima(CaseData& cd, std::ostream& err);

// A finite decimal number (from_chars grammar, optional leading '+'); anything
// else, including nan and inf, is a CliError naming OPTION.
double parse_number(std::string_view option, std::string_view text);

// start:stop:step. The i-th point is start + i*step, computed afresh for each
// i; the last point is the last one not beyond stop by more than half a step.
struct Range {
    double start = 0;
    double stop = 0;
    double step = 0;
    std::size_t count = 1;
    double at(std::size_t i) const { return start + static_cast<double>(i) * step; }
};

// Most points a range may have.
inline constexpr std::size_t MAX_RANGE_POINTS = 100'000'000;

// Parses "start:stop:step", or a single number as a range of one point. A zero
// step, a step whose sign goes away from stop, or too many points is a
// CliError naming OPTION.
Range parse_range(std::string_view option, std::string_view text);

}  // namespace coaxleak
