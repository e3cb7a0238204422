#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <ostream>
#include <system_error>

#include "cli/format.h"

namespace coaxleak {

const std::array<InputInfo, 6>& case_inputs() {
    static const std::array<InputInfo, 6> inputs{{
        {"--length-m", 'A', "overall dipole length", "m", &CaseData::L, MIN_L},
        {"--wire-mm", 'B', "dipole wire diameter", "mm", &CaseData::DIA, MIN_DIA},
        {"--coax-m", 'C', "coax line length, also the antenna height", "m", &CaseData::H, MIN_H},
        {"--braid-mm", 'D', "braid diameter", "mm", &CaseData::DIA2, MIN_DIA2},
        {"--ground-ohm", 'E', "ground loss resistance", "ohms", &CaseData::RG, MIN_RG},
        {"--freq-mhz", 'F', "frequency", "MHz", &CaseData::F, MIN_F},
    }};
    return inputs;
}

namespace {

const InputInfo& find_input(std::string_view option) {
    for (const InputInfo& in : case_inputs()) {
        if (option == in.option) return in;
    }
    throw CliError{"internal: no input option " + std::string(option)};
}

std::string describe(const InputInfo& in) {
    std::string d = std::string(1, in.letter) + ": " + in.meaning + ", " + in.unit + " (minimum ";
    append_short(d, in.minimum);
    d += ")";
    return d;
}

}  // namespace

void add_case_option(CLI::App& sub, CaseData& cd, std::string_view option, bool required) {
    const InputInfo& in = find_input(option);
    CaseData* target = &cd;
    double CaseData::*field = in.field;
    const std::string name = in.option;
    CLI::Option* opt = sub.add_option_function<std::string>(
        name, [target, field, name](const std::string& text) { target->*field = parse_number(name, text); },
        describe(in));
    opt->type_name("NUM");
    if (required) opt->required();
}

void add_case_options(CLI::App& sub, CaseData& cd, bool freq_required) {
    for (const InputInfo& in : case_inputs()) {
        const bool is_freq = in.field == &CaseData::F;
        add_case_option(sub, cd, in.option, is_freq ? freq_required : true);
    }
}

bool apply_minima(CaseData& cd, std::ostream& err) {
    bool raised = false;
    for (const InputInfo& in : case_inputs()) {
        double& v = cd.*in.field;
        if (v < in.minimum) {
            std::string line = "coaxleak-cli: note: ";
            line += in.option;
            line += " ";
            append_short(line, v);
            line += " is below its minimum, raised to ";
            append_short(line, in.minimum);
            err << line << '\n';
            v = in.minimum;
            raised = true;
        }
    }
    return raised;
}

double parse_number(std::string_view option, std::string_view text) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // Reject empty text, a second sign ("+-1"), trailing characters, and
    // anything that is not a finite number (nan, inf, 1e999).
    if (t.empty() || (t.size() != text.size() && (t.front() == '-' || t.front() == '+')) || ec != std::errc() ||
        ptr != last || !std::isfinite(v)) {
        throw CliError{std::string(option) + ": '" + std::string(text) + "' is not a number"};
    }
    return v;
}

Range parse_range(std::string_view option, std::string_view text) {
    Range r;
    const std::size_t c1 = text.find(':');
    if (c1 == std::string_view::npos) {
        r.start = r.stop = parse_number(option, text);
        r.step = 0;
        r.count = 1;
        return r;
    }
    const std::size_t c2 = text.find(':', c1 + 1);
    if (c2 == std::string_view::npos || text.find(':', c2 + 1) != std::string_view::npos) {
        throw CliError{std::string(option) + ": '" + std::string(text) + "' is not a number or start:stop:step"};
    }
    r.start = parse_number(option, text.substr(0, c1));
    r.stop = parse_number(option, text.substr(c1 + 1, c2 - c1 - 1));
    r.step = parse_number(option, text.substr(c2 + 1));
    const std::string where = std::string(option) + ": range '" + std::string(text) + "'";
    if (r.step == 0) throw CliError{where + " has a zero step"};
    const double span = r.stop - r.start;
    if (span != 0 && (span > 0) != (r.step > 0)) {
        throw CliError{where + " has a step of the wrong sign"};
    }
    // The last index is the one nearest to stop (a half step beyond counts).
    const double last = std::floor(span / r.step + 0.5);
    if (!(last >= 0) || !(last < static_cast<double>(MAX_RANGE_POINTS))) {
        throw CliError{where + " has more than 100000000 points"};
    }
    r.count = static_cast<std::size_t>(last) + 1;
    return r;
}

}  // namespace coaxleak
