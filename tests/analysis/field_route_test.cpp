// SPDX-License-Identifier: GPL-3.0-or-later
// The analyses' cases under a junction asked for: the field junction's
// figures in place of the split's, the line model's untouched beside its
// own U3_FIELD, and a sweep giving the same bits on any number of threads
// (each worker keeps its own dipole cache).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/cost.h"
#include "analysis/route.h"
#include "analysis/sweep.h"
#include "analysis/test_ranges.h"
#include "model/field_junction.h"

using namespace coaxleak::analysis;

namespace coaxleak {
namespace {

using testing::rng;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

const CaseData kCase = case_inputs(20, 2, 21, 7, 10, 7.1);  // H here is the coax length

CaseRoute ground_route(Junction j, bool given) {
    CaseRoute r;
    r.route = BraidRoute::ground;
    r.height = 10;
    r.junction = j;
    r.junction_given = given;
    return r;
}

TEST(FieldRoute, TheFieldJunctionsFiguresReplaceTheSplitsAndNothingElse) {
    const BraidChoke choke{15, 1000, 500};
    for (const BraidChoke* ch : {static_cast<const BraidChoke*>(nullptr), &choke}) {
        const RoutedCase line = route_case(kCase, ground_route(Junction::line, false), ch);
        const RoutedCase field = route_case(kCase, ground_route(Junction::field, true), ch);
        CaseData in = kCase;
        in.H = 10;
        FieldFigures ff;
        calculate_field(in, {BraidRoute::ground, 21, DEFAULT_RUN_HEIGHT_M}, ch, ff);
        EXPECT_EQ(field.cd.R5, ff.Zin.re);
        EXPECT_EQ(field.cd.X5, ff.Zin.im);
        EXPECT_EQ(field.cd.I3, ff.I3);
        EXPECT_EQ(field.braid.I3MAX, ff.I3MAX);
        EXPECT_EQ(field.braid.I_SHACK, ff.I_SHACK);
        EXPECT_EQ(field.cd.U3, ff.U3_FIELD);
        EXPECT_EQ(field.U3_FIELD, ff.U3_FIELD);
        EXPECT_TRUE(std::isnan(field.cd.P3) && std::isnan(field.cd.U1));
        EXPECT_EQ(bits(field.cd.ROT), bits(line.cd.ROT));
        EXPECT_NE(field.cd.R5, line.cd.R5);
    }
}

TEST(FieldRoute, AskingForTheLineJunctionAddsItsFarFieldShareAndChangesNoFigure) {
    const RoutedCase plain = route_case(kCase, ground_route(Junction::line, false));
    const RoutedCase asked = route_case(kCase, ground_route(Junction::line, true));
    EXPECT_TRUE(std::isnan(plain.U3_FIELD));
    EXPECT_GT(asked.U3_FIELD, 0);
    EXPECT_LT(asked.U3_FIELD, 100);
    const double CaseData::*kFields[] = {&CaseData::R5, &CaseData::X5, &CaseData::I2, &CaseData::I3,
                                         &CaseData::P3, &CaseData::U3, &CaseData::SWR};
    for (const auto f : kFields) EXPECT_EQ(bits(asked.cd.*f), bits(plain.cd.*f));
    EXPECT_EQ(bits(asked.braid.I3MAX), bits(plain.braid.I3MAX));
}

TEST(FieldRoute, ASweepGivesTheSameBitsOnAnyNumberOfThreads) {
    SweepPlan s;
    s.base = kCase;
    s.freq = rng(6.5, 7.5, 0.25);
    s.coax = rng(10, 40, 0.5);  // a coax-length sweep: the dipole kept between points
    s.route = ground_route(Junction::field, true);
    auto run = [&s](unsigned threads) {
        s.threads = threads;
        std::vector<double> got;
        sweep_stream<std::vector<double>>(
            s,
            [](std::vector<double>& c, std::size_t, const RoutedCase& rc) {
                c.push_back(rc.cd.R5);
                c.push_back(rc.U3_FIELD);
            },
            [&](std::vector<double>&& c) {
                got.insert(got.end(), c.begin(), c.end());
                return true;
            },
            [] { return false; });
        return got;
    };
    const std::vector<double> one = run(1);
    ASSERT_EQ(one.size(), 2 * s.points());
    for (const unsigned t : {3u, 8u}) EXPECT_EQ(run(t), one) << t << " threads";
    // And each point is the field junction worked out afresh.
    CaseData in = kCase;
    in.H = 10;
    in.F = 7;
    FieldFigures ff;
    calculate_field(in, {BraidRoute::ground, 12, DEFAULT_RUN_HEIGHT_M}, nullptr, ff);
    const std::size_t k = 4 * s.freq.count + 2;  // coax 12 m, 7 MHz
    EXPECT_EQ(bits(one[2 * k]), bits(ff.Zin.re));
    EXPECT_EQ(bits(one[2 * k + 1]), bits(ff.U3_FIELD));
}

// A run's estimate, which --max-seconds refuses by, counts what a junction
// adds to each point: tens of microseconds for the field junction against
// the line model's one.
TEST(FieldRoute, TheRunCostCountsTheJunctionsWork) {
    const Range freq = rng(3, 30, 0.01), coax = single_value(10);
    const double none = sweep_cost(kCase, freq, coax, ground_route(Junction::line, false)).seconds(1);
    const double share = sweep_cost(kCase, freq, coax, ground_route(Junction::line, true)).seconds(1);
    const double field = sweep_cost(kCase, freq, coax, ground_route(Junction::field, true)).seconds(1);
    EXPECT_GT(share, 10 * none);
    EXPECT_GT(field, 2 * share);
    CaseRoute down;
    down.junction = Junction::field;
    down.junction_given = true;
    EXPECT_LT(sweep_cost(kCase, freq, coax, down).seconds(1), field);  // a route with one wire costs less
}

}  // namespace
}  // namespace coaxleak
