// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as text: a real written in a field of width w with d decimals, and a
// real read from the console's pending input.
#include <string>
#include <string_view>

#include "console/Console.h"

namespace coaxleak {

// I/O result of a number that could not be read.
inline constexpr int IO_BAD_NUMBER = 106;

// The text of `value` in a field of width `width` with `decimals` decimals:
// 18 significant digits, then rounded half away from zero to `decimals`
// places; a minus sign for every negative value, also one that rounds to 0;
// from 1e36 the 26-character exponent form; INF, -INF, NAN; blanks on the
// left up to `width`, never cut. A negative zero is written like zero.
// `decimals` is taken as 0 below 0 and as 64 above 64.
std::string format_field(double value, int width, int decimals);

// Writes format_field(value, width, decimals) at the cursor.
void write_field(Console& con, double value, int width, int decimals);

// The text of `value` for a field of exactly `width` columns: format_field's
// fixed form whenever it fits; otherwise the exponent form with as many
// mantissa decimals as fit, right-aligned ("1.235E+5", "1.0E+300", "-1E+300",
// and in a field too narrow even for that, without the exponent's plus sign:
// "-1E300"), so that the text never runs past its field. INF, -INF and NAN
// are kept as they are. Only a field too narrow for any exponent form (a
// magnitude of 1e100 or more in fewer than 6 columns, for instance) gets the
// shortest form, wider than the field.
std::string fitted_field(double value, int width, int decimals);

// Writes fitted_field(value, width, decimals) at the cursor.
void write_fitted_field(Console& con, double value, int width, int decimals);

// Parses one whole run of non-blank characters (already cut to its first 64)
// as a number: [+|-] digits [. digits] [(E|e) [+|-] (digits | $ hexdigits)],
// with a digit or the point in the mantissa and an exponent below 4999 in
// magnitude. Returns false when the run is not a number or is too large for
// a double; a value too small becomes 0, one below the normal range is kept.
bool parse_number(std::string_view run, double& value);

// Reads one number from the pending input, collecting new lines as needed.
// On failure `value` becomes 0 and the I/O result 106; the characters after
// the run stay pending either way.
void read_number(Console& con, double& value);

}  // namespace coaxleak
