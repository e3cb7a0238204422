// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values a command line takes: numbers in a strict grammar, ranges and
// lists of them, impedances, and lengths in the unit a user has at hand.
//
// Every option whose name ends in -m (a length in metres) also takes 66ft,
// 20m, 150cm or 6in, and every option ending in -mm (a diameter in
// millimetres) 6.4mm or 0.25in. A bare number keeps the option's own unit.
// Inside a range or a list, a unit written on the last value is the unit of
// every value written without one (30:60:1ft is 30 ft to 60 ft in steps of
// 1 ft); a value may carry its own (10m:60ft:1ft), but units on earlier
// values and none on the last is refused as unclear. Whatever the unit, the
// values are held in the option's own unit.
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/range.h"
#include "cmdline/error.h"
#include "model/feed.h"
#include "text/record.h"

namespace coaxleak::cmdline {

inline constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// A finite decimal number as the command line takes it (read_number,
// text/number.h); anything else is a CliError naming OPTION.
double parse_cli_number(std::string_view option, std::string_view text);

// "start:stop:step" (a range), "a,b,c" (spot values, at least two), or a
// single number (one value, not swept); the values of a length option may
// carry units. A zero step, a step whose sign goes away from stop, or more
// than MAX_RANGE_POINTS is a CliError naming OPTION. So is a list that reads
// as a decimal written with a comma: two whole numbers, the second of one
// digit ("7,1", "15,5"); such a list is written 7,1.0.
analysis::Range parse_range(std::string_view option, std::string_view text);

// TEXT cut at every SEP ("a,,b" is "a", "", "b").
std::vector<std::string_view> split_at(std::string_view text, char sep);

// "20.1" for TEXT "20,1" (two groups of digits, the last perhaps with a
// unit: a decimal written with a comma), else "".
std::string decimal_comma_hint(std::string_view text);

// A range that reaches below MINIMUM is a CliError naming OPTION and the
// minimum.
void refuse_below_minimum(const analysis::Range& r, double minimum, std::string_view option);

// --z0: "R", "R+jX" or "R-jX" (ohms, R above 0), e.g. "50", "75-j2".
Impedance parse_z0(std::string_view text);

// The feedline for a notice, a header or an axis title: "50 ohms", "75 - j2 ohms".
std::string z0_text(Impedance z0);
// The same as an adjective: "50 ohm", "75 - j2 ohm" (a 50 ohm feedline).
std::string z0_line(Impedance z0);

// The unit an option's bare numbers are in, as its name ends.
enum class LengthBase {
    none,         // not a length: no unit taken
    metres,       // ...-m: m, cm, ft, in
    millimetres,  // ...-mm: mm, in
};
LengthBase length_base(std::string_view option);

// TEXT split into its number and a trailing unit word ("66ft" -> "66",
// "ft"); UNIT is empty when TEXT ends in no letters. Letters that are part
// of a number ("1e5") stay with it.
struct NumberText {
    std::string_view number;
    std::string_view unit;
};
NumberText split_unit(std::string_view text);

// The factor from UNIT to BASE's own unit, or 0 when BASE does not take
// UNIT (m on a diameter in mm, any unit on a non-length).
double unit_factor(LengthBase base, std::string_view unit);

// NUMBER (a finite decimal, as parse_cli_number reads it) in UNIT,
// converted to OPTION's own unit; an empty UNIT is that unit. A unit the
// option does not take is a CliError naming OPTION, TEXT (the whole value
// as given) and the units it takes.
double length_value(std::string_view option, std::string_view text, std::string_view number, std::string_view unit);

// One value of OPTION: a number, with a unit when OPTION is a length.
double parse_cli_value(std::string_view option, std::string_view text);

// Metres in feet, for a table or CSV in feet: to 12 significant digits,
// so that 30 ft typed and held as 9.144 m reads back as 30.
double metres_to_feet(double m);

// A CSV name for a column in feet: a trailing _m or _M becomes _ft or _FT;
// any other name gets _FT, or _ft when it has lower-case letters
// (H -> H_FT, S_M -> S_FT, coax_m -> coax_ft).
std::string feet_name(const std::string& name);

// RECORD as a table or CSV in feet shows it: every number column in metres
// (unit "m") in feet, its unit "ft", and with CSV_NAMES its name by
// feet_name. Unchanged when not FEET.
template <class Row>
Record<Row> lengths_for(Record<Row> record, bool feet, bool csv_names) {
    if (!feet) return record;
    for (const std::string& name : record.names()) {
        Column<Row>* c = record.find(name);
        if (c == nullptr || c->unit != "m" || !c->value) continue;
        c->unit = "ft";
        c->value = [v = c->value](const Row& row) { return metres_to_feet(v(row)); };
        if (csv_names) c->name = feet_name(c->name);
    }
    return record;
}

// M metres in the shortest form and its unit, "10.5 m", or in feet to nine
// digits as the tables write them, "34.4488189 ft".
std::string length_text(double m, bool feet);
// M metres, or feet when FEET: for a figure written by hand into a table.
inline double length_in(double m, bool feet) { return feet ? metres_to_feet(m) : m; }

}  // namespace coaxleak::cmdline
