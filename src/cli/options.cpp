// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <memory>
#include <ostream>

#include "analysis/coax_types.h"
#include "text/record.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

const std::array<InputOption, 6>& input_options() {
    static const std::array<InputOption, 6> inputs{{
        {"--length-m", 'A', "overall dipole length", "m", &CaseData::L, MIN_L},
        {"--wire-mm", 'B', "dipole wire diameter", "mm", &CaseData::DIA, MIN_DIA},
        {"--coax-m", 'C', "coax line length, feed point to ground (also the antenna height unless --height-m)", "m",
         &CaseData::H, MIN_H},
        {"--braid-mm", 'D', "braid diameter", "mm", &CaseData::DIA2, MIN_DIA2},
        {"--ground-ohm", 'E', "ground loss resistance", "ohms", &CaseData::RG, MIN_RG},
        {"--freq-mhz", 'F', "frequency", "MHz", &CaseData::F, MIN_F},
    }};
    return inputs;
}

namespace {

const InputOption& find_input(std::string_view option) {
    for (const InputOption& in : input_options()) {
        if (option == in.option) return in;
    }
    throw CliError{"internal: no input option " + std::string(option)};
}

std::string describe(const InputOption& in) {
    return std::string(1, in.letter) + ": " + in.meaning + ", " + in.unit + " (minimum " + shortest_text(in.minimum) +
           ")";
}

// --coax-type, registered before --braid-mm so that its value is set first
// and a --braid-mm given as well overwrites it; a type given makes
// --braid-mm optional (BRAID, filled in once it exists).
void add_coax_type_option(CLI::App& sub, CaseData& cd, std::shared_ptr<CLI::Option*> braid) {
    CaseData* target = &cd;
    sub.add_option_function<std::string>(
           "--coax-type",
           [target, braid](const std::string& text) {
               const analysis::CoaxType* type = analysis::find_coax_type(text);
               if (type == nullptr) {
                   throw CliError{"--coax-type: " + quote_arg(text) +
                                  " is not a coax type known here; coaxleak-cli types lists them"};
               }
               target->DIA2 = type->braid_mm;
               if (*braid != nullptr) (*braid)->required(false);
           },
           "the coax by its type (RG-58, RG-8X, RG-213, LMR-400, ...; coaxleak-cli types lists them): sets the braid "
           "diameter D to the type's nominal one; --braid-mm, given as well, wins")
        ->type_name("TYPE");
}

}  // namespace

void add_case_option(CLI::App& sub, CaseData& cd, std::string_view option, bool required) {
    const InputOption& in = find_input(option);
    auto braid = std::make_shared<CLI::Option*>(nullptr);
    if (in.field == &CaseData::DIA2) add_coax_type_option(sub, cd, braid);
    CaseData* target = &cd;
    double CaseData::*field = in.field;
    const std::string name = in.option;
    const std::string sub_name = sub.get_name();
    CLI::Option* opt = sub.add_option_function<std::string>(
        name,
        [target, field, name, sub_name](const std::string& text) {
            if (const std::string decimal = decimal_comma_hint(text); !decimal.empty()) {
                throw CliError{name + ": " + quote_arg(text) + ": use a point for decimals (" + decimal + "); " +
                               sub_name + " takes one value here"};
            }
            if (text.find(':') != std::string::npos || text.find(',') != std::string::npos) {
                throw CliError{name + ": " + quote_arg(text) + " is a range or list: " + sub_name +
                               " takes one value here; sweep takes ranges"};
            }
            target->*field = parse_cli_value(name, text);
        },
        describe(in));
    opt->type_name("NUM");
    if (required) opt->required();
    *braid = opt;
}

void add_case_options(CLI::App& sub, CaseData& cd, bool freq_required) {
    for (const InputOption& in : input_options()) {
        const bool is_freq = in.field == &CaseData::F;
        add_case_option(sub, cd, in.option, is_freq ? freq_required : true);
    }
}

void add_case_options(CLI::App& sub, CaseData& cd, std::initializer_list<const char*> options) {
    for (const char* o : options) add_case_option(sub, cd, o);
}

bool apply_minima(CaseData& cd, std::ostream& err) {
    bool raised = false;
    for (const InputOption& in : input_options()) {
        double& v = cd.*in.field;
        if (v < in.minimum) {
            err << "coaxleak-cli: note: " << in.option << " " << shortest_text(v) << " is below its minimum, raised to "
                << shortest_text(in.minimum) << '\n';
            v = in.minimum;
            raised = true;
        }
    }
    return raised;
}

void note_many_waves(double L, double F, std::ostream& err) {
    const double waves = L / (300 / F);  // the model's wavelength, 300 / F m
    if (!(waves > MANY_WAVES)) return;
    err << "coaxleak-cli: note: " << shortest_text(F) << " MHz: the dipole (" << shortest_text(L) << " m) is "
        << shortest_text(std::round(waves * 10) / 10) << " wavelengths long there; kHz? (" << shortest_text(F)
        << " kHz is " << shortest_text(F / 1000) << " MHz)\n";
}

}  // namespace coaxleak::cli
