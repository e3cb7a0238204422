// SPDX-License-Identifier: GPL-3.0-or-later
// The up-front cost: the strips counted for a run are the strips the model
// really integrates for its points along the feedline's route.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/cost.h"
#include "analysis/sweep.h"
#include "model/model.h"
#include "analysis/test_ranges.h"

using namespace coaxleak::analysis;

namespace coaxleak {
namespace {

using testing::rng;

// Strips of one RADOHMS call of the model: the strip sum up to its limit.
double model_strips(double radians) {
    return std::fabs(radians) <= RADOHMS_STRIP_SUM_LIMIT ? static_cast<double>(radohms_strips(radians)) : 0;
}

// The strips of the RADOHMS calls the model makes for one routed case, read
// from its own figures: the half-dipole (BT L / 2) and the braid at the
// antenna height H in CALCULATE, and a slope's section at the coax length
// (its electrical length) where that is another angle.
double strips_of_case(const RoutedCase& rc, const CaseRoute& route) {
    const double at_height = (rc.cd.H * 2 * std::numbers::pi) / rc.cd.LAMBDA;
    double s = model_strips((rc.cd.BT * rc.cd.L) / 2) + model_strips(at_height);
    const double slope = rc.braid.pieces[0].B;
    if (route.route == BraidRoute::slope && slope != at_height) s += model_strips(slope);
    return s;
}

CaseRoute route_of(BraidRoute r, double height) {
    CaseRoute c;
    c.route = r;
    c.height = height;
    return c;
}

struct RouteCase {
    std::string name;
    CaseRoute route;
};

const RouteCase ROUTES[] = {
    {"down", CaseRoute{}},
    {"down at a height", route_of(BraidRoute::down, 9)},
    {"slope, height near the coax", route_of(BraidRoute::slope, 11.5)},
    {"slope, height far below", route_of(BraidRoute::slope, 3)},
    {"slope, no height", route_of(BraidRoute::slope, CaseRoute::NOT_GIVEN)},
    {"ground", route_of(BraidRoute::ground, 4)},
};

TEST(Cost, SweepStripsAreTheModelsForEachRoute) {
    SweepPlan s;
    s.base = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    s.freq = rng(1, 60, 0.7);
    s.coax = rng(12, 40, 2.5);
    for (const RouteCase& rc : ROUTES) {
        SCOPED_TRACE(rc.name);
        s.route = rc.route;
        double want = 0;
        for (std::size_t row = 0; row < s.coax.count; ++row) {
            for (std::size_t col = 0; col < s.freq.count; ++col)
                want += strips_of_case(sweep_routed_point(s, row, col), s.route);
        }
        const RunCost c = sweep_cost(s.base, s.freq, s.coax, s.route);
        EXPECT_EQ(c.points, static_cast<double>(s.points()));
        EXPECT_EQ(c.strips, want);
    }
}

TEST(Cost, SlopeCountsTheCoaxLengthOnceMoreAndDownIsUnchanged) {
    const double L = 20, coax = 12, F = 28;
    const double TWO_PI = 2 * std::numbers::pi;
    const double half = model_strips((TWO_PI / (300 / F) * L) / 2);
    const double at = model_strips((coax * TWO_PI) / (300 / F));
    // Route down, the default: the half-dipole and the braid at the coax length.
    EXPECT_EQ(case_strips(L, coax, F), half + at);
    EXPECT_EQ(case_strips(L, coax, F, CaseRoute{}), half + at);
    // A slope from 11.5 m: CALCULATE at the height, the slope at the coax
    // length, nearly twice the braid's strips of route down.
    const CaseRoute slope = route_of(BraidRoute::slope, 11.5);
    const double at_h = model_strips((11.5 * TWO_PI) / (300 / F));
    EXPECT_EQ(case_strips(L, coax, F, slope), half + at_h + at);
    EXPECT_GT(braid_strips(coax, F, slope), 1.9 * braid_strips(coax, F));
    // A slope as long as the height: one integral, as for route down.
    EXPECT_EQ(case_strips(L, coax, F, route_of(BraidRoute::slope, coax)), half + at);
}

TEST(Cost, AdviseAtAFixedHeightCountsTheHeight) {
    const CaseData base = case_inputs(20, 2, 10, 6.4, 10, 7.1);
    const std::vector<Band> bands{amateur_bands(1).at(0)};
    const Range coax = rng(10, 40, 10);
    // Route down at 5 m: the braid is integrated at 5 m whatever the coax
    // length, so every length costs what the 5 m one does.
    const RunCost fixed = advise_cost(base, bands, coax, 0, route_of(BraidRoute::down, 5));
    const RunCost at5 = advise_cost(base, bands, single_value(5), 0);
    EXPECT_DOUBLE_EQ(fixed.strips, at5.strips * static_cast<double>(coax.count));
    EXPECT_LT(fixed.strips, advise_cost(base, bands, coax, 0).strips);
}

}  // namespace
}  // namespace coaxleak
