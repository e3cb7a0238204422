// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/lengths.h"

#include <CLI/CLI.hpp>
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

void add_units_option(CLI::App& sub, bool& feet) {
    bool* target = &feet;
    sub.add_option_function<std::string>(
           "--units",
           [target](const std::string& t) {
               if (t != "m" && t != "ft") throw CliError{"--units: " + quote_arg(t) + " is not m or ft"};
               *target = t == "ft";
           },
           "lengths of tables and CSV in m (the default) or ft (CSV names then end in _FT or _ft); JSON keeps m")
        ->type_name("m|ft");
}

std::string feet_name(const std::string& name) {
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto ends = [&](const char* e) { return name.size() > 2 && name.compare(name.size() - 2, 2, e) == 0; };
    if (ends("_m")) return name.substr(0, name.size() - 1) + "ft";
    if (ends("_M")) return name.substr(0, name.size() - 1) + "FT";
    bool has_lower = false;
    for (const char c : name) has_lower = has_lower || lower(c);
    return name + (has_lower ? "_ft" : "_FT");
}

std::string length_text(double m, bool feet) {
    if (feet) return fig(metres_to_feet(m)) + " ft";
    std::string s;
    append_shortest(s, m);
    return s + " m";
}

}  // namespace coaxleak::cli
