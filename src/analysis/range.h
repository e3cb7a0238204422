// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values an input takes in a run: one value, start:stop:step, or a list
// of spot values. A Range knows how it was written, so "is this input
// swept?" is decided here once, the same for every subcommand.
#include <cstddef>
#include <vector>

namespace coaxleak::analysis {

struct Range {
    double start = 0;  // first value (of a list: its first)
    double stop = 0;   // start:stop:step as written (of a list: its last)
    double step = 0;   // 0 for one value or a list
    std::size_t count = 1;
    // Written as start:stop:step or as a list, even when it has one point
    // (7.1:7.1:1 is a sweep of one point, 7.1 is a value).
    bool written_as_range = false;
    std::vector<double> list;  // spot values, in the order given; empty otherwise

    // The i-th value: start + i*step, computed afresh for each i (no running
    // sum), or the i-th spot value.
    double at(std::size_t i) const { return list.empty() ? start + static_cast<double>(i) * step : list[i]; }
    bool swept() const { return written_as_range; }
    double lowest() const;
    double highest() const;
};

// Most points a range may have.
inline constexpr std::size_t MAX_RANGE_POINTS = 100'000'000;

// One value, not swept.
Range single_value(double v);

// Why start:stop:step is not a range.
enum class RangeFault { None, ZeroStep, WrongSign, TooManyPoints };

// start:stop:step in OUT. The last point is the one nearest to stop (a half
// step beyond counts).
RangeFault make_range(double start, double stop, double step, Range& out);

// A list of spot values (at least one).
Range spot_values(std::vector<double> values);

}  // namespace coaxleak::analysis
