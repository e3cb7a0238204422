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

#include "text/record.h"

namespace CLI {
class App;
}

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

// --units m|ft on SUB: with ft (FEET set), the lengths of tables and CSV
// are in feet; JSON keeps metres.
void add_units_option(CLI::App& sub, bool& feet);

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

}  // namespace coaxleak::cli
