// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lengths on the command line in the unit a user has at hand: every option
// whose name ends in -m (a length in metres) also takes 66ft, 20m, 150cm or
// 6in, and every option ending in -mm (a diameter in millimetres) 6.4mm or
// 0.25in. A bare number keeps the option's own unit. Inside a range or a
// list, a unit written on the last value is the unit of every value written
// without one (30:60:1ft is 30 ft to 60 ft in steps of 1 ft); a value may
// carry its own (10m:60ft:1ft), but units on earlier values and none on the
// last is refused as unclear. Whatever the unit, the values are held in the
// option's own unit.
#include <string>
#include <string_view>

namespace coaxleak::cli {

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

// The units BASE takes, for a message: "m, cm, ft or in".
const char* units_taken(LengthBase base);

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

}  // namespace coaxleak::cli
