// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/range.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace coaxleak::analysis {

double Range::lowest() const {
    if (!list.empty()) return *std::min_element(list.begin(), list.end());
    // The values run steadily one way, so the two ends suffice whichever sign step has; the far
    // end is at(count - 1), which can differ from stop by up to half a step.
    return std::min(start, at(count - 1));
}

double Range::highest() const {
    if (!list.empty()) return *std::max_element(list.begin(), list.end());
    return std::max(start, at(count - 1));
}

Range single_value(double v) {
    Range r;
    r.start = r.stop = v;
    return r;
}

RangeFault make_range(double start, double stop, double step, Range& out) {
    Range r;
    r.start = start;
    r.stop = stop;
    r.step = step;
    r.written_as_range = true;
    if (step == 0) return RangeFault::ZeroStep;
    const double span = stop - start;
    if (span != 0 && (span > 0) != (step > 0)) return RangeFault::WrongSign;
    // Rounds to the nearest whole step: 0:11:3 gives floor(3.67 + 0.5) = 4, so five points ending
    // at 12, while 0:10:3 ends at 9.
    const double last = std::floor(span / step + 0.5);
    // Negated comparisons refuse a NaN too, before the cast to an integer, which is undefined for
    // one.
    if (!(last >= 0) || !(last < static_cast<double>(MAX_RANGE_POINTS))) return RangeFault::TooManyPoints;
    r.count = static_cast<std::size_t>(last) + 1;
    out = std::move(r);
    return RangeFault::None;
}

Range spot_values(std::vector<double> values) {
    Range r;
    r.count = values.size();
    r.written_as_range = true;
    if (!values.empty()) {
        r.start = values.front();
        r.stop = values.back();
    }
    r.list = std::move(values);
    return r;
}

}  // namespace coaxleak::analysis
