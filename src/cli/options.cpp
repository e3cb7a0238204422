// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <memory>
#include <cmath>
#include <ostream>
#include <system_error>
#include <vector>

#include "analysis/coax_types.h"
#include "cli/escape.h"
#include "cli/lengths.h"
#include "text/record.h"

namespace coaxleak::cli {

using namespace coaxleak::analysis;

std::string quote_arg(std::string_view text) { return "'" + escape_text(text, 60, true) + "'"; }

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

const InputOption& input_option(double CaseData::*field) {
    for (const InputOption& in : input_options()) {
        if (in.field == field) return in;
    }
    throw CliError{"internal: no option for a field"};
}

namespace {

const InputOption& find_input(std::string_view option) {
    for (const InputOption& in : input_options()) {
        if (option == in.option) return in;
    }
    throw CliError{"internal: no input option " + std::string(option)};
}

std::string describe(const InputOption& in) {
    std::string d = std::string(1, in.letter) + ": " + in.meaning + ", " + in.unit + " (minimum ";
    append_shortest(d, in.minimum);
    d += ")";
    return d;
}

}  // namespace

namespace {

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

bool apply_minima(CaseData& cd, std::ostream& err) {
    bool raised = false;
    for (const InputOption& in : input_options()) {
        double& v = cd.*in.field;
        if (v < in.minimum) {
            std::string line = "coaxleak-cli: note: ";
            line += in.option;
            line += " ";
            append_shortest(line, v);
            line += " is below its minimum, raised to ";
            append_shortest(line, in.minimum);
            err << line << '\n';
            v = in.minimum;
            raised = true;
        }
    }
    return raised;
}

void note_many_waves(double L, double F, std::ostream& err) {
    const double waves = L / (300 / F);  // the model's wavelength, 300 / F m
    if (!(waves > MANY_WAVES)) return;
    std::string line = "coaxleak-cli: note: ";
    append_shortest(line, F);
    line += " MHz: the dipole (";
    append_shortest(line, L);
    line += " m) is ";
    append_shortest(line, std::round(waves * 10) / 10);
    line += " wavelengths long there; kHz? (";
    append_shortest(line, F);
    line += " kHz is ";
    append_shortest(line, F / 1000);
    line += " MHz)";
    err << line << '\n';
}

double parse_cli_number(std::string_view option, std::string_view text) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // A number too small for a double is out of range to from_chars; it is
    // zero to every purpose here (1e-320, a denormal, reads as itself and is
    // below every minimum just the same).
    if (ec == std::errc::result_out_of_range && ptr == last && !t.empty()) {
        const std::size_t e = t.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < t.size() && t[e + 1] == '-') {
            v = t.front() == '-' ? -0.0 : 0.0;
            ec = std::errc();
        }
    }
    // Reject empty text, a second sign ("+-1"), trailing characters, and
    // anything that is not a finite number (nan, inf, 1e999).
    if (t.empty() || (t.size() != text.size() && (t.front() == '-' || t.front() == '+')) || ec != std::errc() ||
        ptr != last || !std::isfinite(v)) {
        const std::string decimal = decimal_comma_hint(text);
        throw CliError{std::string(option) + ": " + quote_arg(text) + " is not a number" +
                       (decimal.empty() ? "" : " (use a point for decimals: " + decimal + ")")};
    }
    return v;
}

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "7,1" or "15,5ft": two whole numbers, the second of one digit, as a
// decimal with a comma for its point is written. A list of two such values
// is written 7,1.0 (or 1,7).
bool reads_as_decimal_comma(std::string_view first, std::string_view second) {
    return all_digits(first) && second.size() == 1 && all_digits(second);
}

// The values of a range or list as written, each split from its unit; a
// bare value takes the unit of the last one.
std::vector<double> range_values(std::string_view option, std::string_view text,
                                 const std::vector<std::string_view>& parts) {
    std::vector<NumberText> split;
    for (const std::string_view p : parts) split.push_back(split_unit(p));
    const std::string_view last_unit = split_unit(parts.empty() ? std::string_view() : parts.back()).unit;
    if (last_unit.empty() && length_base(option) != LengthBase::none) {
        for (const NumberText& nt : split) {
            if (!nt.unit.empty() && !nt.number.empty()) {
                throw CliError{std::string(option) + ": " + quote_arg(text) +
                               ": a unit on an earlier value but not on the last; write it on the last (it is then "
                               "the unit of every bare value) or on every value"};
            }
        }
    }
    // A unit the option does not take, on any value: named with the whole text.
    for (const NumberText& nt : split) {
        if (!nt.unit.empty() && !nt.number.empty()) (void)length_value(option, text, "0", nt.unit);
    }
    std::vector<double> values;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string_view unit = split[k].unit.empty() && !split[k].number.empty() ? last_unit : split[k].unit;
        values.push_back(length_value(option, parts[k], split[k].number, unit));
    }
    return values;
}

