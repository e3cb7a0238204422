// SPDX-License-Identifier: GPL-3.0-or-later
#include "cmdline/values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "text/number.h"

namespace coaxleak::cmdline {

using namespace analysis;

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
    // The dash keeps the two endings apart: a name ending in -mm does not end in -m, so the order
    // of these tests does not matter.
    if (ends_with(option, "-mm")) return LengthBase::millimetres;
    if (ends_with(option, "-m")) return LengthBase::metres;
    return LengthBase::none;
}

// Walks back over the trailing letters: "20cm" gives "20" and "cm", and "1e3" stays whole because
// it ends in a digit. Letters alone, such as "nan", give an empty number, which length_value
// relies on. Both parts are views into TEXT and must not outlive it.
NumberText split_unit(std::string_view text) {
    std::size_t k = text.size();
    while (k > 0 && is_letter(text[k - 1])) --k;
    if (k == text.size()) return {text, {}};
    return {text.substr(0, k), text.substr(k)};
}

// Zero means that BASE does not take UNIT, which length_value turns into its error. Case is
// ignored, so FT and ft are the same.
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

namespace {

const char* units_taken(LengthBase base) {
    switch (base) {
        case LengthBase::metres: return "m, cm, ft or in (a bare number is m)";
        case LengthBase::millimetres: return "mm or in (a bare number is mm)";
        case LengthBase::none: break;
    }
    return "no unit";
}

}  // namespace

double length_value(std::string_view option, std::string_view text, std::string_view number, std::string_view unit) {
    const LengthBase base = length_base(option);
    // No unit, or letters alone (nan, inf) or on an option that is not a
    // length: the number's own grammar and message.
    if (unit.empty() || number.empty() || base == LengthBase::none) {
        // With letters alone or an option that is not a length, the whole text is parsed, so that
        // the message quotes what was typed and not just its number part.
        return parse_cli_number(option, unit.empty() ? number : text);
    }
    double v = 0;
    try {
        v = parse_cli_number(option, number);
    } catch (const CliError&) {
        // Thrown anew because the inner message would quote only the number, without the unit the
        // user typed.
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

// Rounding to 12 significant digits drops the noise of converting there and back: 15.5ft is held
// as about 4.7244 m and comes out as 15.5 again.
double metres_to_feet(double m) {
    if (!std::isfinite(m)) return m;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", m / 0.3048);
    return std::strtod(buf, nullptr);
}

double parse_cli_number(std::string_view option, std::string_view text) {
    double v = 0;
    if (!read_number(text, v)) {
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
    // Only one digit after the comma counts, so "7,15" is still a list of two. In "7,1.0" the
    // point makes the second part fail all_digits, which is what lets that spelling through as a
    // list.
    return all_digits(first) && second.size() == 1 && all_digits(second);
}

// The values of a range or list as written, each split from its unit; a
// bare value takes the unit of the last one.
std::vector<double> range_values(std::string_view option, std::string_view text,
                                 const std::vector<std::string_view>& parts) {
    std::vector<NumberText> split;
    for (const std::string_view p : parts) split.push_back(split_unit(p));
    const std::string_view last_unit = split_unit(parts.empty() ? std::string_view() : parts.back()).unit;
    // In "3ft,5" the 5 would be read in the option's own unit beside a 3 in feet, so the mixture
    // is refused. Values of letters alone are passed over here and left to the number parser.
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
        // The number "0" stands in for the value, so only the unit is judged, and the message
        // quotes the full list or range. The result is not used.
        if (!nt.unit.empty() && !nt.number.empty()) (void)length_value(option, text, "0", nt.unit);
    }
    std::vector<double> values;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // A value's own unit wins over the last one: "1m,2,3ft" is 1 m, 2 ft and 3 ft. An empty
        // piece does not inherit a unit and goes to the number parser as it is.
        const std::string_view unit = split[k].unit.empty() && !split[k].number.empty() ? last_unit : split[k].unit;
        values.push_back(length_value(option, parts[k], split[k].number, unit));
    }
    return values;
}

}  // namespace

// Empty pieces are kept: "a,,b" gives three parts and an empty text gives one, so the result has
// at least one element. The parts are views into TEXT.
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

// The unit stays on the suggestion: "15,5ft" gives "15.5ft". More than one comma, or anything but
// digits around it, gives no hint.
std::string decimal_comma_hint(std::string_view text) {
    const std::vector<std::string_view> parts = split_at(text, ',');
    if (parts.size() != 2) return {};
    const NumberText second = split_unit(parts[1]);
    if (!all_digits(parts[0]) || !all_digits(second.number)) return {};
    return std::string(parts[0]) + "." + std::string(parts[1]);
}

