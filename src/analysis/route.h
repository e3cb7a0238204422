// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A case along the feedline's route: the antenna height apart from the coax
// length, the route, and the case worked out along it. The analyses take a
// CaseRoute beside their inputs, whose H is then the coax length; the
// default, route down with no height, is the braid straight down the coax
// length, the model's own case.
#include <cmath>
#include <limits>

#include "model/CaseData.h"
#include "model/braid_line.h"
#include "model/field_junction.h"

namespace coaxleak::analysis {

struct CaseRoute {
    static constexpr double NOT_GIVEN = std::numeric_limits<double>::quiet_NaN();
    BraidRoute route = BraidRoute::down;
    double height = NOT_GIVEN;  // antenna height, m; not given: the coax length
    double run_height = DEFAULT_RUN_HEIGHT_M;
    // How the feed point's current divides: the line model's junction (the
    // program's own figures) or the field junction. Only when it was asked
    // for is U3_FIELD worked out.
    Junction junction = Junction::line;
    bool junction_given = false;
    bool height_given() const { return !std::isnan(height); }
};

// The antenna height for coax length COAX: the route's height, else the coax length.
inline double route_height(const CaseRoute& r, double coax) { return r.height_given() ? r.height : coax; }

// The braid's path for coax length COAX.
inline BraidPath route_path(const CaseRoute& r, double coax) { return BraidPath{r.route, coax, r.run_height}; }

// A case worked out along its route.
struct RoutedCase {
    CaseData cd;  // every figure; H is the antenna height
    BraidFigures braid;
    double coax = 0;  // the coax length, m
    // The braid's share of the power its currents and the dipole's radiate,
    // from their far field, %: the field junction's own figure, or under the
    // line-model junction that of its currents; NaN unless a junction was
    // asked for.
    double U3_FIELD = std::numeric_limits<double>::quiet_NaN();
};

// The share of the power fed (R5 per 1 A source current) that a choke on the
// braid dissipates, %.
inline double choke_share_percent(const RoutedCase& rc) { return (rc.braid.P_CHOKE * 100) / rc.cd.R5; }

// INPUTS' six inputs with its H taken as the coax length, the antenna at the
// route's height, CHOKE (null: none) on the braid. With the field junction
// the figures of the split are its own (model/field_junction.h, apply_field);
// the dipole's part of it is kept per thread between calls.
RoutedCase route_case(const CaseData& inputs, const CaseRoute& r, const BraidChoke* choke = nullptr);

}  // namespace coaxleak::analysis
