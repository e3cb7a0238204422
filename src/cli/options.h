// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of every coaxleak-cli subcommand: the six case inputs as
// options and their minima, on the command-line machinery of src/cmdline
// (its names are this namespace's too).
#include <array>
#include <initializer_list>
#include <iosfwd>
#include <string_view>

#include "cmdline/error.h"
#include "cmdline/options.h"
#include "cmdline/output.h"
#include "cmdline/progress.h"
#include "cmdline/values.h"
#include "model/CaseData.h"

namespace CLI {
class App;
}

namespace coaxleak::cli {

using namespace cmdline;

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

// The inputs OPTIONS ("--wire-mm", ...) as add_case_option registers each.
void add_case_options(CLI::App& sub, CaseData& cd, std::initializer_list<const char*> options);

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

}  // namespace coaxleak::cli
