// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/lengths.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/options.h"

namespace coaxleak::cli {

namespace {

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// UNIT in lower case.
std::string lower(std::string_view unit) {
    std::string u;
    for (const char c : unit) u += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

LengthBase length_base(std::string_view option) {
    if (ends_with(option, "-mm")) return LengthBase::millimetres;
    if (ends_with(option, "-m")) return LengthBase::metres;
    return LengthBase::none;
}

NumberText split_unit(std::string_view text) {
    std::size_t k = text.size();
    while (k > 0 && is_letter(text[k - 1])) --k;
    if (k == text.size()) return {text, {}};
    return {text.substr(0, k), text.substr(k)};
}

double unit_factor(LengthBase base, std::string_view unit) {
    const std::string u = lower(unit);
    switch (base) {
        case LengthBase::none: return 0;
        case LengthBase::metres:
            if (u == "m") return 1;
            if (u == "cm") return 0.01;
            if (u == "ft") return 0.3048;
            if (u == "in") return 0.0254;
            return 0;
        case LengthBase::millimetres:
            if (u == "mm") return 1;
            if (u == "in") return 25.4;
            return 0;
    }
    return 0;
}

const char* units_taken(LengthBase base) {
    switch (base) {
        case LengthBase::metres: return "m, cm, ft or in (a bare number is m)";
        case LengthBase::millimetres: return "mm or in (a bare number is mm)";
        case LengthBase::none: break;
    }
    return "no unit";
}

double length_value(std::string_view option, std::string_view text, std::string_view number, std::string_view unit) {
    const LengthBase base = length_base(option);
    // No unit, or letters alone (nan, inf) or on an option that is not a
    // length: the number's own grammar and message.
    if (unit.empty() || number.empty() || base == LengthBase::none) {
        return parse_cli_number(option, unit.empty() ? number : text);
    }
    double v = 0;
    try {
        v = parse_cli_number(option, number);
    } catch (const CliError&) {
        throw CliError{std::string(option) + ": " + quote_arg(text) + " is not a number"};
    }
    const double factor = unit_factor(base, unit);
    if (factor == 0) {
        throw CliError{std::string(option) + ": " + quote_arg(text) + ": " + quote_arg(unit) +
                       " is not a unit of this option; it takes " + units_taken(base)};
    }
    // A hundredth by division, so that 20cm is 0.2 m exactly as 0.2 reads.
    return factor == 0.01 ? v / 100 : v * factor;
}

double parse_cli_value(std::string_view option, std::string_view text) {
    const NumberText nt = split_unit(text);
    return length_value(option, text, nt.number, nt.unit);
}

double metres_to_feet(double m) {
    if (!std::isfinite(m)) return m;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", m / 0.3048);
    return std::strtod(buf, nullptr);
}

}  // namespace coaxleak::cli
