// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/sweep.h"

#include <algorithm>

#include "model/model.h"

namespace coaxleak::analysis {

CaseData sweep_point(const SweepPlan& s, std::size_t row, std::size_t col) {
    return sweep_routed_point(s, row, col).cd;
}

RoutedCase sweep_routed_point(const SweepPlan& s, std::size_t row, std::size_t col) {
    CaseData in = s.base;
    in.H = std::max(s.coax.at(row), MIN_H);
    in.F = std::max(s.freq.at(col), MIN_F);
    // The default route is CALCULATE's braid, bit for bit.
    RoutedCase rc = route_case(in, s.route);
    rc.cd.SWR = feed_swr(rc.cd.R5, rc.cd.X5, s.z0).SWR;  // the model's own with the default z0
    return rc;
}

double sweep_x(const SweepPlan& s, std::size_t k) {
    const std::size_t row = k / s.freq.count, col = k % s.freq.count;
    return s.freq.swept() ? std::max(s.freq.at(col), MIN_F) : std::max(s.coax.at(row), MIN_H);
}

}  // namespace coaxleak::analysis