Range parse_range(std::string_view option, std::string_view text) {
    // A colon decides first, so a comma inside a start:stop:step text is not taken for a list;
    // that piece then fails as a number.
    const std::size_t c1 = text.find(':');
    if (c1 == std::string_view::npos) {
        if (text.find(',') == std::string_view::npos) return single_value(parse_cli_value(option, text));
        const std::vector<std::string_view> parts = split_at(text, ',');
        if (parts.size() > MAX_RANGE_POINTS) {
            throw CliError{std::string(option) + ": more than 100000000 values"};
        }
        if (parts.size() == 2) {
            const NumberText second = split_unit(parts[1]);
            // "7,1" could mean 7.1 or the values 7 and 1, so it is refused with both spellings
            // offered. Three or more values are not ambiguous in this way and pass.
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
    // The step follows the same unit rule as the ends: "10:20:1ft" starts at 3.048 m, stops at
    // 6.096 m and steps by 0.3048 m.
    const std::vector<double> v = range_values(option, text, parts);
    const double start = v[0];
    const double stop = v[1];
    const double step = v[2];
    const std::string where = std::string(option) + ": range " + quote_arg(text);
    Range r;
    // R is returned only when make_range reports no fault. Too many points leaves the switch for
    // the throw below it, so each path returns or throws.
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
        // At least one character of resistance and a sign must come before the j, so "j50" and
        // "+j5" are refused. The length test comes first because text[j - 1] would otherwise reach
        // before the start.
        if (j < 2 || (text[j - 1] != '+' && text[j - 1] != '-')) throw bad();
        try {
            z.R = parse_cli_number("--z0", text.substr(0, j - 1));
            const double x = parse_cli_number("--z0", text.substr(j + 1));
            if (text.substr(j + 1).find_first_of("+-") == 0) throw bad();  // "75+j-2"
            // The sign stands before the j and is in neither number, so it is applied here:
            // "75-j2" gives R 75 and X -2.
            z.X = text[j - 1] == '-' ? -x : x;
        } catch (const CliError&) {
            throw bad();
        }
    }
    // Written as a negation so that a NaN, for which every comparison is false, is refused along
    // with zero and negative values.
    if (!(z.R > 0)) throw CliError{"--z0: the resistance must be above 0 ohms"};
    return z;
}

std::string z0_line(Impedance z0) {
    const std::string t = z0_text(z0);
    // Drops the final s, so "50 ohms" becomes "50 ohm". This depends on z0_text ending in "ohms".
    return t.substr(0, t.size() - 1);
}

std::string z0_text(Impedance z0) {
    std::string s;
    append_shortest(s, z0.R);
    // A zero reactance is left out. Otherwise the sign goes before the j and the magnitude after
    // it, as in "75 - j2 ohms".
    if (z0.X != 0) {
        s += z0.X < 0 ? " - j" : " + j";
        append_shortest(s, std::fabs(z0.X));
    }
    return s + " ohms";
}

void refuse_below_minimum(const Range& r, double minimum, std::string_view option) {
    // A range that is not swept returns unchecked, and one whose lowest value equals the minimum
    // is accepted.
    if (!r.swept() || !(r.lowest() < minimum)) return;
    std::string m = std::string(option) + ": the range reaches ";
    append_shortest(m, r.lowest());
    m += ", below the minimum ";
    append_shortest(m, minimum);
    throw CliError{m};
}

std::string feet_name(const std::string& name) {
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    // The name must be longer than the suffix itself, so a bare "_m" is not taken for a metre
    // name.
    const auto ends = [&](const char* e) { return name.size() > 2 && name.compare(name.size() - 2, 2, e) == 0; };
    // Only the last letter is cut and the underscore stays: "length_m" becomes "length_ft".
    if (ends("_m")) return name.substr(0, name.size() - 1) + "ft";
    if (ends("_M")) return name.substr(0, name.size() - 1) + "FT";
    bool has_lower = false;
    for (const char c : name) has_lower = has_lower || lower(c);
    // A name without a metre suffix gets one in its own case. One lower-case letter is enough for
    // "_ft"; a name with none, digits included, gets "_FT".
    return name + (has_lower ? "_ft" : "_FT");
}

// M is in metres whichever unit is shown; FEET changes only the text.
std::string length_text(double m, bool feet) {
    if (feet) return fig(metres_to_feet(m)) + " ft";
    std::string s;
    append_shortest(s, m);
    return s + " m";
}

}  // namespace coaxleak::cmdline
