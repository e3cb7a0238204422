// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The current along the braid, from the feed point to the shack end: the
// forward and reflected waves of each piece of the braid line, as the route
// model sets them up, sampled at evenly spaced points.
#include <cstddef>
#include <vector>

#include "analysis/route.h"
#include "model/CaseData.h"
#include "model/braid_line.h"

namespace coaxleak::analysis {

// The default number of points of a profile (both ends included).
inline constexpr std::size_t PROFILE_POINTS = 201;

struct ProfilePoint {
    double s = 0;          // distance down the braid from the feed point, m
    double current = 0;    // |I|, A per 1 A source current
    double phase_deg = 0;  // the phase of I against the source current, degrees (-180, 180]
};

struct BraidProfile {
    RoutedCase rc;    // the case along its route
    CaseRoute route;  // as given
    bool has_choke = false;
    BraidChoke choke;   // where has_choke
    double length = 0;  // the braid's length, m
    std::vector<ProfilePoint> points;
};

// The current at s (0 .. length) of a case worked out along PATH: I(s) of the
// piece holding s (the upper one at a piece's end).
struct CurrentAt {
    double re = 0, im = 0;
};
CurrentAt braid_current_at(const CaseData& cd, const BraidFigures& bf, double s);

// INPUTS' six inputs (H the coax length) along route R with CHOKE (null:
// none), sampled at POINTS (at least 2) points from 0 to the braid's length.
BraidProfile braid_profile(const CaseData& inputs, const CaseRoute& r, const BraidChoke* choke,
                           std::size_t points = PROFILE_POINTS);

}  // namespace coaxleak::analysis
