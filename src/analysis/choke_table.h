// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A choke given by its impedance R + jX at a few frequencies, as datasheets
// and measurements give it, and the impedance between them: R and X each a
// monotone piecewise cubic in log frequency through the points (Fritsch and
// Carlson's slopes), so it passes through every point exactly, rises or falls
// between two points as they do, and makes no bump the points do not show.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace coaxleak::analysis {

struct ChokeTablePoint {
    double f_mhz = 0;
    double r = 0, x = 0;  // ohms
};

class ChokeTable {
public:
    // POINTS with at least two, strictly rising frequencies above 0 and
    // resistances of at least 0 (the caller checks).
    explicit ChokeTable(std::vector<ChokeTablePoint> points);

    double lowest() const { return points_.front().f_mhz; }
    double highest() const { return points_.back().f_mhz; }
    // LO when it is below the table's span, else HI when it is above, else
    // NaN: the first end of a range LO .. HI MHz that the table does not span.
    double outside(double lo, double hi) const;
    // The choke at F MHz; outside the table's span, its end point's.
    ChokeTablePoint at(double f) const;

private:
    std::vector<ChokeTablePoint> points_;
    std::vector<double> u_;  // log f of each point
    std::vector<double> dr_,
        dx_;  // the slopes of R and X at each point, per unit of log f
};

// A choke table written as text: rows F:R:X (MHz, ohms, ohms) separated by
// commas or blanks, the frequencies rising, at least two. Without a table,
// FAULT says why, quoting the row or figure at fault ("'7:400' is not a row
// F:R:X (MHz, ohms, ohms)").
struct ChokeTableText {
    std::optional<ChokeTable> table;
    std::string fault;
};
ChokeTableText read_choke_table(std::string_view rows);

// The rows of a file of them: each '#' to its line's end dropped, and line
// ends and tabs made blanks.
std::string choke_table_file_rows(std::string_view text);

}  // namespace coaxleak::analysis