std::vector<std::string_view> split_at(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(sep, from);
        parts.push_back(text.substr(from, at - from));
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    return parts;
}

}  // namespace

std::string decimal_comma_hint(std::string_view text) {
    const std::vector<std::string_view> parts = split_at(text, ',');
    if (parts.size() != 2) return {};
    const NumberText second = split_unit(parts[1]);
    if (!all_digits(parts[0]) || !all_digits(second.number)) return {};
    return std::string(parts[0]) + "." + std::string(parts[1]);
}

Range parse_range(std::string_view option, std::string_view text) {
    const std::size_t c1 = text.find(':');
    if (c1 == std::string_view::npos) {
        if (text.find(',') == std::string_view::npos) return single_value(parse_cli_value(option, text));
        const std::vector<std::string_view> parts = split_at(text, ',');
        if (parts.size() > MAX_RANGE_POINTS) {
            throw CliError{std::string(option) + ": more than 100000000 values"};
        }
        if (parts.size() == 2) {
            const NumberText second = split_unit(parts[1]);
            if (reads_as_decimal_comma(parts[0], second.number)) {
                const std::string first(parts[0]);
                throw CliError{std::string(option) + ": " + quote_arg(text) + ": write " + first + "." +
                               std::string(parts[1]) + " for a decimal (a list of two whose second is one digit is " +
                               "written " + first + "," + std::string(second.number) + ".0" + std::string(second.unit) +
                               ")"};
            }
        }
        return spot_values(range_values(option, text, parts));
    }
    const std::vector<std::string_view> parts = split_at(text, ':');
    if (parts.size() != 3) {
        throw CliError{std::string(option) + ": " + quote_arg(text) +
                       " is not a number, a list a,b,c or start:stop:step"};
    }
    const std::vector<double> v = range_values(option, text, parts);
    const double start = v[0];
    const double stop = v[1];
    const double step = v[2];
    const std::string where = std::string(option) + ": range " + quote_arg(text);
    Range r;
    switch (make_range(start, stop, step, r)) {
        case RangeFault::None: return r;
        case RangeFault::ZeroStep: throw CliError{where + " has a zero step"};
        case RangeFault::WrongSign: throw CliError{where + " has a step of the wrong sign"};
        case RangeFault::TooManyPoints: break;
    }
    throw CliError{where + " has more than 100000000 points"};
}

Impedance parse_z0(std::string_view text) {
    const auto bad = [&] {
        return CliError{"--z0: " + quote_arg(text) + " is not an impedance R, R+jX or R-jX in ohms (e.g. 50, 75-j2)"};
    };
    std::size_t j = text.find('j');
    Impedance z{0, 0};
    if (j == std::string_view::npos) {
        try {
            z.R = parse_cli_number("--z0", text);
        } catch (const CliError&) {
            throw bad();
        }
    } else {
        if (j < 2 || (text[j - 1] != '+' && text[j - 1] != '-')) throw bad();
        try {
            z.R = parse_cli_number("--z0", text.substr(0, j - 1));
            const double x = parse_cli_number("--z0", text.substr(j + 1));
            if (text.substr(j + 1).find_first_of("+-") == 0) throw bad();  // "75+j-2"
            z.X = text[j - 1] == '-' ? -x : x;
        } catch (const CliError&) {
            throw bad();
        }
    }
    if (!(z.R > 0)) throw CliError{"--z0: the resistance must be above 0 ohms"};
    return z;
}

std::string z0_line(Impedance z0) {
    const std::string t = z0_text(z0);
    return t.substr(0, t.size() - 1);
}

std::string z0_text(Impedance z0) {
    std::string s;
    append_shortest(s, z0.R);
    if (z0.X != 0) {
        s += z0.X < 0 ? " - j" : " + j";
        append_shortest(s, std::fabs(z0.X));
    }
    return s + " ohms";
}

void refuse_empty_path(std::string_view option, const std::string& path) {
    if (path.empty())
        throw CliError{std::string(option) + ": an empty path (give a file name, or - for standard output)"};
}

void refuse_below_minimum(const Range& r, double minimum, std::string_view option) {
    if (!r.swept() || !(r.lowest() < minimum)) return;
    std::string m = std::string(option) + ": the range reaches ";
    append_shortest(m, r.lowest());
    m += ", below the minimum ";
    append_shortest(m, minimum);
    throw CliError{m};
}

}  // namespace coaxleak::cli
